#pragma once
// The main menu (game state 1): the description "logo/main.gk", whose buttons raise the events that
// move the game on. The layer hides the buttons of services this platform lacks and shows the video
// button, and listens to the game-centre service without acting on it. Leaving the menu fades for
// 1.0 s. The Game owns the MainScene; the layer lives in the scene.

#include "ScreenLayer.h"
#include "online/IGameCenterDelegate.h"

class MainLayer : public ScreenLayer, public IGameCenterDelegate {
public:
    MainLayer();

    // The buttons the menu hides, and the one it shows.
    static const char* const kHiddenButtons[6];
    static constexpr const char* kShownButton = "btn_watch_video";

protected:
    // The description, its service buttons set, shown with its actions.
    bool onInit() override;
};

class MainScene : public ScreenScene<MainLayer> {
public:
    MainScene();
};
