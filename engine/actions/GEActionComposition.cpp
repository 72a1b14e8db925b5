/*
 * Builds timed actions out of other timed actions: in a row, side by side, repeated, delayed or
 * backwards. A composite retains its inner actions, starts them on its own target and translates
 * its time t into theirs; GERepeatForever instead passes on the raw time step. startWithTarget has
 * to come before update, because the split, the cycle length and the progress counters are set
 * there. Longer lists become nested pairs, and copies hold copies of the inner actions, so that
 * original and copy can run independently.
 */
#include "actions/GEActionComposition.h"

#include "actions/GEActionInstant.h"
#include "base/GEArray.h"
#include "base/GELog.h"

#include <algorithm>
#include <vector>

namespace ge {

namespace {

using PairMaker = GEFiniteTimeAction* (*)(GEFiniteTimeAction*, GEFiniteTimeAction*);

// Folds the actions from the left into pairs made by `makePair`, up to the first null. One action
// comes back as itself.
GEFiniteTimeAction* foldActions(const char* who, const std::vector<GEFiniteTimeAction*>& actions, PairMaker makePair) {
    if (actions.empty() || !actions.front()) {
        GELog("%s: no action to compose", who);
        return nullptr;
    }
    // The list {a, b, c, null, d} becomes pair(pair(a, b), c), and d is left out.
    GEFiniteTimeAction* prev = actions.front();
    for (size_t i = 1; i < actions.size() && actions[i]; ++i) {
        prev = makePair(prev, actions[i]);
        if (!prev) {
            return nullptr;
        }
    }
    return prev;
}

// A wrapper is needed because createWithTwoActions returns a GESequence pointer, and a function of
// that type does not convert to PairMaker.
GEFiniteTimeAction* makeSequence(GEFiniteTimeAction* first, GEFiniteTimeAction* second) {
    return GESequence::createWithTwoActions(first, second);
}

GEFiniteTimeAction* makeSpawn(GEFiniteTimeAction* one, GEFiniteTimeAction* two) {
    return GESpawn::createWithTwoActions(one, two);
}

// `action` as an interval action, for the composites that drive only those.
GEActionInterval* asInterval(GEFiniteTimeAction* action) {
    // A null action or one of another kind gives null, which GERepeatForever::initWithAction turns
    // down.
    return dynamic_cast<GEActionInterval*>(action);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GESequence

GESequence::~GESequence() {
    releaseSlot(m_actions[0]);
    releaseSlot(m_actions[1]);
}

GEFiniteTimeAction* GESequence::createWithList(std::initializer_list<GEFiniteTimeAction*> actions) {
    return foldActions("GESequence::create", std::vector<GEFiniteTimeAction*>(actions), makeSequence);
}

GEFiniteTimeAction* GESequence::create(GEArray* actions) {
    if (!actions || actions->count() == 0) {
        GELog("GESequence::create: no action in the array");
        return nullptr;
    }
    std::vector<GEFiniteTimeAction*> list;
    for (unsigned int i = 0; i < actions->count(); ++i) {
        // A null or foreign element fails the whole sequence here, while in createWithList a null
        // after the first action merely ends the list.
        auto* action = dynamic_cast<GEFiniteTimeAction*>(actions->objectAtIndex(i));
        if (!action) {
            GELog("GESequence::create: element %u is not a timed action", i);
            return nullptr;
        }
        list.push_back(action);
    }
    return foldActions("GESequence::create", list, makeSequence);
}

GESequence* GESequence::createWithTwoActions(GEFiniteTimeAction* first, GEFiniteTimeAction* second) {
    GESequence* sequence = new GESequence();
    return finishCreate(sequence, sequence->initWithTwoActions(first, second));
}

bool GESequence::initWithTwoActions(GEFiniteTimeAction* first, GEFiniteTimeAction* second) {
    if (!first || !second) {
        GELog("GESequence: a sequence needs two actions");
        return false;
    }
    // The null check has to come first, as both durations are read here. The sum lets
    // startWithTarget find the first action's share of the time.
    initWithDuration(first->getDuration() + second->getDuration());
    retainInto(m_actions[0], first);
    retainInto(m_actions[1], second);
    return true;
}

GEObject* GESequence::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(this, zone, [this](GESequence* copy) {
        copy->initWithTwoActions(autoreleasedCopy(m_actions[0]), autoreleasedCopy(m_actions[1]));
    });
}

void GESequence::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    // The share of the time that belongs to the first action: 1 s followed by 3 s gives 0.25. An
    // m_last of -1 means that neither action has been started yet.
    m_split = m_actions[0]->getDuration() / m_duration;
    m_last = -1;
}

void GESequence::stop() {
    // Just the action that update last ran is stopped; the first one was already stopped when the
    // second took over.
    if (m_last != -1) {
        m_actions[m_last]->stop();
    }
    GEActionInterval::stop();
}

void GESequence::update(float t) {
    int found = 0;
    float newT = 0.0f;
    // Each part is stretched to its own 0 to 1. With a split of 0.25, t = 0.125 gives the first
    // action 0.5, and t = 0.625 gives the second (0.625 - 0.25) / 0.75 = 0.5. A split of 1 leaves
    // the second action no time, so it gets 1 directly instead of a division by zero.
    if (t < m_split) {
        found = 0;
        newT = m_split != 0.0f ? t / m_split : 1.0f;
    } else {
        found = 1;
        newT = m_split == 1.0f ? 1.0f : (t - m_split) / (1.0f - m_split);
    }

    if (found == 1) {
        if (m_last == -1) {
            // The first update already lies past the split: the first action still runs, at once.
            m_actions[0]->startWithTarget(m_target);
            m_actions[0]->update(1.0f);
            m_actions[0]->stop();
        } else if (m_last == 0) {
            // Switching over: the first action ends exactly at its end.
            m_actions[0]->update(1.0f);
            m_actions[0]->stop();
        }
    }

    // An instant second action runs once only.
    if (found == m_last && m_actions[found]->isDone()) {
        return;
    }
    // An action is started when the sequence reaches it, not with the sequence, so it reads its
    // start values from the node as the first action left it.
    if (found != m_last) {
        m_actions[found]->startWithTarget(m_target);
    }
    m_actions[found]->update(newT);
    m_last = found;
}

GEFiniteTimeAction* GESequence::reverse() {
    // Both the order and the actions are turned round: A then B becomes B reversed, then A
    // reversed.
    return createWithTwoActions(m_actions[1]->reverse(), m_actions[0]->reverse());
}

// ---------------------------------------------------------------------------------------------
// GERepeat

GERepeat::~GERepeat() {
    releaseSlot(m_innerAction);
}

GERepeat* GERepeat::create(GEFiniteTimeAction* action, unsigned int times) {
    GERepeat* repeat = new GERepeat();
    return finishCreate(repeat, repeat->initWithAction(action, times));
}

bool GERepeat::initWithAction(GEFiniteTimeAction* action, unsigned int times) {
    if (!action) {
        GELog("GERepeat: no action to repeat");
        return false;
    }
    initWithDuration(action->getDuration() * static_cast<float>(times));
    m_times = times;
    retainInto(m_innerAction, action);
    // Remembered for update, which must not spread an instant action over a cycle.
    m_actionInstant = dynamic_cast<GEActionInstant*>(action) != nullptr;
    m_total = 0;
    return true;
}

GEObject* GERepeat::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(
        this, zone, [this](GERepeat* copy) { copy->initWithAction(autoreleasedCopy(m_innerAction), m_times); });
}

