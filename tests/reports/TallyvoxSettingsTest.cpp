/*
 * Tests the report settings and their list: the defaults, copying, the period a setting covers and
 * the ini text it is stored in. Helpers build the two settings of the fixture in code, compare two
 * settings field by field and read a single setting from a few ini lines. The storage tests go
 * both ways, from objects to bytes and from bytes to objects, and also feed in misspelt values,
 * another encoding and a value that cannot be written, to pin down the fallbacks and exceptions.
 */
#include "reports/Class_TallyvoxSettings.h"

#include "common/TestUtil.h"
#include "core/FormatSettings.h"
#include "core/Sys_Functions.h"

#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

// TDateTime counts days, so a date is a whole number. An impossible date is reported as a failure,
// but the helper still returns and the test goes on.
TDateTime Date(int Year, int Month, int Day)
{
    TDateTime Result = 0;
    EXPECT_TRUE(TryEncodeDate(Year, Month, Day, Result));
    return Result;
}

// A time is a fraction of a day, 12:00 being 0.5, which is why the results of Date and Time can
// simply be added.
TDateTime Time(int Hour, int Minute, int Second, int MSec = 0)
{
    TDateTime Result = 0;
    EXPECT_TRUE(TryEncodeTime(Hour, Minute, Second, MSec, Result));
    return Result;
}

// Comparing texts keeps tiny rounding differences of the floating-point values out of the tests,
// while a difference of one millisecond still shows. In the pattern "nn" is the minute, as "mm" is
// taken by the month.
QString DateTimeText(TDateTime Value)
{
    return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz"), Value,
                          StorageFormatSettings());
}

// The two settings of the fixture "reports/TallyvoxSettings.ini".
void FillFixtureList(TTallyvoxSettingsList &List)
{
    auto Morning = std::make_unique<TTallyvoxSettings>();
    Morning->Title = QStringLiteral("Утренний эфир");
    Morning->SourceType = TTallyvoxSourceType::tsPelmaroHistoryPlayed;
    Morning->SourceFolder = QStringLiteral("/srv/pelmaro/History/Played");
    Morning->Include = {QStringLiteral("news"), QStringLiteral("Погода"),
                        QStringLiteral("traffic")};
    Morning->UseInclude = true;
    Morning->PlayTypes = {TPlayType::ptMusic, TPlayType::ptAdvertise, TPlayType::ptJingle};
    Morning->ReportType = TReportType::rtStatistic;
    Morning->StartDate = Date(2024, 3, 4);
    Morning->StartTime = Time(6, 30, 0);
    Morning->StopDate = Date(2024, 3, 8);
    // The 250 milliseconds matter: a round trip that cut times to whole seconds would fail in
    // ExpectSameSettings.
    Morning->StopTime = Time(10, 15, 30, 250);
    Morning->UseStartTime = true;
    Morning->UseStopTime = true;
    // The list takes over the object, so Morning must not be used after this line.
    List.Add(std::move(Morning));

    // This setting names no play types and keeps the default set of a new one, whereas the first
    // stores a chosen set of three. The fixture thereby covers both.
    auto Week = std::make_unique<TTallyvoxSettings>();
    Week->Title = QStringLiteral("Week adverts");
    Week->SourceType = TTallyvoxSourceType::tsFolderPlaylist;
    Week->SourceFolder = QStringLiteral("/home/user/Lists/");
    Week->InactivePlaylists = true;
    Week->Exclude = {QStringLiteral("jingle")};
    Week->UseExclude = true;
    Week->ReportType = TReportType::rtList;
    // The times are not used, yet they are stored.
    Week->StartDate = Date(2024, 3, 1);
    Week->StartTime = Time(8, 0, 0);
    Week->StopDate = Date(2024, 3, 7);
    Week->StopTime = Time(20, 0, 0);
    Week->UseStatFullPath = true;
    List.Add(std::move(Week));
}

