#pragma once
// Captures the system log (GK::sys_log) for the life of the object, so tests can check its lines.
// One shared sink feeds every capture alive at the time; the sink is removed with the last capture.

#include "System.h"

#include <algorithm>
#include <string>
#include <vector>

namespace gktest {

class SysLogCapture {
public:
    SysLogCapture() {
        if (captures().empty()) {
            GK::sys_log_register_sink(&SysLogCapture::sink);
        }
        captures().push_back(this);
    }
    ~SysLogCapture() {
        std::vector<SysLogCapture*>& all = captures();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        if (all.empty()) {
            GK::sys_log_unregister_sink(&SysLogCapture::sink);
        }
    }
    SysLogCapture(const SysLogCapture&) = delete;
    SysLogCapture& operator=(const SysLogCapture&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    size_t countContaining(const std::string& text) const {
        return static_cast<size_t>(std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }
    std::string all() const {
        std::string text;
        for (const std::string& line : m_lines) {
            text += line + "\n";
        }
        return text;
    }

private:
    static std::vector<SysLogCapture*>& captures() {
        static std::vector<SysLogCapture*> list;
        return list;
    }
    static void sink(const char* text) {
        for (SysLogCapture* capture : captures()) {
            capture->m_lines.push_back(text);
        }
    }

    std::vector<std::string> m_lines;
};

} // namespace gktest
