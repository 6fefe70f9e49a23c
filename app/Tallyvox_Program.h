#pragma once
// The program's main sequence: the process's objects in their order, the
// choice between the normal run, the profile manager and the headless
// "Backup" run, and the way out. main() only calls TallyvoxMain.
#include <QStringList>

#include <functional>
#include <memory>

class TSettings;

// What later parts of the program plug into the start; an unset hook is skipped.
struct TStartupHooks
{
    // The profile check, before any window. It may put a fresh, initialised
    // settings object in place of Settings; Headless forbids it any window.
    // Answers true when it ran the profile manager instead of the program,
    // which then ends with exit code 0.
    std::function<bool(std::unique_ptr<TSettings> &Settings, bool Headless)> ProfileCheck;
    // The "Backup" run's configuration backup, without any window or
    // message: answers whether an archive was written; may raise the reason
    // it was not.
    std::function<bool()> Backup;
};

TStartupHooks &StartupHooks();

// Whether the command line (without the program name) asks for the backup run.
bool IsBackupRun(const QStringList &Args);

// The whole process: the application object (for the backup run a
// QCoreApplication, so that cron can run it without a display), the run and
// its exit code.
int TallyvoxMain(int &argc, char **argv);

// The runs on the application object that exists. The normal run returns
// when the main window has closed; SIGTERM and SIGINT close it as its close
// button does. A start-up step that raises (the settings, the profile check,
// the data upgrade, loading the lists) is reported to the error log and the
// error window; once that window is closed the run answers 1, having
// written nothing. The backup run answers 0 only when an archive was written;
// otherwise the reason goes to the error log and standard error and it
// answers 1.
int RunProgram(const QStringList &Args);
int RunBackup(const QStringList &Args);
