#pragma once
// The bases of every action: GEAction (a change applied to a node over time), GEFiniteTimeAction
// (an action with a duration) and GEActionInterval (the one time rule of every timed action).
// Actions are created autoreleased; the action manager retains an action while it runs. An action
// never retains its target. The helpers before the classes serve every action family's create, copy
// and retained fields.

#include "base/GEObject.h"

namespace ge {

class GENode;
class GEZone;

// The tag of an action that was given none.
constexpr int kGEActionTagInvalid = -1;

// The object the copyWithZone of class T fills: the zone's object when a derived class made it, else
// a new T, for which `zone` is pointed at `own` so that the base classes fill the same object.
template <class T> T* beginCopy(GEZone*& zone, GEZone& own) {
    if (zone && zone->m_pCopyObject) {
        return static_cast<T*>(zone->m_pCopyObject);
    }
    T* copy = new T();
    own.m_pCopyObject = copy;
    zone = &own;
    return copy;
}

// The copyWithZone of action class T over its base class Base: takes the object to fill (see beginCopy),
// lets Base's copyWithZone fill the fields of the base classes, then `fillOwn(copy)` sets T's own fields,
// usually through T's init. Returns the copy.
template <class Base, class T, class FillOwn> GEObject* copyWithBase(T* source, GEZone* zone, FillOwn fillOwn) {
    GEZone own;
    T* copy = beginCopy<T>(zone, own);
    source->Base::copyWithZone(zone);
    fillOwn(copy);
    return copy;
}

// The same for a class with no fields of its own.
template <class Base, class T> GEObject* copyWithBase(T* source, GEZone* zone) {
    return copyWithBase<Base>(source, zone, [](T*) {});
}

// An autoreleased copy of `action` (null for null), typed as its source.
template <class T> T* autoreleasedCopy(T* action) {
    return action ? static_cast<T*>(action->copy()->autorelease()) : nullptr;
}

// A new action of class T set up by its initWithDuration(args...): autoreleased, or released and null
// when the init fails.
template <class T, class... Args> T* createWithDuration(Args... args) {
    T* action = new T();
    return finishCreate(action, action->initWithDuration(args...));
}

class GEAction : public GEObject {
public:
    GEAction();
    ~GEAction() override;

    // Copies the tag; a copy is never started and carries no target.
    GEObject* copyWithZone(GEZone* zone) override;

    virtual bool isDone();
    // Called by the action manager when the action is added: remembers the node it works on.
    virtual void startWithTarget(GENode* target);
    // Called when the action ends; the action forgets its current target.
    virtual void stop();
    // One frame of the action with the frame's time step.
    virtual void step(float dt);
    // Applies the action at normalised time t (0 at the start, 1 at the end).
    void update(float t) override;

    GENode* getTarget() const { return m_target; }
    void setTarget(GENode* target) { m_target = target; }
    // The node the action was started on; kept after `stop`.
    GENode* getStartTarget() const { return m_startTarget; }
    void setStartTarget(GENode* target) { m_startTarget = target; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    GENode* m_startTarget = nullptr;
    GENode* m_target = nullptr;
    int m_tag = kGEActionTagInvalid;
};

class GEFiniteTimeAction : public GEAction {
public:
    GEObject* copyWithZone(GEZone* zone) override;

    // A new autoreleased action doing this one backwards, or null when there is none.
    virtual GEFiniteTimeAction* reverse();

    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }

protected:
    float m_duration = 0.0f;
};

// An action that lasts its duration. Its step turns the elapsed time into the normalised time
// passed to `update`: the first step after a start always gives 0, and the step that reaches the
// duration gives 1, after which the action is done.
class GEActionInterval : public GEFiniteTimeAction {
public:
    // Stores the duration (0 is kept as FLT_EPSILON so the time rule never divides by zero) and
    // resets the clock. Every timed action's init goes through it.
    bool initWithDuration(float duration);

    GEObject* copyWithZone(GEZone* zone) override;
    bool isDone() override;
    void startWithTarget(GENode* target) override;
    void step(float dt) override;
    GEFiniteTimeAction* reverse() override;

    float getElapsed() const { return m_elapsed; }

protected:
    float m_elapsed = 0.0f;
    bool m_firstTick = true;
};

} // namespace ge
