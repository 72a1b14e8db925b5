#pragma once
// UIEvent: a description child declaring one named event (an EventData) of its parent widget, which
// copies it into its own table and removes it. UIEventListener: the base of the game's UI receivers.
// Objects come out autoreleased (see Object).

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
