// The Reports page and the factory template picker as the user meets them:
// buttons, keys, dialogs, the preview picture and the stored page layout.
#include "ReportTestFixtures.h"

#include "framework/Language_Functions.h"
#include "framework/OVListView.h"
#include "reports/Class_CommonDataReports.h"
#include "reports/Form_SelectReport.h"
#include "reports/Frame_ReportsWidgets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QtTest/QTest>

#include <map>

using reporttest::TTemplateTest;
using testutil::WriteBytes;

namespace {

// The report window of a template, seen only through what it was asked to do.
class TFakeReportForm : public IReportForm
{
public:
    // Keeps a reference to the caller's list, so the list must outlive the form. Entries read
    // "Title:Action", with the title taken from the last SetReport(). The empty methods leave no
    // trace, so expected lists hold just the logged actions.
    explicit TFakeReportForm(QStringList &ALog) : Log(ALog) {}
    void EmbedIn(QWidget *) override {}
    void SetReport(TReportProp *AReport) override { Title = AReport->Title; }
    void SettingsLoad() override {}
    void SettingsSave() override {}
    void Show() override { Log << Title + ":Show"; }
    void Hide() override { Log << Title + ":Hide"; }
    void UpdateData() override {}
    void CreateReport() override { Log << Title + ":Create"; }
    void CreateReportScreenShot() override { Log << Title + ":ScreenShot"; }
    void DesignReport() override { Log << Title + ":Design"; }
    void DesignParentReport() override { Log << Title + ":DesignParent"; }

private:
    QStringList &Log;
    QString Title;
};

// Runs Action on the next modal window once it is up.
void WhenModal(std::function<void(QWidget *)> Action)
{
    // Must be called before the dialog is opened, because opening a modal dialog blocks the
    // caller. The timer then fires inside the dialog's own event loop, every 5 ms, until a modal
    // window is visible.
    auto *Poll = new QTimer;
    Poll->setInterval(5);
    QObject::connect(Poll, &QTimer::timeout, [Poll, Action = std::move(Action)] {
        QWidget *Modal = QApplication::activeModalWidget();
        if (!Modal || !Modal->isVisible())
            return;
        // The timer is stopped before Action runs, since Action may process events and would
        // otherwise be entered again. It is freed with deleteLater() because this lambda belongs
        // to the timer's own connection and is still running.
        Poll->stop();
        Poll->deleteLater();
        Action(Modal);
    });
    Poll->start();
}

// Encodes a picture of one colour in memory. JPEG is lossy, so tests should compare the decoded
// colour by range and not for equality.
QByteArray JpegBytes(const QColor &Color, QSize Size)
{
    QImage Picture(Size, QImage::Format_RGB32);
    Picture.fill(Color);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(Picture.save(&Buffer, "JPG"));
    return Bytes;
}

class ReportsFrameTest : public TTemplateTest
{
protected:
    void SetUp() override
    {
        TTemplateTest::SetUp();
        FUserIni = std::make_unique<TIniFile32>(Root() + "User.ini");
        FColumnsIni = std::make_unique<TIniFile32>(Root() + "Columns.ini");
        Settings.IniFile_User = FUserIni.get();
        Settings.IniColumns_User = FColumnsIni.get();
        // Every report window the page asks for, whatever its type, becomes a fake that writes
        // into Windows. The lambda captures this fixture, so TearDown() clears the factory.
        ReportFormFactory::Set([this](TReportFormType, QWidget *) {
            return std::make_unique<TFakeReportForm>(Windows);
        });
    }
    void TearDown() override
    {
        // The page works on the registry through a plain pointer, so it is destroyed first. The
        // registry lets go of Settings before the pointers there are cleared.
        Frame.reset();
        if (FRegistry)
            FRegistry->SetSettings(nullptr);
        FRegistry.reset();
        ReportFormFactory::Set(nullptr);
        Settings.IniFile_User = nullptr;
        Settings.IniColumns_User = nullptr;
        TTemplateTest::TearDown();
    }