// Uses EXPECT throughout, so one run reports all the fields that differ. The title goes into the
// trace because callers compare several settings in a loop.
void ExpectSameSettings(const TTallyvoxSettings &A, const TTallyvoxSettings &B)
{
    SCOPED_TRACE(A.Title.toStdString());
    EXPECT_EQ(A.Title, B.Title);
    EXPECT_EQ(A.SourceType, B.SourceType);
    EXPECT_EQ(A.SourceFolder, B.SourceFolder);
    EXPECT_EQ(A.InactivePlaylists, B.InactivePlaylists);
    EXPECT_EQ(A.Include, B.Include);
    EXPECT_EQ(A.Exclude, B.Exclude);
    EXPECT_EQ(A.PlayTypes, B.PlayTypes);
    EXPECT_EQ(A.ReportType, B.ReportType);
    EXPECT_EQ(DateTimeText(A.StartDate), DateTimeText(B.StartDate));
    EXPECT_EQ(DateTimeText(A.StartTime), DateTimeText(B.StartTime));
    EXPECT_EQ(DateTimeText(A.StopDate), DateTimeText(B.StopDate));
    EXPECT_EQ(DateTimeText(A.StopTime), DateTimeText(B.StopTime));
    EXPECT_EQ(A.UseExclude, B.UseExclude);
    EXPECT_EQ(A.UseInclude, B.UseInclude);
    EXPECT_EQ(A.UseStartTime, B.UseStartTime);
    EXPECT_EQ(A.UseStatFullPath, B.UseStatFullPath);
    EXPECT_EQ(A.UseStopTime, B.UseStopTime);
}

// One setting read from the body lines of a file.
std::unique_ptr<TTallyvoxSettings> ReadOne(const QString &Body)
{
    TTallyvoxSettingsList List;
    // The section header is added here, so callers pass just the lines below it.
    List.FromString(QStringLiteral("[ReportSettings]\r\n") + Body);
    EXPECT_EQ(List.Count(), 1);
    // ASSERT macros cannot be used in a function that returns a value, hence the explicit nullptr.
    // Callers check for it before they touch the result.
    if (List.Count() != 1)
        return nullptr;
    auto Result = std::make_unique<TTallyvoxSettings>();
    // The item belongs to the local list and goes away with it on return, so its fields are copied
    // into an object the caller owns.
    Result->Assign(*List.Items(0));
    return Result;
}

} // namespace

TEST(TallyvoxSettingsTest, TwoSettingsAreWrittenByteForByteAndReadBackEqual)
{
    QTemporaryDir Dir;
    const QString FileName = Dir.filePath(QLatin1String(TallyvoxSettingsFileName));
    const QByteArray Golden = ReadBytes(testutil::Fixture("reports/TallyvoxSettings.ini"));
    // With an empty fixture the byte comparisons below would say nothing.
    ASSERT_FALSE(Golden.isEmpty());

    TTallyvoxSettingsList Written;
    FillFixtureList(Written);
    Written.SaveToFile(FileName);
    EXPECT_EQ(ReadBytes(FileName), Golden);

    TTallyvoxSettingsList Read;
    // The fixture is read here, not the file just written, so a mistake made alike in writing and
    // reading cannot cancel itself out.
    ASSERT_TRUE(Read.LoadFromFile(testutil::Fixture("reports/TallyvoxSettings.ini")));
    ASSERT_EQ(Read.Count(), 2);
    for (int i = 0; i < 2; ++i)
        ExpectSameSettings(*Read.Items(i), *Written.Items(i));

    // What was read is written back unchanged.
    Read.SaveToFile(FileName);
    EXPECT_EQ(ReadBytes(FileName), Golden);
}

