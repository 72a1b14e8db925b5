#include "hud/GameTips.h"

#include "Log.h"
#include "Object.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "app/GameSettings.h"
#include "hud/BuildMenuState.h"
#include "world/BattleWorld.h"

#include <array>
#include <vector>

namespace {

struct TipState {
    std::vector<int> requests;
    bool accepting = true;
    std::array<float, GameTips::kKindCount> elapsed{};
    // Kinds whose description failed to load: their requests are dropped until the next tips node
    // (the next level load), so that the failure is reported once.
    std::array<bool, GameTips::kKindCount> failed{};
};

// The current level's.
TipState& tipState() {
    return BattleWorld::current().part<TipState>();
}

} // namespace

GameTips* GameTips::create() {
    auto* tips = new GameTips();
    return ge::finishCreate(tips, tips->init());
}

bool GameTips::init() {
    if (!ge::GENode::init()) {
        return false;
    }
    TipState& state = tipState();
    for (int kind = 0; kind < kKindCount; ++kind) {
        state.elapsed[kind] = coolDownOf(kind);
    }
    state.failed.fill(false);
    // Requests made while no tips node ran belong to no level, and no tip of this node cools down yet.
    state.requests.clear();
    state.accepting = true;
    scheduleUpdate();
    return true;
}

const char* GameTips::descriptionOf(int kind) {
    static const char* const kDescriptions[kKindCount] = {"picture/tips/build_be_attacked.TMD", "gold_not_enough",
                                                          "picture/tips/protected_be_attacked.TMD",
                                                          "red_stone_not_enough"};
    return kind >= 0 && kind < kKindCount ? kDescriptions[kind] : nullptr;
}

float GameTips::coolDownOf(int kind) {
    const GameSettings& settings = gameSettings();
    switch (kind) {
    case kBuildAttacked:
        return settings.tips_cold_time_build_be_attacked;
    case kGoldNotEnough:
        return settings.tips_cold_time_gold_not_enough;
    case kProtectedAttacked:
        return settings.tips_cold_time_protected_be_attacked;
    case kRedStoneNotEnough:
        return settings.tips_cold_time_stone_not_enough;
    default:
        return 0.0f;
    }
}

bool GameTips::request(int kind) {
    TipState& state = tipState();
    if (!state.accepting || (kind >= 0 && kind < kKindCount && state.failed[kind])) {
        return false;
    }
    state.requests.push_back(kind);
    return true;
}

void GameTips::update(float dt) {
    TipState& state = tipState();
    // While a build menu is open the player chooses in it, and a tip would cover its buttons (tips stand
    // where the menus of the upper sites open): the tip on show hides, and the latest request waits
    // until the menu closes.
    const bool menuOpen = BuildMenuState::instance().isMenuOpen();
    setVisible(!menuOpen);
    // Only the tip shown last can still be cooling down; until it is over every request is dropped.
    for (int kind = 0; kind < kKindCount; ++kind) {
        state.elapsed[kind] += dt;
        if (state.elapsed[kind] < coolDownOf(kind)) {
            state.requests.clear();
            return;
        }
    }
    state.accepting = true;
    if (menuOpen) {
        if (state.requests.size() > 1) {
            state.requests.erase(state.requests.begin(), state.requests.end() - 1);
        }
        return;
    }
    if (state.requests.empty()) {
        return;
    }
    const int kind = state.requests.back();
    const char* path = descriptionOf(kind);
    if (path == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("invalid GameTipsType %d", kind), "DEBUG.GameTips");
        // Dropped, so that one bad request is reported once rather than every frame.
        state.requests.clear();
        return;
    }
    GK::Object* tip = GK::createObjectFromFile(path, 1);
    if (tip == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("GameTips load file [%s] failed!", path), "GameTips");
        state.failed[kind] = true;
        state.requests.clear();
        return;
    }
    tip->applyAction();
    addChild(tip);
    state.elapsed[kind] = 0.0f;
    state.requests.clear();
    state.accepting = false;
}

void GameTips::onExit() {
    tipState().requests.clear();
    ge::GENode::onExit();
}
