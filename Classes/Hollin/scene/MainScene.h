#pragma once
// The main menu (game state 1): the description "logo/main.gk", whose buttons raise the events that
// move the game on. The layer hides the buttons of services this platform lacks and shows those of the
// services it has (game centre, the language's share networks as ShareButtons picks them, the store's
// rating, the videos), shows the sound switch's state on the Sound button, and listens to the
// game-centre service without acting on it.
// Leaving the menu fades for 1.0 s. The Game owns the MainScene; the layer lives in the scene.

#include "ScreenLayer.h"
#include "IGameCenterDelegate.h"

class MainLayer : public ScreenLayer, public IGameCenterDelegate {
public:
    MainLayer();

    // The buttons the menu hides, and those it shows.
    static const char* const kHiddenButtons[2];
    static const char* const kShownButtons[3];
    // The Sound button's caption and the veil laid over it while sound is off, and their texts.
    static constexpr const char* kSoundCaption = "sound_state";
    static constexpr const char* kSoundOffVeil = "sound_off_veil";
    static constexpr unsigned kSoundOnText = 20100;
    static constexpr unsigned kSoundOffText = 20101;

protected:
    // The description, its service buttons set, shown with its actions.
    bool onInit() override;
    // The Sound button follows the switch, whoever turned it.
    void onUpdate(float dt) override;

private:
    void showSoundState();

    int m_shownMuted = -1; // the state the button shows: -1 none yet, 0 on, 1 off
};

class MainScene : public ScreenScene<MainLayer> {
public:
    MainScene();
};
