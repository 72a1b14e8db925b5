#pragma once
// A scope timer: made at the top of a function, it reports on destruction how long the function
// took, as the information line "function <name> (<seconds>)" under the tag "Performance".

#include <cstdint>
#include <string>

namespace GK {

class FunctionPerformance {
public:
    explicit FunctionPerformance(const char* functionName);
    ~FunctionPerformance();
    FunctionPerformance(const FunctionPerformance&) = delete;
    FunctionPerformance& operator=(const FunctionPerformance&) = delete;

    // Seconds from `startMicros` (a reading of sys_time_micros) to now.
    static float secondsSince(int64_t startMicros);
    // Logs "<section> (<seconds since sectionStart>)" under "Performance", then restarts the clock at
    // `sectionStart` for the next section of a load timed step by step.
    static void logSection(const char* section, int64_t& sectionStart);

private:
    int64_t m_start;
    std::string m_functionName;
};

} // namespace GK
