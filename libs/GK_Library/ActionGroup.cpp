/*
 * Folds a tree of action descriptions into a single engine action. Loading validates the repeat
 * count, and the maker refuses a node without children. _applyAction then walks the children in
 * order, recursing into nested groups, gathers what they build, takes out those meant for one
 * build, and wraps the rest in a sequence and, if needed, a repeat. Building therefore changes the
 * group, and a later build can give a shorter action or null.
 */
#include "ActionGroup.h"

#include "Action.h"
#include "DescriptionReader.h"
#include "Log.h"
#include "ObjectLog.h"
#include "StringUtils.h"
#include "TMDNode.h"
#include "actions/GEActionComposition.h"
#include "base/GEArray.h"

#include <vector>

namespace GK {

namespace {

// The output is written just on success, so a rejected value leaves the group's former count: -1
// and 3 pass, 0 and -2 fail.
bool readRepeat(const DescriptionReader& reader, int* repeat) {
    int value = 1;
    reader.getInt("repeat", &value);
    if (value != 0 && value >= -1) {
        *repeat = value;
        return true;
    }
    reader.logError(stringFormat("Error Repeat : [%d]", value));
    return false;
}

} // namespace

bool ActionGroup::loadFromCD(const ObjectCD* object) {
    return object != nullptr && readRepeat(DescriptionReader(*object, __func__), &m_repeat);
}

bool ActionGroup::loadFromTMD(TMD::Node* node) {
    return node != nullptr && readRepeat(DescriptionReader(*node, "", "", __func__), &m_repeat);
}

Object* ActionGroupObjectMaker::onCreate(TMD::Node* node) {
    if (node->getChildren().empty()) {
        GK_LOG_ERROR(nodeLogMessage(node, "ActionGroup Must Include Actions"), "object.maker");
        return nullptr;
    }
    ActionGroup* group = new ActionGroup();
    createChildren(group, node);
    return group;
}

ge::GEFiniteTimeAction* Object::_applyAction(ActionGroup* group) {
    if (group == nullptr) {
        return nullptr;
    }
    ge::GEArray* actions = ge::GEArray::create();
    // Children that leave the group once it is built: actions marked remove-after-build, and nested
    // groups that such actions emptied. An emptied group contributes nothing to a later build.
    std::vector<Object*> takeOut;
    const ge::GEArray* children = group->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        Object* child = Object::fromNode(static_cast<ge::GENode*>(children->objectAtIndex(i)));
        if (auto* nested = dynamic_cast<ActionGroup*>(child)) {
            if (nested->getChildrenCount() > 0) {
                ge::GEFiniteTimeAction* built = _applyAction(nested);
                if (built == nullptr) {
                    // One failing child fails the whole group. This level has removed nothing yet,
                    // but nested groups built before it may already have dropped their own
                    // one-time children.
                    return nullptr;
                }
                actions->addObject(built);
            }
            // Counted again because the recursive call may have just emptied the nested group.
            if (nested->getChildrenCount() == 0) {
                takeOut.push_back(nested);
            }
        } else if (auto* action = dynamic_cast<Action*>(child)) {
            if (action->getChildrenCount() > 0) {
                GK_LOG_ERROR("Action type can't have sub child!", "object.generic");
                return nullptr;
            }
            ge::GEFiniteTimeAction* built = action->createCoreAction();
            if (built == nullptr) {
                GK_LOG_ERROR("Error Action", "object.generic");
                return nullptr;
            }
            actions->addObject(built);
            if (action->isRemoveAfterBuild()) {
                takeOut.push_back(action);
            }
        } else {
            GK_LOG_ERROR("ActionGroup's child must be action type!", "object.generic");
            return nullptr;
        }
    }
    // Removal waits until the loop is over, since taking a child out earlier would shift the
    // indices and skip its neighbour.
    for (Object* child : takeOut) {
        group->removeChild(child, true);
    }
    // A group whose children all left in earlier builds has nothing to play.
    if (actions->count() == 0) {
        return nullptr;
    }
    ge::GEFiniteTimeAction* sequence = ge::GESequence::create(actions);
    if (group->getRepeat() == 1 || sequence == nullptr) {
        return sequence;
    }
    // readRepeat lets no negative value but -1 through, so this cast meets no other.
    return ge::GERepeat::create(sequence, static_cast<unsigned int>(group->getRepeat()));
}

} // namespace GK
