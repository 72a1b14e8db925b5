#include "hud/BuildMenuState.h"

#include "world/BattleWorld.h"
#include "buildings/BuildMgr.h"
#include "hud/ArcMenu.h"

BuildMenuState& BuildMenuState::instance() {
    return BattleWorld::current().part<BuildMenuState>();
}

void BuildMenuState::closeMenus() {
    m_priced.clear();
    ArcMenu::closeAll();
    m_menuOpen = false;
}

void clearBuildSelection() {
    BuildMenuState::instance().closeMenus();
    BuildMgr::getInstance()->setSelectedSiteId(-1);
    BuildMgr::getInstance()->setSelectedBuildId(-1);
}
