// Layout scripts: the language run through the main block of small scripts,
// and the events of pages, bands and memos as a preparation reaches them.
#include "ReportFixture.h"

#include "platform/report/ReportScript.h"
#include "platform/report/ReportScriptRun.h"
#include "platform/report/XMLDocument.h"

#include <gtest/gtest.h>

#include <limits>

using namespace reporttest;

namespace {

// Gives the attributes for a layout's root element. The script is escaped because it stands inside
// a quoted attribute, while Events is inserted as it is and must already be attribute text. Both
// go through one two-argument arg call, which fills the places in a single pass, so a "%2" inside
// a script stays as written.
QString Root(const QString &Script, const QString &Events = QString())
{
    return QStringLiteral(R"(ScriptLanguage="PascalScript" ScriptText.Text="%1" %2)")
        .arg(Escape(Script), Events);
}

// Plays: title, play type (1 music, 2 advert, 3 news) and seconds.
QList<QVariantList> Plays(int Count)
{
    // The play type repeats 1, 2, 3 while the seconds rise by one. With six rows, Song 2 and Song
    // 5 are adverts, Song 3 and Song 6 are news, and the seconds run from 60 to 65. The expected
    // lists in the tests below depend on this pattern.
    QList<QVariantList> rows;
    for (int i = 0; i < Count; ++i)
        rows << QVariantList{QStringLiteral("Song %1").arg(i + 1), 1 + i % 3, 60 + i};
    return rows;
}

// Each test gets a new fixture, so a report, its step limit and its handlers never carry over from
// one test to another. Inside a test the same Report is loaded again by every Prepare call.
class ReportScriptTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    TfrxReport Report;
    TTableDataSet File{"File", {"Title", "PlayType", "Seconds"}, Plays(6)};

    // The report is given the address of the member, not a new object. The bands find it by the
    // name "File", which their DataSetName repeats.
    void SetUp() override { Report.EnabledDataSets().Add(&File); }

    // A title memo showing [Out] and a data band of the plays (Memo1 the title of each).
    bool Prepare(const QString &Script, const QString &BandEvents = QString(),
                 const QString &MemoEvents = QString(), const QString &Extra = QString())
    {
        // Extra bands are appended last, whatever their kind, so the title and the data band stay
        // the same for every test. The trailing space after DataSetName keeps BandEvents a
        // separate attribute.
        const QString bands =
            Band("TfrxReportTitle", "Title1", 0, 20, Memo("Out", 0, 0, 600, 20, "[Out]")) +
            Band("TfrxMasterData", "MasterData1", 40, 18,
                 Memo("Memo1", 0, 0, 300, 18, "[File.\"Title\"]", MemoEvents) +
                     Memo("Memo2", 300, 0, 100, 18, "[File.\"Seconds\"]"),
                 R"(DataSetName="File" )" + BandEvents) +
            Extra;
        // A failed load is only recorded and the preparation still runs, because the fatal ASSERT
        // macros cannot be used in a function that returns a value. The result is that of the
        // preparation alone: a script error leaves it true and shows up in Report.Warnings, so
        // tests must look there too.
        EXPECT_TRUE(Report.LoadFromBytes(Layout(bands, 210, 297, Root(Script))));
        return Report.PrepareReport();
    }

    // The text the main block leaves in the global Out.
    QString Run(const QString &Body, const QString &Declarations = QString())
    {
        // Out is declared first, so Declarations may hold further var, const, procedure and
        // function parts. The line break before "end." keeps a line comment at the end of Body
        // from swallowing it.
        const QString script = QStringLiteral("var Out: Variant;\n") + Declarations +
                               QStringLiteral("\nbegin\n") + Body + QStringLiteral("\nend.");
        // Failures come back as the result text, so a comparison with the expected value prints
        // the reason instead of just an empty string.
        if (!Prepare(script))
            return QStringLiteral("not prepared: ") + Report.Errors.join(u' ');
        if (!Report.Warnings.isEmpty())
            return Report.Warnings.join(u' ');
        // The title memo is the first text of page 0, and its [Out] is worked out after the main
        // block has run. value(0) gives an empty text if nothing was drawn.
        return PageTexts(Report, 0).value(0);
    }

