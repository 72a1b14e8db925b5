#pragma once
// RecordReader: reads one record of a game table (a CD object) by a list of RecordFields, so that a
// table states its record as data instead of a run of reads. A field names its key, where the value goes
// (a member of the record or of a base of it, an element of a member array, or a member function that
// takes the value) and whether the key is required; the value's type (int, float, bool, text) is the
// member's. Required keys go through RequiredValues, which logs the first missing one ("Cannot Find The
// Value:[key]" with the object's file and line) and fails every read after it; an optional key that is
// absent leaves the record as it is, or writes the field's fallback when the field names one. The reader
// refers to the CD object without owning it; field lists are plain values (function-local statics).

#include "ObjectCD.h"
#include "RequiredValues.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

enum class FieldNeed { kRequired, kOptional };

class RecordReader;

// The value types a field can hold.
template <class T>
constexpr bool kIsFieldValue =
    std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, std::string>;

template <class Record> class RecordField {
    // Keeps a fallback's type from taking part in deduction: the member's type decides.
    template <class T> struct Same { using type = T; };
    template <class T> using IfValue = std::enable_if_t<kIsFieldValue<T>, int>;

public:
    // A member of the record.
    template <class T, class Owner, IfValue<T> = 0>
    RecordField(std::string key, T Owner::*member, FieldNeed need = FieldNeed::kRequired)
        : RecordField(std::move(key), need, std::nullopt,
                      std::function<void(Record&, T)>([member](Record& r, T v) { r.*member = std::move(v); })) {}
    // An optional member that takes `fallback` when its key is absent.
    template <class T, class Owner, IfValue<T> = 0>
    RecordField(std::string key, T Owner::*member, typename Same<T>::type fallback)
        : RecordField(std::move(key), FieldNeed::kOptional, std::optional<T>(std::move(fallback)),
                      std::function<void(Record&, T)>([member](Record& r, T v) { r.*member = std::move(v); })) {}
    // Element `index` of a member array; an index beyond the array makes a field that fails, logged.
    template <class T, std::size_t N, class Owner, IfValue<T> = 0>
    RecordField(std::string key, T (Owner::*array)[N], std::size_t index, FieldNeed need = FieldNeed::kRequired)
        : RecordField(std::move(key), need, std::nullopt,
                      std::function<void(Record&, T)>([array, index](Record& r, T v) { (r.*array)[index] = v; })) {
        if (index >= N) {
            m_read = [key = m_key](RecordReader& reader, Record&) { return reportOutsideArray(reader, key); };
        }
    }
    // A member function that takes the value.
    template <class T, class Owner, IfValue<std::decay_t<T>> = 0>
    RecordField(std::string key, void (Owner::*setter)(T), FieldNeed need = FieldNeed::kRequired)
        : RecordField(std::move(key), need, std::nullopt,
                      std::function<void(Record&, std::decay_t<T>)>(
                          [setter](Record& r, std::decay_t<T> v) { (r.*setter)(std::move(v)); })) {}

    // False only for a required key that is missing (or any key after one).
    bool read(RecordReader& reader, Record& record) const { return m_read(reader, record); }

private:
    template <class T>
    RecordField(std::string key, FieldNeed need, typename Same<std::optional<T>>::type fallback,
                std::function<void(Record&, T)> store);
    static bool reportOutsideArray(RecordReader& reader, const std::string& key);

    std::string m_key;
    std::function<bool(RecordReader&, Record&)> m_read;
};

template <class Record> using RecordFields = std::vector<RecordField<Record>>;

class RecordReader {
public:
    // `function` names the reader in the log lines.
    RecordReader(const GK::ObjectCD& object, const char* function);

    // Reads the fields in their order; false at the first required key that is missing.
    template <class Record> bool read(const RecordFields<Record>& fields, Record& record) {
        for (const RecordField<Record>& field : fields) {
            if (!field.read(*this, record)) {
                return false;
            }
        }
        return true;
    }

    // A required key: `out` is written when it is present (numbers: and not empty); the first missing
    // key is logged and every read after it fails, leaving `out` alone.
    bool require(const std::string& key, int& out) { return m_values.get(key.c_str(), out); }
    bool require(const std::string& key, float& out) { return m_values.get(key.c_str(), out); }
    bool require(const std::string& key, bool& out) { return m_values.get(key.c_str(), out); }
    bool require(const std::string& key, std::string& out) { return m_values.get(key.c_str(), out); }
    // An optional key: `out` is written when it is present (numbers: and not empty); nothing is logged.
    bool find(const std::string& key, int& out) const { return m_object.getInt(key.c_str(), &out); }
    bool find(const std::string& key, float& out) const { return m_object.getFloat(key.c_str(), &out); }
    bool find(const std::string& key, bool& out) const { return m_object.getBool(key.c_str(), &out); }
    bool find(const std::string& key, std::string& out) const { return m_object.getString(key.c_str(), out); }

    // The values (numbers or texts) of the numbered keys keyOf(first) .. keyOf(last), appended to `out`
    // in order. A required run fails, as require does, at its first missing key; an optional run ends
    // quietly at the first key that is absent or empty.
    template <class T>
    bool readRun(const std::function<std::string(int)>& keyOf, int first, int last, FieldNeed need,
                 std::vector<T>& out) {
        static_assert(kIsFieldValue<T> && !std::is_same_v<T, bool>, "runs hold numbers or texts");
        for (int n = first; n <= last; ++n) {
            T value{};
            if (need == FieldNeed::kRequired) {
                if (!require(keyOf(n), value)) {
                    return false;
                }
            } else if (!find(keyOf(n), value) || isEmpty(value)) {
                return true;
            }
            out.push_back(std::move(value));
            // An open-ended run passes INT_MAX as its last number: stop before the count overflows.
            if (n == last) {
                break;
            }
        }
        return true;
    }

    bool ok() const { return m_values.ok(); }
    // "Cannot Find The Value:[key] in <file> line <n>"; empty while every required key was found.
    std::string describeFailure() const { return m_values.describeFailure(); }
    const GK::ObjectCD& getObject() const { return m_object; }

private:
    static bool isEmpty(const std::string& text) { return text.empty(); }
    template <class T> static bool isEmpty(const T&) { return false; }

    const GK::ObjectCD& m_object;
    GK::RequiredValues m_values;
};

// Logs a field whose array index lies beyond its array (a mistake in a field list).
void reportFieldOutsideArray(const GK::ObjectCD& object, const std::string& key);

template <class Record>
template <class T>
RecordField<Record>::RecordField(std::string key, FieldNeed need, typename Same<std::optional<T>>::type fallback,
                                 std::function<void(Record&, T)> store)
    : m_key(std::move(key)) {
    m_read = [key = m_key, need, fallback = std::move(fallback), store = std::move(store)](RecordReader& reader,
                                                                                           Record& record) {
        T value{};
        if (need == FieldNeed::kRequired) {
            if (!reader.require(key, value)) {
                return false;
            }
            store(record, std::move(value));
        } else if (reader.find(key, value)) {
            store(record, std::move(value));
        } else if (fallback) {
            store(record, *fallback);
        }
        return true;
    };
}

template <class Record> bool RecordField<Record>::reportOutsideArray(RecordReader& reader, const std::string& key) {
    reportFieldOutsideArray(reader.getObject(), key);
    return false;
}