    // The registry with both template folders loaded, and the page on it.
    TFrameReports &Open()
    {
        // A test may call this more than once. The old page goes before the old registry, and
        // everything is then read anew from disk, so what survives a second call comes from the
        // files and the settings.
        Frame.reset();
        if (FRegistry)
            FRegistry->SetSettings(nullptr);
        FRegistry.reset();
        FRegistry = std::make_unique<TCommonDataReports>();
        FRegistry->SetSettings(&Settings);
        // InitData() comes before the two loads. The factory templates fill Defaults(), the user's
        // own fill List().
        FRegistry->InitData();
        FRegistry->Load(TDataType::dtDefaultReports);
        FRegistry->Load(TDataType::dtReports);
        Frame = std::make_unique<TFrameReports>(nullptr, FRegistry.get());
        Frame->resize(900, 520);
        Frame->show();
        Frame->UpdateFrame();
        return *Frame;
    }
    TReportPropList &List() { return *FRegistry->Reports(); }
    TReportPropList *Defaults() { return FRegistry->Default_Reports(); }
    // Looks a page action up by its object name. A wrong name is reported together with that name.
    QAction *Tool(const char *Name) const
    {
        auto *Action = Frame->findChild<QAction *>(QLatin1String(Name));
        EXPECT_NE(Action, nullptr) << Name;
        return Action;
    }
    void Key(int AKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Frame->ReportView(), static_cast<Qt::Key>(AKey), Modifiers);
    }
    void DoubleClick(int Row, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        TOVListView *View = Frame->ReportView();
        const int Height = View->ItemHeight();
        // Aims at the middle of the row in viewport coordinates: with rows 20 pixels high, row 1
        // is hit at y = 20 + 10 = 30. This holds while the list is not scrolled.
        QTest::mouseDClick(View->viewport(), Qt::LeftButton, Modifiers,
                           QPoint(30, Height * Row + Height / 2));
    }
    QString SelectedTitle() const
    {
        // The placeholder lets a comparison fail with readable text when nothing is selected,
        // instead of reading through a null pointer.
        return Frame->SelectedReport() ? Frame->SelectedReport()->Title : QString("(none)");
    }

    std::unique_ptr<TFrameReports> Frame;
    QStringList Windows;

private:
    std::unique_ptr<TIniFile32> FUserIni;
    std::unique_ptr<TIniFile32> FColumnsIni;
    std::unique_ptr<TCommonDataReports> FRegistry;
};

} // namespace

