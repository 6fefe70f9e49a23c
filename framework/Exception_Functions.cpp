/*
 * Collects what is known about an exception, appends it to a log file and may then open an error
 * window. Reports meet in Show(): Log() calls it without a window, and Throw() either logs or
 * hands over to TApplicationEvents, where Enable() has registered HandleException(). Show() uses
 * up the details and stack gathered by the same thread, and WriteReport() does the output. The
 * constructor connects the object to the crash handlers and to core/Hooks.h, whose sinks find the
 * current instance through ExceptionUtil(). FStateLock guards the folders and the debug level,
 * FReportLock the writing.
 */
#include "framework/Exception_Functions.h"

#include "BuildInfo.h"
#include "core/Exception.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Sys_Functions.h"
#include "core/Type_Functions.h"
#include "framework/AppEvents.h"
#include "framework/CrashHandlers.h"
#include "framework/ExceptionEureka7.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cxxabi.h>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const QString kReportTime = QStringLiteral("dd.mm.yyyy hh:nn:ss");
constexpr int kSeparatorLength = 80;

// What the calling thread has gathered for its next report.
struct TPendingReport
{
    QStringList ExtraDetails;
    QString CallStack;
    // True while this thread writes to the log. An error raised during that write then takes the
    // raw path and does not wait for a lock its own thread holds.
    bool InReport = false;
};

// One instance per thread, so gathering needs no lock and details of different threads do not mix.
TPendingReport &Pending()
{
    thread_local TPendingReport pending;
    return pending;
}

std::atomic<TExceptionUtil *> gCurrent{nullptr};
// Both window hooks are null until RegisterErrorWindow() supplies them; reports are then written
// without a window.
std::atomic<int (*)()> gWindowCount{nullptr};
std::atomic<decltype(TErrorWindowHooks::Execute)> gWindowExecute{nullptr};

// The error sink of core/Hooks.h.
void SinkDetails(const QString &Detail)
{
    ExceptionUtil().Details(Detail);
}
void SinkThrow(std::exception_ptr Error)
{
    ExceptionUtil().Throw(Error);
}
void SinkThreadName(const QString &Name)
{
    ExceptionUtil().ThreadName(Name);
}
void SinkTimerName(const QString &Name)
{
    ExceptionUtil().TimerName(Name);
}
bool SinkActive()
{
    return ExceptionUtil().IsActive();
}

// The report of an exception that ends the process; false when it happened
// inside a report of this thread (the crash handler then writes its own).
bool TerminateReport(std::exception_ptr Error)
{
    if (Pending().InReport)
        return false;
    ExceptionUtil().Log(Error);
    return true;
}

// Turns "St13runtime_error" into "std::runtime_error". The buffer comes from malloc and must go
// back through free(), after QString has copied it; on failure it is null, which free() accepts,
// and the raw name is used.
QString Demangle(const char *name)
{
    int status = 0;
    char *text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString result = QString::fromUtf8(status == 0 && text ? text : name);
    std::free(text);
    return result;
}

