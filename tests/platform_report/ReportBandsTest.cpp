// Groups, headers, children, columns, sub-reports and the memo features of
// layouts made in the old designer: which text lands where on which page.
#include "ReportFixture.h"

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPreviewWidgets.h"
#include "platform/report/ReportValues.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <numeric>

using namespace reporttest;

namespace {

// Builds small layouts from band and memo text, runs them through the report engine with tables
// held in memory, and compares the placed texts, their pages and their positions with values
// worked out by hand or by plain C++ code. A typical test makes its data set, calls Prepare(),
// then reads the result through All(), PageTexts() or FindText(). Week() supplies play logs, and
// Aggregates() computes from them in C++ what AggregateMemo() asks the report to compute, so the
// two must word their text alike. Positions are in pixels from the page's corner, so the expected
// values add Margin.
constexpr double Px = TfrxLayoutReader::PixelsPerMm;
// Ten millimetres at about 3.78 pixels each, some 37.8 pixels. It has to match the margins written
// into the layouts, or the expected positions shift.
constexpr double Margin = 10 * Px;

// The result holds a raw < and raw quotes, so it is not XML as it stands; the Condition attributes
// below spell the same kind of reference with &lt; and &quot; instead.
QString Field(const QString &Name)
{
    return QStringLiteral("<Log.\"%1\">").arg(Name);
}

// A generated week of play logs, ordered by day and play type: each day
// holds three music items and two jingles with durations in seconds.
QList<QVariantList> Week()
{
    // Five rows a day make 35 in all, and the first row of a day is at index day * 5. Rows of one
    // day and type stay next to each other, because a group ends as soon as its condition's value
    // changes.
    QList<QVariantList> rows;
    for (int day = 0; day < 7; ++day) {
        const QString date = QDate(2026, 3, 2).addDays(day).toString("yyyy-MM-dd");
        // Durations differ from day to day, so a total that takes in a neighbouring group shows
        // up: day 0 has 180, 181 and 182, day 1 has 190, 191 and 192.
        for (int i = 0; i < 3; ++i)
            rows << QVariantList{date, "Music", QString("Song %1.%2").arg(day).arg(i),
                                 180 + 10 * day + i};
        // Jingles get 5 and 6 seconds on day 0, then 6 and 7 on day 1.
        for (int i = 0; i < 2; ++i)
            rows << QVariantList{date, "Jingle", QString("Jingle %1.%2").arg(day).arg(i),
                                 5 + day + i};
    }
    return rows;
}

// The order matches the columns of Week(), which the code below also reads by number: 0 day, 1
// play type, 2 title, 3 duration.
const QStringList LogFields{"Day", "PlayType", "Title", "Duration"};

// Items of one day and play type of Week().
QList<int> Durations(const QList<QVariantList> &Rows, const QString &Day, const QString &Type)
{
    // An empty Day or Type switches that filter off, so one function serves the type footer (both
    // given), the day footer (no type) and the summary (neither).
    QList<int> result;
    for (const QVariantList &row : Rows)
        if ((Day.isEmpty() || row[0] == Day) && (Type.isEmpty() || row[1] == Type))
            result << row[3].toInt();
    return result;
}

// Values must not be empty, since the average divides by their number and the smallest and largest
// are read through iterators. The music of day 0 gives "sum 543 count 3 avg 181.00 min 180 max
// 182".
QString Aggregates(const QList<int> &Values)
{
    const int sum = std::accumulate(Values.begin(), Values.end(), 0);
    return QString("sum %1 count %2 avg %3 min %4 max %5")
        .arg(sum)
        .arg(Values.size())
        .arg(QString::number(double(sum) / Values.size(), 'f', 2))
        .arg(*std::min_element(Values.begin(), Values.end()))
        .arg(*std::max_element(Values.begin(), Values.end()));
}

// Without a band the functions are left to the group footer they stand in. With "Items" the calls
// become SUM(<Log."Duration">, Items) and COUNT(Items): COUNT has no value argument, so it takes
// the bare name while the others take it after a comma.
QString AggregateMemo(const QString &Band = QString())
{
    const QString band = Band.isEmpty() ? QString() : ", " + Band;
    const QString d = Field("Duration");
    return "sum [SUM(" + d + band + ")] count [COUNT(" + Band + ")] avg [FormatFloat('0.00', AVG(" +
           d + band + "))] min [MIN(" + d + band + ")] max [MAX(" + d + band + ")]";
}

// Each test gets its own Report, so data sets and warnings do not carry over from one test to the
// next. Within a test the same Report may be loaded and prepared again.
class ReportBandsTest : public testing::Test
{
protected:
    // Declared before Report, so it is built first and destroyed last; several tests compare
    // errors and warnings with their English wording.
    TEnglishMessages Messages;
    TfrxReport Report;