TEST_F(ReportsFrameTest, ColumnsAndButtonsFollowRightsAndSelection)
{
    // The fourth argument names a parent layout, so Child has one and Plain has none. That
    // difference decides whether the button for editing the parent is enabled.
    MakeTemplate(Reports(), "Report_Child", "Child", "Letterhead.fr3");
    MakeTemplate(Reports(), "Report_Plain", "Plain");
    WriteBytes(Reports() + "Letterhead.fr3", Layout());
    Open();
    TOVListView &View = *Frame->ReportView();
    // The texts are lookup keys such as Column_Title, not captions, because these tests run with a
    // lookup that returns the key.
    EXPECT_EQ(View.AsText("\n", "|"), "Column_Number|Column_Type|Column_Title\n"
                                      "1|Report_PlayList|Child\n"
                                      "2|Report_PlayList|Plain");
    // Columns 3 and 4 exist but are hidden at first. Section 1 of the text is the first row after
    // the header, now two fields longer.
    View.SetColumnVisible(3, true);
    View.SetColumnVisible(4, true);
    EXPECT_EQ(View.AsText("\n", "|").section('\n', 1, 1),
              "1|Report_PlayList|Child|0|Report_Child.ini");

    using UA = TUserAccess;
    const TUserAccessSet All{UA::uaAddReports, UA::uaDeleteReports, UA::uaEditReports};
    // The order matters: the position of a name here is the position of its digit in Enabled
    // below.
    const char *Names[] = {"ToolButton_Add",
                           "ToolButton_Copy",
                           "ToolButton_Delete",
                           "ToolButton_Refresh",
                           "ToolButton_Edit_FileName",
                           "ToolButton_Export",
                           "ToolButton_Import",
                           "ToolButton_Report_Create",
                           "ToolButton_Report_Edit",
                           "ToolButton_Report_EditParent",
                           "ToolButton_Report_ScreenShot"};
    const struct
    {
        const char *Name;
        int Row;
        TUserAccessSet Rights;
        // One digit per button of Names.
        const char *Enabled;
    } Cases[] = {
        {"nothing selected, all rights", -1, All, "10010010000"},
        {"child, all rights", 0, All, "11111111111"},
        {"no parent, all rights", 1, All, "11111111101"},
        {"child, no rights", 0, {}, "00010101000"},
        {"child, add only", 0, {UA::uaAddReports}, "11010111000"},
        {"child, delete only", 0, {UA::uaDeleteReports}, "00110101000"},
        {"child, edit only", 0, {UA::uaEditReports}, "00011101111"},
    };
    for (const auto &Case : Cases) {
        const TUserAccessSet Rights = Case.Rights;
        // Rights is captured by value because the page keeps the check after this pass of the
        // loop. The last four cases select the same row 0, so from one to the next nothing but the
        // rights changes.
        Frame->SetAccessCheck(
            [Rights](TUserAccess Right, QWidget *) { return Rights.Contains(Right); });
        // Row -1 selects nothing.
        View.SelectSingleItem(Case.Row, false);
        std::string Got;
        for (const char *Name : Names)
            Got += Tool(Name)->isEnabled() ? '1' : '0';
        EXPECT_EQ(Got, Case.Enabled) << Case.Name;
    }
}

