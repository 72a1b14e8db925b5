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

private:
    int64_t m_start;
    std::string m_functionName;
};

} // namespace GK
