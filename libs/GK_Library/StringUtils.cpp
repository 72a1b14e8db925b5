/*
 * Provides the library's text helpers: formatting, conversion of numbers and truth values,
 * tokenising, trimming and path clean-up. Most results go into strings the caller owns, but
 * formatTemp, normalizePath and getWorkingDirectory return pointers into static buffers that later
 * calls overwrite. Those buffers, the buffer counter and the relative-path mode are process-wide
 * and used without a lock, so threads must take turns. resolveRelativePath ties the path helpers
 * together and copies the result out of the static buffer before returning.
 */
#include "StringUtils.h"

#include "Log.h"
#include "base/GEString.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace GK {

namespace {

constexpr size_t kTempBufferSize = 4096;
constexpr size_t kPathBufferSize = 1024;

// Two buffers used in turn let two formatTemp results stand in one expression; a third call
// overwrites the first.
char g_tempBuffers[2][kTempBufferSize];
unsigned g_tempCounter = 0;
char g_normalizedPath[kPathBufferSize];
char g_workingDirectory[kPathBufferSize];
bool g_relativePathMode = false;

// A newline is not in this set, so trim keeps it.
const char* const kTrimmed = " \t\r";

} // namespace

std::string stringFormatV(const char* format, va_list args) {
    if (format == nullptr) {
        return std::string();
    }
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(copy, args);
    char small[512];
    int length = std::vsnprintf(small, sizeof(small), format, args);
    std::string result;
    if (length < 0) {
        va_end(copy);
        return result;
    }
    // The length excludes the closing NUL: 511 characters fit the stack buffer, while 512 need the
    // second pass.
    if (static_cast<size_t>(length) < sizeof(small)) {
        result.assign(small, static_cast<size_t>(length));
    } else {
        // The extra character is room for the NUL that vsnprintf writes; the last resize takes it
        // off again.
        result.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&result[0], result.size(), format, copy);
        result.resize(static_cast<size_t>(length));
    }
    va_end(copy);
    return result;
}

std::string stringFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = stringFormatV(format, args);
    va_end(args);
    return result;
}

const char* formatTemp(const char* format, ...) {
    char* buffer = g_tempBuffers[g_tempCounter & 1u];
    ++g_tempCounter;
    buffer[0] = '\0';
    if (format == nullptr) {
        return buffer;
    }
    va_list args;
    va_start(args, format);
    // Longer text is cut to 4095 characters plus the NUL.
    std::vsnprintf(buffer, kTempBufferSize, format, args);
    va_end(args);
    return buffer;
}

int toInt(const char* text) {
    return ge::geStringToInt(text);
}

int toInt(const std::string& text) {
    return toInt(text.c_str());
}

float narrowToFloat(double value) {
    // Converting a double beyond float's range is undefined in C++, so such values become
    // infinities first. NaN fails both comparisons and passes through the cast.
    if (value > FLT_MAX) {
        return HUGE_VALF;
    }
    if (value < -FLT_MAX) {
        return -HUGE_VALF;
    }
    return static_cast<float>(value);
}

int truncateToInt(double value) {
    const double truncated = std::trunc(value);
    // The test is negated so that NaN also gives 0. 2.9 becomes 2, -2.9 becomes -2 and 3e9 becomes
    // 0; truncating first lets 2147483647.5 still count as in range.
    if (!(truncated >= INT_MIN && truncated <= INT_MAX)) {
        return 0;
    }
    return static_cast<int>(truncated);
}

float toFloat(const char* text) {
    if (text == nullptr) {
        return 0.0f;
    }
    // strtod takes the longest leading number, so "1.5px" gives 1.5 and text without a number
    // gives 0.
    return narrowToFloat(std::strtod(text, nullptr));
}

float toFloat(const std::string& text) {
    return toFloat(text.c_str());
}

bool toBool(const char* text) {
    if (text == nullptr) {
        return true;
    }
    // The comparison is exact: "False", "00" and the empty string all count as true.
    return std::strcmp(text, "false") != 0 && std::strcmp(text, "0") != 0;
}