TEST(TallyvoxSettingsTest, ANewSettingRunsFromTodayToTomorrowOverEveryPlayType)
{
    // 86400000 is 24 * 60 * 60 * 1000, the milliseconds of a day, so the quotient counts days. The
    // clock is read before the setting is made, which is why StartDate may be later than Today but
    // not earlier.
    const TDateTime Today = static_cast<TDateTime>(TSysUtil::GetTimeMSec() / 86400000);
    TTallyvoxSettings Settings;
    // Midnight may pass between the two clocks.
    EXPECT_GE(Settings.StartDate, Today);
    EXPECT_LE(Settings.StartDate, Today + 1);
    // A whole number means midnight: the default start carries no time of day.
    EXPECT_EQ(Settings.StartDate, std::trunc(Settings.StartDate));
    EXPECT_EQ(Settings.StopDate, Settings.StartDate + 1);
    EXPECT_EQ(Settings.StartTime, 0);
    EXPECT_EQ(Settings.StopTime, 0);
    EXPECT_EQ(Settings.PlayTypes, AllPlayTypes);
    EXPECT_FALSE(Settings.PlayTypes.Contains(TPlayType::ptNone));
    EXPECT_EQ(Settings.ReportType, TReportType::rtList);
    EXPECT_EQ(Settings.SourceType, TTallyvoxSourceType::tsPelmaroHistoryPlayed);
    EXPECT_TRUE(Settings.Title.isEmpty());

    // Clear forgets everything that was set.
    Settings.Title = QStringLiteral("x");
    Settings.Include = {QStringLiteral("a")};
    Settings.UseStopTime = true;
    Settings.PlayTypes = {TPlayType::ptNews};
    // Clear goes back to the defaults of a new setting, not to empty fields: the play types become
    // the full set again instead of an empty one.
    Settings.Clear();
    EXPECT_TRUE(Settings.Title.isEmpty());
    EXPECT_TRUE(Settings.Include.isEmpty());
    EXPECT_FALSE(Settings.UseStopTime);
    EXPECT_EQ(Settings.PlayTypes, AllPlayTypes);

    // A setting the user adds is named after the language text.
    Settings.InitNewItem();
    EXPECT_EQ(Settings.Title, "TallyvoxSettings");
    EXPECT_EQ(Settings.GetCaption(), "TallyvoxSettings");
}

TEST(TallyvoxSettingsTest, CopiesOwnTheirFilterLists)
{
    TTallyvoxSettingsList List;
    FillFixtureList(List);
    // Clone answers a pointer to the base type, so a cast is needed to reach the fields. Copy
    // stays the owner and Settings merely points into it.
    const std::unique_ptr<TBasicProp> Copy = List.Items(0)->Clone();
    auto *Settings = dynamic_cast<TTallyvoxSettings *>(Copy.get());
    ASSERT_NE(Settings, nullptr);
    ExpectSameSettings(*Settings, *List.Items(0));
    // If the copy shared its list with the original, the original would now count four entries
    // instead of three.
    Settings->Include.append(QStringLiteral("more"));
    EXPECT_EQ(List.Items(0)->Include.size(), 3);
}

