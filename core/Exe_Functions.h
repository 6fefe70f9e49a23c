#pragma once
// Starting other programs and handing documents to the desktop.
//
// Programs always run with an argument list: no shell ever reads a command
// line, so no file name or parameter can change what runs. The child gets its
// working folder from QProcess; this process's current folder never changes.
#include "core/Exception.h"

#include <QString>
#include <QStringList>

class QProcess;

TALLYVOX_DECLARE_EXCEPTION(EProcessError, Exception)

// Runs the program with both outputs captured and waits for it; answers its
// exit code (-1 when it crashed). Raises EProcessError when it cannot start.
int RunAndCaptureOutput(const QString &ExeName, const QStringList &Params, QString &StdOut,
                        QString &StdErr);
// The error output when there is any, else the standard output.
void RunAndReadOutput(const QString &ExeName, const QStringList &Params, QString &Output);

// Starts the program in Folder (the program's own folder when empty). With
// Wait, returns when it has ended, serving the main thread's events meanwhile,
// and stores its exit code in ExitCode when given (-1 when it crashed).
// Elevated runs it through pkexec; raises EProcessError when that is missing.
bool LaunchProgram(const QString &ExeName, const QStringList &Params, bool Wait, bool Elevated,
                   const QString &Folder = QString(), int *ExitCode = nullptr);
bool RunProgram(const QString &ExeName, const QStringList &Params = {},
                const QString &Folder = QString());
bool RunProgramWait(const QString &ExeName, const QStringList &Params = {},
                    const QString &Folder = QString(), int *ExitCode = nullptr);
// Waits for a started process, serving the main thread's events every 100 ms;
// answers its exit code, -1 when it crashed or never started.
int WaitForProcess(QProcess &Process);

// Opens a file, folder or address with the desktop's program for it; an
// executable file is started with Params instead (split as a command line).
bool ShellOpen(const QString &FileName, const QString &Params = QString(),
               const QString &Folder = QString());
bool ShellOpenFile(const QString &FileOrAddress);
// A mail to Address with Subject (both percent-encoded) in the mail program.
bool SendMail(const QString &Address, const QString &Subject);
// Shows the file selected in the file manager (or at least its folder).
void SelectInExplorer(const QString &FileName);
// The target of a symbolic link; any other name unchanged.
QString ResolveShortcut(const QString &FileName);
QString ExcludeFolderSlash(const QString &Path);

// The tokens of a command line: blanks separate, double quotes group and are
// dropped, a pair of double quotes between tokens is skipped.
QStringList CommandLineTokens(const QString &CmdLine);
// The program (token 0) and the parameters, each re-quoted when it holds a
// blank, joined by one blank.
void SplitCommandLine(const QString &CmdLine, QString &ProgramName, QString &Params);
