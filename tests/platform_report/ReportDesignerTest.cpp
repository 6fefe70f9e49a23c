// The layout editor: property panel edits saved byte for byte around them,
// the save event, the raw XML text, adding, deleting and undo.
#include "ReportFixture.h"

#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportDesignerWidgets.h"
#include "platform/report/ReportScriptPage.h"
#include "platform/report/XMLDocument.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace reporttest;

namespace {

// Holds CRLF line ends, both kinds of quote, an ampersand, angle brackets and Cyrillic, so a round
// trip through an XML attribute shows whether each of them is escaped and read back. It has four
// lines and ends with a line break; the script page test counts its error line from that.
const QString ScriptText =
    QStringLiteral("procedure Title_OnBeforePrint(Sender: TfrxComponent);\r\nbegin\r\n"
                   "  if <Spot.\"Client\"> = '' then Title.Text := 'Без имени'; // «кавычки» & "
                   "<угол>\r\nend;\r\n");

// A layout with what the editor does not show: an engine setting, a chart,
// variables and a script.
QByteArray LayoutText()
{
    // The arg call applies to the whole concatenated text, so %1 in the root element receives the
    // escaped script. Text added to the bands must not hold a % followed by a digit, or arg could
    // take it for a place marker.
    return (QStringLiteral(
                R"(<?xml version="1.0" encoding="utf-8"?>)"
                R"(<TfrxReport Version="6.2" ScriptLanguage="PascalScript" )"
                R"(ScriptText.Text="%1" PropData="0A4461746173">)"
                R"(<Datasets><item DataSetName="Spot"/></Datasets>)"
                R"(<Variables><item Name=" Station" Value="'Волна'"/></Variables>)"
                R"(<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" )"
                R"(LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">)") +
            Band(
                "TfrxReportTitle", "ReportTitle1", 0, 30,
                Memo(
                    "Title", 0, 0, 400, 26, "Рекламная справка",
                    R"(Font.Name="Arial" Font.Height="-16" Font.Style="1" OnBeforePrint="Title_OnBeforePrint")") +
                    R"(<TfrxChartView Name="Chart1" Left="420" Top="0" Width="200" Height="26" )"
                    R"(SeriesData="01FF"><Series Kind="Bar"/></TfrxChartView>)") +
            Band("TfrxMasterData", "MasterData1", 40, 20,
                 Memo("Client", 0, 0, 300, 20, "[Spot.\"Client\"]"), R"(DataSetName="Spot")") +
            QStringLiteral("</TfrxReportPage></TfrxReport>"))
        .arg(Escape(ScriptText))
        .toUtf8();
}

// Shared state for the editor tests: a layout file on disk, the report loaded from it and the data
// set its band reads. Each form works directly on Report, so a test can compare Report.Document()
// or the file with Original.
class ReportDesignerTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    QTemporaryDir Dir;
    // Two records, so a memo on the data band prints twice; the adding test looks for the 250 of
    // the second one. Declared before Report, which is given a pointer to it, and therefore
    // destroyed after it.
    TTableDataSet Spots{
        "Spot", {"Client", "Sum"}, QList<QVariantList>{{"Радио «Волна»", 100}, {"Кафе", 250}}};
    TfrxReport Report;
    QString File;
    QByteArray Original;
    // Raised by the OnSaveReport handler, so a test can tell that one save fires the event once.
    int Saves = 0;

    void SetUp() override
    {
        // The layout as the engine writes it, so that the saved file can be
        // compared line by line.
        TfrxXMLDocument document;
        // Indenting puts elements on lines of their own, so that an edit to one memo touches one
        // line of the file.
        document.AutoIndent = true;
        document.LoadFromBytes(LayoutText());
        Original = document.SaveToBytes();
        File = Dir.filePath("Report_Spots.fr3");
        testutil::WriteBytes(File, Original);
        // Registered before the layout is loaded, because loading picks the data sets named in the
        // layout's Datasets list from the enabled ones.
        Report.EnabledDataSets().Add(&Spots);
        Report.AddFunction("function MoneyToString(Value: Extended): String", "Quorvane Functions",
                           "The amount in words");
        Report.OnSaveReport = [this](const QString &Name) {
            EXPECT_EQ(Name, File);
            ++Saves;
        };
        ASSERT_TRUE(Report.LoadFromFile(File));
    }
};