TEST(TallyvoxSettingsTest, PeriodBounds)
{
    // The start is the whole day of StartDate plus, if used, the fraction of StartTime. The stop
    // is built alike, but an unused stop time means 23:59:59.999. A stop before the start is
    // raised to the start. In the second case 14.03.2024 17:00 loses its 17:00 and 01.01.2023
    // 06:30:00.500 gives just its fraction, which makes 14.03.2024 06:30:00.500.
    const struct
    {
        const char *Name;
        TDateTime StartDate, StartTime;
        bool UseStartTime;
        TDateTime StopDate, StopTime;
        bool UseStopTime;
        const char *Start;
        const char *Stop;
    } Cases[] = {
        {"stop without time ends at the last millisecond of its day", Date(2024, 3, 15), 0, false,
         Date(2024, 3, 15), Time(9, 0, 0), false, "15.03.2024 00:00:00.000",
         "15.03.2024 23:59:59.999"},
        {"both times used; only the fractions of the times count",
         Date(2024, 3, 14) + Time(17, 0, 0), Date(2023, 1, 1) + Time(6, 30, 0, 500), true,
         Date(2024, 3, 15) + Time(3, 0, 0), Time(10, 15, 0), true, "14.03.2024 06:30:00.500",
         "15.03.2024 10:15:00.000"},
        {"stop before start answers the start", Date(2024, 3, 15), Time(12, 0, 0), true,
         Date(2024, 3, 15), Time(11, 59, 59), true, "15.03.2024 12:00:00.000",
         "15.03.2024 12:00:00.000"},
        {"stop day before start day answers the start", Date(2024, 3, 15), 0, false,
         Date(2024, 3, 10), 0, false, "15.03.2024 00:00:00.000", "15.03.2024 00:00:00.000"},
        {"unused start time is ignored", Date(2024, 3, 15), Time(12, 0, 0), false,
         Date(2024, 3, 15), Time(1, 0, 0), true, "15.03.2024 00:00:00.000",
         "15.03.2024 01:00:00.000"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTallyvoxSettings Settings;
        Settings.StartDate = Case.StartDate;
        Settings.StartTime = Case.StartTime;
        Settings.UseStartTime = Case.UseStartTime;
        Settings.StopDate = Case.StopDate;
        Settings.StopTime = Case.StopTime;
        Settings.UseStopTime = Case.UseStopTime;
        EXPECT_EQ(DateTimeText(Settings.StartDateTime()), Case.Start);
        EXPECT_EQ(DateTimeText(Settings.StopDateTime()), Case.Stop);
        // Code that walks the period can rely on this order, even where the stored stop lies days
        // before the start.
        EXPECT_GE(Settings.StopDateTime(), Settings.StartDateTime());
    }
}

TEST(TallyvoxSettingsTest, ReportTypeTexts)
{
    // The numbers are pinned because 2, used below, has to be the first value past the end.
    EXPECT_EQ(static_cast<int>(TReportType::rtList), 0);
    EXPECT_EQ(static_cast<int>(TReportType::rtStatistic), 1);
    EXPECT_EQ(ReportTypeToString(TReportType::rtList), "List");
    EXPECT_EQ(ReportTypeToString(TReportType::rtStatistic), "Statistic");
    // Without a loaded language a key answers itself.
    EXPECT_EQ(ReportTypeCaption(TReportType::rtList), "ReportType.List");
    EXPECT_EQ(ReportTypeCaption(TReportType::rtStatistic), "ReportType.Statistic");

    // The two functions treat a value outside the enum differently: the caption is empty, while
    // the text meant for storage throws, so that no unreadable name gets into a file.
    const auto OutOfRange = static_cast<TReportType>(2);
    EXPECT_EQ(ReportTypeCaption(OutOfRange), "");
    try {
        ReportTypeToString(OutOfRange);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), "No ToString for TReportType = 2");
    }
    try {
        // Write passes the same exception on instead of leaving the line out or storing a default.
        TTallyvoxSettings Settings;
        Settings.ReportType = OutOfRange;
        QStringList Lines;
        Settings.Write(Lines, false);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), "No ToString for TReportType = 2");
    }

    // Letter case is ignored and a text that names no type reads as rtList. The digit "1" is such
    // a text too: it is not taken as the ordinal of rtStatistic.
    const struct
    {
        const char *Text;
        TReportType Expected;
    } Reads[] = {
        {"Statistic", TReportType::rtStatistic},
        {"statistic", TReportType::rtStatistic},
        {"STATISTIC", TReportType::rtStatistic},
        {"List", TReportType::rtList},
        {"Stats", TReportType::rtList},
        {"", TReportType::rtList},
        {"1", TReportType::rtList},
    };
    for (const auto &Read : Reads) {
        SCOPED_TRACE(Read.Text);
        // Starting from rtStatistic shows that the rows expecting rtList really overwrite the
        // variable and do not just leave it alone.
        TReportType Type = TReportType::rtStatistic;
        // The answer tells whether the key matched, not whether the value was known, so it is true
        // for "Stats" as well.
        EXPECT_TRUE(ReadReportType(Type, "ReportType", "reporttype", Read.Text));
        EXPECT_EQ(Type, Read.Expected);
        const auto Settings = ReadOne(QStringLiteral("Title=a\r\nReportType=") + Read.Text);
        ASSERT_NE(Settings, nullptr);
        EXPECT_EQ(Settings->ReportType, Read.Expected);
    }
    TReportType Kept = TReportType::rtStatistic;
    // Here the key differs, so the value is not looked at and the variable stays as it was.
    EXPECT_FALSE(ReadReportType(Kept, "ReportType", "Report", "List"));
    EXPECT_EQ(Kept, TReportType::rtStatistic);
}

