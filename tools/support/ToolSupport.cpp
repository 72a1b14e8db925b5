/*
 * Takes a generator from its command line to its finished outputs. runGenerator hands runTool a
 * callback into generate, which checks the output names, starts counting logged errors, parses the
 * source into a tree and passes that tree to the product that matches its type. A product's make
 * function can wrap the objects of the tree in SourceReader, whose reads leave the destination
 * untouched on failure and record the failure, so that many keys can be read before ok() is
 * checked once.
 */
#include "ToolSupport.h"

#include "ContentBatch.h"

#include "Log.h"
#include "MemFile.h"
#include "ObjectCD.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tools {

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test must come first: with a text shorter than the suffix the unsigned subtraction
    // would wrap around.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string siblingPictureName(const std::string& path) {
    // Dropping the folders first keeps a dot in a folder name from being taken for the extension:
    // "v1.2/hero" gives "hero.png", and "v1.2/hero.plist" gives the same.
    const std::string name = fileNameOf(path);
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".png";
}

void appendLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        // With 2 bytes, 0x1234 is appended as 0x34, 0x12. `bytes` must not exceed 4, since
        // shifting a 32-bit value by 32 or more is undefined.
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

LogToStderr::LogToStderr() : m_errors(std::make_shared<int>(0)) {
    // The sink captures its own shared pointer rather than `this`, so the counter stays valid for
    // as long as the sink exists.
    std::shared_ptr<int> errors = m_errors;
    GK::setLogSink([errors](const char* level, const std::string& line) {
        if (std::strcmp(level, "ERR") == 0) {
            ++*errors;
        }
        std::fputs(line.c_str(), stderr);
    });
}

LogToStderr::~LogToStderr() {
    // Installs an empty sink, not the one that was there before, so the lifetimes of two of these
    // objects must not overlap.
    GK::setLogSink(GK::LogSink());
}

GK::OwnedCD loadSource(const std::string& path) {
    std::string bytes;
    if (!readFile(path, bytes)) {
        return nullptr;
    }
    return parseSource(path, bytes);
}

GK::OwnedCD parseSource(const std::string& path, const std::string& bytes) {
    GK::MemFile file;
    if (!file.open(path.c_str(), GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 0, bytes.data())) {
        std::fprintf(stderr, "cannot hold %s in memory\n", path.c_str());
        return nullptr;
    }
    GK::OwnedCD tree(GK::loadCD(file, path.c_str(), 0));
    file.close();
    if (!tree) {
        std::fprintf(stderr, "%s: no object could be read\n", path.c_str());
    }
    return tree;
}

// Only a reference is kept, so the object must outlive the reader.
SourceReader::SourceReader(const GK::ObjectCD& object) : m_object(object) {}

bool SourceReader::has(const char* key) const {
    return m_object.attributes.count(key) != 0;
}

void SourceReader::error(const std::string& message) {
    std::fprintf(stderr, "%s:%d: %s: %s\n", m_object.file.c_str(), m_object.line, m_object.type.c_str(),
                 message.c_str());
    // Nothing sets this back to true, so one failure marks the reader for the rest of its life,
    // whatever is read afterwards.
    m_ok = false;
}

// False means that there is no value to convert, which is not always an error: an absent optional
// key returns false with ok() unchanged, and the caller's default stands.
bool SourceReader::rawValue(const char* key, std::string* out, bool required) {
    if (!has(key)) {
        if (required) {
            error(std::string("the key \"") + key + "\" is missing");
        }
        return false;
    }
    if (!m_object.getString(key, *out)) {
        error(std::string("the value of \"") + key + "\" cannot be evaluated");
        return false;
    }
    return true;
}

