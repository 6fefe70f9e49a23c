/*
 * Starts real child processes and watches what reaches them and what comes back. Small shell
 * scripts report through their output, exit code or a file, since their working folder and
 * arguments cannot be seen from outside. The desktop tests put a recorder in place of Qt's URL
 * handlers, so that nothing opens on the machine. The command line tests only take texts apart.
 */
#include "core/Exe_Functions.h"
#include "core/File_Functions.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Receives what the desktop would have opened.
class TUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    // Qt calls the handler by its name, so this has to stay a slot of a Q_OBJECT class, and the
    // moc include at the end has to stay too.
    void Open(const QUrl &url) { Urls << url; }
};

// Adds the shell line and the owner's execute right to those the file has; without it the script
// could not be started directly.
QString WriteScript(const QString &Path, const QByteArray &Body)
{
    testutil::WriteBytes(Path, "#!/bin/sh\n" + Body);
    QFile::setPermissions(Path, QFile::permissions(Path) | QFile::ExeOwner);
    return Path;
}

} // namespace

TEST(ChildProcess, BothOutputsAreDrainedWhileTheChildRuns)
{
    // Both pipes fill up at once: a reader that drains one after the other
    // would hang here.
    const QString script = "(yes out | head -c 3000000) & (yes err | head -c 3000000 >&2); wait;"
                           " exit 3";
    QString out, err;
    // The size is far above what a pipe buffers, so both jobs block until someone reads. The 3 is
    // the script's own exit code, given after both jobs are done.
    EXPECT_EQ(RunAndCaptureOutput("/bin/sh", {"-c", script}, out, err), 3);
    EXPECT_EQ(out.size(), 3000000);
    EXPECT_EQ(err.size(), 3000000);
    EXPECT_TRUE(out.startsWith("out\nout\n"));
    EXPECT_TRUE(err.startsWith("err\nerr\n"));
}

TEST(ChildProcess, ReadOutputPrefersTheErrorText)
{
    QString output;
    RunAndReadOutput("/bin/sh", {"-c", "echo only-error >&2"}, output);
    EXPECT_EQ(output, "only-error\n");
    RunAndReadOutput("/bin/sh", {"-c", "echo out; echo err >&2"}, output);
    // Standard output is dropped as soon as there is error text; it is returned only when the
    // error output is empty.
    EXPECT_EQ(output, "err\n");
    RunAndReadOutput("/bin/sh", {"-c", "printf 'Январь'"}, output);
    EXPECT_EQ(output, QString::fromUtf8("Январь"));
}

TEST(ChildProcess, ArgumentsReachTheChildUnchanged)
{
    const QStringList args{"a b", "\"quoted\"", "-n", "$(touch /tmp/x)", "*", "; ls"};
    QString out, err;
    // printf repeats its format for each argument, so every argument comes back on its own line. A
    // shell in between would expand or split some of them.
    RunAndCaptureOutput("printf", QStringList{"%s\\n"} + args, out, err);
    EXPECT_EQ(out, args.join(u'\n') + u'\n');
}

TEST(ChildProcess, MissingProgramRaises)
{
    QString out, err;
    // Capturing raises when the program cannot start, while the two RunProgram calls just answer
    // false.
    EXPECT_THROW(RunAndCaptureOutput("/no/such/program", {}, out, err), EProcessError);
    EXPECT_FALSE(RunProgram("/no/such/program"));
    EXPECT_FALSE(RunProgramWait("/no/such/program"));
}

TEST(ChildProcess, LaunchWaitsInTheProgramsFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/with blanks/";
    const QString script = WriteScript(folder + "run me.sh", "pwd > \"$1\"\nexit 7\n");
    const QString before = QDir::currentPath();
    int code = 0;
    // With an empty folder argument the child runs in the folder of the program. The result only
    // says that it ran; the exit code 7 arrives separately.
    ASSERT_TRUE(RunProgramWait(script, {folder + "pwd.txt"}, QString(), &code));
    EXPECT_EQ(code, 7);
    EXPECT_EQ(testutil::ReadBytes(folder + "pwd.txt").trimmed(), QDir::cleanPath(folder).toUtf8());
    EXPECT_EQ(QDir::currentPath(), before);

    // The file is read right after the call, so this launch has to wait. The last argument
    // overrides the program's folder.
    ASSERT_TRUE(LaunchProgram(script, {dir.path() + "/elsewhere.txt"}, true, false, dir.path()));
    EXPECT_EQ(testutil::ReadBytes(dir.path() + "/elsewhere.txt").trimmed(), dir.path().toUtf8());
}

TEST(ChildProcess, ElevationNeedsPkexec)
{
    // Where pkexec exists, the call would go on to ask for rights instead of raising.
    if (!QStandardPaths::findExecutable("pkexec").isEmpty())
        GTEST_SKIP() << "pkexec is installed here";
    EXPECT_THROW(LaunchProgram("/bin/true", {}, true, true), EProcessError);
}

