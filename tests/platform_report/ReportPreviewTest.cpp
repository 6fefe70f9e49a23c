// The preview window on a three-page report: navigation, zoom, find, printing
// to a PDF printer, exports with their settings and Cancel, page setup.
#include "ThreePageReport.h"

#include "core/File_Functions.h"
#include "core/IniFiles32.h"
#include "framework/Form_ProcessDisplay.h"
#include "platform/report/PreparedReportFile.h"
#include "platform/report/ReportExportWidgets.h"
#include "platform/report/ReportPreviewWidgets.h"
#include "platform/report/ReportProgressWidgets.h"
#include "platform/report/XMLDocument.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

using namespace reporttest;

namespace {

// Presses Cancel of the progress window as soon as one shows.
void CancelProgressSoon()
{
    // The timer lives on the heap because this function returns before the event loop turns. With
    // an interval of 0 it looks for the window on each pass of the loop, so it works inside the
    // loop that the running operation keeps turning. It goes on looking until a progress window is
    // found, so call this just before an operation that shows one.
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<TFormProcessDisplay *>(widget);
                progress && progress->isVisible()) {
                progress->CancelButton()->click();
                // The lambda runs inside a signal of this same timer, so the timer is left to the
                // event loop to delete; a plain delete here would destroy the sender in the middle
                // of its own call.
                timer->deleteLater();
            }
    });
    timer->start();
}

// Checks where a search lands for a given start position. The start item is looked at last, after
// the search has gone through the later items, the later pages and then the report from its
// beginning.
TEST(ReportPreviewLogic, FindWrapsAroundOnce)
{
    TfrxPreparedReport report;
    // A memo goes to the page added last, so AddPage has to come before the memos of that page.
    const auto memo = [&report](const QString &Text) {
        TfrxDrawItem item;
        item.Text = Text;
        report.LastPage().Items.push_back(item);
    };
    report.AddStyle({});
    report.AddPage(210, 297, false);
    memo("Эфир");
    memo("реклама");
    report.AddPage(210, 297, false);
    memo("Реклама утром");
    // Page and Item are the position the search starts after, so Item -1 takes in the first item
    // of the page. From page 0, item 1 the next match is page 1, item 0; from there nothing
    // follows, and the search comes round to page 0, item 1. A text found nowhere gives -1 for
    // both, and so does an empty one, which would otherwise match any item.
    const struct
    {
        QString Text;
        int Page, Item;
        int FoundPage, FoundItem;
    } cases[] = {
        {"РЕКЛАМА", 0, -1, 0, 1}, // case ignored
        {"реклама", 0, 1, 1, 0},  // after the last find
        {"реклама", 1, 0, 0, 1},  // wraps to the first page
        {"эфир", 0, 0, 0, 0},     // the only one is found again
        {"вечер", 0, -1, -1, -1}, // nowhere
        {"", 0, -1, -1, -1},
    };
    for (const auto &c : cases) {
        const TfrxFoundText found = TfrxPreview::FindText(report, c.Text, c.Page, c.Item);
        EXPECT_EQ(found.Page, c.FoundPage) << c.Text.toStdString() << c.Item;
        EXPECT_EQ(found.Item, c.FoundItem) << c.Text.toStdString() << c.Item;
    }
}

// WritePageSetup changes the TfrxReportPage elements of a layout and leaves their other properties
// and their sibling elements as they were. ReadPageSetup then reads the stored values back.
TEST(ReportPreviewLogic, PageSetupGoesIntoEveryPage)
{
    TfrxXMLDocument document;
    document.LoadFromBytes(R"(<TfrxReport><TfrxReportPage Name="A" Keep="1"/><Other/>)"
                           R"(<TfrxReportPage Name="B" PaperWidth="148" PaperHeight="210"/>)"
                           R"(</TfrxReport>)");
    // The size is given upright, 297 by 420, together with the landscape flag. Writing turns it
    // round, so the layout gets a width of 420 and a height of 297.
    TfrxPreview::TPageSetup setup;
    setup.PaperWidth = 297;
    setup.PaperHeight = 420;
    setup.Landscape = true;
    setup.LeftMargin = 5;
    setup.BottomMargin = 12.5;
    TfrxPreview::WritePageSetup(document, setup);
    // Children 0 and 2 are the report pages, child 1 is the foreign element between them. Page B
    // had a paper of its own, 148 by 210, and it too takes the new size.
    for (int i : {0, 2}) {
        const TfrxXMLItem *page = document.Root()->Items(i);
        EXPECT_EQ(page->Prop("PaperWidth"), "420");
        EXPECT_EQ(page->Prop("PaperHeight"), "297");
        EXPECT_EQ(page->Prop("Orientation"), "poLandscape");
        EXPECT_EQ(page->Prop("BottomMargin"), "12.5");
    }
    EXPECT_EQ(document.Root()->Items(0)->Prop("Keep"), "1");
    EXPECT_EQ(document.Root()->Items(1)->PropCount(), 0);
    // Reading gives the width as it stands in the layout, 420 after the turn, and not the 297 that
    // was passed to WritePageSetup.
    const TfrxPreview::TPageSetup read = TfrxPreview::ReadPageSetup(document);
    EXPECT_EQ(read.PaperWidth, 420);
    EXPECT_TRUE(read.Landscape);
    EXPECT_EQ(read.LeftMargin, 5);
}

