#pragma once
// The user's crontab entry that starts the program with "/Backup", so that
// backups are made also while the program is not running. Each task is one
// line ending in " # " + its name; every other line of the table is kept
// byte for byte.
#include "app/Class_CommonConfig.h"
#include "core/Exception.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <memory>

class TSettings;

TALLYVOX_DECLARE_EXCEPTION(ECronTaskError, Exception)

namespace crontask {

// The task name with what a crontab comment cannot hold taken out.
QString ValidTaskName(const QString &Name);

// One single-quoted sh word as crontab(5) passes it on ("%" written "\%").
// Raises ECronTaskError for a text cron cannot carry.
QString CronWord(const QString &Text);

// The command that makes the backup of DataFolder.
QString BackupCommand(const QString &ProgramFile, const QString &DataFolder);

// The whole crontab line: daily at the time of day of SecondsOfDay; an
// Interval above 1 (at most 365) runs every Interval days counted from Created.
QByteArray TaskLine(int SecondsOfDay, int Interval, const QDate &Created, const QString &Command,
                    const QString &TaskName);

// The table with the task's line replaced by Line, or Line appended.
QByteArray ReplaceTask(const QByteArray &Table, const QString &TaskName, const QByteArray &Line);
// The table without the task's line.
QByteArray RemoveTask(const QByteArray &Table, const QString &TaskName);
// The lines of this task name only.
QByteArray TaskLines(const QByteArray &Table, const QString &TaskName);
// The lines of every task of the program named ProgramName, whatever profile.
QByteArray ProgramLines(const QByteArray &Table, const QString &ProgramName);

// The user's table through the "crontab" program found on PATH; an absent
// table reads empty. Failures raise ECronTaskError with crontab's words.
QByteArray ReadTable();
// Installs Table; answers what crontab printed.
QString WriteTable(const QByteArray &Table);

// Puts the task's line in the table, replacing its old one; answers
// crontab's output, else the line written.
QString CreateTask(const QString &TaskName, const QByteArray &Line);
// Takes the task's line out; answers crontab's output, else the line removed.
QString DeleteTask(const QString &TaskName);

} // namespace crontask

// This program's configuration: the settings files and the report templates.
class TDataConfig : public TCommonDataConfig
{
public:
    TDataConfig(TConfigPaths APaths, QString AFolderIni, QString AFolderReports);
    void Init() override;

    // The configuration of the open data folder, its options read from the
    // main settings file.
    static std::unique_ptr<TDataConfig> FromSettings(const TSettings &ASettings);

private:
    QString FFolderIni;
    QString FFolderReports;
};

// The "Backup" run's backup: true when an archive was written; raises the
// reason otherwise.
bool RunConfigBackup();