// Edits one memo through the panel's widgets, saves, and then checks the file in three ways: by
// loading it again, by making the same edit directly on the original document, and by counting the
// lines that differ.
TEST_F(ReportDesignerTest, PanelEditIsSavedAndEverythingElseKept)
{
    TfrxDesignerForm form(Report, Dir.path());
    form.show();
    ASSERT_TRUE(form.SelectByName("Title"));
    auto *text = form.findChild<QPlainTextEdit *>("Memo_Text");
    EXPECT_EQ(text->toPlainText(), "Рекламная справка");
    // Font.Height holds a negative pixel height: 16 pixels at 96 dots per inch are 16 * 72 / 96 =
    // 12 points.
    EXPECT_EQ(form.findChild<QSpinBox *>("Spin_FontSize")->value(), 12);
    // Font.Style is a sum of bits. The layout's 1 is bold; ticking italic adds 2, which gives the
    // 3 expected further down.
    EXPECT_TRUE(form.findChild<QCheckBox *>("Check_Bold")->isChecked());
    text->setPlainText("Справка за [Date]\nСтанция «Волна»");
    form.findChild<QSpinBox *>("Spin_FontSize")->setValue(14);
    form.findChild<QCheckBox *>("Check_Italic")->setChecked(true);
    form.findChild<QFontComboBox *>("Combo_FontName")->setCurrentFont(QFont("DejaVu Serif"));
    // The widget changes reach the selected memo through this call. The test does not prepare the
    // report itself, yet the preview must show the new text afterwards.
    form.ApplyProperties();
    // Page 1 of the preview pane shows the new text.
    EXPECT_FALSE(form.PreviewImage().isNull());
    EXPECT_TRUE(PageTexts(Report, 0).join('|').contains("Станция «Волна»"));
    Screenshot(form, "designer");
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(Saves, 1);
    EXPECT_FALSE(form.Modified());

    TfrxReport reloaded;
    ASSERT_TRUE(reloaded.LoadFromFile(File));
    // XML turns a raw line break inside an attribute into a space, so equality here means that the
    // script's CRLF pairs were written in a form that reads back unchanged.
    EXPECT_EQ(reloaded.Document().Root()->Prop("ScriptText.Text"), ScriptText);
    // Exactly the edited attributes differ: the same edit made on the original
    // document writes the same bytes.
    TfrxXMLDocument expected;
    expected.AutoIndent = true;
    expected.LoadFromBytes(Original);
    TfrxXMLItem *memo = expected.Root()
                            ->FindItem("TfrxReportPage")
                            ->FindItem("TfrxReportTitle")
                            ->FindItem("TfrxMemoView");
    // The text box works with a plain line feed, while the attribute stores CRLF.
    memo->SetProp("Text", "Справка за [Date]\r\nСтанция «Волна»");
    memo->SetProp("Font.Name", QFont("DejaVu Serif").family());
    // 14 points are 14 * 96 / 72 = 18.67 pixels, rounded to 19.
    memo->SetProp("Font.Height", "-19");
    memo->SetProp("Font.Style", "3");
    EXPECT_EQ(testutil::ReadBytes(File), expected.SaveToBytes());
    // Only the memo's line changed.
    const QList<QByteArray> before = Original.split('\n');
    const QList<QByteArray> after = testutil::ReadBytes(File).split('\n');
    // Must stop the test on a mismatch, since the loop indexes both lists with one counter. The
    // new text contains a line break, so equal counts also show that the break did not become a
    // raw newline in the file.
    ASSERT_EQ(before.size(), after.size());
    int changed = 0;
    for (qsizetype i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    EXPECT_EQ(changed, 1);
}

// Refused texts must leave the document, byte for byte, and the modified flag alone; an accepted
// text replaces the document in one step that can be undone.
TEST_F(ReportDesignerTest, BrokenXmlIsRefusedAndTheLastGoodKept)
{
    TfrxDesignerForm form(Report, Dir.path());
    const QByteArray before = Report.Document().SaveToBytes();
    auto *error = form.findChild<QLabel *>("Label_XMLError");
    // Three different reasons to refuse: a page element that is not closed, well-formed XML with
    // the wrong root, and no text at all.
    for (const QString &bad : {QString("<TfrxReport><TfrxReportPage></TfrxReport>"),
                               QString("<NotAReport/>"), QString("")}) {
        EXPECT_FALSE(form.ApplyXml(bad)) << bad.toStdString();
        // The form is not shown in this test, so isVisible would be false for the label in any
        // case; isHidden tells whether the label itself was hidden.
        EXPECT_FALSE(error->isHidden());
        EXPECT_FALSE(error->text().isEmpty());
        EXPECT_EQ(Report.Document().SaveToBytes(), before);
    }
    EXPECT_FALSE(form.Modified());

    // A good text is taken whole, unknown parts and all, and undo brings the old one back.
    QString good = QString::fromUtf8(before);
    good.replace("Рекламная справка", "Новый заголовок");
    // Changes a part that the panel has no field for. The replacement depends on the exact way the
    // document writes the element; the check for Pie below would fail if nothing had matched.
    good.replace("<Series Kind=\"Bar\"/>", "<Series Kind=\"Pie\"/>");
    ASSERT_TRUE(form.ApplyXml(good));
    EXPECT_TRUE(error->isHidden());
    EXPECT_TRUE(form.Modified());
    EXPECT_TRUE(PageTexts(Report, 0).contains("Новый заголовок"));
    EXPECT_TRUE(QString::fromUtf8(Report.Document().SaveToBytes()).contains("Kind=\"Pie\""));
    form.Undo();
    EXPECT_EQ(Report.Document().SaveToBytes(), before);
}

// Makes five changes in a row, each checked as it happens, and then takes back all five. A further
// change in the middle needs a further Undo at the end.
TEST_F(ReportDesignerTest, AddDeleteUndoAndInsertReference)
{
    TfrxDesignerForm form(Report, Dir.path());
    ASSERT_TRUE(form.SelectByName("MasterData1"));
    form.AddObject(TfrxDesign::TElementKind::ekMemo);
    TfrxXMLItem *memo = form.Selected();
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Name, "TfrxMemoView");
    // Numbering starts at 1 because no name of the form Memo plus number exists yet; the layout's
    // memos are called Title and Client.
    EXPECT_EQ(memo->Prop("Name"), "Memo1");
    // Placed beside the band's memo, not over it.
    EXPECT_EQ(memo->Prop("Left"), "300");

    // A field from the data list goes in at the cursor.
    auto *data = form.findChild<QTreeWidget *>("Tree_Data");
    QTreeWidgetItem *field = data->findItems("Sum", Qt::MatchRecursive).value(0);
    ASSERT_NE(field, nullptr);
    auto *text = form.findChild<QPlainTextEdit *>("Memo_Text");
    text->setPlainText("= ");
    // setPlainText leaves the cursor at the start, where the field would be inserted before the
    // equals sign.
    text->moveCursor(QTextCursor::End);
    // Emitting the signal stands for the user's double click. It changes the text box, and the
    // memo gets the text with ApplyProperties.
    emit data->itemDoubleClicked(field, 0);
    form.ApplyProperties();
    EXPECT_EQ(memo->Prop("Text"), "= [Spot.\"Sum\"]");
    // The new memo sits on the data band and prints once per record: "= 100", then "= 250".
    EXPECT_TRUE(PageTexts(Report, 0).contains("= 250"));
    QTreeWidgetItem *function = data->findItems("MoneyToString", Qt::MatchRecursive).value(0);
    ASSERT_NE(function, nullptr);
    data->setCurrentItem(function);
    EXPECT_TRUE(form.findChild<QLabel *>("Label_DataHint")->text().contains("amount in words"));

    form.AddBand("TfrxPageFooter");
    ASSERT_EQ(form.Selected()->Name, "TfrxPageFooter");
    EXPECT_EQ(form.Selected()->Prop("Name"), "PageFooter1");
    // The footer just added is still selected, so the line goes into it. A height of 0 makes it
    // horizontal.
    form.AddObject(TfrxDesign::TElementKind::ekLine);
    EXPECT_EQ(form.Selected()->Prop("Height"), "0");

    ASSERT_TRUE(form.SelectByName("Client"));
    form.DeleteSelected();
    // The added memo prints sums, so with Client gone the client names appear nowhere on the page.
    EXPECT_TRUE(PageTexts(Report, 0).filter("Радио").isEmpty());
    // Undo step by step back to the loaded layout.
    for (int i = 0; i < 5; ++i)
        form.Undo();
    // The five steps are the new memo, its applied text, the footer band, the line and the
    // deletion.
    EXPECT_EQ(Report.Document().SaveToBytes(), Original);
    EXPECT_TRUE(form.SelectByName("Client"));
}