TEST(Shell, OpensFilesAndAddressesThroughTheDesktop)
{
    TUrlRecorder recorder;
    for (const char *scheme : {"file", "https", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "Open");
    QTemporaryDir dir;
    const QString doc = dir.path() + "/Отчёт 1.html";
    testutil::WriteBytes(doc, "<html/>");

    EXPECT_TRUE(ShellOpenFile(doc));
    EXPECT_TRUE(ShellOpen("\"" + doc + "\""));
    EXPECT_TRUE(ShellOpenFile("https://example.org/a?b=c"));
    EXPECT_FALSE(ShellOpenFile(dir.path() + "/missing.html"));
    // Neither this path nor the one before exists here, so both are refused before a handler is
    // called and the count stays at 3.
    EXPECT_FALSE(ShellOpenFile("D:\\Reports\\a.html"));
    ASSERT_EQ(recorder.Urls.size(), 3);
    EXPECT_EQ(recorder.Urls[0], QUrl::fromLocalFile(doc));
    EXPECT_EQ(recorder.Urls[1], QUrl::fromLocalFile(doc));
    EXPECT_EQ(recorder.Urls[2], QUrl("https://example.org/a?b=c"));

    // The subject holds characters with a meaning in addresses. Unless they are encoded, "cc"
    // would become a second query item and "#1" a fragment.
    const QString subject = QString::fromUtf8("Отчёт & итоги?cc=x@y.z#1");
    EXPECT_TRUE(SendMail("station@example.org", subject));
    ASSERT_EQ(recorder.Urls.size(), 4);
    const QUrl mail = recorder.Urls[3];
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), "station@example.org");
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), subject);
    EXPECT_FALSE(mail.hasFragment());
    // The handlers are global to the process and point at a local object, so they must go before
    // it does.
    for (const char *scheme : {"file", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST(Shell, ExecutablesAreStartedWithTheirParameters)
{
    QTemporaryDir dir;
    const QString script = WriteScript(dir.path() + "/tool.sh", "echo \"$1|$2\" > \"$3\"\n");
    const QString out = dir.path() + "/out.txt";
    ASSERT_TRUE(ShellOpen(script, "\"a b\" c \"" + out + "\""));
    // ShellOpen does not wait for the program, so the test polls for up to 100 * 20 ms = 2 s.
    for (int i = 0; i < 100 && !QFile::exists(out); ++i)
        QThread::msleep(20);
    // The shell creates the file before echo writes to it, so existence alone does not mean that
    // the text is there.
    QThread::msleep(50);
    EXPECT_EQ(testutil::ReadBytes(out), "a b|c\n");
}

TEST(Shell, ResolveShortcutFollowsSymbolicLinks)
{
    QTemporaryDir dir;
    testutil::WriteBytes(dir.path() + "/target.txt", "t");
    ASSERT_TRUE(QFile::link(dir.path() + "/target.txt", dir.path() + "/link.txt"));
    EXPECT_EQ(ResolveShortcut(dir.path() + "/link.txt"), dir.path() + "/target.txt");
    EXPECT_EQ(ResolveShortcut(dir.path() + "/target.txt"), dir.path() + "/target.txt");
    // Backslashes become slashes and the last one is dropped, except at a root, where "C:/" and
    // "/" keep it.
    EXPECT_EQ(ExcludeFolderSlash("C:\\"), "C:/");
    EXPECT_EQ(ExcludeFolderSlash("C:\\a\\"), "C:/a");
    EXPECT_EQ(ExcludeFolderSlash("/"), "/");
    EXPECT_EQ(ExcludeFolderSlash("/a/"), "/a");
}

TEST(CommandLine, SplitCommandLine)
{
    struct TCase
    {
        const char *Line;
        const char *Program;
        const char *Params;
    };
    const std::string longToken(300, 'x');
    // The program loses its quotes. The parameters are split and joined again with single blanks,
    // and only those containing a blank are quoted: "%1" comes out bare, and a"b c"d becomes one
    // quoted parameter. Empty quotes vanish, and an open quote runs to the end.
    const TCase cases[] = {
        {"\"C:\\Program Files\\App\\app.exe\" \"%1\" \"a b\"", "C:\\Program Files\\App\\app.exe",
         "%1 \"a b\""},
        {"", "", ""},
        {"   ", "", ""},
        {"prog \"\" x", "prog", "x"},
        {"  prog\ta   b  ", "prog", "a b"},
        {"prog a\"b c\"d", "prog", "\"ab cd\""},
        {"prog \"unterminated arg", "prog", "\"unterminated arg\""},
        {longToken.c_str(), longToken.c_str(), ""},
    };
    for (const TCase &c : cases) {
        // Old values must be overwritten even when the line is empty.
        QString program = "stale", params = "stale";
        SplitCommandLine(QString::fromUtf8(c.Line), program, params);
        EXPECT_EQ(program, c.Program) << c.Line;
        EXPECT_EQ(params, c.Params) << c.Line;
    }
    EXPECT_EQ(CommandLineTokens("a \"\" b \"c d\""), (QStringList{"a", "b", "c d"}));
}

#include "ExeFunctionsTest.moc"
