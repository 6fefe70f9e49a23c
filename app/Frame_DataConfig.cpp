/*
 * Keeps the program's backup entry in the user's crontab and describes what a backup contains. A
 * table edit goes one way: ReadTable fetches the whole table, the functions between split it into
 * lines and find the task by the marker at the end of a line, and WriteTable installs the result
 * as a whole. Quoting for sh and cron happens while the command is built, so it must not be quoted
 * again later. The data configuration is separate and is filled from the open settings.
 */
#include "app/Frame_DataConfig.h"

#include "app/Class_Settings.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"

#include <QList>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace crontask {

namespace {

// Writing and searching both pass the name through ValidTaskName, so a name that lost characters
// there still finds its own line.
QByteArray Marker(const QString &TaskName)
{
    return " # " + ValidTaskName(TaskName).toUtf8();
}

bool IsTaskLine(const QByteArray &Line, const QByteArray &Marker)
{
    return Line.endsWith(Marker);
}

// The newline of the last line leaves an empty piece after the split, which is dropped; blank
// lines inside the table stay.
QList<QByteArray> Lines(const QByteArray &Table)
{
    QList<QByteArray> lines = Table.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray Join(const QList<QByteArray> &Lines)
{
    QByteArray table;
    for (const QByteArray &line : Lines)
        table += line + '\n';
    return table;
}

// The days since 1970-01-01 of the local date, as sh computes it at run time.
const char LocalEpochDay[] = "$(( $(date -u -d \"$(date +\\%F)\" +\\%s) / 86400 ";

struct TCrontabRun
{
    int ExitCode = 0;
    QByteArray Out, Err;
};

// A non-zero exit code is handed back, not raised, because ReadTable must tell an absent table
// from a failure. Only a program that is not found, does not start or crashes raises here.
TCrontabRun RunCrontab(const QString &Argument, const QByteArray &Input = QByteArray())
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("crontab"));
    if (exe.isEmpty())
        throw ECronTaskError(Hooks::GetVar(QStringLiteral("Error.CrontabNotFound")));
    QProcess process;
    process.start(exe, {Argument});
    if (!process.waitForStarted())
        throw ECronTaskError(exe + QStringLiteral(": ") + process.errorString());
    process.write(Input);
    // Closing the channel gives crontab the end of input that "-" reads up to; without it the wait
    // below, which has no time limit, would not return.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        throw ECronTaskError(exe + QStringLiteral(": ") + process.errorString());
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString OutputOr(const TCrontabRun &Run, const QByteArray &Fallback)
{
    const QString text = QString::fromLocal8Bit(Run.Out + Run.Err).trimmed();
    return text.isEmpty() ? QString::fromUtf8(Fallback).trimmed() : text;
}

} // namespace

// An unescaped percent sign is a line break to cron and a real line break would split the entry,
// so both go. Trimming comes last, as the removals can leave new blanks at the ends.
QString ValidTaskName(const QString &Name)
{
    QString name = TFileUtil::ValidateFileName(Name);
    name.remove(QLatin1Char('%'));
    name.remove(QLatin1Char('\n'));
    name.remove(QLatin1Char('\r'));
    return name.trimmed();
}

QString CronWord(const QString &Text)
{
    if (Text.contains(QLatin1Char('\n')) || Text.contains(QLatin1Char('\r')) ||
        Text.contains(QLatin1String("\\%")))
        throw ECronTaskError(Hooks::GetVarFormat(QStringLiteral("Error.CronText"), {Text}));
    QString word = Text;
    // A quote closes the word, adds an escaped quote and opens the word again, while a percent
    // sign gets cron's backslash: "it's 5%" becomes 'it'\''s 5\%'.
    word.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    word.replace(QLatin1Char('%'), QLatin1String("\\%"));
    return QLatin1Char('\'') + word + QLatin1Char('\'');
}

QString BackupCommand(const QString &ProgramFile, const QString &DataFolder)
{
    QString folder = DataFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return CronWord(ProgramFile) + QLatin1Char(' ') + CronWord(QStringLiteral("/Data=") + folder) +
           QLatin1Char(' ') + CronWord(QStringLiteral("/Backup"));
}

QByteArray TaskLine(int SecondsOfDay, int Interval, const QDate &Created, const QString &Command,
                    const QString &TaskName)
{
    const int interval = std::clamp(Interval, 1, 365);
    // 9000 seconds give minute 9000 / 60 % 60 = 30 and hour 9000 / 3600 = 2, so the line starts
    // "30 2 * * * "; left-over seconds are dropped.
    QByteArray line = QByteArray::number(SecondsOfDay / 60 % 60) + ' ' +
                      QByteArray::number(SecondsOfDay / 3600 % 24) + " * * * ";
    if (interval > 1) {
        // The remainder fixes which days count: created on day 10 with interval 3 gives 10 % 3 =
        // 1, so the test passes on days 10, 13 and 16. On other days the && keeps the command from
        // running.
        const qint64 createdDay = QDate(1970, 1, 1).daysTo(Created);
        line += QByteArray("[ ") + LocalEpochDay + "\\% " + QByteArray::number(interval) +
                " )) -eq " + QByteArray::number(createdDay % interval) + " ] && ";
    }
    return line + Command.toUtf8() + Marker(TaskName);
}