// Gives each test a freshly prepared three-page report, English messages and an empty folder for
// its files. Report is a reference into Fixture, so Fixture has to stay declared before it.
class ReportPreviewTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    QTemporaryDir Dir;
    TThreePageReport Fixture;
    TfrxReport &Report = Fixture.Report;

    void SetUp() override
    {
        // The tests count on pages 0 to 2. A failed ASSERT in SetUp keeps the test body from
        // running at all.
        ASSERT_EQ(Report.PreviewPages().Count(), 3);
        // The settings file sits in the temporary folder, so what one test keeps cannot reach
        // another test or the user's own settings. It is set before any form is made, as the forms
        // are built in the test bodies.
        Report.IniFile = Dir.filePath("FastReport.ini");
    }
};

TEST_F(ReportPreviewTest, NavigatesZoomsAndFinds)
{
    TfrxPreviewForm form(Report);
    form.resize(1000, 700);
    form.show();
    // Lets the pending show and resize events through, since the zoom checks below measure the
    // viewport.
    QApplication::processEvents();
    TfrxPreviewPages *pages = form.Pages();
    auto *number = form.findChild<QSpinBox *>("Edit_PageNumber");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(pages->CurrentPage(), 0);
    EXPECT_FALSE(form.Action("Prior")->isEnabled());

    form.Action("Last")->trigger();
    EXPECT_EQ(pages->CurrentPage(), 2);
    // The view counts pages from 0 and the number field from 1, so page 2 of the view reads as 3
    // here.
    EXPECT_EQ(number->value(), 3);
    EXPECT_FALSE(form.Action("Next")->isEnabled());
    form.Action("Prior")->trigger();
    EXPECT_EQ(pages->CurrentPage(), 1);
    form.Action("First")->trigger();
    form.Action("Next")->trigger();
    EXPECT_EQ(pages->CurrentPage(), 1);
    number->setValue(3);
    // QSpinBox emits editingFinished on Enter or when it loses the focus, not on setValue, so the
    // test emits it to play the user's part.
    emit number->editingFinished();
    EXPECT_EQ(pages->CurrentPage(), 2);
    form.Action("First")->trigger();

    // Page width: the page fills the view less its gaps.
    form.Action("PageWidth")->trigger();
    const double widthZoom = pages->Zoom();
    // 794 is the width of an A4 page in pixels at zoom 1: 210 mm / 25.4 * 96 = 793.7. The two
    // pixels of tolerance take up the rounding.
    EXPECT_NEAR(794 * widthZoom, pages->viewport()->width() - 24, 2);
    form.Action("Zoom100")->trigger();
    EXPECT_DOUBLE_EQ(pages->Zoom(), 1);
    form.Action("ZoomIn")->trigger();
    EXPECT_DOUBLE_EQ(pages->Zoom(), 1.25);
    form.Action("ZoomOut")->trigger();
    form.Action("ZoomOut")->trigger();
    // Two steps out from 1.25 pass through 1 to 0.8. A step out undoes a step in: 1 / 1.25 is 0.8,
    // not 0.75.
    EXPECT_DOUBLE_EQ(pages->Zoom(), 0.8);
    // An angle of 120 is one notch of a common wheel. With Ctrl held it zooms by one step, from
    // 0.8 back to 1.
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pages->viewport(), &wheel);
    EXPECT_DOUBLE_EQ(pages->Zoom(), 1);
    form.Action("WholePage")->trigger();
    // 1123 is the A4 height at zoom 1: 297 mm / 25.4 * 96 = 1122.5. Here the height has to fit
    // too, where the page width zoom leaves it free.
    EXPECT_LE(1123 * pages->Zoom(), pages->viewport()->height());
    // Grabbing the viewport paints it at once, so PaintedPages has a fresh count without waiting
    // for a paint event.
    pages->viewport()->grab();
    EXPECT_GE(pages->PaintedPages(), 1);
    EXPECT_EQ(pages->CurrentPage(), 0);

    // A Cyrillic word on page 3, whatever its case.
    auto *find = form.findChild<QLineEdit *>("Edit_Find");
    find->setText("колыбельная");
    form.Action("FindNext")->trigger();
    EXPECT_EQ(pages->Highlight().Page, 2);
    EXPECT_EQ(pages->CurrentPage(), 2);
    EXPECT_EQ(number->value(), 3);
    // The highlight holds indexes and no text, so the item is looked up to prove that the
    // lower-case search met the capitalised word.
    EXPECT_EQ(Report.PreviewPages().Page(2).Items.at(size_t(pages->Highlight().Item)).Text,
              "Колыбельная");
    // A search without a match returns false, and the one after it still finds its word.
    EXPECT_FALSE(form.FindNext("нет такого слова"));
    EXPECT_TRUE(form.findChildren<QLabel *>().size() > 0);
    EXPECT_TRUE(form.FindNext("Колыбельная"));
    form.Action("PageWidth")->trigger();
    Screenshot(form, "preview");
}

