#include "FunctionPerformance.h"

#include "Log.h"
#include "StringUtils.h"
#include "System.h"

namespace GK {

FunctionPerformance::FunctionPerformance(const char* functionName)
    : m_start(sys_time_micros()), m_functionName(functionName ? functionName : "") {}

FunctionPerformance::~FunctionPerformance() {
    float seconds = static_cast<float>(sys_time_micros() - m_start) / static_cast<float>(sys_time_ticks_per_second());
    logInfo(stringFormat("function %s (%f)", m_functionName.c_str(), seconds), "Performance", __FILE__,
            m_functionName.c_str(), __LINE__);
}

} // namespace GK
