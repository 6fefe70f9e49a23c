#include "common/TestUtil.h"
#include "media/Class_CommonSettings.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

using testutil::ReadBytes;
using testutil::ScopedEnv;
using testutil::WriteBytes;

namespace {

// A player that writes each argument it got on a line of "argv.txt" beside
// it, moved into place whole so that the test never reads half of it.
class TRecordingPlayer
{
public:
    TRecordingPlayer()
    {
        EXPECT_TRUE(FDir.isValid());
        WriteBytes(Program(), "#!/bin/sh\n"
                              "out=\"$(dirname \"$0\")/argv.txt\"\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                              "mv \"$out.tmp\" \"$out\"\n");
        QFile::setPermissions(Program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // In a folder with a blank, as "Program Files" would be.
    QString Folder() const { return FDir.filePath("my player"); }
    QString Program() const { return Folder() + "/play.sh"; }
    QString Root() const { return FDir.path(); }

    // The arguments of the run that the test started; fails after ten seconds.
    QStringList TakeArguments()
    {
        const QString Out = Folder() + "/argv.txt";
        QDeadlineTimer Deadline(10000);
        while (!QFileInfo::exists(Out) && !Deadline.hasExpired())
            QThread::msleep(10);
        const QString Text = QString::fromUtf8(ReadBytes(Out));
        QFile::remove(Out);
        QStringList Lines = Text.split('\n');
        if (!Lines.isEmpty() && Lines.last().isEmpty())
            Lines.removeLast();
        return Lines;
    }

private:
    QTemporaryDir FDir;
};

} // namespace

TEST(MediaPlayerTest, FileNameReachesThePlayerAsOneArgument)
{
    TRecordingPlayer Player;
    const QString Quoted = "\"" + Player.Program() + "\"";
    const QString Media = Player.Root() + "/media/";
    const QString Names[] = {
        Media + "plain.mp3",          Media + "two words.mp3",
        Media + "say \"hi\".mp3",     Media + "$(touch pwned) `touch pwned`; touch pwned.mp3",
        Media + "100%1 'single'.mp3",
    };
    const struct
    {
        QString Setting;
        QStringList Before;
        QStringList After;
    } Settings[] = {
        {Quoted + " /play \"%1\"", {"/play"}, {}},
        {Quoted + " /play %1 /close", {"/play"}, {"/close"}},
        // The whole setting is the program when it holds no "%" or quote.
        {Player.Program(), {}, {}},
        // Parameters without "%1" give way to the file name.
        {Quoted + " /play", {}, {}},
    };
    TCommonSettings S{QStringList()};
    for (const auto &Setting : Settings)
        for (const QString &Name : Names) {
            SCOPED_TRACE((Setting.Setting + " | " + Name).toStdString());
            S.Exe_MediaPlayer = Setting.Setting;
            ASSERT_TRUE(S.Execute_MediaPlayer("  " + Name + " "));
            EXPECT_EQ(Player.TakeArguments(), Setting.Before + QStringList{Name} + Setting.After);
        }
    EXPECT_FALSE(QFileInfo::exists(Player.Folder() + "/pwned"));
    EXPECT_FALSE(QFileInfo::exists("pwned"));

    // "%1" inside an argument, in any case of a setting's letters.
    S.Exe_MediaPlayer = Quoted + " --file=%1 --title=\"%1 (%1)\"";
    ASSERT_TRUE(S.Execute_MediaPlayer(Names[1]));
    EXPECT_EQ(Player.TakeArguments(),
              QStringList({"--file=" + Names[1], "--title=" + Names[1] + " (" + Names[1] + ")"}));
}

TEST(MediaPlayerTest, BareProgramNameIsFoundOnThePath)
{
    TRecordingPlayer Player;
    const ScopedEnv Path("PATH", (Player.Folder() + ":" + qgetenv("PATH")).toLocal8Bit());
    TCommonSettings S{QStringList()};
    for (const QString &Setting : {QString("play.sh"), QString("play.sh \"%1\"")}) {
        S.Exe_MediaPlayer = Setting;
        ASSERT_TRUE(S.Execute_MediaPlayer("/music/a b.mp3")) << Setting.toStdString();
        EXPECT_EQ(Player.TakeArguments(), QStringList{"/music/a b.mp3"});
    }
}

TEST(MediaPlayerTest, MissingOrUnusablePlayerAnswersFalse)
{
    TRecordingPlayer Player;
    WriteBytes(Player.Folder() + "/readme.txt", "not a program");
    TCommonSettings S{QStringList()};
    const QString Settings[] = {
        "",
        Player.Folder() + "/missing.sh",
        "\"" + Player.Folder() + "/missing.sh\" \"%1\"",
        // A folder and a file without the right to run it.
        Player.Folder(),
        Player.Folder() + "/readme.txt",
        // Not on the PATH, and never taken from the current folder.
        "no-such-player-here",
        // Windows settings of the suite name programs that do not exist here.
        "\"C:\\Program Files\\Player\\player.exe\" /play \"%1\"",
    };
    for (const QString &Setting : Settings) {
        S.Exe_MediaPlayer = Setting;
        EXPECT_FALSE(S.Execute_MediaPlayer("/music/a.mp3")) << Setting.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(Player.Folder() + "/argv.txt"));
}
