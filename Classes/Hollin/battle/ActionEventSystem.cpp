/*
 * Ends a magic ball's explosion when its effect reports in: the sender's id is turned into an
 * object, and its parents are climbed up to the nearest MagicBall, whose onExplodeEvent then runs.
 */
#include "battle/ActionEventSystem.h"

#include "Object.h"
#include "weapons/MagicBall.h"

ActionEventSystem* ActionEventSystem::getInstance() {
    static ActionEventSystem instance;
    return &instance;
}

bool ActionEventSystem::onEvent(int sender, const GK::EventData& event) {
    if (event.eventId != kExplodeFinished) {
        return false;
    }
    GK::Object* object = GK::Object::getObjectById(sender);
    for (ge::GENode* node = object != nullptr ? object->getParent() : nullptr; node != nullptr;
         node = node->getParent()) {
        if (auto* ball = dynamic_cast<MagicBall*>(node)) {
            ball->onExplodeEvent();
            break;
        }
    }
    return true;
}
