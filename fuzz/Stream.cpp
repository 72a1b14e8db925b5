// Fuzz target: memory streams and the asset byte-substitution codec. The input is decoded through
// the codec, then its first bytes drive a sequence of stream operations (read, read a line, seek,
// write) over a growable memory file holding the rest.

#include "MemFile.h"
#include "Substitution.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A fixed permutation of the byte values (odd multiplier), as the game hands one in at launch.
void initCodec() {
    static bool done = false;
    if (!done) {
        unsigned char table[256];
        for (int i = 0; i < 256; ++i) {
            table[i] = static_cast<unsigned char>(i * 167 + 13);
        }
        GK::initSubstitutionTable(table);
        done = true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initCodec();
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    std::vector<unsigned char> decoded(size);
    GK::substituteDecode(data, decoded.data(), size);
    std::vector<unsigned char> encoded(size);
    GK::substituteEncode(decoded.data(), encoded.data(), size);
    if (encoded != std::vector<unsigned char>(data, data + size)) {
        __builtin_trap(); // the codec must be its own inverse
    }

    const size_t programLength = std::min<size_t>(data[0], size - 1);
    const uint8_t* program = data + 1;
    const uint8_t* body = data + 1 + programLength;
    const uint32_t bodyLength = static_cast<uint32_t>(size - 1 - programLength);

    GK::MemFile file;
    const uint32_t flags = GK::kMemFileRead | GK::kMemFileUpdate | GK::kMemFileWritable | GK::kMemFileBinary;
    if (!file.open("fuzz/stream.bin", flags, bodyLength, 64, bodyLength ? body : nullptr)) {
        return 0;
    }
    std::string line;
    unsigned char buffer[512];
    for (size_t pc = 0; pc + 1 < programLength; pc += 2) {
        const uint8_t argument = program[pc + 1];
        switch (program[pc] % 5) {
        case 0:
            file.read(buffer, argument);
            break;
        case 1:
            file.readLine(line);
            break;
        case 2:
            file.seek(static_cast<int8_t>(argument) * 37, argument % 3);
            break;
        case 3:
            file.write(body, std::min<uint32_t>(argument, bodyLength));
            break;
        default:
            file.printf("%u:%s", argument, line.c_str());
            break;
        }
        file.tell();
        file.eof();
    }
    file.close();
    return 0;
}