// The number of pages painted has to follow from the size of the view and not from the length of
// the report, or long reports would become slow to scroll.
TEST_F(ReportPreviewTest, PaintsOnlyTheVisiblePages)
{
    TfrxPreparedReport &pages = Report.PreviewPages();
    // Together with the three pages of the fixture this makes 1003. The added pages come as small
    // reports of one style and one blank page each.
    for (int i = 0; i < 1000; ++i)
        pages.Append([] {
            TfrxPreparedReport one;
            one.AddStyle({});
            one.AddPage(210, 297, false);
            return one;
        }());
    TfrxPreviewForm form(Report);
    form.resize(900, 700);
    form.show();
    form.Action("PageWidth")->trigger();
    form.Pages()->SetCurrentPage(700);
    form.Pages()->viewport()->grab();
    EXPECT_EQ(form.Pages()->CurrentPage(), 700);
    EXPECT_GE(form.Pages()->PaintedPages(), 1);
    // An A4 page that fills a width of about 870 pixels is about 1230 high, more than the 700 of
    // the window. The view can therefore touch two pages at most, the second where one page ends
    // and the next begins.
    EXPECT_LE(form.Pages()->PaintedPages(), 2);
}

// Prints to a PDF file through a QPrinter and reads the result with outside tools, so the check
// does not rest on the report's own code.
TEST_F(ReportPreviewTest, PrintsRangeAndCopiesToAPDFPrinter)
{
    TfrxPreviewForm form(Report);
    const QString file = Dir.filePath("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPrintRange(QPrinter::PageRange);
    // The range counts from 1 and takes in both ends. Pages 2 and 3 in two copies make 2 * 2 = 4
    // sheets.
    printer.setFromTo(2, 3);
    printer.setCopyCount(2);
    ASSERT_TRUE(form.PrintTo(printer));
    const QString info = RunReader("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+4)"))) << info.toStdString();
    // PDF sizes are in points, 72 to the inch: 210 mm is 595.3 and 297 mm is 841.9. Some fonts and
    // scales aside, a page printed at the printer's resolution must still come out as A4.
    EXPECT_TRUE(info.contains(QRegularExpression(R"(Page size:\s+595(\.\d+)? x 842)")));
    // The second sheet holds report page 3, which shows that the copies are collated: 2, 3, 2, 3.
    // Copies made sheet by sheet would have put page 2 here again.
    const QString text = RunReader("pdftotext", {"-f", "2", "-l", "2", file, "-"});
    EXPECT_TRUE(text.contains("Колыбельная")) << text.toStdString();
    EXPECT_TRUE(text.contains("Страница 3 из 3"));
    EXPECT_FALSE(RunReader("pdftotext", {file, "-"}).contains("Страница 1 из 3"));
}

