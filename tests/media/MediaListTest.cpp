#include "core/Time_Functions.h"
#include "media/Class_MediaColumns.h"
#include "media/Class_MediaList.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// 1 March 2024 in days since 30 December 1899.
constexpr TDateTime March1 = 45352;
constexpr TDateTime Hour = 1.0 / 24;
constexpr TDateTime Minute = 1.0 / 1440;
constexpr TDateTime Second = 1.0 / 86400;

TMedia *AddItem(TMediaList &List, const QString &Title, const QString &FileName = QString())
{
    auto Item = std::make_unique<TMedia>();
    Item->SetTitle(Title);
    Item->SetFileName(FileName.isEmpty() ? "D:/Music/" + Title + ".mp3" : FileName);
    return List.Add(std::move(Item), false, -1);
}

QStringList Titles(const TMediaList &List)
{
    QStringList Result;
    for (TMedia *Item : List)
        Result.append(Item->Title());
    return Result;
}

} // namespace

// A play log of another program is read in its own order (a media list has
// no default order) and written back byte for byte: its drive-letter and
// server paths in their Windows form, a Linux path as it is, and relative
// paths with the separator each was read with.
TEST(MediaListFiles, PlayLogReadsInFileOrderAndWritesBackTheSameBytes)
{
    const QString Golden = testutil::Fixture("media/playlog-three.log");
    QTemporaryDir Dir;
    const QString Read = Dir.filePath("playlog.log");
    ASSERT_TRUE(QFile::copy(Golden, Read));
    TMediaList List;
    ASSERT_TRUE(List.LoadFromFile(Read));
    ASSERT_EQ(List.Count(), 3);
    EXPECT_EQ(Titles(List), QStringList({QString::fromUtf8("Утро"), "Jingle", "Afternoon"}));
    // Inside the program every path is native.
    EXPECT_EQ(List.Items(0)->FileName(), "D:/Music/Morning.mp3");
    EXPECT_EQ(List.Items(0)->TextFileName, Dir.filePath("Texts/morning.txt"));
    EXPECT_EQ(List.Items(1)->FileName(), "//studio/Jingles/Id.wav");
    EXPECT_EQ(List.Items(1)->PlayType, TPlayType::ptJingle);
    EXPECT_EQ(List.Items(2)->GetDurationMs(), 185000);

    List.SaveToFile(Dir.filePath("again.log"));
    const QByteArray Written = testutil::ReadBytes(Dir.filePath("again.log"));
    EXPECT_EQ(Written, testutil::ReadBytes(Golden)) << Written.toStdString();
}

// After a read every item has a play type and a title, and the items keep
// the order of the text.
TEST(MediaListFiles, AfterReadChecksGiveTypesAndTitles)
{
    TMediaList List;
    List.FromString("[Files]\r\nPath=D:/B/zeta.mp3\r\nPlayListType=None\r\n"
                    "Path=D:/A/alpha.mp3\r\nTitle=Kept\r\n");
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Items(0)->PlayType, TPlayType::ptFile);
    EXPECT_FALSE(List.Items(0)->Title().isEmpty());
    EXPECT_TRUE(List.Items(0)->Title().contains("zeta")) << List.Items(0)->Title().toStdString();
    EXPECT_EQ(List.Items(1)->Title(), "Kept");
}

// The list text carries full paths even for items below the list's folder,
// and the items write relative paths again afterwards.
TEST(MediaListFiles, ToStringWritesFullPathsOnlyDuringTheCall)
{
    QTemporaryDir Dir;
    TMediaList List;
    List.SetDataFileName(Dir.filePath("list.log"));
    AddItem(List, "Near", Dir.filePath("Media/near.mp3"))->SetDataFileName(Dir.filePath("list.log"));
    EXPECT_TRUE(List.ToString().contains("Path=" + Dir.filePath("Media/near.mp3")))
        << List.ToString().toStdString();
    EXPECT_FALSE(List.Items(0)->WriteFullPath());
}

TEST(MediaListIndex, FindsTheFirstItemOfANameWhateverItsCase)
{
    TMediaList List;
    TMedia *First = AddItem(List, "One", QString::fromUtf8("D:/Music/Песня.mp3"));
    AddItem(List, "Two", QString::fromUtf8("d:/music/ПЕСНЯ.MP3"));
    TMedia *Other = AddItem(List, "Three", "D:/Music/Other.mp3");
    EXPECT_EQ(List.MediaByFileName("D:/Music/Other.mp3"), nullptr) << "not built yet";
    List.UpdateFileNameHash();
    EXPECT_EQ(List.MediaByFileName(QString::fromUtf8("D:/MUSIC/песня.mp3")), First);
    EXPECT_EQ(List.MediaByFileName(QString::fromUtf8("d:/music/ПЕСНЯ.MP3")), First);
    EXPECT_EQ(List.MediaByFileName("d:/music/other.MP3"), Other);
    EXPECT_EQ(List.MediaByFileName("D:/Music/Missing.mp3"), nullptr);
}

