#include "hud/BuildMenuState.h"

#include "buildings/BuildMgr.h"
#include "hud/ArcMenu.h"

BuildMenuState& BuildMenuState::instance() {
    static BuildMenuState state;
    return state;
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
