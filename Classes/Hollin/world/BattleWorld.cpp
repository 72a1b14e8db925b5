#include "world/BattleWorld.h"

#include "world/GameObj.h"

#include <array>

namespace {

// The live worlds by generation; the loose world holds generation 0 for the whole run.
std::array<BattleWorld*, BattleWorld::kGenerationCount>& liveWorlds() {
    static std::array<BattleWorld*, BattleWorld::kGenerationCount> worlds{};
    return worlds;
}

// The generation after the last one handed out that no live world holds; the generations go round
// 1 .. kGenerationCount - 1, so an id is mistaken only after that many battles and only for a world
// that has long gone.
int nextGeneration() {
    static int last = 0;
    for (int tries = 1; tries < BattleWorld::kGenerationCount; ++tries) {
        last = last % (BattleWorld::kGenerationCount - 1) + 1;
        if (liveWorlds()[static_cast<size_t>(last)] == nullptr) {
            break;
        }
    }
    return last;
}

} // namespace

BattleWorld* BattleWorld::s_current = nullptr;

BattleWorld::BattleWorld() : BattleWorld(nextGeneration()) {
    s_current = this;
}

BattleWorld::BattleWorld(int generation)
    : m_generation(generation), m_objects(new GameObjManager(generation << kIndexBits)) {
    liveWorlds()[static_cast<size_t>(generation)] = this;
}

BattleWorld::~BattleWorld() {
    if (s_current == this) {
        s_current = nullptr;
    }
    liveWorlds()[static_cast<size_t>(m_generation)] = nullptr;
    // Newest first: a part made later may lean on an earlier one while it goes.
    for (auto slot = m_madeOrder.rbegin(); slot != m_madeOrder.rend(); ++slot) {
        m_parts[*slot].reset();
    }
}

BattleWorld& BattleWorld::loose() {
    // Never destroyed: objects and parts made outside a battle may go as late as the program's end.
    static BattleWorld* world = new BattleWorld(0);
    return *world;
}

BattleWorld* BattleWorld::ofId(int id) {
    if (id < 0) {
        return nullptr;
    }
    loose(); // generation 0 stands from the first look-up on
    return liveWorlds()[static_cast<size_t>(id >> kIndexBits)];
}

int BattleWorld::getCampCount(int camp) const {
    return camp == kCampPlayer || camp == kCampEnemy ? m_campCounts[camp] : 0;
}

void BattleWorld::setCampCount(int camp, int count) {
    if (camp == kCampPlayer || camp == kCampEnemy) {
        m_campCounts[camp] = count;
    }
}

size_t BattleWorld::nextSlot() {
    static size_t count = 0;
    return count++;
}
