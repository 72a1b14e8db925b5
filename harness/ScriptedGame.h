#pragma once
// ScriptedGame: the whole game played headless in this process from a script of taps and waits, the taps
// reaching the game through SDL's event queue as a player's would, on a fixed time step. playscript runs
// it from a file; the level-frame benchmark plays its recorded play with it and times the frames.
//
// The script holds one command a line; '#' starts a comment. Coordinates are pixels of the 800 x 480
// frame from its top-left corner, as in the screenshots.
//   lang NAME            the game's language from now on (English, Chinese)
//   fps N                frames per second of the fixed time step (default 30)
//   wait N               N frames
//   seconds S            S seconds of frames
//   tap X Y              a left-button press and release, each in a frame of its own
//   drag X1 Y1 X2 Y2 [N] a press, N moves (default 8) and a release
//   tapname NAME         a tap on the centre of the running scene's description object NAME
//   type TEXT            TEXT (the rest of the line, UTF-8) typed into the text field being edited, as
//                        the keyboard's text events of SDL, each in a frame of its own
//   event ID [KEY=VALUE ...]  raises "system" event ID with those properties
//   state N [LIMIT]      frames until the game shows game state N (at most LIMIT, default 300)
//   gate G S             the map's selection becomes gate G, sub gate S (as the gate dialog chooses it):
//                        the battle a loading screen leads to plays that level
//   wave N [LIMIT]       frames until the running battle's script has started its wave N (1 the first;
//                        at most LIMIT frames, default 9000)
//   shot FILE            one more frame, written as PNG
//   texts                every visible text of the running scene with its box (left top right bottom)
//   buttons              every visible menu item with its box and whether it is enabled
//   print TEXT           TEXT on standard output
// The game's chance is fixed by the seed of open() and the weather's clock by a fixed time, so a script
// plays the same game on every run.

#include "AppDelegate.h"
#include "shell/GEHost.h"

#include <functional>
#include <istream>
#include <sstream>
#include <string>

namespace harness {

// Whether the running battle plays its last wave: its script's head is the last of its waves, or the
// waves are over while the mission has not ended. False without a battle.
bool playsLastWave();
// The living units on the running battle's field, of every camp; 0 without a battle.
int livingUnitsOnField();

class ScriptedGame {
public:
    // Starts the game headless over the data folder `data` (ending in "/"), writing into `home` (made when
    // missing; $VEXHOLD_HOME is set to it), with rand() seeded by `seed`. False when it does not start.
    bool open(const std::string& data, const std::string& home, unsigned seed);

    // Runs every command of the script in order; false (the line printed on standard error) at the first
    // that fails. Stops early, true, when the game quits.
    bool run(std::istream& script);
    // One command line ("tap 400 240"); empty lines and comments do nothing. False when it fails.
    bool perform(const std::string& line);

    // One frame of the main loop: the queued SDL events, the clock moved by one step, then update and draw.
    void frame();
    // Called after each frame's main loop (the benchmark's clock and pixel read).
    void setAfterFrame(std::function<void()> afterFrame) { m_afterFrame = std::move(afterFrame); }
    bool isQuitRequested() const { return m_host.isQuitRequested(); }
    int getFramesPerSecond() const { return m_fps; }

private:
    bool perform(const std::string& verb, std::istringstream& words);
    bool showing(int state);
    void runFor(int frames);
    bool push(unsigned type, float x, float y);
    bool tap(float x, float y);
    bool drag(float x1, float y1, float x2, float y2, int steps);
    // The text as SDL's text events, whole characters of at most 31 bytes each.
    bool type(const std::string& text);
    void listTexts();
    void listButtons();

    AppDelegate m_application;
    ge::GEHost m_host;
    double m_now = 0;
    int m_fps = 30;
    std::function<void()> m_afterFrame;
};

} // namespace harness
