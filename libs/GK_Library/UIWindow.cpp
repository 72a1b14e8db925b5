/*
 * Gives a window its touch menu and fills it from the widgets among its children. The constructor
 * makes the menu, and both loaders set its modal flag, gather the items and then run the group's
 * own loading. Items are gathered only during a load, so the widgets have to be children by then.
 * The menu may be null if it could not be made, and the methods then skip their menu work.
 */
#include "UIWindow.h"

#include "Log.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "TMDNode.h"
#include "UIMenu.h"
#include "UIWidget.h"
#include "text/GEMenuItem.h"

namespace GK {

UIWindow::UIWindow() {
    m_menu = UIMenu::create();
    if (m_menu == nullptr) {
        GK_LOG_ERROR("The window's menu cannot be made!", "ui.generic");
        return;
    }
    m_menu->retain();
    m_menu->setPosition(0.0f, 0.0f);
    addChild(m_menu);
}

UIWindow::~UIWindow() {
    if (m_menu != nullptr) {
        m_menu->release();
    }
}

bool UIWindow::loadFromTMD(TMD::Node* node) {
    if (node == nullptr) {
        return false;
    }
    bool model = false;
    node->getBool("model", &model);
    if (m_menu != nullptr) {
        m_menu->setModel(model);
    }
    gatherWidgetItems();
    return Group::loadFromTMD(node);
}

bool UIWindow::loadFromCD(const ObjectCD* object) {
    if (object == nullptr) {
        return false;
    }
    bool model = false;
    object->getBool("model", &model);
    if (m_menu != nullptr) {
        m_menu->setModel(model);
    }
    gatherWidgetItems();
    return Group::loadFromCD(object);
}

void UIWindow::gatherWidgetItems() {
    const ge::GEArray* children = getChildren();
    for (unsigned int i = 0; m_menu != nullptr && children != nullptr && i < children->count(); ++i) {
        // The cast gives null for a child that is no widget, and a widget may have no menu item;
        // both are skipped.
        auto* widget = dynamic_cast<UIWidget*>(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        ge::GEMenuItem* item = widget != nullptr ? widget->getMenuItem() : nullptr;
        if (item == nullptr) {
            continue;
        }
        // An item that has a parent stays where it is. Loading the same window twice therefore
        // adds nothing again, but logs an error for each item the menu already holds.
        if (item->getParent() != nullptr) {
            GK_LOG_ERROR(stringFormat("The menu item of widget [%s] is placed already", widget->getName().c_str()),
                         "ui.generic");
            continue;
        }
        m_menu->addChild(item);
    }
}

void UIWindow::setOpacity(unsigned char opacity) {
    Group::setOpacity(opacity);
    if (m_menu != nullptr) {
        m_menu->setOpacity(opacity);
    }
}

Object* UIWindowObjectMaker::onCreate(TMD::Node* node) {
    UIWindow* window = new UIWindow();
    // The children are made before the window is returned, so a loader called afterwards finds
    // their widgets.
    createChildren(window, node);
    return window;
}

} // namespace GK
