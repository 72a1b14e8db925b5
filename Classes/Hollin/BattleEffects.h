#pragma once
// Effect objects that weapons and buffs show on a unit's view: built from their description files
// (through the description cache), started and registered for their triggers. The view owns a shown
// effect; its object id is what the shower keeps.

#include <string>

namespace ge {
class GENode;
} // namespace ge

// Builds the effect and drops it at once, so that its description is cached; nothing for "".
void preloadEffect(const std::string& path);
// The effect added to `view` above its other children, its actions started and its triggers
// collected; its object id, or -1 when there is no view or no such effect.
int showEffectOnView(ge::GENode* view, const std::string& path);