    // Filters by the prefix "Song", which leaves out the title memo and the seconds. A row whose
    // band was hidden, or whose text no longer starts that way, is missing from the list.
    QStringList Titles() const
    {
        QStringList result;
        for (const TPlacedText &placed : PlacedTexts(const_cast<TfrxReport &>(Report)))
            if (placed.Text.startsWith(u"Song"))
                result << placed.Text;
        return result;
    }

    // The fill colour of each drawn memo whose text is Text... in page order.
    QList<QColor> Fills(const QString &Prefix) const
    {
        // An item holds only the number of its style, and the prepared pages look up the style
        // itself. A memo without a fill yields an invalid QColor, which equals a
        // default-constructed one.
        QList<QColor> result;
        const TfrxPreparedReport &pages = const_cast<TfrxReport &>(Report).PreviewPages();
        for (int page = 0; page < pages.Count(); ++page)
            for (const TfrxDrawItem &item : pages.Page(page).Items)
                if (item.Kind == TfrxDrawKind::dkMemo && item.Text.startsWith(Prefix))
                    result << pages.Style(item.Style).FillColor;
        return result;
    }
};

// One row of the language table. Declarations goes before the main block and Body inside it, both
// unescaped. Expected is the text the title memo shows, so numbers and Booleans are compared in
// their printed form, such as "34" or "True".
struct TCase
{
    const char *Name;
    const char *Declarations;
    const char *Body;
    const char *Expected;
};

// Every statement kind and the values, operators and built-ins of the language.
const TCase kCases[] = {
    {"assignment and arithmetic", "", "Out := 7 div 2 * 10 + 7 mod 4 - -1", "34"},
    {"precedence of Pascal", "", "Out := (2 + 3 * 4 = 14) and not (1 > 2)", "True"},
    {"text joining and quotes", "", "Out := 'it''s ' + IntToStr(3) + #33", "it's 3!"},
    {"if then else", "", "if 1 > 2 then Out := 'a' else if 2 > 1 then Out := 'b' else Out := 'c'",
     "b"},
    {"case with ranges and else", "var i: Integer; s: String;",
     "for i := 1 to 6 do case i of 1: s := s + 'one '; 2, 3: s := s + 'few '; 4..5: s := s + "
     "'some '; else s := s + 'many'; end; Out := s",
     "one few few some some many"},
    {"case of texts", "", "case 'b' of 'a': Out := 1; 'b': Out := 2; end", "2"},
    {"for to and downto", "var i: Integer; s: String;",
     "for i := 1 to 3 do s := s + IntToStr(i); for i := 3 downto 1 do s := s + IntToStr(i); "
     "for i := 2 to 1 do s := 'never'; Out := s",
     "123321"},
    {"while", "var i: Integer;", "i := 1; while i < 100 do i := i * 2; Out := i", "128"},
    {"repeat until", "var i: Integer;", "i := 10; repeat Dec(i, 3) until i < 0; Out := i", "-2"},
    {"break and continue", "var i: Integer; s: String;",
     "for i := 1 to 10 do begin if i mod 2 = 0 then continue; if i > 7 then break; s := s + "
     "IntToStr(i); end; Out := s",
     "1357"},
    {"exit leaves the procedure",
     "var s: String; procedure P; begin s := 'a'; exit; s := 'b'; end;", "P; Out := s", "a"},
    {"procedure with parameters and local variables",
     "var Total: Integer;\nprocedure AddTwice(Amount: Integer; Tag: String);\nvar Twice: "
     "Integer;\nbegin\n  Twice := Amount * 2;\n  Total := Total + Twice;\nend;",
     "AddTwice(3, 'x'); AddTwice(4, 'y'); Out := Total", "14"},
    {"function with Result and by its name",
     "function Square(X: Integer): Integer; begin Result := X * X; end;\nfunction Half(X: "
     "Double): Double; begin Half := X / 2; end;",
     "Out := Square(7) + Round(Half(5))", "51"},
    {"recursion and var parameters",
     "function Fact(N: Integer): Integer; begin if N <= 1 then Result := 1 else Result := N * "
     "Fact(N - 1); end;\nprocedure Swap(var A, B: Integer); var T: Integer; begin T := A; A := "
     "B; B := T; end;\nvar x, y: Integer;",
     "x := 1; y := 2; Swap(x, y); Out := IntToStr(Fact(10)) + ' ' + IntToStr(x) + IntToStr(y)",
     "3628800 21"},
    {"Boolean and bitwise operators", "",
     "Out := IntToStr(12 and 10) + IntToStr(12 or 3) + IntToStr(6 xor 3) + ' ' + "
     "IIF((True xor False) and not False or False, 'yes', 'no')",
     "8155 yes"},
    {"comments of three kinds", "", "Out := 1 { two } (* three\n *) // four\n + 1", "2"},
    {"names without regard to case", "VAR Counter: INTEGER;",
     "counter := 2; COUNTER := Counter + 1; out := counter", "3"},
    {"typed variables convert", "var i: Integer; b: Boolean; s: String; f: Double;",
     "i := 2.5; b := 'False'; s := 12; f := '1.5'; Out := IntToStr(i) + IIF(b, 'T', 'F') + s "
     "+ IntToStr(Round(f * 2))",
     "2F123"},
    {"sets and colours", "",
     "Out := IIF((fsBold in [fsBold, fsItalic]) and not (fsUnderline in [fsBold]), 'in', 'out') "
     "+ IntToStr(clRed) + IntToStr(clBlue)",
     "in25516711680"},
    {"constants", "const Base = 40; Name = 'Top';", "Out := Name + IntToStr(Base + 2)", "Top42"},
    {"text built-ins", "",
     "Out := Copy('abcdef', 2, 3) + IntToStr(Pos('cd', 'abcdef')) + IntToStr(Length('abc')) + "
     "UpperCase('x') + LowerCase('Y') + Trim('  z  ') + IntToStr(StrToInt(' 42 ') + "
     "StrToInt('$10'))",
     "bcd33Xyz58"},
    {"number built-ins", "",
     "Out := IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Trunc(-2.7)) + "
     "IntToStr(Abs(-3)) "
     "+ FormatFloat('000', 7) + IIF(Now >= Date, 'now', 'past')",
     "24-23007now"},
    {"Inc, Dec and the ignored Set8087CW", "var i: Integer;",
     "Set8087CW($133F); i := 5; Inc(i); Inc(i, 10); Dec(i); Out := i", "15"},
    {"report variables", "",
     "Report.Variables['Title'] := 'Log'; Out := Report.Variables['TITLE'] + '!'", "Log!"},
    {"objects by name", "",
     "Out := Memo1.Name + ' ' + FloatToStr(Memo1.Width) + ' ' + IIF(MasterData1.Visible, 'v', "
     "'h') + IntToStr(Memo1.Font.Size)",
     "Memo1 300 v10"},
};

