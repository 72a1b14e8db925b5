#pragma once
// The scheduler runs everything that happens by time: per-frame updates ordered by priority, and
// selector timers that call a member function when their interval has passed. The director owns
// the one scheduler and steps it once per frame. Every registration retains its target until it is
// unscheduled; timers are owned by the scheduler.

#include "base/GEChunkPool.h"
#include "base/GEObject.h"

#include <uthash.h>

#include <climits>
#include <vector>

namespace ge {

class GEScheduler;

// SEL_SCHEDULE (base/GEObject.h): a member function of a GEObject taking the elapsed time.
#define schedule_selector(_SELECTOR) (static_cast<ge::SEL_SCHEDULE>(&_SELECTOR))

// The repeat count that never stops a timer.
constexpr unsigned int kGERepeatForever = 0xfffffffeu;

// One scheduled selector of one target. The target is not retained by the timer (the scheduler's
// record for the target holds it).
class GETimer : public GEObject {
public:
    GETimer();

    // A timer calling `selector` on `target` every `seconds` (0: every frame), forever.
    static GETimer* create(GEObject* target, SEL_SCHEDULE selector, float seconds = 0.0f);
    bool initWithTarget(GEObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat, float delay);

    float getInterval() const { return m_interval; }
    void setInterval(float interval) { m_interval = interval; }
    SEL_SCHEDULE getSelector() const { return m_selector; }
    GEObject* getTarget() const { return m_target; }

    // The scheduler a finished timer unschedules itself from (not retained); null for a timer that
    // no scheduler holds.
    void setScheduler(GEScheduler* scheduler) { m_scheduler = scheduler; }

    // Advances the timer by dt and calls the selector when it is due. The first update after
    // scheduling only starts the clock.
    void update(float dt) override;

private:
    SEL_SCHEDULE m_selector = nullptr;
    float m_interval = 0.0f;
    GEObject* m_target = nullptr;
    float m_elapsed = -1.0f;
    bool m_runForever = false;
    bool m_useDelay = false;
    unsigned int m_timesExecuted = 0;
    unsigned int m_repeat = 0;
    float m_delay = 0.0f;
    GEScheduler* m_scheduler = nullptr;
};

class GEScheduler : public GEObject {
public:
    GEScheduler();
    ~GEScheduler() override;

    float getTimeScale() const { return m_timeScale; }
    // Every frame's dt is multiplied by the time scale (1 leaves it as it is).
    void setTimeScale(float timeScale) { m_timeScale = timeScale; }

    // Steps every per-frame update in priority order, then every timer. Callbacks may schedule and
    // unschedule anything, themselves included.
    void update(float dt) override;

    // Schedules `selector` on `target` every `interval` seconds; it runs repeat + 1 times (forever
    // with kGERepeatForever), the first time after `delay` when delay > 0. Scheduling a selector the
    // target already has only changes its interval. `paused` applies only to a target new to the
    // timer table.
    void scheduleSelector(SEL_SCHEDULE selector, GEObject* target, float interval, bool paused,
                          unsigned int repeat = kGERepeatForever, float delay = 0.0f);
    void unscheduleSelector(SEL_SCHEDULE selector, GEObject* target);
    // Unschedules this very timer: nothing when it is no longer scheduled, even when its target has
    // another timer of the same selector by now (a finished timer whose callback scheduled its
    // selector afresh leaves the new timer in place).
    void unscheduleTimer(GETimer* timer);

    // Calls target->update(dt) every frame; lower priorities run first, equal priorities in order of
    // registration. A target already registered keeps its first registration.
    void scheduleUpdateForTarget(GEObject* target, int priority, bool paused);
    void unscheduleUpdateForTarget(GEObject* target);

    void unscheduleAllSelectorsForTarget(GEObject* target);
    // Unschedules every timer and every per-frame update whose priority is at least `minPriority`.
    void unscheduleAllSelectorsWithMinPriority(int minPriority);
    void unscheduleAll() { unscheduleAllSelectorsWithMinPriority(INT_MIN); }

    // A paused target keeps its registrations but is skipped.
    void pauseTarget(GEObject* target);
    void resumeTarget(GEObject* target);
    bool isTargetPaused(GEObject* target);

private:
    struct UpdateEntry {
        UpdateEntry* prev;
        UpdateEntry* next;
        GEObject* target;
        int priority;
        bool paused;
        bool markedForDeletion;
    };
    struct UpdateRecord {
        UpdateEntry** list;
        UpdateEntry* entry;
        GEObject* target;
        UT_hash_handle hh;
    };
    struct TimerRecord {
        std::vector<GETimer*> timers; // each retained
        GEObject* target;
        int timerIndex;
        GETimer* currentTimer;
        bool currentTimerSalvaged;
        bool paused;
        UT_hash_handle hh;
    };

    // Update entries come from a pool, so that the per-frame walk reads a few contiguous cache lines
    // instead of entries scattered over the heap between the objects.
    UpdateEntry* newUpdateEntry(GEObject* target, int priority, bool paused);
    void appendUpdateIn(UpdateEntry** list, GEObject* target, bool paused);
    void insertUpdateByPriority(UpdateEntry** list, GEObject* target, int priority, bool paused);
    void addUpdateRecord(UpdateEntry** list, UpdateEntry* entry, GEObject* target);
    void removeUpdateEntry(UpdateEntry* entry);
    void setTargetPaused(GEObject* target, bool paused);
    // Unlinks and frees the record, releasing its timers and then its target (now, or after the walk
    // of `update` when `releaseTargetNow` is false).
    void removeTimerRecord(TimerRecord* record, bool releaseTargetNow);
    // Takes timer `index` out of `record` (kept alive while it runs), and the record with its last timer.
    void removeTimerAt(TimerRecord* record, size_t index);
    void releasePendingTargets();

    float m_timeScale = 1.0f;
    UpdateEntry* m_updatesNegList = nullptr;
    UpdateEntry* m_updates0List = nullptr;
    UpdateEntry* m_updatesPosList = nullptr;
    UpdateRecord* m_hashForUpdates = nullptr;
    GEChunkPool<UpdateEntry> m_entryPool;
    // Whether an entry was marked for deletion during this frame's walk: the walk that removes them
    // runs only then.
    bool m_entriesMarked = false;
    TimerRecord* m_hashForTimers = nullptr;
    TimerRecord* m_currentTarget = nullptr;
    bool m_currentTargetSalvaged = false;
    bool m_updateHashLocked = false;
    // Targets of timer records removed at the end of their turn in `update`: released once the walk
    // is over, so that a destructor running from a release never frees the record the walk goes on with.
    std::vector<GEObject*> m_pendingReleases;
};

} // namespace ge
