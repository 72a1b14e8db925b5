#pragma once
// The "system" events that act on the running battle: pause and resume, restart, the mission's end,
// the next wave, the crystal conversions, money and red stone, the arena's factors, the video share and
// the enemies' end. Each does nothing (and is accepted) while no battle runs.

// Registers their handlers with SystemEvent.
void registerBattleEvents();

// Resumes the running battle, with its panel, when it is paused; true when it was.
bool resumePausedBattle();