TEST_F(ReportScriptTest, EveryStatementAndValueKind)
{
    // Every case loads and prepares a whole report, and a mismatch does not stop the ones after
    // it. Results are often joined without separators: "8155" is 12 and 10 = 8, 12 or 3 = 15, 6
    // xor 3 = 5. Rounding sends halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and
    // assigning 2.5 to an Integer stores 2. Colours keep red in the lowest byte, which makes clRed
    // 255 and clBlue 16711680.
    for (const TCase &test : kCases)
        EXPECT_EQ(
            Run(QString::fromUtf8(test.Body), QString::fromUtf8(test.Declarations)).toStdString(),
            test.Expected)
            << test.Name;
}

TEST_F(ReportScriptTest, BandHiddenWhenAFieldMatches)
{
    // The event runs before the band is drawn for a row, and the angle brackets read the field of
    // that row. Visible is assigned on every row, true or false, so a hidden advert does not hide
    // the rows after it.
    const QString script = "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\n"
                           "begin\n"
                           "  MasterData1.Visible := <File.\"PlayType\"> <> 2;\n"
                           "end;\n"
                           "begin end.";
    ASSERT_TRUE(Prepare(script, R"(OnBeforePrint="MasterData1OnBeforePrint")"));
    EXPECT_EQ(Titles(), QStringList({"Song 1", "Song 3", "Song 4", "Song 6"}));
    // This script declares no Out, yet the title memo still asks for [Out]. The empty list also
    // shows that an unknown name in that memo adds no warning.
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join(u'\n').toStdString();
}

