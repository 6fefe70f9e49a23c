#pragma once
// The main thread's queue of work handed over by other threads. The work is
// handed over under a standard mutex and the main thread is woken through an
// event descriptor it watches, so no Qt object crosses threads: whatever the
// work captured reaches the main thread in a way every thread checker sees.
#include <functional>

namespace MainThreadQueue {

// Queues the work for the main thread and returns. Without an application
// object there is no main thread serving events: the work then runs in place.
void Post(std::function<void()> work);
// Runs the queued work, in order, when called on the main thread.
void Serve();
// Readies the main thread's wake-up; called on the main thread (also done on
// the first use there).
void Prepare();

} // namespace MainThreadQueue
