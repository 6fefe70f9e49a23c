#include "DataTestTypes.h"
#include "common/TestUtil.h"
#include "data/Class_BasicPropList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace datatest;

namespace {

// A play-log item that fails at a "Fail" line, as a broken file would make
// a reader fail.
class TFailingItem : public TLogItem
{
    TALLYVOX_DATA_CLASS(TFailingItem)

public:
    using TLogItem::Read;
    bool Read(const QString &P, const QString &V) override
    {
        if (P == QLatin1String("Fail"))
            throw Exception(QStringLiteral("broken ") + V);
        return TLogItem::Read(P, V);
    }
};

// A day's log of Count items, each with the day's and its own number.
QByteArray Log(int Day, int Count)
{
    QByteArray Text("\xEF\xBB\xBF[Files]\r\n");
    for (int I = 0; I < Count; ++I)
        Text +=
            QStringLiteral("Path=D:\\Музыка\\%1-%2.mp3\r\nTitle=Песня %2\r\nArtist=Кино\r\n\r\n")
                .arg(Day)
                .arg(I)
                .toUtf8();
    return Text;
}

template <class T> QStringList Paths(const TBasicPropList<T> &List)
{
    QStringList Result;
    for (T *Item : List)
        Result.append(Item->Path + u'|' + Item->Title + u'|' + Item->Artist);
    return Result;
}

class ListFilesTest : public testing::Test
{
protected:
    QTemporaryDir Dir;
    QStringList Files;

    // Forty days: some empty, one missing, one without a byte-order mark in
    // the ANSI code page, the others of different lengths.
    void SetUp() override
    {
        for (int Day = 0; Day < 40; ++Day) {
            const QString Name = Dir.filePath(QStringLiteral("%1.log").arg(Day));
            Files.append(Name);
            if (Day == 7)
                continue; // missing
            QByteArray Bytes = Day == 11 ? QByteArray() : Log(Day, Day * 37 % 23);
            if (Day == 13)
                Bytes = "[Files]\r\nPath=D:\\\xCC\xF3\xE7\xFB\xEA\xE0\\13.mp3\r\nTitle="
                        "\xCA\xE8\xED\xEE\r\n";
            testutil::WriteBytes(Name, Bytes);
        }
    }
};

// On any number of threads the list ends as reading the files one after the
// other into it ends: the same items in the same order, and the same answer.
TEST_F(ListFilesTest, ReadsOnSeveralThreadsAsOneAfterTheOther)
{
    TBasicPropList<TLogItem> Sequential;
    int Read = 0;
    for (const QString &File : std::as_const(Files))
        Read += Sequential.AppendFromFile(File);
    ASSERT_GT(Sequential.Count(), 300);
    ASSERT_TRUE(Paths(Sequential).contains(QString::fromUtf8("D:\\Музыка\\13.mp3|Кино|")));
    for (const int Threads : {1, 3, 8, 64}) {
        TBasicPropList<TLogItem> Parallel;
        EXPECT_EQ(Parallel.AppendFromFiles(Files, Threads), Read) << Threads;
        EXPECT_EQ(Paths(Parallel), Paths(Sequential)) << Threads;
    }
    // Appending keeps what the list held before.
    TBasicPropList<TLogItem> Twice;
    Twice.AppendFromFiles(Files, 4);
    Twice.AppendFromFiles(Files, 4);
    EXPECT_EQ(Paths(Twice), Paths(Sequential) + Paths(Sequential));
}

// A file that fails to read stops the reading there: the items of the files
// before it are in the list, its exception reaches the caller, and nothing of
// the files after it was taken, even those read meanwhile on other threads.
TEST_F(ListFilesTest, AFailureKeepsTheFilesBeforeItAndRaisesItsOwnError)
{
    for (const int Day : {9, 20, 33})
        testutil::WriteBytes(Files.at(Day), Log(Day, 3) + "Fail=" + QByteArray::number(Day));
    TBasicPropList<TFailingItem> Sequential;
    for (int Day = 0; Day < 9; ++Day)
        Sequential.AppendFromFile(Files.at(Day));
    for (const int Threads : {1, 8}) {
        TBasicPropList<TFailingItem> Parallel;
        try {
            Parallel.AppendFromFiles(Files, Threads);
            ADD_FAILURE() << "no exception";
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message(), "broken 9");
        }
        EXPECT_EQ(Paths(Parallel), Paths(Sequential)) << Threads;
    }
}