TEST_F(ReportsFrameTest, AddingThroughThePickerTwiceGivesABracketedSecondName)
{
    MakeTemplate(Settings.Folder_Default_Reports, "Report_Act", "Act");
    MakeTemplate(Settings.Folder_Default_Reports, "Report_Sheet", "Sheet");
    // Overwrites the .jpg that MakeTemplate() wrote, which does not yield a picture. Report_Sheet
    // keeps its own, so the picker has one row with a picture and one without.
    WriteBytes(Settings.Folder_Default_Reports + "Report_Act.jpg",
               JpegBytes(Qt::darkCyan, QSize(120, 80)));
    Open();
    ASSERT_EQ(List().Count(), 0);
    EXPECT_FALSE(Frame->HasSelectedReport());

    // The picker opens on its first row with its picture; Enter is OK.
    QStringList Seen;
    // The same factory template is added twice to force a name clash in the reports folder.
    for (int I = 0; I < 2; ++I) {
        // Capturing by reference works because trigger() returns after the picker has closed, so
        // the action runs while these locals still exist.
        WhenModal([&](QWidget *Modal) {
            auto *Picker = dynamic_cast<TFormSelectReport *>(Modal);
            ASSERT_NE(Picker, nullptr);
            // isVisibleTo() tells whether the picture itself was hidden, independently of the
            // state of the picker's window.
            Seen << QString::number(Picker->ReportView()->SelectedIndex()) + ":" +
                        (Picker->Selected() ? Picker->Selected()->Title : QString()) + ":" +
                        (Picker->Image()->isVisibleTo(Picker) ? "picture" : "no picture");
            QTest::keyClick(Picker->ReportView(), Qt::Key_Return);
        });
        Tool("ToolButton_Add")->trigger();
    }
    EXPECT_EQ(Seen, QStringList({"0:Act:picture", "0:Act:picture"}));
    ASSERT_EQ(List().Count(), 2);
    // The first copy keeps the factory name. The second finds it taken and gets [1] before the
    // extension. The page then selects the newest template.
    EXPECT_EQ(List()[0]->DataFile.FileNameOnly, "Report_Act.ini");
    EXPECT_EQ(List()[1]->DataFile.FileNameOnly, "Report_Act[1].ini");
    EXPECT_EQ(Frame->SelectedReport(), List()[1]);
    EXPECT_EQ(Frame->ReportView()->RowCount(), 2);

    // Escape cancels; the second row without picture hides the picture.
    WhenModal([&](QWidget *Modal) {
        auto *Picker = dynamic_cast<TFormSelectReport *>(Modal);
        ASSERT_NE(Picker, nullptr);
        // The picture must disappear as soon as the selection moves, before the dialog is closed.
        Picker->ReportView()->SelectSingleItem(1, true);
        EXPECT_FALSE(Picker->Image()->isVisibleTo(Picker));
        QTest::keyClick(Picker->ReportView(), Qt::Key_Escape);
    });
    // Insert opens the same picker as the Add button. After Escape the list still has the two
    // templates from above.
    Key(Qt::Key_Insert);
    EXPECT_EQ(List().Count(), 2);

    // A double click on the picker's second row takes that one.
    WhenModal([&](QWidget *Modal) {
        auto *Picker = dynamic_cast<TFormSelectReport *>(Modal);
        ASSERT_NE(Picker, nullptr);
        // Half a row below the first row's end is the middle of the second row, the one for Sheet.
        const int Height = Picker->ReportView()->ItemHeight();
        QTest::mouseDClick(Picker->ReportView()->viewport(), Qt::LeftButton, {},
                           QPoint(30, Height + Height / 2));
    });
    Key(Qt::Key_Insert);
    ASSERT_EQ(List().Count(), 3);
    EXPECT_EQ(SelectedTitle(), "Sheet");

    // Copying the selected template selects the copy.
    Tool("ToolButton_Copy")->trigger();
    // Report_Sheet.ini is already there, so the copy gets the same bracketed form as a second
    // added template.
    ASSERT_EQ(List().Count(), 4);
    EXPECT_EQ(Frame->SelectedReport()->DataFile.FileNameOnly, "Report_Sheet[1].ini");
    EXPECT_TRUE(Log.Errors.isEmpty()) << qPrintable(Log.Errors.join('\n'));
}

TEST_F(ReportsFrameTest, RenameKeepsThePrefixAndRefusesATakenName)
{
    MakeTemplate(Reports(), "Report_A", "A");
    MakeTemplate(Reports(), "Report_B", "B");
    Open();
    Frame->ReportView()->SelectSingleItem(0, false);
    ASSERT_EQ(SelectedTitle(), "A");

    // The dialog proposes the layout in the reports folder; a folder in the
    // answer counts for nothing and the prefix is added.
    Log.LayoutAnswer = Root() + "Elsewhere/Weekly.fr3";
    // The layout question is answered from Log.LayoutAnswer, so no dialog appears.
    // Elsewhere/Weekly.fr3 is reduced to Weekly.fr3 and becomes Report_Weekly.fr3 in the reports
    // folder.
    Tool("ToolButton_Edit_FileName")->trigger();
    EXPECT_EQ(Log.LayoutProposal, "Report_A.fr3");
    EXPECT_EQ(Log.LayoutFolder, Reports());
    // Layout, settings and picture are renamed together. A file left under the old name would show
    // up as an extra entry here.
    EXPECT_EQ(Files(Reports()),
              QStringList({"Report_B.fr3", "Report_B.ini", "Report_B.jpg", "Report_Weekly.fr3",
                           "Report_Weekly.ini", "Report_Weekly.jpg"}));
    EXPECT_EQ(Frame->SelectedReport()->DataFile.FileNameOnly, "Report_Weekly.ini");
    // The renamed template must stay selected, on whatever row it now has.
    EXPECT_EQ(Frame->ReportView()->SelectedIndex(), List().IndexOf(Frame->SelectedReport()));

    // The name of the other template: refused, both stay as they are.
    Log.LayoutAnswer = Reports() + "Report_B.fr3";
    Tool("ToolButton_Edit_FileName")->trigger();
    // The refusal comes as a warning and leaves all six files and the current name in place.
    EXPECT_EQ(Log.Errors, QStringList({"WarningReportExists"}));
    EXPECT_EQ(Frame->SelectedReport()->DataFile.FileNameOnly, "Report_Weekly.ini");
    EXPECT_EQ(Files(Reports()).size(), 6);

    // Cancel changes nothing.
    Log.LayoutAnswer.clear();
    // An empty answer stands for a cancelled dialog. The error count stays at the 1 from the
    // refused name, so cancelling gives no message.
    Tool("ToolButton_Edit_FileName")->trigger();
    EXPECT_EQ(Files(Reports()).size(), 6);
    EXPECT_EQ(Log.Errors.size(), 1);
}

