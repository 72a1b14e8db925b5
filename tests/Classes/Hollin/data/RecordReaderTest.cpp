// The field-list reader of the game's tables over hand-made CD objects: each kind of field (member,
// fallback, array element, setter) with each value type, present, absent, empty or not of its type;
// the order in which a list stops; and the numbered runs.
#include "data/RecordReader.h"

#include "LogCapture.h"
#include "ObjectCD.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A record with a default in every field, so that a value left alone can be told from one written.
struct Row {
    // None of the int cases expects 5 from a read (they give 12, 0, 3 and 9), so 5 afterwards
    // means the member was left alone. A new case should avoid it.
    int count = 5;
    float speed = 1.5f;
    // False is also what reading "0" gives, so for that case the result of read(), not the member,
    // tells a read value from an untouched one.
    bool on = false;
    std::string name = "none";
    // Both elements start equal, and neither is the 4 the cases read, so a write to the wrong
    // element shows.
    int slots[2] = {7, 7};
    // The cases reach this through setHeight rather than as a member, so -1 means the setter was
    // not called.
    float height = -1.0f;
    void setHeight(float value) { height = value; }
};

// One CD object "Row" of table.cfg, line 4, holding the given keys.
std::unique_ptr<GK::ObjectCD> rowWith(const std::vector<std::pair<std::string, std::string>>& keys) {
    auto cd = std::make_unique<GK::ObjectCD>();
    cd->type = "Row";
    // File and line turn up word for word in missing() and in the expected describeFailure()
    // texts; change them together.
    cd->file = "table.cfg";
    cd->line = 4;
    for (const auto& key : keys) {
        cd->attributes[key.first] = key.second;
    }
    return cd;
}

std::string missing(const std::string& key) {
    // The tail of the error line, from the file down to the key. It is matched as a part of the
    // logged line, so whatever precedes the first line break does not matter here.
    return "\nFile:[table.cfg]\nLine:[4]\nMsg:\"Cannot Find The Value:[" + key + "]\"";
}

