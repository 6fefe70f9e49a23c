/*
 * Tests how a firm's details pass through the dialog that edits them and what becomes of its logo
 * file. StoreFirmLogo is first tried on plain files. The dialog tests fill a TFirm with FillSample
 * and then either call LoadFrom and SaveTo directly or run TFormFirm::Execute, which blocks until
 * a handler registered beforehand with OnModal closes the dialog. One test carries the edited firm
 * on into a prepared report and reads the printed text. A firm holds only the name of its logo;
 * the file itself belongs in the logo folder.
 */
#include "app/Form_Firm.h"
#include "app/Form_FirmWidgets.h"
#include "framework/Dialog_Message.h"
#include "framework/Shape.h"
#include "media/Class_MediaList.h"
#include "media/Period.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Report.h"
#include "reports/Class_Firm.h"
#include "reports/Class_ReportProp.h"
#include "reports/DataSet_Common.h"
#include "reports/DataSet_Firm.h"
#include "reports/DataSet_Media.h"
#include "reports/DataSet_Period.h"
#include "reports/DataSet_Report.h"

#include "AppTestUtil.h"
#include "SettingsWindowFixture.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using apptest::TSettingsWindowTest;
using testutil::ReadBytes;
using testutil::WriteBytes;

// Each test gets a fresh object and with it a new temporary folder, so no logo is left over from
// another test.
class FirmLogo : public ::testing::Test
{
protected:
    QString Path(const QString &Name) const { return FDir.filePath(Name); }
    // Sorted by name, so that the list can be compared as a whole.
    QStringList LogoFiles() const { return QDir(Path("Logo")).entryList(QDir::Files, QDir::Name); }

private:
    QTemporaryDir FDir;
};

TEST_F(FirmLogo, ChosenFileNeverReplacesAnotherLogo)
{
    // Three files are called acme.png: the one already stored, one with other content in "new",
    // and one with equal content in "same". Between them they separate a clash of names from a
    // repeated choice of the same picture.
    WriteBytes(Path("Logo/acme.png"), "acme's own logo");
    WriteBytes(Path("Logo/kept.png"), "kept");
    WriteBytes(Path("new/acme.png"), "the new firm's logo");
    WriteBytes(Path("new/fresh.png"), "fresh");
    WriteBytes(Path("same/acme.png"), "acme's own logo");
    const QString Folder = Path("Logo");

    // A file of the logo folder stays as it is.
    EXPECT_EQ(StoreFirmLogo(Path("Logo/kept.png"), Folder), "kept.png");
    // A new name is copied under it.
    EXPECT_EQ(StoreFirmLogo(Path("new/fresh.png"), Folder), "fresh.png");
    EXPECT_EQ(ReadBytes(Path("Logo/fresh.png")), "fresh");
    // A clash with a different logo takes a free name; the other logo stays.
    EXPECT_EQ(StoreFirmLogo(Path("new/acme.png"), Folder), "acme[1].png");
    EXPECT_EQ(ReadBytes(Path("Logo/acme.png")), "acme's own logo");
    EXPECT_EQ(ReadBytes(Path("Logo/acme[1].png")), "the new firm's logo");
    // The same content again is the copy already there, whichever name it has.
    EXPECT_EQ(StoreFirmLogo(Path("same/acme.png"), Folder), "acme.png");
    // The plain name is held by a different picture, but acme[1].png already has this content, so
    // it is returned again and no acme[2].png appears.
    EXPECT_EQ(StoreFirmLogo(Path("new/acme.png"), Folder), "acme[1].png");
    EXPECT_EQ(LogoFiles(), (QStringList{"acme.png", "acme[1].png", "fresh.png", "kept.png"}));
    // A missing file keeps its name and copies nothing; no file, no logo.
    EXPECT_EQ(StoreFirmLogo(Path("new/gone.png"), Folder), "gone.png");
    EXPECT_EQ(StoreFirmLogo(QString(), Folder), "");
    // Still four files, which shows that the last two calls created nothing.
    EXPECT_EQ(LogoFiles().size(), 4);
}

