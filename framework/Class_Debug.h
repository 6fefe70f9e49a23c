#pragma once
// The daily debug log: written only when the program was started with the
// switch "debug", one file "debug-yyyy-mm-dd.log" per day in the debug folder.
// Timed lines begin with "hh:nn:ss.zzz | ", the further lines of one entry
// with 13 blanks and "| ", so that the bars stand under each other.
//
// Logging never fails towards its caller: a write that fails drops its lines.
// Each call appends its lines in one write under a lock, so the lines of one
// call stay together whichever thread logs.
#include "core/FormatSettings.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class TDebug
{
public:
    // Enabled := Args (the process's arguments after the program) hold the
    // switch "debug"; the folder is DebugFolder, or the program folder's
    // "Debug" folder when that is empty.
    static void InitByFolder(const QString &DebugFolder);
    static void InitByFolder(const QString &DebugFolder, const QStringList &Args);
    // Forgets the folder: nothing is written any more.
    static void Finalize();
    static bool Enabled();
    static QString DebugFolder();

    static void Log(const QString &Text);
    // The first line timed, every further one a continuation line.
    static void Log(const QStringList &Lines);
    // A call line: the name, "(" the arguments ")", " => " the result.
    static void Log(const QString &Str, const QStringList &AParams, const QString &AResult);
    // The call line of an exception: the name, " => Error:" and its message.
    static void Log(const QString &Str, const std::exception &E);

    TDebug &Add(const QString &Str, bool UseTime);
    TDebug &Add(const QString &Str, const QStringList &AParams, const QString &AResult,
                bool UseTime);
    TDebug &Add(const QString &Str, const std::exception &E, bool UseTime);
    TDebug &New(const QString &Str) { return Add(Str, true); }
    TDebug &New(const QString &Str, const QStringList &AParams, const QString &AResult)
    {
        return Add(Str, AParams, AResult, true);
    }
    // "hh:nn:ss.zzz | " of the current time, in the user's time separator.
    static QString GetTimePrefix();
    // Appends the collected lines to the day's file; the lines stay collected.
    TDebug &Save();

    QStringList DebugLog;

    // The local time in milliseconds since 30 December 1899; replaceable for tests.
    static std::function<qint64()> Clock;
};
