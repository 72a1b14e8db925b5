#pragma once
// Reading the notice band (hud/Notice) a screen shows, for the tests of the taps that answer with one.

#include "hud/Notice.h"
#include "nodes/GEScene.h"
#include "text/GELabelTTF.h"

#include <string>

namespace noticetest {

// The text of the notice `scene` shows: "" when it shows none, "<no text>" for a band without its label.
inline std::string noticeText(ge::GEScene* scene) {
    ge::GENode* band = scene != nullptr ? scene->getChildByTag(Notice::kTag) : nullptr;
    if (band == nullptr) {
        return "";
    }
    auto* text = band->getChildrenCount() > 0
                     ? dynamic_cast<ge::GELabelTTF*>(static_cast<ge::GENode*>(band->getChildren()->objectAtIndex(0)))
                     : nullptr;
    return text != nullptr ? std::string(text->getString()) : std::string("<no text>");
}

// Takes away the notice `scene` shows, if any, so that the next check sees only a new one.
inline void dropNotice(ge::GEScene* scene) {
    if (ge::GENode* old = scene != nullptr ? scene->getChildByTag(Notice::kTag) : nullptr) {
        old->removeFromParentAndCleanup(true);
    }
}

} // namespace noticetest
