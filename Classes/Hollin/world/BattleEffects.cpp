/*
 * Builds effect objects from description files and starts their actions, either on a given view or
 * on the current battlefield. Preloading takes the same building step but shows nothing.
 */
#include "world/BattleEffects.h"

#include "Object.h"
#include "ObjectMaker.h"
#include "world/FieldStage.h"
#include "nodes/GENode.h"

void preloadEffect(const std::string& path) {
    if (path.empty()) {
        return;
    }
    // Autoreleased and added nowhere: the pool drops it.
    GK::createObjectFromFile(path.c_str(), 1);
}

int showEffectOnView(ge::GENode* view, const std::string& path) {
    if (view == nullptr || path.empty()) {
        return -1;
    }
    GK::Object* effect = GK::createObjectFromFile(path.c_str(), 1);
    if (effect == nullptr) {
        return -1;
    }
    // The z order is the number of children already there: with three children the effect gets 3.
    view->addChild(effect, static_cast<int>(view->getChildrenCount()));
    effect->applyAction();
    effect->collectTriggers();
    return effect->getObjectId();
}

GK::Object* showEffectOnField(const std::string& path, const ge::GEPoint* at, bool onTop, bool withTriggers) {
    FieldStage* field = FieldStage::current();
    if (field == nullptr || path.empty()) {
        return nullptr;
    }
    GK::Object* effect = GK::createObjectFromFile(path.c_str(), 1);
    if (effect == nullptr) {
        return nullptr;
    }
    if (at != nullptr) {
        effect->setPosition(*at);
    }
    effect->applyAction();
    if (withTriggers) {
        effect->collectTriggers();
    }
    // Comes after setPosition, because the depth of an effect not on top follows from its place.
    field->reorderObject(effect, onTop);
    return effect;
}
