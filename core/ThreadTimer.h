#pragma once
// The program's own timer: a named periodic callback that ticks on a thread of
// its own, or hands every tick to the main thread. Every timer is registered
// process-wide so that all of them can be stopped when the program ends.
#include "core/Thread_Functions.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The thread of one timer. Its state is shared with the thread's body, so the
// thread may finish a tick on its own when its timer is freed from that tick.
class TWorkerThread
{
public:
    TWorkerThread(std::function<void()> ACallBack, const QString &ATimerName, bool AUseMainThread,
                  bool ANoDebug);
    // Clears the callback so that no further tick reaches the timer, ends the
    // thread and waits for a running tick, unless called from inside that tick.
    ~TWorkerThread();
    TWorkerThread(const TWorkerThread &) = delete;
    TWorkerThread &operator=(const TWorkerThread &) = delete;

    // Stops ticking; an interval under way ends without a tick.
    void DoPause();
    // Resumes ticking, one full interval after the last pause.
    void DoStart();
    QString GetTimerName() const;

    int Interval() const;
    void SetInterval(int AInterval);
    bool UseMainThread() const;
    void SetUseMainThread(bool AUseMainThread);
    TThreadPriority Priority() const;
    void SetPriority(TThreadPriority APriority);

    struct TState;

private:
    std::shared_ptr<TState> FState;
    std::thread FThread;
};

class TThreadTimer : public QObject
{
public:
    // A stopped timer; ANoDebug keeps its name and its errors away from the
    // error reporting.
    TThreadTimer(const QString &ATimerName, bool AUseMainThread, int AInterval,
                 const TNotifyEvent &AOnTimer, bool ANoDebug = false);
    // Safe while a tick runs: waits for it, unless called from inside it.
    ~TThreadTimer() override;

    void Start() { SetEnabled(true); }
    void Stop() { SetEnabled(false); }
    // The next tick comes one full interval from now.
    void Restart();
    // Runs the work on the main thread and returns when it has run; its
    // exception reaches the caller. For handlers ticking on the timer's thread.
    static void Synchronize(const TThreadMethod &AMethod);

    bool AllowZero() const { return FAllowZero; }
    void SetAllowZero(bool Value) { FAllowZero = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    int Interval() const;
    // A new interval starts anew from now; the same one changes nothing.
    void SetInterval(int Value);
    TThreadPriority ThreadPriority() const;
    void SetThreadPriority(TThreadPriority Value);
    bool UseMainThread() const;
    void SetUseMainThread(bool Value);
    bool NoDebug() const { return FNoDebug; }
    void SetNoDebug(bool Value) { FNoDebug = Value; }
    // The handler may be changed while the timer ticks on its own thread.
    TNotifyEvent OnTimer() const;
    void SetOnTimer(const TNotifyEvent &Value);
    const QString &TimerName() const { return FTimerName; }

private:
    void DoTimer();
    bool IntervalMayRun() const;

    std::atomic<bool> FAllowZero{false};
    std::atomic<bool> FEnabled{false};
    std::atomic<bool> FNoDebug{false};
    mutable std::mutex FHandlerLock;
    TNotifyEvent FOnTimer;
    QString FTimerName;
    std::unique_ptr<TWorkerThread> FTimerThread;
};

// An owning list of timers with one common switch.
class TThreadTimers
{
public:
    TThreadTimers() = default;
    ~TThreadTimers();
    TThreadTimers(const TThreadTimers &) = delete;
    TThreadTimers &operator=(const TThreadTimers &) = delete;

    // A new timer owned by the list.
    TThreadTimer *NewTimer(const QString &ATimerName, bool UseMainThread, int Interval,
                           const TNotifyEvent &OnTimer, bool ANoDebug = false);
    bool Enabled() const { return FEnabled; }
    // Switches every timer of the list, in order.
    void SetEnabled(bool Value);
    int Count() const { return int(FItems.size()); }
    TThreadTimer *Items(int Index) const { return FItems.at(size_t(Index)).get(); }

    // Disables every existing timer, the newest first; errors are ignored.
    // Also runs when the program ends.
    static void StopAllTimers();

private:
    std::vector<std::unique_ptr<TThreadTimer>> FItems;
    bool FEnabled = false;
};
