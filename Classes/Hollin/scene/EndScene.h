#pragma once
// The end screen (game state 16): after half a second its layer makes a battlefield that plays the
// closing level "gate/campaign/the_end.level" (no hero, no heads-up display), whose script raises the
// event that leaves the screen. Sound effects are muted while the layer lives, then as the player had them. A closing
// level that does not load is logged and the game goes to the main menu. Leaving the screen fades for 2.0 s. The Game
// owns the EndScene; the layer lives in the scene, the battlefield is the layer's child.

#include "ScreenLayer.h"

class Battlefield;

class EndLayer : public IGameLayer {
public:
    static constexpr const char* kClosingLevelPath = "gate/campaign/the_end.level";
    static constexpr float kLevelDelay = 0.5f;

    // Mutes the sound effects; the destructor gives them back the state they had before.
    EndLayer();
    ~EndLayer() override;

    // The battlefield of the closing level; null during the first half second.
    Battlefield* getBattlefield() const { return m_battlefield; }
    float getElapsed() const { return m_elapsed; }

protected:
    // Touches on; true.
    bool onInit() override;
    // Counts the time; once half a second has passed, the battlefield loads the closing level.
    void onUpdate(float dt) override;
    const char* getPageName() const override { return "EndScene"; }

private:
    Battlefield* m_battlefield = nullptr; // a child of the layer once made
    float m_elapsed = 0.0f;
    bool m_effectsWereMuted = false;
};

class EndScene : public ScreenScene<EndLayer> {
public:
    EndScene();
};