TEST(MediaListDurations, SumsAveragesAndTheTimeline)
{
    TMediaList List;
    EXPECT_EQ(List.GetAverageDuration(), 0);
    EXPECT_EQ(List.GetAverageMixDuration(), 0);
    List.CalcStartStopTime(March1);

    for (const char *Title : {"A", "B", "C"})
        AddItem(List, Title)->SetDuration(60 * Second);
    List.Items(2)->SetDuration(90 * Second);
    EXPECT_NEAR(List.GetDuration(), 210 * Second, 1e-9);
    EXPECT_NEAR(List.GetAverageDuration(), 70 * Second, 1e-9);
    EXPECT_NEAR(List.GetAverageMixDuration(), 70 * Second, 1e-9);

    const TDateTime Ten = March1 + 10 * Hour;
    List.Items(0)->LogStartTime = March1;
    List.CalcStartStopTime(Ten);
    const TDateTime Starts[] = {Ten, Ten + Minute, Ten + 2 * Minute};
    const TDateTime Stops[] = {Ten + Minute, Ten + 2 * Minute, Ten + 2 * Minute + 90 * Second};
    for (int I = 0; I < 3; ++I) {
        EXPECT_NEAR(List.Items(I)->FileStartTime, Starts[I], 1e-9) << I;
        EXPECT_NEAR(List.Items(I)->FileStopTime, Stops[I], 1e-9) << I;
        EXPECT_EQ(List.Items(I)->ListStartTime, Ten) << I;
    }
    EXPECT_EQ(List.Items(0)->LogStartTime, March1) << "log times are not touched";
}

TEST(MediaListRemoval, CropByLogTimeKeepsBothBounds)
{
    TMediaList List;
    const TDateTime Times[] = {March1 - Second, March1, March1 + Hour, March1 + 2 * Hour,
                               March1 + 2 * Hour + Second};
    for (int I = 0; I < 5; ++I)
        AddItem(List, QString::number(I))->LogStartTime = Times[I];
    List.CropByLogTime(March1, March1 + 2 * Hour);
    EXPECT_EQ(Titles(List), QStringList({"1", "2", "3"}));
}

TEST(MediaListRemoval, RemovesMissingFilesAndLeavesItemsItDoesNotOwn)
{
    QTemporaryDir Dir;
    const QString There = Dir.filePath("there.mp3");
    QFile File(There);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("x");
    File.close();

    TMediaList Owner;
    AddItem(Owner, "Gone1", Dir.filePath("gone1.mp3"));
    AddItem(Owner, "There", There);
    AddItem(Owner, "Gone2", Dir.filePath("gone2.mp3"));
    TMediaList View(false);
    View.AddList(Owner);
    View.RemoveNotExistingFiles();
    EXPECT_EQ(Titles(View), QStringList({"There"}));
    // The owner's items are still alive (the sanitizer would catch a free).
    EXPECT_EQ(Titles(Owner), QStringList({"Gone1", "There", "Gone2"}));
}

TEST(MediaListSetters, WholeListSettersReachEveryItem)
{
    TMediaList List;
    AddItem(List, "A");
    AddItem(List, "B")->Fade.IsPersonal = true;
    AddItem(List, "C")->SetFadeID("Soft");
    List.SetPlayType(TPlayType::ptAdvertise);
    List.SetReserve(true);
    List.SetSpotCount(4);
    List.SetDefaultFade("Hard");
    for (TMedia *Item : List) {
        EXPECT_EQ(Item->PlayType, TPlayType::ptAdvertise);
        EXPECT_TRUE(Item->Flag.IsReserve);
        EXPECT_EQ(Item->SpotsCount, 4);
    }
    EXPECT_EQ(List.Items(0)->Fade.ID(), "Hard");
    EXPECT_TRUE(List.Items(1)->Fade.IsDefault()) << "a personal fade stays";
    EXPECT_EQ(List.Items(2)->Fade.ID(), "Soft");

    // Every item is visited even after the first replacement.
    List.Items(1)->SetFadeID("Hard");
    EXPECT_TRUE(List.ReplaceFadeID("Hard", "Soft"));
    EXPECT_EQ(List.Items(0)->Fade.ID(), "Soft");
    EXPECT_EQ(List.Items(1)->Fade.ID(), "Soft");
    EXPECT_FALSE(List.ReplaceFadeID("Hard", "Soft"));
}

