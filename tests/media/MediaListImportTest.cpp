#include "core/Time_Functions.h"
#include "media/Class_MediaList.h"

#include "QuestionBox.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <QtEndian>

namespace {

using mediatest::OnBox;

// A silent 16-bit mono PCM file of that many seconds at 8000 Hz.
QByteArray SilentWav(int Seconds)
{
    constexpr quint32 Rate = 8000;
    const quint32 DataSize = Rate * 2 * static_cast<quint32>(Seconds);
    QByteArray Bytes;
    auto U32 = [&Bytes](quint32 V) {
        V = qToLittleEndian(V);
        Bytes.append(reinterpret_cast<const char *>(&V), 4);
    };
    auto U16 = [&Bytes](quint16 V) {
        V = qToLittleEndian(V);
        Bytes.append(reinterpret_cast<const char *>(&V), 2);
    };
    Bytes.append("RIFF");
    U32(36 + DataSize);
    Bytes.append("WAVEfmt ");
    U32(16);
    U16(1);
    U16(1);
    U32(Rate);
    U32(Rate * 2);
    U16(2);
    U16(16);
    Bytes.append("data");
    U32(DataSize);
    Bytes.append(QByteArray(static_cast<qsizetype>(DataSize), '\0'));
    return Bytes;
}

// Names relative to Root, in list order.
QStringList Names(const TMediaList &List, const QString &Root)
{
    QStringList Result;
    for (TMedia *Item : List)
        Result.append(QDir(Root).relativeFilePath(Item->FileName()));
    return Result;
}

// A folder with two media files, a picture, a text file and a subfolder
// holding one more media file.
class MediaListFolder : public testing::Test
{
protected:
    QTemporaryDir Dir;
    QString Root;

    void SetUp() override
    {
        Root = Dir.path();
        QDir(Root).mkpath("Music/Sub");
        for (const char *Name : {"Music/b.mp3", "Music/a.wav", "Music/cover.jpg", "Music/notes.txt",
                                 "Music/Sub/c.ogg"})
            testutil::WriteBytes(Dir.filePath(Name), "x");
    }
    QString Music() const { return Dir.filePath("Music"); }
};

const QStringList Flat{"Music/a.wav", "Music/b.mp3"};
const QStringList Deep{"Music/a.wav", "Music/b.mp3", "Music/Sub/c.ogg"};

} // namespace

TEST_F(MediaListFolder, ImportTakesTheMediaFilesOnlyAndRecursesOnRequest)
{
    TMediaList List;
    List.ImportFolder(nullptr, Music(), false, TMediaImportMode::mimAsk);
    EXPECT_EQ(Names(List, Root), Flat);
    List.ImportFolder(nullptr, Music(), true, TMediaImportMode::mimAsk);
    EXPECT_EQ(Names(List, Root), Flat + Deep) << "a second import appends";

    TMediaList Missing;
    Missing.ImportFolder(nullptr, Dir.filePath("Nowhere"), true, TMediaImportMode::mimAsk);
    EXPECT_TRUE(Missing.IsEmpty());
}

// The user's answer overrides the Recurse the caller gave; Skip (and
// Escape, which presses it) imports nothing.
TEST_F(MediaListFolder, TheQuestionAboutSubfoldersDecides)
{
    struct TCase
    {
        const char *Name;
        bool Recurse;
        int Button; // -1: Escape
        QStringList Expected;
    };
    const std::vector<TCase> Cases{
        {"subfolders", false, 0, Deep},
        {"this folder only", true, 1, Flat},
        {"skip", true, 2, {}},
        {"escape", false, -1, {}},
    };
    QWidget Owner;
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QString Shown;
        QStringList Captions;
        OnBox([&](TDialogMessage &Box) {
            if (auto *Label = Box.findChild<QLabel *>(QStringLiteral("Label_Message")))
                Shown = Label->text();
            for (QPushButton *Button : Box.ButtonList())
                Captions.append(Button->text());
            if (Case.Button < 0)
                QTest::keyClick(&Box, Qt::Key_Escape);
            else
                Box.ButtonList().at(Case.Button)->click();
        });
        TMediaList List;
        List.ImportFolder(&Owner, Music(), Case.Recurse, TMediaImportMode::mimAsk);
        EXPECT_EQ(Names(List, Root), Case.Expected);
        // No language is loaded here: the box shows the keys themselves.
        EXPECT_EQ(Shown, "FolderRecurseQuestion");
        EXPECT_EQ(Captions, QStringList({"Option.Subfolders", "Option.NoSubfolders", "Skip"}));
    }
}

TEST_F(MediaListFolder, ExpandFoldersReplacesFolderItemsByTheirFiles)
{
    QDir(Root).mkpath("Other");
    testutil::WriteBytes(Dir.filePath("Other/d.flac"), "x");
    TMediaList List;
    for (const char *Name : {"first.mp3", "Music", "last.mp3", "Other", "Gone"}) {
        auto Item = std::make_unique<TMedia>();
        Item->SetFileName(Dir.filePath(Name));
        List.Add(std::move(Item));
    }
    List.ExpandFolders(nullptr);
    // Walked from the end: the last folder's files are appended first; a
    // folder that does not exist is an ordinary item and stays.
    EXPECT_EQ(Names(List, Root),
              QStringList({"first.mp3", "last.mp3", "Gone", "Other/d.flac"}) + Deep);
}

