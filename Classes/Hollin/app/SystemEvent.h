#pragma once
// SystemEvent: the event receiver "system", through which buttons, actions and level scripts change
// screens, leave the game and change the language. Game::onInit registers the one instance, which
// lives until the process ends. The process exit of event 4 goes through a seam tests replace.
//
//   screens (Game::changeState): 1 main, 5 map, 6 hero shop, 9 loading, 10 upgrades, 11 gallery,
//     12 gallery selection, 13 tower shop, 14 store, 21 main (leaving a battle), 30 credits,
//     31 save slots, 32 achievements, 33 start, 201 card lottery
//   41, 42, 43 choose save slot 1, 2, 3 (a slot that cannot be loaded starts a new game)
//   44 "reward_crystals", 45 "reward_unlock_hero_id", 46 "reward_unlock_tower_id" (with "unlock_type"
//     1 owned, 0 available; "effect" shows on the running scene): rewards written to the save record
//   52 "free_tower_id" 1..126: the tutorial's free tower, owned, in the last guard-tower slot (others
//     refused); a running battle's cabinet is rebuilt
//   53 "ui_news_event" 0..5 sets that news bit; 102 "count" is added to achievement counter 8
//   2 starts the battle of the map's selection; 5 and 21 resume a paused battle before leaving it;
//     20 resumes a paused battle; 22 resumes a paused battle and loads its level again
//   4 shuts the audio engine down and exits with status 0
//   999998 shows the language chooser "ui/language_select.TMD"
//   999999 "language": switches to that language ("auto" when empty) and returns to the start
//   80 "filename", "pause_game", "pause_hide_ui", "pause_gate": shows the tutorial's touch mask in
//     the running scene (tag 8080), pauses or resumes the battle, stops the level script
//   81 removes that mask; 82 "teach_type" and its values: begins a tutorial step owned by the object
//     whose action raised it (false when the step is refused)
//   battle: 24 shows the stars, 26 and 211 complete the mission, 27 fails it, 70 calls the next wave
//     early, 101 pauses with the pause panel (not while a plot dialog shows), 210 kills every enemy
//     unit, 212 does nothing; 200 "level" loads that level on the battle layer's next frame
//   999 marks the game's end: the next 25 counts it and shows the end screen; 25 otherwise goes to the
//     map
//   61 "dialog", "name", "descript": the reward dialog, with the last completion's crystals
//   92 captures the share screenshot; 113 hands the video service the share texts, 114 opens its
//     share view, 115 its watch view
//   23, 91, 93, 112 are accepted without effect

#include "EventReceiver.h"

#include <string>

class SystemEvent : public GK::IEventReceiver {
public:
    using ExitFunction = void (*)(int status);

    // The receiver of the game, a function-local static.
    static SystemEvent* getInstance();

    // True for the ids above; false for every other id (0 included), and while no Game exists for
    // the events that need one.
    bool onEvent(int sender, const GK::EventData& event) override;

    // What event 4 calls to end the process; std::exit by default, null restores it.
    static void setExitFunction(ExitFunction exitFunction);

    // The level event 200 asked for: true once, with its path, then the request is gone. The battle
    // layer takes it on its next frame.
    static bool takeRequestedLevel(std::string& level);
    static bool isLevelRequested();
    // The game's end, marked by event 999 and taken by event 25.
    static bool isGameEndSet();
    static void setGameEnd(bool end);

private:
    bool changeState(int state);
    // Events 41..43: loads the slot's record, or starts a new game there; the first entry of a slot
    // goes to the loading screen, later ones to the map.
    bool selectSlot(int slot);
    // The level of the map's selection becomes the next level, then the battle starts; logged, and no
    // battle, when the selection names no level.
    bool startGate();
    // Event 80: the mask, then the pause, then the level script's stop, each when its key is given.
    void showLayerMask(const GK::EventData& event);
    // Event 81: the running scene's mask goes, when it has one.
    void removeLayerMask();
    // Event 82: the step's owner is the object whose action group held the raising action, else -1.
    bool startTeach(int sender, const GK::EventData& event);
    // Event 61: false when the sender has no description object or the dialog cannot be made or shown.
    bool showRewardDialog(int sender, const GK::EventData& event);
};
