/*
 * Keeps the state of a pressable node and forwards its activation to a listener. A menu calls
 * selected() and unselected() as the finger moves, then activate() when it lifts over the item.
 */
#include "text/GEMenuItem.h"

namespace ge {

GEMenuItem::~GEMenuItem() {
    unregisterScriptTapHandler();
}

GEMenuItem* GEMenuItem::create(GEObject* listener, SEL_MenuHandler selector) {
    GEMenuItem* item = new GEMenuItem();
    return finishCreate(item, item->initWithTarget(listener, selector));
}

bool GEMenuItem::initWithTarget(GEObject* listener, SEL_MenuHandler selector) {
    setAnchorPoint(GEPoint(0.5f, 0.5f));
    setTarget(listener, selector);
    m_selected = false;
    m_enabled = true;
    return true;
}

void GEMenuItem::setTarget(GEObject* listener, SEL_MenuHandler selector) {
    m_listener = listener;
    m_selector = selector;
}

void GEMenuItem::activate() {
    if (m_enabled && m_listener && m_selector) {
        (m_listener->*m_selector)(this);
    }
}

void GEMenuItem::selected() {
    m_selected = true;
}

void GEMenuItem::unselected() {
    m_selected = false;
}

void GEMenuItem::registerScriptTapHandler(int handler) {
    unregisterScriptTapHandler();
    m_scriptTapHandler = handler;
}

void GEMenuItem::unregisterScriptTapHandler() {
    m_scriptTapHandler = 0;
}

GERect GEMenuItem::rect() const {
    // The position marks the anchor point, so the anchor's share of the size is subtracted:
    // position (100, 50), size 40 x 20 and anchor (0.5, 0.5) give the origin (80, 40).
    return GERect(m_position.x - m_contentSize.width * m_anchorPoint.x,
                  m_position.y - m_contentSize.height * m_anchorPoint.y, m_contentSize.width, m_contentSize.height);
}

} // namespace ge
