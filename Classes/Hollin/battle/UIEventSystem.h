#pragma once
// UIEventSystem: the battle's user-interface receiver "ui", through which the buttons of the battle's
// descriptions act on the running battle; the ids it handles are listed in battle/UIEventIds.h.
// registerGameEventSystems, called by every battle layer, registers the one instance the first time; it
// lives until the process ends.

#include "UIEvent.h"
#include "battle/UIEventIds.h"

class UIEventSystem : public GK::UIEventListener {
public:
    // The receiver of the game, a function-local static.
    static UIEventSystem* getInstance();

    // True for the ids of UIEventIds.h; false for every other id.
    bool onEvent(int sender, const GK::EventData& event) override;

private:
    bool closePlotDialog(int sender);
};

// Registers the battle's receivers once per process; later calls do nothing.
void registerGameEventSystems();
