#pragma once
// The button of one tower in the battle's cabinet: its picture, its cost and the tower file it places.

#include "hud/SpecialButton.h"

#include <string>

class TrapButton : public SpecialButton {
public:
    static TrapButton* create(const std::string& normal, float cooldown, int cost);
    // SpecialButton::init with the tower stencil of the configuration, and the cost label.
    bool init(const std::string& normal, float cooldown, int cost);
    void onCooldownEnd() override {}

    int getCost() const { return m_cost; }
    const std::string& getTowerFile() const { return m_towerFile; }
    void setTowerFile(const std::string& file) { m_towerFile = file; }

private:
    std::string m_towerFile;
    int m_cost = 0;
};
