#include "core/ThreadTimer.h"

#include "core/Hooks.h"
#include "core/SignalStack.h"

#include <QDebug>
#include <QList>
#include <QTime>

#include <chrono>
#include <condition_variable>
#include <mutex>

// What the timer and its thread share. The two "events" of the thread are the
// flags PauseSet (set while the timer runs) and SleepSet (cuts an interval
// short), both guarded by Lock and signalled through Wake.
struct TWorkerThread::TState
{
    std::mutex Lock;
    std::condition_variable Wake;
    bool PauseSet = false;
    bool SleepSet = false;
    bool Terminated = false;
    bool Finished = false;
    // Set while a tick handed to the main thread runs there.
    bool MainTickRunning = false;
    std::function<void()> CallBack;

    std::atomic<int> Interval{0};
    std::atomic<bool> UseMainThread{false};
    std::atomic<TThreadPriority> Priority{TThreadPriority::tpNormal};
    std::atomic<qint64> ThreadId{0};
    bool NoDebug = false;
    QString TimerName;

    QString Name() const
    {
        return TimerName.isEmpty() ? QStringLiteral("ThreadTimer.WorkerThread") : TimerName;
    }
};

namespace {

using TState = TWorkerThread::TState;

enum class TPass
{
    Tick,
    Skip,
    End
};

// Waits until the timer runs; false when the thread is to end.
bool WaitUntilRunning(TState &state)
{
    std::unique_lock lock(state.Lock);
    state.Wake.wait(lock, [&] { return state.PauseSet || state.Terminated; });
    return !state.Terminated && state.CallBack;
}

// Sleeps one interval; a pause or the end cuts it short without a tick.
TPass SleepInterval(TState &state, std::function<void()> &callBack)
{
    std::unique_lock lock(state.Lock);
    const int interval = state.Interval;
    if (interval > 0) {
        const bool cut = state.Wake.wait_for(lock, std::chrono::milliseconds(interval),
                                             [&] { return state.SleepSet || state.Terminated; });
        if (cut && !state.Terminated) {
            state.SleepSet = false;
            return TPass::Skip;
        }
    }
    if (state.Terminated || !state.CallBack)
        return TPass::End;
    callBack = state.CallBack;
    return TPass::Tick;
}

// A main-thread tick; the timer may have been freed while it waited, so the
// callback is taken afresh.
void MainThreadTick(const std::shared_ptr<TState> &state)
{
    std::function<void()> callBack;
    {
        std::lock_guard lock(state->Lock);
        if (!state->CallBack)
            return;
        callBack = state->CallBack;
        state->MainTickRunning = true;
    }
    struct TReset
    {
        TState &State;
        ~TReset()
        {
            std::lock_guard lock(State.Lock);
            State.MainTickRunning = false;
        }
    } reset{*state};
    callBack();
}

void Tick(const std::shared_ptr<TState> &state, const std::function<void()> &callBack)
{
    try {
        if (state->UseMainThread)
            TThreadUtil::SynchronizePassingBack([state] { MainThreadTick(state); });
        else
            callBack();
    } catch (...) {
        if (!state->NoDebug && Hooks::ExceptionIsActive()) {
            Hooks::ExceptionDetails(QStringLiteral("DebugTimer: ") + state->Name());
            Hooks::ExceptionThrow(std::current_exception());
        }
    }
}

void NameThread(const TState &state, const QString &name)
{
    if (!state.NoDebug)
        Hooks::ExceptionTimerName(name);
}

void WorkerBody(const std::shared_ptr<TState> &state)
{
    state->ThreadId = TSysUtil::CurrentThreadId();
    if (state->Priority != TThreadPriority::tpNormal)
        TSysUtil::ApplyThreadPriority(state->ThreadId, state->Priority);
    try {
        while (WaitUntilRunning(*state)) {
            NameThread(*state, state->Name());
            std::function<void()> callBack;
            const TPass pass = SleepInterval(*state, callBack);
            if (pass == TPass::Tick)
                Tick(state, callBack);
            NameThread(*state, QString());
            if (pass == TPass::End)
                break;
        }
    } catch (...) {
        // Only the naming hooks could raise here; nothing may leave the thread.
    }
    {
        std::lock_guard lock(state->Lock);
        state->Finished = true;
    }
    state->Wake.notify_all();
}

// Every existing timer, in order of creation.
struct TTimerRegistry
{
    std::mutex Lock;
    QList<TThreadTimer *> Timers;

