#pragma once
// GameScene: the battle screen (state 4). Its engine scene holds one GameLayer, which makes the
// battlefield, loads the level chosen on the map (or the fallback level) and steps the screen-wide
// effects every frame. A level that does not load fails the scene's init, so the game stays on the
// screen it was on. The Game object owns the GameScene; the engine scene and layer are autoreleased and
// kept by the director.

#include "app/IGameLayer.h"
#include "app/IGameScene.h"

class Battlefield;

// Forgets the battle's selected building and build site.
void clearBuildSelection();

class GameLayer : public IGameLayer {
public:
    // How far from a touch a dropped crystal is picked up.
    static constexpr float kCrystalPickUpRadius = 100.0f;
    static GameLayer* create();
    Battlefield* getBattlefield() const { return m_battlefield; }

protected:
    // The battlefield (started, a child of the layer), then the level of NextLevelInfo or the fallback
    // level; false when the level does not load.
    bool onInit() override;
    // Leaving the battle lets the cached build menus go.
    void onExit() override;
    // A level requested through the "system" receiver (SETID_SELECT_LEVEL) replaces the running one;
    // then the screen-wide effects.
    void onUpdate(float dt) override;
    // Each touch of the field, while operations are allowed and the battle runs, picks up a crystal
    // near it and cancels an armed crystal conversion. Touches that a button claims never get here.
    void onTouchesBegan(ge::GESet* touches, ge::GEEvent* event) override;
    const char* getPageName() const override { return "GameScene"; }

private:
    Battlefield* m_battlefield = nullptr;
};

class GameScene : public IGameScene {
public:
    static IGameScene* create() { return new GameScene(); }
    bool init() override;
    void exit() override {}
    GameLayer* getLayer() const { return m_layer; }

private:
    GameLayer* m_layer = nullptr;
};