// The folder is usable when a file can be created in it.
bool CanWriteIn(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Creating a real file also detects a read-only mount, which permission bits would not show.
    // The process id keeps two running programs from using the same probe.
    QFile probe(QDir(folder).filePath(QStringLiteral(".write-test-") +
                                      QString::number(QCoreApplication::applicationPid())));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

QString DefaultDataFolder()
{
    return TFileUtil::AddSlash(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/Orvalis/") + QStringLiteral(TALLYVOX_FULL_NAME));
}

QString JoinCommandLine(const QString &exeName, const QStringList &args)
{
    QStringList parts{TFileUtil::AddQuotes(exeName, true)};
    for (const QString &arg : args)
        parts << TFileUtil::AddQuotes(arg, true);
    return parts.join(u' ');
}

} // namespace

// The order matters. The folders and AppInfo come first because UpdateCrashReport() builds the log
// name and the report tail from them, and the terminate report is set before the crash handlers
// are installed.
TExceptionUtil::TExceptionUtil(const QString &ExeName, const QStringList &Args)
{
    FCommandLine = JoinCommandLine(ExeName, Args);
    FFallbackLogFolder = DefaultDataFolder();
    const QString programFolder = TFileUtil::GetFolder(ExeName);
    FLogFolder = CanWriteIn(programFolder) ? programFolder : FFallbackLogFolder;
    FillAppInfo(ExeName);
    // Published before the steps below, so that an ExceptionUtil() call made by one of them finds
    // this object. Otherwise it could enter the static initialization that is still running.
    gCurrent.store(this);
    TException7::Initialize();
    const auto has = [&Args](const char *name) {
        return TFileUtil::HasParam(QLatin1String(name), Args);
    };
    // Either of the two special switches turns the reporting on as well, without "Debug" being
    // given.
    Enable(has("Debug") || has("DebugTimers") || has("DebugThreads"));
    if (has("DebugTimers"))
        SetDebugLevel({TExceptionDebugLevel::edlTimer});
    if (has("DebugThreads"))
        SetDebugLevel({TExceptionDebugLevel::edlThread});
    UpdateCrashReport();
    TCrashHandlers::SetTerminateReport(&TerminateReport);
    TCrashHandlers::Install();
    Hooks::SetErrorSink(&SinkDetails, &SinkThrow);
    Hooks::SetThreadNaming(&SinkThreadName, &SinkTimerName);
    Hooks::SetErrorActive(&SinkActive);
}

TExceptionUtil::~TExceptionUtil()
{
    TExceptionUtil *self = this;
    // Succeeds only for the instance that is still current. An older one, replaced by a newer,
    // must not take away the hooks the newer one relies on.
    if (gCurrent.compare_exchange_strong(self, nullptr)) {
        Hooks::SetErrorSink(nullptr, nullptr);
        Hooks::SetThreadNaming(nullptr, nullptr);
        Hooks::SetErrorActive(nullptr);
        TApplicationEvents::SetOnException(nullptr);
    }
}

void TExceptionUtil::FillAppInfo(const QString &ExeName)
{
    AppInfo.ExeName = ExeName;
    AppInfo.ModuleName = TFileUtil::GetFileName(ExeName);
    AppInfo.ExeVersion = TFileUtil::ExeVersion(true);
    AppInfo.ExeCreateTime = TSysUtil::GetAppBuildTime();
    AppInfo.OSVersion = TSysUtil::GetOSVersion();
}

// The crash handlers cannot build texts themselves: they get the log file and
// the last lines of every report ready made.
void TExceptionUtil::UpdateCrashReport()
{
    TCrashHandlers::SetLogFile(GetLogFileName());
    // Empty info leaves out the message, details and stack blocks, so four lines remain: DEBUG,
    // EXE, CMD and OS. The first is cut because it tells a state that can change after this call.
    const QStringList tail = BuildReportText({}).split(kLineBreak);
    TCrashHandlers::SetReportTail(tail.mid(1).join(kLineBreak)); // without "DEBUG: "
}

TExceptionDebugLevelSet TExceptionUtil::DebugLevel() const
{
    std::lock_guard lock(FStateLock);
    return FDebugLevel;
}

void TExceptionUtil::SetDebugLevel(const TExceptionDebugLevelSet &Value)
{
    std::lock_guard lock(FStateLock);
    FDebugLevel = Value;
}

QString TExceptionUtil::LogFolder() const
{
    std::lock_guard lock(FStateLock);
    return FLogFolder;
}

void TExceptionUtil::SetLogFolder(const QString &Folder)
{
    {
        // The inner block ends the lock before UpdateCrashReport(), which takes FStateLock again
        // through LogFolder().
        std::lock_guard lock(FStateLock);
        FLogFolder = Folder;
    }
    UpdateCrashReport();
}

QString TExceptionUtil::FallbackLogFolder() const
{
    std::lock_guard lock(FStateLock);
    return FFallbackLogFolder;
}

void TExceptionUtil::SetFallbackLogFolder(const QString &Folder)
{
    std::lock_guard lock(FStateLock);
    FFallbackLogFolder = Folder;
}

// Texts add up until the next report of this thread, where Show() joins them with line breaks.
void TExceptionUtil::Details(const QString &ExtraDetails)
{
    if (!ExtraDetails.isEmpty())
        Pending().ExtraDetails << ExtraDetails;
}

// Replaces an earlier stack. A non-empty one takes precedence over the recorded stack in Show().
void TExceptionUtil::SetCallStack(const QString &CallStack)
{
    Pending().CallStack = CallStack;
}

void TExceptionUtil::Enable(bool NewActive)
{
    TException7::SetState(NewActive);
    // Registered even when NewActive is false: exceptions are still reported then, but
    // GetCallStack() returns no recorded stack.
    TApplicationEvents::SetOnException(&TExceptionUtil::HandleException);
}

void TExceptionUtil::Disable()
{
    TException7::SetState(false);
}

bool TExceptionUtil::IsActive() const
{
    return TException7::GetState();
}

bool TExceptionUtil::IsShowing() const
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // registers new hooks in between.
    const auto count = gWindowCount.load();
    return count && count() > 0;
}

