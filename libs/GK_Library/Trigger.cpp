/*
 * Loads a trigger's name and, when the trigger is fired, turns its action group children into
 * actions that run on the owner. The maker creates those children; the two loaders read only the
 * name and fail without it.
 */
#include "Trigger.h"

#include "ActionGroup.h"
#include "DescriptionReader.h"
#include "Log.h"
#include "TMDNode.h"
#include "base/GEArray.h"
#include "nodes/GEAction.h"

#include <vector>

namespace GK {

bool Trigger::loadFromCD(const ObjectCD* object) {
    return object != nullptr && DescriptionReader(*object, __func__).requireString("trigger_name", m_triggerName);
}

bool Trigger::loadFromTMD(TMD::Node* node) {
    return node != nullptr && DescriptionReader(*node, "", "", __func__).requireString("trigger_name", m_triggerName);
}

void Trigger::callTrigger(Object* owner) {
    if (owner == nullptr) {
        return;
    }
    std::vector<ActionGroup*> emptied;
    const ge::GEArray* children = getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* group = dynamic_cast<ActionGroup*>(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        if (group == nullptr) {
            GK_LOG_ERROR("Trigger only has ActionGroup type", "object.generic");
            continue;
        }
        if (ge::GEFiniteTimeAction* action = _applyAction(group)) {
            owner->runAction(action);
        }
        // Groups are only noted here, because removing one inside the loop would shift the later
        // children down and skip the next. A group that was empty before the build is noted too.
        if (group->getChildrenCount() == 0) {
            emptied.push_back(group);
        }
    }
    for (ActionGroup* group : emptied) {
        removeChild(group, true);
    }
}

Object* TriggerObjectMaker::onCreate(TMD::Node* node) {
    Trigger* trigger = new Trigger();
    createChildren(trigger, node);
    return trigger;
}

} // namespace GK