QByteArray ReplaceTask(const QByteArray &Table, const QString &TaskName, const QByteArray &Line)
{
    const QByteArray marker = Marker(TaskName);
    QList<QByteArray> lines = Lines(Table);
    bool replaced = false;
    // Going backwards keeps the lower indexes valid after a removal. The last match takes the new
    // line and earlier duplicates go: matches at 1 and 4 leave the new line in the place of 4.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (!IsTaskLine(lines.at(i), marker))
            continue;
        if (replaced)
            lines.removeAt(i);
        else
            lines[i] = Line;
        replaced = true;
    }
    if (!replaced)
        lines << Line;
    return Join(lines);
}

QByteArray RemoveTask(const QByteArray &Table, const QString &TaskName)
{
    const QByteArray marker = Marker(TaskName);
    QList<QByteArray> lines = Lines(Table);
    lines.removeIf([&](const QByteArray &line) { return IsTaskLine(line, marker); });
    return Join(lines);
}

QByteArray TaskLines(const QByteArray &Table, const QString &TaskName)
{
    const QByteArray marker = Marker(TaskName);
    QList<QByteArray> lines = Lines(Table);
    lines.removeIf([&](const QByteArray &line) { return !IsTaskLine(line, marker); });
    return Join(lines);
}

QByteArray ProgramLines(const QByteArray &Table, const QString &ProgramName)
{
    // The blank at the end keeps out programs whose names only begin alike: "Abc" does not match a
    // line marked "Abcd Backup".
    const QByteArray prefix = " # " + ValidTaskName(ProgramName).toUtf8() + ' ';
    QList<QByteArray> lines = Lines(Table);
    lines.removeIf([&](const QByteArray &line) {
        const qsizetype at = line.lastIndexOf(" # ");
        return at < 0 || line.mid(at, prefix.size()) != prefix;
    });
    return Join(lines);
}

QByteArray ReadTable()
{
    const TCrontabRun run = RunCrontab(QStringLiteral("-l"));
    if (run.ExitCode == 0)
        return run.Out;
    // Only this message counts as an empty table. Taking another failure for empty would let
    // CreateTask install a table with nothing but its own line.
    if (run.Err.contains("no crontab for"))
        return QByteArray();
    throw ECronTaskError(QString::fromLocal8Bit(run.Err).trimmed());
}

QString WriteTable(const QByteArray &Table)
{
    const TCrontabRun run = RunCrontab(QStringLiteral("-"), Table);
    if (run.ExitCode != 0)
        throw ECronTaskError(OutputOr(run, "crontab failed"));
    return QString::fromLocal8Bit(run.Out + run.Err).trimmed();
}

QString CreateTask(const QString &TaskName, const QByteArray &Line)
{
    const QString output = WriteTable(ReplaceTask(ReadTable(), TaskName, Line));
    return output.isEmpty() ? QString::fromUtf8(Line) : output;
}

QString DeleteTask(const QString &TaskName)
{
    const QByteArray table = ReadTable();
    const QByteArray removed = TaskLines(table, TaskName);
    const QString output = WriteTable(RemoveTask(table, TaskName));
    return output.isEmpty() ? QString::fromUtf8(removed).trimmed() : output;
}

} // namespace crontask

TDataConfig::TDataConfig(TConfigPaths APaths, QString AFolderIni, QString AFolderReports)
    : TCommonDataConfig(std::move(APaths)), FFolderIni(std::move(AFolderIni)),
      FFolderReports(std::move(AFolderReports))
{}

void TDataConfig::Init()
{
    Backup_FileName = QStringLiteral("Tallyvox-Backup");
    AddGroup(QStringLiteral("Backup_Settings"), Hooks::GetVar(QStringLiteral("Config_Settings")))
        .AddFolder(FFolderIni);
    AddGroup(QStringLiteral("Backup_Reports"), Hooks::GetVar(QStringLiteral("Config_Reports")))
        .AddFolder(FFolderReports);
}

std::unique_ptr<TDataConfig> TDataConfig::FromSettings(const TSettings &ASettings)
{
    auto config =
        std::make_unique<TDataConfig>(TConfigPaths{ASettings.Folder_Data, ASettings.Folder_Temp,
                                                   ASettings.Ini_Version, ASettings.Info_Version},
                                      ASettings.Folder_Ini, ASettings.Folder_Reports);
    // Init goes first so that the groups exist when the stored options are read.
    config->Init();
    if (ASettings.IniFile_Main)
        config->SettingsLoad(*ASettings.IniFile_Main, QStringLiteral("Settings"));
    return config;
}

bool RunConfigBackup()
{
    if (!Settings)
        throw Exception(QStringLiteral("No settings are open"));
    const std::unique_ptr<TDataConfig> config = TDataConfig::FromSettings(*Settings);
    if (config->Backup().isEmpty())
        throw Exception(config->BackupError());
    return true;
}
