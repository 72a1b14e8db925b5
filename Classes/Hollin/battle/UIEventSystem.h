#pragma once
// UIEventSystem: the battle's user-interface receiver "ui", through which the buttons of the battle's
// descriptions (the build menus, the battle interface, plot dialogs) act on the running battle; the ids
// it handles are listed in battle/UIEventIds.h. The build-menu commands take two taps on one button
// (hud/WidgetSelection.h) and act on the site or building BuildMgr holds as selected; they close the
// menus (hud/BuildMenuState.h) when done. registerGameEventSystems, called by every battle layer,
// registers the battle's receivers once; they live until the process ends.

#include "UIEvent.h"
#include "battle/UIEventIds.h"

class Battlefield;
class Build;

class UIEventSystem : public GK::UIEventListener {
public:
    // The receiver of the game, a function-local static.
    static UIEventSystem* getInstance();

    // True for the ids of UIEventIds.h (and a first tap that only marks a button); false for every
    // other id, and for a description that cannot be shown.
    bool onEvent(int sender, const GK::EventData& event) override;

    // The gold a sale gives back, what the sell button shows: half the building's value, at most the
    // gold paid for it.
    static int sellRefund(const Build& building);

private:
    bool closePlotDialog(int sender);
    // The sell, build, upgrade, repair and population commands on their confirming tap.
    void sell(Battlefield& field);
    // `sender`: the build menu's button, whose name is the type of the building it orders.
    void build(Battlefield& field, int sender, const GK::EventData& event);
    void upgrade(Battlefield& field, const GK::EventData& event);
    void repair(Battlefield& field, const GK::EventData& event);
    void upgradePopulation(Battlefield& field);
    void openSubMenu(int sender, const GK::EventData& event);
    bool showDescription(const GK::EventData& event);
    bool showAttributeGroup(int sender, const GK::EventData& event);
};

// Registers the battle's receivers ("ui", "global_effect_event", "action_event") once per process; later calls do
// nothing.
void registerGameEventSystems();
