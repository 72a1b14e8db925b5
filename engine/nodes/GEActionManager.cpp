/*
 * Groups running actions by target in a hash table and steps them from one walk in update. A step
 * may add or remove actions, even itself, so removal has two forms: what the walk still uses is
 * flagged as salvaged and cleaned up by update, and the rest is released on the spot.
 * m_currentTarget tells the two cases apart for entries, currentAction for actions. An entry holds
 * one reference to its target and one to each action in its list.
 */
#include "nodes/GEActionManager.h"

#include "nodes/GEAction.h"
#include "nodes/GENode.h"

#include <algorithm>

namespace ge {

GEActionManager::GEActionManager() = default;

GEActionManager::~GEActionManager() {
    // Always the first entry: a release may delete other entries, so no successor is kept.
    while (m_targets) {
        removeAllActionsFromTarget(m_targets->target);
    }
    for (GEObject* target : m_pendingReleases) {
        target->release();
    }
}

GEActionManager::tHashElement* GEActionManager::findElement(GEObject* target) {
    tHashElement* element = nullptr;
    if (target) {
        HASH_FIND_PTR(m_targets, &target, element);
    }
    return element;
}

void GEActionManager::deleteHashElement(tHashElement* element, bool releaseTargetNow) {
    GEObject* target = element->target;
    std::vector<GEAction*> actions;
    // The entry is emptied and unlinked before anything is released, because a release can run
    // destructors that call back into the manager, and they must no longer find this entry.
    actions.swap(element->actions);
    HASH_DEL(m_targets, element);
    delete element;
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        (*it)->release();
    }
    if (releaseTargetNow) {
        target->release();
    } else {
        m_pendingReleases.push_back(target);
    }
}

void GEActionManager::addAction(GEAction* action, GENode* target, bool paused) {
    if (!action || !target) {
        return;
    }
    GEObject* key = target;
    tHashElement* element = findElement(key);
    if (!element) {
        element = new tHashElement();
        element->target = key;
        element->actionIndex = 0;
        element->currentAction = nullptr;
        element->currentActionSalvaged = false;
        element->paused = paused;
        element->actions.reserve(4);
        key->retain();
        HASH_ADD_PTR(m_targets, target, element);
    }
    action->retain();
    element->actions.push_back(action);
    action->startWithTarget(target);
}

void GEActionManager::removeActionAtIndex(unsigned int index, tHashElement* element) {
    GEAction* action = element->actions[index];
    // The flag allows only one extra retain and tells update that the action has left the list, so
    // update neither asks isDone nor removes it again.
    if (action == element->currentAction && !element->currentActionSalvaged) {
        // The action is inside its own step: it lives until the step returns.
        action->retain();
        element->currentActionSalvaged = true;
    }
    element->actions.erase(element->actions.begin() + index);
    // Keeps the walk in `update` on the action that moved into the freed index (at index 0 this
    // wraps, and the walk's increment brings it back to 0).
    if (element->actionIndex >= index) {
        // With the walk at index 2, removing index 0 lowers it to 1, where the action being
        // stepped now sits; the increment then leads to the action that used to be at 3.
        element->actionIndex -= 1;
    }
    if (element->actions.empty()) {
        // update still reads the entry it is walking, so that one is only flagged. Another entry
        // is freed here, after which `element` must not be used.
        if (element == m_currentTarget) {
            m_currentTargetSalvaged = true;
        } else {
            deleteHashElement(element, true);
        }
    }
    action->release();
}

void GEActionManager::removeAllActionsFromTarget(GEObject* target) {
    tHashElement* element = findElement(target);
    if (!element) {
        return;
    }
    GEAction* current = element->currentAction;
    if (current && !element->currentActionSalvaged &&
        std::find(element->actions.begin(), element->actions.end(), current) != element->actions.end()) {
        current->retain();
        element->currentActionSalvaged = true;
    }
    if (element == m_currentTarget) {
        // The entry being stepped stays until the end of its turn.
        std::vector<GEAction*> actions;
        // Emptying the list first means that a destructor calling back here finds no action to
        // release twice.
        actions.swap(element->actions);
        for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
            (*it)->release();
        }
        m_currentTargetSalvaged = true;
    } else {
        deleteHashElement(element, true);
    }
}

