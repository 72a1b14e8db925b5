#pragma once
// The button of one tower in the battle's cabinet: its picture, its cost in red stone, the tower file it places and
// the tower's name. A touch on it while the red stone is short of its cost is answered with a notice
// that says so.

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
    const std::string& getTowerName() const { return m_towerName; }
    void setTowerName(const std::string& name) { m_towerName = name; }

    // "The %s needs %d red stone. A quarry makes more." (the tower's name, its cost).
    static constexpr unsigned kShortOfRedStoneText = 21943;
    // The disabled look stands for red stone short of the cost: the notice says so.
    void onRefusedTouch() override;

private:
    // Over the picture and its cooldown sweep.
    static constexpr int kCostZ = 10000;

    std::string m_towerFile;
    std::string m_towerName;
    int m_cost = 0;
};