TEST_F(ReportsFrameTest, DeleteAsksAndRemoves)
{
    MakeTemplate(Reports(), "Report_A", "A");
    MakeTemplate(Reports(), "Report_B", "B");
    Open();
    Frame->ReportView()->SelectSingleItem(1, false);

    Log.ConfirmAnswer = false;
    // The question carries the title of the selected template, which lets the user see what would
    // be deleted. With the answer no, the list keeps both.
    Key(Qt::Key_Delete);
    EXPECT_EQ(Log.Questions, QStringList({"QuestionDeleteReport:B"}));
    EXPECT_EQ(List().Count(), 2);

    Log.ConfirmAnswer = true;
    Tool("ToolButton_Delete")->trigger();
    ASSERT_EQ(List().Count(), 1);
    // All three files of B are gone, not just its settings. The selection moves to the remaining
    // row.
    EXPECT_EQ(Files(Reports()), QStringList({"Report_A.fr3", "Report_A.ini", "Report_A.jpg"}));
    EXPECT_EQ(Frame->ReportView()->RowCount(), 1);
    EXPECT_EQ(SelectedTitle(), "A");

    // Without the right nothing is asked and the refusal is shown over the page.
    QWidget *RefusedOver = nullptr;
    // Calls with a null owner are answered but not noted. A call with an owner is the one that can
    // show the refusal over a window, and that window must be the page.
    Frame->SetAccessCheck([&](TUserAccess Right, QWidget *Owner) {
        if (Owner && Right == TUserAccess::uaDeleteReports)
            RefusedOver = Owner;
        return Right != TUserAccess::uaDeleteReports;
    });
    Key(Qt::Key_Delete);
    EXPECT_EQ(RefusedOver, Frame.get());
    // The two questions are those asked earlier in this test, so the refused key press added none.
    EXPECT_EQ(Log.Questions.size(), 2);
    EXPECT_EQ(List().Count(), 1);
}

