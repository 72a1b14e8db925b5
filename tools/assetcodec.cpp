// assetcodec: encodes or decodes files with the game's byte-substitution table, so that content and
// test fixtures can be stored as the game stores its assets.
//   assetcodec encode <input> <output>
//   assetcodec decode <input> <output>
//   assetcodec --batch <list>   the content build's copies: each source copied as it is to its plain
//                               file and stored from there (see support/ContentBatch.h)
// The input is read whole before the output is written, so both may name the same file.
#include "AssetCodec.h"
#include "support/ContentBatch.h"
#include "support/ToolFiles.h"

#include <cstdio>
#include <cstring>
#include <string>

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
    std::string bytes;
    if (!tools::readFile(argv[2], bytes)) {
        return 1;
    }
    auto* raw = reinterpret_cast<unsigned char*>(bytes.data());
    if (encode) {
        GK::encodeAssetBytes(raw, raw, bytes.size());
    } else {
        GK::decodeAssetBytes(raw, raw, bytes.size());
    }
    return tools::writeFile(argv[3], bytes) ? 0 : 1;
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
