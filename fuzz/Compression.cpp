// Fuzz target: zlib and gzip streams in memory, gzip files and GEZ containers.

#include "FuzzSupport.h"
#include "base/ZipUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Feeds the same bytes to three decompressors in turn, skipping inputs over 1 MiB.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    unsigned char* inflated = nullptr;
    ge::geInflateMemory(data, static_cast<unsigned int>(size), &inflated);
    delete[] inflated;

    unsigned char* unpacked = nullptr;
    ge::geInflateGZipFile(fuzzsupport::writeScratchFile("file.gz", data, size).c_str(), &unpacked);
    std::free(unpacked);

    // The pointer still holds the freed gzip buffer; a call that failed without setting it would
    // lead to a second free.
    unpacked = nullptr;
    ge::geInflateCCZFile(fuzzsupport::writeScratchFile("file.gez", data, size).c_str(), &unpacked);
    std::free(unpacked);
    return 0;
}
