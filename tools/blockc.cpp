// blockc: compiles a level's walkability grid from text "X.block.grid" into the binary block file "X.block".
//   blockc <source.block.grid> <output.block>
//   blockc --batch <list>      (many sources, see support/ContentBatch.h)
// The text holds one line per grid row, the top row of the screen first, and one character per cell:
// "." open ground (0), "#" blocked (1), "0" to "9" that value, "x" the value 255. Lines starting with
// ";" and empty lines are skipped. Every row has the same number of cells; rows and columns are 1 to
// 1000. The output is rows and columns as little-endian 32-bit integers, then one byte per cell, row
// by row.
#include "support/ContentBatch.h"
#include "support/ToolSupport.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxCount = 1000;

bool cellValue(char c, uint8_t* value) {
    if (c == '.') {
        *value = 0;
    } else if (c == '#') {
        *value = 1;
    } else if (c >= '0' && c <= '9') {
        *value = static_cast<uint8_t>(c - '0');
    } else if (c == 'x') {
        *value = 255;
    } else {
        return false;
    }
    return true;
}

int compile(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: blockc <source.block.grid> <output.block>\n");
        return 2;
    }
    const std::string& sourcePath = arguments[0];
    std::string source;
    if (!tools::readFile(sourcePath, source)) {
        return 1;
    }
    std::vector<std::string> rows;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) {
            end = source.size();
        }
        std::string line = source.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (!rows.empty() && line.size() != rows.front().size()) {
            std::fprintf(stderr, "%s:%zu: blockc: row of %zu cells, the first row has %zu\n", sourcePath.c_str(),
                         lineNumber, line.size(), rows.front().size());
            return 1;
        }
        for (size_t i = 0; i < line.size(); ++i) {
            uint8_t value;
            if (!cellValue(line[i], &value)) {
                std::fprintf(stderr, "%s:%zu: blockc: cell %zu is '%c', not one of . # 0-9 x\n", sourcePath.c_str(),
                             lineNumber, i + 1, line[i]);
                return 1;
            }
            line[i] = static_cast<char>(value);
        }
        rows.push_back(line);
    }
    if (rows.empty() || rows.size() > kMaxCount || rows.front().size() > kMaxCount) {
        std::fprintf(stderr, "%s: blockc: %zu rows of %zu cells; each must be 1 to 1000\n", sourcePath.c_str(),
                     rows.size(), rows.empty() ? 0 : rows.front().size());
        return 1;
    }
    std::string bytes;
    tools::appendLittleEndian(bytes, static_cast<uint32_t>(rows.size()), 4);
    tools::appendLittleEndian(bytes, static_cast<uint32_t>(rows.front().size()), 4);
    for (const std::string& row : rows) {
        bytes += row;
    }
    return tools::writeFile(arguments[1], bytes) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return tools::runTool("blockc", argc, argv, compile, tools::Sources::Together);
}