void TExceptionUtil::RegisterErrorWindow(const TErrorWindowHooks &Hooks)
{
    gWindowCount.store(Hooks.OpenCount);
    gWindowExecute.store(Hooks.Execute);
}

QString TExceptionUtil::GetLogFileName() const
{
    return LogFileIn(LogFolder());
}

QString TExceptionUtil::LogFileIn(const QString &Folder) const
{
    // An empty folder gives a bare file name, which the system resolves against the working
    // directory.
    const QString prefix = Folder.isEmpty() ? QString() : TFileUtil::AddSlash(Folder);
    return prefix + TFileUtil::SetExt(AppInfo.ModuleName, QStringLiteral("-error.log"));
}

// Rethrows the exception to learn its type, so E must not be null; Show() checks that. A thrown
// int ends in the last branch with the class "int" and an empty message.
void TExceptionUtil::Describe(std::exception_ptr E, QString &ClassName, QString &Message)
{
    try {
        std::rethrow_exception(E);
    } catch (const Exception &e) {
        ClassName = e.ClassName();
        Message = e.Message();
    } catch (const std::exception &e) {
        ClassName = Demangle(typeid(e).name());
        Message = QString::fromUtf8(e.what());
    } catch (...) {
        const std::type_info *type = E.__cxa_exception_type();
        ClassName = type ? Demangle(type->name()) : QString();
        Message.clear();
    }
}

// Searches from the end and removes one line at most, the lower of the last equal pair: A, B, B,
// C, C becomes A, B, B, C. Without such a pair the text is returned untouched.
QString TExceptionUtil::DropRepeatedLine(const QString &CallStack)
{
    QStringList lines;
    TStringsTypeHelper::SetText(lines, CallStack);
    for (qsizetype i = lines.size() - 1; i > 0; --i) {
        if (lines.at(i).compare(lines.at(i - 1), Qt::CaseInsensitive) == 0) {
            lines.removeAt(i);
            return TStringsTypeHelper::Text(lines);
        }
    }
    return CallStack;
}

void TExceptionUtil::Show(QWidget *AOwner, std::exception_ptr E, bool AShowDialog) noexcept
{
    if (!E)
        return;
    TPendingReport &pending = Pending();
    try {
        TExceptionInfo info;
        Describe(E, info.ExceptionClass, info.ExceptionMessage);
        info.ExceptionDetails = pending.ExtraDetails.join(kLineBreak);
        info.ExceptionCallStack = pending.CallStack;
        // Emptied before the report is written, so a nested report on this thread does not repeat
        // them. The second clearing at the end covers a failure above and whatever was gathered
        // during the report.
        pending.ExtraDetails.clear();
        pending.CallStack.clear();
        if (info.ExceptionCallStack.isEmpty())
            info.ExceptionCallStack = DropRepeatedLine(TException7::GetCallStack(E));
        WriteReport(AOwner, info, AShowDialog);
    } catch (...) {
        // Reporting never raises.
    }
    pending.ExtraDetails.clear();
    pending.CallStack.clear();
}

void TExceptionUtil::Log(std::exception_ptr E) noexcept
{
    Show(nullptr, E, false);
}

void TExceptionUtil::Throw(std::exception_ptr E) noexcept
{
    try {
        // While an error window is open, further errors go to the log alone, so windows do not
        // pile up.
        if (IsShowing())
            Log(E);
        else
            TApplicationEvents::HandleException(nullptr, E);
    } catch (...) {
        // Reporting never raises.
    }
}

void TExceptionUtil::ThreadName(const QString &Name)
{
    if (DebugLevel().Contains(TExceptionDebugLevel::edlThread))
        TException7::SetThreadName(Name);
}

// Also names the calling thread; the difference from ThreadName() is the debug flag that permits
// it.
void TExceptionUtil::TimerName(const QString &Name)
{
    if (DebugLevel().Contains(TExceptionDebugLevel::edlTimer))
        TException7::SetThreadName(Name);
}

void TExceptionUtil::HandleException(QObject *, std::exception_ptr E)
{
    ExceptionUtil().Show(nullptr, E, true);
}

