#pragma once
// Teach: the tutorial step a battle waits for. A step is begun with its parameters ("teach_type" and
// the values of its kind) by the description object that raised it; the game asks at the moments that
// matter whether the step is done, and a done step runs its owner's "teach_finished" trigger and lets
// the level script go on. This form judges the construction steps (4: a gold building, 5: a
// unit-producing building) and the tower step (8); the other kinds wait until the tutorial's own checks
// arrive. One instance for the program; it keeps no pointer to any object.

#include <map>
#include <string>

class GameObj;

class Teach {
public:
    // The kinds of step; kNone before the first step.
    enum Type {
        kHeroAt = 1,
        kFirstSkill = 2,
        kSecondSkill = 3,
        kGoldBuilding = 4,
        kProducingBuilding = 5,
        kUnitsAt = 6,
        kPopulation = 7,
        kTowerPlaced = 8,
        kKills = 9,
        kNone = 10
    };

    static Teach* getInstance();

    // Starts waiting for a step: the owner (a description object id, -1 for none) and the parameters
    // are kept; a "teach_type" outside 1 .. 9 is logged and leaves the type as it was. The level script
    // stops while the step waits.
    void beginTeach(int ownerId, const std::map<std::string, std::string>& params);
    // The parameter's text; a missing one is logged and reads "".
    std::string getValueByKey(const std::string& key) const;
    // Tests the current step against what just happened (`context`: the finished building for steps 4
    // and 5, null for step 8); nothing while no step waits.
    void check(GameObj* context);

    bool isTeaching() const { return m_teaching; }
    int getType() const { return m_type; }
    bool isType4or5() const { return m_teaching && (m_type == kGoldBuilding || m_type == kProducingBuilding); }
    bool isType8() const { return m_teaching && m_type == kTowerPlaced; }

private:
    Teach() = default;
    // The step is done: the owner's "teach_finished" runs and the level script goes on.
    void finish();

    std::map<std::string, std::string> m_params;
    int m_type = kNone;
    int m_ownerId = -1;
    bool m_teaching = false;
};