bool GERepeat::isDone() {
    // Decided by completed cycles, not by elapsed time: when update stops at its cycle limit, the
    // repeat stays unfinished until later updates have run the rest. With zero times it is done at
    // once.
    return m_total == m_times;
}

void GERepeat::startWithTarget(GENode* target) {
    m_total = 0;
    // One cycle's share of the whole time: a 2 s action run three times gives 2 / 6, about 0.333.
    m_cycle = m_innerAction->getDuration() / m_duration;
    GEActionInterval::startWithTarget(target);
    m_innerAction->startWithTarget(target);
}

void GERepeat::stop() {
    m_innerAction->stop();
    GEActionInterval::stop();
}

// The overall t at which the current cycle ends: with m_cycle = 0.25 and two cycles completed,
// 0.75.
float GERepeat::cycleEnd() const {
    // Multiplied, not summed: a running sum of tiny cycles stops growing once it is large enough.
    return m_cycle * static_cast<float>(m_total + 1.0);
}

// Turns the overall t into the current cycle's own: with m_cycle = 0.25 and two cycles completed,
// t = 0.6 gives (0.6 - 0.5) / 0.25 = 0.4. The clamp catches rounding at the edges. m_cycle must
// not be zero, which update checks before it calls.
float GERepeat::cycleTime(float t) const {
    const float local = (t - m_cycle * static_cast<float>(m_total)) / m_cycle;
    return std::min(1.0f, std::max(0.0f, local));
}