// Runs one single-field list per case against an object that holds at most the key "k", and checks
// four things: the result, the reader's state, the record and the log.
TEST(RecordReader, EachFieldReadsItsTypeAndAnAbsentKeyFailsOnlyWhenRequired) {
    constexpr FieldNeed kRequired = FieldNeed::kRequired;
    constexpr FieldNeed kOptional = FieldNeed::kOptional;
    // Kept apart from "", which puts the key in the object with an empty value. The kinds differ
    // on that: an int treats empty as absent, a text stores it and a bool reads it as true.
    const char* const kAbsent = nullptr;
    struct Case {
        const char* name;
        // The third item picks the kind of field: a need, a fallback of the member's own type, or,
        // for an array member, the index of the element. So 9 after &Row::count is a fallback,
        // while 1 after &Row::slots is an index.
        RecordField<Row> field;
        const char* value; // kAbsent: the key is not in the object
        // The expected result of read(), which is not the same as a value having been stored: an
        // absent optional key gives true and leaves the default.
        bool read;
        std::function<void(const Row&)> check;
        const char* logged; // part of one error line; "" when nothing is logged
    };
    // The pair "(6/2)" and "(7/2)" marks the limit for ints: the first gives 3, the second 3.5,
    // which a float takes but an int does not. A required int then fails as if the key were
    // missing, and an optional one keeps its 5.
    const Case cases[] = {
        {"int", {"k", &Row::count, kRequired}, "12", true, [](const Row& r) { EXPECT_EQ(r.count, 12); }, ""},
        {"int, absent",
         {"k", &Row::count, kRequired},
         kAbsent,
         false,
         [](const Row& r) { EXPECT_EQ(r.count, 5); },
         "Cannot Find The Value:[k]"},
        {"int, empty counts as absent",
         {"k", &Row::count, kRequired},
         "",
         false,
         [](const Row& r) { EXPECT_EQ(r.count, 5); },
         "Cannot Find The Value:[k]"},
        {"int, not a number reads 0",
         {"k", &Row::count, kRequired},
         "many",
         true,
         [](const Row& r) { EXPECT_EQ(r.count, 0); },
         ""},
        {"int, an expression",
         {"k", &Row::count, kRequired},
         "(6/2)",
         true,
         [](const Row& r) { EXPECT_EQ(r.count, 3); },
         ""},
        {"int, an expression giving a fraction",
         {"k", &Row::count, kRequired},
         "(7/2)",
         false,
         [](const Row& r) { EXPECT_EQ(r.count, 5); },
         "Cannot Find The Value:[k]"},
        {"optional int, absent",
         {"k", &Row::count, kOptional},
         kAbsent,
         true,
         [](const Row& r) { EXPECT_EQ(r.count, 5); },
         ""},
        {"optional int, empty",
         {"k", &Row::count, kOptional},
         "",
         true,
         [](const Row& r) { EXPECT_EQ(r.count, 5); },
         ""},
        {"optional int, a fraction",
         {"k", &Row::count, kOptional},
         "(7/2)",
         true,
         [](const Row& r) { EXPECT_EQ(r.count, 5); },
         ""},
        {"int with a fallback, absent",
         {"k", &Row::count, 9},
         kAbsent,
         true,
         [](const Row& r) { EXPECT_EQ(r.count, 9); },
         ""},
        {"int with a fallback, present",
         {"k", &Row::count, 9},
         "3",
         true,
         [](const Row& r) { EXPECT_EQ(r.count, 3); },
         ""},
        {"float",
         {"k", &Row::speed, kRequired},
         "2.25",
         true,
         [](const Row& r) { EXPECT_FLOAT_EQ(r.speed, 2.25f); },
         ""},
        {"float, a fraction",
         {"k", &Row::speed, kRequired},
         "(7/2)",
         true,
         [](const Row& r) { EXPECT_FLOAT_EQ(r.speed, 3.5f); },
         ""},
        {"float, absent",
         {"k", &Row::speed, kRequired},
         kAbsent,
         false,
         [](const Row& r) { EXPECT_FLOAT_EQ(r.speed, 1.5f); },
         "Cannot Find The Value:[k]"},
        {"float with a fallback, absent",
         {"k", &Row::speed, 40.0f},
         kAbsent,
         true,
         [](const Row& r) { EXPECT_FLOAT_EQ(r.speed, 40.0f); },
         ""},
        {"bool", {"k", &Row::on, kRequired}, "true", true, [](const Row& r) { EXPECT_TRUE(r.on); }, ""},
        {"bool, 0 is false", {"k", &Row::on, kRequired}, "0", true, [](const Row& r) { EXPECT_FALSE(r.on); }, ""},
        {"bool, empty is true", {"k", &Row::on, kRequired}, "", true, [](const Row& r) { EXPECT_TRUE(r.on); }, ""},
        {"bool, absent",
         {"k", &Row::on, kRequired},
         kAbsent,
         false,
         [](const Row& r) { EXPECT_FALSE(r.on); },
         "Cannot Find The Value:[k]"},
        {"text", {"k", &Row::name, kRequired}, "Ash", true, [](const Row& r) { EXPECT_EQ(r.name, "Ash"); }, ""},
        {"text, a number stays text",
         {"k", &Row::name, kRequired},
         "012",
         true,
         [](const Row& r) { EXPECT_EQ(r.name, "012"); },
         ""},
        {"text, empty is a text",
         {"k", &Row::name, kRequired},
         "",
         true,
         [](const Row& r) { EXPECT_EQ(r.name, ""); },
         ""},
        {"text, absent",
         {"k", &Row::name, kRequired},
         kAbsent,
         false,
         [](const Row& r) { EXPECT_EQ(r.name, "none"); },
         "Cannot Find The Value:[k]"},
        {"optional text, absent",
         {"k", &Row::name, kOptional},
         kAbsent,
         true,
         [](const Row& r) { EXPECT_EQ(r.name, "none"); },
         ""},
        {"text with a fallback, absent",
         {"k", &Row::name, "unnamed"},
         kAbsent,
         true,
         [](const Row& r) { EXPECT_EQ(r.name, "unnamed"); },
         ""},
        {"array element",
         {"k", &Row::slots, 1},
         "4",
         true,
         [](const Row& r) {
             // The neighbour must still hold its default: index 1 writes the second element alone.
             EXPECT_EQ(r.slots[0], 7);
             EXPECT_EQ(r.slots[1], 4);
         },
         ""},
        {"array element, absent",
         {"k", &Row::slots, 0},
         kAbsent,
         false,
         [](const Row& r) { EXPECT_EQ(r.slots[0], 7); },
         "Cannot Find The Value:[k]"},
        {"array element beyond the array",
         {"k", &Row::slots, 2},
         "4",
         false,
         [](const Row& r) { EXPECT_EQ(r.slots[1], 7); },
         "names an element beyond its array"},
        {"setter",
         {"k", &Row::setHeight, kRequired},
         "30",
         true,
         [](const Row& r) { EXPECT_FLOAT_EQ(r.height, 30.0f); },
         ""},
        {"optional setter, absent",
         {"k", &Row::setHeight, kOptional},
         kAbsent,
         true,
         [](const Row& r) { EXPECT_FLOAT_EQ(r.height, -1.0f); },
         ""},
    };
    for (const Case& c : cases) {
        // The value is added in quotes, so that a failing case with an empty value can be told
        // from one with no key.
        SCOPED_TRACE(std::string(c.name) + (c.value != nullptr ? " \"" + std::string(c.value) + "\"" : ""));
        auto cd = c.value != nullptr ? rowWith({{"k", c.value}}) : rowWith({});
        // Made anew for each case and before the reader, so that the counts below cover this case
        // alone.
        gktest::LogCapture log;
        RecordReader reader(*cd, "readRow");
        Row row;
        EXPECT_EQ(reader.read(RecordFields<Row>{c.field}, row), c.read);
        // A missing key puts the reader itself into the failed state; an index beyond the array
        // does not. For slots with index 2, read() returns false while ok() is still true.
        EXPECT_EQ(reader.ok(), c.read || std::string(c.logged).find("Cannot Find") == std::string::npos);
        // Checked after failed reads as well, where the member must still hold its default.
        c.check(row);
        if (*c.logged != '\0') {
            EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
        } else if (std::string(c.name).find("fraction") == std::string::npos) {
            // Cases with "fraction" in their name are left out of this check, so renaming a case
            // can change what is tested.
            EXPECT_EQ(log.count("ERR"), 0u) << log.all();
        }
        if (std::string(c.logged).find("Cannot Find") != std::string::npos) {
            // The table names just the message; this also ties the same single line to the
            // object's file and line.
            EXPECT_EQ(log.countContaining("ERR", missing("k")), 1u) << "with the object's file and line";
            EXPECT_EQ(reader.describeFailure(), "Cannot Find The Value:[k] in table.cfg line 4");
        }
    }
}