TEST(MediaListSort, LogTimeKeepsTheOrderOfEqualTimesBothWays)
{
    TMediaList List;
    // Titles in the reverse of their default order, so only the kept
    // position can explain the result.
    const std::pair<const char *, TDateTime> Items[] = {
        {"z", March1 + Hour}, {"y", March1}, {"x", March1 + Hour}, {"w", March1}};
    for (const auto &[Title, Time] : Items)
        AddItem(List, Title)->LogStartTime = Time;
    List.SortLogTime(false);
    EXPECT_EQ(Titles(List), QStringList({"y", "w", "z", "x"}));
    for (TMedia *Item : List)
        EXPECT_EQ(Item->SortIndex, 0);
    List.SortLogTime(true);
    EXPECT_EQ(Titles(List), QStringList({"x", "z", "w", "y"}));
}

TEST(MediaListSort, AlphaIgnoresCaseDurationBreaksTiesByDefaultOrder)
{
    TMediaList List;
    AddItem(List, "beta")->SetDuration(30 * Second);
    AddItem(List, "Alpha")->SetDuration(30 * Second);
    AddItem(List, "Gamma")->SetDuration(10 * Second);
    AddItem(List, "alpha", "D:/Music/b.mp3")->SetDuration(30 * Second);
    List.SortAlpha(false);
    EXPECT_EQ(Titles(List).mid(2), QStringList({"beta", "Gamma"}));
    List.SortAlpha(true);
    EXPECT_EQ(Titles(List).first(2), QStringList({"Gamma", "beta"}));

    // Equal durations: ordinal titles ("Alpha" < "alpha" < "beta").
    List.SortDuration(false);
    EXPECT_EQ(Titles(List), QStringList({"Gamma", "Alpha", "alpha", "beta"}));
    List.SortDuration(true);
    EXPECT_EQ(Titles(List), QStringList({"beta", "alpha", "Alpha", "Gamma"}));
}

TEST(MediaListSort, ReportValuesDescendingThenAscendingAndGroupedSpots)
{
    TMediaList List;
    AddItem(List, "b")->SetDuration(30 * Second);
    AddItem(List, "a")->SetDuration(30 * Second);
    AddItem(List, "c")->SetDuration(60 * Second);
    List.SortByReportValue(QStringLiteral("-Duration;Title"), false);
    EXPECT_EQ(Titles(List), QStringList({"c", "a", "b"}));
    List.SortByReportValue(QString(), false);
    EXPECT_EQ(Titles(List), QStringList({"c", "a", "b"})) << "an empty order does nothing";

    TMediaList Spots;
    for (int I = 0; I < 3; ++I)
        AddItem(Spots, "Spot")->SetDuration(30 * Second);
    AddItem(Spots, "Other")->SetDuration(20 * Second);
    Spots.SortByReportValue(QStringLiteral("Title"), true);
    ASSERT_EQ(Spots.Count(), 2);
    EXPECT_EQ(Spots.Items(1)->Title(), "Spot");
    EXPECT_EQ(Spots.Items(1)->SpotsCount, 3);
    EXPECT_EQ(Spots.Items(1)->GetDurationMs(), 30000);
    EXPECT_EQ(Spots.Items(0)->SpotsCount, 1);

    // Unequal lengths merge into the spot-weighted mean.
    TMediaList Mixed;
    AddItem(Mixed, "Spot")->SetDuration(30 * Second);
    TMedia *Double = AddItem(Mixed, "Spot");
    Double->SetDuration(60 * Second);
    Double->SpotsCount = 2;
    Mixed.SortByReportValue(QStringLiteral("Title"), true);
    ASSERT_EQ(Mixed.Count(), 1);
    EXPECT_EQ(Mixed.Items(0)->SpotsCount, 3);
    EXPECT_EQ(Mixed.Items(0)->GetDurationMs(), 50000);

    // Items that count no spot merge without a division by zero.
    TMediaList NoSpots;
    for (int I = 0; I < 2; ++I) {
        TMedia *Item = AddItem(NoSpots, "Spot");
        Item->SetDuration(40 * Second);
        Item->SpotsCount = 0;
    }
    NoSpots.SortByReportValue(QStringLiteral("Title"), true);
    ASSERT_EQ(NoSpots.Count(), 1);
    EXPECT_EQ(NoSpots.Items(0)->SpotsCount, 0);
    EXPECT_EQ(NoSpots.Items(0)->GetDurationMs(), 40000);
}

