#pragma once
// The ids of the messages battlefield objects send one another (GameObj::sendMessage), with what p1 and
// p2 carry. A message is handled by the receiver's onMessage during the sending call; p2, when set, is
// the address of a value the sender keeps alive for that call.

enum GameObjMessageId : int {
    GOMSG_ATTACK = 1,         // attack the life object whose id is p1
    GOMSG_DAMAGE = 2,         // p1 damage from the sender (the attacker, when it is a life object)
    GOMSG_HEAL = 3,           // p1 life back, up to the maximum
    GOMSG_GO_RALLY = 4,       // a unit walks to its home's rally point
    GOMSG_MARCH_RALLY = 5,    // a unit marches to its home's rally point, ignoring enemies on the way
    GOMSG_ENTER_FIELD = 6,    // the object was added to the field: its born effect shows once
    GOMSG_KILL_EFFECT = 7,    // the receiver killed a unit: its head-shot effect shows
    GOMSG_ADD_EXP = 8,        // p1 experience, for a unit that killed or for the hero
    GOMSG_HOME_LOST = 9,      // the unit's home building (id p1) fell
    GOMSG_HOME_UPGRADED = 10, // the unit's home (id p1) was upgraded: the unit is replaced by its new kind
    GOMSG_UNIT_DIED = 11,     // to a unit's home: the sender, one of its units, died
    GOMSG_SHOW_BASE = 12,     // to a build site: show the site again (its building fell)
    // A building's clocks. The owner sends START to itself (BuildMgr sends it from -1), the running clock
    // sends DONE when its time is up; CANCEL drops the clock.
    GOMSG_UPGRADE_START = 13, // p1: the gold paid for it; p2: the std::string path of the next level's description
    GOMSG_UPGRADE_DONE = 14,  // p2: the same path, kept by the clock
    GOMSG_UPGRADE_CANCEL = 15,
    GOMSG_REPAIR_START = 16,
    GOMSG_REPAIR_DONE = 17,
    GOMSG_REPAIR_CANCEL = 18,
    GOMSG_REPAIR_TICK = 19, // p1 life mended by one repair step
    GOMSG_POPULATION_START = 20,
    GOMSG_POPULATION_DONE = 21,
    GOMSG_POPULATION_CANCEL = 22,
    // To a build site: p1 the bits of the build time (a float), p2 the BuildOrder.
    GOMSG_BUILD_START = 23,
    // To a build site: p1 the cost paid, p2 the std::string path of the building to put up.
    GOMSG_BUILD_DONE = 24,
};