void GEActionManager::removeAction(GEAction* action) {
    if (!action) {
        return;
    }
    // The start target serves as the key because stop clears the current target. If it is null,
    // findElement gives null and nothing is removed.
    tHashElement* element = findElement(action->getStartTarget());
    if (!element) {
        return;
    }
    auto it = std::find(element->actions.begin(), element->actions.end(), action);
    if (it != element->actions.end()) {
        removeActionAtIndex(static_cast<unsigned int>(it - element->actions.begin()), element);
    }
}

void GEActionManager::removeActionByTag(int tag, GENode* target) {
    tHashElement* element = findElement(target);
    if (!element) {
        return;
    }
    for (size_t i = 0; i < element->actions.size(); ++i) {
        GEAction* action = element->actions[i];
        if (action->getTag() == tag && action->getStartTarget() == target) {
            removeActionAtIndex(static_cast<unsigned int>(i), element);
            // Removing the last action may have freed the entry, so the loop cannot go on.
            return;
        }
    }
}

GEAction* GEActionManager::getActionByTag(int tag, GENode* target) {
    tHashElement* element = findElement(target);
    if (!element) {
        return nullptr;
    }
    for (GEAction* action : element->actions) {
        if (action->getTag() == tag) {
            return action;
        }
    }
    return nullptr;
}

unsigned int GEActionManager::numberOfRunningActionsInTarget(GEObject* target) {
    tHashElement* element = findElement(target);
    return element ? static_cast<unsigned int>(element->actions.size()) : 0;
}

void GEActionManager::pauseTarget(GEObject* target) {
    // Without an entry the pause is not remembered: a later addAction goes by its own argument.
    if (tHashElement* element = findElement(target)) {
        element->paused = true;
    }
}

void GEActionManager::resumeTarget(GEObject* target) {
    if (tHashElement* element = findElement(target)) {
        element->paused = false;
    }
}

void GEActionManager::update(float dt) {
    tHashElement* element = m_targets;
    while (element) {
        m_currentTarget = element;
        m_currentTargetSalvaged = false;

        // Tested once per entry: when an action pauses its own target, the target's remaining
        // actions are still stepped in this frame.
        if (!element->paused) {
            // The count is read afresh: actions added during the walk are stepped this frame.
            for (element->actionIndex = 0; element->actionIndex < element->actions.size(); ++element->actionIndex) {
                GEAction* action = element->actions[element->actionIndex];
                element->currentAction = action;
                if (!action) {
                    continue;
                }
                element->currentActionSalvaged = false;
                action->step(dt);

                if (!element->currentActionSalvaged && action->isDone()) {
                    action->stop();
                    if (!element->currentActionSalvaged) {
                        // No longer current, so the removal releases it instead of salvaging it.
                        element->currentAction = nullptr;
                        auto it = std::find(element->actions.begin(), element->actions.end(), action);
                        if (it != element->actions.end()) {
                            // When a lone action ends, this wraps actionIndex below 0, the
                            // increment brings it back to 0, and the list size of 0 ends the loop.
                            removeActionAtIndex(static_cast<unsigned int>(it - element->actions.begin()), element);
                        }
                    }
                }
                if (element->currentActionSalvaged) {
                    // Removed during its own step (or stop): release the reference the removal kept.
                    element->currentActionSalvaged = false;
                    action->release();
                }
                element->currentAction = nullptr;
            }
        }

        // Read only after the steps, which may have deleted the neighbouring entry. uthash links
        // entries in the order they were added, so a node given its first action during the walk
        // is still reached in this frame.
        tHashElement* next = static_cast<tHashElement*>(element->hh.next);
        // The flag alone is not enough: an action added after the list ran empty keeps the entry
        // in use.
        if (m_currentTargetSalvaged && element->actions.empty()) {
            // The target is released after the walk: its destructor might otherwise free `next`.
            deleteHashElement(element, false);
        }
        element = next;
    }
    // Cleared before the releases below, so that removals made by destructors free their entries
    // at once; no walk is left that would delete flagged ones.
    m_currentTarget = nullptr;

    // Only the walk above adds to the list, so these releases cannot.
    for (size_t i = 0; i < m_pendingReleases.size(); ++i) {
        m_pendingReleases[i]->release();
    }
    m_pendingReleases.clear();
}

} // namespace ge
