#pragma once
// Captures the GK log for the life of the object (through the log sink), so tests can check the
// texts of errors and warnings; the previous sink is restored afterwards.

#include "Log.h"

#include <string>
#include <vector>

namespace gktest {

class LogCapture {
public:
    struct Entry {
        std::string level;
        std::string line;
    };

    LogCapture() {
        m_previous = GK::setLogSink([this](const char* level, const std::string& line) {
            m_entries.push_back({level, line});
        });
    }
    ~LogCapture() { GK::setLogSink(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& entries() const { return m_entries; }
    size_t count(const std::string& level) const {
        size_t n = 0;
        for (const Entry& entry : m_entries) {
            n += entry.level == level ? 1 : 0;
        }
        return n;
    }
    // Entries of `level` whose line contains `text`.
    size_t countContaining(const std::string& level, const std::string& text) const {
        size_t n = 0;
        for (const Entry& entry : m_entries) {
            n += entry.level == level && entry.line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    std::string all() const {
        std::string text;
        for (const Entry& entry : m_entries) {
            text += entry.line;
        }
        return text;
    }
    void clear() { m_entries.clear(); }

private:
    GK::LogSink m_previous;
    std::vector<Entry> m_entries;
};

} // namespace gktest