TEST_F(ReportScriptTest, MemoColouredByPlayType)
{
    // Every path through the event sets both the colour and the font style, so no row relies on
    // what the row before it left on Memo1. Color and Fill.BackColor are two ways to the same
    // fill, and clNone takes it away.
    const QString script =
        "procedure Memo1OnBeforePrint(Sender: TfrxComponent);\n"
        "begin\n"
        "  case <File.\"PlayType\"> of\n"
        "    1: Memo1.Color := clLime;\n"
        "    2: begin Memo1.Fill.BackColor := clRed; Memo1.Font.Style := [fsBold]; end;\n"
        "  else\n"
        "    Memo1.Color := clNone;\n"
        "  end;\n"
        "  if <File.\"PlayType\"> <> 2 then Memo1.Font.Style := [];\n"
        "end;\n"
        "begin end.";
    ASSERT_TRUE(Prepare(script, QString(), R"(OnBeforePrint="Memo1OnBeforePrint")"));
    // Saved after the first preparation, so comparing it with a later save shows only what the
    // second one changes. The search for Fill.BackColor further down covers what the first one
    // could have left behind.
    const QByteArray document = Report.Document().SaveToBytes();
    const QColor none;
    // The play types 1, 2, 3, 1, 2, 3 give lime, red and no fill, twice over.
    EXPECT_EQ(Fills("Song"), QList<QColor>({Qt::green, Qt::red, none, Qt::green, Qt::red, none}));
    const TfrxPreparedReport &pages = Report.PreviewPages();
    for (const TfrxDrawItem &item : pages.Page(0).Items) {
        if (item.Text.startsWith(u"Song")) {
            EXPECT_EQ(pages.Style(item.Style).Font.bold(),
                      item.Text == u"Song 2" || item.Text == u"Song 5")
                << item.Text.toStdString();
        }
    }

    // The layout keeps its own look: nothing of the script stays in the document,
    // and the next preparation starts from it again.
    ASSERT_TRUE(Report.PrepareReport());
    EXPECT_EQ(Report.Document().SaveToBytes(), document);
    EXPECT_FALSE(document.contains("Fill.BackColor=")) << document.toStdString();
    // Song 1 comes out lime again, so the event also ran in the second preparation and did not
    // just leave the layout untouched.
    EXPECT_EQ(Fills("Song").value(0), QColor(Qt::green));
}

TEST_F(ReportScriptTest, RunningSumInAVariableShownInTheSummary)
{
    // Enough rows for three pages: a row that moves to the next page is counted once.
    TTableDataSet many("File", {"Title", "PlayType", "Seconds"}, Plays(150));
    // The larger set has the same name as the fixture's, so the old one is taken out first and
    // "File" can only mean the 150 rows.
    Report.EnabledDataSets().Clear();
    Report.EnabledDataSets().Add(&many);
    const QString script = "var Total, Printed: Integer;\n"
                           "procedure MasterData1OnAfterData(Sender: TfrxComponent);\n"
                           "begin\n"
                           "  Total := Total + <File.\"Seconds\">;\n"
                           "end;\n"
                           "procedure Memo1OnBeforePrint(Sender: TfrxComponent);\n"
                           "begin\n"
                           "  Inc(Printed);\n"
                           "end;\n"
                           "begin end.";
    // The summary comes after the last row, when both counters are final. The script gives them no
    // starting value: they count from zero and keep their values from one event to the next.
    const QString summary = Band("TfrxReportSummary", "Summary1", 100, 20,
                                 Memo("Sum", 0, 0, 300, 20, "Total [Total] in [Printed]"));
    ASSERT_TRUE(Prepare(script, R"(OnAfterData="MasterData1OnAfterData")",
                        R"(OnBeforePrint="Memo1OnBeforePrint")", summary));
    // Without at least three pages no row would have to move to a new page, and the counts below
    // would prove nothing about rows that do.
    ASSERT_GT(Report.PreviewPages().Count(), 2);
    // 60 + 61 + ... + 209, and each row's memo event once.
    EXPECT_GE(FindText(Report, "Total 20175 in 150").Page, 2)
        << PageTexts(Report, Report.PreviewPages().Count() - 1).join(u'|').toStdString();
}

