#pragma once
// Teach: the tutorial step a battle waits for. A step is begun with its parameters ("teach_type" and
// the values of its kind) by the description object that raised it, and the level script waits while
// it does; the game asks at the moments that matter whether the step is done (every frame, a hero
// skill, a finished building or population upgrade, a placed tower, a death), and a done step runs
// its owner's "teach_finished" trigger and lets the level script go on. One instance for each level
// (a part of its BattleWorld; getInstance answers the current level's), so a level starts without a
// step; it keeps no pointer to any object, only the owner's id.

#include <map>
#include <string>

class GameObj;

class Teach {
public:
    // The kinds of step; kNone before the first step and after a level load.
    enum Type {
        kHeroAt = 1,            // the hero stands within "r" of ("x", "y")
        kFirstSkill = 2,        // the hero starts the skill at weapon-slot position 1
        kSecondSkill = 3,       // ... at position 2
        kGoldBuilding = 4,      // a construction gives a gold building
        kProducingBuilding = 5, // a construction gives a unit-producing building
        kUnitsAt = 6,           // "farmer_cnt" of the player's units stand within "r" of ("x", "y")
        kPopulation = 7,        // a population upgrade reaches "population"
        kTowerPlaced = 8,       // the player places a tower
        kKills = 9,             // "kill_enemy_cnt" enemy deaths, or with -1 no living enemy unit
        kNone = 10,
        kEnemyNear = 11 // a living enemy made from "farmer_file" stands within "r" of the living hero, or
                        // within "r" of ("x", "y") when both are given; or none of them lives
    };

    static Teach* getInstance();

    // Starts waiting for a step: the owner (a description object id, -1 for none) and the parameters
    // are kept, the kill counter restarts and the level script stops. The steps that watch the field are
    // asked again every frame, the others only at their moments. A step already waiting is
    // replaced. Parameters without a "teach_type" of 1 .. 9 or 11 are logged and refused: nothing
    // changes and the script runs on; false then.
    bool beginTeach(int ownerId, const std::map<std::string, std::string>& params);
    // The parameter's text; a missing one is logged and reads "".
    std::string getValueByKey(const std::string& key) const;
    // Tests the current step against what just happened; nothing while no step waits. `context`: the
    // finished building (4, 5) or the building whose population grew (7), the dying unit (9), null
    // for the others.
    void check(GameObj* context);
    // A construction of `buildType` has begun: when the waiting building step is of that kind (a gold
    // building for 4, a unit-producing one for 5) its owner's "teach_ordered" trigger runs, so that a
    // hint to build goes once it is followed; the step itself waits on until the building stands.
    void constructionBegun(const std::string& buildType);
    // Forgets any step (the mission's end); the level script is left as it is.
    void reset();
    // A build menu opened (true) or closed (BuildMenuState::menuShown, heard by registerTeachEvents):
    // while a building step (4, 5) waits its owner's "teach_menu_opened" or "teach_menu_closed" trigger
    // runs, so that a pointer at a site can step aside for the menu that opens over it.
    void buildMenuShown(bool open);

    bool isTeaching() const { return m_teaching; }
    int getType() const { return m_type; }
    int getOwnerId() const { return m_ownerId; }
    int getKillCount() const { return m_killCount; }

    // What the callers ask before they call check: false unless a step of that kind waits.
    bool isType1() const { return waits(kHeroAt); }
    bool isType2or3() const { return waits(kFirstSkill) || waits(kSecondSkill); }
    bool isType4or5() const { return waits(kGoldBuilding) || waits(kProducingBuilding); }
    bool isType6() const { return waits(kUnitsAt); }
    bool isType7() const { return waits(kPopulation); }
    bool isType8() const { return waits(kTowerPlaced); }
    bool isType9() const { return waits(kKills); }
    // The steps that watch the field, which the battle asks every frame: 1, 6, 11, and 9 waiting for no
    // living enemy (begun when none lives, it sees no death that would end it, and the stopped script
    // sends no more).
    bool watchesField() const { return waits(kHeroAt) || waits(kUnitsAt) || waits(kEnemyNear) || waitsForNoEnemy(); }

private:
    friend class BattleWorld;
    Teach() = default;
    bool waits(int type) const { return m_teaching && m_type == type; }
    // A kill step whose "kill_enemy_cnt" is -1: done once no enemy unit lives.
    bool waitsForNoEnemy() const;
    // The parameter as an integer (leading decimal digits; missing or empty reads 0).
    int intValue(const char* key) const;
    // Whether the point lies within "r" of ("x", "y"), its offsets truncated to whole pixels.
    bool inCircle(float x, float y) const;
    bool isDone(GameObj* context);
    // The step is done: the owner's "teach_finished" runs and the level script goes on.
    void finish();
    // The trigger of the description object `ownerId`, when it still exists.
    static void runOwnerTrigger(int ownerId, const char* trigger);

    std::map<std::string, std::string> m_params;
    int m_type = kNone;
    int m_ownerId = -1;
    int m_killCount = 0;
    bool m_teaching = false;
};