TEST(MediaListSort, RandomKeepsEveryItem)
{
    TMediaList List;
    QStringList Expected;
    for (int I = 0; I < 50; ++I) {
        AddItem(List, QString::number(I));
        Expected.append(QString::number(I));
    }
    List.SortRandom();
    QStringList Got = Titles(List);
    Got.sort();
    Expected.sort();
    EXPECT_EQ(Got, Expected);
}

TEST(MediaListFiles, LoadingFromAFolderLoadsNothing)
{
    QTemporaryDir Dir;
    QFile File(Dir.filePath("a.log"));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("[Files]\r\nPath=D:/a.mp3\r\n");
    File.close();
    TMediaList List;
    EXPECT_FALSE(List.LoadFromFolder(Dir.path(), true, true));
    EXPECT_EQ(List.Count(), 0);
}

// A column sort: the column first, then log time for items the column (and
// its own title and file-name tie-breaks) cannot tell apart; reverse turns
// the whole order round.
TEST(MediaListSort, ByColumnThenLogTime)
{
    TMediaList List;
    struct TRow
    {
        const char *Label;
        int LogHour;
    } Rows[] = {{"CD 10", 9}, {"CD 9", 11}, {"CD 9", 7}, {"", 8}, {"CD 10", 6}};
    for (const TRow &Row : Rows) {
        TMedia *Item = AddItem(List, "Same", "D:/same.mp3");
        Item->CDLabel = Row.Label;
        Item->LogStartTime = March1 + Row.LogHour * Hour;
    }
    auto Order = [&List] {
        QStringList Result;
        for (TMedia *Item : List)
            Result.append(Item->CDLabel + "@" +
                          QString::number(qRound((Item->LogStartTime - March1) / Hour)));
        return Result;
    };
    const int CDLabelColumn = 110;
    List.SortByTag(CDLabelColumn, false);
    // An empty text goes first; "CD 9" and "CD 10" compare by their numbers
    // only when they are numbers: as texts, "CD 1" < "CD 9".
    EXPECT_EQ(Order(), QStringList({"@8", "CD 10@6", "CD 10@9", "CD 9@7", "CD 9@11"}));
    List.SortByTag(CDLabelColumn, true);
    EXPECT_EQ(Order(), QStringList({"CD 9@11", "CD 9@7", "CD 10@9", "CD 10@6", "@8"}));
}

// The column keys are taken once, yet the order is the one the column's own
// comparison gives, on a list with many colliding titles.
TEST(MediaListSort, ByColumnMatchesTheColumnComparison)
{
    const QString Titles[] = {"News", "News at six", "NEWS", "news at Six", "", "News at"};
    for (int Tag : {101, 104, 108, 110}) {
        TMediaList Sorted;
        TMediaList Reference;
        for (int I = 0; I < 2000; ++I)
            for (TMediaList *List : {&Sorted, &Reference}) {
                TMedia *Item = AddItem(*List, Titles[I % 6],
                                       QStringLiteral("/m/%1.mp3").arg((I * 7919) % 101));
                Item->SetDuration((I % 13) * Second);
                Item->CDLabel = QString::number(I % 17);
                Item->LogStartTime = March1 + (I % 29) * Minute;
                Item->SortIndex = I % 3;
            }
        Sorted.SortByTag(Tag, false);
        Reference.Sort([Tag](TMedia *Left, TMedia *Right) {
            if (const int Result = TMediaColumns::Compare(Tag, *Left, *Right))
                return Result;
            if (Left->LogStartTime != Right->LogStartTime)
                return Left->LogStartTime < Right->LogStartTime ? -1 : 1;
            return TMediaList::DefaultCompare(Left, Right);
        });
        ASSERT_EQ(Sorted.Count(), Reference.Count());
        for (int I = 0; I < Sorted.Count(); ++I) {
            const TMedia *A = Sorted.Items(I);
            const TMedia *B = Reference.Items(I);
            ASSERT_TRUE(A->Title() == B->Title() && A->FileName() == B->FileName() &&
                        A->CDLabel == B->CDLabel && A->LogStartTime == B->LogStartTime &&
                        A->Duration() == B->Duration())
                << "tag " << Tag << " position " << I;
        }
    }
}

