/*
 * Starts programs through QProcess and passes documents, addresses and mails to the desktop. The
 * capturing calls block the thread until the child ends and collect its output, while the
 * launching calls meet in LaunchProgram, which either detaches the child or waits in
 * WaitForProcess with events served. ShellOpen sits on top of both routes and chooses between
 * starting an executable and opening a URL. A program that cannot start raises EProcessError in
 * the capturing calls but gives false from LaunchProgram.
 */
#include "core/Exe_Functions.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Sys_Functions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString ProgramOf(const QString &ExeName)
{
    return TFileUtil::DeleteQuotes(ExeName.trimmed());
}

[[noreturn]] void RaiseCantRun(const QString &ExeName, const QString &Reason)
{
    throw EProcessError(Hooks::GetVarFormat(QStringLiteral("CantRunProgram"), {ExeName, Reason}));
}

// QProcess's exit code means nothing after a crash, so the exit status has to be asked first.
int ExitCodeOf(const QProcess &Process)
{
    return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
}

// pkexec needs the program's full path: it does not search PATH itself.
QStringList ElevatedCommand(const QString &Program, const QStringList &Params)
{
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty())
        throw EProcessError(Hooks::GetVarFormat(QStringLiteral("CantElevate"), {Program}));
    // A bare name is looked up in PATH; a name not found there is taken relative to this process's
    // current folder. "tool" with "-x" may thus become pkexec, "/usr/bin/tool", "-x".
    QString full = QStandardPaths::findExecutable(Program);
    if (full.isEmpty())
        full = QFileInfo(Program).absoluteFilePath();
    return QStringList{pkexec, full} + Params;
}

bool OpenUrl(const QUrl &Url)
{
    return Url.isValid() && QDesktopServices::openUrl(Url);
}

// "scheme:" of at least two letters, so that "C:" stays a drive.
bool LooksLikeUrl(const QString &Text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(Text).hasMatch();
}

bool ShowInFileManager(const QString &AbsolutePath)
{
    // Without a session bus there is nobody to ask, and the caller falls back to opening the
    // folder.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(AbsolutePath).toString()} << QString();
    // Blocks for at most three seconds. An error or a timeout comes back as another message type
    // and so counts as not shown.
    return bus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage;
}

} // namespace

int RunAndCaptureOutput(const QString &ExeName, const QStringList &Params, QString &StdOut,
                        QString &StdErr)
{
    // Cleared before the start, so both outputs are empty when the exception leaves this function.
    StdOut.clear();
    StdErr.clear();
    QProcess process;
    // A child that reads its input gets end of file at once instead of waiting for text that never
    // comes.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(ProgramOf(ExeName), Params);
    if (!process.waitForStarted(-1))
        RaiseCantRun(ExeName, process.errorString());
    // QProcess drains both pipes while it waits, so a child that fills one
    // of them never blocks.
    process.waitForFinished(-1);
    StdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
    StdErr = QString::fromLocal8Bit(process.readAllStandardError());
    return ExitCodeOf(process);
}

// The exit code is dropped here, and a single warning on the error output is enough to replace the
// whole standard output.
void RunAndReadOutput(const QString &ExeName, const QStringList &Params, QString &Output)
{
    QString errors;
    RunAndCaptureOutput(ExeName, Params, Output, errors);
    if (!errors.isEmpty())
        Output = errors;
}

int WaitForProcess(QProcess &Process)
{
    // Each turn waits up to 100 ms for the end; a timeout answers false and lets pending events
    // run before the next turn. Event handlers can therefore run while the caller is still inside
    // this call.
    while (Process.state() != QProcess::NotRunning && !Process.waitForFinished(100))
        TSysUtil::ProcessMessages(1);
    // A process that never started still reports a normal exit with code 0, so this case must be
    // told apart before ExitCodeOf.
    return Process.error() == QProcess::FailedToStart ? -1 : ExitCodeOf(Process);
}

bool LaunchProgram(const QString &ExeName, const QStringList &Params, bool Wait, bool Elevated,
                   const QString &Folder, int *ExitCode)
{
    const QString program = ProgramOf(ExeName);
    // The default folder comes from the program itself, before the command is wrapped, so an
    // elevated run does not get pkexec's folder.
    const QString folder = Folder.isEmpty() ? TFileUtil::GetFolder(program) : Folder;
    QStringList command = QStringList{program} + Params;
    if (Elevated)
        command = ElevatedCommand(program, Params);
    // A detached child outlives this process and its end is never seen, so ExitCode stays
    // untouched.
    if (!Wait)
        return QProcess::startDetached(command.first(), command.mid(1), folder);
    QProcess process;
    // The child writes straight to this process's own outputs; nothing is collected here.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setWorkingDirectory(folder);
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted(-1))
        return false;
    const int code = WaitForProcess(process);
    if (ExitCode)
        *ExitCode = code;
    return true;
}

