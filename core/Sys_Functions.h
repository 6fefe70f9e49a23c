#pragma once
// The program's window on the operating system, and the waits that keep the
// user interface live while the main thread waits. Every operation is a static
// member; the little state there is (the ProcessMessages counter and the wait
// cursor's depth) is process-wide.
#include <QRect>
#include <QString>

#include <QtGlobal>

#include <functional>
#include <mutex>

class QWindow;

using TDateTime = double;

// Priorities of worker threads and of the process.
enum class TThreadPriority
{
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical
};

// The stored environments a variable can be read from. On this platform both
// the user's and the machine's environment are the process environment.
enum class TRegRootKey
{
    HKEY_CLASSES_ROOT,
    HKEY_CURRENT_USER,
    HKEY_LOCAL_MACHINE,
    HKEY_USERS
};

// Answers true to stop waiting.
using TSysWaitProc = std::function<bool()>;

// The wait cursor's nesting depth, guarded by its lock.
class TSysWaitState
{
public:
    std::mutex CS;
    int WaitCount = 0;
    // Whether the override cursor is currently set (main thread only).
    bool CursorShown = false;
};

class TSysUtil
{
public:
    // Waiting and the user interface.

    // Serves the main thread's events on every Interval-th call made anywhere on
    // the main thread; off the main thread, or with 0, does nothing.
    static void ProcessMessages(int Interval = 1);
    // Sleeps DelayMSec in steps of at most 20 ms, serving events between the
    // steps on the main thread.
    static void Wait(int DelayMSec);
    // Polls WaitProc every 100 ms until it answers true or 10 s have passed.
    // DelayMSec is not used; it is kept for the callers that pass it.
    static void WaitFor(const TSysWaitProc &WaitProc, int DelayMSec);
    // One nesting level of the wait cursor; callable from any thread.
    static void SetWait();
    static void ReleaseWait();
    // The wait cursor's current nesting depth.
    static int WaitCount();
    static bool IsMainThread();
    // The local date and time in whole milliseconds since 30 December 1899.
    static qint64 GetTimeMSec();

    // System queries.

    // A variable of the stored environment (here: the process environment); a
    // root other than the user's or the machine's answers DefaultValue.
    static QString EnvironmentVariable(TRegRootKey ARootKey, const QString &VariableName,
                                       const QString &DefaultValue = QString());
    static QString EnvironmentVariable(const QString &VariableName,
                                       const QString &DefaultValue = QString());
    // The executable search path, its folders separated by ':'.
    static QString SystemPath();
    // Ends the process at once; no destructor and no exit handler runs.
    [[noreturn]] static void ExitProcess(int ExitCode);
    // When the running program file was linked, in local time; 0 when unknown.
    static TDateTime GetAppBuildTime();
    // "major.minor.patch.build" of a shared library from its versioned file
    // name (links followed); "Unknown" when it carries none.
    static QString GetDLLVersion(const QString &FileName);
    // The operating system's name and version, e.g.
    // "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64) 64bit".
    static QString GetOSVersion();
    // The name of the user running the process; raises an Exception when it
    // cannot be read.
    static QString GetWindowsUserName();
    // The available area of the screen the window is on; nullptr or a window
    // without a screen gives the primary screen's; an empty rectangle when
    // there is no screen at all.
    static QRect GetWorkAreaRect(const QWindow *Window = nullptr);
    // True when the application's palette is dark (light text on dark windows).
    static bool IsDarkStyle();
    static bool IsWindowsVistaOrLater() { return true; }

    // Processors: masks over processors 0..63, one bit per processor.
    static quint32 GetProcessors(bool ForProcess);
    // Restricts the process to its first Number processors; raises
    // "Wrong processors count." for more than the system has.
    static void SetProcessors(quint32 Number);
    static QString GetProcessAffinity();
    static void SetProcessAffinity(const QString &StringMask);
    // Sets the calling thread's scheduling priority (niceness).
    static void SetProcessPriority(TThreadPriority Priority);

    // The pure halves of the processor queries, on a given mask.
    static quint32 ProcessorsOfMask(quint64 Mask);
    static QString AffinityTextOfMask(quint64 Mask);
    static quint64 MaskOfAffinityText(const QString &StringMask);
    // Applies a priority to one thread (its kernel id); failures are ignored.
    static void ApplyThreadPriority(qint64 ThreadId, TThreadPriority Priority);
    // The kernel id of the calling thread.
    static qint64 CurrentThreadId();

private:
    static void ServeMessages();
    static void ApplyWaitCursor();
};