// The message, details and stack blocks appear when filled, each closed by an empty line, and the
// program lines follow.
QString TExceptionUtil::BuildReportText(const TExceptionInfo &Info) const
{
    QStringList lines;
    if (!Info.ExceptionMessage.isEmpty()) {
        if (!Info.ExceptionClass.isEmpty())
            lines << u'[' + Info.ExceptionClass + u']';
        lines << TStringTypeHelper::Trim(Info.ExceptionMessage) << QString();
    }
    if (!Info.ExceptionDetails.isEmpty())
        lines << QStringLiteral("DETAILS:") << TStringTypeHelper::Trim(Info.ExceptionDetails)
              << QString();
    if (!Info.ExceptionCallStack.isEmpty())
        lines << QStringLiteral("STACK:") << TStringTypeHelper::Trim(Info.ExceptionCallStack)
              << QString();
    // UpdateCrashReport() cuts off the first line of a report with empty info, so DEBUG must stay
    // one line of its own ahead of EXE.
    lines << QStringLiteral("DEBUG: ") +
                 (IsActive() ? QStringLiteral("YES") : QStringLiteral("NO"));
    QString exe = QStringLiteral("EXE: ") + AppInfo.ModuleName;
    if (!AppInfo.ExeVersion.isEmpty())
        exe += QStringLiteral(" v.") + AppInfo.ExeVersion;
    if (AppInfo.ExeCreateTime != 0)
        exe += QStringLiteral(" (") +
               FormatDateTime(kReportTime, AppInfo.ExeCreateTime, UserFormatSettings()) +
               QStringLiteral(")");
    lines << exe << QStringLiteral("CMD: ") + FCommandLine
          << QStringLiteral("OS: ") + AppInfo.OSVersion;
    return lines.join(kLineBreak);
}

bool TExceptionUtil::AppendToLog(const QStringList &Lines)
{
    if (TStringsTypeHelper::AppendToFile(Lines, GetLogFileName()))
        return true;
    const QString fallback = FallbackLogFolder();
    // Both folders get a closing slash before the comparison, so "/logs" and "/logs/" count as the
    // same and the failed file is not tried twice.
    if (fallback.isEmpty() || TFileUtil::AddSlash(fallback) == TFileUtil::AddSlash(LogFolder()))
        return false;
    return TStringsTypeHelper::AppendToFile(Lines, LogFileIn(fallback));
}

void TExceptionUtil::WriteReport(QWidget *AOwner, const TExceptionInfo &Info, bool AShowDialog)
{
    const QString text = BuildReportText(Info);
    // A TDateTime counts days, so milliseconds are divided by the 86,400,000 of one day:
    // 129,600,000 ms gives 1.5. Clock, when set, supplies the time instead.
    const TDateTime now =
        Clock ? Clock() : static_cast<TDateTime>(TSysUtil::GetTimeMSec()) / 86400000.0;
    const QStringList lines = {FormatDateTime(kReportTime, now, StorageFormatSettings()), text,
                               QString(kSeparatorLength, u'=')};
    TPendingReport &pending = Pending();
    // Built unlocked, so that InReport is tested before the wait. The wait is limited, and a
    // thread that gets no lock in time still leaves its report through AppendRaw().
    std::unique_lock lock(FReportLock, std::defer_lock);
    if (!pending.InReport && lock.try_lock_for(ReportLockWait())) {
        pending.InReport = true;
        AppendToLog(lines);
        pending.InReport = false;
    } else {
        // Better a report that may meet another in the file than none at all.
        TCrashHandlers::AppendRaw(GetLogFileName(), TStringsTypeHelper::Text(lines).toUtf8());
    }
    const QString windowText =
        text + kLineBreak + kLineBreak + QStringLiteral("LOG FILE: ") + GetLogFileName();
    const auto execute = gWindowExecute.load();
    // The window needs the caller's consent, no forced logging and a registered hook. The log
    // entry is attempted before it opens.
    if (AShowDialog && !IsForceLog() && execute)
        execute(AOwner, Info.ExceptionMessage, windowText, IsShowDetails());
}

TExceptionUtil &ExceptionUtil()
{
    if (TExceptionUtil *current = gCurrent.load())
        return *current;
    // Built on first use when no instance exists; C++ runs this initializer once even if several
    // threads arrive together. The object is not deleted here, so errors late in the shutdown
    // still find it.
    static TExceptionUtil *process = [] {
        // Before a QCoreApplication exists the path comes from the Linux link to the running
        // program, and the arguments stay empty.
        const QString exe = QCoreApplication::instance()
                                ? QCoreApplication::applicationFilePath()
                                : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        // The first argument is the program itself, which JoinCommandLine() already puts in front.
        const QStringList args =
            QCoreApplication::instance() ? QCoreApplication::arguments().mid(1) : QStringList();
        return new TExceptionUtil(exe, args);
    }();
    return *process;
}