TEST_F(ReportPreviewTest, ExportKeepsItsSettingsAndQuickExportRepeatsIt)
{
    // Declared outside the block because the callback counts in it by reference. The count also
    // names the files, so the two exports do not overwrite each other.
    int dialogs = 0;
    {
        TfrxPreviewForm form(Report);
        // The callback takes the place of the export dialog: it fills in the export, and its
        // result says whether to go on.
        form.OnExportDialog = [&](TfrxCustomExport &Export) {
            ++dialogs;
            EXPECT_EQ(Export.FormatName(), "CSV");
            // The folder "out" does not exist yet in the fresh temporary folder, so the export has
            // to make it.
            Export.FileName = Dir.filePath("out/" + QString::number(dialogs) + ".csv");
            return true;
        };
        ASSERT_TRUE(form.ExportTo(TfrxExportFormat::efCSV));
        // The quick export takes the format of the last export but still asks through the
        // callback, hence the second count and the second check for CSV.
        form.Action("QuickExport")->trigger();
        EXPECT_EQ(dialogs, 2);
    }
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath("out/1.csv")));
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath("out/2.csv")));
    // Opened after the block has destroyed the form, so the settings are read from the file with
    // the preview closed.
    const TIniFile32Common ini(Report.IniFile);
    EXPECT_EQ(ini.StringRead("CSV", "Folder"), Dir.filePath("out"));
    // The default of -1 makes a missing key fail the check.
    EXPECT_EQ(ini.IntegerRead("Preview", "QuickExport", -1), 2);

    // The next preview starts from the kept folder.
    TfrxPreviewForm again(Report);
    again.OnExportDialog = [&](TfrxCustomExport &Export) {
        EXPECT_EQ(QFileInfo(Export.FileName).absolutePath(), Dir.filePath("out"));
        // A refusal here counts as a cancelled dialog, and ExportTo then returns false.
        return false;
    };
    EXPECT_FALSE(again.ExportTo(TfrxExportFormat::efCSV));
}

TEST_F(ReportPreviewTest, CancelLeavesNoFile)
{
    TfrxPreviewForm form(Report);
    // The watch for the progress window starts inside the callback, at the last moment before the
    // export runs.
    form.OnExportDialog = [&](TfrxCustomExport &Export) {
        Export.FileName = Dir.filePath("cancelled.pdf");
        CancelProgressSoon();
        return true;
    };
    EXPECT_FALSE(form.ExportTo(TfrxExportFormat::efPDF));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("cancelled.pdf")));
    // Nor a temporary file beside it.
    EXPECT_EQ(QDir(Dir.path()).entryList({"*.pdf*", "*cancelled*"}, QDir::Files | QDir::Hidden),
              QStringList());

    // A preparation stops at Cancel too.
    CancelProgressSoon();
    // The null parent means there is no window to sit on; the progress window shows all the same,
    // or the timer would have nothing to press.
    EXPECT_FALSE(TfrxProgress::Prepare(nullptr, Report));
    QApplication::processEvents();
}

TEST_F(ReportPreviewTest, PreviewPictureUnderProgress)
{
    const QString file = Dir.filePath("Report_Air.jpg");
    ASSERT_TRUE(TfrxProgress::SavePreviewPicture(nullptr, Report, file));
    EXPECT_EQ(QImageReader(file).format(), "jpeg");
    // Started after the first picture is done, because the timer would otherwise press Cancel in
    // the progress window of that one.
    CancelProgressSoon();
    EXPECT_FALSE(TfrxProgress::SavePreviewPicture(nullptr, Report, Dir.filePath("none.jpg")));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("none.jpg")));
}

TEST_F(ReportPreviewTest, PageSetupPreparesAgain)
{
    TfrxPreviewForm form(Report);
    // Starting from the report's own setup keeps the fields that the test does not change.
    TfrxPreview::TPageSetup setup = TfrxPreview::ReadPageSetup(Report.Document());
    setup.Landscape = true;
    setup.TopMargin = 20;
    ASSERT_TRUE(form.ApplyPageSetup(setup));
    const TfrxPreparedReport &pages = Report.PreviewPages();
    EXPECT_TRUE(pages.Page(0).Landscape);
    // A landscape page is 210 mm high and not 297, and the wider top margin takes more of it, so
    // the same content needs more than three pages.
    EXPECT_GT(pages.Count(), 3);
    EXPECT_EQ(form.findChild<QLabel *>("Label_PageCount")->text(),
              QString("of %1").arg(pages.Count()));

    // The dialog hands back the size as it got it, 210 by 297, with landscape as a separate flag.
    // The turn to 297 by 210 belongs to the writing of the layout, so a setup can go through the
    // dialog without being turned.
    TfrxPageSetupDialog dialog(setup);
    const TfrxPreview::TPageSetup back = dialog.Setup();
    EXPECT_EQ(back.PaperWidth, 210);
    EXPECT_EQ(back.PaperHeight, 297);
    EXPECT_TRUE(back.Landscape);
    EXPECT_EQ(back.TopMargin, 20);
}