void GERepeat::update(float t) {
    if (m_total >= m_times) {
        return;
    }
    // An action that takes no time has no time inside a cycle: it only completes cycles.
    const bool takesNoTime = m_actionInstant || m_cycle <= 0.0f;
    if (!takesNoTime && t < cycleEnd()) {
        m_innerAction->update(cycleTime(t));
        return;
    }

    // Completes every cycle that ended by t (at the end, every cycle left), each with update(1) and
    // stop; the next one starts at once.
    const bool atEnd = t >= 1.0f;
    unsigned int cycles = 0;
    // At the end the comparison is skipped: the last cycle ends at about 1, so t = 1 might not lie
    // beyond it and m_total would never reach m_times.
    while (m_total < m_times && (atEnd || t > cycleEnd())) {
        // Checked between cycles, when the next one has already been started, so the following
        // update can carry on from here.
        if (cycles == kMaxCyclesPerUpdate) {
            return; // the remaining cycles run in the next updates
        }
        ++cycles;
        m_innerAction->update(1.0f);
        m_innerAction->stop();
        ++m_total;
        // After the last cycle the inner action is not started again and stays stopped.
        if (m_total < m_times) {
            m_innerAction->startWithTarget(m_target);
        }
    }
    // Returning here for an action without time also keeps cycleTime from dividing by a zero
    // m_cycle.
    if (m_total == m_times || takesNoTime) {
        return;
    }
    // The rest of t goes to the cycle just begun: with three cycles and t = 0.7, two complete in
    // the loop and the third is shown at about (0.7 - 0.667) / 0.333 = 0.1.
    m_innerAction->update(cycleTime(t));
}

GEFiniteTimeAction* GERepeat::reverse() {
    return create(m_innerAction->reverse(), m_times);
}

// ---------------------------------------------------------------------------------------------
// GERepeatForever

GERepeatForever::~GERepeatForever() {
    releaseSlot(m_innerAction);
}

GERepeatForever* GERepeatForever::create(GEActionInterval* action) {
    GERepeatForever* repeat = new GERepeatForever();
    return finishCreate(repeat, repeat->initWithAction(action));
}

bool GERepeatForever::initWithAction(GEActionInterval* action) {
    if (!action) {
        GELog("GERepeatForever: no action to repeat");
        return false;
    }
    // No duration is set here, as step follows the inner action's own clock.
    retainInto(m_innerAction, action);
    return true;
}

GEObject* GERepeatForever::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(
        this, zone, [this](GERepeatForever* copy) { copy->initWithAction(autoreleasedCopy(m_innerAction)); });
}

bool GERepeatForever::isDone() {
    // The action does not end by itself and runs until something else stops it, so as the first
    // part of a sequence it is no use for waiting.
    return false;
}

void GERepeatForever::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    m_innerAction->startWithTarget(target);
}

void GERepeatForever::step(float dt) {
    m_innerAction->step(dt);
    if (m_innerAction->isDone()) {
        // The time beyond the end goes into the next cycle, so the loop does not fall behind: a 1
        // s action that has reached 1.02 s starts again and moves on by 0.02 s. There is one
        // restart per step at most.
        const float overshoot = m_innerAction->getElapsed() - m_innerAction->getDuration();
        m_innerAction->startWithTarget(m_target);
        m_innerAction->step(0.0f); // the new cycle's first tick: update(0)
        m_innerAction->step(overshoot);
    }
}

GEFiniteTimeAction* GERepeatForever::reverse() {
    return create(asInterval(m_innerAction->reverse()));
}

// ---------------------------------------------------------------------------------------------
// GESpawn

