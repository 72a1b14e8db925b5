#pragma once
// UIEventSystem: the battle's user-interface receiver "ui", through which the buttons of the battle's
// descriptions act on the running battle. registerGameEventSystems, called by every battle layer,
// registers the one instance the first time; it lives until the process ends.
//
//   6  a tap in a plot dialog: shows the whole text while it is still typing; otherwise fires the
//      "close_dialog" trigger of the nearest "plot_dialog" above the tapped button and resumes the battle
//  16  the revival dialog's pay button: the current battlefield revives the hero for crystals

#include "UIEvent.h"

class UIEventSystem : public GK::UIEventListener {
public:
    static constexpr int kClosePlotDialog = 6;
    static constexpr int kReliveHero = 16;

    // The receiver of the game, a function-local static.
    static UIEventSystem* getInstance();

    // True for the ids above; false for every other id.
    bool onEvent(int sender, const GK::EventData& event) override;

private:
    bool closePlotDialog(int sender);
};

// Registers the battle's receivers once per process; later calls do nothing.
void registerGameEventSystems();
