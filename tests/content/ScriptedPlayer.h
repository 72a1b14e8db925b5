#pragma once
// A scripted player for the played content tests: each frame it orders the next building of its plan on
// the next free build site as soon as the gold allows (paying as the build menu does), raises the
// populations once every site is built, and places arrow towers with the red stone. It acts on the
// current battlefield directly, not through taps: it stands for a player who knows the menus.

#include "battle/Battlefield.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "buildings/Trap.h"
#include "data/UnitUpgradeCost.h"

#include <string>
#include <vector>

namespace scriptedplayer {

// What the build site's menu orders, as its buttons carry it.
struct Kind {
    const char* file;
    int cost;
    float seconds;
};
inline const Kind kBarracks{"build/barracks_0.cfg", 120, 8.0f};
inline const Kind kArchery{"build/archery_0.cfg", 110, 8.0f};
inline const Kind kMages{"build/mage_tower_0.cfg", 150, 10.0f};
inline const Kind kChapel{"build/chapel_0.cfg", 140, 10.0f};

// An arrow tower from the cabinet: its file and red stone, as the tower table has them.
constexpr const char* kArrowTower = "trap/arrow_tower.TMD";
constexpr int kArrowTowerStone = 12;

// The kinds to build, one a free site in the site list's order; whether the populations are raised
// once every site is built; where arrow towers go as the red stone allows.
struct Plan {
    std::vector<Kind> builds;
    bool raisePopulation = false;
    std::vector<ge::GEPoint> towers;
};

// Every site built (barracks, archery, mage tower, chapel in the site order), the populations raised
// and arrow towers placed at `towers`.
inline Plan strongPlay(std::vector<ge::GEPoint> towers = {}) {
    Plan plan;
    plan.builds = {kBarracks, kArchery, kMages, kChapel};
    plan.raisePopulation = true;
    plan.towers = std::move(towers);
    return plan;
}

class ScriptedPlayer {
public:
    explicit ScriptedPlayer(Plan plan) : m_plan(std::move(plan)) {}

    // One frame of play on `field`.
    void act(Battlefield& field) {
        if (field.getMissionEnd().isPaused() || field.getMissionEnd().isMissionCompleted() ||
            field.getMissionEnd().isMissionFailed()) {
            return;
        }
        if (!buildNext(field)) {
            return;
        }
        if (m_plan.raisePopulation) {
            raisePopulations(field);
        }
        if (m_towersPlaced < m_plan.towers.size() && field.getPurse().getRedStone() >= kArrowTowerStone) {
            placeTower(field, m_plan.towers[m_towersPlaced]);
        }
    }

    int buildingsOrdered() const { return m_ordered; }
    size_t towersPlaced() const { return m_towersPlaced; }

private:
    // Orders the plan's next building when its site is free and the gold allows; true once every site of
    // the plan stands or is being built.
    bool buildNext(Battlefield& field) {
        size_t next = 0;
        for (BuildBase* site : BuildMgr::getInstance()->getSites()) {
            if (next >= m_plan.builds.size()) {
                break;
            }
            if (site->getLayoutType() == 3) {
                continue; // the site under a building of the layout
            }
            const Kind& kind = m_plan.builds[next++];
            if (!site->isFree()) {
                continue;
            }
            if (field.getPurse().getMoney() >= kind.cost) {
                BuildOrder order;
                order.buildFile = kind.file;
                order.cost = kind.cost;
                if (BuildBase::orderBuild(site->getId(), kind.seconds, order) == 1) {
                    field.addMoney(-kind.cost);
                    ++m_ordered;
                }
            }
            return false; // saving for this site first
        }
        return true;
    }

    static void raisePopulations(Battlefield& field) {
        for (Build* building : BuildMgr::getInstance()->getBuilds()) {
            if (!building->isProduceBuild() || building->getPopulation() >= building->getMaxPopulation()) {
                continue;
            }
            const int cost =
                UnitUpgradeCost::getInstance()->getCost(building->getBuildType(), building->getPopulation() + 1);
            if (field.getPurse().getMoney() >= cost && BuildMgr::getInstance()->upgradePopulation(building)) {
                field.addMoney(-cost);
            }
        }
    }

    // As the battle layer places a tower dragged out of the cabinet.
    void placeTower(Battlefield& field, const ge::GEPoint& point) {
        auto* tower = new Trap();
        if (!tower->loadFile(kArrowTower)) {
            delete tower;
            return;
        }
        tower->setPosition(point.x, point.y);
        field.addObject(tower);
        tower->setActive(true);
        field.spendRedStone(kArrowTowerStone);
        ++m_towersPlaced;
    }

    Plan m_plan;
    int m_ordered = 0;
    size_t m_towersPlaced = 0;
};

} // namespace scriptedplayer