TEST_F(ReportPreviewTest, ExportDialogTakesItsOptions)
{
    TfrxImageExport jpeg(TfrxExportFormat::efJPEG);
    jpeg.FileName = Dir.filePath("picture.jpg");
    // The dialog is told the current page, counted from 0, and the number of pages. Its fields
    // reach the export when Apply succeeds.
    TfrxExportDialog dialog(jpeg, 1, 3);
    dialog.show();
    Screenshot(dialog, "export-dialog");
    dialog.findChild<QRadioButton *>("Radio_CurrentPage")->setChecked(true);
    dialog.findChild<QSpinBox *>("Spin_Quality")->setValue(70);
    dialog.findChild<QSpinBox *>("Spin_Resolution")->setValue(150);
    dialog.findChild<QCheckBox *>("Check_Crop")->setChecked(true);
    dialog.findChild<QLineEdit *>("Edit_FileName")->setText(Dir.filePath("other"));
    ASSERT_TRUE(dialog.Apply());
    // Current page 1 of the view is page number 2 in the export's text, which counts from 1.
    EXPECT_EQ(jpeg.PageNumbers, "2");
    EXPECT_EQ(jpeg.JPEGQuality, 70);
    EXPECT_EQ(jpeg.Resolution, 150);
    EXPECT_TRUE(jpeg.CropImages);
    EXPECT_FALSE(jpeg.SeparateFiles);
    // The format's extension is added to a bare name.
    EXPECT_EQ(jpeg.FileName, Dir.filePath("other.jpg"));

    auto *error = dialog.findChild<QLabel *>("Label_Error");
    // The first lies past the third and last page, the second runs backwards and the third is no
    // number. A refused Apply shows the error and leaves the export as it was, so PageNumbers
    // keeps the "2" of the earlier success.
    for (const char *bad : {"4", "2-1", "x"}) {
        dialog.findChild<QRadioButton *>("Radio_Pages")->setChecked(true);
        dialog.findChild<QLineEdit *>("Edit_PageNumbers")->setText(bad);
        EXPECT_FALSE(dialog.Apply()) << bad;
        // isHidden asks about the label itself, whether or not its window is on the screen.
        EXPECT_FALSE(error->isHidden());
        EXPECT_EQ(jpeg.PageNumbers, "2");
    }
    // The page range is made valid again so that the empty file name is the one reason left for
    // the refusal.
    dialog.findChild<QLineEdit *>("Edit_PageNumbers")->setText("1-2");
    dialog.findChild<QLineEdit *>("Edit_FileName")->clear();
    EXPECT_FALSE(dialog.Apply());
}

} // namespace