void SourceReader::readInt(const char* key, int* out, int min, int max, bool required) {
    std::string text;
    if (!rawValue(key, &text, required)) {
        return;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // An empty text needs its own test, because strtol would stop at its terminator and yield 0,
    // which may lie within the range. The end check refuses "12abc", and errno catches numbers too
    // large for a long.
    if (text.empty() || *end != '\0' || errno != 0 || value < min || value > max) {
        error(std::string("\"") + key + "\" must be a whole number from " + std::to_string(min) + " to " +
              std::to_string(max) + ", not \"" + text + "\"");
        return;
    }
    *out = static_cast<int>(value);
}

void SourceReader::readDouble(const char* key, double* out, double min, double max, bool required) {
    std::string text;
    if (!rawValue(key, &text, required)) {
        return;
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // The range test is written as a negated "inside" so that a NaN, which strtod accepts as
    // "nan", fails it; `value < min || value > max` would let it through.
    if (text.empty() || *end != '\0' || errno != 0 || !(value >= min && value <= max)) {
        error(std::string("\"") + key + "\" must be a number from " + std::to_string(min) + " to " +
              std::to_string(max) + ", not \"" + text + "\"");
        return;
    }
    *out = value;
}

void SourceReader::readText(const char* key, std::string* out, bool required) {
    std::string text;
    if (rawValue(key, &text, required)) {
        *out = text;
    }
}

void SourceReader::readColor(const char* key, Color* out, bool required) {
    std::string text;
    if (!rawValue(key, &text, required)) {
        return;
    }
    // Alpha starts at 255, so "255,128,0" stores three channels and stays opaque.
    int channels[4] = {0, 0, 0, 255};
    int count = 0;
    const char* cursor = text.c_str();
    bool valid = true;
    while (valid && *cursor != '\0') {
        char* end = nullptr;
        const long value = std::strtol(cursor, &end, 10);
        // The count is tested before the store below, so a fifth number is refused instead of
        // running past the array. `end == cursor` means no number was found, as between the commas
        // of "1,,2".
        valid = end != cursor && count < 4 && value >= 0 && value <= 255;
        if (valid) {
            channels[count++] = static_cast<int>(value);
            cursor = end;
            while (*cursor == ' ') {
                ++cursor;
            }
            if (*cursor == ',') {
                ++cursor;
                // A comma promises another number, so "1,2,3," is invalid; without a comma only
                // the end of the text may follow, so "1 2 3" is invalid too.
                valid = *cursor != '\0';
            } else {
                valid = *cursor == '\0';
            }
        }
    }
    if (!valid || count < 3) {
        error(std::string("\"") + key + "\" must be a colour \"r,g,b\" or \"r,g,b,a\" of 0 to 255, not \"" + text +
              "\"");
        return;
    }
    *out = Color{static_cast<uint8_t>(channels[0]), static_cast<uint8_t>(channels[1]),
                 static_cast<uint8_t>(channels[2]), static_cast<uint8_t>(channels[3])};
}

namespace {

// One source: `arguments` are the source and its outputs.
int generate(const char* name, const std::vector<std::string>& arguments, const std::vector<Product>& products) {
    // Collects the distinct endings for the argument check and the usage line, and builds the
    // wording for the final mismatch message, such as "a Sound for .wav".
    std::vector<std::string> endings;
    std::string expected;
    for (const Product& product : products) {
        std::string made;
        for (const std::string& ending : product.outputEndings) {
            if (std::find(endings.begin(), endings.end(), ending) == endings.end()) {
                endings.push_back(ending);
            }
            made += std::string(made.empty() ? "" : " and ") + ending;
        }
        expected += std::string(expected.empty() ? "" : ", ") + "a " + product.sourceType + " for " + made;
    }
    const auto named = [&](const std::string& output) {
        return std::any_of(endings.begin(), endings.end(), [&](const std::string& e) { return endsWith(output, e); });
    };
    if (arguments.size() < 2 || !std::all_of(arguments.begin() + 1, arguments.end(), named)) {
        std::string usage;
        for (const std::string& ending : endings) {
            usage += std::string(usage.empty() ? "" : "|") + "output" + ending;
        }
        std::fprintf(stderr, "usage: %s <source> <%s>...\n", name, usage.c_str());
        return 2;
    }
    // Must exist before the source is loaded, so that errors logged during parsing are counted; a
    // tree that came back with errors is still refused.
    LogToStderr log;
    GK::OwnedCD input = loadSource(arguments[0]);
    if (!input || log.errors() > 0) {
        return 1;
    }
    const std::vector<std::string> asked(arguments.begin() + 1, arguments.end());
    for (const Product& product : products) {
        if (!input->isType(product.sourceType)) {
            continue;
        }
        // Each output asked for takes the place of the product's ending it has, once.
        std::vector<std::string> outputs(product.outputEndings.size());
        bool fits = true;
        for (const std::string& output : asked) {
            size_t slot = 0;
            // An empty string marks a free slot. With the endings ".png" and ".plist", the request
            // "a.plist a.png" fills the slots as "a.png", "a.plist"; a second ".png" name finds
            // its slot taken and the product does not fit.
            while (slot < outputs.size() && !(outputs[slot].empty() && endsWith(output, product.outputEndings[slot]))) {
                ++slot;
            }
            if (slot == outputs.size()) {
                fits = false;
                break;
            }
            outputs[slot] = output;
        }
        if (!fits) {
            // A later product may accept the same source type with other endings, so the search
            // goes on.
            continue;
        }
        // Errors logged while drawing fail the run even when make returns 0.
        if (product.make(*input, outputs) == 0 && log.errors() == 0) {
            return 0;
        }
        // Removes whatever was asked for, including outputs that make had finished before the
        // failure.
        for (const std::string& output : asked) {
            std::remove(output.c_str());
            std::fprintf(stderr, "%s: %s not made\n", name, output.c_str());
        }
        return 1;
    }
    // Reached only when no product has both the source's type and a place for each requested
    // output.
    std::string outputs;
    for (const std::string& output : asked) {
        outputs += std::string(outputs.empty() ? "" : " and ") + output;
    }
    std::fprintf(stderr, "%s: a \"%s\" source cannot make %s (expected %s)\n", arguments[0].c_str(),
                 input->type.c_str(), outputs.c_str(), expected.c_str());
    return 1;
}

} // namespace

int runGenerator(const char* name, int argc, char** argv, const std::vector<Product>& products) {
    return runTool(
        name, argc, argv,
        [name, &products](const std::vector<std::string>& arguments) { return generate(name, arguments, products); },
        Sources::Together);
}

} // namespace tools