bool toBool(const std::string& text) {
    return toBool(text.c_str());
}

std::string toString(int value) {
    return stringFormat("%d", value);
}

std::string toString(float value) {
    // 1.5 gives "1.500000". Six decimals already make at least eight characters, so the width of 7
    // pads only infinities and NaN.
    return stringFormat("%7f", static_cast<double>(value));
}

std::string toString(bool value) {
    return value ? "true" : "false";
}

void split(std::vector<std::string>& out, const std::string& text, const std::string& delimiters, unsigned maxSplits) {
    out.clear();
    // Room for the tokens asked for, but never more than the text can hold (each token but the last
    // takes a character and a delimiter), so that a large maxSplits allocates nothing huge.
    size_t wanted = maxSplits == 0 ? 10 : static_cast<size_t>(maxSplits) + 1;
    out.reserve(std::min(wanted, text.size() / 2 + 1));
    if (text.empty()) {
        return;
    }
    // Zero means no limit. With maxSplits 1, "a,b,c" gives "a" and "b", and the rest of the text
    // is dropped rather than joined to the last token.
    unsigned countdown = maxSplits;
    size_t scan = 0;
    while (true) {
        size_t delimiter = text.find_first_of(delimiters, scan);
        // The two are equal only when the text starts with a delimiter, as later scans begin on a
        // token. A run of delimiters counts as one, so no empty tokens are produced.
        if (delimiter != scan) {
            if (delimiter == std::string::npos) {
                out.push_back(text.substr(scan));
                return;
            }
            out.push_back(text.substr(scan, delimiter - scan));
            if (maxSplits != 0 && countdown == 0) {
                return;
            }
        }
        scan = text.find_first_not_of(delimiters, delimiter);
        if (countdown > 0) {
            --countdown;
        }
        if (scan == std::string::npos) {
            return;
        }
    }
}

void trim(std::string& text, bool left, bool right) {
    if (right) {
        size_t last = text.find_last_not_of(kTrimmed);
        // Text made only of blanks has no last character to keep and is erased whole.
        text.erase(last == std::string::npos ? 0 : last + 1);
    }
    if (left) {
        size_t first = text.find_first_not_of(kTrimmed);
        text.erase(0, first == std::string::npos ? text.size() : first);
    }
}

void trimLeadingBlanks(std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    text.erase(0, first == std::string::npos ? text.size() : first);
}

size_t findComment(const std::string& text) {
    for (size_t at = text.find(';'); at != std::string::npos; at = text.find(';', at + 1)) {
        // A semicolon inside a word is data: in "a;b ;c" the comment starts at index 4, not 1.
        if (at == 0 || text[at - 1] == ' ' || text[at - 1] == '\t') {
            return at;
        }
    }
    return std::string::npos;
}

void stripComment(std::string& text) {
    size_t comment = findComment(text);
    if (comment != std::string::npos) {
        // The blank before the semicolon stays: "x=1 ; note" becomes "x=1 ", so a caller that
        // minds it trims afterwards.
        text.erase(comment);
    }
}

void toForwardSlashes(std::string& path, bool addTrailingSlash) {
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    // An empty path becomes "/" when a trailing slash is asked for.
    if (addTrailingSlash && (path.empty() || path.back() != '/')) {
        path += '/';
    }
}

void splitPath(const std::string& path, std::string* fileName, std::string* directory) {
    if (fileName == nullptr && directory == nullptr) {
        return;
    }
    // Working on a copy lets either output be the same string as the input. The directory keeps
    // its slash, so "a\b\c.png" gives "a/b/" and "c.png", which join again directly.
    std::string copy = path;
    toForwardSlashes(copy, false);
    size_t slash = copy.rfind('/');
    if (slash == std::string::npos) {
        if (fileName) {
            *fileName = copy;
        }
        if (directory) {
            directory->clear();
        }
        return;
    }
    if (fileName) {
        *fileName = copy.substr(slash + 1);
    }
    if (directory) {
        *directory = copy.substr(0, slash + 1);
    }
}

