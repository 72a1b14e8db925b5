// tmdc: compiles a CD description "X.cd" into the binary description (TMD) file "X".
//   tmdc <source.cd> <output>
// The tree written is the one the game gets from the CD text: read by the CD reader, turned into
// description nodes and reshaped by convertGK2TMD. Expressions stay expressions, evaluated when the
// game loads the file, and language references "@N" stay references, replaced by the texts of the
// language current at load time. Any error the library logs fails the compilation.
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TMDWriter.h"
#include "app/LanguageText.h"
#include "support/ToolSupport.h"

#include <cstdio>
#include <string>

namespace {

// The CD reader replaces a value "@N" by the current language's text N while it parses. For every
// "@" in the source, the text from there to the end of its line is what such a value could be: when
// the game's own rule reads a reference N from it, text N is made "@N", so the reader puts the
// reference itself back. ("@5abc" reads as reference 5 and is kept as "@5", which the game reads the
// same way.)
void keepLanguageReferences(const std::string& source) {
    LanguageText* texts = LanguageText::getInstance();
    texts->clear();
    for (size_t at = source.find('@'); at != std::string::npos; at = source.find('@', at + 1)) {
        const size_t end = source.find_first_of("\r\n;", at);
        const unsigned id = LanguageText::parseTextId(source.substr(at, end == std::string::npos ? end : end - at));
        if (id != 0) {
            texts->setText(id, "@" + std::to_string(id));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tmdc <source.cd> <output>\n");
        return 2;
    }
    const std::string sourcePath = argv[1];
    const std::string outputPath = argv[2];

    tools::LogToStderr log;
    std::string source;
    if (!tools::readFile(sourcePath, source)) {
        return 1;
    }
    keepLanguageReferences(source);
    GK::OwnedCD tree = tools::parseSource(sourcePath, source);
    if (!tree) {
        return 1;
    }
    GK::TMD::Describe describe;
    describe.loadFromCD(tree.get());
    GK::convertGK2TMD(describe.getRoot());

    std::string bytes;
    if (log.errors() > 0 || !GK::TMD::writeTMD(describe.getRoot(), bytes)) {
        std::fprintf(stderr, "tmdc: %s not compiled\n", sourcePath.c_str());
        return 1;
    }
    return tools::writeFile(outputPath, bytes) ? 0 : 1;
}
