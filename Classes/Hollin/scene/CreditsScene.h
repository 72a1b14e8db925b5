#pragma once
// The credits (game state 13): the description "logo/credits.gk", whose back button returns to the
// main menu. Leaving it fades for 1.0 s. The Game owns the CreditsScene; the layer lives in the scene.

#include "ScreenLayer.h"

class CreditsLayer : public ScreenLayer {
public:
    CreditsLayer();

protected:
    // The description shown with its actions.
    bool onInit() override;
};

class CreditsScene : public ScreenScene<CreditsLayer> {
public:
    CreditsScene();
};
