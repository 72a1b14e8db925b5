/*
 * Keeps achievement notices at one remembered point, held in world space. That point comes from a
 * marker object in a screen's description or directly from a caller. It then acts in two ways: on
 * notices added to the stage later, and, through placeNoticesOf, on notices a layer already holds,
 * so the place has to be set before that call.
 */
#include "hud/ScreenStage.h"

#include "Object.h"
#include "base/GEArray.h"
#include "data/Achievement.h"

GK::Object* findInDescription(GK::Object* content, const char* name) {
    if (content == nullptr) {
        return nullptr;
    }
    return content->getName() == name ? content : content->findObjectByName(name, 1);
}

ScreenStage* ScreenStage::create() {
    auto* stage = new ScreenStage();
    return ge::finishCreate(stage, stage->init());
}

void ScreenStage::setNoticePlace(const ge::GEPoint& place) {
    m_noticePlace = place;
    m_hasNoticePlace = true;
}

void ScreenStage::takeNoticePlace(GK::Object* content) {
    GK::Object* place = findInDescription(content, kNoticePlaceName);
    if (place != nullptr && place->getParent() != nullptr) {
        // A position is relative to the parent, so the parent converts it: a marker at (20, 10) in
        // an unscaled parent whose origin is at (100, 50) gives (120, 60). A marker without a
        // parent is ignored.
        setNoticePlace(place->getParent()->convertToWorldSpace(place->getPosition()));
    }
}

void ScreenStage::placeNoticesOf(ge::GENode* layer) {
    ge::GEArray* children = layer != nullptr ? layer->getChildren() : nullptr;
    for (unsigned int i = 0; m_hasNoticePlace && children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<ge::GENode*>(children->objectAtIndex(i));
        if (Achievement::isNotice(child)) {
            child->setPosition(layer->convertToNodeSpace(m_noticePlace));
        }
    }
}

void ScreenStage::addChild(ge::GENode* child, int zOrder, int tag) {
    if (m_hasNoticePlace && Achievement::isNotice(child)) {
        child->setPosition(m_noticePlace);
    }
    ge::GEScene::addChild(child, zOrder, tag);
}
