// The test program registers the handlers of the "system" events at start-up, as the host does.
#include "scene/SystemEventAreas.h"

namespace {

const bool kSystemEventsRegistered = (registerSystemEvents(), true);

} // namespace