TEST(ReportDesignLogic, UniqueNamesAndPaths)
{
    TfrxXMLDocument document;
    document.LoadFromBytes(R"(<TfrxReport><TfrxReportPage Name="Page1">)"
                           R"(<TfrxMasterData Name="masterdata1" Top="10" Height="20"/>)"
                           R"(</TfrxReportPage></TfrxReport>)");
    // Names are compared without regard to case, so masterdata1 already takes the number 1.
    EXPECT_EQ(TfrxDesign::UniqueName(document, "MasterData"), "MasterData2");
    EXPECT_EQ(TfrxDesign::UniqueName(document, "Memo"), "Memo1");
    TfrxXMLItem *page = document.Root()->Items(0);
    TfrxXMLItem *band = TfrxDesign::AddBand(document, *page, "TfrxReportSummary");
    // The existing band ends at 10 + 20 = 30, and the new one is placed 20 below that.
    EXPECT_EQ(band->Prop("Top"), "50");
    // A path lists child indexes from the root down: the page is child 0 and the new band is child
    // 1 of that page. ItemAt walks the same path back and gives null for an index that does not
    // exist.
    EXPECT_EQ(TfrxDesign::PathOf(band), (QList<int>{0, 1}));
    EXPECT_EQ(TfrxDesign::ItemAt(document, {0, 1}), band);
    EXPECT_EQ(TfrxDesign::ItemAt(document, {0, 7}), nullptr);
    // The root has no parent to be removed from, so the call is refused.
    EXPECT_FALSE(TfrxDesign::Delete(*document.Root()));

    TfrxDesign::TUndoStack undo;
    for (int i = 0; i < TfrxDesign::TUndoStack::MaxDepth + 5; ++i) {
        // The state is pushed before the change, so the snapshot with number i, counted from 0,
        // holds i pictures.
        undo.Push(document);
        TfrxDesign::AddObject(document, *band, TfrxDesign::TElementKind::ekPicture);
    }
    int steps = 0;
    while (undo.Undo(document))
        ++steps;
    EXPECT_EQ(steps, TfrxDesign::TUndoStack::MaxDepth);
    // The five oldest snapshots, with 0 to 4 pictures, were dropped when the stack was full, so
    // undoing ends at the one with 5. The band is looked up again by position because undo puts
    // back an earlier document.
    EXPECT_EQ(document.Root()->Items(0)->Items(1)->Count(), 5);
}

} // namespace