// The exception passed back is that of the lowest index that raised, and
// every lower index ran, however the threads met them.
TEST(ListFilesIndex, TheLowestFailureWins)
{
    for (int Round = 0; Round < 20; ++Round) {
        std::atomic<int> Below{0};
        qsizetype Failed = -1;
        try {
            ListFiles::ForEachIndex(
                200, 8,
                [&](qsizetype I) {
                    if (I >= 37)
                        throw Exception(QString::number(I));
                    ++Below;
                },
                &Failed);
            ADD_FAILURE() << "no exception";
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message(), "37");
        }
        EXPECT_EQ(Failed, 37);
        EXPECT_EQ(Below.load(), 37);
    }
    // No index and no thread to speak of.
    qsizetype Failed = -1;
    ListFiles::ForEachIndex(
        0, 4, [](qsizetype) { FAIL(); }, &Failed);
    EXPECT_EQ(Failed, 0);
}

// Values that recur over the files of one run share one text, as equal
// values of one file do; each item's text still changes on its own.
TEST_F(ListFilesTest, ValuesRecurringOverTheFilesOfARunAreShared)
{
    TBasicPropList<TLogItem> List;
    List.AppendFromFiles(Files, 1);
    ASSERT_GT(List.Count(), 300);
    const TLogItem *First = List.Items(0);
    QStringList Copies;
    for (TLogItem *Item : List)
        if (Item->Artist == First->Artist && Item->Artist.constData() != First->Artist.constData())
            Copies.append(Item->Path);
    EXPECT_EQ(Copies, QStringList());
    const QString Artist = First->Artist;
    List.Items(List.Count() - 1)->Artist += u'!';
    EXPECT_EQ(List.Items(0)->Artist, Artist);
}

// An item that reads another file in the middle of its own, as a hook that
// loads what a line names does.
class TIncludingItem : public TLogItem
{
    TALLYVOX_DATA_CLASS(TIncludingItem)

public:
    QStringList Included;
    QString IncludeKey, IncludeValue; // as the reader saw them after the inner read

    using TLogItem::Read;
    bool Read(const QString &P, const QString &V) override
    {
        if (P != QLatin1String("Include"))
            return TLogItem::Read(P, V);
        TBasicPropList<TLogItem> Inner;
        Inner.LoadFromFile(V);
        for (const TLogItem *Item : Inner)
            Included.append(Item->Path + u'|' + Item->Title);
        IncludeKey = P;
        IncludeValue = V;
        return true;
    }
};

// A read nested in a reader's work during a run cuts its lines on its own:
// the key and value the outer reader holds stay what its line says, and
// reading after the run (also after a run that failed) is plain reading.
TEST_F(ListFilesTest, AReadInsideAReaderLeavesTheOuterLineAlone)
{
    const QString Inner = Dir.filePath(QStringLiteral("inner.log"));
    testutil::WriteBytes(Inner, "[Files]\r\nPath=i1\r\nTitle=Ветер\r\nInclude=x\r\n"
                                "Path=i2\r\nTitle=Море\r\n");
    QStringList Outer;
    for (int Day = 0; Day < 6; ++Day) {
        Outer.append(Dir.filePath(QStringLiteral("outer%1.log").arg(Day)));
        testutil::WriteBytes(Outer.last(), "[Files]\r\nPath=o" + QByteArray::number(Day) +
                                               "\r\nInclude=" + Inner.toUtf8() +
                                               "\r\nTitle=Небо\r\n");
    }
    for (const int Threads : {1, 3}) {
        TBasicPropList<TIncludingItem> List;
        EXPECT_EQ(List.AppendFromFiles(Outer, Threads), 6);
        ASSERT_EQ(List.Count(), 6);
        for (const TIncludingItem *Item : List) {
            EXPECT_EQ(Item->IncludeKey, "Include");
            EXPECT_EQ(Item->IncludeValue, Inner);
            EXPECT_EQ(Item->Included, QStringList({"i1|Ветер", "i2|Море"}));
            EXPECT_EQ(Item->Title, "Небо");
        }
    }
    testutil::WriteBytes(Files.at(2), Log(2, 3) + "Fail=2");
    TBasicPropList<TFailingItem> Failed;
    EXPECT_THROW(Failed.AppendFromFiles(Files, 1), Exception);
    TBasicPropList<TLogItem> After;
    ASSERT_TRUE(After.LoadFromFile(Inner));
    EXPECT_EQ(Paths(After), QStringList({"i1|Ветер|", "i2|Море|"}));
}

} // namespace