TEST_F(FirmLogo, MissingLogoFolderIsMadeAndAFailedCopyRaises)
{
    WriteBytes(Path("new/fresh.png"), "fresh");
    // Nothing has made the Logo folder at this point; storing the file has to create it.
    EXPECT_EQ(StoreFirmLogo(Path("new/fresh.png"), Path("Logo")), "fresh.png");
    EXPECT_EQ(ReadBytes(Path("Logo/fresh.png")), "fresh");
    // A "folder" that is a file cannot take the copy.
    WriteBytes(Path("NotAFolder"), "x");
    // A copy that fails must raise, unlike a missing source: returning the name would leave the
    // firm pointing at a file that was not stored.
    EXPECT_THROW(StoreFirmLogo(Path("new/fresh.png"), Path("NotAFolder")), Exception);
}

class FirmDialog : public TSettingsWindowTest
{
protected:
    // The path has to end with a separator, because the tests append the file name directly.
    QString LogoFolder() const { return Own->Folder_Logo; }

    // Every text differs from the others, so two fields swapped on the way through the dialog show
    // up in a comparison. The logo is left unset, which the tests on logos rely on.
    static void FillSample(TFirm &Firm)
    {
        Firm.SetID("Radio");
        Firm.Color = 0x336699;
        Firm.FirmName = "Radio Station Ltd";
        Firm.Address = "1 Main St";
        Firm.AddressPost = "PO Box 1";
        Firm.Phone = "+1 555";
        Firm.Email = "office@radio.example";
        Firm.Director = "A. Director";
        Firm.Cashier = "B. Cashier";
        Firm.Person = "C. Person";
        Firm.Bank = "First Bank";
        Firm.INN = "7700000000";
        Firm.KPP = "770001001";
        Firm.OKPO = "12345678";
        Firm.OKONH = "87654";
        Firm.OGRN = "1027700000000";
        Firm.Account = "40702810000000000001";
        Firm.BIK = "044525225";
        Firm.BankAccount = "30101810400000000225";
        Firm.Accountant = "D. Accountant";
        // The empty middle line shows whether blank lines survive the editor.
        Firm.Info = QStringList{"first line", "", "third line"};
    }
};

TEST_F(FirmDialog, EveryFieldGoesBackUnchanged)
{
    TFirm Firm;
    FillSample(Firm);
    TFormFirm Form(nullptr);
    Form.LoadFrom(Firm);
    TFirm Back;
    Form.SaveTo(Back);
    // Both firms are written out and the lists compared, so a difference in any written field is
    // caught without naming the fields one by one.
    QStringList Expected, Got;
    Firm.Write(Expected, true);
    Back.Write(Got, true);
    EXPECT_EQ(Got, Expected);
    // The colour is held by a shape and not by a text field, so it is also checked on the form
    // itself.
    EXPECT_EQ(GetShapeColor(Form.Edit_Color), TColor(0x336699));
    QStringList Pages;
    for (int I = 0; I < Form.PageControl->count(); ++I)
        Pages << Form.PageControl->widget(I)->objectName();
    EXPECT_EQ(Pages, (QStringList{"Firm_Main", "Firm_Logo", "Firm_Bank", "Firm_Info"}));
}

