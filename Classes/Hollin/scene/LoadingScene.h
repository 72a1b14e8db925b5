#pragma once
// The loading screen (game state 12): the description "logo/loading.gk" with a random loading tip in
// its label "game_tips"; its timed action moves the game on. It is left without a transition. The
// Game owns the LoadingScene; the layer lives in the scene.

#include "ScreenLayer.h"

class LoadingLayer : public ScreenLayer {
public:
    LoadingLayer();

    // The label that shows the tip.
    static constexpr const char* kTipLabel = "game_tips";

protected:
    // The description shown with its actions, then the tip (kept by GameLib for the battle's opening).
    bool onInit() override;
};

class LoadingScene : public ScreenScene<LoadingLayer> {
public:
    LoadingScene();
};
