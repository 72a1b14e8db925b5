/*
 * Keeps a widget's group node and its engine menu item in step and gathers its events. Both loads
 * run the group's load and then move the UIEvent children into the table that getEvent searches,
 * while visibility and actions go to whatever item getMenuItem returns at that moment.
 */
#include "UIWidget.h"

#include "Log.h"
#include "StringUtils.h"
#include "UIEvent.h"
#include "text/GEMenuItem.h"

#include <vector>

namespace GK {

void UIWidget::setVisible(bool visible) {
    Group::setVisible(visible);
    if (ge::GEMenuItem* item = getMenuItem()) {
        item->setVisible(visible);
    }
}

bool UIWidget::loadFromTMD(TMD::Node* node) {
    return Group::loadFromTMD(node) && takeEventChildren("loadFromTMD");
}

bool UIWidget::loadFromCD(const ObjectCD* object) {
    return Group::loadFromCD(object) && takeEventChildren("loadFromCD");
}

bool UIWidget::takeEventChildren(const char* function) {
    // Children are removed only after the scan: removing them inside the loop would shift the
    // indices, and a duplicate found later could no longer leave them in place.
    std::vector<UIEvent*> taken;
    const ge::GEArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* event = dynamic_cast<UIEvent*>(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        if (event == nullptr) {
            continue;
        }
        // The whole table is checked, so a name kept from an earlier load counts as a duplicate
        // too.
        if (m_events.count(event->getUIEventName()) != 0) {
            GK_LOG_ERROR_FOR(function, stringFormat("Event name already! %s", event->getUIEventName().c_str()),
                             "ui.generic");
            return false;
        }
        m_events[event->getUIEventName()] = event->getEvent();
        taken.push_back(event);
    }
    for (UIEvent* event : taken) {
        removeChild(event, true);
    }
    return true;
}

ge::GEAction* UIWidget::runAction(ge::GEAction* action) {
    ge::GEMenuItem* item = getMenuItem();
    if (item == nullptr) {
        GK_LOG_ERROR(stringFormat("Widget [%s] has no menu item to run an action on", getName().c_str()), "ui.generic");
        return nullptr;
    }
    return item->runAction(action);
}

EventData* UIWidget::getEvent(const std::string& name) {
    auto found = m_events.find(name);
    return found == m_events.end() ? nullptr : &found->second;
}

} // namespace GK