    // Registers the data set before loading, so that the layout's DataSetName can be matched by
    // preparation. An ASSERT that fails in here leaves only this function, and the calling test
    // goes on with whatever Report then holds. DataSet must live until preparation is over.
    void Prepare(const QByteArray &Layout, TTableDataSet *DataSet = nullptr)
    {
        if (DataSet)
            Report.EnabledDataSets().Add(DataSet);
        ASSERT_TRUE(Report.LoadFromBytes(Layout)) << Report.Errors.join('\n').toStdString();
        ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    }

    // Joins the texts of all pages into one list. Memos printed with empty text count as entries,
    // so an expected list needs an "" for them.
    QStringList All()
    {
        QStringList result;
        for (const TPlacedText &placed : PlacedTexts(Report))
            result << placed.Text;
        return result;
    }
};

// The two conditions are written differently on purpose of coverage, one as a bare field and one
// in angle brackets, and both must group. The first footer after the data closes the inner group,
// the second the outer one, and the summary names its band because it stands outside both.
TEST_F(ReportBandsTest, NestedGroupsWithAggregatesOverAWeekOfPlayLogs)
{
    const QList<QVariantList> rows = Week();
    TTableDataSet log("Log", LogFields, rows);
    Prepare(
        Layout(Band("TfrxGroupHeader", "DayHeader", 0, 20,
                    Memo("D", 0, 0, 300, 20, "Day [" + Field("Day") + "]"),
                    R"(Condition="Log.&quot;Day&quot;")") +
               Band("TfrxGroupHeader", "TypeHeader", 30, 18,
                    Memo("T", 20, 0, 300, 18, "Type [" + Field("PlayType") + "]"),
                    R"(Condition="&lt;Log.&quot;PlayType&quot;&gt;")") +
               Band("TfrxMasterData", "Items", 60, 16,
                    Memo("R", 40, 0, 300, 16, "[Line#] [" + Field("Title") + "]"),
                    R"(DataSetName="Log")") +
               Band("TfrxGroupFooter", "TypeFooter", 90, 16,
                    Memo("TF", 20, 0, 500, 16, "[" + Field("PlayType") + "]: " + AggregateMemo())) +
               Band("TfrxGroupFooter", "DayFooter", 120, 16,
                    Memo("DF", 0, 0, 500, 16, "Day: " + AggregateMemo())) +
               Band("TfrxReportSummary", "Summary", 150, 16,
                    Memo("S", 0, 0, 500, 16, "Week: " + AggregateMemo("Items")))),
        &log);

    // Rebuilds the whole report as a flat list: eleven texts a day, which are the day header, five
    // for music, four for jingles and the day footer, then one summary, 78 in all.
    QStringList expected;
    for (int day = 0; day < 7; ++day) {
        const QString date = rows[day * 5][0].toString();
        expected << "Day " + date;
        for (const QString type : {"Music", "Jingle"}) {
            expected << "Type " + type;
            // Starts again for each play type, because [Line#] counts from 1 in each innermost
            // group.
            int line = 0;
            for (const QVariantList &row : rows)
                if (row[0] == date && row[1] == type)
                    expected << QString("%1 %2").arg(++line).arg(row[2].toString());
            // The footer sees the last record of its group.
            expected << type + ": " + Aggregates(Durations(rows, date, type));
        }
        expected << "Day: " + Aggregates(Durations(rows, date, {}));
    }
    // With both filters off this covers all 35 rows, so the summary must not have been reset by
    // the groups before it.
    expected << "Week: " + Aggregates(Durations(rows, {}, {}));
    EXPECT_EQ(All(), expected);
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join('\n').toStdString();

    // Each group header sits right below the last band before it.
    const TPlacedText first = FindText(Report, "Day 2026-03-02");
    EXPECT_DOUBLE_EQ(first.Rect.top(), Margin);
    // The layout's Top values (0, 30, 60) only set the order of the bands. In print the 20 pixel
    // day header is followed at once by the type header, and its 18 pixels put the first row at
    // 38.
    EXPECT_DOUBLE_EQ(FindText(Report, "Type Music").Rect.top(), Margin + 20);
    EXPECT_DOUBLE_EQ(FindText(Report, "1 Song 0.0").Rect.top(), Margin + 38);
    EXPECT_DOUBLE_EQ(FindText(Report, "1 Song 0.0").Rect.left(), Margin + 40);
    SavePage(Report.PreviewPages(), 0, "report-groups");
}

// Ten rows are two whole days, enough to tell a total that restarts from one that runs on. The
// last argument is a set of flags, so 3 joins flag 1 and flag 2. The sum is 554 on the first day
// and 1140 after the second, which adds 586.
TEST_F(ReportBandsTest, RunningTotalsAndInvisibleBands)
{
    TTableDataSet log("Log", LogFields, Week().mid(0, 10));
    Prepare(Layout(Band("TfrxGroupHeader", "DayHeader", 0, 20,
                        Memo("D", 0, 0, 300, 20, "[Log.\"Day\"]"),
                        R"(Condition="Log.&quot;Day&quot;")") +
                   Band("TfrxMasterData", "Items", 60, 16, Memo("R", 0, 0, 300, 16, "row"),
                        R"(DataSetName="Log" Visible="False")") +
                   Band("TfrxGroupFooter", "DayFooter", 120, 16,
                        Memo("DF", 0, 0, 500, 16,
                             "[COUNT(Items)] [COUNT(Items, 1)] [COUNT(Items, 3)] [SUM(" +
                                 Field("Duration") + ", Items, 3)]"))),
            &log);
    // An invisible band counts only with flag 1; flag 2 keeps counting past the footer.
    EXPECT_EQ(All(), QStringList({"2026-03-02", "0 5 5 " + QString::number(180 + 181 + 182 + 5 + 6),
                                  "2026-03-03",
                                  "0 5 10 " + QString::number(180 + 181 + 182 + 5 + 6 + 190 + 191 +
                                                              192 + 6 + 7)}));
}

// 100 mm paper: 80 mm (302.36 px) between the margins.
TEST_F(ReportBandsTest, KeepTogetherMovesAWholeGroupAndHeadersAreReprinted)
{
    QList<QVariantList> rows;
    for (int i = 0; i < 4; ++i)
        rows << QVariantList{"A", "a" + QString::number(i)};
    // Thirteen rows make group B taller than a page: 20 for its header and 260 for its rows exceed
    // the 262 pixels left below the titles. This tests that a group that cannot be kept together
    // still breaks instead of moving on for ever.
    for (int i = 0; i < 13; ++i)
        rows << QVariantList{"B", "b" + QString::number(i)};
    TTableDataSet log("Log", {"Group", "Title"}, rows);
    Prepare(Layout(Band("TfrxPageHeader", "PH", 0, 20, Memo("P", 0, 0, 300, 20, "Page [Page#]")) +
                       Band("TfrxHeader", "Columns", 20, 20, Memo("C", 0, 0, 300, 20, "Title"),
                            R"(ReprintOnNewPage="True")") +
                       Band("TfrxGroupHeader", "G", 40, 20,
                            Memo("G", 0, 0, 300, 20, "Group [Log.\"Group\"]"),
                            R"(Condition="Log.&quot;Group&quot;" KeepTogether="True" )"
                            R"(ReprintOnNewPage="True")") +
                       Band("TfrxMasterData", "Items", 60, 20,
                            Memo("R", 0, 0, 300, 20, "[Log.\"Title\"]"), R"(DataSetName="Log")") +
                       Band("TfrxGroupFooter", "GF", 90, 20,
                            Memo("F", 0, 0, 300, 20, "End [Log.\"Group\"]")) +
                       Band("TfrxFooter", "DF", 120, 20, Memo("E", 0, 0, 300, 20, "All done")),
                   150, 100),
            &log);
    // Page 1 (302 px): group A ends at 160 px; group B reaches b5 at 300 px
    // and moves whole to page 2 below the reprinted titles. There it does not
    // fit either: it breaks at b12, reprinting the titles and its header.
    ASSERT_EQ(Report.PreviewPages().Count(), 3);
    // Nothing of group B may stay behind here, although its header and six rows had fitted before
    // the seventh did not.
    EXPECT_EQ(PageTexts(Report, 0),
              QStringList({"Page 1", "Title", "Group A", "a0", "a1", "a2", "a3", "End A"}));
    QStringList page2{"Page 2", "Title", "Group B"};
    // Twelve rows from 60 end at 300 pixels; b12 would end at 320, past the usable 302.
    for (int i = 0; i < 12; ++i)
        page2 << "b" + QString::number(i);
    EXPECT_EQ(PageTexts(Report, 1), page2);
    EXPECT_DOUBLE_EQ(FindText(Report, "Group B").Rect.top(), Margin + 40);
    // The rows start at 60, below the page header, the titles and the group header of 20 pixels
    // each; six rows come before b6.
    EXPECT_DOUBLE_EQ(FindText(Report, "b6").Rect.top(), Margin + 60 + 6 * 20);
    EXPECT_EQ(PageTexts(Report, 2),
              QStringList({"Page 3", "Title", "Group B", "b12", "End B", "All done"}));
    // Rows of the moved band prints follow the page's own.
    for (const TfrxDrawItem &item : Report.PreviewPages().Page(1).Items)
        if (item.Text == "b0") {
            // Rows count from 0 on each page: page header, titles and group header take 0 to 2.
            // Without renumbering, b0 would keep a number from the page it left.
            EXPECT_EQ(item.Row, 3);
        }
}

// The chain runs from Items to Note to Blank, and all of it is printed after each record before
// the next one. In the child, [Line#] is still the number of the parent's record. "loop" must not
// appear, since the only band that names Loop is itself.
TEST_F(ReportBandsTest, ChildBandsFollowTheirBandAndRepeat)
{
    TTableDataSet log("Log", {"Title"}, {{"x"}, {"y"}});
    Prepare(
        Layout(
            Band("TfrxMasterData", "Items", 0, 20, Memo("R", 0, 0, 300, 20, "[Log.\"Title\"]"),
                 R"(DataSetName="Log" Child="Note")") +
            Band("TfrxChild", "Note", 30, 10, Memo("N", 0, 0, 300, 10, "note [Line#]"),
                 R"(Child="Blank")") +
            Band("TfrxChild", "Blank", 50, 12, Memo("B", 0, 0, 300, 12, "blank"),
                 R"(ToNRows="2")") +
            // A child that names its own parent is cut from the chain.
            Band("TfrxChild", "Loop", 70, 12, Memo("L", 0, 0, 300, 12, "loop"), R"(Child="Loop")")),
        &log);
    EXPECT_EQ(All(),
              QStringList({"x", "note 1", "blank", "blank", "y", "note 2", "blank", "blank"}));
    // The first record takes 20 pixels, its note 10 and the two blanks 12 each, so the second
    // starts at 54.
    EXPECT_DOUBLE_EQ(FindText(Report, "y").Rect.top(), Margin + 20 + 10 + 24);
}

TEST_F(ReportBandsTest, PageColumnsFlowTopToBottomThenAcross)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= 30; ++i)
        rows << QVariantList{QString::number(i)};
    TTableDataSet log("Log", {"N"}, rows);
    // The column attributes are put in by replacing the text of the bottom margin, so this depends
    // on how the fixture writes it: if that text is not found, the page keeps a single column. The
    // positions are one per line, in millimetres.
    const QByteArray layout =
        Layout(Band("TfrxPageHeader", "PH", 0, 22, Memo("P", 0, 0, 300, 22, "Page [Page#]")) +
                   Band("TfrxColumnHeader", "CH", 30, 20, Memo("C", 0, 0, 60, 20, "No.")) +
                   Band("TfrxMasterData", "Items", 60, 20, Memo("R", 0, 0, 60, 20, "[Log.\"N\"]"),
                        R"(DataSetName="Log")") +
                   Band("TfrxColumnFooter", "CF", 90, 20, Memo("F", 0, 0, 60, 20, "cont.")),
               150, 100)
            .replace("BottomMargin=\"10\"", "BottomMargin=\"10\" Columns=\"2\" ColumnWidth=\"60\" "
                                            "ColumnPositions.Text=\"0&#13;&#10;65\"");
    Prepare(layout, &log);
    // 302 px: page header and column header take 42, the column footer 20:
    // 12 rows per column, 24 per page.
    ASSERT_EQ(Report.PreviewPages().Count(), 2);
    // The second column starts 65 mm from the left margin, half of the 130 mm that the 150 mm
    // paper leaves between its margins.
    const double second = Margin + 65 * Px;
    EXPECT_DOUBLE_EQ(FindText(Report, "1").Rect.topLeft().x(), Margin);
    EXPECT_DOUBLE_EQ(FindText(Report, "1").Rect.top(), Margin + 42);
    EXPECT_DOUBLE_EQ(FindText(Report, "12").Rect.left(), Margin);
    EXPECT_DOUBLE_EQ(FindText(Report, "13").Rect.left(), second);
    EXPECT_DOUBLE_EQ(FindText(Report, "13").Rect.top(), Margin + 42);
    // Row 24 is the last of the second column; the six rows that remain go to the next page.
    EXPECT_EQ(FindText(Report, "24").Page, 0);
    EXPECT_EQ(FindText(Report, "25").Page, 1);
    EXPECT_DOUBLE_EQ(FindText(Report, "25").Rect.left(), Margin);
    SavePage(Report.PreviewPages(), 0, "report-columns");
    // Column header and footer stand in each column of each page.
    EXPECT_EQ(PageTexts(Report, 0).count("No."), 2);
    // Those six rows fit in the first column of the second page, yet the footer stands in the
    // empty second column too.
    EXPECT_EQ(PageTexts(Report, 1).count("cont."), 2);
    for (const TPlacedText &placed : PlacedTexts(Report))
        if (placed.Text == "cont.") {
            // The column footer is held at the foot of the page, 80 mm below the top margin,
            // however few rows the column has. The small tolerance allows for rounding in the
            // sums.
            EXPECT_NEAR(placed.Rect.bottom(), Margin + 80 * Px, 1e-9);
        }
}