namespace {

// Two prepared reports hold the same pages, styles and pictures.
void ExpectSamePages(const TfrxPreparedReport &A, const TfrxPreparedReport &B)
{
    // The counts are asserted first because the loops below index both reports by the counts of A.
    // A failed ASSERT leaves this function but not the test that called it.
    ASSERT_EQ(A.Count(), B.Count());
    ASSERT_EQ(A.StyleCount(), B.StyleCount());
    ASSERT_EQ(A.ImageCount(), B.ImageCount());
    for (int i = 0; i < A.StyleCount(); ++i) {
        const TfrxDrawStyle &a = A.Style(i), &b = B.Style(i);
        EXPECT_EQ(a.Font.family(), b.Font.family());
        // A QFont holds its size either in pixels or in points and gives -1 for the other.
        // Comparing both shows that the unit was kept as well as the size.
        EXPECT_EQ(a.Font.pixelSize(), b.Font.pixelSize());
        EXPECT_EQ(a.Font.pointSizeF(), b.Font.pointSizeF());
        EXPECT_EQ(a.Font.bold(), b.Font.bold());
        EXPECT_EQ(a.Font.italic(), b.Font.italic());
        EXPECT_EQ(a.Font.underline(), b.Font.underline());
        EXPECT_EQ(a.TextColor, b.TextColor);
        EXPECT_EQ(a.FillColor.isValid(), b.FillColor.isValid());
        // Without a fill the colour is invalid and its components mean nothing, so they are
        // compared for a valid colour alone.
        if (a.FillColor.isValid()) {
            EXPECT_EQ(a.FillColor, b.FillColor);
        }
        EXPECT_EQ(a.TextFlags, b.TextFlags);
        EXPECT_EQ(a.GapX, b.GapX);
        EXPECT_EQ(a.FrameSides, b.FrameSides);
        EXPECT_EQ(a.FrameWidth, b.FrameWidth);
        EXPECT_EQ(a.FrameColor, b.FrameColor);
        EXPECT_EQ(a.KeepAspectRatio, b.KeepAspectRatio);
        EXPECT_EQ(a.Center, b.Center);
        EXPECT_EQ(a.Stretched, b.Stretched);
    }
    // QImage counts images of different pixel formats as unequal, and a picture read from a file
    // may come in another format, so both sides are brought to one.
    for (int i = 0; i < A.ImageCount(); ++i)
        EXPECT_EQ(A.Image(i).convertToFormat(QImage::Format_ARGB32),
                  B.Image(i).convertToFormat(QImage::Format_ARGB32));
    for (int p = 0; p < A.Count(); ++p) {
        const TfrxPreparedPage &a = A.Page(p), &b = B.Page(p);
        EXPECT_EQ(a.PaperWidth, b.PaperWidth);
        EXPECT_EQ(a.PaperHeight, b.PaperHeight);
        EXPECT_EQ(a.Landscape, b.Landscape);
        ASSERT_EQ(a.Items.size(), b.Items.size());
        for (size_t i = 0; i < a.Items.size(); ++i) {
            const TfrxDrawItem &x = a.Items[i], &y = b.Items[i];
            EXPECT_EQ(x.Kind, y.Kind);
            // Style and image are compared as indexes, which works because saving and loading keep
            // both lists in their order.
            EXPECT_EQ(x.Style, y.Style);
            EXPECT_EQ(x.Image, y.Image);
            EXPECT_EQ(x.Rect, y.Rect);
            EXPECT_EQ(x.Text, y.Text);
            EXPECT_EQ(x.Row, y.Row);
        }
    }
}

TEST_F(ReportPreviewTest, SavedPreparedReportLoadsBackTheSamePages)
{
    // What a layout seldom makes: line breaks, markup characters, a font in
    // points, no fill, a line drawn upwards, a landscape page.
    TfrxPreparedReport odd;
    TfrxDrawStyle style;
    style.Font.setFamily("DejaVu Serif");
    style.Font.setPointSizeF(11.5);
    style.Font.setItalic(true);
    style.TextColor = QColor(1, 2, 3, 200);
    odd.AddStyle(style);
    odd.AddPage(297, 210, true);
    TfrxDrawItem memo;
    // These fractions, 1/8, 1/16 and 1/2, are exact in binary, so a difference after loading comes
    // from the way the file writes numbers.
    memo.Rect = QRectF(10.125, 20.0625, 300.5, 40);
    // XML reading turns a bare CR LF into LF and may turn a tab into a space, and "]]>" would end
    // a CDATA section. The text comes back whole only if such characters are escaped.
    memo.Text = "Строка\r\nвторая\t\"<&>\" ]]>";
    memo.Row = 4;
    odd.LastPage().Items.push_back(memo);
    TfrxDrawItem line;
    line.Kind = TfrxDrawKind::dkLine;
    // The rectangle runs from y 90 to y 30, so its height is -60. The sign carries the direction
    // of the line, and a normalised rectangle would lose it.
    line.Rect = QRectF(QPointF(10, 90), QPointF(200, 30));
    odd.LastPage().Items.push_back(line);

    for (TfrxPreparedReport *pages : {&Report.PreviewPages(), &odd}) {
        const QString file = Dir.filePath("saved.fp3");
        TfrxReport shown;
        // Append gets a copy, so the original pages stay whole for the comparison after loading.
        shown.PreviewPages().Append(TfrxPreparedReport(*pages));
        TfrxPreviewForm form(shown);
        ASSERT_TRUE(form.SaveTo(file));
        TfrxReport other;
        TfrxPreviewForm back(other);
        // Loading goes into a second report behind a second form, so nothing left over from the
        // saved one can hide a loss.
        ASSERT_TRUE(back.LoadFrom(file));
        ExpectSamePages(other.PreviewPages(), *pages);
        EXPECT_EQ(back.Pages()->PageCount(), pages->Count());
    }
}

TEST_F(ReportPreviewTest, DamagedPreparedReportsAreRefused)
{
    const QString good = Dir.filePath("good.fp3");
    TfrxPreparedReportFile::Save(Report.PreviewPages(), good);
    const QByteArray bytes = testutil::ReadBytes(good);
    // The cases spoil copies of one good file, as replace works in place and bytes has to stay
    // intact. If a searched text were absent from the file, the copy would stay good, load, and
    // fail the test as "loaded". Page 3 in the outline case is one past the last, since the three
    // pages count from 0. Message is the part of the error text to look for.
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        const char *Message;
    } cases[] = {
        {"cut", bytes.left(bytes.size() / 2), "is damaged"},
        {"text", "these are notes", "is damaged"},
        {"other root", "<?xml version=\"1.0\"?><TfrxReport/>", "is damaged"},
        {"newer", QByteArray(bytes).replace("Version=\"2\"", "Version=\"7\""), "newer version"},
        {"no style",
         QString::fromUtf8(bytes)
             .replace(QRegularExpression(R"(<Memo Style="\d+")"), R"(<Memo Style="9999")")
             .toUtf8(),
         "no style 9999"},
        {"no number", QByteArray(bytes).replace("PaperWidth=\"210\"", "PaperWidth=\"wide\""),
         "PaperWidth is no number"},
        {"paper", QByteArray(bytes).replace("PaperWidth=\"210\"", "PaperWidth=\"-3\""),
         "paper size"},
        {"picture", QByteArray(bytes).replace("<Image>iVBOR", "<Image>AAAA"), "picture"},
        {"missing field", QByteArray(bytes).replace(" FrameStyle=\"Solid\"", ""),
         "FrameStyle is missing"},
        {"unknown value", QByteArray(bytes).replace("FrameStyle=\"Solid\"", "FrameStyle=\"Wavy\""),
         "FrameStyle has no known value"},
        {"inside a style",
         QByteArray(bytes).replace("Underlines=\"0\"/>",
                                   "Underlines=\"0\"><Page/></Style>"),
         "unknown element Page"},
        {"outline level",
         QByteArray(bytes).replace("</TallyvoxPreparedReport>",
                                   "<Outline Text=\"a\" Level=\"1\" Page=\"0\" Top=\"0\"/>"
                                   "</TallyvoxPreparedReport>"),
         "outline level"},
        {"outline page",
         QByteArray(bytes).replace("</TallyvoxPreparedReport>",
                                   "<Outline Text=\"a\" Level=\"0\" Page=\"3\" Top=\"0\"/>"
                                   "</TallyvoxPreparedReport>"),
         "outline entry of no page"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = Dir.filePath("bad.fp3");
        testutil::WriteBytes(file, c.Bytes);
        // The report starts with one page of an unusual size, so a half-finished load would show
        // in the page count or in the width.
        TfrxPreparedReport kept;
        kept.AddPage(100, 100, false);
        try {
            TfrxPreparedReportFile::Load(kept, file);
            ADD_FAILURE() << "loaded";
        } catch (const EReportError &error) {
            EXPECT_TRUE(error.Message().contains(c.Message)) << error.Message().toStdString();
            EXPECT_TRUE(error.Message().contains(file)) << error.Message().toStdString();
        }
        // Nothing of the damaged file is taken.
        EXPECT_EQ(kept.Count(), 1);
        EXPECT_EQ(kept.Page(0).PaperWidth, 100);
    }
    TfrxPreparedReport none;
    // A missing file is told apart from a damaged one by the type of the exception, EFileError in
    // place of EReportError.
    EXPECT_THROW(TfrxPreparedReportFile::Load(none, Dir.filePath("missing.fp3")), EFileError);
}

// Returns the page number line of a page. A page without items gives "blank", while one that has
// items but no such line gives an empty text, so the two cannot be confused.
QString FirstText(const TfrxPreparedPage &Page)
{
    for (const TfrxDrawItem &item : Page.Items)
        if (item.Text.startsWith("Страница"))
            return item.Text;
    return Page.Items.empty() ? "blank" : "";
}

TEST_F(ReportPreviewTest, PageToolsAddDeleteAndMovePages)
{
    TfrxPreviewForm form(Report);
    const TfrxPreparedReport &pages = Report.PreviewPages();
    // Reduces each page to its printed number, "Страница 2 из 3" to "2". The numbers are fixed
    // text of the prepared pages, so they go on naming the original pages after a move.
    const auto order = [&pages] {
        QStringList texts;
        for (int i = 0; i < pages.Count(); ++i)
            texts << FirstText(pages.Page(i)).remove("Страница ").remove(" из 3");
        return texts;
    };
    form.Pages()->SetCurrentPage(0);
    // The new page goes in after the current one, takes its paper size and becomes the current
    // page.
    form.AddPage();
    EXPECT_EQ(order(), (QStringList{"1", "blank", "2", "3"}));
    EXPECT_EQ(form.Pages()->CurrentPage(), 1);
    EXPECT_EQ(pages.Page(1).PaperWidth, 210);
    // Moves the current page down by one. The page stays current, so the action below moves the
    // same blank page again, to the end.
    form.MovePage(1);
    EXPECT_EQ(order(), (QStringList{"1", "2", "blank", "3"}));
    form.Action("MovePageDown")->trigger();
    EXPECT_EQ(order(), (QStringList{"1", "2", "3", "blank"}));
    EXPECT_FALSE(form.Action("MovePageDown")->isEnabled());
    form.DeletePage();
    EXPECT_EQ(order(), (QStringList{"1", "2", "3"}));
    // The deleted page was the last, index 3, so the view falls back to the new last page, index
    // 2.
    EXPECT_EQ(form.Pages()->CurrentPage(), 2);
    form.Pages()->SetCurrentPage(0);
    // The first page has nowhere to go, so the order stays.
    form.Action("MovePageUp")->trigger();
    EXPECT_EQ(order(), (QStringList{"1", "2", "3"}));
    for (int i = 0; i < 3; ++i)
        form.DeletePage();
    EXPECT_EQ(pages.Count(), 0);
    EXPECT_FALSE(form.Action("DeletePage")->isEnabled());
    // With the report empty there is no page to insert after or to take a size from, and adding
    // one still has to work.
    form.AddPage();
    EXPECT_EQ(order(), QStringList{"blank"});
}

// Searches depth first, the item itself before its children, and returns the first match or null.
// Item must not be null, and the result points into the document that owns it.
TfrxXMLItem *Named(TfrxXMLItem *Item, const QString &Name)
{
    if (Item->Prop("Name") == Name)
        return Item;
    for (int i = 0; i < Item->Count(); ++i)
        if (TfrxXMLItem *found = Named(Item->Items(i), Name))
            return found;
    return nullptr;
}

TEST_F(ReportPreviewTest, EditLayoutPreparesAgain)
{
    TfrxPreviewForm form(Report);
    EXPECT_TRUE(form.Action("Edit")->isEnabled());
    // The view starts on the last page, which makes its return to the first one after the new
    // preparation visible.
    form.Pages()->SetCurrentPage(2);
    form.OnEditLayout = [](TfrxReport &Edited) {
        TfrxXMLItem *memo = Named(Edited.Document().Root(), "H1");
        // This ASSERT leaves the lambda and not the test. EditLayout would then go on with the old
        // layout, and the text check below would fail too.
        ASSERT_NE(memo, nullptr);
        memo->SetProp("Text", "Изменённая справка");
    };
    form.EditLayout();
    EXPECT_EQ(PageTexts(Report, 0).at(0), "Изменённая справка");
    EXPECT_EQ(form.Pages()->CurrentPage(), 0);
}

// Every button, menu entry and the page setup dialog speak the interface's language.
TEST(ReportPreviewLanguage, EveryTextIsTranslated)
{
    for (const char *file : {"CommonENG.lng", "CommonRUS.lng"}) {
        SCOPED_TRACE(file);
        // Declared first in the pass, so the language is set before the form and the dialogs are
        // built and stays until they are gone.
        TLanguageMessages language{QString::fromLatin1(file)};
        TThreePageReport three;
        TfrxPreviewForm form(three.Report);
        for (QAction *action : form.findChildren<QAction *>())
            // Qt's own actions (the find field's clear button) have names of their own.
            if (!action->objectName().isEmpty() && !action->objectName().startsWith("_q_")) {
                // A text that begins with "Report." is taken for a message key that got no
                // translation.
                EXPECT_FALSE(action->text().isEmpty() || action->text().startsWith("Report."))
                    << action->objectName().toStdString();
            }
        TfrxPageSetupDialog setup(TfrxPreview::ReadPageSetup(three.Report.Document()));
        const QStringList buttons = [&setup] {
            QStringList texts;
            for (QPushButton *button : setup.findChildren<QPushButton *>())
                texts << button->text();
            return texts;
        }();
        EXPECT_EQ(buttons, QString(file) == "CommonRUS.lng" ? QStringList({"ОК", "Отмена"})
                                                            : QStringList({"OK", "Cancel"}));
        const QString suffix = QString(file) == "CommonRUS.lng" ? "-ru" : "-en";
        form.Pages()->SetCurrentPage(0);
        form.show();
        Screenshot(form, "preview" + suffix);
        setup.show();
        Screenshot(setup, "page-setup" + suffix);
        for (const TfrxExportFormat format : TfrxExports::Formats()) {
            auto out = TfrxExports::Create(format);
            // The path is there to be shown in the dialog. Apply is not called, so nothing is
            // written to it.
            out->FileName = "/srv/Отчёты/report" + out->DefaultExt();
            TfrxExportDialog dialog(*out, 0, 3);
            dialog.show();
            Screenshot(dialog, "export-" + out->FormatName() + suffix);
        }
    }
}

} // namespace