GESpawn::~GESpawn() {
    releaseSlot(m_one);
    releaseSlot(m_two);
}

GEFiniteTimeAction* GESpawn::createWithList(std::initializer_list<GEFiniteTimeAction*> actions) {
    return foldActions("GESpawn::create", std::vector<GEFiniteTimeAction*>(actions), makeSpawn);
}

GESpawn* GESpawn::createWithTwoActions(GEFiniteTimeAction* one, GEFiniteTimeAction* two) {
    GESpawn* spawn = new GESpawn();
    return finishCreate(spawn, spawn->initWithTwoActions(one, two));
}

bool GESpawn::initWithTwoActions(GEFiniteTimeAction* one, GEFiniteTimeAction* two) {
    if (!one || !two) {
        GELog("GESpawn: a spawn needs two actions");
        return false;
    }
    const float d1 = one->getDuration();
    const float d2 = two->getDuration();
    initWithDuration(std::max(d1, d2));
    // The shorter action is followed by a delay so that both last equally long and can share the
    // same t. With 3 s and 1 s, the second becomes 1 s of action plus 2 s of delay and is finished
    // at t = 1/3.
    if (d1 > d2) {
        two = GESequence::createWithTwoActions(two, GEDelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one = GESequence::createWithTwoActions(one, GEDelayTime::create(d2 - d1));
    }
    retainInto(m_one, one);
    retainInto(m_two, two);
    return true;
}

GEObject* GESpawn::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(this, zone, [this](GESpawn* copy) {
        copy->initWithTwoActions(autoreleasedCopy(m_one), autoreleasedCopy(m_two));
    });
}

void GESpawn::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    m_one->startWithTarget(target);
    m_two->startWithTarget(target);
}

void GESpawn::stop() {
    m_one->stop();
    m_two->stop();
    GEActionInterval::stop();
}

void GESpawn::update(float t) {
    // The order matters when both actions set the same property: the value written by m_two stays.
    m_one->update(t);
    m_two->update(t);
}

GEFiniteTimeAction* GESpawn::reverse() {
    // The padding turns round too: 1 s of action and 2 s of delay become 2 s of delay and then the
    // reversed action, so the whole is mirrored in time.
    return createWithTwoActions(m_one->reverse(), m_two->reverse());
}

// ---------------------------------------------------------------------------------------------
// GEDelayTime

GEDelayTime* GEDelayTime::create(float duration) {
    return createWithDuration<GEDelayTime>(duration);
}

GEObject* GEDelayTime::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(this, zone);
}

// Nothing is changed on the node; the duration alone holds back the next action in a sequence or
// fills up a spawn.
void GEDelayTime::update(float) {}

GEFiniteTimeAction* GEDelayTime::reverse() {
    return create(m_duration);
}

// ---------------------------------------------------------------------------------------------
// GEReverseTime

GEReverseTime::~GEReverseTime() {
    releaseSlot(m_other);
}

GEReverseTime* GEReverseTime::create(GEFiniteTimeAction* action) {
    GEReverseTime* reverse = new GEReverseTime();
    return finishCreate(reverse, reverse->initWithAction(action));
}

bool GEReverseTime::initWithAction(GEFiniteTimeAction* action) {
    if (!action) {
        GELog("GEReverseTime: no action to reverse");
        return false;
    }
    initWithDuration(action->getDuration());
    // The action itself is wrapped, not a copy, so its running state is shared with anyone else
    // who runs it; GEActionCamera::reverse passes in a copy for that reason.
    retainInto(m_other, action);
    return true;
}

GEObject* GEReverseTime::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(
        this, zone, [this](GEReverseTime* copy) { copy->initWithAction(autoreleasedCopy(m_other)); });
}

void GEReverseTime::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    m_other->startWithTarget(target);
}

void GEReverseTime::stop() {
    m_other->stop();
    GEActionInterval::stop();
}

void GEReverseTime::update(float t) {
    // The inner action starts at its end and runs to its beginning: t = 0.25 shows it at 0.75.
    m_other->update(1.0f - t);
}

GEFiniteTimeAction* GEReverseTime::reverse() {
    // Backwards twice is forwards, so the inner action is enough; a copy leaves this action's own
    // one undisturbed.
    return autoreleasedCopy(m_other);
}

} // namespace ge
