/*
 * Formats log lines in a fixed stack buffer and flushes each one at once, so it is not left
 * waiting in stdout's buffer.
 */
#include "base/GELog.h"

#include <cstdarg>
#include <cstdio>

namespace ge {

void GELog(const char* format, ...) {
    char buffer[kMaxLogLength];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    std::printf("Engine: %s\n", buffer);
    std::fflush(stdout);
}

void GEMessageBox(const char* message, const char* title) {
    std::fprintf(stderr, "[%s] %s\n", title ? title : "", message ? message : "");
}

} // namespace ge