TEST_F(ReportBandsTest, DisplayFormatsHighlightsAndSuppressedRepeats)
{
    // Zero tests hiding, the negative amount tests the highlight, and the last Live is the number
    // 1 instead of a true value, which a boolean format must accept as well.
    TTableDataSet log("Log", {"Type", "Amount", "At", "Live"},
                      {{"Music", 1234.5, QDateTime(QDate(2026, 3, 2), QTime(8, 5)), true},
                       {"Music", 0, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), false},
                       {"Jingle", -7, QDateTime(QDate(2026, 3, 3), QTime(10, 30)), 1}});
    Prepare(Layout(Band("TfrxMasterData", "Items", 0, 20,
                        Memo("T", 0, 0, 80, 20, "[Log.\"Type\"]", R"(SuppressRepeated="True")") +
                            Memo("A", 80, 0, 120, 20, "[Log.\"Amount\"] EUR",
                                 R"(DisplayFormat.Kind="fkNumeric" )"
                                 R"(DisplayFormat.FormatStr="%2.2n" )"
                                 R"(DisplayFormat.DecimalSeparator="," HideZeros="True" )"
                                 R"(Highlight.Condition="Value &lt; 0" )"
                                 R"(Highlight.Font.Color="255" Highlight.Fill.BackColor="65535")") +
                            Memo("D", 200, 0, 120, 20, "[Log.\"At\"]",
                                 R"(DisplayFormat.Kind="fkDateTime" )"
                                 R"(DisplayFormat.FormatStr="dd.mm hh:nn")") +
                            Memo("L", 320, 0, 60, 20, "[Log.\"Live\"]",
                                 R"(DisplayFormat.Kind="fkBoolean" )"
                                 R"(DisplayFormat.FormatStr="no,yes")") +
                            // Formats after the expression win over the memo's.
                            Memo("E", 380, 0, 200, 20,
                                 "[Log.\"Amount\" #n%d] [Log.\"At\" #dyyyy] "
                                 "[IIF(Log.\"Live\", 1, 0) #bN,Y] ['a #b' + 'c']",
                                 R"(DisplayFormat.Kind="fkNumeric" )"
                                 R"(DisplayFormat.FormatStr="%2.2f")") +
                            Memo("Dup", 600, 0, 80, 20, "[Log.\"Type\"]",
                                 R"(Duplicates="dmHide" Frame.Typ="15")"),
                        R"(DataSetName="Log")")),
            &log);
    // The memo fixes only the decimal separator; the one between thousands follows the user's
    // settings, so it is looked up here and not written out.
    const QString thousands = QString(UserFormatSettings().ThousandSeparator);
    // The second record shows how the options differ: SuppressRepeated leaves a memo with empty
    // text, while Duplicates="dmHide" leaves no entry at all. HideZeros blanks only the value, so
    // " EUR" stays. In the last expression the # stands inside a quoted string and so starts no
    // format.
    EXPECT_EQ(
        All(),
        QStringList({"Music", "1" + (thousands.isEmpty() ? QString() : thousands) + "234,50 EUR",
                     "02.03 08:05", "yes", "1235 2026 Y a #bc", "Music", "", " EUR", "02.03 09:00", "no",
                     "0 2026 N a #bc", "Jingle", "-7,00 EUR", "03.03 10:30", "yes",
                     "-7 2026 Y a #bc", "Jingle"}));
    const TfrxPreparedReport &pages = Report.PreviewPages();
    // Returns the style of the first item with this text on the first page. A text that is not
    // found gives a default style, so the list of texts is compared before this is used.
    const auto styleOf = [&](const QString &Text) {
        for (const TfrxDrawItem &item : pages.Page(0).Items)
            if (item.Text == Text)
                return pages.Style(item.Style);
        return TfrxDrawStyle();
    };
    EXPECT_EQ(styleOf("-7,00 EUR").TextColor, QColor(255, 0, 0));
    // 65535 is 0x00FFFF with red in the lowest byte, so red and green are full: yellow.
    EXPECT_EQ(styleOf("-7,00 EUR").FillColor, QColor(255, 255, 0));
    EXPECT_EQ(styleOf(" EUR").TextColor, QColor(0, 0, 0));
    // An invalid colour means no fill, which shows that the highlight of the third record did not
    // reach the second.
    EXPECT_FALSE(styleOf(" EUR").FillColor.isValid());
    SavePage(pages, 0, "report-formats");
}