TEST_F(ReportsFrameTest, RefreshAndTheStoredSelectionRestoreTheRow)
{
    MakeTemplate(Reports(), "Report_A", "A");
    MakeTemplate(Reports(), "Report_B", "B");
    MakeTemplate(Reports(), "Report_C", "C");
    Open();
    EXPECT_EQ(SelectedTitle(), "A");
    Frame->ReportView()->SelectSingleItem(1, false);

    // B retitled and C deleted elsewhere: F5 selects the second row again,
    // now the reloaded template there.
    WriteBytes(Reports() + "Report_B.ini", SettingsText("PlayList", "Zeta"));
    {
        // The time is pushed ten seconds ahead so that the file differs from the loaded one even
        // when both writes fall within the resolution of the file time. The block closes the file
        // before the refresh reads it.
        QFile Rewritten(Reports() + "Report_B.ini");
        ASSERT_TRUE(Rewritten.open(QIODevice::ReadWrite));
        Rewritten.setFileTime(QDateTime::currentDateTime().addSecs(10),
                              QFileDevice::FileModificationTime);
    }
    // Removing the settings file alone is enough for the template to leave the list, although its
    // layout and picture remain.
    QFile::remove(Reports() + "Report_C.ini");
    Key(Qt::Key_F5);
    ASSERT_EQ(Frame->ReportView()->RowCount(), 2);
    EXPECT_EQ(Frame->ReportView()->SelectedIndex(), 1);
    EXPECT_EQ(SelectedTitle(), "Zeta");

    // With no selection the first row is taken.
    Frame->ReportView()->ClearSelection();
    // Clearing first makes sure that the refresh has no earlier row to return to.
    EXPECT_FALSE(Frame->HasSelectedReport());
    Tool("ToolButton_Refresh")->trigger();
    EXPECT_EQ(SelectedTitle(), "A");

    // The stored selection, and the first row when it names nothing left.
    const struct
    {
        const char *Stored;
        const char *Expected;
    } Cases[] = {{"Report_B.ini", "Zeta"}, {"Report_C.ini", "A"}, {"", "A"}};
    for (const auto &Case : Cases) {
        // Row 1 is Zeta, so in the two cases that expect A the load has to move the selection.
        Frame->ReportView()->SelectSingleItem(1, false);
        // The section is the prefix given to SettingsLoad(), a dot and ReportsFrame. With an empty
        // prefix the dot goes too, as the layout test shows.
        Settings.IniFile_User->StringWrite("Main.ReportsFrame", "SelectedReport", Case.Stored);
        Frame->SettingsLoad("Main");
        EXPECT_EQ(SelectedTitle(), Case.Expected) << Case.Stored;
    }
}

TEST_F(ReportsFrameTest, PageLayoutIsStoredAndRead)
{
    MakeTemplate(Reports(), "Report_A", "A");
    MakeTemplate(Reports(), "Report_B", "B");
    Open();
    Frame->findChild<QSplitter *>("Splitter")->setSizes({300, 600});
    Frame->findChild<QSplitter *>("Splitter_Image")->setSizes({200, 150});
    // The user's drags are what the splitters keep.
    emit Frame->findChild<QSplitter *>("Splitter")->splitterMoved(300, 1);
    emit Frame->findChild<QSplitter *>("Splitter_Image")->splitterMoved(200, 1);
    Frame->ReportView()->SetColumnVisible(4, true);
    Frame->ReportView()->SelectSingleItem(1, false);
    Frame->SettingsSave(QString());

    TIniFile32 &Ini = *Settings.IniFile_User;
    const int Table = Ini.IntegerRead("ReportsFrame", "Table", -1);
    const int Image = Ini.IntegerRead("ReportsFrame", "Image", -1);
    // Exact widths depend on the style and the minimum sizes, so they are checked here just for
    // being positive and are compared with the real panes at the end.
    EXPECT_GT(Table, 0);
    EXPECT_GT(Image, 0);
    EXPECT_EQ(Ini.StringRead("ReportsFrame", "SelectedReport"), "Report_B.ini");
    // Three columns are visible from the start and column 4 was added, which makes 4. Column 3
    // stays hidden and is not counted.
    EXPECT_EQ(Settings.IniColumns_User->IntegerRead("ReportsFrame.Reports.View", "Count", -1), 4);

    // A page opened anew takes all of it back, and keeps the widths when
    // its window grows.
    Open();
    // Open() has built a new page and registry, so the selection, the column and the widths can
    // come from nowhere but the stored settings.
    Frame->SettingsLoad(QString());
    EXPECT_EQ(SelectedTitle(), "B");
    EXPECT_TRUE(Frame->ReportView()->ColumnVisible(4));
    // The window grows from 900 to 1200 pixels. Table is the first pane of one splitter and Image
    // the second pane of the other. Both must keep their stored size, so the neighbouring panes
    // take the extra room.
    Frame->resize(1200, 700);
    EXPECT_EQ(Frame->findChild<QSplitter *>("Splitter")->sizes().value(0), Table);
    EXPECT_EQ(Frame->findChild<QSplitter *>("Splitter_Image")->sizes().value(1), Image);
}

