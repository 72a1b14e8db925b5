// The plain driver of the fuzz targets for the test build: every argument is a seed file or a folder
// of seeds (read recursively, in name order), and each seed goes once through the target's entry
// point. A seed whose name ends in ".gz" is unpacked first. Failing to find any seed is an error, so
// that a moved seed folder cannot turn the replay into a test of nothing.

#include "base/ZipUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void collect(const std::filesystem::path& path, std::vector<std::filesystem::path>& files) {
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    } else if (std::filesystem::is_regular_file(path)) {
        files.push_back(path);
    } else {
        std::fprintf(stderr, "replay: no seed at %s\n", path.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        collect(argv[i], files);
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "replay: no seeds given\n");
        return 1;
    }
    for (const auto& file : files) {
        std::string bytes;
        if (file.extension() == ".gz") {
            unsigned char* unpacked = nullptr;
            const int length = ge::geInflateGZipFile(file.c_str(), &unpacked);
            if (length < 0) {
                std::fprintf(stderr, "replay: %s is not a gzip file\n", file.c_str());
                return 1;
            }
            bytes.assign(reinterpret_cast<const char*>(unpacked), static_cast<size_t>(length));
            std::free(unpacked);
        } else {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "replay: %zu inputs, no failure\n", files.size());
    return 0;
}
