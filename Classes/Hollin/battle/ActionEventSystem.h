#pragma once
// ActionEventSystem: the receiver "action_event", through which the actions of the battle's effects
// report to the game. Event 1 says a magic ball's explosion has played: the first magic ball above the
// sending action finishes. One instance lives for the process; registerGameEventSystems registers it.

#include "EventReceiver.h"

class ActionEventSystem : public GK::IEventReceiver {
public:
    static constexpr const char* kReceiverName = "action_event";
    // Event 1: a magic ball's explosion has played.
    static constexpr int kExplodeFinished = 1;

    // The receiver of the game, a function-local static.
    static ActionEventSystem* getInstance();

    // Event 1: true (also when no magic ball holds the sender); any other id: false.
    bool onEvent(int sender, const GK::EventData& event) override;
};