    void StopAll()
    {
        std::lock_guard lock(Lock);
        for (qsizetype i = Timers.size() - 1; i >= 0; --i) {
            try {
                Timers.at(i)->SetEnabled(false);
            } catch (...) {
                // Stopping goes on with the next timer.
            }
        }
    }

    // The program is ending: whatever timer still exists stops ticking.
    ~TTimerRegistry() { StopAll(); }
};

TTimerRegistry &Registry()
{
    static TTimerRegistry registry;
    return registry;
}

} // namespace

TWorkerThread::TWorkerThread(std::function<void()> ACallBack, const QString &ATimerName,
                             bool AUseMainThread, bool ANoDebug)
    : FState(std::make_shared<TState>())
{
    FState->CallBack = std::move(ACallBack);
    FState->TimerName = ATimerName;
    FState->UseMainThread = AUseMainThread;
    FState->NoDebug = ANoDebug;
    DoPause();
    FThread = StartProgramThread("ThreadTimer", [state = FState] { WorkerBody(state); });
}

TWorkerThread::~TWorkerThread()
{
    {
        std::lock_guard lock(FState->Lock);
        FState->CallBack = nullptr;
        FState->Terminated = true;
        FState->PauseSet = true;
        FState->SleepSet = true;
    }
    FState->Wake.notify_all();
    bool insideTick = std::this_thread::get_id() == FThread.get_id();
    if (TThreadUtil::IsMainThread()) {
        std::lock_guard lock(FState->Lock);
        insideTick = insideTick || FState->MainTickRunning;
    }
    if (insideTick) {
        // The tick finishes on its own; the thread then ends with it.
        FThread.detach();
        return;
    }
    if (TThreadUtil::IsMainThread()) {
        // A running tick may be waiting for the main thread: serve it meanwhile.
        std::unique_lock lock(FState->Lock);
        while (!FState->Finished) {
            lock.unlock();
            TThreadUtil::ServeHandOvers();
            lock.lock();
            FState->Wake.wait_for(lock, std::chrono::milliseconds(5),
                                  [&] { return FState->Finished; });
        }
    }
    FThread.join();
}

// Both notify under the lock: the moment it is released, a tick may free the
// timer and with it this object.
void TWorkerThread::DoPause()
{
    std::lock_guard lock(FState->Lock);
    FState->PauseSet = false;
    FState->SleepSet = true;
    FState->Wake.notify_all();
}

void TWorkerThread::DoStart()
{
    std::lock_guard lock(FState->Lock);
    FState->PauseSet = true;
    FState->Wake.notify_all();
}

QString TWorkerThread::GetTimerName() const
{
    return FState->Name();
}

int TWorkerThread::Interval() const
{
    return FState->Interval;
}
void TWorkerThread::SetInterval(int AInterval)
{
    FState->Interval = AInterval;
}
bool TWorkerThread::UseMainThread() const
{
    return FState->UseMainThread;
}
void TWorkerThread::SetUseMainThread(bool AUseMainThread)
{
    FState->UseMainThread = AUseMainThread;
}
TThreadPriority TWorkerThread::Priority() const
{
    return FState->Priority;
}

void TWorkerThread::SetPriority(TThreadPriority APriority)
{
    FState->Priority = APriority;
    if (const qint64 thread = FState->ThreadId)
        TSysUtil::ApplyThreadPriority(thread, APriority);
}

