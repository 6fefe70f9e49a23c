// Layout scripts: the language run through the main block of small scripts,
// and the events of pages, bands and memos as a preparation reaches them.
#include "ReportFixture.h"

#include "platform/report/ReportScript.h"
#include "platform/report/ReportScriptRun.h"
#include "platform/report/XMLDocument.h"

#include <gtest/gtest.h>

using namespace reporttest;

namespace {

QString Root(const QString &Script, const QString &Events = QString())
{
    return QStringLiteral(R"(ScriptLanguage="PascalScript" ScriptText.Text="%1" %2)")
        .arg(Escape(Script), Events);
}

// Plays: title, play type (1 music, 2 advert, 3 news) and seconds.
QList<QVariantList> Plays(int Count)
{
    QList<QVariantList> rows;
    for (int i = 0; i < Count; ++i)
        rows << QVariantList{QStringLiteral("Song %1").arg(i + 1), 1 + i % 3, 60 + i};
    return rows;
}

class ReportScriptTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    TfrxReport Report;
    TTableDataSet File{"File", {"Title", "PlayType", "Seconds"}, Plays(6)};

    void SetUp() override { Report.EnabledDataSets().Add(&File); }

    // A title memo showing [Out] and a data band of the plays (Memo1 the title of each).
    bool Prepare(const QString &Script, const QString &BandEvents = QString(),
                 const QString &MemoEvents = QString(), const QString &Extra = QString())
    {
        const QString bands =
            Band("TfrxReportTitle", "Title1", 0, 20, Memo("Out", 0, 0, 600, 20, "[Out]")) +
            Band("TfrxMasterData", "MasterData1", 40, 18,
                 Memo("Memo1", 0, 0, 300, 18, "[File.\"Title\"]", MemoEvents) +
                     Memo("Memo2", 300, 0, 100, 18, "[File.\"Seconds\"]"),
                 R"(DataSetName="File" )" + BandEvents) +
            Extra;
        EXPECT_TRUE(Report.LoadFromBytes(Layout(bands, 210, 297, Root(Script))));
        return Report.PrepareReport();
    }

    // The text the main block leaves in the global Out.
    QString Run(const QString &Body, const QString &Declarations = QString())
    {
        const QString script = QStringLiteral("var Out: Variant;\n") + Declarations +
                               QStringLiteral("\nbegin\n") + Body + QStringLiteral("\nend.");
        if (!Prepare(script))
            return QStringLiteral("not prepared: ") + Report.Errors.join(u' ');
        if (!Report.Warnings.isEmpty())
            return Report.Warnings.join(u' ');
        return PageTexts(Report, 0).value(0);
    }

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
        QList<QColor> result;
        const TfrxPreparedReport &pages = const_cast<TfrxReport &>(Report).PreviewPages();
        for (int page = 0; page < pages.Count(); ++page)
            for (const TfrxDrawItem &item : pages.Page(page).Items)
                if (item.Kind == TfrxDrawKind::dkMemo && item.Text.startsWith(Prefix))
                    result << pages.Style(item.Style).FillColor;
        return result;
    }
};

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
     "Out := IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Trunc(-2.7)) + IntToStr(Abs(-3)) "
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
    for (const TCase &test : kCases)
        EXPECT_EQ(Run(QString::fromUtf8(test.Body), QString::fromUtf8(test.Declarations))
                      .toStdString(),
                  test.Expected)
            << test.Name;
}

TEST_F(ReportScriptTest, BandHiddenWhenAFieldMatches)
{
    const QString script = "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\n"
                           "begin\n"
                           "  MasterData1.Visible := <File.\"PlayType\"> <> 2;\n"
                           "end;\n"
                           "begin end.";
    ASSERT_TRUE(Prepare(script, R"(OnBeforePrint="MasterData1OnBeforePrint")"));
    EXPECT_EQ(Titles(), QStringList({"Song 1", "Song 3", "Song 4", "Song 6"}));
    EXPECT_TRUE(Report.Warnings.isEmpty()) << Report.Warnings.join(u'\n').toStdString();
}

TEST_F(ReportScriptTest, MemoColouredByPlayType)
{
    const QString script = "procedure Memo1OnBeforePrint(Sender: TfrxComponent);\n"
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
    const QByteArray document = Report.Document().SaveToBytes();
    const QColor none;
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
    EXPECT_EQ(Fills("Song").value(0), QColor(Qt::green));
}

TEST_F(ReportScriptTest, RunningSumInAVariableShownInTheSummary)
{
    // Enough rows for three pages: a row that moves to the next page is counted once.
    TTableDataSet many("File", {"Title", "PlayType", "Seconds"}, Plays(150));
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
    const QString summary =
        Band("TfrxReportSummary", "Summary1", 100, 20, Memo("Sum", 0, 0, 300, 20, "Total [Total] in [Printed]"));
    ASSERT_TRUE(Prepare(script, R"(OnAfterData="MasterData1OnAfterData")",
                        R"(OnBeforePrint="Memo1OnBeforePrint")", summary));
    ASSERT_GT(Report.PreviewPages().Count(), 2);
    // 60 + 61 + ... + 209, and each row's memo event once.
    EXPECT_GE(FindText(Report, "Total 20175 in 150").Page, 2)
        << PageTexts(Report, Report.PreviewPages().Count() - 1).join(u'|').toStdString();
}

} // namespace
