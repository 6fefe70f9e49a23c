// A tag write killed at any moment leaves the audio file as it was or as the
// write made it, never torn, and the next write leaves no temporary behind.
// The writer is a child process killed at a random moment of its write. A
// few rounds run here; scripts/kill-tag-writes.sh runs many on long files
// (TALLYVOX_TAG_KILL_ROUNDS, TALLYVOX_TAG_KILL_SECONDS).
#include "tags/Class_TagData.h"

#include "tags/TagFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using enum TTagValueType;
using testutil::ReadBytes;
using testutil::WriteBytes;

int EnvNumber(const char *Name, int Default)
{
    bool Ok = false;
    const int Value = qEnvironmentVariableIntValue(Name, &Ok);
    return Ok && Value > 0 ? Value : Default;
}

// A comment far larger than any padding: the tag grows and the audio moves.
QString LongComment(char Letter)
{
    return QString(20000, QLatin1Char(Letter));
}

QString Sox(const QString &Path, int Seconds)
{
    tagfiles::Run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", Path, "synth",
                          QString::number(Seconds), "pinknoise", "vol", "0.3"});
    return Path;
}

// The kinds of files, each made with a tag of its format and then given a
// long comment.
struct TKillCase
{
    const char *Name;
    std::function<QString(const QTemporaryDir &, int Seconds)> Make;
    bool IsFlac = false;
};

const TKillCase KillCases[] = {
    {"flac",
     [](const QTemporaryDir &Dir, int Seconds) {
         const QString Path = Sox(Dir.filePath("song.flac"), Seconds);
         tagfiles::Run("metaflac", {"--set-tag=TITLE=Old", Path});
         return Path;
     },
     true},
    {"ape",
     [](const QTemporaryDir &Dir, int Seconds) {
         // Monkey's Audio frames nothing here decodes: as long as the audio.
         const QByteArray Frames(Seconds * 44100 * 4 / 2, '\x11');
         const QString Path = Dir.filePath("song.ape");
         WriteBytes(Path,
                    tagfiles::ApeFile().left(206) + Frames + tagfiles::ApeTag({{"Title", "Old"}}));
         return Path;
     }},
    {"mp3-both-tags",
     [](const QTemporaryDir &Dir, int Seconds) {
         const QString Wave = Sox(Dir.filePath("made.wav"), Seconds);
         const QString Path = Dir.filePath("song.mp3");
         tagfiles::Run("ffmpeg", {"-v", "error", "-i", Wave, "-c:a", "libmp3lame", "-b:a", "128k",
                                  "-metadata", "title=Old", "-id3v2_version", "3", "-write_id3v1",
                                  "1", Path});
         QFile::remove(Wave);
         return Path;
     }},
    {"ogg",
     [](const QTemporaryDir &Dir, int Seconds) {
         const QString Wave = Sox(Dir.filePath("made.wav"), Seconds);
         const QString Path = Dir.filePath("song.ogg");
         tagfiles::Run("oggenc", {"--quiet", "-t", "Old", "-o", Path, Wave});
         QFile::remove(Wave);
         return Path;
     }},
};

// The file's tags with a new title and a long comment, ready to be saved.
void PrepareTags(TTagData &Data, const QString &Path, char Letter)
{
    Data.LoadFromFile(Path, true);
    Data.SetStrValue(tvTitle, QStringLiteral("New ") + QLatin1Char(Letter));
    Data.SetStrValue(tvComment, LongComment(Letter));
}

void WriteTags(const QString &Path, char Letter)
{
    TTagData Data;
    PrepareTags(Data, Path, Letter);
    Data.SaveToFile(Path, false);
}

// Starts the write in a child and kills it Delay microseconds after the save
// began.
void KilledWrite(const QString &Path, qint64 Delay)
{
    int Ready[2];
    ASSERT_EQ(::pipe(Ready), 0);
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        try {
            TTagData Data;
            PrepareTags(Data, Path, 'n');
            const char Go = 1;
            if (::write(Ready[1], &Go, 1) != 1)
                ::_exit(3);
            Data.SaveToFile(Path, false);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(Ready[1]);
    char Go = 0;
    EXPECT_EQ(::read(Ready[0], &Go, 1), 1) << "the child ended before its save";
    ::close(Ready[0]);
    ::usleep(useconds_t(Delay));
    ::kill(Child, SIGKILL);
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFSIGNALED(Status) || (WIFEXITED(Status) && WEXITSTATUS(Status) == 0))
        << "the write itself failed";
}

} // namespace

TEST(TagWriteKill, AKilledWriteLeavesTheOldOrTheNewFileAndNoTemporary)
{
    const int Rounds = EnvNumber("TALLYVOX_TAG_KILL_ROUNDS", 3);
    const int Seconds = EnvNumber("TALLYVOX_TAG_KILL_SECONDS", 5);
    for (const TKillCase &Case : KillCases) {
        SCOPED_TRACE(Case.Name);
        QTemporaryDir Dir;
        const QString Path = Case.Make(Dir, Seconds);
        const QByteArray Old = ReadBytes(Path);
        // The new version, and how long a save takes.
        TTagData Data;
        PrepareTags(Data, Path, 'n');
        QElapsedTimer Timer;
        Timer.start();
        Data.SaveToFile(Path, false);
        const qint64 WriteMicroseconds = Timer.nsecsElapsed() / 1000;
        const QByteArray New = ReadBytes(Path);
        ASSERT_NE(New, Old);
        const QString Name = QFileInfo(Path).fileName();
        int Olds = 0, News = 0;
        for (int Round = 0; Round < Rounds; ++Round) {
            WriteBytes(Path, Old);
            // From the start of the save to a little after its end.
            KilledWrite(Path, qint64(QRandomGenerator::global()->bounded(
                                  quint32(WriteMicroseconds * 3 / 2 + 1000))));
            const QByteArray After = ReadBytes(Path);
            ASSERT_TRUE(After == Old || After == New) << "torn in round " << Round;
            (After == Old ? Olds : News)++;
            if (Case.IsFlac)
                tagfiles::Run("flac", {"--test", "--silent", Path});
            // The next write takes what a killed one left along with it.
            WriteTags(Path, 'x');
            EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{Name})
                << "round " << Round;
            TTagData Back;
            Back.LoadFromFile(Path, true);
            EXPECT_EQ(Back.GetStrValue(tvComment), LongComment('x'));
        }
        std::cout << Case.Name << ": " << Rounds << " rounds, " << Olds << " old, " << News
                  << " new, a whole write " << WriteMicroseconds << " us" << std::endl;
    }
}
