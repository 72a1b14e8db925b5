#pragma once
// The "system" events of the tutorial and the level script: the touch mask shown and removed, a
// tutorial step begun, the tutorial's free tower, and more plot nodes loaded into the running level
// script.

// Registers their handlers with SystemEvent, and has the tutorial hear the buildings' news (a building
// raised, a population done) and the units' (a hero's skill started, a unit fallen). A fallen unit's
// death condition reaches the level script through the battle stage, not through this news.
void registerTeachEvents();
