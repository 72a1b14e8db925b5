/*
 * Keeps the build menu state of the current battle and publishes the open flag when it flips, not
 * when the same value is set again.
 */
#include "hud/BuildMenuState.h"

#include "world/BattleWorld.h"
#include "hud/ArcMenu.h"

BuildMenuState& BuildMenuState::instance() {
    return BattleWorld::current().part<BuildMenuState>();
}

Broadcast<bool>& BuildMenuState::menuShown() {
    // Static, so subscriptions outlast any single battle's state.
    static Broadcast<bool> shown;
    return shown;
}

void BuildMenuState::setMenuOpen(bool open) {
    if (open != m_menuOpen) {
        m_menuOpen = open;
        menuShown().publish(open);
    }
}

void BuildMenuState::closeMenus() {
    m_priced.clear();
    ArcMenu::closeAll();
    setMenuOpen(false);
}