// The chief accountant and the cashier are two fields: the factory
// certificate signs with the chief accountant.
TEST_F(FirmDialog, TheChiefAccountantTypedInTheDialogIsPrintedOnTheFactoryCertificate)
{
    TFirm Firm;
    FillSample(Firm);
    TFormFirm Form(nullptr);
    Form.LoadFrom(Firm);
    auto *Accountant = Form.findChild<QLineEdit *>("Edit_Accountant");
    auto *Cashier = Form.findChild<QLineEdit *>("Edit_Cashier");
    ASSERT_TRUE(Accountant && Cashier);
    // Checked before typing, to show that each box was loaded from its own field.
    EXPECT_EQ(Accountant->text(), "D. Accountant");
    EXPECT_EQ(Cashier->text(), "B. Cashier");
    Accountant->setText(QStringLiteral("Петрова П. П."));
    Cashier->setText(QStringLiteral("Сидорова С. С."));
    Form.SaveTo(Firm);
    EXPECT_EQ(Firm.Accountant, QStringLiteral("Петрова П. П."));
    EXPECT_EQ(Firm.Cashier, QStringLiteral("Сидорова С. С."));

    TfrxReport Report;
    TCommonDataSets DataSets{&Report};
    const auto FirmData = TCommonDataSet::Create<TFirmDataSet>(&DataSets, "MyFirm");
    // The data set is given the address of the firm after SaveTo has run, so the report works on
    // the edited values.
    FirmData->SetData(&Firm);
    TReportProp Template;
    const auto TemplateData = TCommonDataSet::Create<TReportDataSet>(&DataSets, "Report");
    TemplateData->SetData(&Template);
    const auto PeriodData = TCommonDataSet::Create<TPeriodDataSet>(&DataSets, "Period");
    PeriodData->SetPeriod(TPeriod(TPeriodType::ptDate, 45355, 0, 1));
    // The list stays empty, so the accountant's name on the page can only come from the firm.
    TMediaList Medias;
    const auto MediaData = TCommonDataSet::Create<TMediaDataSet>(&DataSets, "File");
    MediaData->SetData(Medias);
    ASSERT_TRUE(Report.LoadFromFile(QStringLiteral(
        TALLYVOX_SOURCE_DIR "/resources/RUS/Default/Reports/Report_Certificate.fr3")));
    ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    // The text of every item on every page is joined, so the check does not depend on where the
    // template places the signature.
    QString Printed;
    const TfrxPreparedReport &Pages = Report.PreviewPages();
    for (int Page = 0; Page < Pages.Count(); ++Page)
        for (const TfrxDrawItem &Item : Pages.Page(Page).Items)
            Printed += Item.Text + '\n';
    EXPECT_TRUE(Printed.contains(QStringLiteral("Петрова П. П."))) << Printed.toStdString();
    // Only the surname is searched for, so the cashier would be noticed with or without initials.
    EXPECT_FALSE(Printed.contains(QStringLiteral("Сидорова"))) << Printed.toStdString();
}

TEST_F(FirmDialog, OkWithAnEmptyIDWarnsAndTheDialogStays)
{
    TFirm Firm;
    FillSample(Firm);
    QString Warning;
    bool StillOpen = false;
    // The handlers are nested: this one is set before Execute and the inner one before OK is
    // clicked, as both calls block while their window is open.
    apptest::OnModal<TFormFirm>([&](TFormFirm &Form) {
        EXPECT_EQ(Form.PageControl->currentWidget()->objectName(), "Firm_Main");
        Form.Edit_Firm->clear();
        Form.findChild<QLineEdit *>("Edit_FirmName")->setText("Changed");
        apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
            Warning = apptest::MessageText(Box);
            Box.reject();
        });
        Form.Button_Ok->click();
        // Read inside the handler, because the form is finished with by the time Execute returns.
        StillOpen = Form.isVisible();
        // After the warning the dialog is still running, and Execute would not return unless
        // something closed it.
        Form.Button_Cancel->click();
    });
    EXPECT_FALSE(TFormFirm::Execute(nullptr, Firm, true, nullptr));
    EXPECT_EQ(Warning, "WarningEmpyTitle");
    EXPECT_TRUE(StillOpen);
    // The new name typed in the form must not reach the firm, since the dialog ended with Cancel.
    EXPECT_EQ(Firm.FirmName, "Radio Station Ltd");
}

