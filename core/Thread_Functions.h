#pragma once
// The one way work moves off the main thread and back onto it. Every worker is
// a short-lived thread of its own; nothing is pooled. Exceptions of background
// work never travel back to the code that started it: they are handed to the
// error reporting with a "DebugThread: " detail line naming the place.
#include "core/Sys_Functions.h"

#include <QObject>

#include <functional>

// Work without arguments: a bound method or a callable that captures its state.
using TThreadMethod = std::function<void()>;
using TThreadProcedure = std::function<void()>;
// A notification taking its sender (may be null).
using TNotifyEvent = std::function<void(QObject *Sender)>;

class TThreadUtil
{
public:
    // Starts a worker for the work and returns at once. Synchronized runs the
    // work itself on the main thread; Delay (ms) is slept on the worker first;
    // AOnFinshedEvent runs on the main thread, with a null sender, after work
    // that did not raise on the worker.
    static void Run(const TThreadProcedure &AProc, bool Synchronized = false, int Delay = 0,
                    const TNotifyEvent &AOnFinshedEvent = {},
                    TThreadPriority APriority = TThreadPriority::tpNormal);
    // Run with Synchronized: after Delay ms the work runs on the main thread.
    static void RunMain(const TThreadProcedure &AProc, int Delay = 0,
                        const TNotifyEvent &AOnFinshedEvent = {},
                        TThreadPriority APriority = TThreadPriority::tpNormal);
    // Runs the work on a worker and returns when it has finished. On the main
    // thread the events keep being served meanwhile (so Synchronize and Queue of
    // the worker run, and so may the user's commands: see RunWaitDepth); on any
    // other thread it just waits.
    static void RunWait(const TThreadProcedure &AProc,
                        TThreadPriority APriority = TThreadPriority::tpNormal);
    // Runs the work on the main thread and returns when it has run. On the main
    // thread it runs in place and its exception reaches the caller; from any
    // other thread an exception is reported on the main thread and not passed back.
    static void Synchronize(const TThreadProcedure &AProc);
    // Hands the work to the main thread and returns; on the main thread it runs
    // at once. An exception is reported and goes no further.
    static void Queue(const TThreadMethod &AMethod);
    static bool IsMainThread();

    // How many RunWait calls on the main thread are serving events right now.
    // A command that must not start while a wait serves events (the user's
    // clicks are served during it) refuses when this is above 0.
    static int RunWaitDepth();

    // Runs the work on the main thread and blocks until it has run, passing its
    // exception back to the caller (the platform's own blocking hand-over).
    static void SynchronizePassingBack(const TThreadProcedure &AProc);
    // Runs the hand-overs waiting for the main thread, on the main thread.
    // For code that has to wait on the main thread for a worker that may itself
    // be waiting for the main thread.
    static void ServeHandOvers();
};
