// Fuzz target: binary TMD descriptions, loaded from memory and then read through every attribute
// (expressions stored in the file are evaluated while loading).

#include "FuzzSupport.h"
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
    GK::MemFile file;
    if (!fuzzsupport::openAsAsset(file, "fuzz/scene.TMD", data, size)) {
        return 0;
    }
    GK::TMD::Describe describe;
    if (describe.load(file, "fuzz/scene.TMD")) {
        readEveryAttribute(describe.getRoot(), 0);
    }
    return 0;
}
