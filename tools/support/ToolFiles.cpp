/*
 * Loads whole files into strings and puts outputs in place by writing a temporary file and
 * renaming it over the target. writeFile goes through writeOutput, passing it a callback that does
 * the actual writing, so folder creation, the rename, the error report and the clean-up sit in one
 * place.
 */
#include "ToolFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tools {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A file directly under the root, such as "/a", gives "" just like a bare "a", so makeFolderOf
    // has nothing to create for either.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "error while reading %s\n", path.c_str());
        return false;
    }
    return true;
}

namespace {

// Creates the folder that will hold `path` when it is missing; false, reported, when it cannot.
bool makeFolderOf(const std::string& path) {
    const std::string folder = folderOf(path);
    std::error_code error;
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "cannot create the folder %s: %s\n", folder.c_str(), error.message().c_str());
            return false;
        }
    }
    return true;
}

} // namespace

bool writeOutput(const std::string& path, const std::function<bool(const std::string& temporary)>& write) {
    if (!makeFolderOf(path)) {
        return false;
    }
    // Keeping the temporary in the target's own folder lets the rename stay within one file
    // system, and the process id keeps two running tools off each other's file: "out/a.wav" in
    // process 812 uses "out/a.wav.tmp812".
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    // Cleared so that the report below cannot show a reason left over from an earlier call.
    errno = 0;
    if (write(temporary) && std::rename(temporary.c_str(), path.c_str()) == 0) {
        return true;
    }
    std::fprintf(stderr, "cannot write %s%s%s\n", path.c_str(), errno != 0 ? ": " : "",
                 errno != 0 ? std::strerror(errno) : "");
    std::remove(temporary.c_str());
    return false;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    return writeOutput(path, [&bytes](const std::string& temporary) {
        FILE* file = std::fopen(temporary.c_str(), "wb");
        if (!file) {
            return false;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // fclose comes first so that the file is closed even after a short write; it also flushes
        // the buffer, so a full disk may show up only here.
        return std::fclose(file) == 0 && written;
    });
}

} // namespace tools
