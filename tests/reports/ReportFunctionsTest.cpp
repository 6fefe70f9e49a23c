/*
 * Calls the functions that report templates use by name and checks their results, unknown names
 * and registration in a report. The fixture's Call helper passes a name and a list of variants to
 * ReportFunctions::Call together with the fixture's data sets, and fails the test if the name is
 * not known. The currency names reach the money function through the settings that SetUp installs,
 * so a test may change them between two calls. Where it can, a test builds the expected text with
 * the same helpers as the program, and so checks the joining and dispatch rather than the wording.
 */
#include "core/Hooks.h"
#include "core/Text_Functions.h"
#include "core/Time_Functions.h"
#include "framework/Language_Functions.h"
#include "media/Class_MediaList.h"
#include "media/Class_PlayType.h"
#include "platform/report/Report.h"
#include "reports/DataSet_Media.h"
#include "reports/Form_Report_Base.h"
#include "reports/Module_ReportData.h"
#include "reports/ReportTestFixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The two currency names are plain fields so that a test can change them after SetUp has installed
// the object. MoneyToString must therefore read them on each call and not keep an earlier value.
class TCurrencySettings : public reporttest::TTestSettings
{
public:
    QString Name;
    QString DecName;
    QString CurrencyName() const override { return Name; }
    QString CurrencyDecName() const override { return DecName; }
};

class ReportFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override { ReportPropHooks::SetSettings(&Settings); }
    // The hook holds a bare pointer to a member of the fixture, so it is cleared before the
    // fixture dies.
    void TearDown() override { ReportPropHooks::SetSettings(nullptr); }

    QVariant Call(const QString &Name, const QVariantList &Params)
    {
        // Starts as false, so a Call that never sets the flag fails the check. The check is an
        // EXPECT because the ASSERT macros need a function that returns void.
        bool Known = false;
        const QVariant Value = ReportFunctions::Call(DataSets, Name, Params, Known);
        EXPECT_TRUE(Known) << Name.toStdString();
        return Value;
    }

    TCurrencySettings Settings;
    TCommonDataSets DataSets;
};

TEST_F(ReportFunctionsTest, MoneyInWords)
{
    struct TCase
    {
        double Money;
        bool Capitalize;
        bool Names;
        // Whole goes through NumberToText to give the words, and Tail is the literal text after
        // them. For 1234.05 the tail has "05": the fraction keeps two digits. For 7 there is no
        // fraction, so neither "00" nor its name appears.
        qint64 Whole;
        QString Tail;
    };
    const TCase Cases[] = {
        {1234.5, true, true, 1234, " roubles 50 kopecks"},
        {1234.5, true, false, 1234, " 50"},
        {1234.05, false, true, 1234, " roubles 05 kopecks"},
        {1234.05, false, false, 1234, " 05"},
        {7, true, true, 7, " roubles"},
        {7, false, false, 7, ""},
        // Rounded first: the whole part is that of the rounded value.
        {1234.999, true, true, 1235, " roubles"},
        {1234.999, false, false, 1235, ""},
    };
    for (const TCase &Case : Cases) {
        // With both names empty the spaces that would go before them must vanish too: 1234.5 ends
        // in " 50", and 7 ends right after its words.
        Settings.Name = Case.Names ? "roubles" : "";
        Settings.DecName = Case.Names ? "kopecks" : "";
        const QString Expected = TUText::NumberToText(Case.Whole, Case.Capitalize) + Case.Tail;
        EXPECT_EQ(Call("MoneyToString", {Case.Money, Case.Capitalize}).toString(), Expected)
            << Case.Money << (Case.Names ? " with names" : " without names");
    }
}

// A debt in words: the language's "minus" first, then the amount's words.
TEST_F(ReportFunctionsTest, NegativeMoneyNamesItsSignFirstInBothLanguages)
{
    struct TCase
    {
        const char *Language;
        const char *Locale;
        const char *Name;
        const char *DecName;
        const char *Expected;
    } Cases[] = {
        {"ENG", "en_US", "dollars", "cents",
         "Minus one thousand two hundred thirty four dollars 50 cents"},
        {"RUS", "ru_RU", "руб.", "коп.", "Минус одна тысяча двести тридцать четыре руб. 50 коп."},
    };
    // The lookup is shared by the whole test program, so the one found here is put back at the
    // end.
    const Hooks::TTextLookup Before = Hooks::TextLookup();
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Language);
        QTemporaryDir DataFolder;
        QFile Choice(DataFolder.filePath("Language.ini"));
        ASSERT_TRUE(Choice.open(QIODevice::WriteOnly));
        Choice.write(QByteArray("[Language]\r\nLanguage=") + Case.Language + "\r\n");
        // Closed before InitLanguage runs, so that the language choice is on disk and not still in
        // the file's buffer.
        Choice.close();
        // The same manager serves both passes. It is reset first so that the second language does
        // not start on top of the first.
        LanguageManager().Reset();
        LanguageManager().SetArguments({});
        LanguageManager().InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                                       "Tallyvox", DataFolder.path(), nullptr);
        SetUserLocale(QLocale(QString::fromLatin1(Case.Locale)));
        Settings.Name = QString::fromUtf8(Case.Name);
        Settings.DecName = QString::fromUtf8(Case.DecName);
        // Only the first word of the whole text takes the capital, and that is now the sign:
        // "Minus one thousand", not "Minus One thousand".
        EXPECT_EQ(Call("MoneyToString", {-1234.5, true}).toString(),
                  QString::fromUtf8(Case.Expected));
        // Without capitals, and a debt of less than one whole unit.
        EXPECT_EQ(Call("MoneyToString", {-0.5, false}).toString(),
                  Hooks::GetVar("Number.Minus") + u' ' + TUText::NumberToText(0, false) + u' ' +
                      Settings.Name + " 50 " + Settings.DecName);
        // A value that rounds to nothing has no sign.
        EXPECT_EQ(Call("MoneyToString", {-0.001, false}).toString(),
                  TUText::NumberToText(0, false) + u' ' + Settings.Name);
    }
    ResetUserLocale();
    LanguageManager().Reset();
    Hooks::SetTextLookup(Before);
}

