/*
 * Runs the five areas' registration functions in a fixed order, once per process, from the
 * initialiser of a static that later calls find set.
 */
#include "scene/SystemEventAreas.h"

#include "battle/BattleEvents.h"
#include "battle/ServiceEvents.h"
#include "data/RewardEvents.h"
#include "scene/ScreenEvents.h"
#include "script/TeachEvents.h"

void registerSystemEvents() {
    static const bool registered = [] {
        registerScreenEvents();
        registerBattleEvents();
        registerRewardEvents();
        registerTeachEvents();
        ServiceEvents::registerEvents();
        return true;
    }();
    (void)registered;
}
