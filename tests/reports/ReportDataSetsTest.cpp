/*
 * Checks the data sets through which a report reads its values: media, firms, playlists, periods
 * and the template itself. A test creates a data set under a name in TCommonDataSets, hands it a
 * list or a single object with SetData, moves its cursor, and asks for fields by name. The
 * playlist data set has a second one for its files, which must be reloaded whenever the cursor
 * moves to another list. Data sets also enter themselves in the report and leave both lists when
 * freed.
 */
#include "media/Class_MediaList.h"
#include "media/Class_PlayLists.h"
#include "media/Period.h"
#include "platform/report/Report.h"
#include "reports/Class_Firm.h"
#include "reports/Class_ReportProp.h"
#include "reports/DataSet_Firm.h"
#include "reports/DataSet_Media.h"
#include "reports/DataSet_Period.h"
#include "reports/DataSet_PlayList.h"
#include "reports/DataSet_Report.h"

#include <gtest/gtest.h>

namespace {

// Returned as an owning pointer, because the media list takes the item over when it is added.
std::unique_ptr<TMedia> Item(const QString &Title)
{
    auto Media = std::make_unique<TMedia>();
    Media->SetTitle(Title);
    return Media;
}

// Numbers start at 0, so a title names its own record: "Song 2" is the record with index 2.
void Fill(TMediaList &List, int Count, const QString &Stem)
{
    for (int I = 0; I < Count; ++I)
        List.Add(Item(Stem + QString::number(I)));
}

// A field that is not answered comes back as an invalid QVariant. The tests can thus tell an
// unknown name from a value of 0 or an empty text.
QVariant Field(TCommonDataSet &DataSet, const QString &Name)
{
    QVariant Value;
    return DataSet.GetReportValue(Name, Value) ? Value : QVariant();
}

class ReportDataSetsTest : public ::testing::Test
{
protected:
    TfrxReport Report;
    // Declared after the report because it is built with a pointer to it, and so it is also
    // destroyed before the report. The data sets are locals of the tests and go before both.
    TCommonDataSets DataSets{&Report};
};

TEST_F(ReportDataSetsTest, CountAnswersTheRecordsOfAListAndNoneOfASingleObject)
{
    TMediaList Medias;
    Fill(Medias, 120, "Song ");
    auto File = TCommonDataSet::Create<TMediaDataSet>(&DataSets, "File");
    File->SetData(Medias);
    TReportProp Template;
    auto ReportSet = TCommonDataSet::Create<TReportDataSet>(&DataSets, "Report");
    ReportSet->SetData(&Template);

    EXPECT_EQ(Field(*File, "Count"), QVariant(120));
    EXPECT_EQ(Field(*File, "count"), QVariant(120));
    // A single object still answers Count, with 0 and not with a refusal, although the name is
    // missing from its list of fields.
    EXPECT_EQ(Field(*ReportSet, "Count"), QVariant(0));
    EXPECT_TRUE(File->Fields.contains("Count"));
    EXPECT_FALSE(ReportSet->Fields.contains("Count"));
}

TEST_F(ReportDataSetsTest, ListValueReadsTheAskedRecordWhereverTheCursorIs)
{
    TMediaList Medias;
    Fill(Medias, 120, "Song ");
    auto File = TCommonDataSet::Create<TMediaDataSet>(&DataSets, "File");
    File->SetData(Medias);
    // Two steps from the first record put the cursor on record 2, away from the record that is
    // asked for by index next.
    File->Next();
    File->Next();

    QVariant Value;
    ASSERT_TRUE(DataSets.GetReportValue("file", "Title", 0, Value));
    EXPECT_EQ(Value.toString(), "Song 0");
    // Index -1 means the record under the cursor. Getting "Song 2" here also shows that reading
    // record 0 just before did not move the cursor.
    ASSERT_TRUE(DataSets.GetReportValue("File", "Title", -1, Value));
    EXPECT_EQ(Value.toString(), "Song 2");
    // The list has 120 records, so index 500 is refused and not cut down to the last one.
    EXPECT_FALSE(DataSets.GetReportValue("File", "Title", 500, Value));
    EXPECT_FALSE(DataSets.GetReportValue("File", "NoSuchField", 0, Value));
    EXPECT_FALSE(DataSets.GetReportValue("NoSuchSet", "Title", 0, Value));
}

TEST_F(ReportDataSetsTest, FirmFieldsAreSortedIgnoringCaseWithOneID)
{
    auto MyFirm = TCommonDataSet::Create<TFirmDataSet>(&DataSets, "MyFirm");
    ASSERT_GE(MyFirm->Fields.size(), 3);
    // The fields are there before any data is set, and they are sorted instead of following the
    // order that TFirm lists them in.
    EXPECT_EQ(MyFirm->Fields.mid(0, 3), QStringList({"Account", "Accountant", "Address"}));
    EXPECT_EQ(MyFirm->Fields.count("ID"), 1);

    TFirmList Firms;
    // Gives the new list one firm, so that item 0 can be used below.
    Firms.CheckIsNotEmpty();
    Firms.Items(0)->FirmName = "Radio Wave";
    MyFirm->SetData(Firms.Items(0));
    EXPECT_EQ(Field(*MyFirm, "FirmName").toString(), "Radio Wave");
    EXPECT_FALSE(Field(*MyFirm, "NoSuchField").isValid());
}

TEST_F(ReportDataSetsTest, SearchByIDFindsIgnoringCaseAndFallsBackToTheFirst)
{
    TFirmList Firms;
    for (const char *ID : {"Radio", "Shop", "Bank"}) {
        auto Firm = std::make_unique<TFirm>();
        Firm->SetID(ID);
        Firms.Add(std::move(Firm));
    }
    auto Set = TCommonDataSet::Create<TFirmDataSet>(&DataSets, "Firms");
    Set->SetData(Firms);
    // The ID was stored as "Shop", so the match has to ignore case.
    Set->SearchByID("shop");
    EXPECT_EQ(Field(*Set, "ID").toString(), "Shop");
    // AllID names no single firm, so the cursor stays on the firm found before.
    Set->SearchByID(AllID);
    EXPECT_EQ(Field(*Set, "ID").toString(), "Shop");
    Set->SearchByID("Nobody");
    EXPECT_EQ(Field(*Set, "ID").toString(), "Radio");
    // A search without a match ends on the first record and not past the end, so a report still
    // has a firm to print.
    EXPECT_FALSE(Set->Eof());
}

TEST_F(ReportDataSetsTest, MovingThePlayListReloadsItsFiles)
{
    TPlayLists Lists;
    for (const char *Title : {"Morning", "Evening"}) {
        auto List = std::make_unique<TPlayList>();
        List->Header.Title = Title;
        // Two files for Morning and three for Evening, so the count of files tells which playlist
        // they were loaded from.
        Fill(List->Medias(), List->Header.Title == "Morning" ? 2 : 3, QString(Title) + " ");
        Lists.Add(std::move(List));
    }
    auto PlayList = TCommonDataSet::Create<TPlayListDataSet>(&DataSets, "PlayList");
    // The files' data set comes with the playlist's own and is registered under the joined name,
    // where it can be found in any case.
    TMediaDataSet *Files = PlayList->DataSetMedia();
    EXPECT_EQ(Files->UserName(), "PlayList.File");
    EXPECT_EQ(DataSets.Find("playlist.file"), Files);
    EXPECT_GE(Report.EnabledDataSets().IndexOf(Files), 0);

    // Setting the lists already loads the files of the first one, before any move of the cursor.
    PlayList->SetData(Lists);
    EXPECT_EQ(Field(*PlayList, "Title").toString(), "Morning");
    EXPECT_EQ(Field(*Files, "Count"), QVariant(2));
    PlayList->Next();
    EXPECT_EQ(Field(*PlayList, "Title").toString(), "Evening");
    EXPECT_EQ(Field(*Files, "Count"), QVariant(3));
    Files->First();
    EXPECT_EQ(Field(*Files, "Title").toString(), "Evening 0");

    // Past the end the data set closes and keeps answering for the last list.
    PlayList->Next();
    EXPECT_TRUE(PlayList->Eof());
    EXPECT_FALSE(PlayList->Active());
    EXPECT_EQ(Field(*PlayList, "Title").toString(), "Evening");

    // Files are reloaded when the cursor moves, so the flag is set first and First() then leaves
    // the files empty, although Morning has two.
    PlayList->FShowFiles = false;
    PlayList->First();
    EXPECT_EQ(Field(*Files, "Count"), QVariant(0));
}

TEST_F(ReportDataSetsTest, APrefixExtendsTheNameAndEveryDataSetLeavesItsListsWhenFreed)
{
    auto Set = TCommonDataSet::Create<TMediaDataSet>(&DataSets, "PlayList", "File");
    EXPECT_EQ(Set->UserName(), "PlayList.File");
    // The last argument keeps this data set out of the report's enabled ones, but it still counts
    // among the registered sets, which makes two.
    auto Embedded = TCommonDataSet::Create<TMediaDataSet>(&DataSets, "Hidden", "", true);
    EXPECT_EQ(Report.EnabledDataSets().IndexOf(Embedded.get()), -1);
    EXPECT_EQ(DataSets.Count(), 2);
    // Freeing a data set must take it off both lists, or they would keep pointers to objects that
    // are gone.
    Set.reset();
    Embedded.reset();
    EXPECT_EQ(DataSets.Count(), 0);
    EXPECT_EQ(Report.EnabledDataSets().Count(), 0);
}

TEST_F(ReportDataSetsTest, PeriodAnswersDaysAndTimesOfItsEnds)
{
    auto Period = TCommonDataSet::Create<TPeriodDataSet>(&DataSets, "Period");
    // 2026-03-10 .. 2026-03-12 as a date period of three days.
    const TDateTime Day = 46091;
    // Three days from 46091 end one millisecond before 46094. StopDate is therefore 46093, the
    // last day covered, and the time of the end is one millisecond short of a full day.
    Period->SetPeriod(TPeriod(TPeriodType::ptDate, Day, 0, 3));
    const double Start = Field(*Period, "StartDateTime").toDouble();
    const double Stop = Field(*Period, "StopDateTime").toDouble();
    EXPECT_DOUBLE_EQ(Start, Day);
    // One millisecond is about 1.2e-8 of a day, so this tolerance absorbs rounding but would not
    // let midnight itself pass.
    EXPECT_NEAR(Stop, Day + 3 - 1.0 / 86400000, 1e-10);
    EXPECT_DOUBLE_EQ(Field(*Period, "StopDate").toDouble(), Day + 2);
    EXPECT_NEAR(Field(*Period, "stoptime").toDouble(), 1 - 1.0 / 86400000, 1e-9);
    EXPECT_DOUBLE_EQ(Field(*Period, "StartTime").toDouble(), 0);
    EXPECT_EQ(Period->Fields.size(), 6);
}

} // namespace
