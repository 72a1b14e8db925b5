#pragma once
// UIWidget: the base of the clickable description widgets (buttons, toggle buttons). The widget node is
// an invisible group that carries the widget's events, triggers and child objects; an engine menu item
// (getMenuItem) stands for it on screen, sits in the touch menu of its window and receives the touches.
// The widget owns its table of named events, copied from its UIEvent children when it loads.

#include "EventReceiver.h"
#include "Group.h"

#include <map>
#include <string>

namespace ge {
class GEMenuItem;
} // namespace ge

namespace GK {

class UIWidget : public Group {
public:
    // The engine menu item that shows the widget and takes its touches; null before it is made.
    virtual ge::GEMenuItem* getMenuItem() const = 0;
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    virtual bool isEnabled() const { return m_enabled; }

    // The node's visibility, and the menu item's.
    void setVisible(bool visible) override;
    // The group's keys, then every UIEvent child is copied into the events table under its name and
    // removed. Two UIEvent children of one name fail the load ("Event name already! <name>") and
    // leave every child in place.
    bool loadFromTMD(TMD::Node* node) override;
    bool loadFromCD(const ObjectCD* object) override;
    const char* getTypeName() const override { return "UIWidget"; }
    // Runs the action on the menu item, not on the widget node: children of the widget node do not
    // follow it. Null, logged, while the widget has no menu item.
    ge::GEAction* runAction(ge::GEAction* action) override;

    // The event stored under `name`, or null. The pointer leads into the widget's own table and stays
    // valid while the widget lives: a change made through it is carried by the next raise.
    EventData* getEvent(const std::string& name);

private:
    // Moves the UIEvent children into the table; `function` names the load in the report.
    bool takeEventChildren(const char* function);

    std::map<std::string, EventData> m_events;
    bool m_enabled = true;
};

} // namespace GK
