/*
 * Builds a screen's description object and shows it in two steps, leaving room between them to
 * look up and adjust named parts. showContent uses the built object unchecked, so it must follow a
 * buildContent that returned true. Two static helpers turn a touch into a point and test it
 * against a box.
 */
#include "ScreenLayer.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "app/Game.h"
#include "base/GESet.h"
#include "platform/GETouch.h"

bool ScreenLayer::buildContent() {
    m_content = GK::createObjectFromFile(m_contentPath, 1);
    if (!m_content) {
        GK_LOG_ERROR(GK::stringFormat("The screen description %s cannot be built", m_contentPath), "game.scene");
        return false;
    }
    return true;
}

void ScreenLayer::showContent() {
    addChild(m_content);
    m_content->applyAction();
    m_content->collectTriggers();
}

GK::Object* ScreenLayer::findInContent(const char* name) const {
    return findInDescription(m_content, name);
}

// On false, `point` keeps its old value.
bool ScreenLayer::touchPoint(ge::GESet* touches, ge::GEPoint* point) {
    auto* touch = touches != nullptr ? dynamic_cast<ge::GETouch*>(touches->anyObject()) : nullptr;
    if (touch == nullptr) {
        return false;
    }
    *point = Game::toGLPoint(touch->getLocationInView());
    return true;
}

bool ScreenLayer::isInBox(const ge::GEPoint& point, const ge::GEPoint& centre, const ge::GESize& size) {
    // A centre x of 100 and a width of 40 accept 80 to 120.
    return point.x >= centre.x - size.width / 2 && point.x <= centre.x + size.width / 2 &&
           point.y >= centre.y - size.height / 2 && point.y <= centre.y + size.height / 2;
}