TEST_F(ReportsFrameTest, KeysDoubleClickAndReportButtonsReachTheReportWindow)
{
    MakeTemplate(Reports(), "Report_A", "A", "Letterhead.fr3");
    MakeTemplate(Reports(), "Report_B", "B");
    WriteBytes(Reports() + "Letterhead.fr3", Layout());
    Open();
    Frame->ReportView()->setFocus();
    Frame->ReportView()->SelectSingleItem(1, false);
    // Opening the page selects the first row and shows its window. On a change of row the old
    // window is hidden before the new one is shown.
    EXPECT_EQ(Windows, QStringList({"A:Show", "A:Hide", "B:Show"}));

    Windows.clear();
    // The change back to row 0 leaves the first two entries, "B:Hide" and "A:Show", in the
    // expected list. After that each key, click or button adds one entry, in the order of the
    // calls.
    Frame->ReportView()->SelectSingleItem(0, false);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return, Qt::ControlModifier);
    Key(Qt::Key_Return, Qt::ShiftModifier);
    DoubleClick(0);
    DoubleClick(0, Qt::ShiftModifier);
    Tool("ToolButton_Report_Create")->trigger();
    Tool("ToolButton_Report_Edit")->trigger();
    Tool("ToolButton_Report_EditParent")->trigger();
    Tool("ToolButton_Report_ScreenShot")->trigger();
    // A double click on another row works on that row's template.
    DoubleClick(1);
    EXPECT_EQ(Windows,
              QStringList({"B:Hide", "A:Show", "A:Create", "A:Create", "A:Design", "A:Create",
                           "A:Design", "A:Create", "A:Design", "A:DesignParent", "A:ScreenShot",
                           "A:Hide", "B:Show", "B:Create"}));

    // Ctrl+E asks for the archive (cancelled here), Ctrl+I for the package.
    Key(Qt::Key_E, Qt::ControlModifier);
    // The export question starts in the folder of the last export, the import question in the root
    // folder. No file is chosen in either, so the list stays at two.
    EXPECT_EQ(Log.SaveFolder, Settings.Folder_Report_LastExport);
    Key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(Log.OpenFolder, Root());
    EXPECT_EQ(List().Count(), 2);
}

TEST_F(ReportsFrameTest, PreviewPictureFitsOrStaysEmpty)
{
    MakeTemplate(Reports(), "Report_A", "A");
    MakeTemplate(Reports(), "Report_B", "B");
    // Twice as wide as high, in a pure colour.
    WriteBytes(Reports() + "Report_A.jpg", JpegBytes(QColor(0, 0, 200), QSize(200, 100)));
    Open();
    TReportImage &Image = *Frame->Image();
    ASSERT_FALSE(Image.Picture().isNull());
    // The 200 by 100 picture grows by 1.5 to 300 by 150 and covers y from 75 to 225. The point
    // (150, 150) is therefore inside it, while y = 10 and y = 290 show background.
    Image.resize(300, 300);
    const QImage Shot = Image.grab().toImage();
    // Scaled to the full width and centred: blue across the middle, the
    // background above and below.
    const QColor Middle = Shot.pixelColor(150, 150);
    // Ranges allow for the loss in JPEG coding of the blue value 200.
    EXPECT_GT(Middle.blue(), 150);
    EXPECT_LT(Middle.red(), 60);
    EXPECT_EQ(Shot.pixelColor(150, 10), Shot.pixelColor(150, 290));
    EXPECT_NE(Shot.pixelColor(150, 10), Middle);
    // Close to the left edge and still blue, which shows that the picture fills the whole width.
    EXPECT_GT(Shot.pixelColor(5, 150).blue(), 150);

    // An unreadable picture leaves the area empty.
    Frame->ReportView()->SelectSingleItem(1, false);
    EXPECT_TRUE(Image.Picture().isNull());
    // The file is removed while another row is selected. Coming back to row 0 must read the disk
    // again and not show the earlier picture.
    QFile::remove(Reports() + "Report_A.jpg");
    Frame->ReportView()->SelectSingleItem(0, false);
    EXPECT_TRUE(Image.Picture().isNull());
}