void splitExtension(const std::string& text, std::string* base, std::string* extension) {
    // The last dot decides: "a.tar.gz" gives "a.tar" and "gz". No copy is made here, so base must
    // not point at the input when the extension is wanted too.
    size_t dot = text.rfind('.');
    if (dot == std::string::npos) {
        if (base) {
            *base = text;
        }
        if (extension) {
            extension->clear();
        }
        return;
    }
    if (base) {
        *base = text.substr(0, dot);
    }
    if (extension) {
        *extension = text.substr(dot + 1);
    }
}

const char* normalizePath(const char* path) {
    if (path == nullptr) {
        return nullptr;
    }
    size_t length = std::strlen(path);
    // The steps below only shorten the text, so this one check guarantees that the result and its
    // NUL fit the static buffer.
    if (length >= kPathBufferSize) {
        return nullptr;
    }
    std::string text(path, length);
    toForwardSlashes(text, false);

    // Each pass removes one "../" with the segment before it: "/a/b/../c" becomes "/a/c". A
    // relative path that climbs too far fails: "a/../../b" becomes "../b", which has nothing
    // before it, and the result is null.
    for (size_t up = text.find("../"); up != std::string::npos; up = text.find("../")) {
        if (up == 0 || text[up - 1] != '/') {
            return nullptr;
        }
        // The "/" before the "../" ends the segment it climbs out of; a "/./" there is skipped.
        size_t cut = up - 1;
        if (up >= 3 && text.compare(up - 3, 3, "/./") == 0) {
            cut = up - 3;
        }
        std::string head = text.substr(0, cut);
        size_t slash = head.rfind('/');
        head.erase(slash == std::string::npos ? 0 : slash + 1);
        text = head + text.substr(up + 3);
    }
    // This must follow the loop above, because "../" itself contains "./" and would be reduced to
    // a single dot.
    for (size_t dot = text.find("./"); dot != std::string::npos; dot = text.find("./")) {
        text.erase(dot, 2);
    }
    // Leading slashes are dropped, so "/a/c" comes out as "a/c".
    size_t first = text.find_first_not_of('/');
    text.erase(0, first == std::string::npos ? text.size() : first);

    std::memcpy(g_normalizedPath, text.c_str(), text.size() + 1);
    return g_normalizedPath;
}

const char* normalizePath(const std::string& path) {
    return normalizePath(path.c_str());
}

void resolveRelativePath(std::string& out, const std::string& baseDirectory, const std::string& path) {
    // Outside relative-path mode only a path starting with a dot is resolved; others are copied
    // unchanged, without slash conversion. From "ui/menu", "../a.png" becomes "ui/a.png".
    if (path.empty() || (!g_relativePathMode && path[0] != '.')) {
        out = path;
        return;
    }
    std::string joined = baseDirectory;
    toForwardSlashes(joined, true);
    joined += path;
    const char* normalized = normalizePath(joined);
    if (normalized == nullptr) {
        GK_LOG_ERROR(stringFormat("Cannot resolve the path [%s] from [%s]", path.c_str(), baseDirectory.c_str()),
                     "object.generic");
        // A failed path leaves an empty string, not the caller's old value.
        out.clear();
        return;
    }
    out = normalized;
}

void setRelativePathMode(int mode) {
    g_relativePathMode = mode != 0;
}

bool isRelativePathMode() {
    return g_relativePathMode;
}

const char* getWorkingDirectory() {
    // Fails, giving null, when the directory's path and its NUL exceed 1024 bytes or it cannot be
    // determined.
    if (getcwd(g_workingDirectory, sizeof(g_workingDirectory)) == nullptr) {
        return nullptr;
    }
    return g_workingDirectory;
}

bool deleteFile(const char* path) {
    // Null is tested first because remove needs a string; a file that does not exist gives false.
    return path != nullptr && std::remove(path) == 0;
}

} // namespace GK
