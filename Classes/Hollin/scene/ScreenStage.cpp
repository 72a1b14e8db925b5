/*
 * Holds one place for notices in world coordinates and moves objects named kNoticeName there. The
 * place must be set first: until then, both placeNoticesOf, for notices already under a layer, and
 * addChild, for later ones, leave positions alone.
 */
#include "ScreenStage.h"

#include "Object.h"
#include "base/GEArray.h"

ScreenStage* ScreenStage::create() {
    auto* stage = new ScreenStage();
    return ge::finishCreate(stage, stage->init());
}

void ScreenStage::setNoticePlace(const ge::GEPoint& place) {
    m_noticePlace = place;
    m_hasNoticePlace = true;
}

void ScreenStage::takeNoticePlace(GK::Object* content) {
    if (content == nullptr) {
        return;
    }
    GK::Object* place =
        content->getName() == kNoticePlaceName ? content : content->findObjectByName(kNoticePlaceName, 1);
    // A position is relative to the parent, so a place without one cannot be converted.
    if (place != nullptr && place->getParent() != nullptr) {
        setNoticePlace(place->getParent()->convertToWorldSpace(place->getPosition()));
    }
}

void ScreenStage::placeNoticesOf(ge::GENode* layer) {
    ge::GEArray* children = layer != nullptr ? layer->getChildren() : nullptr;
    for (unsigned int i = 0; m_hasNoticePlace && children != nullptr && i < children->count(); ++i) {
        auto* object = dynamic_cast<GK::Object*>(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        if (object != nullptr && object->getName() == kNoticeName) {
            // The layer may be moved or scaled, so the world point is converted into its own
            // space.
            object->setPosition(layer->convertToNodeSpace(m_noticePlace));
        }
    }
}

void ScreenStage::addChild(ge::GENode* child, int zOrder, int tag) {
    auto* object = dynamic_cast<GK::Object*>(child);
    if (m_hasNoticePlace && object != nullptr && object->getName() == kNoticeName) {
        child->setPosition(m_noticePlace);
    }
    ge::GEScene::addChild(child, zOrder, tag);
}