TEST(RecordReader, AListStopsAtItsFirstMissingRequiredKeyAndNamesOnlyThatOne) {
    // An entry without a need is required, as the missing "name" shows below. The optional entries
    // stand between and after the required ones, so the order of reading can be seen in the
    // record.
    const RecordFields<Row> fields = {
        {"count", &Row::count}, {"speed", &Row::speed, FieldNeed::kOptional},      {"name", &Row::name},
        {"on", &Row::on},       {"height", &Row::setHeight, FieldNeed::kOptional},
    };
    {
        auto cd = rowWith({{"count", "2"}, {"speed", "3"}, {"name", "Ash"}, {"on", "1"}, {"height", "8"}});
        RecordReader reader(*cd, "readRow");
        Row row;
        EXPECT_TRUE(reader.read(fields, row));
        EXPECT_EQ(row.count, 2);
        EXPECT_FLOAT_EQ(row.speed, 3.0f);
        EXPECT_EQ(row.name, "Ash");
        EXPECT_TRUE(row.on);
        EXPECT_FLOAT_EQ(row.height, 8.0f);
    }
    // Without "name" and "on": "name" is named, and nothing after it is read, optional or not.
    auto cd = rowWith({{"count", "2"}, {"speed", "3"}, {"height", "8"}});
    gktest::LogCapture log;
    RecordReader reader(*cd, "readRow");
    Row row;
    EXPECT_FALSE(reader.read(fields, row));
    // Fields ahead of the missing key keep what was read, so a failed read leaves a partly filled
    // record: a caller must not take false to mean an untouched one.
    EXPECT_EQ(row.count, 2);
    EXPECT_FLOAT_EQ(row.speed, 3.0f);
    // "height" is in the object with 8, yet its setter is not called, because the list ended at
    // "name".
    EXPECT_FLOAT_EQ(row.height, -1.0f);
    // "on" is missing too, but the list never gets that far, so there is one line and not two.
    EXPECT_EQ(log.count("ERR"), 1u) << log.all();
    EXPECT_EQ(log.countContaining("ERR", missing("name")), 1u) << log.all();
    // Every later read fails without a further line: the first missing key is the one reported.
    int count = 0;
    // "count" is present and was read a moment ago; it fails now because the reader stays failed
    // after its first missing key. A caller can therefore make several reads in a row and ask for
    // the outcome once at the end.
    EXPECT_FALSE(reader.require("count", count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(reader.read(fields, row));
    EXPECT_EQ(log.count("ERR"), 1u) << log.all();
    // Still "name", although reads of "count" have failed since.
    EXPECT_EQ(reader.describeFailure(), "Cannot Find The Value:[name] in table.cfg line 4");
}

// A run asks for the keys made from first to last, both included, and gathers their values in
// order. Where it meets a gap, the need decides: a required run fails and logs the key, an
// optional one ends there successfully and silently.
TEST(RecordReader, NumberedRunsReadInOrderUpToTheirEnd) {
    auto key = [](int n) { return "level_" + std::to_string(n); };
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;
        int first;
        int last;
        FieldNeed need;
        bool read;
        // What must have been gathered when the run stops, also on failure: the required run with
        // level_2 missing returns false but has already delivered 10.
        std::vector<int> values;
        const char* logged;
    };
    // The bounds at the edges: 1 to 0 is an empty run and succeeds even when required. With
    // INT_MAX as the last number an optional run is open-ended and stops at the first gap. A run
    // that starts and ends at INT_MAX must read one key and stop without counting on, since going
    // past the largest int is undefined behaviour.
    const Case cases[] = {
        {"all there",
         {{"level_1", "10"}, {"level_2", "20"}, {"level_3", "30"}},
         1,
         3,
         FieldNeed::kRequired,
         true,
         {10, 20, 30},
         ""},
        {"a part of the keys",
         {{"level_1", "10"}, {"level_2", "20"}, {"level_3", "30"}},
         2,
         3,
         FieldNeed::kRequired,
         true,
         {20, 30},
         ""},
        {"none asked", {}, 1, 0, FieldNeed::kRequired, true, {}, ""},
        {"a gap",
         {{"level_1", "10"}, {"level_3", "30"}},
         1,
         3,
         FieldNeed::kRequired,
         false,
         {10},
         "Cannot Find The Value:[level_2]"},
        {"optional, up to the gap", {{"level_1", "10"}, {"level_3", "30"}}, 1, 3, FieldNeed::kOptional, true, {10}, ""},
        {"optional, up to an empty value",
         {{"level_1", "10"}, {"level_2", ""}, {"level_3", "30"}},
         1,
         3,
         FieldNeed::kOptional,
         true,
         {10},
         ""},
        {"optional, open-ended",
         {{"level_1", "10"}, {"level_2", "20"}},
         1,
         INT_MAX,
         FieldNeed::kOptional,
         true,
         {10, 20},
         ""},
        {"ending at the largest number",
         {{"level_2147483647", "9"}},
         INT_MAX,
         INT_MAX,
         FieldNeed::kRequired,
         true,
         {9},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cd = rowWith(c.keys);
        gktest::LogCapture log;
        RecordReader reader(*cd, "readRow");
        std::vector<int> values;
        EXPECT_EQ(reader.readRun(key, c.first, c.last, c.need, values), c.read);
        // The whole vector is compared, so a value read from beyond a gap, such as the 30 of
        // level_3, would fail the case.
        EXPECT_EQ(values, c.values);
        if (*c.logged != '\0') {
            EXPECT_EQ(log.countContaining("ERR", c.logged), 1u) << log.all();
        } else {
            EXPECT_EQ(log.count("ERR"), 0u) << log.all();
        }
    }
    // An optional run of texts ends at its first empty text too.
    auto cd = rowWith({{"level_1", "a"}, {"level_2", ""}, {"level_3", "c"}});
    RecordReader reader(*cd, "readRow");
    std::vector<std::string> texts;
    EXPECT_TRUE(reader.readRun(key, 1, 3, FieldNeed::kOptional, texts));
    // This differs from a single text field, where an empty value is stored as a text. Here it
    // ends the run, so "c" is not reached and no empty string is added.
    EXPECT_EQ(texts, std::vector<std::string>{"a"});
}

} // namespace
