// Fuzz entry: the bytes as a CD description compiled by GK::compileDescription, as tmdc compiles one;
// whatever it compiles must read back whole (the reader takes every byte written), and the tree read
// back must be written and read again with as many nodes. A text it refuses is refused without a crash.

#include "DescriptionCompiler.h"
#include "MemFile.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TMDWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

size_t countNodes(const GK::TMD::Node* node) {
    size_t count = 1;
    for (const auto& child : node->getChildren()) {
        count += countNodes(child.get());
    }
    return count;
}

// The description in `bytes`, read whole; null when the reader refuses it or leaves bytes unread.
std::unique_ptr<GK::TMD::Describe> readWhole(const std::string& bytes) {
    GK::MemFile file;
    if (!file.open("fuzz/description.TMD", GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 0, bytes.data())) {
        return nullptr;
    }
    std::unique_ptr<GK::TMD::Describe> describe(GK::loadTMD(file, "fuzz/description.TMD", 0));
    return describe && file.tell() == bytes.size() ? std::move(describe) : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes;
    if (!GK::compileDescription(std::string(reinterpret_cast<const char*>(data), size), "fuzz/description.cd", bytes)) {
        return 0;
    }
    std::unique_ptr<GK::TMD::Describe> readBack = readWhole(bytes);
    if (readBack == nullptr) {
        __builtin_trap();
    }
    std::string again;
    if (!GK::TMD::writeTMD(readBack->getRoot(), again)) {
        __builtin_trap();
    }
    std::unique_ptr<GK::TMD::Describe> readAgain = readWhole(again);
    if (readAgain == nullptr || countNodes(readAgain->getRoot()) != countNodes(readBack->getRoot())) {
        __builtin_trap();
    }
    return 0;
}
