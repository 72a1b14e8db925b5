// Fuzz target: binary TMD descriptions, loaded from memory and then read through every attribute
// (expressions stored in the file are evaluated while loading).

#include "MemFile.h"
#include "TMDDescribe.h"
#include "TMDNode.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void readEveryAttribute(GK::TMD::Node* node, int depth) {
    if (!node || depth > 64) {
        return;
    }
    for (const auto& attribute : node->getAttributes()) {
        std::string text;
        node->getString(attribute.first, text);
    }
    for (const auto& child : node->getChildren()) {
        readEveryAttribute(child.get(), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) {
        return 0;
    }
    GK::MemFile file;
    if (!file.open("fuzz/scene.TMD", GK::kAssetFileFlags, static_cast<uint32_t>(size), 512, data)) {
        return 0;
    }
    GK::TMD::Describe describe;
    if (describe.load(file, "fuzz/scene.TMD")) {
        readEveryAttribute(describe.getRoot(), 0);
    }
    return 0;
}