TEST(ReportValuesTest, DisplayFormatsOfEachKind)
{
    // A fixed locale keeps the expected separators the same on every machine.
    const TFormatSettings settings = FormatSettingsOf(QLocale("en_US"));
    // An empty Decimal leaves the decimal separator to the settings passed to FormatValue().
    const auto format = [](TfrxFormatKind Kind, const QString &FormatStr,
                           const QString &Decimal = QString()) {
        TfrxDisplayFormat result;
        result.Kind = Kind;
        result.FormatStr = FormatStr;
        result.DecimalSeparator = Decimal;
        return result;
    };
    using K = TfrxFormatKind;
    // Numbers in text form are formatted as numbers, while other text passes through unchanged. A
    // separator given by the format replaces only the decimal one, hence "1,234,57". A number
    // shown as a date counts days, with the time as the fraction, so .5 is noon. The text kind
    // ignores its format string, and a null value gives empty text.
    const struct
    {
        QVariant Value;
        TfrxDisplayFormat Format;
        QString Shown;
    } cases[] = {
        {1234.567, format(K::fkNumeric, "%2.2f"), "1234.57"},
        {1234.567, format(K::fkNumeric, "%2.2n"), "1,234.57"},
        {1234.567, format(K::fkNumeric, "%2.2n", ","), "1,234,57"},
        {1234.567, format(K::fkNumeric, "#,##0.0"), "1,234.6"},
        {1234.567, format(K::fkNumeric, "#,##0.0", ","), "1,234,6"},
        {12.6, format(K::fkNumeric, "%d"), "13"},
        {"7.5", format(K::fkNumeric, "%g"), "7.5"},
        {"a text", format(K::fkNumeric, "%2.2f"), "a text"},
        {QDateTime(QDate(2026, 3, 2), QTime(8, 5)), format(K::fkDateTime, "yyyy-mm-dd hh:nn"),
         "2026-03-02 08:05"},
        {46083.5, format(K::fkDateTime, "dd.mm.yyyy hh:nn"), "02.03.2026 12:00"},
        {true, format(K::fkBoolean, "No,Yes"), "Yes"},
        {0, format(K::fkBoolean, "No,Yes"), "No"},
        {"False", format(K::fkBoolean, "No,Yes"), "No"},
        {1.5, format(K::fkText, "%2.2f"), "1.5"},
        {QVariant(), format(K::fkNumeric, "%2.2f"), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportValues::FormatValue(c.Value, c.Format, settings), c.Shown)
            << c.Format.FormatStr.toStdString() << " " << c.Value.toString().toStdString();
}

// StartNewPage gives each of the three records its own page but no empty page before the first.
// That makes one first, one middle and one last page, so each switch of the page bands is seen
// both on and off.
TEST_F(ReportBandsTest, PageBandsAndBandSwitches)
{
    TTableDataSet log("Log", {"N"}, {{"1"}, {"2"}, {"3"}});
    Prepare(Layout(Band("TfrxOverlay", "Over", 0, 20, Memo("O", 0, 200, 100, 20, "DRAFT")) +
                       Band("TfrxPageHeader", "PH", 30, 20, Memo("P", 0, 0, 100, 20, "head"),
                            R"(PrintOnFirstPage="False")") +
                       Band("TfrxMasterData", "Items", 60, 20,
                            Memo("R", 0, 0, 100, 20, "row [Log.\"N\"]"),
                            R"(DataSetName="Log" StartNewPage="True")") +
                       Band("TfrxMasterData", "Hidden", 90, 20, Memo("H", 0, 0, 100, 20, "hidden"),
                            R"(Visible="False")") +
                       Band("TfrxPageFooter", "PF", 120, 20, Memo("F", 0, 0, 100, 20, "foot"),
                            R"(PrintOnLastPage="False")"),
                   150, 100),
            &log);
    ASSERT_EQ(Report.PreviewPages().Count(), 3);
    // The overlay lies under each page; its place is its own.
    EXPECT_EQ(PageTexts(Report, 0), QStringList({"DRAFT", "row 1", "foot"}));
    EXPECT_EQ(PageTexts(Report, 1), QStringList({"DRAFT", "head", "row 2", "foot"}));
    EXPECT_EQ(PageTexts(Report, 2), QStringList({"DRAFT", "head", "row 3"}));
    // The memo stands at 200 in a band only 20 pixels high, and it is neither cut nor moved by the
    // bands that flow over it.
    EXPECT_DOUBLE_EQ(FindText(Report, "DRAFT").Rect.top(), Margin + 200);
}

TEST_F(ReportBandsTest, SubreportDrawsItsPageInsideTheBand)
{
    TTableDataSet firms("Firm", {"Name"}, {{"Radio One"}, {"Radio Two"}});
    TTableDataSet log("Log", {"Title"}, {{"a"}, {"b"}, {"c"}});
    // Prepare() takes one data set only, so the other is added here.
    Report.EnabledDataSets().Add(&firms);
    const QByteArray layout =
        QStringLiteral(
            R"(<?xml version="1.0" encoding="utf-8"?><TfrxReport Version="6.2">)"
            R"(<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" )"
            R"(RightMargin="10" TopMargin="10" BottomMargin="10">%1</TfrxReportPage>)"
            R"(<TfrxReportPage Name="Page2" PaperWidth="210" PaperHeight="297">%2</TfrxReportPage>)"
            R"(</TfrxReport>)")
            .arg(Band("TfrxMasterData", "Firms", 0, 40,
                      Memo("F", 0, 0, 200, 20, "[Firm.\"Name\"]") +
                          R"(<TfrxSubreport Name="Sub" Left="50" Top="20" Width="300" )"
                          R"(Height="20" Page="Page2"/>)",
                      R"(DataSetName="Firm")"),
                 Band("TfrxMasterData", "Items", 0, 16, Memo("L", 0, 0, 100, 16, "[Log.\"Title\"]"),
                      R"(DataSetName="Log")"))
            .toUtf8();
    Prepare(layout, &log);
    // The sub-report's page is drawn only inside the band and adds no page of its own.
    ASSERT_EQ(Report.PreviewPages().Count(), 1);
    // The log is read from its start again for each firm, so its three titles come twice.
    EXPECT_EQ(All(), QStringList({"Radio One", "a", "b", "c", "Radio Two", "a", "b", "c"}));
    // The offset is the sub-report object's Left alone; the margins of the page it draws are not
    // added.
    EXPECT_DOUBLE_EQ(FindText(Report, "a").Rect.left(), Margin + 50);
    EXPECT_DOUBLE_EQ(FindText(Report, "a").Rect.top(), Margin + 20);
    // The band grows to hold the sub-report: 20 + 3 x 16 px.
    EXPECT_DOUBLE_EQ(FindText(Report, "Radio Two").Rect.top(), Margin + 68);
}

