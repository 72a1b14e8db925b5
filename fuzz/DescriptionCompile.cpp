// Fuzz entry: the bytes as a CD description compiled the way tmdc compiles one (read, converted to
// nodes, reshaped, written as TMD); whatever tree the CD reader accepts must be written so that the
// TMD reader reads back as many nodes, or be refused by the writer without a crash.

#include "MemFile.h"
#include "ObjectCD.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GK::MemFile source;
    if (!source.open("fuzz/description.cd", GK::kAssetFileFlags, static_cast<uint32_t>(size), 0, data)) {
        return 0;
    }
    GK::ObjectCD* tree = GK::loadCD(source, "fuzz/description.cd", 0);
    if (tree == nullptr) {
        return 0;
    }
    GK::TMD::Describe describe;
    describe.loadFromCD(tree);
    GK::freeCD(tree);
    GK::convertGK2TMD(describe.getRoot());

    std::string bytes;
    if (!GK::TMD::writeTMD(describe.getRoot(), bytes)) {
        return 0;
    }
    GK::MemFile written;
    if (!written.open("fuzz/description.TMD", GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 0,
                      bytes.data())) {
        return 0;
    }
    std::unique_ptr<GK::TMD::Describe> readBack(GK::loadTMD(written, "fuzz/description.TMD", 0));
    if (readBack == nullptr || countNodes(readBack->getRoot()) != countNodes(describe.getRoot())) {
        __builtin_trap();
    }
    return 0;
}
