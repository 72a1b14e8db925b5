// Fuzz target: CD text descriptions, parsed from memory, every attribute read by kind (expressions
// are evaluated on each read), then converted into a description tree.

#include "FuzzSupport.h"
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
    GK::MemFile file;
    if (!fuzzsupport::openAsAsset(file, "fuzz/ui.gk", data, size)) {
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