TThreadTimer::TThreadTimer(const QString &ATimerName, bool AUseMainThread, int AInterval,
                           const TNotifyEvent &AOnTimer, bool ANoDebug)
    : FOnTimer(AOnTimer), FTimerName(ATimerName),
      FTimerThread(std::make_unique<TWorkerThread>([this] { DoTimer(); }, ATimerName,
                                                   AUseMainThread, ANoDebug))
{
    FTimerThread->SetInterval(AInterval);
    TTimerRegistry &registry = Registry();
    std::lock_guard lock(registry.Lock);
    registry.Timers << this;
}

TThreadTimer::~TThreadTimer()
{
    {
        TTimerRegistry &registry = Registry();
        std::lock_guard lock(registry.Lock);
        registry.Timers.removeOne(this);
    }
    // The worker goes with the members (first, being declared last): a tick
    // still under way may use the rest of the timer until then.
}

// The tick routine; after the handler it touches nothing of the timer, since
// the handler may have freed it.
void TThreadTimer::DoTimer()
{
    if (!FEnabled) {
        // A tick already under way when the timer was stopped.
        qDebug().noquote() << QTime::currentTime().toString(QStringLiteral("mm:ss.zzz")) +
                                  FTimerThread->GetTimerName() + QStringLiteral(" DoTimer False");
        FTimerThread->DoPause();
        return;
    }
    if (const TNotifyEvent handler = OnTimer())
        handler(this);
}

void TThreadTimer::Restart()
{
    SetEnabled(false);
    SetEnabled(true);
}

void TThreadTimer::Synchronize(const TThreadMethod &AMethod)
{
    TThreadUtil::SynchronizePassingBack(AMethod);
}

bool TThreadTimer::IntervalMayRun() const
{
    const int interval = Interval();
    return interval > 0 || (interval == 0 && FAllowZero);
}

void TThreadTimer::SetEnabled(bool Value)
{
    if (FEnabled.exchange(Value) == Value)
        return;
    if (!Value)
        FTimerThread->DoPause();
    else if (IntervalMayRun())
        FTimerThread->DoStart();
}

int TThreadTimer::Interval() const
{
    return FTimerThread->Interval();
}

void TThreadTimer::SetInterval(int Value)
{
    if (Value == Interval())
        return;
    const bool enabled = Enabled();
    SetEnabled(false);
    FTimerThread->SetInterval(Value);
    SetEnabled(enabled);
}

TThreadPriority TThreadTimer::ThreadPriority() const
{
    return FTimerThread->Priority();
}
void TThreadTimer::SetThreadPriority(TThreadPriority Value)
{
    FTimerThread->SetPriority(Value);
}
bool TThreadTimer::UseMainThread() const
{
    return FTimerThread->UseMainThread();
}
void TThreadTimer::SetUseMainThread(bool Value)
{
    FTimerThread->SetUseMainThread(Value);
}

TNotifyEvent TThreadTimer::OnTimer() const
{
    std::lock_guard lock(FHandlerLock);
    return FOnTimer;
}

void TThreadTimer::SetOnTimer(const TNotifyEvent &Value)
{
    std::lock_guard lock(FHandlerLock);
    FOnTimer = Value;
}

TThreadTimers::~TThreadTimers() = default;

TThreadTimer *TThreadTimers::NewTimer(const QString &ATimerName, bool UseMainThread, int Interval,
                                      const TNotifyEvent &OnTimer, bool ANoDebug)
{
    FItems.push_back(
        std::make_unique<TThreadTimer>(ATimerName, UseMainThread, Interval, OnTimer, ANoDebug));
    return FItems.back().get();
}

void TThreadTimers::SetEnabled(bool Value)
{
    FEnabled = Value;
    for (const auto &timer : FItems)
        timer->SetEnabled(Value);
}

void TThreadTimers::StopAllTimers()
{
    Registry().StopAll();
}
