#pragma once
// What every content tool shares: whole-file reading and writing (a failed run never leaves a
// half-written output behind), the library's log routed to standard error with its errors counted,
// and sources (CD texts) read straight from a file, with strict typed reads that report the file and
// line of a bad value. Trees returned by loadSource belong to the caller (GK::OwnedCD frees them).

#include "ObjectCD.h"
#include "ToolFiles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools {

bool endsWith(const std::string& text, const std::string& suffix);
// The last component of `path`.
std::string fileNameOf(const std::string& path);
// The file name of the picture that goes beside the output `path` (a sheet's property list, a font's
// description): its last component with the extension replaced by ".png".
std::string siblingPictureName(const std::string& path);
// Appends the `bytes` lowest bytes of `value`, lowest first.
void appendLittleEndian(std::string& out, uint32_t value, int bytes);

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

// Parses the CD text at `path` (a plain file, outside the resource root). Null, reported, when the
// file cannot be read or holds no object.
GK::OwnedCD loadSource(const std::string& path);
// The same over the file's bytes, already read.
GK::OwnedCD parseSource(const std::string& path, const std::string& bytes);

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

// What a generator makes from a source whose root has the type `sourceType`: outputs whose names end
// in `outputEndings`, drawn once for all of them. `make` gets one path per ending, in that order, empty
// for an output not asked for, and returns 0 when it wrote every output asked for, 1 (reported) when
// it did not.
struct Product {
    const char* sourceType;
    std::vector<std::string> outputEndings;
    int (*make)(const GK::ObjectCD& input, const std::vector<std::string>& outputs);
};

// The whole run of a generator called as `name <source> <output>...`, or as `name --batch <list>` for
// many sources one after another (support/ContentBatch.h): the source's type chooses the product, and
// each output's ending says which of the product's outputs it is (each at most once), so one run makes
// every output of a source. Any error the library logs fails the run, and a failed run leaves none of
// its outputs. Returns the exit status: 0 made, 1 not made (reported), 2 for arguments that name no
// product's output.
int runGenerator(const char* name, int argc, char** argv, const std::vector<Product>& products);

} // namespace tools