TEST_F(MediaListFolder, LoadFromFolderMakesPlainItemsWithFadeAndDuration)
{
    testutil::WriteBytes(Dir.filePath("Music/a.wav"), SilentWav(2));
    TMediaList List;
    List.DefaultMedia().PlayType = TPlayType::ptNews;
    List.LoadFromFolder(Music(), false, true, QStringLiteral("Soft"));
    ASSERT_EQ(Names(List, Root), Flat);
    EXPECT_NEAR(List.Items(0)->GetDurationMs(), 2000, 5);
    EXPECT_EQ(List.Items(1)->GetDurationMs(), 0) << "not audio: no duration";
    for (TMedia *Item : List) {
        EXPECT_EQ(Item->Fade.ID(), "Soft");
        EXPECT_NE(Item->PlayType, TPlayType::ptNews) << "not made from the template";
    }

    TMediaList NoDuration;
    NoDuration.LoadFromFolder(Music(), true, false, QString());
    EXPECT_EQ(Names(NoDuration, Root), Deep);
    EXPECT_EQ(NoDuration.Items(0)->GetDurationMs(), 0);
    EXPECT_EQ(NoDuration.Items(0)->Fade.ID(), TMedia().Fade.ID()) << "an empty fade leaves it";
}

// Each item is imported again as its own template: a list file among the
// items gives its items when expanded and stays itself otherwise.
TEST(MediaListReImport, ItemsComeBackAsTheModeSays)
{
    QTemporaryDir Dir;
    const QString M3U = Dir.filePath("list.m3u");
    testutil::WriteBytes(M3U, "#EXTINF:3,In list\r\nD:/x.mp3\r\n");
    auto Fill = [&](TMediaList &List) {
        List.ImportFiles({Dir.filePath("a.mp3"), M3U}, TMediaImportMode::mimDoNotExpand);
        List.Items(0)->PlayType = TPlayType::ptNews;
    };

    TMediaList Kept;
    Fill(Kept);
    Kept.ReImport(TMediaImportMode::mimDoNotExpand);
    EXPECT_EQ(Names(Kept, Dir.path()), QStringList({"a.mp3", "list.m3u"}));
    EXPECT_EQ(Kept.Items(0)->PlayType, TPlayType::ptNews) << "the item is its own template";

    TMediaList Expanded;
    Fill(Expanded);
    Expanded.ReImport(TMediaImportMode::mimExpand);
    ASSERT_EQ(Expanded.Count(), 2);
    EXPECT_EQ(Expanded.Items(0)->PlayType, TPlayType::ptNews);
    EXPECT_EQ(Expanded.Items(1)->FileName(), "D:/x.mp3");
    EXPECT_EQ(Expanded.Items(1)->Title(), "In list");
}

// A playlist file lasts as long as the files of its items together; lists
// that reach each other are each summed once.
TEST(MediaListDurations, PlaylistFilesSumTheirItemsEachListOnce)
{
    QTemporaryDir Dir;
    QDir(Dir.path()).mkpath("Sub");
    testutil::WriteBytes(Dir.filePath("a.wav"), SilentWav(2));
    testutil::WriteBytes(Dir.filePath("Sub/b.wav"), SilentWav(3));
    testutil::WriteBytes(Dir.filePath("c.wav"), SilentWav(1));
    // A names B, B names A by another spelling of its path.
    testutil::WriteBytes(Dir.filePath("A.pro"),
                         "[Header]\r\n[Files]\r\nPath=a.wav\r\n\r\nPath=Sub/B.pro\r\n");
    testutil::WriteBytes(Dir.filePath("Sub/B.pro"),
                         "[Header]\r\n[Files]\r\nPath=b.wav\r\n\r\nPath=../Sub/../A.pro\r\n");
    // An M3U naming both lists and a file: each list of its own branch once.
    testutil::WriteBytes(Dir.filePath("all.m3u"), "A.pro\r\nSub/B.pro\r\nc.wav\r\n");
    testutil::WriteBytes(Dir.filePath("self.m3u"), "self.m3u\r\nc.wav\r\n");

    auto Ms = [](TDateTime Days) { return TimeUtil().ToMSecInt(Days); };
    struct TCase
    {
        const char *Name;
        qint64 Expected;
    } Cases[] = {
        {"A.pro", 5000},    {"Sub/B.pro", 5000}, {"all.m3u", 11000},
        {"self.m3u", 1000}, {"missing.pro", 0},
    };
    for (const TCase &Case : Cases)
        EXPECT_NEAR(Ms(TMedia::DurationFromFile(Dir.filePath(Case.Name))), Case.Expected, 20)
            << Case.Name;

    // An item naming a list takes that sum as its duration.
    TMedia Item;
    Item.SetFileName(Dir.filePath("A.pro"));
    Item.UpdateDuration(true);
    EXPECT_NEAR(Item.GetDurationMs(), 5000, 20);
}
