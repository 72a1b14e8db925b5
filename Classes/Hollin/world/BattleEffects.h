#pragma once
// Effect objects that weapons and buffs show on a unit's view: built from their description files
// (through the description cache), started and registered for their triggers. The view owns a shown
// effect; its object id is what the shower keeps.

#include "base/GEGeometry.h"

#include <string>

namespace GK {
class Object;
} // namespace GK

namespace ge {
class GENode;
} // namespace ge

// Builds the effect and drops it at once, so that its description is cached; nothing for "".
void preloadEffect(const std::string& path);
// The effect added to `view` above its other children, its actions started and its triggers
// collected; its object id, or -1 when there is no view or no such effect.
int showEffectOnView(ge::GENode* view, const std::string& path);
// The effect on the current battlefield's objects layer: placed at `at` when given, its actions
// started, its triggers collected when `withTriggers`, then filed on top or at the depth of its place
// (the layer owns it). Null when there is no battlefield, the path is "" or the effect cannot be made.
GK::Object* showEffectOnField(const std::string& path, const ge::GEPoint* at, bool onTop, bool withTriggers);
