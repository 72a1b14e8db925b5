/*
 * Formats log lines and sends them to a single destination. The three level functions add the
 * global time and date switches and pass on to logWrite, which filters by tag, builds the text and
 * hands it to the installed sink. Without a sink, warnings and errors go to a message box and
 * everything else to standard output. The error watch sits ahead of this path and the sink near
 * its end, so the two see different sets of messages.
 */
#include "Log.h"

#include "StringUtils.h"
#include "base/GELog.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace GK {

bool logAllTags = true;
bool logShowTime = false;
bool logShowDate = false;

namespace {

// Shared by the three time and date functions: a returned pointer holds its text only until the
// next call of any of them, so callers must copy it.
char g_timeBuffer[64];

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

LogErrorWatch& currentErrorWatch() {
    static LogErrorWatch watch;
    return watch;
}

bool localNow(std::tm* out) {
    std::time_t now = std::time(nullptr);
    return localtime_r(&now, out) != nullptr;
}

} // namespace

std::set<std::string>& logEnabledModules() {
    static std::set<std::string> modules;
    return modules;
}

std::set<std::string>& logEnabledTags() {
    static std::set<std::string> tags;
    return tags;
}

void logInfo(const std::string& message, const char* tag, const char* file, const char* function, int line) {
    logWrite("INF", message, logShowTime, logShowDate, tag, file, function, line);
}

void logWarning(const std::string& message, const char* tag, const char* file, const char* function, int line) {
    logWrite("WAR", message, logShowTime, logShowDate, tag, file, function, line);
}

void logError(const std::string& message, const char* tag, const char* file, const char* function, int line) {
    // The watch runs before the tag filter in logWrite, so it also hears of errors whose tag is
    // switched off.
    if (const LogErrorWatch& watch = currentErrorWatch()) {
        watch(message, tag);
    }
    logWrite("ERR", message, logShowTime, logShowDate, tag, file, function, line);
}

bool isLogTagEnabled(const char* tag) {
    // A message without a tag passes even when tags are being filtered.
    if (tag == nullptr || logAllTags) {
        return true;
    }
    const std::set<std::string>& modules = logEnabledModules();
    const std::set<std::string>& tags = logEnabledTags();
    // With nothing enabled no tag can match, so the tag need not be split.
    if (modules.empty() && tags.empty()) {
        return false;
    }
    std::string module;
    splitExtension(tag, &module, nullptr);
    // One match is enough: either the module, taken from the tag without its extension, or the
    // whole tag.
    return modules.count(module) > 0 || tags.count(tag) > 0;
}

void logWrite(const char* level, const std::string& message, bool showTime, bool showDate, const char* tag,
              const char* file, const char* function, int line) {
    if (!isLogTagEnabled(tag)) {
        return;
    }
    // strcmp and the %s conversions need real strings, so null arguments become empty ones.
    const char* safeLevel = level ? level : "";
    const char* safeTag = tag ? tag : "";
    const char* safeFile = file ? file : "";
    const char* safeFunction = function ? function : "";

    std::string text;
    // Assigning to the string copies the shared time buffer at once, before another call can
    // overwrite it.
    if (showTime && showDate) {
        text = dateTimeString();
    } else if (showDate) {
        text = dateString();
    } else if (showTime) {
        text = timeString();
    }
    // Information lines carry just the tag and message; every other level also gets the file, line
    // and function.
    if (std::strcmp(safeLevel, "INF") == 0) {
        text += stringFormat("%s: %s\n", safeTag, message.c_str());
    } else {
        text += stringFormat(">>%s:%s ([%s]%s:%d<%s>)\n", safeLevel, message.c_str(), safeTag, safeFile, line,
                             safeFunction);
    }

    const LogSink& sink = currentSink();
    // A sink replaces the output below entirely and receives the text with its final newline.
    if (sink) {
        sink(safeLevel, text);
        return;
    }
    // The line without its end: the message box and the error stream end it themselves.
    const std::string shown = text.substr(0, text.find_last_not_of('\n') + 1);
    if (std::strcmp(safeLevel, "WAR") == 0) {
        ge::GEMessageBox(shown.c_str(), "Warning");
    } else if (std::strcmp(safeLevel, "ERR") == 0) {
        // The desktop host's message box is a line on the error stream: that one line is the error's
        // record there, so the error is not written a second time.
        ge::GEMessageBox(shown.c_str(), "Error");
    } else {
        // The text goes through "%s" so that percent signs in a message are not read as
        // conversions; the flush makes the line appear at once.
        std::printf("%s", text.c_str());
        std::fflush(stdout);
    }
}

const char* timeString() {
    std::tm now{};
    if (!localNow(&now)) {
        g_timeBuffer[0] = '\0';
        return g_timeBuffer;
    }
    // The hour is padded with a space and the rest with zeros: five past nine is " 9:05:00".
    std::snprintf(g_timeBuffer, sizeof(g_timeBuffer), "%2i:%02i:%02i", now.tm_hour, now.tm_min, now.tm_sec);
    return g_timeBuffer;
}

const char* dateString() {
    std::tm now{};
    if (!localNow(&now)) {
        g_timeBuffer[0] = '\0';
        return g_timeBuffer;
    }
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
    std::snprintf(g_timeBuffer, sizeof(g_timeBuffer), "%4i-%02i-%02i", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    return g_timeBuffer;
}

const char* dateTimeString() {
    std::tm now{};
    if (!localNow(&now)) {
        g_timeBuffer[0] = '\0';
        return g_timeBuffer;
    }
    std::snprintf(g_timeBuffer, sizeof(g_timeBuffer), "%4i-%02i-%02i %2i:%02i:%02i", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    return g_timeBuffer;
}

LogErrorWatch setLogErrorWatch(LogErrorWatch watch) {
    // The previous watch is returned so that a temporary one can be undone by installing the old
    // one again.
    LogErrorWatch previous = std::move(currentErrorWatch());
    currentErrorWatch() = std::move(watch);
    return previous;
}

LogSink setLogSink(LogSink sink) {
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace GK
