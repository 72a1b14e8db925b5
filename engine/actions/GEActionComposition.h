#pragma once
// Interval actions made of other actions: one after another (GESequence), at once (GESpawn), a number
// of times (GERepeat), endlessly (GERepeatForever), backwards (GEReverseTime), or nothing for a while
// (GEDelayTime). A composite retains its inner actions and drives them itself; only the composite is
// added to the action manager. create functions return autoreleased actions, or null (logged) when an
// inner action is missing.

#include "nodes/GEAction.h"

#include <initializer_list>

namespace ge {

class GEArray;

// Runs the first action, then the second, each over its share of the sequence's duration.
class GESequence : public GEActionInterval {
public:
    ~GESequence() override;

    // The actions one after another, up to the first null (a trailing nullptr may end the list, as in
    // create(a, b, nullptr)): folded from the left into pairs. One action comes back as itself, not
    // wrapped; a null first action gives null.
    template <typename... Rest> static GEFiniteTimeAction* create(GEFiniteTimeAction* first, Rest... rest) {
        return createWithList({first, static_cast<GEFiniteTimeAction*>(rest)...});
    }
    // The same fold over the array's elements; null for a missing or empty array.
    static GEFiniteTimeAction* create(GEArray* actions);
    static GESequence* createWithTwoActions(GEFiniteTimeAction* first, GEFiniteTimeAction* second);
    bool initWithTwoActions(GEFiniteTimeAction* first, GEFiniteTimeAction* second);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void stop() override;
    void update(float t) override;
    // The second's reverse, then the first's.
    GEFiniteTimeAction* reverse() override;

protected:
    static GEFiniteTimeAction* createWithList(std::initializer_list<GEFiniteTimeAction*> actions);

    GEFiniteTimeAction* m_actions[2] = {nullptr, nullptr};
    // The share of the duration taken by the first action.
    float m_split = 0.0f;
    // The inner action updated last: -1 none yet, 0 the first, 1 the second.
    int m_last = -1;
};

// Runs its action a number of times. An instant action is performed that many times, all in one
// update; an action that takes no time at all never runs more than kMaxCyclesPerUpdate cycles in one
// update, so even a count of 4294967295 leaves every frame bounded.
class GERepeat : public GEActionInterval {
public:
    static constexpr unsigned int kMaxCyclesPerUpdate = 100;

    ~GERepeat() override;

    static GERepeat* create(GEFiniteTimeAction* action, unsigned int times);
    bool initWithAction(GEFiniteTimeAction* action, unsigned int times);

    GEObject* copyWithZone(GEZone* zone) override;
    bool isDone() override;
    void startWithTarget(GENode* target) override;
    void stop() override;
    void update(float t) override;
    GEFiniteTimeAction* reverse() override;

    GEFiniteTimeAction* getInnerAction() const { return m_innerAction; }
    unsigned int getTimes() const { return m_times; }
    // Cycles completed since the start.
    unsigned int getTotal() const { return m_total; }

protected:
    // The inner action's own normalised time at the repeat's time t, in the current cycle.
    float cycleTime(float t) const;
    // The repeat's normalised time at which the current cycle ends.
    float cycleEnd() const;

    unsigned int m_times = 0;
    unsigned int m_total = 0;
    // One cycle's share of the repeat's duration (0 for an instant action).
    float m_cycle = 0.0f;
    bool m_actionInstant = false;
    GEFiniteTimeAction* m_innerAction = nullptr;
};

// Steps its action again each time it ends, carrying the time the finished cycle overshot into the
// next one. It is never done: it runs until it is removed.
class GERepeatForever : public GEActionInterval {
public:
    ~GERepeatForever() override;

    static GERepeatForever* create(GEActionInterval* action);
    bool initWithAction(GEActionInterval* action);

    GEObject* copyWithZone(GEZone* zone) override;
    bool isDone() override;
    void startWithTarget(GENode* target) override;
    void step(float dt) override;
    GEFiniteTimeAction* reverse() override;

    GEActionInterval* getInnerAction() const { return m_innerAction; }

protected:
    GEActionInterval* m_innerAction = nullptr;
};

// Runs its actions at the same time; the shorter one is padded with a delay at its end, so both last
// the spawn's duration.
class GESpawn : public GEActionInterval {
public:
    ~GESpawn() override;

    // The actions together, up to the first null; folded from the left into pairs. One action comes
    // back as itself; a null first action gives null.
    template <typename... Rest> static GEFiniteTimeAction* create(GEFiniteTimeAction* first, Rest... rest) {
        return createWithList({first, static_cast<GEFiniteTimeAction*>(rest)...});
    }
    static GESpawn* createWithTwoActions(GEFiniteTimeAction* one, GEFiniteTimeAction* two);
    bool initWithTwoActions(GEFiniteTimeAction* one, GEFiniteTimeAction* two);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void stop() override;
    void update(float t) override;
    // Both reversed; the shorter action, padded at its end, starts late in the reverse.
    GEFiniteTimeAction* reverse() override;

protected:
    static GEFiniteTimeAction* createWithList(std::initializer_list<GEFiniteTimeAction*> actions);

    GEFiniteTimeAction* m_one = nullptr;
    GEFiniteTimeAction* m_two = nullptr;
};

// Takes its duration and does nothing.
class GEDelayTime : public GEActionInterval {
public:
    static GEDelayTime* create(float duration);

    GEObject* copyWithZone(GEZone* zone) override;
    void update(float t) override;
    GEFiniteTimeAction* reverse() override;
};

// Runs its action backwards: the action gets 1 - t.
class GEReverseTime : public GEActionInterval {
public:
    ~GEReverseTime() override;

    static GEReverseTime* create(GEFiniteTimeAction* action);
    bool initWithAction(GEFiniteTimeAction* action);

    GEObject* copyWithZone(GEZone* zone) override;
    void startWithTarget(GENode* target) override;
    void stop() override;
    void update(float t) override;
    // A copy of the inner action: the reverse of a reverse runs forwards.
    GEFiniteTimeAction* reverse() override;

protected:
    GEFiniteTimeAction* m_other = nullptr;
};

} // namespace ge
