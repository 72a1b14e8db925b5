/*
 * Builds battlefields for callers outside the game's screens and empties the shared caches
 * afterwards. Both creation paths go through bringTo(), which runs the set-up steps in order and
 * stops at the requested stage. HeldBattle undoes the entering and the reference in its
 * destructor.
 */
#include "BattleHarness.h"

#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "base/GEAutoreleasePool.h"
#include "world/VisionMask.h"
#include "nodes/GENode.h"
#include "units/AVata.h"
#include "weapons/LoadedBulletCache.h"

namespace harness {

namespace {

void bringTo(Battlefield* field, BattleStage stage) {
    if (stage == BattleStage::kBare) {
        return;
    }
    field->initGrid();
    field->loadLayers();
    if (stage == BattleStage::kLaidOut) {
        return;
    }
    field->onEnter();
    if (stage == BattleStage::kStarted) {
        field->start();
    }
}

} // namespace

Battlefield* newBattlefield(BattleStage stage) {
    auto* field = new Battlefield();
    bringTo(field, stage);
    return field;
}

Battlefield* addBattlefield(ge::GENode* parent, BattleStage stage) {
    auto* field = new Battlefield();
    parent->addChild(field);
    field->release();
    // Entering is left to the parent, so later stages are cut back: kStarted becomes kLaidOut, and
    // bringTo() does not call onEnter() a second time under a running parent.
    bringTo(field, stage == BattleStage::kBare ? BattleStage::kBare : BattleStage::kLaidOut);
    return field;
}

HeldBattle::HeldBattle(BattleStage stage) : HeldBattle(new Battlefield(), stage) {}

HeldBattle::HeldBattle(Battlefield* field, BattleStage stage)
    : m_field(field), m_entered(stage == BattleStage::kEntered || stage == BattleStage::kStarted) {
    bringTo(m_field, stage);
}

HeldBattle::~HeldBattle() {
    // onExit() pairs with the onEnter() of bringTo(), so a bare or laid-out field is only
    // released.
    if (m_entered) {
        m_field->onExit();
    }
    m_field->release();
}

void emptyAssetCaches() {
    // A level's loaded bullets point into the visions and animations emptied next.
    if (LoadedBulletCache* bullets = LoadedBulletCache::current()) {
        bullets->clear();
    }
    VisionMgr::getInstance()->clear();
    purgeAnimationCaches();
    GK::clearCDCache();
    GK::TMD::clearCache(1);
    // Popped last, so that anything the clears above autoreleased goes too.
    ge::GEPoolManager::sharedPoolManager()->pop();
}

} // namespace harness
