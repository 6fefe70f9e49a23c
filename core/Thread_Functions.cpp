#include "core/Thread_Functions.h"

#include "core/Hooks.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Work waiting for the main thread. Place names the handler that reports an
// exception of the work; without one the exception goes back to the caller.
struct THandOver
{
    TThreadProcedure Work;
    const char *Place = nullptr;
    std::exception_ptr Error;
    bool Done = false;
};

// The main thread's queue of hand-overs. It is our own (guarded by a standard
// mutex) rather than Qt's queued calls carrying the work, so that whatever the
// work captured is handed over under a lock every tool can see; Qt only gets a
// wake-up call.
class THandOverQueue
{
public:
    static THandOverQueue &Instance()
    {
        static THandOverQueue queue;
        return queue;
    }

    void Post(const std::shared_ptr<THandOver> &item)
    {
        bool wake;
        {
            std::lock_guard lock(FLock);
            FItems.push_back(item);
            wake = !FWakePending;
            FWakePending = true;
        }
        if (wake)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { Instance().Serve(); }, Qt::QueuedConnection);
    }

    void WaitFor(const THandOver &item)
    {
        std::unique_lock lock(FLock);
        FDone.wait(lock, [&] { return item.Done; });
    }

    void Serve()
    {
        for (;;) {
            std::shared_ptr<THandOver> item;
            {
                std::lock_guard lock(FLock);
                if (FItems.empty()) {
                    FWakePending = false;
                    return;
                }
                item = std::move(FItems.front());
                FItems.pop_front();
            }
            Execute(*item);
        }
    }

    void Execute(THandOver &item)
    {
        TThreadProcedure work;
        {
            std::lock_guard lock(FLock);
            work.swap(item.Work);
        }
        std::exception_ptr error;
        try {
            if (work)
                work();
        } catch (...) {
            error = std::current_exception();
        }
        if (error && item.Place) {
            Report(item.Place, error);
            error = nullptr;
        }
        {
            std::lock_guard lock(FLock);
            item.Error = error;
            item.Done = true;
        }
        FDone.notify_all();
    }

    static void Report(const char *place, std::exception_ptr error)
    {
        Hooks::ExceptionDetails(QStringLiteral("DebugThread: ") + QLatin1String(place));
        Hooks::ExceptionThrow(error);
    }

private:
    std::mutex FLock;
    std::condition_variable FDone;
    std::deque<std::shared_ptr<THandOver>> FItems;
    bool FWakePending = false;
};

// Runs the work on the main thread; blocks until it has run unless Blocking is
// false. Without an application object there is no main-thread queue to serve
// it, so it runs in place.
void HandOver(const TThreadProcedure &work, const char *place, bool blocking)
{
    auto item = std::make_shared<THandOver>();
    item->Work = work;
    item->Place = place;
    THandOverQueue &queue = THandOverQueue::Instance();
    if (!QCoreApplication::instance()) {
        queue.Execute(*item);
    } else {
        queue.Post(item);
        if (!blocking)
            return;
        queue.WaitFor(*item);
    }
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
    QEventLoop *Waiter = nullptr;
};

std::atomic<int> gRunWaitDepth{0};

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
        THandOverQueue::Report("TThreadUtil.PerformThread", std::current_exception());
    }
}

void SignalFinished(TWorkerRequest &request)
{
    std::lock_guard lock(request.Lock);
    request.Done = true;
    if (request.Waiter)
        QMetaObject::invokeMethod(request.Waiter, &QEventLoop::quit, Qt::QueuedConnection);
    request.Finished.notify_all();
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
        THandOverQueue::Report("TThreadUtil.PerformThread", std::current_exception());
    }
    SignalFinished(*request);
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
    auto request = std::make_shared<TWorkerRequest>();
    request->AProc = proc;
    request->AOnFinshedEvent = finished;
    request->ASynchronized = synchronized;
    request->ADelayMs = delay;
    request->APriority = priority;
    std::thread([request] { WorkerBody(request); }).detach();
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
        if (!isDone())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    --gRunWaitDepth;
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

void TThreadUtil::RunWait(const TThreadProcedure &AProc, TThreadPriority APriority)
{
    const auto request = StartWorker(AProc, false, 0, {}, APriority);
    if (IsMainThread() && QCoreApplication::instance())
        WaitServing(*request);
    else
        WaitBlocking(*request);
}

void TThreadUtil::Synchronize(const TThreadProcedure &AProc)
{
    if (IsMainThread()) {
        if (AProc)
            AProc();
        return;
    }
    HandOver(AProc, "TThreadUtil.Synchronize", true);
}

void TThreadUtil::Queue(const TThreadMethod &AMethod)
{
    if (IsMainThread()) {
        try {
            if (AMethod)
                AMethod();
        } catch (...) {
            THandOverQueue::Report("TThreadUtil.Queue", std::current_exception());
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

void TThreadUtil::ServeHandOvers()
{
    if (IsMainThread())
        THandOverQueue::Instance().Serve();
}
