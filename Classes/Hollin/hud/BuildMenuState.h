#pragma once
// BuildMenuState: what the battle layer and the "ui" receiver share about the open build menu: whether
// one is open, and its priced buttons (by object id, with price and whether it is the repair button),
// whose labels follow the gold. One instance for each battle (a part of its BattleWorld; instance()
// answers the current battle's); it points at no object, only ids. Whether a menu is open is told to
// the higher folders (menuShown) each time it changes.

#include "app/Broadcast.h"

#include <vector>

struct PricedButton {
    int widgetId = -1;
    int price = 0;
    bool repair = false;
};

class BuildMenuState {
public:
    static BuildMenuState& instance();

    // Told true when a build menu opens while none was open, false when the open ones close.
    static Broadcast<bool>& menuShown();

    bool isMenuOpen() const { return m_menuOpen; }
    void setMenuOpen(bool open);
    std::vector<PricedButton>& pricedButtons() { return m_priced; }

    // The priced buttons are forgotten, every build menu closes (which drops the two-tap mark) and no
    // menu is open.
    void closeMenus();

private:
    bool m_menuOpen = false;
    std::vector<PricedButton> m_priced;
};
