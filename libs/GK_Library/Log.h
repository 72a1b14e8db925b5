#pragma once
// The library's and the game's log: three levels ("INF", "WAR", "ERR"), each line carrying a tag,
// the source file, the function and the line. A tag filter decides whether a line is produced; a
// produced line goes to a test sink when one is installed, else to the console and the alert box.

#include <functional>
#include <set>
#include <string>

namespace GK {

// While true every tag passes (the state of a fresh process and of every test build); the
// application switches it off at launch, after which only enabled modules and tags pass.
extern bool logAllTags;
// Put the local time and/or date before each line.
extern bool logShowTime;
extern bool logShowDate;

// Module prefixes (the part of a tag before its last ".") and whole tags that pass the filter.
std::set<std::string>& logEnabledModules();
std::set<std::string>& logEnabledTags();

void logInfo(const std::string& message, const char* tag, const char* file, const char* function, int line);
void logWarning(const std::string& message, const char* tag, const char* file, const char* function, int line);
void logError(const std::string& message, const char* tag, const char* file, const char* function, int line);

// Filters, formats and emits one line: information lines go to standard output, warnings to the
// "Warning" alert box only, errors to the "Error" alert box and to standard error.
void logWrite(const char* level, const std::string& message, bool showTime, bool showDate, const char* tag,
              const char* file, const char* function, int line);

// A null tag always passes; see logAllTags and the two sets above for the rest.
bool isLogTagEnabled(const char* tag);

// Local time "%2i:%02i:%02i", date "%4i-%02i-%02i", or both separated by a blank. The three share
// one static buffer that the next call overwrites: copy the text to keep it.
const char* timeString();
const char* dateString();
const char* dateTimeString();

// A sink receives every produced line (level text and the formatted line, newline included) in
// place of the console and alert output. Tests install one to check error texts. Returns the sink
// that was installed before; an empty function restores the normal output.
using LogSink = std::function<void(const char* level, const std::string& line)>;
LogSink setLogSink(LogSink sink);

// A watch sees the message and tag of every error, whether or not the filter lets the line through:
// code that reports a failure in its own words (a screen that cannot be built) learns the reason the
// code below it gave. Returns the watch that was installed before; an empty function removes it.
using LogErrorWatch = std::function<void(const std::string& message, const char* tag)>;
LogErrorWatch setLogErrorWatch(LogErrorWatch watch);

} // namespace GK

// The way code reports: call-site helpers that fill in the source file, the function and the line.
#define GK_LOG_INFO(message, tag) GK::logInfo((message), (tag), __FILE__, __func__, __LINE__)
#define GK_LOG_WARNING(message, tag) GK::logWarning((message), (tag), __FILE__, __func__, __LINE__)
#define GK_LOG_ERROR(message, tag) GK::logError((message), (tag), __FILE__, __func__, __LINE__)
// The same for a helper that reports for the function it serves (a description reader, a lambda):
// `function` (that function's own __func__, handed down) stands in the line in place of the helper's.
#define GK_LOG_WARNING_FOR(function, message, tag) GK::logWarning((message), (tag), __FILE__, (function), __LINE__)
#define GK_LOG_ERROR_FOR(function, message, tag) GK::logError((message), (tag), __FILE__, (function), __LINE__)
