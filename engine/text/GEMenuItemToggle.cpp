/*
 * Cycles through a list of menu items, with the current one attached as a child. setSelectedIndex
 * does the swap: it detaches the child found by tag, attaches the entry at the new index and takes
 * over its size. activate() steps the index before the listener runs, and removeSubItem shifts or
 * reselects it to match the shortened list. Highlighting goes to the selected item, while the
 * enabled flag, colour and opacity go to the whole list.
 */
#include "text/GEMenuItemToggle.h"

#include "base/GELog.h"

#include <algorithm>

namespace ge {

GEMenuItemToggle::~GEMenuItemToggle() {
    if (m_subItems) {
        m_subItems->release();
    }
}

GEMenuItemToggle* GEMenuItemToggle::createWithItems(GEObject* listener, SEL_MenuHandler selector, GEArray* items) {
    GEMenuItemToggle* toggle = new GEMenuItemToggle();
    return finishCreate(toggle, toggle->initWithTarget(listener, selector, items));
}

bool GEMenuItemToggle::initWithTarget(GEObject* listener, SEL_MenuHandler selector, GEArray* items) {
    GEMenuItem::initWithTarget(listener, selector);
    if (m_subItems) {
        m_subItems->release();
    }
    m_subItems = new GEArray();
    m_subItems->init();
    for (unsigned int i = 0; items && i < items->count(); ++i) {
        if (GEMenuItem* item = dynamic_cast<GEMenuItem*>(items->objectAtIndex(i))) {
            m_subItems->addObject(item);
        }
    }
    // Matters on a repeated init: if the index were still 0, setSelectedIndex(0) would return
    // without showing the new first item.
    m_selectedIndex = kNoSelection;
    setSelectedIndex(0);
    return true;
}

void GEMenuItemToggle::addSubItem(GEMenuItem* item) {
    if (!item) {
        return;
    }
    if (!m_subItems) {
        m_subItems = new GEArray();
        m_subItems->init();
    }
    m_subItems->addObject(item);
}

void GEMenuItemToggle::removeSubItem(GEMenuItem* item) {
    if (!item || !m_subItems || !m_subItems->containsObject(item)) {
        return;
    }
    const unsigned int index = m_subItems->indexOfObject(item);
    // The list keeps the item alive until it has left the toggle's children.
    item->retain();
    if (index == m_selectedIndex) {
        removeChild(item, false);
        // Clearing the index keeps setSelectedIndex from taking the successor for the item already
        // shown. With A, B, C in the list, removing a shown B gives min(1, 1) = 1, now C; removing
        // a shown C gives min(2, 1) = 1, which is B.
        m_selectedIndex = kNoSelection;
        m_subItems->removeObjectAtIndex(index);
        if (m_subItems->count() > 0) {
            setSelectedIndex(std::min(index, m_subItems->count() - 1));
        }
    } else {
        // Entries behind the removed one move down: with C shown at 2, removing A makes its index
        // 1. kNoSelection must not be decremented, or it would stop meaning that nothing is shown.
        if (m_selectedIndex != kNoSelection && index < m_selectedIndex) {
            --m_selectedIndex;
        }
        m_subItems->removeObjectAtIndex(index);
    }
    item->release();
}

GEMenuItem* GEMenuItemToggle::subItemAt(unsigned int index) const {
    if (!m_subItems || index >= m_subItems->count()) {
        return nullptr;
    }
    return dynamic_cast<GEMenuItem*>(m_subItems->objectAtIndex(index));
}

void GEMenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index == m_selectedIndex || !m_subItems || m_subItems->count() == 0) {
        return;
    }
    if (index >= m_subItems->count()) {
        GELog("GEMenuItemToggle: index %u is beyond the %u sub-items", index, m_subItems->count());
        return;
    }
    m_selectedIndex = index;
    if (GENode* current = getChildByTag(kCurrentItem)) {
        // No cleanup, since the item can be shown again later.
        removeChild(current, false);
    }
    GEMenuItem* item = selectedItem();
    if (!item) {
        return;
    }
    addChild(item, 0, kCurrentItem);
    const GESize size = item->getContentSize();
    setContentSize(size);
    item->setPosition(GEPoint(size.width / 2, size.height / 2));
}

void GEMenuItemToggle::setSubItems(GEArray* items) {
    // Retaining before releasing keeps the array alive when it is the one already held. It is
    // shared, not copied, so later addSubItem calls change the caller's array too.
    if (items) {
        items->retain();
    }
    if (m_subItems) {
        m_subItems->release();
    }
    m_subItems = items;
}

void GEMenuItemToggle::activate() {
    if (!m_enabled || !m_subItems || m_subItems->count() == 0) {
        return;
    }
    // Nothing shown yet (all bits set) wraps to 0.
    setSelectedIndex((m_selectedIndex + 1) % m_subItems->count());
    // The listener runs after the step and can read the new index. With one sub-item, (0 + 1) % 1
    // stays 0 and the listener is still called.
    GEMenuItem::activate();
}

void GEMenuItemToggle::selected() {
    GEMenuItem::selected();
    if (GEMenuItem* item = selectedItem()) {
        item->selected();
    }
}

void GEMenuItemToggle::unselected() {
    GEMenuItem::unselected();
    if (GEMenuItem* item = selectedItem()) {
        item->unselected();
    }
}

void GEMenuItemToggle::setEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    GEMenuItem::setEnabled(enabled);
    for (unsigned int i = 0; m_subItems && i < m_subItems->count(); ++i) {
        if (GEMenuItem* item = subItemAt(i)) {
            item->setEnabled(enabled);
        }
    }
}

// The toggle keeps its own copy, so getOpacity() answers without asking a sub-item.
void GEMenuItemToggle::setOpacity(GLubyte opacity) {
    m_opacity = opacity;
    geForEachRGBA(m_subItems, [opacity](GERGBAProtocol* item) { item->setOpacity(opacity); });
}

void GEMenuItemToggle::setColor(const geColor3B& color) {
    m_color = color;
    geForEachRGBA(m_subItems, [&color](GERGBAProtocol* item) { item->setColor(color); });
}

} // namespace ge
