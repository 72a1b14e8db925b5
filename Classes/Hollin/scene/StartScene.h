#pragma once
// The start screen (game state 0): the description "logo/logo.TMD", whose timed action moves the game
// on; a tap moves it on at once (and, when the main menu cannot be shown, tries again). Leaving it fades, for 1.0 s the
// first time a start screen is built in the process and 3.0 s every later time. The Game owns the StartScene; the layer
// lives in the scene.

#include "ScreenLayer.h"

class StartLayer : public ScreenLayer {
public:
    StartLayer();

protected:
    // The description shown with its actions; touches on.
    bool onInit() override;
    // A tap asks for the main menu.
    void onTouchesEnded(ge::GESet* touches, ge::GEEvent* event) override;
};

class StartScene : public ScreenScene<StartLayer> {
public:
    StartScene();
    // The screen, then the fade of leaving it, chosen by whether a start screen was built before.
    bool init() override;

    // Whether a start screen has been built in this process.
    static bool wasShownBefore();
};
