/*
 * Times a stretch of code by subtracting a stored clock reading from the current one. The scope
 * timer keeps its start in the object, while section timing keeps it in the caller's variable.
 */
#include "FunctionPerformance.h"

#include "Log.h"
#include "StringUtils.h"
#include "System.h"

namespace GK {

FunctionPerformance::FunctionPerformance(const char* functionName)
    : m_start(sys_time_micros()), m_functionName(functionName ? functionName : "") {}

FunctionPerformance::~FunctionPerformance() {
    GK_LOG_INFO(stringFormat("function %s (%f)", m_functionName.c_str(), secondsSince(m_start)), "Performance");
}

float FunctionPerformance::secondsSince(int64_t startMicros) {
    return static_cast<float>(sys_time_micros() - startMicros) / static_cast<float>(sys_time_ticks_per_second());
}

void FunctionPerformance::logSection(const char* section, int64_t& sectionStart) {
    GK_LOG_INFO(stringFormat("%s (%f)", section, secondsSince(sectionStart)), "Performance");
    // Read again after the line is logged, so the time spent logging counts toward neither
    // section.
    sectionStart = sys_time_micros();
}

} // namespace GK
