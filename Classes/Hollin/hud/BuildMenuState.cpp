#include "hud/BuildMenuState.h"

#include "world/BattleWorld.h"
#include "hud/ArcMenu.h"

BuildMenuState& BuildMenuState::instance() {
    return BattleWorld::current().part<BuildMenuState>();
}

void BuildMenuState::closeMenus() {
    m_priced.clear();
    ArcMenu::closeAll();
    m_menuOpen = false;
}
