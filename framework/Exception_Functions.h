#pragma once
// The one process-wide error handler. Every exception that reaches it becomes a
// report text that is appended to the error log and, when asked, shown in the
// error window. Worker threads, timers and file searches hand their exceptions
// to it (through the error sink of core/Hooks.h) with a detail line; it also
// drives the crash-report component (ExceptionEureka7.h).
//
// Reports may come from any thread at once: the pending details and call
// stack are kept per thread, and gathering, writing and clearing a report run
// under one lock, so no report takes another thread's lines.
#include "core/FormatSettings.h"
#include "core/Sets.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <mutex>

class QObject;
class QWidget;

enum class TExceptionDebugLevel
{
    edlTimer,  // thread timers pass their names to the crash-report component
    edlThread, // worker threads pass theirs
};
using TExceptionDebugLevelSet = TSet<TExceptionDebugLevel>;

// Facts about the program, fixed when the error handler is created.
struct TAppInfo
{
    TDateTime ExeCreateTime = 0; // link time of the program file; 0 when unknown
    QString ExeName;             // full path of the program file
    QString ExeVersion;          // "a.b.c.build"; empty without a version
    QString ModuleName;          // the program file's name without its folder
    QString OSVersion;
};

// The input of one report.
struct TExceptionInfo
{
    QString ExceptionCallStack;
    QString ExceptionClass;
    QString ExceptionDetails;
    QString ExceptionMessage;
};

// What the error handler needs of the error window. The window registers
// itself, so that the handler's logic builds and runs without widgets.
struct TErrorWindowHooks
{
    // Open error windows; readable from any thread.
    int (*OpenCount)() = nullptr;
    // Hands the opening of a window to the main thread and returns at once.
    void (*Execute)(QWidget *AOwner, const QString &ExceptionMessage, const QString &DetailsData,
                    bool ShowDetails) = nullptr;
};

class TExceptionUtil
{
public:
    // Installs the error window (empty hooks: reports open no window).
    static void RegisterErrorWindow(const TErrorWindowHooks &Hooks);

    // ExeName and Args (the process's arguments after the program) decide the
    // log folder, the program facts and the command-line switches "Debug",
    // "DebugTimers" and "DebugThreads". Installs itself as the error sink.
    TExceptionUtil(const QString &ExeName, const QStringList &Args);
    ~TExceptionUtil();
    TExceptionUtil(const TExceptionUtil &) = delete;
    TExceptionUtil &operator=(const TExceptionUtil &) = delete;

    TAppInfo AppInfo;
    // Opens the program's debug settings; the error window's Settings button
    // calls it. Set and read on the main thread.
    std::function<void(QObject *Sender)> OnDebugSettings;

    // When true, reports are logged but no error window opens.
    bool IsForceLog() const { return FIsForceLog.load(); }
    void SetIsForceLog(bool Value) { FIsForceLog.store(Value); }
    // When true, the error window opens on its details view.
    bool IsShowDetails() const { return FIsShowDetails.load(); }
    void SetIsShowDetails(bool Value) { FIsShowDetails.store(Value); }
    TExceptionDebugLevelSet DebugLevel() const;
    void SetDebugLevel(const TExceptionDebugLevelSet &Value);
    // The folder of the error log; the settings object points it to the data
    // folder once that is known.
    QString LogFolder() const;
    void SetLogFolder(const QString &Folder);
    // Where the log goes when its folder cannot be written: the common
    // application-data folder of the program by default.
    QString FallbackLogFolder() const;
    void SetFallbackLogFolder(const QString &Folder);

    // One more line for the calling thread's next report (empty: nothing).
    void Details(const QString &ExtraDetails);
    // A call stack for the calling thread's next report, used once.
    void SetCallStack(const QString &CallStack);
    // Switches the crash-report component on or off and installs the handler
    // of the application's exception event.
    void Enable(bool NewActive);
    void Disable();
    bool IsActive() const;
    // Whether an error window is open.
    bool IsShowing() const;
    QString GetLogFileName() const;

    // Logs the report of E and, with AShowDialog, opens the error window over
    // AOwner (none: the main window). Never raises.
    void Show(QWidget *AOwner, std::exception_ptr E, bool AShowDialog) noexcept;
    void Log(std::exception_ptr E) noexcept;
    // From a worker's or timer's exception handler: while an error window is
    // open only logs; otherwise the application's exception handling takes it.
    void Throw(std::exception_ptr E) noexcept;
    void ThreadName(const QString &Name);
    void TimerName(const QString &Name);
    // The handler of the application's exception event.
    static void HandleException(QObject *Sender, std::exception_ptr E);

    QString BuildReportText(const TExceptionInfo &Info) const;
    void WriteReport(QWidget *AOwner, const TExceptionInfo &Info, bool AShowDialog);
    // The whole command line of the process, as shown in reports.
    QString CommandLine() const { return FCommandLine; }
    // The class name and message of an exception as reports show them.
    static void Describe(std::exception_ptr E, QString &ClassName, QString &Message);
    // The call stack without its repeated line nearest the end (ignoring case).
    static QString DropRepeatedLine(const QString &CallStack);

    // The clock of the reports' date lines (local time); replaceable for tests.
    std::function<TDateTime()> Clock;

    // Held while a report is appended to the log. A report that cannot have it
    // within the wait (another report hangs or crashed inside it, or this
    // thread is already inside one) is appended without it.
    std::timed_mutex &ReportLock() { return FReportLock; }
    std::chrono::milliseconds ReportLockWait() const { return FReportLockWait.load(); }
    void SetReportLockWait(std::chrono::milliseconds Value) { FReportLockWait.store(Value); }

private:
    void FillAppInfo(const QString &ExeName);
    void UpdateCrashReport();
    bool AppendToLog(const QStringList &Lines);
    QString LogFileIn(const QString &Folder) const;

    std::atomic<bool> FIsForceLog{false};
    std::atomic<bool> FIsShowDetails{false};
    mutable std::mutex FStateLock;
    TExceptionDebugLevelSet FDebugLevel;
    QString FLogFolder;
    QString FFallbackLogFolder;
    QString FCommandLine;
    std::timed_mutex FReportLock;
    std::atomic<std::chrono::milliseconds> FReportLockWait{std::chrono::seconds(5)};
};

// The program's error handler: the newest one alive, else one made from the
// running process on first use and never freed (so exceptions raised while the
// program shuts down are still reported).
TExceptionUtil &ExceptionUtil();