TEST_F(ReportScriptTest, ObjectsChangedByEvents)
{
    // Memo2 hidden on advert rows, Memo1's text and frame set, the band taller,
    // the page header numbering pages through Engine.PageNo.
    const QString script = "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\n"
                           "begin\n"
                           "  Memo2.Visible := <File.\"PlayType\"> <> 2;\n"
                           "  if <File.\"PlayType\"> = 3 then\n"
                           "    Memo1.Text := 'News: [File.\"Title\"]'\n"
                           "  else\n"
                           "    Memo1.Memo.Text := '[File.\"Title\"]';\n"
                           "  Memo1.Frame.Typ := [ftLeft, ftBottom];\n"
                           "  Memo1.Font.Size := 12;\n"
                           "  MasterData1.Height := 30;\n"
                           "end;\n"
                           "procedure PageHeader1OnBeforePrint(Sender: TfrxComponent);\n"
                           "begin\n"
                           "  Head.Text := 'Page ' + IntToStr(Engine.PageNo) + ' at ' + "
                           "FloatToStr(Engine.CurY);\n"
                           "end;\n"
                           "begin end.";
    // Head has no text in the layout, so whatever it shows was written by the event just before
    // the header was drawn.
    const QString header =
        Band("TfrxPageHeader", "PageHeader1", 20, 20, Memo("Head", 0, 0, 300, 20, ""),
             R"(OnBeforePrint="PageHeader1OnBeforePrint")");
    ASSERT_TRUE(Prepare(script, R"(OnBeforePrint="MasterData1OnBeforePrint")", QString(), header));
    // The title (20 px) stands above the page header.
    const QStringList texts = PageTexts(Report, 0);
    // PageNo counts from 1, and CurY is the place where the header is about to be drawn, directly
    // below the 20 pixel title.
    EXPECT_TRUE(texts.contains("Page 1 at 20")) << texts.join(u'|').toStdString();
    // The script assigned a text with a field in square brackets. The field is filled in after the
    // event, so a text set before printing is treated like one from the layout.
    EXPECT_TRUE(texts.contains("News: Song 3"));
    // contains on a string list compares whole entries, so "61" can only match a memo showing
    // exactly that. The 62 on the next row shows that Memo2 becomes visible again.
    EXPECT_FALSE(texts.contains("61")); // Song 2's seconds: hidden
    EXPECT_TRUE(texts.contains("62"));
    const TPlacedText first = FindText(Report, "Song 1"), second = FindText(Report, "Song 2");
    // The layout's band is 18 high. The event sets 30 before Song 1 is placed, so already the
    // first step between rows has the new height.
    EXPECT_DOUBLE_EQ(second.Rect.top() - first.Rect.top(), 30);
    // The lambda picks the style number of the item showing Song 1 and falls back to style 0 if
    // there is none, so a missing item shows up as wrong values in the two checks below.
    const TfrxDrawStyle &style = Report.PreviewPages().Style([&] {
        for (const TfrxDrawItem &item : Report.PreviewPages().Page(0).Items)
            if (item.Text == u"Song 1")
                return item.Style;
        return 0;
    }());
    EXPECT_EQ(style.FrameSides, 1 | 8); // left and bottom
    // A size of 12 points is 12 * 96 / 72 = 16 pixels at 96 dots per inch.
    EXPECT_EQ(style.Font.pixelSize(), 16);
}

TEST_F(ReportScriptTest, MemoAfterDataSeesAndChangesItsText)
{
    // After the data event the fields are already filled in, so Text reads "Song 2" and not the
    // bracketed expression. The sixth character is the row's digit, and it is collected before the
    // text is replaced. Memo1 is reached both through the typecast Sender and by its own name.
    const QString script = "var Seen: String;\n"
                           "procedure Memo1OnAfterData(Sender: TfrxComponent);\n"
                           "begin\n"
                           "  Seen := Seen + Copy(TfrxMemoView(Sender).Text, 6, 1);\n"
                           "  if Memo1.Text = 'Song 2' then Memo1.Text := 'Advert';\n"
                           "end;\n"
                           "begin end.";
    const QString summary =
        Band("TfrxReportSummary", "Summary1", 100, 20, Memo("S", 0, 0, 300, 20, "[Seen]"));
    ASSERT_TRUE(Prepare(script, QString(), R"(OnAfterData="Memo1OnAfterData")", summary));
    // Song 2 is missing because the memo draws the text the event assigned, and the new text no
    // longer has the prefix. Song 3 follows unchanged, so the replacement lasts for one row only.
    EXPECT_EQ(Titles(), QStringList({"Song 1", "Song 3", "Song 4", "Song 5", "Song 6"}));
    EXPECT_TRUE(FindText(Report, "Advert").Page == 0);
    EXPECT_TRUE(FindText(Report, "123456").Page == 0);
}