TEST(TallyvoxSettingsTest, OddFilesReadWithoutError)
{
    // Unknown keys and values fall back; keys compare ignoring case; a date or
    // time that does not parse keeps the value it had (a new setting's today).
    const auto Settings = ReadOne(QStringLiteral("TITLE=Odd\r\n"
                                                 "Colour=red\r\n"
                                                 "sourcetype=folderhistory\r\n"
                                                 "StartDate=31.02.2024\r\n"
                                                 "StartTime=25:61:00\r\n"
                                                 "StopDate=\r\n"
                                                 "stoptime=7:05\r\n"
                                                 "UseStopTime=true\r\n"
                                                 "UseInclude=yes\r\n"
                                                 "Include=\r\n"
                                                 "PlayTypes=Mus, Jin,Nothing,News\r\n"
                                                 "No line break here\r\n"));
    ASSERT_NE(Settings, nullptr);
    const TTallyvoxSettings Fresh;
    EXPECT_EQ(Settings->Title, "Odd");
    EXPECT_EQ(Settings->SourceType, TTallyvoxSourceType::tsFolderHistory);
    EXPECT_EQ(Settings->StartDate, Fresh.StartDate);
    // 25:61:00 is no time of day, so the start time stays at the 0 of a new setting.
    EXPECT_EQ(Settings->StartTime, 0);
    EXPECT_EQ(Settings->StopDate, Fresh.StopDate);
    // A time with two parts is read as minutes and seconds, so "7:05" becomes 00:07:05 and not
    // five past seven. The day shown is day 0 of TDateTime.
    EXPECT_EQ(DateTimeText(Settings->StopTime), "30.12.1899 00:07:05.000");
    EXPECT_TRUE(Settings->UseStopTime);
    // Of the two flags in the text "true" switches one on, while "yes" does not.
    EXPECT_FALSE(Settings->UseInclude);
    // An empty value is an entry of its own.
    EXPECT_EQ(Settings->Include, QStringList{QString()});
    // Items are not trimmed: " Jin" names nothing.
    EXPECT_EQ(Settings->PlayTypes, (TPlayTypeSet{TPlayType::ptMusic, TPlayType::ptNews}));

    const auto Unknown = ReadOne(QStringLiteral("Title=u\r\nSourceType=Winamp\r\n"));
    ASSERT_NE(Unknown, nullptr);
    EXPECT_EQ(Unknown->SourceType, TTallyvoxSourceType::tsPelmaroHistoryPlayed);
}

TEST(TallyvoxSettingsTest, AnOlderFileInWindows1251Reads)
{
    QTemporaryDir Dir;
    const QString FileName = Dir.filePath("TallyvoxSettings.ini");
    // Which encodings Qt knows by name can depend on how it was built, so the encoder is checked
    // before its output is trusted as test data.
    QStringEncoder Encoder("windows-1251");
    ASSERT_TRUE(Encoder.isValid());
    const QByteArray Bytes = Encoder.encode(QStringLiteral("[ReportSettings]\r\n"
                                                           "Title=Реклама\r\n"
                                                           "SourceType=AdrivanePlayList\r\n"
                                                           "Include=Погода\r\n"
                                                           "StartDate=01.03.2024\r\n"
                                                           "\r\n"
                                                           "Title=Музыка\r\n"
                                                           "ReportType=Statistic\r\n"));
    WriteBytes(FileName, Bytes);
    TTallyvoxSettingsList List;
    ASSERT_TRUE(List.LoadFromFile(FileName));
    // The blank line separates the two settings. Both stand under the one section header, which is
    // not repeated.
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Items(0)->Title, "Реклама");
    EXPECT_EQ(List.Items(0)->SourceType, TTallyvoxSourceType::tsAdrivanePlayList);
    EXPECT_EQ(List.Items(0)->Include, QStringList{"Погода"});
    EXPECT_EQ(DateTimeText(List.Items(0)->StartDate), "01.03.2024 00:00:00.000");
    EXPECT_EQ(List.Items(1)->Title, "Музыка");
    EXPECT_EQ(List.Items(1)->ReportType, TReportType::rtStatistic);
    // Reading changed nothing on disk.
    EXPECT_EQ(ReadBytes(FileName), Bytes);
}

TEST(TallyvoxSettingsTest, AnUnwritableSettingLeavesTheFileAsItWas)
{
    QTemporaryDir Dir;
    const QString FileName = Dir.filePath("TallyvoxSettings.ini");
    const QByteArray Golden = ReadBytes(testutil::Fixture("reports/TallyvoxSettings.ini"));
    WriteBytes(FileName, Golden);

    TTallyvoxSettingsList List;
    FillFixtureList(List);
    // The kinds run from 0 to 5, so 6 has no name. The second item is spoilt on purpose: the first
    // can still be turned into text, and a save that wrote item by item would leave a half-written
    // file behind.
    List.Items(1)->SourceType = static_cast<TTallyvoxSourceType>(6);
    try {
        List.SaveToFile(FileName);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), "No ToString for TTallyvoxSourceType = 6");
    }
    EXPECT_EQ(ReadBytes(FileName), Golden);
}
