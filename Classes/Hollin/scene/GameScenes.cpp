/*
 * Ties game states to the functions that make their screens: registration hands Game a function
 * per state and builds no scene itself, so a scene's constructor runs when its maker is called.
 */
#include "GameScenes.h"

#include "AchievementScene.h"
#include "CardScene.h"
#include "CreditsScene.h"
#include "EndScene.h"
#include "GalleryScene.h"
#include "GuardTowerScene.h"
#include "HeroPayScene.h"
#include "LoadingScene.h"
#include "LoginScene.h"
#include "MainScene.h"
#include "MapScene.h"
#include "SelectGalleryScene.h"
#include "StartScene.h"
#include "StoreScene.h"
#include "UpgradeScene.h"
#include "app/Game.h"
#include "scene/GameScene.h"

namespace {

// Each instantiation is a plain function with the base return type, so its address can be
// registered. Scene must be a complete type, derive accessibly from IGameScene and be
// constructible without arguments, or the registration does not compile.
template <class Scene> IGameScene* makeScene() {
    // The caller receives a bare owning pointer, and init() has not run yet.
    return new Scene();
}

} // namespace

void registerGameScenes() {
    Game::registerScene(Game::kStateStart, makeScene<StartScene>);
    Game::registerScene(Game::kStateMain, makeScene<MainScene>);
    Game::registerScene(Game::kStateMap, makeScene<MapScene>);
    Game::registerScene(Game::kStateLoading, makeScene<LoadingScene>);
    Game::registerScene(Game::kStateCredits, makeScene<CreditsScene>);
    // GameScene brings its own maker, which likewise returns a new, uninitialised scene.
    Game::registerScene(Game::kStateBattle, GameScene::create);
    Game::registerScene(Game::kStateEnd, makeScene<EndScene>);
    Game::registerScene(Game::kStateLogin, makeScene<LoginScene>);
    Game::registerScene(Game::kStateAchievement, makeScene<AchievementScene>);
    Game::registerScene(Game::kStateHeroPay, makeScene<HeroPayScene>);
    Game::registerScene(Game::kStateGuardTower, makeScene<GuardTowerScene>);
    Game::registerScene(Game::kStateStore, makeScene<StoreScene>);
    Game::registerScene(Game::kStateUpgrade, makeScene<UpgradeScene>);
    Game::registerScene(Game::kStateSelectGallery, makeScene<SelectGalleryScene>);
    Game::registerScene(Game::kStateGallery, makeScene<GalleryScene>);
    Game::registerScene(Game::kStateCard, makeScene<CardScene>);
}