TEST_F(ReportScriptTest, MemoExpressionsCallScriptFunctions)
{
    // A memo expression works out its arguments before it calls the script's function: 65 + 1 is
    // 66, 66 div 60 gives 1, and 66 mod 60 gives 6, padded to "06". The main block is empty, since
    // the declaration alone makes the function callable.
    const QString script =
        "function Minutes(Seconds: Integer): String;\n"
        "begin\n"
        "  Result := IntToStr(Seconds div 60) + ':' + FormatFloat('00', Seconds mod 60);\n"
        "end;\n"
        "begin end.";
    const QString summary = Band("TfrxReportSummary", "Summary1", 100, 20,
                                 Memo("S", 0, 0, 300, 20, "[Minutes(65 + 1)] of [TotalPages#]"));
    ASSERT_TRUE(Prepare(script, QString(), QString(), summary));
    EXPECT_EQ(FindText(Report, "1:06 of 1").Page, 0);
}

// The ten functions a report window registers, called from a script through
// the same user-function event as memo expressions call them.
TEST_F(ReportScriptTest, ReportFunctionsCalledFromAScript)
{
    const char *const declarations[] = {
        "function PlayTypeName(Number: Integer): String",
        "function PlayTypeColor(Number: Integer; Light: Boolean): TColor",
        "function NumberToString(Number: Integer): String",
        "function GetListValue(DatasetName: String; Variable: String; RecNo: Integer): Variant",
        "function GetValue(DatasetName: String; Variable: String): Variant",
        "function MoneyToString(Money: Double; Capitalize: Boolean): String",
        "function TimeToStringSec(Time: TDateTime): String",
        "function TimeToStringMSec(Time: TDateTime): String",
        "function TimeToStringHMS(Time: TDateTime): String",
        "function TimeToStringMinSec(Time: TDateTime): String"};
    // The declarations are registered before the layout is loaded, and they give the script the
    // names and parameters it may call. The bodies are supplied by the single handler below.
    for (const char *declaration : declarations)
        Report.AddFunction(declaration, "Quorvane Functions", "test");
    QStringList calls;
    // Records each call as text and answers with the first two letters of the name, so one result
    // string later shows which functions were called and in what order. QVariant writes Booleans
    // as "true" and "false".
    Report.OnUserFunction = [&](const QString &Name, const QVariantList &Params) -> QVariant {
        QStringList args;
        for (const QVariant &param : Params)
            args << param.toString();
        calls << Name + u'(' + args.join(u',') + u')';
        return Name.left(2);
    };
    const QString script =
        "begin\n"
        "  Report.Variables['R'] := PlayTypeName(1) + PlayTypeColor(2, True) + "
        "NumberToString(3) + GetListValue('File', 'Title', 4) + getvalue('File', 'Title') + "
        "MoneyToString(1.5, False) + TimeToStringSec(0.5) + TimeToStringMSec(1) + "
        "TimeToStringHMS(2) + TIMETOSTRINGMINSEC(3);\n"
        "end.";
    // R is not a script variable. The script stores it as a report variable, and the memo reads it
    // from there.
    const QString summary =
        Band("TfrxReportSummary", "Summary1", 100, 20, Memo("S", 0, 0, 300, 20, "[R]"));
    ASSERT_TRUE(Prepare(script, QString(), QString(), summary));
    // Calls arrive from left to right, in the order of the expression. The script writes getvalue
    // and TIMETOSTRINGMINSEC, but the handler receives the names as they were registered.
    EXPECT_EQ(calls,
              QStringList({"PlayTypeName(1)", "PlayTypeColor(2,true)", "NumberToString(3)",
                           "GetListValue(File,Title,4)", "GetValue(File,Title)",
                           "MoneyToString(1.5,false)", "TimeToStringSec(0.5)",
                           "TimeToStringMSec(1)", "TimeToStringHMS(2)", "TimeToStringMinSec(3)"}));
    EXPECT_EQ(FindText(Report, "PlPlNuGeGeMoTiTiTiTi").Page, 0);
}

