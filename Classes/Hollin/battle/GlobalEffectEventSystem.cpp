/*
 * Turns an event raised by an action into a change of the battle scene: the sender's id leads to
 * the action, the action to its owner, and the owner's visibility or parent then decides whether
 * anything happens.
 */
#include "battle/GlobalEffectEventSystem.h"

#include "Action.h"
#include "app/Game.h"
#include "battle/GlobalEffect.h"

#include <cstdlib>

namespace {

// A missing property reads as 0, and so does text that atof cannot parse. A quake of duration 0
// ends at its first update without shaking the field.
float numberProperty(const GK::EventData& event, const char* key) {
    const auto found = event.properties.find(key);
    return found == event.properties.end() ? 0.0f : float(std::atof(found->second.c_str()));
}

} // namespace

GlobalEffectEventSystem* GlobalEffectEventSystem::getInstance() {
    static GlobalEffectEventSystem instance;
    return &instance;
}

bool GlobalEffectEventSystem::onEvent(int sender, const GK::EventData& event) {
    auto* action = dynamic_cast<GK::Action*>(GK::Object::getObjectById(sender));
    GK::Object* owner = action != nullptr ? Game::findActionOwner(action) : nullptr;
    if (owner == nullptr) {
        return true;
    }
    if (event.eventId == kEventQuake) {
        // An effect that plays unseen does not shake the screen.
        if (owner->isVisible()) {
            auto* quake = new QuakeEffect();
            quake->init(numberProperty(event, "quake_duration"), numberProperty(event, "quake_level"));
            GlobalEffect::add(quake);
        }
    } else if (event.eventId == kEventBringToFront) {
        if (ge::GENode* parent = owner->getParent()) {
            parent->reorderChild(owner, kFrontZ);
        }
    }
    return true;
}
