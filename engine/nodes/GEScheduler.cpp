/*
 * Steps per-frame updates and selector timers from one update(dt) call, updates first. Each kind
 * has a hash table keyed by target address; the updates also sit in three linked lists (negative,
 * zero, positive priority) that fix their order. Callbacks may change these tables while update()
 * walks them, so removal is deferred in three ways: update entries are marked and swept at the
 * end, a running timer is retained until its call returns, and the record whose timers are running
 * is freed after its turn. Targets of records removed that way are released once both walks are
 * done.
 */
#include "nodes/GEScheduler.h"

#include <utlist.h>

#include <algorithm>

namespace ge {

// ---------------------------------------------------------------------------------------------
// GETimer

GETimer::GETimer() = default;

GETimer* GETimer::create(GEObject* target, SEL_SCHEDULE selector, float seconds) {
    GETimer* timer = new GETimer();
    return finishCreate(timer, timer->initWithTarget(target, selector, seconds, kGERepeatForever, 0.0f));
}

bool GETimer::initWithTarget(GEObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat, float delay) {
    m_target = target;
    m_selector = selector;
    m_interval = seconds;
    // -1 marks a clock that has not started; update() turns it into 0 on its first call.
    m_elapsed = -1.0f;
    m_timesExecuted = 0;
    m_repeat = repeat;
    m_delay = delay;
    m_useDelay = delay > 0.0f;
    m_runForever = repeat == kGERepeatForever;
    return true;
}

void GETimer::update(float dt) {
    if (m_elapsed == -1.0f) {
        // The first update after scheduling starts the clock; its dt is not counted.
        m_elapsed = 0.0f;
        m_timesExecuted = 0;
        return;
    }
    // The plain endless timer needs no counting. The time past the interval is dropped, not
    // carried over: with an interval of 0.5 and steps of 0.2 the selector is called at 0.6,
    // receives 0.6, and the count restarts from 0.
    if (m_runForever && !m_useDelay) {
        m_elapsed += dt;
        if (m_elapsed >= m_interval) {
            if (m_target && m_selector) {
                (m_target->*m_selector)(m_elapsed);
            }
            m_elapsed = 0.0f;
        }
        return;
    }

    m_elapsed += dt;
    if (m_useDelay) {
        if (m_elapsed >= m_delay) {
            if (m_target && m_selector) {
                (m_target->*m_selector)(m_elapsed);
            }
            // Unlike the interval branch, the delay carries its excess on: a delay of 1.0 reached
            // at 1.1 leaves 0.1 already counted towards the first interval. The delayed call
            // counts as the first execution.
            m_elapsed -= m_delay;
            m_timesExecuted += 1;
            m_useDelay = false;
        }
    } else if (m_elapsed >= m_interval) {
        if (m_target && m_selector) {
            (m_target->*m_selector)(m_elapsed);
        }
        m_elapsed = 0.0f;
        m_timesExecuted += 1;
    }

    // The comparison is strict because the first call is not a repeat: with m_repeat 2 the counts
    // 1 and 2 go on and 3 ends the timer. Unscheduling drops the record's reference to this timer,
    // and only the extra reference taken in removeTimerAt keeps it alive until update() returns.
    if (!m_runForever && m_timesExecuted > m_repeat && m_scheduler) {
        m_scheduler->unscheduleTimer(this);
    }
}

// ---------------------------------------------------------------------------------------------
// GEScheduler

GEScheduler::GEScheduler() = default;

GEScheduler::~GEScheduler() {
    unscheduleAll();
    releasePendingTargets();
}

void GEScheduler::releasePendingTargets() {
    while (!m_pendingReleases.empty()) {
        // A release can run a destructor that calls back into the scheduler. Swapping the list out
        // keeps this loop off the member vector, and the outer loop picks up whatever was added
        // meanwhile.
        std::vector<GEObject*> pending;
        pending.swap(m_pendingReleases);
        for (GEObject* target : pending) {
            target->release();
        }
    }
}

// Per-frame updates --------------------------------------------------------------------------

void GEScheduler::addUpdateRecord(UpdateEntry** list, UpdateEntry* entry, GEObject* target) {
    UpdateRecord* record = new UpdateRecord();
    // The address of the list head is kept, not the head itself, because removing the first entry
    // has to change the head.
    record->list = list;
    record->entry = entry;
    record->target = target;
    target->retain();
    HASH_ADD_PTR(m_hashForUpdates, target, record);
}

GEScheduler::UpdateEntry* GEScheduler::newUpdateEntry(GEObject* target, int priority, bool paused) {
    UpdateEntry* entry = m_entryPool.take();
    *entry = UpdateEntry{nullptr, nullptr, target, priority, paused, false};
    return entry;
}

void GEScheduler::appendUpdateIn(UpdateEntry** list, GEObject* target, bool paused) {
    UpdateEntry* entry = newUpdateEntry(target, 0, paused);
    DL_APPEND(*list, entry);
    addUpdateRecord(list, entry, target);
}

void GEScheduler::insertUpdateByPriority(UpdateEntry** list, GEObject* target, int priority, bool paused) {
    UpdateEntry* entry = newUpdateEntry(target, priority, paused);
    // After every entry of equal or lower priority: equal priorities run in order of registration.
    UpdateEntry* before = nullptr;
    // Priorities ascend along the list. Inserting 3 into 1, 3, 3, 5 stops at the 5 and gives 1, 3,
    // 3, 3, 5; with no higher priority present the entry goes to the end.
    for (UpdateEntry* element = *list; element; element = element->next) {
        if (priority < element->priority) {
            before = element;
            break;
        }
    }
    if (before) {
        DL_PREPEND_ELEM(*list, before, entry);
    } else {
        DL_APPEND(*list, entry);
    }
    addUpdateRecord(list, entry, target);
}

void GEScheduler::scheduleUpdateForTarget(GEObject* target, int priority, bool paused) {
    if (!target) {
        return;
    }
    UpdateRecord* existing = nullptr;
    HASH_FIND_PTR(m_hashForUpdates, &target, existing);
    // The new priority and paused arguments are ignored: a target registered with priority 5 and
    // scheduled again with -1 stays at 5. Clearing the mark leaves m_entriesMarked set, which
    // costs no more than a sweep that finds nothing to remove.
    if (existing) {
        // A target unscheduled earlier in this frame keeps its first registration.
        existing->entry->markedForDeletion = false;
        return;
    }
    if (priority == 0) {
        appendUpdateIn(&m_updates0List, target, paused);
    } else if (priority < 0) {
        insertUpdateByPriority(&m_updatesNegList, target, priority, paused);
    } else {
        insertUpdateByPriority(&m_updatesPosList, target, priority, paused);
    }
}

void GEScheduler::removeUpdateEntry(UpdateEntry* entry) {
    UpdateRecord* record = nullptr;
    HASH_FIND_PTR(m_hashForUpdates, &entry->target, record);
    if (!record) {
        return;
    }
    // Read before the record is deleted. The release comes last because it may destroy the target,
    // whose destructor can call back in and must then find the list and the table already
    // consistent.
    GEObject* target = record->target;
    DL_DELETE(*record->list, record->entry);
    m_entryPool.give(record->entry);
    HASH_DEL(m_hashForUpdates, record);
    delete record;
    target->release();
}

void GEScheduler::unscheduleUpdateForTarget(GEObject* target) {
    if (!target) {
        return;
    }
    UpdateRecord* record = nullptr;
    HASH_FIND_PTR(m_hashForUpdates, &target, record);
    if (!record) {
        return;
    }
    // The lock covers the whole of update(), timers included, so a removal asked for by any
    // callback waits for the sweep at the end. Until then the entry stays linked, is skipped, and
    // still holds its target.
    if (m_updateHashLocked) {
        record->entry->markedForDeletion = true;
        m_entriesMarked = true;
    } else {
        removeUpdateEntry(record->entry);
    }
}

// Timers -------------------------------------------------------------------------------------

void GEScheduler::scheduleSelector(SEL_SCHEDULE selector, GEObject* target, float interval, bool paused,
                                   unsigned int repeat, float delay) {
    if (!selector || !target) {
        return;
    }
    TimerRecord* record = nullptr;
    HASH_FIND_PTR(m_hashForTimers, &target, record);
    if (!record) {
        record = new TimerRecord();
        record->target = target;
        record->timerIndex = 0;
        record->currentTimer = nullptr;
        record->currentTimerSalvaged = false;
        record->paused = paused;
        record->timers.reserve(10);
        // One reference per record, however many timers the target gets.
        target->retain();
        HASH_ADD_PTR(m_hashForTimers, target, record);
    }

    for (GETimer* timer : record->timers) {
        if (timer->getSelector() == selector) {
            // Elapsed time, repeat count and delay stay as they were. A timer past its delay with
            // 1.0 elapsed whose interval drops from 2.0 to 0.5 is therefore due at its next
            // update.
            timer->setInterval(interval);
            return;
        }
    }

    GETimer* timer = new GETimer();
    timer->initWithTarget(target, selector, interval, repeat, delay);
    // A timer with a finite repeat count needs this pointer to unschedule itself after its last
    // call.
    timer->setScheduler(this);
    record->timers.push_back(timer); // the creation reference belongs to the record
}

void GEScheduler::removeTimerRecord(TimerRecord* record, bool releaseTargetNow) {
    GEObject* target = record->target;
    // Everything needed later is moved into locals and the record is unlinked before any release,
    // so code running from a destructor no longer finds it. The timers go before the target
    // because they point to it without retaining it.
    std::vector<GETimer*> timers;
    timers.swap(record->timers);
    HASH_DEL(m_hashForTimers, record);
    delete record;
    for (GETimer* timer : timers) {
        timer->release();
    }
    if (releaseTargetNow) {
        target->release();
    } else {
        m_pendingReleases.push_back(target);
    }
}

void GEScheduler::unscheduleSelector(SEL_SCHEDULE selector, GEObject* target) {
    if (!selector || !target) {
        return;
    }
    TimerRecord* record = nullptr;
    HASH_FIND_PTR(m_hashForTimers, &target, record);
    if (!record) {
        return;
    }
    for (size_t i = 0; i < record->timers.size(); ++i) {
        if (record->timers[i]->getSelector() == selector) {
            // This may delete the record along with its last timer, so the loop must not touch it
            // again. One match is enough, since scheduleSelector keeps a single timer per
            // selector.
            removeTimerAt(record, i);
            return;
        }
    }
}

void GEScheduler::unscheduleTimer(GETimer* timer) {
    GEObject* target = timer ? timer->getTarget() : nullptr;
    if (!target) {
        return;
    }
    TimerRecord* record = nullptr;
    HASH_FIND_PTR(m_hashForTimers, &target, record);
    if (!record) {
        return;
    }
    // Searched by pointer, not by selector. Not finding it is a normal case: the callback may have
    // unscheduled the timer before its final count was checked.
    auto found = std::find(record->timers.begin(), record->timers.end(), timer);
    if (found != record->timers.end()) {
        removeTimerAt(record, static_cast<size_t>(found - record->timers.begin()));
    }
}

void GEScheduler::removeTimerAt(TimerRecord* record, size_t index) {
    GETimer* timer = record->timers[index];
    if (timer == record->currentTimer && !record->currentTimerSalvaged) {
        // The timer is inside its own call: keep it alive until the call returns.
        timer->retain();
        record->currentTimerSalvaged = true;
    }
    record->timers.erase(record->timers.begin() + static_cast<long>(index));
    // Keeps the running loop from skipping the timer that moved into the freed index.
    if (record->timerIndex >= static_cast<int>(index)) {
        // With timers A, B, C and B running at index 1, removing A or B lowers the index to 0 and
        // the loop's increment then reaches C at 1. Removing C changes nothing. When the first
        // timer removes itself the index becomes -1, so it has to be signed.
        record->timerIndex -= 1;
    }
    timer->release();

    if (record->timers.empty()) {
        // update() still reads this record after the callback returns, so it is only flagged here
        // and removed there.
        if (record == m_currentTarget) {
            m_currentTargetSalvaged = true;
        } else {
            removeTimerRecord(record, true);
        }
    }
}

void GEScheduler::unscheduleAllSelectorsForTarget(GEObject* target) {
    if (!target) {
        return;
    }
    TimerRecord* record = nullptr;
    HASH_FIND_PTR(m_hashForTimers, &target, record);
    if (record) {
        GETimer* current = record->currentTimer;
        if (current && !record->currentTimerSalvaged &&
            std::find(record->timers.begin(), record->timers.end(), current) != record->timers.end()) {
            // Same rule as in removeTimerAt: this reference is given back by update() once the
            // timer's call has returned.
            current->retain();
            record->currentTimerSalvaged = true;
        }
        if (record == m_currentTarget) {
            // The record being run stays until the end of its turn.
            std::vector<GETimer*> timers;
            // The emptied vector also ends the timer loop in update(), which compares its index
            // with the current size.
            timers.swap(record->timers);
            for (GETimer* timer : timers) {
                timer->release();
            }
            m_currentTargetSalvaged = true;
        } else {
            removeTimerRecord(record, true);
        }
    }
    // Per-frame updates live in their own table, so they are dropped separately, even for a target
    // without timers.
    unscheduleUpdateForTarget(target);
}

void GEScheduler::unscheduleAllSelectorsWithMinPriority(int minPriority) {
    // The targets are collected first: unscheduling one may release objects whose destructors
    // unschedule others, so no table is walked while it changes.
    std::vector<GEObject*> targets;
    for (TimerRecord* record = m_hashForTimers; record; record = static_cast<TimerRecord*>(record->hh.next)) {
        targets.push_back(record->target);
    }
    // The extra references keep every collected pointer valid until the last loop, even if
    // unscheduling one target drops the scheduler's reference to another.
    for (GEObject* target : targets) {
        target->retain();
    }
    for (GEObject* target : targets) {
        unscheduleAllSelectorsForTarget(target);
    }
    for (GEObject* target : targets) {
        target->release();
    }

    targets.clear();
    // Whole lists are skipped by sign. A minimum of -5 takes -3 but leaves -10 and takes all of
    // the zero and positive lists; a minimum of 1 looks only at the positive list.
    if (minPriority < 0) {
        for (UpdateEntry* entry = m_updatesNegList; entry; entry = entry->next) {
            if (entry->priority >= minPriority) {
                targets.push_back(entry->target);
            }
        }
    }
    if (minPriority <= 0) {
        for (UpdateEntry* entry = m_updates0List; entry; entry = entry->next) {
            targets.push_back(entry->target);
        }
    }
    for (UpdateEntry* entry = m_updatesPosList; entry; entry = entry->next) {
        if (entry->priority >= minPriority) {
            targets.push_back(entry->target);
        }
    }
    for (GEObject* target : targets) {
        target->retain();
    }
    for (GEObject* target : targets) {
        unscheduleUpdateForTarget(target);
    }
    for (GEObject* target : targets) {
        target->release();
    }
}

// Pausing ------------------------------------------------------------------------------------

void GEScheduler::pauseTarget(GEObject* target) {
    setTargetPaused(target, true);
}

void GEScheduler::resumeTarget(GEObject* target) {
    setTargetPaused(target, false);
}

void GEScheduler::setTargetPaused(GEObject* target, bool paused) {
    if (!target) {
        return;
    }
    // The flag is stored in the registrations themselves. A target with neither a timer nor an
    // update has nowhere to keep it, so pausing it has no effect on what is scheduled later.
    TimerRecord* timers = nullptr;
    HASH_FIND_PTR(m_hashForTimers, &target, timers);
    if (timers) {
        timers->paused = paused;
    }
    UpdateRecord* update = nullptr;
    HASH_FIND_PTR(m_hashForUpdates, &target, update);
    if (update) {
        update->entry->paused = paused;
    }
}

bool GEScheduler::isTargetPaused(GEObject* target) {
    if (!target) {
        return false;
    }
    TimerRecord* timers = nullptr;
    HASH_FIND_PTR(m_hashForTimers, &target, timers);
    // The timer record answers first and the update entry is asked only when there is none. The
    // two flags can differ if the registrations were made with different paused arguments.
    if (timers) {
        return timers->paused;
    }
    UpdateRecord* update = nullptr;
    HASH_FIND_PTR(m_hashForUpdates, &target, update);
    return update && update->entry->paused;
}

// The frame step -----------------------------------------------------------------------------

void GEScheduler::update(float dt) {
    m_updateHashLocked = true;
    if (m_timeScale != 1.0f) {
        dt *= m_timeScale;
    }

    // Per-frame updates. Entries are only marked for deletion while locked, so the successor
    // fetched before a call is still in the list after it.
    UpdateEntry** lists[] = {&m_updatesNegList, &m_updates0List, &m_updatesPosList};
    for (UpdateEntry** list : lists) {
        UpdateEntry* entry = *list;
        while (entry) {
            // An entry that the last one of a list appends behind itself is not reached until the
            // next frame, while one added to a list further on still runs in this frame.
            UpdateEntry* next = entry->next;
            if (!entry->paused && !entry->markedForDeletion) {
                entry->target->update(dt);
            }
            entry = next;
        }
    }

    // Timers, record by record in order of insertion.
    TimerRecord* record = m_hashForTimers;
    while (record) {
        m_currentTarget = record;
        m_currentTargetSalvaged = false;
        // Checked once per turn: a callback that pauses its own target does not hold back the
        // target's remaining timers in this frame.
        if (!record->paused) {
            // Index and size are read afresh on each pass because callbacks can add and remove
            // timers. A timer added during its target's turn is reached in the same loop, where
            // its first update only starts its clock.
            for (record->timerIndex = 0; record->timerIndex < static_cast<int>(record->timers.size());
                 ++record->timerIndex) {
                record->currentTimer = record->timers[static_cast<size_t>(record->timerIndex)];
                record->currentTimerSalvaged = false;
                record->currentTimer->update(dt);
                // Gives back the reference taken when the timer was removed during its own call,
                // which may destroy it; the pointer is cleared right after.
                if (record->currentTimerSalvaged) {
                    record->currentTimer->release();
                }
                record->currentTimer = nullptr;
            }
        }
        // Read only after the callbacks, since they may have freed the record that followed or
        // added a new one.
        TimerRecord* next = static_cast<TimerRecord*>(record->hh.next);
        // The flag alone is not enough: a callback can unschedule the last timer and then schedule
        // another, which goes into this same record and keeps it in use.
        if (m_currentTargetSalvaged && record->timers.empty()) {
            // The target is released after the walk: its destructor might otherwise free `next`.
            removeTimerRecord(record, false);
        }
        record = next;
    }

    // Entries unscheduled during the walk.
    if (m_entriesMarked) {
        // Reset before the sweep, with the lock still held: a destructor run by a release can then
        // only mark further entries, so the saved successor stays linked, and the flag it sets
        // again brings the next frame's sweep.
        m_entriesMarked = false;
        for (UpdateEntry** list : lists) {
            UpdateEntry* entry = nullptr;
            UpdateEntry* tmp = nullptr;
            DL_FOREACH_SAFE(*list, entry, tmp) {
                if (entry->markedForDeletion) {
                    removeUpdateEntry(entry);
                }
            }
        }
    }

    // Unlocked before the pending targets are released, so that destructors running from there
    // remove their registrations at once instead of marking them.
    m_updateHashLocked = false;
    m_currentTarget = nullptr;
    releasePendingTargets();
}

} // namespace ge
