// The test program wires the game's start-up and registers the handlers of the "system" events at
// start-up, as the host does.
#include "scene/GameStartup.h"
#include "scene/SystemEventAreas.h"

namespace {

const bool kGameWired = (registerGameStartup(), registerSystemEvents(), true);

} // namespace