TEST_F(ReportsFrameTest, PageAndPickerInBothLanguages)
{
    MakeTemplate(Settings.Folder_Default_Reports, "Report_Act", "Акт выполненных работ");
    MakeTemplate(Settings.Folder_Default_Reports, "Report_Sheet", "Эфирная справка");
    WriteBytes(Settings.Folder_Default_Reports + "Report_Act.jpg",
               JpegBytes(QColor(230, 236, 245), QSize(210, 297)));
    MakeTemplate(Reports(), "Report_Act", "Акт выполненных работ");
    MakeTemplate(Reports(), "Report_Month", "Monthly playlist");
    MakeTemplate(Reports(), "Report_Sheet", "Эфирная справка");
    WriteBytes(Reports() + "Report_Act.jpg", JpegBytes(QColor(230, 236, 245), QSize(210, 297)));
    // Without a factory the page has no report windows, so the screenshots show the page alone.
    ReportFormFactory::Set(nullptr);

    const struct
    {
        const char *Locale;
        const char *AddHint;
        const char *Header;
        const char *PickerTitle;
    } Cases[] = {
        {"ENG", "Add a report template\n[Ins]", "No.|Type|Title", "Report templates"},
        {"RUS", "Добавить шаблон отчёта\n[Ins]", "№|Тип|Название", "Шаблоны отчётов"},
    };
    // Pictures are saved when this variable names a folder. Otherwise the test checks the texts
    // and writes none.
    const QString Shots = qEnvironmentVariable("TALLYVOX_SCREENSHOT_DIR");
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Locale);
        QDir().mkpath(Root() + "Data");
        // The language choice must be on disk before InitLanguage() is given the Data folder
        // below.
        WriteBytes(Root() + "Data/Language.ini",
                   QByteArray("[Language]\r\nLanguage=") + Case.Locale + "\r\n");
        // Made anew, the manager takes the program's lookups back.
        LanguageManager().Reset();
        LanguageManager().SetArguments({});
        LanguageManager().InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                                       "Tallyvox", Root() + "Data", nullptr);
        // The page is made after the language is set, so its hints and column titles are fetched
        // in that language.
        Open();
        EXPECT_EQ(Tool("ToolButton_Add")->toolTip(), QString::fromUtf8(Case.AddHint));
        EXPECT_EQ(Frame->ReportView()->AsText("\n", "|").section('\n', 0, 0),
                  QString::fromUtf8(Case.Header));
        // The template with a picture.
        Frame->ReportView()->SelectSingleItem(1, false);
        EXPECT_FALSE(Frame->Image()->Picture().isNull());
        QApplication::processEvents();
        if (!Shots.isEmpty())
            Frame->grab().save(Shots + "/reports_page_" + Case.Locale + ".png");

        {
            // The picker is shown without its modal loop, so the test goes on. The block destroys
            // it before the page it was given as owner is reset below.
            TFormSelectReport Picker(Frame.get(), Defaults());
            Picker.show();
            QApplication::processEvents();
            EXPECT_EQ(Picker.windowTitle(), QString::fromUtf8(Case.PickerTitle));
            if (!Shots.isEmpty())
                Picker.grab().save(Shots + "/select_report_" + Case.Locale + ".png");
        }
        Frame.reset();
        LanguageManager().Reset();
    }
    // The language manager had put its own lookup in place. Other tests compare keys such as
    // Column_Number, so the key lookup has to be set again.
    Hooks::SetTextLookup(&reporttest::KeyLookup);
}
