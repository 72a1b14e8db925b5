#pragma once
// AppDelegate: the game's application object. One instance, a static object of the host built before
// main, registers itself as the engine's shared application; the host calls its launch once and its
// background and foreground steps as the window is minimised and restored. It owns the Game, which
// its destructor (at process exit) tears down after reporting the exit to analytics.

#include "platform/GEApplication.h"
#include "render/GETypes.h"

#include <memory>

class Game;

class AppDelegate : public ge::GEApplication {
public:
    // The colour of the placeholder scene shown while the data folder holds no game content.
    static constexpr ge::geColor4B kFirstSceneColor = {32, 96, 64, 255};

    AppDelegate();
    // Reports "AppState"/"Exit" with {"ExitGame": "True" when the application was last sent to the
    // background, else "False"}, then destroys the Game.
    ~AppDelegate() override;

    // Prepares the engine (log filter, relative paths, director and view, 800 x 480 show-all, asset
    // decoding, statistics off, 1/60 s frames), runs Game::onInit, replaces the daily reminder with
    // one due a day from now, and runs the scene of state 0. False, with the reason logged without a
    // tag (so the log filter keeps it), when the data folder cannot be read, the game cannot start or
    // no scene was built. A data folder without "cfg/game.cfg" holds no game content: the launch then
    // logs so and shows a placeholder scene of one colour.
    bool applicationDidFinishLaunching() override;
    // Stops the director's animation, pauses the music and every effect and tells analytics.
    void applicationDidEnterBackground() override;
    // Starts the animation again, resumes the music and the effects and tells analytics.
    void applicationWillEnterForeground() override;

    // Whether the application is in the background now.
    static bool isInBackground();
    // The game of the last launch; null before one.
    Game* getGame() const { return m_game.get(); }

private:
    std::unique_ptr<Game> m_game;
};
