#pragma once
// The handlers of the "system" events, registered by area: the screens, the battle, the rewards, the
// tutorial and the platform services. The host registers them at start-up, before the launch.

// Registers every area's handlers with SystemEvent; the first call does, later ones find them there.
void registerSystemEvents();