TEST_F(ReportBandsTest, WhatIsNotDrawnIsNamedInOneWarning)
{
    // Events the script runs are not named; an event it does not run and an
    // event naming no procedure are.
    const QString script = "procedure M1Before;\r\nbegin\r\nend;\r\nbegin\r\nend.";
    // Two tables of the same type test that equal types are joined under one count, and the dialog
    // page is added by replacing the closing tag, since the fixture's layout holds bands only.
    Prepare(
        Layout(Band("TfrxMasterData", "MasterData1", 0, 20,
                    Memo("M", 0, 0, 100, 20, "shown",
                         R"(OnBeforePrint="M1Before" OnPreviewClick="M1Click")") +
                        R"(<TfrxOLEView Name="Ole1" Left="0" Top="0" Width="9" Height="9"/>)"
                        R"(<TfrxTableObject Name="T1" Left="0" Top="0" Width="9" Height="9"/>)"
                        R"(<TfrxTableObject Name="T2" Left="0" Top="0" Width="9" Height="9"/>)",
                    R"(RowCount="1" OnAfterPrint="AfterData")"),
               210, 297, R"(ScriptText.Text=")" + Escape(script) + "\"")
            .replace("</TfrxReport>", R"(<TfrxDialogPage Name="Ask" Width="300"/></TfrxReport>)"));
    EXPECT_EQ(PageTexts(Report, 0), QStringList{"shown"});
    ASSERT_EQ(Report.Warnings.size(), 1) << Report.Warnings.join('\n').toStdString();
    EXPECT_EQ(Report.Warnings[0],
              QString("Not drawn: TfrxOLEView, 2 \u00d7 TfrxTableObject, dialog page Ask, script "
                      "event MasterData1.OnAfterPrint (there is no procedure \"AfterData\"), "
                      "script event M.OnPreviewClick"));

    // The preview names it in its status line.
    {
        // The form is given Report itself, so this block ends its life before Report is loaded and
        // prepared again below.
        TfrxPreviewForm form(Report);
        form.show();
        auto *status = form.findChild<QLabel *>("Label_Status");
        ASSERT_NE(status, nullptr);
        // A long warning is cut at the window's edge.
        EXPECT_TRUE(status->text().contains(Report.Warnings[0].left(80)))
            << status->text().toStdString();
        Screenshot(form, "preview-notdrawn");
    }

    // A layout of drawn things only, with the designer's empty script, has none.
    Prepare(Layout(Band("TfrxMasterData", "MasterData1", 0, 20, Memo("M", 0, 0, 100, 20, "x")), 210,
                   297, R"(ScriptText.Text="begin&#13;&#10;&#13;&#10;end.")"));
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join('\n').toStdString();
}

// Sizes taken from a layout must not decide how long preparation runs or how much it stores. The
// page limit ends the first three cases; the last has few rows but an enormous height and must
// succeed.
TEST_F(ReportBandsTest, HostileLayoutsEndWithAClearError)
{
    // A low limit keeps the test quick: with 15 rows of 20 pixels to a page, the first case ends
    // after some 300 of its two billion rows.
    Report.MaxPages = 20;
    const QString row = Memo("R", 0, 0, 100, 20, "[Line#]");
    const struct
    {
        const char *Case;
        QString Bands;
        // Null means that preparation must succeed.
        const char *Error;
    } cases[] = {
        {"two billion rows",
         Band("TfrxMasterData", "Items", 0, 20, row, R"(RowCount="2000000000")"),
         "The report stopped at 20 pages, the most a report may have."},
        {"a page per row",
         Band("TfrxMasterData", "Items", 0, 20, row, R"(RowCount="1000000" StartNewPage="True")"),
         "The report stopped at 20 pages, the most a report may have."},
        {"a child a million times per row",
         Band("TfrxMasterData", "Items", 0, 20, row, R"(RowCount="1000000" Child="C")") +
             Band("TfrxChild", "C", 30, 20, row, R"(ToNRows="1000000")"),
         "The report stopped at 20 pages, the most a report may have."},
        {"a band 10^9 pixels high",
         Band("TfrxMasterData", "Items", 0, 1e9, row + Memo("Low", 0, 5e8, 100, 20, "low"),
              R"(RowCount="3")"),
         nullptr},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(Report.LoadFromBytes(Layout(c.Bands, 150, 100))) << c.Case;
        const bool prepared = Report.PrepareReport();
        if (c.Error) {
            EXPECT_FALSE(prepared) << c.Case;
            // value(0) gives an empty text when there is no error, so a missing message fails the
            // comparison instead of reading past the list.
            EXPECT_EQ(Report.Errors.value(0), c.Error) << c.Case;
        } else {
            // Each band is cut at its page's end; nothing below it is drawn.
            ASSERT_TRUE(prepared) << c.Case;
            // Three records give three pages, as each band fills one. The memo at 5e8 pixels lies
            // below the cut and is dropped.
            EXPECT_EQ(Report.PreviewPages().Count(), 3) << c.Case;
            EXPECT_EQ(FindText(Report, "low").Page, -1) << c.Case;
        }
    }
}

TEST_F(ReportBandsTest, CancelReachesRowsThatDrawNothing)
{
    // A million invisible rows under each of a million invisible rows draw
    // no page; Cancel still ends the walk at once.
    ASSERT_TRUE(Report.LoadFromBytes(Layout(
        Band("TfrxMasterData", "Outer", 0, 20, Memo("O", 0, 0, 100, 20, "o"),
             R"(RowCount="1000000" Visible="False")") +
        Band("TfrxDetailData", "Inner", 30, 20, Memo("I", 0, 0, 100, 20, "i"),
             R"(RowCount="1000000" Visible="False" Child="C")") +
        Band("TfrxChild", "C", 60, 20, Memo("C", 0, 0, 100, 20, "c"), R"(ToNRows="1000000")"))));
    int calls = 0;
    // Returning false asks the report to stop, here at the 1000th call. No page is ever finished,
    // so progress has to be reported from the walk over the rows as well.
    Report.OnProgress = [&](int) { return ++calls < 1000; };
    EXPECT_FALSE(Report.PrepareReport());
    // The exact number shows that the callback is not asked again once it has said no.
    EXPECT_EQ(calls, 1000);
    EXPECT_EQ(Report.Errors.value(0), "The report was cancelled.");
}

} // namespace
