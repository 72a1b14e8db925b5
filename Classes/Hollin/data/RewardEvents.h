#pragma once
// The "system" events that write the save record: the crystal, hero and tower rewards (each shows the
// event's "effect" on the running scene), the news flags and the scripted achievement counter.

// Registers their handlers with SystemEvent.
void registerRewardEvents();
