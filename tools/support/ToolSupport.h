#pragma once
// What every content tool shares: whole-file reading and writing (a failed run never leaves a
// half-written output behind), the library's log routed to standard error with its errors counted,
// and sources (CD texts) read straight from a file, with strict typed reads that report the file and
// line of a bad value. Trees returned by loadSource belong to the caller (the unique_ptr frees them).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GK {
class ObjectCD;
} // namespace GK

namespace tools {

// Reads a whole file; false, reported on standard error, when it cannot be read.
bool readFile(const std::string& path, std::string& bytes);
// Writes `bytes` to `path`: into a temporary file in the same folder (created when missing), then
// renamed over `path`. False, reported, on any failure; nothing is left at `path` then.
bool writeFile(const std::string& path, const std::string& bytes);
// Creates the folder that will hold `path` when it is missing; false, reported, when it cannot.
bool makeFolderOf(const std::string& path);
// A name beside `path` for the temporary file a writer renames over it when done.
std::string temporaryPathFor(const std::string& path);
bool endsWith(const std::string& text, const std::string& suffix);
// The folder part of `path` without its last "/" ("" when there is none) and the last component.
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);

// For its lifetime, every line of the library's log goes to standard error, and errors are counted.
class LogToStderr {
public:
    LogToStderr();
    ~LogToStderr();
    LogToStderr(const LogToStderr&) = delete;
    LogToStderr& operator=(const LogToStderr&) = delete;

    int errors() const { return *m_errors; }

private:
    std::shared_ptr<int> m_errors;
};

struct CDDeleter {
    void operator()(GK::ObjectCD* tree) const;
};
using CDTree = std::unique_ptr<GK::ObjectCD, CDDeleter>;

// Parses the CD text at `path` (a plain file, outside the resource root). Null, reported, when the
// file cannot be read or holds no object.
CDTree loadSource(const std::string& path);
// The same over the file's bytes, already read.
CDTree parseSource(const std::string& path, const std::string& bytes);

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Typed reads of one source object. A key that is absent leaves the output at its default; a required
// key that is absent, or a value that is not of the kind or outside the range asked for, is reported
// as "file:line: <type>: message" and makes ok() false. Values are read as written ("12abc" is not a
// number); a value starting with "(" is evaluated as an expression first.
class SourceReader {
public:
    explicit SourceReader(const GK::ObjectCD& object);

    bool has(const char* key) const;
    void readInt(const char* key, int* out, int min, int max, bool required = false);
    void readDouble(const char* key, double* out, double min, double max, bool required = false);
    void readText(const char* key, std::string* out, bool required = false);
    // "r,g,b" or "r,g,b,a", each 0 to 255; alpha 255 when left out.
    void readColor(const char* key, Color* out, bool required = false);

    void error(const std::string& message);
    bool ok() const { return m_ok; }
    const GK::ObjectCD& object() const { return m_object; }

private:
    bool rawValue(const char* key, std::string* out, bool required);

    const GK::ObjectCD& m_object;
    bool m_ok = true;
};

// One thing a generator makes: from a source whose root has the type `sourceType`, an output whose name
// ends in `outputEnding`. `make` returns 0 when it wrote the output, 1 (reported) when it did not.
struct Product {
    const char* sourceType;
    const char* outputEnding;
    int (*make)(const GK::ObjectCD& input, const std::string& output);
};

// The whole run of a generator called as `name <source> <output>`: the source's type and the output's
// ending choose the product. Any error the library logs fails the run. Returns the exit status: 0
// made, 1 not made (reported), 2 for arguments that name no product's output.
int runGenerator(const char* name, int argc, char** argv, const std::vector<Product>& products);

} // namespace tools