// Play logs read on several threads give the list a read on one thread
// gives, also once the items' tags (made when first needed) are used.
TEST(MediaListFiles, LogsReadOnSeveralThreadsEqualASequentialRead)
{
    QTemporaryDir Dir;
    QStringList Files;
    for (int Day = 0; Day < 12; ++Day) {
        QByteArray Text = "\xEF\xBB\xBF[Files]\r\n";
        for (int I = 0; I < 40; ++I) {
            const QByteArray N = QByteArray::number(Day * 100 + I);
            Text += "Path=D:\\Music\\" + N + (I % 3 ? ".mp3" : ".ogg") + "\r\nTitle=" + N +
                    "\r\nFadeID=Default\r\nIntro=1,5\r\n";
            if (I % 4 == 0)
                Text += "Tag_ID32=True\r\nTag_ID32_Artist=Band " + N + "\r\n";
            Text += "Info_Type=MP3\r\n\r\n";
        }
        Files << Dir.filePath(QString("day%1.log").arg(Day, 2, 10, QChar('0')));
        QFile File(Files.last());
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
    }
    TMediaList Sequential, Parallel;
    ASSERT_EQ(Sequential.AppendFromFiles(Files, 1), 12);
    ASSERT_EQ(Parallel.AppendFromFiles(Files, 4), 12);
    ASSERT_EQ(Parallel.Count(), 480);
    EXPECT_EQ(Parallel.ToString(), Sequential.ToString());
    EXPECT_EQ(Parallel.Items(4)->TagData.GetStrValue(TTagValueType::tvArtist), "Band 4");
    for (TMediaList *List : {&Sequential, &Parallel})
        for (TMedia *Item : *List)
            Item->TagData.SetStrValue(TTagValueType::tvTitle, Item->Title());
    EXPECT_EQ(Parallel.ToString(), Sequential.ToString());
    EXPECT_TRUE(Parallel.ToString().contains("Tag_OGG_Title=0\r\n"));
}

// A year of play logs holds hundreds of thousands of items whose tags nobody
// asks for: reading them (with the checks after reading) makes no tag object,
// their tag keys wait as texts; the first question makes that item's tags,
// which answer and write as the keys read; a tag fade is still decoded.
TEST(MediaListFiles, PlayLogTagsAreMadeOnlyForTheItemsAskedFor)
{
    const QString Text = QString::fromUtf8(
        "[Files]\r\n"
        "Path=D:\\Music\\Утро.mp3\r\nTitle=Morning\r\nFadeID=Default\r\n"
        "Tag_ID32=True\r\nTag_ID32_Title=Утро\r\nTag_ID32_Artist=Band\r\n"
        "Tag_ID31=True\r\nTag_ID31_Title=Utro\r\nInfo_FileSize=100\r\n"
        "\r\n"
        "Path=D:\\Music\\Day.ogg\r\nTitle=Day\r\nFadeID=Default\r\n"
        "Tag_OGG=True\r\nTag_OGG_Title=Day\r\nTag_OGG_Genre=Rock\r\n"
        "\r\n"
        "Path=D:\\Music\\Faded.mp3\r\nTitle=Faded\r\nFadeID=Default\r\n"
        "Tag_ID32=True\r\nTag_ID32_Fade=FadeID=Soft;Intro=2,5\r\n");
    const int Before = TTag::Instances();
    TMediaList List;
    List.FromString(Text);
    ASSERT_EQ(List.Count(), 3);
    // The tag fade of the third item is decoded after reading: its tags only.
    EXPECT_EQ(TTag::Instances() - Before, 4);
    EXPECT_TRUE(List.Items(2)->TagData.HasFade);
    EXPECT_EQ(List.Items(2)->TagData.Fade().ID(), "Soft");
    EXPECT_FALSE(List.Items(0)->TagData.HasFade);
    EXPECT_EQ(List.Items(0)->TagData.Tag_ID32, nullptr);

    EXPECT_EQ(List.Items(0)->TagData.GetStrValue(TTagValueType::tvTitle), QString::fromUtf8("Утро"));
    EXPECT_EQ(TTag::Instances() - Before, 8) << "the four tags an MP3 file may carry";
    EXPECT_EQ(List.Items(0)->TagData.Tag_ID31->GetStrValue(TTagValueType::tvTitle), "Utro");
    EXPECT_EQ(List.Items(1)->TagData.GetArtistTitle(), "Day");
    EXPECT_EQ(TTag::Instances() - Before, 9);

    // Written, every item gives back its keys as read.
    const QString Written = List.ToString();
    for (const char *Key : {"Tag_ID32_Artist=Band", "Tag_ID31_Title=Utro", "Tag_OGG_Genre=Rock",
                            "Tag_ID32_Fade=FadeID=Soft;Intro=2,5"})
        EXPECT_TRUE(Written.contains(QLatin1String(Key))) << Key;
    List.Clear();
    EXPECT_EQ(TTag::Instances(), Before);
}
