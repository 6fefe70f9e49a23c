/*
 * Starts detached threads for one-off work and carries work from other threads to the main one.
 * StartWorker fills a shared request, whose thread passes through WorkerBody, PerformThread and
 * SignalFinished; RunWait waits on that request, while Run lets it go at once. In the other
 * direction HandOver posts an item to MainThreadQueue, and Execute runs it and wakes a blocked
 * caller. A blocking hand-over therefore returns only after the main thread has served its queue.
 */
#include "core/Thread_Functions.h"

#include "core/Hooks.h"
#include "core/MainThreadQueue.h"
#include "core/SignalStack.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Work handed to the main thread. Place names the handler that reports an
// exception of the work; without one the exception goes back to the caller.
struct THandOver
{
    TThreadProcedure Work;
    const char *Place = nullptr;
    std::exception_ptr Error;
    bool Done = false;
    std::mutex Lock;
    std::condition_variable Finished;
};

void Report(const char *place, std::exception_ptr error)
{
    Hooks::ExceptionDetails(QStringLiteral("DebugThread: ") + QLatin1String(place));
    Hooks::ExceptionThrow(error);
}

void Execute(THandOver &item)
{
    TThreadProcedure work;
    {
        // Taken out of the item, so what the work captured is released when Execute returns, not
        // when the last holder drops the item.
        std::lock_guard lock(item.Lock);
        work.swap(item.Work);
    }
    std::exception_ptr error;
    try {
        if (work)
            work();
    } catch (...) {
        error = std::current_exception();
    }
    // A reported error is cleared, so the caller blocked in HandOver returns normally; without a
    // Place it stays in Error and is rethrown there.
    if (error && item.Place) {
        Report(item.Place, error);
        error = nullptr;
    }
    std::lock_guard lock(item.Lock);
    item.Error = error;
    item.Done = true;
    item.Finished.notify_all();
}

// Runs the work on the main thread; blocks until it has run unless Blocking is
// false.
void HandOver(const TThreadProcedure &work, const char *place, bool blocking)
{
    auto item = std::make_shared<THandOver>();
    item->Work = work;
    item->Place = place;
    MainThreadQueue::Post([item] { Execute(*item); });
    if (!blocking)
        return;
    std::unique_lock lock(item->Lock);
    item->Finished.wait(lock, [&] { return item->Done; });
    if (item->Error)
        std::rethrow_exception(item->Error);
}

// What a starting call shares with its worker; it lives until both let go, so
// a worker may finish after a caller that did not wait has long returned.
struct TWorkerRequest
{
    TThreadProcedure AProc;
    TNotifyEvent AOnFinshedEvent;
    bool ASynchronized = false;
    int ADelayMs = 0;
    TThreadPriority APriority = TThreadPriority::tpNormal;

    std::mutex Lock;
    std::condition_variable Finished;
    bool Done = false;
    // The loop on the stack of WaitServing, null while nobody serves events for this request;
    // guarded by Lock.
    QEventLoop *Waiter = nullptr;
};

// Main-thread waits now serving events; goes above 1 when an event served by one wait calls
// RunWait again.
std::atomic<int> gRunWaitDepth{0};

// A direct AProc that throws skips the finish handler. A synchronized one does not: Synchronize
// has already reported the exception on the main thread and returns normally here.
void PerformThread(TWorkerRequest &request)
{
    try {
        if (request.ASynchronized)
            TThreadUtil::Synchronize(request.AProc);
        else if (request.AProc)
            request.AProc();
        if (request.AOnFinshedEvent) {
            const TNotifyEvent finished = request.AOnFinshedEvent;
            TThreadUtil::Synchronize([finished] { finished(nullptr); });
        }
    } catch (...) {
        Report("TThreadUtil.PerformThread", std::current_exception());
    }
}

void SignalFinished(const std::shared_ptr<TWorkerRequest> &request)
{
    bool waiting;
    {
        std::lock_guard lock(request->Lock);
        request->Done = true;
        request->Finished.notify_all();
        // Read in the same locked section that sets Done: either the loop is already registered
        // and must be told to quit, or WaitServing will find Done and never start it.
        waiting = request->Waiter != nullptr;
    }
    // Quitting goes through the queue because quit() has no effect on a loop that has not entered
    // exec() yet. Waiter is checked again there, since the wait may have ended meanwhile.
    if (waiting)
        MainThreadQueue::Post([request] {
            std::lock_guard lock(request->Lock);
            if (request->Waiter)
                request->Waiter->quit();
        });
}