TEST_F(FirmDialog, LogoFromAnotherFolderIsCopiedOnOkOnlyAndStoredByName)
{
    QImage Picture(40, 20, QImage::Format_ARGB32);
    Picture.fill(Qt::red);
    QDir().mkpath(Folder.filePath("elsewhere"));
    ASSERT_TRUE(Picture.save(Folder.filePath("elsewhere/logo.png")));
    TFirm Firm;
    FillSample(Firm);
    // Runs the whole dialog once, choosing the same outside picture each time and ending with OK
    // or Cancel, and returns what Execute reports.
    const auto Choose = [&](bool Ok) {
        apptest::OnModal<TFormFirm>([&, Ok](TFormFirm &Form) {
            Form.SetLogoFile(Folder.filePath("elsewhere/logo.png"));
            EXPECT_TRUE(Form.HasLogoImage());
            (Ok ? Form.Button_Ok : Form.Button_Cancel)->click();
        });
        return TFormFirm::Execute(nullptr, Firm, true, nullptr);
    };
    // Cancel comes first, while the logo folder and the firm are still untouched; after an OK
    // there would be nothing left to prove.
    EXPECT_FALSE(Choose(false));
    EXPECT_FALSE(QFile::exists(LogoFolder() + "logo.png"));
    EXPECT_EQ(Firm.Logo, "");

    EXPECT_TRUE(Choose(true));
    EXPECT_EQ(Firm.Logo, "logo.png");
    // Equal bytes show that the file is copied as it is and not saved again from the decoded
    // picture.
    EXPECT_EQ(ReadBytes(LogoFolder() + "logo.png"),
              ReadBytes(Folder.filePath("elsewhere/logo.png")));
    // The dialog keeps its place in the user settings file.
    EXPECT_TRUE(User().HasSection("FormFirm"));
}

TEST_F(FirmDialog, ViewingOnlyHidesOkAndEscapeCloses)
{
    TFirm Firm;
    FillSample(Firm);
    bool OkHidden = false;
    apptest::OnModal<TFormFirm>([&](TFormFirm &Form) {
        OkHidden = Form.Button_Ok->isHidden();
        // The text is changed from code, so that the last check has a change to lose: the firm
        // must keep the ID Radio.
        Form.Edit_Firm->setText("Changed");
        // Ctrl+Enter does nothing without the OK button.
        QTest::keyClick(&Form, Qt::Key_Return, Qt::ControlModifier);
        // Escape is what ends Execute here.
        QTest::keyClick(&Form, Qt::Key_Escape);
    });
    EXPECT_FALSE(TFormFirm::Execute(nullptr, Firm, false, nullptr));
    EXPECT_TRUE(OkHidden);
    EXPECT_EQ(Firm.ID(), "Radio");
}

TEST_F(FirmDialog, MissingOrUnreadableLogoLeavesTheViewEmpty)
{
    TFirm Firm;
    FillSample(Firm);
    TFormFirm Form(nullptr);
    Firm.Logo = "missing.png";
    Form.LoadFrom(Firm);
    EXPECT_FALSE(Form.HasLogoImage());
    // The path is still kept when the file is missing, so the firm's logo name is not lost just
    // because no picture can be shown.
    EXPECT_EQ(Form.LogoFile(), LogoFolder() + "missing.png");

    // The bytes start with the PNG signature but no valid image follows, so the file exists and
    // looks like a PNG, yet fails to decode.
    WriteBytes(LogoFolder() + "broken.png", "\x89PNG\r\n\x1a\n not really");
    Firm.Logo = "broken.png";
    Form.LoadFrom(Firm);
    EXPECT_FALSE(Form.HasLogoImage());

    QDir().mkpath(LogoFolder());
    QImage Picture(400, 100, QImage::Format_RGB32);
    Picture.fill(Qt::blue);
    ASSERT_TRUE(Picture.save(LogoFolder() + "good.png"));
    Firm.Logo = "good.png";
    Form.resize(600, 500);
    Form.LoadFrom(Firm);
    EXPECT_TRUE(Form.HasLogoImage());
    // OK keeps a logo that is in the logo folder already: nothing is copied.
    TFirm Back;
    Form.SaveTo(Back);
    EXPECT_EQ(Back.Logo, "good.png");
    // The two files are broken.png and good.png; missing.png was never created, and saving added
    // no copy such as good[1].png.
    EXPECT_EQ(QDir(LogoFolder()).entryList(QDir::Files).size(), 2);
}

} // namespace
