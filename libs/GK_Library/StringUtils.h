#pragma once
// Text helpers of the library and the game: printf-style formatting, the text/number/boolean
// conversions of the description formats, splitting and trimming, and path handling (a path written
// in a description resolves against the folder of that description, from the resource root).
// Nothing here hands out memory to free; the few functions that return a `const char*` return a
// static buffer, documented at each one, that a later call overwrites: copy the text to keep it.

#include <cstdarg>
#include <string>
#include <vector>

namespace GK {

// The whole formatted text, whatever its length.
std::string stringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same over an argument list, which it leaves for the caller to end.
std::string stringFormatV(const char* format, va_list args);

// Formats into one of two static 4,096-byte buffers, taken in turn, and returns it. A text longer
// than 4,095 characters is cut. The result stays valid until the second following call, so two
// results can be used together; never keep the pointer.
const char* formatTemp(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Decimal conversion: leading white space skipped, a sign allowed, stops at the first character
// that cannot continue the number, 0 when there is none; values beyond int are clamped.
int toInt(const char* text);
int toInt(const std::string& text);
// Floating-point conversion in double precision narrowed to float (out of range gives +-infinity).
float toFloat(const char* text);
float toFloat(const std::string& text);
// Narrows a double to float without undefined behaviour (beyond float's range gives +-infinity).
float narrowToFloat(double value);
// A computed number truncated toward zero to an int. A value beyond int, or not a number, gives 0:
// numbers read from a description never reach an undefined conversion.
int truncateToInt(double value);
// False exactly for "false" and "0"; true for every other text, the empty text included.
bool toBool(const char* text);
bool toBool(const std::string& text);

std::string toString(int value);   // "%d"
std::string toString(float value); // "%7f": six decimals, 1.5 gives "1.500000"
std::string toString(bool value);  // "true" / "false"

// Splits `text` into the non-empty runs between characters of `delimiters`. With maxSplits 0 every
// token is returned; with n, at most n + 1 tokens (whatever follows the last cut is dropped), and a
// leading delimiter uses up one count.
void split(std::vector<std::string>& out, const std::string& text, const std::string& delimiters, unsigned maxSplits);

// Removes blanks, tabs and carriage returns from the right end (right) and the left end (left).
void trim(std::string& text, bool left = true, bool right = true);
// Removes leading blanks and tabs only.
void trimLeadingBlanks(std::string& text);
// Where the line's comment starts: the first ";" that opens the line or follows a blank or tab; npos when
// there is none. A ";" inside a word ("smoke; something") belongs to the text, so a value may hold one.
size_t findComment(const std::string& text);
// Cuts the text where its comment starts (findComment).
void stripComment(std::string& text);

// Every "\" becomes "/"; with addTrailingSlash a "/" is appended unless the text ends in one.
void toForwardSlashes(std::string& path, bool addTrailingSlash);
// File name after the last "/" (the whole path when there is none) and the directory up to and
// including that "/" (empty when there is none). Either output may be null. "\" counts as "/".
void splitPath(const std::string& path, std::string* fileName, std::string* directory);
// Splits at the last "." anywhere in the text; without one the base is the whole text and the
// extension empty. Either output may be null.
void splitExtension(const std::string& text, std::string* base, std::string* extension);

// Resolves "../" and "./" segments and removes leading "/", giving a path from the resource root.
// Null for a null path, one of 1,024 characters or more, or a "../" that is not preceded by "/" or
// climbs above the first segment. The result lives in a static buffer valid until the next call.
const char* normalizePath(const char* path);
const char* normalizePath(const std::string& path);

// Resolves `path`, written in a description whose folder is `baseDirectory`. An empty path, or a
// path not starting with "." while the relative-path mode is off, is taken unchanged; otherwise the
// result is the normalised base + path. A path that cannot be normalised is logged and gives "".
void resolveRelativePath(std::string& out, const std::string& baseDirectory, const std::string& path);
// Nonzero switches the relative-path mode on (the game does at launch); it starts off.
void setRelativePathMode(int mode);
bool isRelativePathMode();

// The process's working directory in a static 1,024-byte buffer; null when it cannot be had.
const char* getWorkingDirectory();
// Removes the file at `path`; true when it was removed.
bool deleteFile(const char* path);

} // namespace GK