void WorkerBody(const std::shared_ptr<TWorkerRequest> &request)
{
    try {
        Hooks::ExceptionThreadName(QStringLiteral("ThreadUtil.AnonymousThread"));
        if (request->APriority != TThreadPriority::tpNormal)
            TSysUtil::ApplyThreadPriority(TSysUtil::CurrentThreadId(), request->APriority);
        if (request->ADelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(request->ADelayMs));
        PerformThread(*request);
    } catch (...) {
        Report("TThreadUtil.PerformThread", std::current_exception());
    }
    // Outside the try block, so a failed work releases the waiting RunWait too.
    SignalFinished(request);
    try {
        Hooks::ExceptionThreadName(QString());
    } catch (...) {
        // Nothing may leave a thread's body.
    }
}

std::shared_ptr<TWorkerRequest> StartWorker(const TThreadProcedure &proc, bool synchronized,
                                            int delay, const TNotifyEvent &finished,
                                            TThreadPriority priority)
{
    // Filled completely before the thread starts, which lets the worker read these fields without
    // Lock.
    auto request = std::make_shared<TWorkerRequest>();
    request->AProc = proc;
    request->AOnFinshedEvent = finished;
    request->ASynchronized = synchronized;
    request->ADelayMs = delay;
    request->APriority = priority;
    StartProgramThread("ThreadUtil.Worker", [request] { WorkerBody(request); }).detach();
    return request;
}

// Serves the main thread's events until the worker has finished. The loop may
// also be left by the application quitting (which ends every loop at once);
// events are then served one batch at a time.
void WaitServing(TWorkerRequest &request)
{
    QEventLoop loop;
    {
        std::lock_guard lock(request.Lock);
        if (request.Done)
            return;
        request.Waiter = &loop;
    }
    ++gRunWaitDepth;
    auto isDone = [&] {
        std::lock_guard lock(request.Lock);
        return request.Done;
    };
    while (!isDone()) {
        loop.exec();
        // Reached when the loop ended before the worker did; WaitForMoreEvents sleeps until
        // something arrives instead of spinning.
        if (!isDone())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    --gRunWaitDepth;
    // Must precede the destruction of loop: a quit still in the queue then finds null.
    std::lock_guard lock(request.Lock);
    request.Waiter = nullptr;
}

void WaitBlocking(TWorkerRequest &request)
{
    std::unique_lock lock(request.Lock);
    request.Finished.wait(lock, [&] { return request.Done; });
}

} // namespace

void TThreadUtil::Run(const TThreadProcedure &AProc, bool Synchronized, int Delay,
                      const TNotifyEvent &AOnFinshedEvent, TThreadPriority APriority)
{
    StartWorker(AProc, Synchronized, Delay, AOnFinshedEvent, APriority);
}

void TThreadUtil::RunMain(const TThreadProcedure &AProc, int Delay,
                          const TNotifyEvent &AOnFinshedEvent, TThreadPriority APriority)
{
    Run(AProc, true, Delay, AOnFinshedEvent, APriority);
}

// On the main thread events are served meanwhile, because the work may itself need the main thread
// and plain blocking would deadlock. Other event handlers can thus run during the call. An
// exception of the work is reported, not passed to the caller.
void TThreadUtil::RunWait(const TThreadProcedure &AProc, TThreadPriority APriority)
{
    const auto request = StartWorker(AProc, false, 0, {}, APriority);
    if (IsMainThread() && QCoreApplication::instance())
        WaitServing(*request);
    else
        WaitBlocking(*request);
}

// On the main thread an exception reaches the caller; from another thread it is reported and the
// caller carries on.
void TThreadUtil::Synchronize(const TThreadProcedure &AProc)
{
    if (IsMainThread()) {
        if (AProc)
            AProc();
        return;
    }
    HandOver(AProc, "TThreadUtil.Synchronize", true);
}

// Called on the main thread, the method runs at once, before Queue returns, not after pending
// events.
void TThreadUtil::Queue(const TThreadMethod &AMethod)
{
    if (IsMainThread()) {
        try {
            if (AMethod)
                AMethod();
        } catch (...) {
            Report("TThreadUtil.Queue", std::current_exception());
        }
        return;
    }
    HandOver(AMethod, "TThreadUtil.Queue", false);
}

void TThreadUtil::SynchronizePassingBack(const TThreadProcedure &AProc)
{
    if (IsMainThread()) {
        if (AProc)
            AProc();
        return;
    }
    // The null place makes HandOver rethrow the exception in the calling thread.
    HandOver(AProc, nullptr, true);
}

bool TThreadUtil::IsMainThread()
{
    return TSysUtil::IsMainThread();
}

int TThreadUtil::RunWaitDepth()
{
    return gRunWaitDepth.load();
}

// For main-thread code that waits without an event loop, as ~TWorkerThread does while a tick may
// be waiting to run here.
void TThreadUtil::ServeHandOvers()
{
    MainThreadQueue::Serve();
}