// A script that fails never stops the preparation: the one warning names the
// script or the event, the line and the message.
TEST_F(ReportScriptTest, ErrorsNameEventLineAndMessage)
{
    const struct
    {
        // Warning is the complete expected text. A script that cannot be parsed takes its events
        // with it, so both are named in one warning, while an error inside an event names only
        // that event. Rows is 6 throughout, because a failing event leaves the band to be drawn as
        // the layout has it.
        const char *Script;
        const char *Warning;
        int Rows;
    } cases[] = {
        {"procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n  x := 1\nend;\nbegin "
         "end.",
         "Not drawn: the layout's script (line 3: Unknown name \"x\".), script event "
         "MasterData1.OnBeforePrint",
         6},
        {"procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n  if 1 = 1\n    "
         "MasterData1.Visible := False;\nend;\nbegin end.",
         "Not drawn: the layout's script (line 4: Expected \"then\", found \"MasterData1\".), "
         "script event "
         "MasterData1.OnBeforePrint",
         6},
        {"var n: Integer;\nprocedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n"
         "  n := 10 div (<File.\"PlayType\"> - 2);\nend;\nbegin end.",
         "Not drawn: script event MasterData1.OnBeforePrint (line 4: Division by zero.)", 6},
        {"procedure Other;\nbegin end;\nbegin end.",
         "Not drawn: script event MasterData1.OnBeforePrint (there is no procedure "
         "\"MasterData1OnBeforePrint\")",
         6},
        {"procedure MasterData1OnBeforePrint;\nbegin end;\nbegin\n  while True do;\nend.",
         "Not drawn: the layout's script (line 4: The script ran too long: it stopped after 1000 "
         "steps.)",
         6},
        {"{ not closed\nbegin end.",
         "Not drawn: the layout's script (line 1: A text or comment is not closed.), script event "
         "MasterData1.OnBeforePrint",
         6},
    };
    // Low enough to end the endless main block quickly, yet enough for the other cases to finish
    // or fail for their own reasons.
    Report.ScriptMaxSteps = 1000;
    for (const auto &test : cases) {
        ASSERT_TRUE(Prepare(test.Script, R"(OnBeforePrint="MasterData1OnBeforePrint")"))
            << test.Script;
        // The whole list is compared, so a repeated warning would fail too. PlayType - 2 is zero
        // on rows 2 and 5, but the division is reported once. It also shows that warnings of an
        // earlier case are gone after the next preparation.
        EXPECT_EQ(Report.Warnings.join(u'\n').toStdString(), test.Warning) << test.Script;
        EXPECT_EQ(Titles().size(), test.Rows) << test.Script;
    }
}

TEST_F(ReportScriptTest, EndlessLoopStopsAtTheBudgetAndOnCancel)
{
    const QString script = "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                           "  while True do;\nend;\nbegin end.";
    // The loop has an empty body, so evaluating its condition must use up steps as well, or the
    // budget would never end it.
    Report.ScriptMaxSteps = 20000;
    ASSERT_TRUE(Prepare(script, R"(OnBeforePrint="MasterData1OnBeforePrint")"));
    EXPECT_EQ(Report.Warnings.join(u'\n').toStdString(),
              "Not drawn: script event MasterData1.OnBeforePrint (line 3: The script ran too long: "
              "it stopped after 20000 steps.)");
    EXPECT_EQ(Titles().size(), 6);

    // Without a budget that ends it, Cancel does: the loop asks every few thousand steps.
    Report.ScriptMaxSteps = std::numeric_limits<qint64>::max();
    int asked = 0;
    // Returning false asks for the cancel. The calls answer true, true and then false, so the
    // third one stops the loop.
    Report.OnProgress = [&](int) { return ++asked < 3; };
    // Unlike a script error, which becomes a warning and lets the report finish, a cancel makes
    // the preparation fail and is reported in Errors.
    EXPECT_FALSE(Prepare(script, R"(OnBeforePrint="MasterData1OnBeforePrint")"));
    // Exactly three means that nothing asks again once the answer was no.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(Report.Errors.join(u' '), Hooks::GetVar("Report.Error.Cancelled"));
}

