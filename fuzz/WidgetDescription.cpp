// Fuzz entry: the bytes as a CD text description of a user-interface tree (windows, events, buttons,
// toggle buttons, labels), created the way a screen creates it, then pressed: every widget's click
// handler runs once. The pictures and fonts the text names are not in the scratch folder; TTF labels
// render their texts, so the entry draws into the fuzz entries' offscreen GL window.

#include "ObjectMaker.h"
#include "UIButton.h"
#include "UIWindow.h"
#include "base/GEAutoreleasePool.h"
#include "nodes/GEDirector.h"
#include "text/GEMenuItem.h"

#include "FuzzSupport.h"
#include "OffscreenContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Presses every widget below `node` through its item's activation, as a finished touch would.
void pressAll(ge::GENode* node) {
    ge::GEArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<ge::GENode*>(children->objectAtIndex(i));
        if (auto* widget = dynamic_cast<GK::UIWidget*>(child)) {
            if (ge::GEMenuItem* item = widget->getMenuItem()) {
                item->activate();
            }
        }
        pressAll(child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness::openOffscreenContext();
    static const std::string path = fuzzsupport::scratchPath("widgets", ".gk");
    if (!fuzzsupport::writeScratch(path, data, size)) {
        return 0;
    }
    if (GK::Object* root = GK::createObjectFromFile(path.c_str(), 0)) {
        root->retain();
        pressAll(root);
        root->release();
    }
    ge::GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
