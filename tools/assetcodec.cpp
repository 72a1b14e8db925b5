// assetcodec: encodes or decodes files with the game's byte-substitution table, so that content and
// test fixtures can be stored as the game stores its assets.
//   assetcodec encode <input> <output>
//   assetcodec decode <input> <output>
//   assetcodec --batch <list>   the content build's copies: each source copied as it is to its plain
//                               file and stored from there (see support/ContentBatch.h)
// The input is read whole before the output is written, so both may name the same file.
#include "AssetCodec.h"
#include "Substitution.h"
#include "support/ContentBatch.h"
#include "support/ToolFiles.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: assetcodec encode|decode <input> <output>\n");
    return 2;
}

int code(int argc, char** argv) {
    if (argc != 4) {
        return usage();
    }
    bool encode = std::strcmp(argv[1], "encode") == 0;
    if (!encode && std::strcmp(argv[1], "decode") != 0) {
        return usage();
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "assetcodec: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "assetcodec: error while reading %s\n", argv[2]);
        return 1;
    }
    in.close();

    GK::initSubstitutionTable(GK::getAssetSubstitutionTable());
    if (encode) {
        GK::substituteEncode(bytes.data(), bytes.data(), bytes.size());
    } else {
        GK::substituteDecode(bytes.data(), bytes.data(), bytes.size());
    }

    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "assetcodec: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

// A batch source's plain file is the source as it is written.
int copySource(const std::vector<std::string>& arguments) {
    std::string bytes;
    if (arguments.size() != 2 || !tools::readFile(arguments[0], bytes)) {
        return 1;
    }
    return tools::writeFile(arguments[1], bytes) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--batch") == 0) {
        return tools::runBatch("assetcodec", argv[2], copySource, tools::Sources::Together);
    }
    return code(argc, argv);
}