TEST_F(ReportScriptTest, RunawayRecursionAndTextsAreBounded)
{
    // The step limit keeps its default here, so each of these bounds has to be reached before that
    // limit ends the script. The text starts with 2 characters and doubles: after 19 rounds it has
    // 1048576, which is still allowed, and the next round would pass the bound. The last script
    // uses its counter as the variable name and so adds a new variable each round.
    const struct
    {
        const char *Script;
        const char *Message;
    } cases[] = {
        {"procedure P; begin P; end;\nbegin P; end.",
         "Procedures call each other more than 100 deep."},
        {"var s: String;\nbegin s := 'ab'; while True do s := s + s; end.",
         "A text would grow longer than 1048576 characters."},
        {"var i: Integer;\nbegin while True do begin Inc(i); Report.Variables[i] := i; end; end.",
         "More than 10000 report variables."},
    };
    for (const auto &test : cases) {
        ASSERT_TRUE(Prepare(test.Script));
        // Only the message is searched for, because the warning also holds the script's name and
        // the line.
        EXPECT_TRUE(Report.Warnings.join(u' ').contains(test.Message))
            << Report.Warnings.join(u' ').toStdString();
    }
}

TEST_F(ReportScriptTest, OtherScriptLanguagesAreNotRun)
{
    // The layout is put together by hand because Root always writes PascalScript. The band still
    // names an event, so the warning has to list it next to the script.
    const QString bands = Band("TfrxMasterData", "MasterData1", 40, 18,
                               Memo("Memo1", 0, 0, 300, 18, "[File.\"Title\"]"),
                               R"(DataSetName="File" OnBeforePrint="MasterData1OnBeforePrint")");
    ASSERT_TRUE(Report.LoadFromBytes(Layout(
        bands, 210, 297, R"(ScriptLanguage="C++Script" ScriptText.Text="void main() { }")")));
    ASSERT_TRUE(Report.PrepareReport());
    EXPECT_EQ(
        Report.Warnings.join(u'\n').toStdString(),
        "Not drawn: the layout's script (The script language \"C++Script\" is not run.), script "
        "event MasterData1.OnBeforePrint");
}

// Syntax errors come with the line they were met on.
TEST(ReportScriptParse, SyntaxErrorsNameTheirLine)
{
    // There is no fixture here, so the test makes its own message object, which has to exist while
    // the errors are created and their texts are read.
    TEnglishMessages messages;
    const struct
    {
        const char *Script;
        // Counted from 1. A text or comment that is not closed is reported on the line where it
        // opens, not at the end of the script. A missing bracket or semicolon is reported where
        // the unexpected word stands.
        int Line;
    } cases[] = {
        {"begin\n  x := 'open\nend.", 2},
        {"var a: array of Integer;\nbegin end.", 1},
        {"begin\n\n  a := (1 + 2;\nend.", 3},
        {"begin\n  if a then\n  else b := 1\n  c d\nend.", 4},
        {"procedure P; (* never closed\nbegin end.", 1},
        {"begin x := #99999999; end.", 1},
        {"begin x := 1 ? 2; end.", 1},
    };
    for (const auto &test : cases) {
        try {
            TfrxScript::Parse(QString::fromUtf8(test.Script));
            // Reached only if Parse accepted the script, which is a failure for every row of this
            // table.
            ADD_FAILURE() << test.Script;
        } catch (const EScriptError &error) {
            EXPECT_EQ(error.Line(), test.Line)
                << test.Script << ": " << error.Message().toStdString();
        }
    }
    // Nesting deeper than the parser allows is an error, never a crash.
    QString deep = QStringLiteral("begin x := ") + QString(500, u'(') + u'1' + QString(500, u')') +
                   QStringLiteral(" end.");
    // The 500 brackets are balanced and the script is otherwise correct, so only the depth can be
    // the cause of the error.
    EXPECT_THROW(TfrxScript::Parse(deep), EScriptError);
    // Comments and an empty main block count as no script at all, whereas a single assignment
    // already makes one.
    EXPECT_TRUE(TfrxScript::IsEmpty("// nothing\nbegin\n\nend."));
    EXPECT_FALSE(TfrxScript::IsEmpty("begin x := 1; end."));
}

} // namespace
