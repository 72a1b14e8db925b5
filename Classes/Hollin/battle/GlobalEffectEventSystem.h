#pragma once
// GlobalEffectEventSystem: the receiver "global_effect_event", raised by the "event" actions of the
// battle's effect descriptions. Event 1 shakes the screen (a QuakeEffect of "quake_duration" seconds
// and "quake_level"), event 2 brings the action's owner to the front of its parent; the owner is the
// object whose action group holds the sending action. One instance for the process, registered by
// registerGameEventSystems.

#include "EventReceiver.h"

class GlobalEffectEventSystem : public GK::IEventReceiver {
public:
    static constexpr const char* kReceiverName = "global_effect_event";
    static constexpr int kEventQuake = 1;
    static constexpr int kEventBringToFront = 2;
    static constexpr int kFrontZ = 8000;

    static GlobalEffectEventSystem* getInstance();
    // Always true: an event without an owner, or with an id it does not know, simply does nothing.
    bool onEvent(int sender, const GK::EventData& event) override;
};
