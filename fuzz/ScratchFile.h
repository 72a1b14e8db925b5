#pragma once
// Fuzz entries whose reader takes a file name: the input is written to one scratch file per process
// and entry, whose path the reader is then given.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzzsupport {

// "/tmp/vexhold-fuzz-<name>-<pid><extension>".
inline std::string scratchPath(const char* name, const char* extension) {
    return "/tmp/vexhold-fuzz-" + std::string(name) + "-" + std::to_string(getpid()) + extension;
}

// Replaces the file at `path` with the bytes; false when it cannot be written whole.
inline bool writeScratch(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace fuzzsupport
