#pragma once
// The "system" events that act on the running battle: pause and resume, restart, the mission's end,
// the next wave, the crystal conversions, money and red stone, the arena's factors, the video share, the
// enemies' end, and what a level's script asks of the screens: another level (SETID_SELECT_LEVEL, its
// "level") and the game's end (SETID_SET_GAME_END). Each does nothing (and is accepted) while no battle
// runs.

#include <string>

// Registers their handlers with SystemEvent.
void registerBattleEvents();

// The level the running level asked for (SETID_SELECT_LEVEL): true once, with its path, then the
// request is gone; the battle layer takes it on its next frame. The request is the level's (a part of
// its world): a level that goes takes an untaken request along.
bool takeRequestedLevel(std::string& level);
bool isLevelRequested();
// Whether the running level marked the game's end (SETID_SET_GAME_END, raised by the campaign's last
// level), for its victory's continue (SETID_GATE_END) to show the end screen; true once, then the mark
// is gone. A restart or another level starts unmarked.
bool takeGameEnd();
bool isGameEndMarked();

// Resumes the running battle, with its panel, when it is paused; true when it was.
bool resumePausedBattle();
