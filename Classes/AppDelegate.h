#pragma once
// AppDelegate: the game's application object. One instance, a static object of the host built before
// main, registers itself as the engine's shared application; the host calls its launch once and its
// background and foreground steps as the window is minimised and restored.

#include "platform/GEApplication.h"
#include "render/GETypes.h"

class AppDelegate : public ge::GEApplication {
public:
    // The colour that fills the design area of the first scene.
    static constexpr ge::geColor4B kFirstSceneColor = {32, 96, 64, 255};

    AppDelegate() = default;
    ~AppDelegate() override = default;

    // Prepares the engine (log filter, relative paths, director and view, 800 x 480 show-all, asset
    // decoding, statistics off, 1/60 s frames) and runs the first scene. False, with the reason logged,
    // when the game's data folder cannot be read or the first scene cannot be built.
    bool applicationDidFinishLaunching() override;
    // Stops the director's animation and pauses the music and every effect.
    void applicationDidEnterBackground() override;
    // Starts the animation again and resumes the music and the effects.
    void applicationWillEnterForeground() override;

    // Whether the application is in the background now.
    static bool isInBackground();
};
