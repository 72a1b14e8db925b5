// tmdc: compiles a CD description "X.cd" into the binary description (TMD) file "X".
//   tmdc <source.cd> <output>
//   tmdc --batch <list>      (many sources, see support/ContentBatch.h)
// The tree written is the one the game gets from the CD text: read by the CD reader, turned into
// description nodes and reshaped by convertGK2TMD (GK::compileDescription). Expressions stay
// expressions, evaluated when the game loads the file, and language references "@N" stay references,
// replaced by the texts of the language current at load time. Any error the library logs fails the
// compilation.
#include "DescriptionCompiler.h"
#include "LibraryHooks.h"
#include "support/ContentBatch.h"
#include "support/ToolSupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int compile(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: tmdc <source.cd> <output>\n");
        return 2;
    }
    const std::string& sourcePath = arguments[0];
    const std::string& outputPath = arguments[1];

    tools::LogToStderr log;
    std::string source;
    if (!tools::readFile(sourcePath, source)) {
        return 1;
    }
    // The CD reader hands every language reference to the text look-up while it parses; this one gives
    // the reference back as "@N", which the game reads as the same reference at load time ("@5abc" is
    // reference 5 and is kept as "@5").
    GK::setTextLookup([](unsigned id) { return "@" + std::to_string(id); });
    std::string bytes;
    if (!GK::compileDescription(source, sourcePath, bytes) || log.errors() > 0) {
        std::fprintf(stderr, "tmdc: %s not compiled\n", sourcePath.c_str());
        return 1;
    }
    return tools::writeFile(outputPath, bytes) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return tools::runTool("tmdc", argc, argv, compile, tools::Sources::Apart);
}