TEST_F(ReportFunctionsTest, EveryFunctionAnswersByItsNameInAnyCase)
{
    // 1 h 2 min 3.456 s.
    const double Time = (3600 + 120 + 3.456) / 86400;
    // Each expected value comes from the formatter itself, so these lines check which formatter a
    // name leads to and leave the format alone.
    const TTimeUtil &Util = TimeUtil();
    EXPECT_EQ(Call("TimeToStringSec", {Time}).toString(), Util.ToStrSec(Time));
    EXPECT_EQ(Call("TimeToStringMSec", {Time}).toString(), Util.ToStrMSec(Time));
    EXPECT_EQ(Call("timetostringmsec", {Time}).toString(), Util.ToStrMSec(Time));
    EXPECT_EQ(Call("TIMETOSTRINGHMS", {Time}).toString(), Util.ToStrHMS(Time));
    EXPECT_EQ(Call("TimeToStringMinSec", {Time}).toString(), Util.ToStrMinSec(Time));
    // If both formats gave the same text for this time, a mix-up of the two names would pass
    // unseen. The 456 milliseconds keep them apart.
    EXPECT_NE(Util.ToStrSec(Time), Util.ToStrMSec(Time));

    EXPECT_EQ(Call("NumberToString", {21}).toString(), TUText::NumberToText(21, true));
    EXPECT_EQ(Call("PlayTypeName", {int(TPlayType::ptMusic)}).toString(),
              GetPlayTypeCaption(TPlayType::ptMusic));
    EXPECT_EQ(Call("PlayTypeColor", {int(TPlayType::ptNews), true}).toInt(),
              int(GetPlayTypeColor(TPlayType::ptNews, true)));
    EXPECT_EQ(Call("PlayTypeColor", {int(TPlayType::ptNews), false}).toInt(),
              int(GetPlayTypeColor(TPlayType::ptNews, false)));
    // A number outside the play types gives an empty name, while the function itself still counts
    // as known.
    EXPECT_EQ(Call("PlayTypeName", {1000}).toString(), QString());
}

TEST_F(ReportFunctionsTest, ValuesOfDataSetsAndUnknownNamesAreEmpty)
{
    TMediaList Medias;
    for (const char *Title : {"First", "Second"}) {
        auto Media = std::make_unique<TMedia>();
        Media->SetTitle(Title);
        Medias.Add(std::move(Media));
    }
    // The set is created under the name "File" in DataSets, and the functions find it by that
    // name.
    auto File = TCommonDataSet::Create<TMediaDataSet>(&DataSets, "File");
    File->SetData(Medias);
    // Moves the current record from "First" to "Second". GetValue follows the current record,
    // while GetListValue takes its own index and still reads record 0.
    File->Next();

    EXPECT_EQ(Call("GetListValue", {"File", "Title", 0}).toString(), "First");
    EXPECT_EQ(Call("GetValue", {"File", "Title"}).toString(), "Second");
    // A missing set, an index past the end and missing parameters each give an invalid variant.
    // The helper still expects Known to be true, since the function names exist.
    EXPECT_FALSE(Call("GetValue", {"Nowhere", "Title"}).isValid());
    EXPECT_FALSE(Call("GetListValue", {"File", "Title", 500}).isValid());
    EXPECT_FALSE(Call("GetValue", {}).isValid());

    // Starts as true, so only a Call that writes false can pass. The helper is bypassed because it
    // demands a known name.
    bool Known = true;
    EXPECT_FALSE(ReportFunctions::Call(DataSets, "NoSuchFunction", {}, Known).isValid());
    EXPECT_FALSE(Known);
}

TEST_F(ReportFunctionsTest, RegistrationReplacesTheProgramsFunctionsOnly)
{
    TReportData Data;
    Data.Report.AddFunction("function Other(X: Integer): Integer", "Mine");
    ReportFunctions::Register(Data.Report);
    ReportFunctions::Register(Data.Report);
    // Register adds its ten functions without looking for earlier ones: one function of the
    // report's own plus two times ten makes 21.
    EXPECT_EQ(Data.Report.Functions().Count(), 21);
    // Takes out both sets of ten and leaves the report's own function, so registering again below
    // gives 1 + 10 = 11.
    Data.InitFunctions();
    ASSERT_EQ(Data.Report.Functions().Count(), 1);
    EXPECT_EQ(Data.Report.Functions().Items(0).Name, "Other");

    ReportFunctions::Register(Data.Report);
    const TfrxFunctionList &Functions = Data.Report.Functions();
    ASSERT_EQ(Functions.Count(), 11);
    // Item 0 is still the report's own function, so the program's ten take the places 1 to 10 in a
    // fixed order.
    EXPECT_EQ(Functions.Items(1).Name, "PlayTypeName");
    EXPECT_EQ(Functions.Items(1).Category, "Quorvane Functions");
    EXPECT_EQ(Functions.Items(6).Declaration,
              "function MoneyToString(Money: Double; Capitalize: Boolean): String");
    EXPECT_EQ(Functions.Items(10).Name, "TimeToStringMinSec");
    EXPECT_FALSE(Data.Report.OnUserFunction("Anything", {}).isValid());
}

} // namespace
