/*
 * Turns input bytes into files in one temporary folder of the process, or into an open asset
 * stream. The first call to scratchFolder() makes the folder and registers its removal at exit.
 * Text goes through writeScratchFile(), which makes the parent folders and leaves the writing to
 * writeScratch().
 */
#include "FuzzSupport.h"

#include "DescriptionCompiler.h"
#include "MemFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzzsupport {

namespace {

std::string& folderSlot() {
    static std::string folder;
    return folder;
}

void removeScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folderSlot(), ignored);
}

} // namespace

bool openAsAsset(GK::MemFile& file, const char* path, const uint8_t* data, size_t size) {
    // The size test runs before the cast, which would otherwise turn 2^32 bytes into 0.
    return size <= UINT32_MAX && file.open(path, GK::kAssetFileFlags, static_cast<uint32_t>(size), 512, data);
}

const std::string& scratchFolder() {
    std::string& folder = folderSlot();
    if (folder.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vexhold-fuzz-XXXXXX";
        // mkdtemp() replaces the six X's in place, so afterwards pattern holds the real folder
        // name.
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        folder = pattern + "/";
        // Registered after the static string was constructed, so the handler runs before that
        // string is destroyed.
        std::atexit(removeScratchFolder);
    }
    return folder;
}

std::string scratchPath(const char* name, const char* extension) {
    return scratchFolder() + name + extension;
}

bool writeScratch(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    // fclose() comes first so that the file is closed even after a short write; it also reports
    // errors from flushing buffered bytes.
    return std::fclose(file) == 0 && written;
}

std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = scratchFolder() + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeScratch(path, data, size);
    return path;
}

std::string writeScratchText(const std::string& name, const std::string& text) {
    return writeScratchFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void emptyFolder(const std::string& folder) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

std::string compileDescription(const std::string& path) {
    std::string bytes;
    GK::compileDescriptionFile(path, bytes);
    return bytes;
}

} // namespace fuzzsupport
