// Fuzz target: CD text descriptions, parsed from memory, every attribute read by kind (expressions
// are evaluated on each read), then converted into a description tree.

#include "MemFile.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void readEveryAttribute(const GK::ObjectCD* object, int depth) {
    if (!object || depth > 64) {
        return;
    }
    for (const auto& attribute : object->attributes) {
        std::string text;
        int number = 0;
        float real = 0.0f;
        object->getString(attribute.first.c_str(), text);
        object->getInt(attribute.first.c_str(), &number);
        object->getFloat(attribute.first.c_str(), &real);
    }
    for (const auto& child : object->children) {
        readEveryAttribute(child.get(), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) {
        return 0;
    }
    GK::MemFile file;
    if (!file.open("fuzz/ui.gk", GK::kAssetFileFlags, static_cast<uint32_t>(size), 512, data)) {
        return 0;
    }
    GK::ObjectCD* tree = GK::loadCD(file, "fuzz/ui.gk", 0);
    if (tree) {
        readEveryAttribute(tree, 0);
        GK::TMD::Describe describe;
        describe.loadFromCD(tree);
        GK::freeCD(tree);
    }
    return 0;
}
