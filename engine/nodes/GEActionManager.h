#pragma once
// The action manager steps every running action once per frame. It keeps one entry per node that
// has actions, in order of creation; an entry retains its node and its actions while it exists.
// The director owns the one manager and schedules it before every other per-frame update.

#include "base/GEObject.h"

#include <uthash.h>

#include <vector>

namespace ge {

class GEAction;
class GENode;

class GEActionManager : public GEObject {
public:
    GEActionManager();
    ~GEActionManager() override;

    // Appends `action` to the target's actions and starts it on the target at once. `paused`
    // applies only when the target has no entry yet.
    void addAction(GEAction* action, GENode* target, bool paused);

    void removeAllActionsFromTarget(GEObject* target);
    // Removes the action from the actions of its start target; the manager does not call `stop`.
    void removeAction(GEAction* action);
    // Removes the first of the target's actions carrying `tag`.
    void removeActionByTag(int tag, GENode* target);
    // The first of the target's actions carrying `tag`, or null.
    GEAction* getActionByTag(int tag, GENode* target);
    unsigned int numberOfRunningActionsInTarget(GEObject* target);

    void pauseTarget(GEObject* target);
    void resumeTarget(GEObject* target);

    // Steps every action of every entry that is not paused. Actions may add and remove actions of
    // any node, their own included, during their step.
    void update(float dt) override;

private:
    struct tHashElement {
        std::vector<GEAction*> actions; // each retained
        GEObject* target;
        unsigned int actionIndex;
        GEAction* currentAction;
        bool currentActionSalvaged;
        bool paused;
        UT_hash_handle hh;
    };

    tHashElement* findElement(GEObject* target);
    void removeActionAtIndex(unsigned int index, tHashElement* element);
    // Unlinks and frees the entry, releasing its actions and then its target (now, or after the
    // walk of `update` when `releaseTargetNow` is false).
    void deleteHashElement(tHashElement* element, bool releaseTargetNow);

    tHashElement* m_targets = nullptr;
    tHashElement* m_currentTarget = nullptr;
    bool m_currentTargetSalvaged = false;
    // Targets of entries deleted at the end of their turn in `update`: released after the walk, so
    // that a destructor running from the release cannot free the entry the walk goes on with.
    std::vector<GEObject*> m_pendingReleases;
};

} // namespace ge
