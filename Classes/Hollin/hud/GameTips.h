#pragma once
// GameTips: the in-battle tips node. Game code requests a tip by kind; the node shows the latest
// request once the cool-down of the tip it showed last has run out, and drops what was requested
// meanwhile. The tip state (requests, cool-downs, kinds that failed) is the current level's (a part of
// its BattleWorld), so a level starts with none of the last one's. create() returns an autoreleased
// node; the heads-up display makes one at every level load. The shown tips are its children and
// remove themselves.

#include "nodes/GENode.h"

class GameTips : public ge::GENode {
public:
    enum Kind { kBuildAttacked = 0, kGoldNotEnough = 1, kProtectedAttacked = 2, kRedStoneNotEnough = 3 };
    static constexpr int kKindCount = 4;

    static GameTips* create();
    // Every kind's cool-down counts as over, so any tip can show at once, every kind may be asked
    // again and earlier requests are dropped; schedules the update. True.
    bool init() override;
    // Queues a tip of `kind` while tips accept requests; false when it is ignored, and for a kind
    // whose description failed to load since the last init.
    static bool request(int kind);
    // Shows the latest request unless a tip is still in its cool-down (which drops the requests). A
    // description that does not load is logged and its kind refused until the next init.
    void update(float dt) override;
    // Drops the pending requests.
    void onExit() override;

    // The description a kind shows, or null for a kind outside 0..3.
    static const char* descriptionOf(int kind);
    // The cool-down of a kind in seconds, from the game's settings.
    static float coolDownOf(int kind);
};
