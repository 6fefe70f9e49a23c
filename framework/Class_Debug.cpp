/*
 * Collects lines in a TDebug object and appends them to one log file per day, if the "debug"
 * switch was given. InitByFolder sets the switch and the folder, which all objects share under one
 * lock; until then nothing is written. The static Log methods build a temporary object, fill it
 * through Add and finish with Save.
 */
#include "framework/Class_Debug.h"

#include "core/Exception.h"
#include "core/File_Functions.h"
#include "core/Sys_Functions.h"
#include "core/Type_Functions.h"

#include <QCoreApplication>
#include <QDir>

#include <mutex>

namespace {

constexpr qint64 kMsPerDay = 86400000;
// As wide as the time prefix up to its bar.
const QString kContinuation = QString(13, u' ') + QStringLiteral("| ");

struct TDebugState
{
    std::mutex Lock;
    bool Enabled = false;
    QString Folder;
};

TDebugState &State()
{
    // Built at first use, which the language makes safe across threads.
    static TDebugState state;
    return state;
}

// "Open" with the parameters "a" and "b" and the result "ok" gives "Open(a, b) => ok"; empty parts
// are left out with their signs.
QString CallLine(const QString &name, const QStringList &params, const QString &result)
{
    QString line = name;
    if (!params.isEmpty())
        line += u'(' + params.join(QStringLiteral(", ")) + u')';
    if (!result.isEmpty())
        line += QStringLiteral(" => ") + result;
    return line;
}

QString ErrorText(const std::exception &E)
{
    if (const auto *own = dynamic_cast<const Exception *>(&E))
        return QStringLiteral("Error:") + own->Message();
    return QStringLiteral("Error:") + QString::fromUtf8(E.what());
}

QString TwoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// Both the time prefix and the file's date read this function, so replacing it shifts them
// together.
std::function<qint64()> TDebug::Clock = [] { return TSysUtil::GetTimeMSec(); };

void TDebug::InitByFolder(const QString &DebugFolder)
{
    InitByFolder(DebugFolder, QCoreApplication::arguments().mid(1));
}

void TDebug::InitByFolder(const QString &DebugFolder, const QStringList &Args)
{
    // A folder given without its final separator still names the folder (the
    // file names are appended to it).
    const QString folder = DebugFolder.isEmpty() ? TFileUtil::AddSlash(TFileUtil::ExeFolder()) +
                                                       QStringLiteral("Debug/")
                                                 : TFileUtil::AddSlash(DebugFolder);
    TDebugState &state = State();
    std::lock_guard lock(state.Lock);
    state.Enabled = TFileUtil::HasParam(QStringLiteral("debug"), Args);
    state.Folder = folder;
}

void TDebug::Finalize()
{
    // Enabled stays as it is; the empty folder alone makes Save return without writing.
    std::lock_guard lock(State().Lock);
    State().Folder.clear();
}

bool TDebug::Enabled()
{
    std::lock_guard lock(State().Lock);
    return State().Enabled;
}

QString TDebug::DebugFolder()
{
    std::lock_guard lock(State().Lock);
    return State().Folder;
}

void TDebug::Log(const QString &Text)
{
    // Tested first to spare the formatting when logging is off. Enabled releases the lock before
    // Save takes it again, which matters because the mutex is not recursive.
    if (Enabled())
        TDebug().New(Text).Save();
}

void TDebug::Log(const QStringList &Lines)
{
    if (!Enabled())
        return;
    TDebug debug;
    // Only the first line carries the time; the others get the blank prefix and read as one
    // record.
    for (qsizetype i = 0; i < Lines.size(); ++i)
        debug.Add(Lines.at(i), i == 0);
    debug.Save();
}

void TDebug::Log(const QString &Str, const QStringList &AParams, const QString &AResult)
{
    if (Enabled())
        TDebug().New(Str, AParams, AResult).Save();
}

void TDebug::Log(const QString &Str, const std::exception &E)
{
    if (Enabled())
        TDebug().Add(Str, E, true).Save();
}

TDebug &TDebug::Add(const QString &Str, bool UseTime)
{
    DebugLog << (UseTime ? GetTimePrefix() : kContinuation) + Str;
    return *this;
}

TDebug &TDebug::Add(const QString &Str, const QStringList &AParams, const QString &AResult,
                    bool UseTime)
{
    return Add(CallLine(Str, AParams, AResult), UseTime);
}

TDebug &TDebug::Add(const QString &Str, const std::exception &E, bool UseTime)
{
    return Add(CallLine(Str, {}, ErrorText(E)), UseTime);
}

QString TDebug::GetTimePrefix()
{
    // With ":" as separator, 3723004 ms into the day give "01:02:03.004 | ".
    const qint64 ms = Clock() % kMsPerDay;
    const QString sep = UserFormatSettings().TimeSeparator;
    return TwoDigits(ms / 3600000) + sep + TwoDigits(ms / 60000 % 60) + sep +
           TwoDigits(ms / 1000 % 60) + u'.' +
           QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0')) + QStringLiteral(" | ");
}

TDebug &TDebug::Save()
{
    TDebugState &state = State();
    // Held until the lines are written, so records from several threads do not mix.
    std::lock_guard lock(state.Lock);
    if (!state.Enabled || state.Folder.isEmpty() || DebugLog.isEmpty())
        return *this;
    try {
        if (!QDir().mkpath(state.Folder))
            return *this;
        // The integer division drops the time of day and leaves the day number.
        const TDateTime today = static_cast<TDateTime>(Clock() / kMsPerDay);
        const QString file =
            state.Folder + QStringLiteral("debug-") +
            FormatDateTime(QStringLiteral("yyyy-mm-dd"), today, StorageFormatSettings()) +
            QStringLiteral(".log");
        TStringsTypeHelper::AppendToFile(DebugLog, file);
    } catch (...) {
        // The debug log never fails towards its caller.
    }
    return *this;
}
