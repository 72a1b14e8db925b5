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

BattleWorld::BattleWorld()
    : m_generation(nextGeneration()),
      m_objects(new GameObjManager(m_generation << kIndexBits, int64_t{1} << kIndexBits)) {
    liveWorlds()[static_cast<size_t>(m_generation)] = this;
    dropLooseParts();
    s_current = this;
}

BattleWorld::BattleWorld(Loose) : m_generation(0), m_objects(new GameObjManager(0, 0)) {
    liveWorlds()[0] = this;
}

BattleWorld::~BattleWorld() {
    BattleWorld* const after = s_current == this ? nullptr : s_current;
    // Its parts go in their own battle: what one of them asks of the current world as it goes is this
    // world's.
    s_current = this;
    dropParts();
    liveWorlds()[static_cast<size_t>(m_generation)] = nullptr;
    s_current = after;
    dropLooseParts();
}

void BattleWorld::dropLooseParts() {
    BattleWorld* const current = s_current;
    // They go in the loose world: what one of them asks of the current world as it goes is the loose
    // world's.
    s_current = nullptr;
    loose().dropParts();
    s_current = current;
}

void BattleWorld::dropParts() {
    // Newest first: a part made later may lean on an earlier one while it goes. A part asked for again
    // while the others go is made again and goes in a later round.
    while (!m_madeOrder.empty()) {
        const size_t slot = m_madeOrder.back();
        m_madeOrder.pop_back();
        Part going = std::move(m_parts[slot]);
        going.reset();
    }
}

BattleWorld& BattleWorld::loose() {
    // Never destroyed: code outside a battle may ask for it as late as the program's end. It keeps no
    // object and no part beyond the next battle's start or end.
    static BattleWorld* world = new BattleWorld(Loose{});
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
    // The loose world counts no units: none is made there.
    if (!isLoose() && (camp == kCampPlayer || camp == kCampEnemy)) {
        m_campCounts[camp] = count;
    }
}

size_t BattleWorld::nextSlot() {
    static size_t count = 0;
    return count++;
}
