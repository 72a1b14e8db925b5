/*
 * Turns one touch at a time into the press of a child item. The state goes from waiting to
 * tracking when geTouchBegan finds an item, and back when the touch ends or is cancelled or the
 * menu exits. While tracking, m_selectedItem is the item shown as pressed, or null while the
 * finger is off the items. It holds no reference, so the removal methods clear it before the child
 * goes.
 */
#include "text/GEMenu.h"

#include "nodes/GEDirector.h"
#include "platform/GETouch.h"
#include "platform/GETouchDispatcher.h"
#include "text/GEMenuItem.h"

namespace ge {

GEMenu* GEMenu::create() {
    return createWithArray(nullptr);
}

GEMenu* GEMenu::createWithArray(GEArray* items) {
    GEMenu* menu = new GEMenu();
    return finishCreate(menu, menu->initWithArray(items));
}

bool GEMenu::initWithArray(GEArray* items) {
    if (!GELayer::init()) {
        return false;
    }
    setTouchEnabled(true);
    m_enabled = true;

    const GESize size = GEDirector::sharedDirector()->getWinSize();
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(GEPoint(0.5f, 0.5f));
    setContentSize(size);
    // With the anchor ignored, the menu's origin lands on this point: in a 480 x 320 window an
    // item at (0, 0) shows at (240, 160).
    setPosition(GEPoint(size.width / 2, size.height / 2));

    // z counts only the accepted items, so a skipped entry leaves no gap in the order.
    int z = 0;
    for (unsigned int i = 0; items && i < items->count(); ++i) {
        if (GEMenuItem* item = dynamic_cast<GEMenuItem*>(items->objectAtIndex(i))) {
            addChild(item, z++);
        }
    }
    m_selectedItem = nullptr;
    m_state = kGEMenuStateWaiting;
    return true;
}

void GEMenu::registerWithTouchDispatcher() {
    GEDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kGEMenuHandlerPriority, true);
}

GEMenuItem* GEMenu::itemForTouch(GETouch* touch) {
    if (!touch || !m_children) {
        return nullptr;
    }
    const GEPoint location = touch->getLocation();
    for (unsigned int i = 0; i < m_children->count(); ++i) {
        GEMenuItem* item = dynamic_cast<GEMenuItem*>(m_children->objectAtIndex(i));
        if (!item || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        const GEPoint local = item->convertToNodeSpace(location);
        GERect area = item->rect();
        // rect() is in the menu's space, but the touch is now in the item's own, where the content
        // starts at (0, 0). For a 100 x 40 item centred at (200, 100) this moves the origin from
        // (150, 80) to (0, 0).
        area.origin = GEPoint(0.0f, 0.0f);
        if (area.containsPoint(local)) {
            return item;
        }
    }
    return nullptr;
}

bool GEMenu::geTouchBegan(GETouch* touch, GEEvent*) {
    if (m_state != kGEMenuStateWaiting || !m_visible || !m_enabled) {
        return false;
    }
    // The menu's own visible flag says nothing about a hidden parent, so the whole chain is
    // checked.
    for (GENode* ancestor = m_parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) {
            return false;
        }
    }
    m_selectedItem = itemForTouch(touch);
    if (!m_selectedItem) {
        return false;
    }
    m_state = kGEMenuStateTrackingTouch;
    m_selectedItem->selected();
    return true;
}

void GEMenu::geTouchMoved(GETouch* touch, GEEvent*) {
    if (m_state != kGEMenuStateTrackingTouch) {
        return;
    }
    GEMenuItem* current = itemForTouch(touch);
    if (current == m_selectedItem) {
        return;
    }
    if (m_selectedItem) {
        m_selectedItem->unselected();
    }
    // Null when the finger slid off the items: the touch stays tracked, and sliding onto an item
    // selects that one.
    m_selectedItem = current;
    if (m_selectedItem) {
        m_selectedItem->selected();
    }
}

void GEMenu::geTouchEnded(GETouch*, GEEvent*) {
    if (m_state != kGEMenuStateTrackingTouch) {
        return;
    }
    // State and selection are reset before the callback runs, so a callback that removes the item
    // or the menu finds no press left to undo.
    m_state = kGEMenuStateWaiting;
    GEMenuItem* item = m_selectedItem;
    m_selectedItem = nullptr;
    if (!item) {
        return;
    }
    // The item's callback may remove the item or the whole menu: both must outlive the call.
    retain();
    item->retain();
    item->unselected();
    item->activate();
    item->release();
    release();
}

void GEMenu::geTouchCancelled(GETouch*, GEEvent*) {
    if (m_state != kGEMenuStateTrackingTouch) {
        return;
    }
    m_state = kGEMenuStateWaiting;
    if (m_selectedItem) {
        m_selectedItem->unselected();
        m_selectedItem = nullptr;
    }
}

void GEMenu::onExit() {
    if (m_state == kGEMenuStateTrackingTouch) {
        if (m_selectedItem) {
            m_selectedItem->unselected();
        }
        m_state = kGEMenuStateWaiting;
        m_selectedItem = nullptr;
    }
    GELayer::onExit();
}

void GEMenu::removeChild(GENode* child, bool cleanup) {
    if (child != nullptr && child == m_selectedItem) {
        m_selectedItem = nullptr;
    }
    GELayer::removeChild(child, cleanup);
}

void GEMenu::removeAllChildrenWithCleanup(bool cleanup) {
    m_selectedItem = nullptr;
    GELayer::removeAllChildrenWithCleanup(cleanup);
}

void GEMenu::setColor(const geColor3B& color) {
    m_color = color;
    geForEachRGBA(m_children, [&color](GERGBAProtocol* child) { child->setColor(color); });
}

void GEMenu::setOpacity(GLubyte opacity) {
    m_opacity = opacity;
    geForEachRGBA(m_children, [opacity](GERGBAProtocol* child) { child->setOpacity(opacity); });
}

} // namespace ge
