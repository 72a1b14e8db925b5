#pragma once
// LaterFrame: the way the platform stand-ins answer: a call queued now runs on the main thread in a
// later frame of the director's scheduler, as a phone's service would call back after the user acted.
// Nothing blocks and nothing runs on another thread. The queue is process-wide and holds plain
// functions; a service whose state may have moved on checks it when its call runs.

#include <functional>

namespace services {

// Queues `call` for the scheduler's next timer pass (the first pass after the one that starts the
// timer); calls queued together run in the order they were queued.
void runInLaterFrame(std::function<void()> call);
// Runs every queued call now, in order, including calls they queue meanwhile; for hosts without a
// running director.
void runLaterFrameCalls();
// The number of calls waiting.
int pendingLaterFrameCalls();

} // namespace services
