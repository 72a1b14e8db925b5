#pragma once
// UIEvent: a description child that declares one event of its parent widget, the event's name (the
// buttons raise "click") and the EventData raised under it. A widget's load copies its UIEvent
// children into its own table and removes them; a UIEvent elsewhere stays an inert group.
// UIEventListener is the receiver base of the game's user-interface receivers. Objects come out
// autoreleased (see Object).

#include "EventReceiver.h"
#include "Group.h"

#include <string>

namespace GK {

class UIEvent : public Group {
public:
    // The group's keys, then "ui_event", "event_id" and "event_target", each required; then every
    // child node gives one property from its required "key" and "value" (a later key replaces an
    // earlier one).
    bool loadFromTMD(TMD::Node* node) override;
    // The same three keys through the CD getters; the properties are a copy of all the object's
    // attributes.
    bool loadFromCD(const ObjectCD* object) override;
    const char* getTypeName() const override { return "UIEvent"; }

    const std::string& getUIEventName() const { return m_uiEvent; }
    const EventData& getEvent() const { return m_event; }

private:
    std::string m_uiEvent;
    EventData m_event;
};

class UIEventListener : public IEventReceiver {};

class UIEventObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "UIEvent"; }
    Object* onCreate(TMD::Node* node) override;
};

} // namespace GK
