/*
 * Turns PulseAudio's threaded main loop into blocking calls: the caller waits while callbacks on
 * the loop's thread set flags and signal it. After a successful start the caller holds the lock
 * until the destructor, and only a wait lets go of it, which is when callbacks can run. One timer
 * covers connecting and every later Run, so they share the same allowance.
 */
#include "platform/pulse/PulseConnection.h"

#include <algorithm>

TPulseConnection::TPulseConnection(int TimeoutMs)
{
    FLoop = pa_threaded_mainloop_new();
    if (!FLoop)
        return;
    pa_mainloop_api *Api = pa_threaded_mainloop_get_api(FLoop);
    FContext = pa_context_new(Api, "Tallyvox Pro");
    if (!FContext)
        return;
    pa_context_set_state_callback(FContext, OnContextState, this);
    if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(FLoop) < 0)
        return;
    pa_threaded_mainloop_lock(FLoop);
    FLocked = true;
    timeval Deadline{};
    pa_timeval_add(pa_gettimeofday(&Deadline),
                   static_cast<pa_usec_t>(std::max(TimeoutMs, 0)) * PA_USEC_PER_MSEC);
    FTimer = Api->time_new(Api, &Deadline, OnTimeOut, this);
    for (;;) {
        // Read before the first wait: the state may have settled before the lock was taken, and
        // that signal is not repeated.
        const pa_context_state_t State = pa_context_get_state(FContext);
        if (State == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(State) || FTimedOut)
            break;
        pa_threaded_mainloop_wait(FLoop);
    }
}

TPulseConnection::~TPulseConnection()
{
    if (FContext) {
        if (FTimer)
            pa_threaded_mainloop_get_api(FLoop)->time_free(FTimer);
        pa_context_set_state_callback(FContext, nullptr, nullptr);
        pa_context_disconnect(FContext);
        if (FLocked) {
            // Stopping waits for the loop's thread, which needs the lock to finish, so the lock
            // goes first.
            pa_threaded_mainloop_unlock(FLoop);
            pa_threaded_mainloop_stop(FLoop);
        }
        pa_context_unref(FContext);
    }
    if (FLoop)
        pa_threaded_mainloop_free(FLoop);
}

bool TPulseConnection::Ready() const
{
    return FContext && pa_context_get_state(FContext) == PA_CONTEXT_READY;
}

bool TPulseConnection::Run(pa_operation *Operation)
{
    if (!Operation)
        return false;
    // The operation has already been started, but its callback cannot run before the wait releases
    // the lock, so this reset loses no answer.
    FDone = false;
    FSuccess = true;
    while (!FDone && !FTimedOut)
        pa_threaded_mainloop_wait(FLoop);
    // Cancelling keeps a late answer from reaching the caller's data after it is gone.
    if (!FDone)
        pa_operation_cancel(Operation);
    pa_operation_unref(Operation);
    return FDone && FSuccess;
}

void TPulseConnection::Finish(bool Success)
{
    FDone = true;
    FSuccess = Success;
    Signal();
}

bool TPulseConnection::ListEnd(int Eol)
{
    if (Eol == 0)
        return false;
    Finish(Eol > 0);
    return true;
}

void TPulseConnection::OnSuccess(pa_context *, int Success, void *User)
{
    static_cast<TPulseConnection *>(User)->Finish(Success != 0);
}

void TPulseConnection::OnContextState(pa_context *, void *User)
{
    static_cast<TPulseConnection *>(User)->Signal();
}

void TPulseConnection::OnTimeOut(pa_mainloop_api *, pa_time_event *, const struct timeval *,
                                 void *User)
{
    auto *Connection = static_cast<TPulseConnection *>(User);
    Connection->FTimedOut = true;
    Connection->Signal();
}

void TPulseConnection::Signal()
{
    pa_threaded_mainloop_signal(FLoop, 0);
}
