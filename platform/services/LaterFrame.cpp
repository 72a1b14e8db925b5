/*
 * Keeps a process-wide queue of functions and empties it from a timer on the director's scheduler.
 * Queuing a call also schedules the timer, whose fire() runs the same drain that a host can call
 * directly. Without a scheduler the calls wait for that direct drain.
 */
#include "LaterFrame.h"

#include "base/GEObject.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScheduler.h"

#include <deque>

namespace services {

namespace {

std::deque<std::function<void()>>& queue() {
    static std::deque<std::function<void()>> calls;
    return calls;
}

class LaterFrameTimer : public ge::GEObject {
public:
    void fire(float) { runLaterFrameCalls(); }
};

LaterFrameTimer* timer() {
    static auto* target = new LaterFrameTimer();
    return target;
}

} // namespace

void runInLaterFrame(std::function<void()> call) {
    queue().push_back(std::move(call));
    ge::GEScheduler* scheduler = ge::GEDirector::sharedDirector()->getScheduler();
    if (scheduler != nullptr) {
        scheduler->scheduleSelector(static_cast<ge::SEL_SCHEDULE>(&LaterFrameTimer::fire), timer(), 0.0f, false, 0);
    }
}

void runLaterFrameCalls() {
    // Taken one at a time: a call may queue another, which runs in this pass too.
    while (!queue().empty()) {
        // Taken off the queue before it runs, so the call can queue others or drain the queue
        // itself without being run twice.
        std::function<void()> call = std::move(queue().front());
        queue().pop_front();
        call();
    }
}

int pendingLaterFrameCalls() {
    return static_cast<int>(queue().size());
}

} // namespace services