namespace {

// Runs once for each language on the same Report, so a pass has to undo its script change before
// the next pass compares the text with ScriptText.
TEST_F(ReportDesignerTest, ScriptPageShowsEventsFunctionsAndTheErrorLine)
{
    for (const char *language : {"CommonENG.lng", "CommonRUS.lng"}) {
        TLanguageMessages messages{QString::fromLatin1(language)};
        TfrxDesignerForm form(Report, Dir.path());
        TfrxScriptPage *page = form.ScriptPage();
        ASSERT_NE(page, nullptr);
        QString expected = ScriptText;
        // The page shows the script with plain line feeds. replace changes expected in place, so
        // the comparison after Undo uses this form too.
        EXPECT_EQ(page->ScriptText(), expected.replace("\r\n", "\n"));

        // The events of the chosen element, with the procedures they name.
        ASSERT_TRUE(form.SelectByName("Title"));
        auto *events = page->findChild<QTreeWidget *>("Tree_Events");
        ASSERT_NE(events, nullptr);
        ASSERT_GE(events->topLevelItemCount(), 2);
        EXPECT_EQ(events->topLevelItem(0)->text(0), "OnBeforePrint");
        EXPECT_EQ(events->topLevelItem(0)->text(1), "Title_OnBeforePrint");
        EXPECT_EQ(events->topLevelItem(1)->text(0), "OnAfterData");
        // The registered functions with their descriptions.
        auto *functions = page->findChild<QTreeWidget *>("Tree_ScriptFunctions");
        ASSERT_NE(functions, nullptr);
        ASSERT_EQ(functions->topLevelItemCount(), 1);
        EXPECT_EQ(functions->topLevelItem(0)->text(0), "Quorvane Functions");
        EXPECT_EQ(functions->topLevelItem(0)->child(0)->text(1), "The amount in words");

        // An error is shown at its line.
        page->Editor()->setPlainText(ScriptText + "\nbegin\n  Title.Visible := ;\nend.");
        EXPECT_FALSE(page->Check());
        EXPECT_EQ(page->Editor()->MarkedLine(), 7);
        auto *result = page->findChild<QLabel *>("Label_ScriptCheck");
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(
            result->text().contains(QString(language) == "CommonRUS.lng" ? "строка 7" : "line 7"))
            << result->text().toStdString();
        auto *tabs = form.findChild<QTabWidget *>("Tabs");
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentWidget(page);
        form.resize(1200, 760);
        Screenshot(form, QString("designer-script-") +
                             (QString(language) == "CommonRUS.lng" ? "ru" : "en"));

        // A mended script checks clean; the layout is saved either way.
        page->Editor()->setPlainText(ScriptText + "\nbegin\n  Title.Visible := True;\nend.");
        EXPECT_TRUE(page->Check());
        // 0 means that no line is marked; a successful check clears the earlier mark.
        EXPECT_EQ(page->Editor()->MarkedLine(), 0);
        form.ApplyScript();
        EXPECT_TRUE(form.Modified());
        // The editor's line feeds are turned back into CRLF when the script is stored in the
        // document.
        EXPECT_TRUE(Report.Document()
                        .Root()
                        ->Prop("ScriptText.Text")
                        .endsWith("\r\nbegin\r\n  Title.Visible := True;\r\nend."));
        form.Undo();
        EXPECT_EQ(page->ScriptText(), expected);
    }
}

} // namespace