bool RunProgram(const QString &ExeName, const QStringList &Params, const QString &Folder)
{
    return LaunchProgram(ExeName, Params, false, false, Folder);
}

bool RunProgramWait(const QString &ExeName, const QStringList &Params, const QString &Folder,
                    int *ExitCode)
{
    return LaunchProgram(ExeName, Params, true, false, Folder, ExitCode);
}

bool ShellOpen(const QString &FileName, const QString &Params, const QString &Folder)
{
    const QString name = TFileUtil::DeleteQuotes(FileName.trimmed());
    if (name.isEmpty())
        return false;
    // A link is followed before the tests, so a broken link counts as missing and a program behind
    // a link starts in its target's folder.
    const QString local = ResolveShortcut(TFileUtil::NativePath(name));
    const bool exists = TFileUtil::FileExists(local) || TFileUtil::FolderExists(local);
    // An existing file wins over an address, so a local name that happens to look like "scheme:"
    // is still opened as a file.
    if (!exists && LooksLikeUrl(name))
        return OpenUrl(QUrl(name));
    if (!exists)
        return false;
    const QFileInfo info(local);
    // Folders normally carry the execute permission too, hence the test for a plain file.
    if (info.isFile() && info.isExecutable())
        return RunProgram(info.absoluteFilePath(), CommandLineTokens(Params),
                          Folder.isEmpty() ? info.absolutePath() : Folder);
    return OpenUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool ShellOpenFile(const QString &FileOrAddress)
{
    return ShellOpen(FileOrAddress);
}

bool SendMail(const QString &Address, const QString &Subject)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(Address);
    // The subject is encoded first, so that "A&B" becomes "A%26B" and does not start a second mail
    // field; strict mode takes the text as already encoded.
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(Subject)),
                 QUrl::StrictMode);
    return OpenUrl(url);
}

void SelectInExplorer(const QString &FileName)
{
    const QString path = TFileUtil::NativePath(FileName);
    if (!TFileUtil::FileExists(path) && !TFileUtil::FolderExists(path))
        return;
    const QFileInfo info(path);
    if (!ShowInFileManager(info.absoluteFilePath()))
        OpenUrl(QUrl::fromLocalFile(info.absolutePath()));
}

// Follows one link only: a link to another link answers that second link.
QString ResolveShortcut(const QString &FileName)
{
    const QFileInfo info(FileName);
    return info.isSymLink() ? info.symLinkTarget() : FileName;
}

// Drops one trailing slash, so "/home/a/" becomes "/home/a". The roots "/" and "C:/" keep theirs,
// since without it they would name something else.
QString ExcludeFolderSlash(const QString &Path)
{
    const QString path = TFileUtil::NativePath(Path);
    if (path.size() > 1 && path.endsWith(u'/') && path.at(path.size() - 2) != u':')
        return path.chopped(1);
    return path;
}

QStringList CommandLineTokens(const QString &CmdLine)
{
    QStringList tokens;
    // The text ends at its first NUL character, if it has one.
    const qsizetype end = CmdLine.contains(QChar(0)) ? CmdLine.indexOf(QChar(0)) : CmdLine.size();
    qsizetype i = 0;
    while (true) {
        while (i < end) {
            if (CmdLine.at(i) <= u' ')
                ++i;
            else if (CmdLine.at(i) == u'"' && i + 1 < end && CmdLine.at(i + 1) == u'"')
                i += 2;
            else
                break;
        }
        QString token;
        bool quoted = false;
        // A quote only switches the grouping and may stand inside a token: a"b c"d gives the one
        // token "ab cd". An unclosed quote groups up to the end.
        for (; i < end && (quoted || CmdLine.at(i) > u' '); ++i) {
            if (CmdLine.at(i) == u'"')
                quoted = !quoted;
            else
                token += CmdLine.at(i);
        }
        // The loop above skipped blanks and empty pairs, so an empty token means that the text is
        // used up.
        if (token.isEmpty())
            return tokens;
        tokens << token;
    }
}

// CmdLine must not be the same string as either output, because both are cleared before it is
// read. For "my app" a "b c" the program is my app, without quotes, and the parameters are a "b
// c".
void SplitCommandLine(const QString &CmdLine, QString &ProgramName, QString &Params)
{
    ProgramName.clear();
    Params.clear();
    QStringList tokens = CommandLineTokens(CmdLine);
    if (tokens.isEmpty())
        return;
    ProgramName = tokens.takeFirst();
    for (QString &token : tokens)
        if (token.contains(u' '))
            token = u'"' + token + u'"';
    Params = tokens.join(u' ');
}
