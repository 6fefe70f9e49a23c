/*
 * Collects the settings of one export from the user and carries it through to a written and, where
 * asked for, opened file. Run fills the export object from the settings file and the report, lets
 * TfrxExportDialog change it, asks about pictures, exports with progress and saves the settings
 * last. Dialog and runner share just the TfrxCustomExport, which the dialog holds by reference and
 * writes in Apply once its checks have passed. Which option widgets exist depends on the export's
 * class, so AddOptions and Apply have to test for the same classes.
 */
#include "platform/report/ReportExportWidgets.h"

#include "core/Exception.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "framework/MessageBox_Functions.h"
#include "platform/report/Report.h"
#include "platform/report/ReportProgressWidgets.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString Text(const char *Key)
{
    return Hooks::GetVar(QLatin1String(Key));
}

QString FormatTitle(const TfrxCustomExport &Export)
{
    return Hooks::GetVar(QStringLiteral("Report.Export.") + Export.FormatName());
}

} // namespace

// --- TfrxExportDialog --------------------------------------------------------------------

TfrxExportDialog::TfrxExportDialog(TfrxCustomExport &Export, int CurrentPage, int PageCount,
                                   QWidget *Parent)
    : QDialog(Parent), FExport(Export), FCurrentPage(CurrentPage), FPageCount(PageCount),
      FFileName(new QLineEdit(this)), FAllPages(new QRadioButton(this)),
      FCurrent(new QRadioButton(this)), FSomePages(new QRadioButton(this)),
      FPageNumbers(new QLineEdit(this)), FError(new QLabel(this))
{
    setObjectName(QStringLiteral("frxExportDialog") + Export.FormatName());
    setWindowTitle(
        Hooks::GetVarFormat(QStringLiteral("Report.Export.Caption"), {FormatTitle(Export)}));
    auto *layout = new QVBoxLayout(this);
    AddPageRange(layout);
    AddOptions(layout);

    auto *fileRow = new QHBoxLayout;
    FFileName->setObjectName(QStringLiteral("Edit_FileName"));
    FFileName->setText(QDir::toNativeSeparators(Export.FileName));
    FFileName->setMinimumWidth(320);
    auto *browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("Button_Browse"));
    browse->setText(QStringLiteral("…"));
    connect(browse, &QToolButton::clicked, this, &TfrxExportDialog::Browse);
    fileRow->addWidget(new QLabel(Text("Report.Export.FileName"), this));
    fileRow->addWidget(FFileName, 1);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);

    FError->setObjectName(QStringLiteral("Label_Error"));
    FError->setWordWrap(true);
    FError->setStyleSheet(QStringLiteral("color:#b00020;"));
    FError->hide();
    layout->addWidget(FError);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Text("Report.Export.Ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Text("Cancel"));
    // OK runs the accept override, which closes the dialog only when Apply succeeds; Cancel goes
    // straight to QDialog and leaves the export unchanged.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrxExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog follows its layout's size hint, so it grows when the error label appears and
    // shrinks when it hides.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrxExportDialog::AddPageRange(QVBoxLayout *Layout)
{
    auto *group = new QGroupBox(Text("Report.Export.PageRange"), this);
    auto *grid = new QGridLayout(group);
    FAllPages->setObjectName(QStringLiteral("Radio_AllPages"));
    FAllPages->setText(Text("Report.Export.AllPages"));
    FCurrent->setObjectName(QStringLiteral("Radio_CurrentPage"));
    FCurrent->setText(Text("Report.Export.CurrentPage"));
    FSomePages->setObjectName(QStringLiteral("Radio_Pages"));
    FSomePages->setText(Text("Report.Export.Pages"));
    FPageNumbers->setObjectName(QStringLiteral("Edit_PageNumbers"));
    FPageNumbers->setPlaceholderText(QStringLiteral("1,3-5"));
    auto *hint = new QLabel(Text("Report.Export.PagesHint"), this);
    hint->setWordWrap(true);
    hint->setEnabled(false);
    grid->addWidget(FAllPages, 0, 0, 1, 2);
    grid->addWidget(FCurrent, 1, 0, 1, 2);
    grid->addWidget(FSomePages, 2, 0);
    grid->addWidget(FPageNumbers, 2, 1);
    grid->addWidget(hint, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // PageNumbers is plain text, empty for all pages. Page 3 chosen as the current page therefore
    // comes back here as the page list "3", with the list selected.
    if (FExport.PageNumbers.trimmed().isEmpty()) {
        FAllPages->setChecked(true);
    } else {
        FSomePages->setChecked(true);
        FPageNumbers->setText(FExport.PageNumbers);
    }
    // textEdited reports typing and not setText, so the user's own input is what moves the choice
    // to the page list.
    connect(FPageNumbers, &QLineEdit::textEdited, this, [this] { FSomePages->setChecked(true); });
    Layout->addWidget(group);
}

// Builds the widgets for the export's own class and leaves the pointers of the other classes null.
// Apply relies on this when it reads them back.
void TfrxExportDialog::AddOptions(QVBoxLayout *Layout)
{
    auto *group = new QGroupBox(Text("Report.Export.Options"), this);
    auto *form = new QFormLayout(group);
    const auto check = [&](const char *Name, const char *Key, bool Value) {
        auto *box = new QCheckBox(Text(Key), group);
        box->setObjectName(QLatin1String(Name));
        box->setChecked(Value);
        form->addRow(box);
        return box;
    };
    if (auto *html = dynamic_cast<TfrxHTMLExport *>(&FExport)) {
        FEmbedPictures =
            check("Check_EmbedPictures", "Report.Export.EmbedPictures", html->EmbedPictures);
    } else if (auto *csv = dynamic_cast<TfrxCSVExport *>(&FExport)) {
        FSeparator = new QLineEdit(csv->Separator, group);
        FSeparator->setObjectName(QStringLiteral("Edit_Separator"));
        FSeparator->setMaxLength(4);
        FSeparator->setMaximumWidth(60);
        form->addRow(Text("Report.Export.Separator"), FSeparator);
    } else if (auto *text = dynamic_cast<TfrxSimpleTextExport *>(&FExport)) {
        FPageBreaks = check("Check_PageBreaks", "Report.Export.PageBreaks", text->PageBreaks);
    } else if (auto *xml = dynamic_cast<TfrxXMLExport *>(&FExport)) {
        FSeparateSheets =
            check("Check_SeparateSheets", "Report.Export.SeparateSheets", xml->SeparateSheets);
        FOpenAfter = check("Check_OpenAfter", "Report.Export.OpenAfter", xml->OpenAfterExport);
    } else if (auto *image = dynamic_cast<TfrxImageExport *>(&FExport)) {
        // For picture formats other than JPEG FQuality stays null, and Apply then leaves
        // JPEGQuality as it was.
        if (image->Format() == TfrxExportFormat::efJPEG) {
            FQuality = new QSpinBox(group);
            FQuality->setObjectName(QStringLiteral("Spin_Quality"));
            FQuality->setRange(1, 100);
            FQuality->setValue(image->JPEGQuality);
            form->addRow(Text("Report.Export.Quality"), FQuality);
        }
        FResolution = new QSpinBox(group);
        FResolution->setObjectName(QStringLiteral("Spin_Resolution"));
        // The range is set before the value because setValue clamps to it: a stored 2400 appears
        // as 1200, and OK then writes 1200 back.
        FResolution->setRange(24, 1200);
        FResolution->setSuffix(QStringLiteral(" ") + Text("Report.Export.Dpi"));
        FResolution->setValue(image->Resolution);
        form->addRow(Text("Report.Export.Resolution"), FResolution);
        FSeparateFiles =
            check("Check_SeparateFiles", "Report.Export.SeparateFiles", image->SeparateFiles);
        FCrop = check("Check_Crop", "Report.Export.Crop", image->CropImages);
    }
    // A format without options has no rows. The group is already a child of the dialog but in no
    // layout, so it is deleted rather than left to show as a stray empty box.
    if (form->rowCount() == 0) {
        delete group;
        return;
    }
    Layout->addWidget(group);
}

void TfrxExportDialog::Browse()
{
    const QString filter = FormatTitle(FExport);
    const QString current = FFileName->text().isEmpty() ? FExport.DefaultPath : FFileName->text();
    // The file dialog's own overwrite question is turned off because Run installs one in
    // OnOverwrite; the user could otherwise be asked twice.
    const QString name = QFileDialog::getSaveFileName(
        this, windowTitle(), current, filter + QStringLiteral(" (*") + FExport.DefaultExt() + u')',
        nullptr, QFileDialog::DontConfirmOverwrite);
    if (!name.isEmpty())
        FFileName->setText(QDir::toNativeSeparators(name));
}

// Checks all values first and writes to the export only afterwards, so a false return leaves the
// export as it was. The first value that fails is the one reported.
bool TfrxExportDialog::Apply()
{
    const auto fail = [this](const QString &Message) {
        FError->setText(Message);
        FError->show();
        return false;
    };
    // Empty stands for all pages. FCurrentPage counts from 0 and page numbers from 1, so the first
    // page, 0, becomes "1".
    QString pages;
    if (FCurrent->isChecked())
        pages = QString::number(FCurrentPage + 1);
    else if (FSomePages->isChecked())
        pages = FPageNumbers->text().trimmed();
    // The parsed list is dropped; the call is made so that bad numbers are rejected while the
    // dialog is still open.
    try {
        TfrxCustomExport::ParsePageNumbers(pages, FPageCount);
    } catch (const Exception &error) {
        return fail(error.Message());
    }
    QString fileName = QDir::fromNativeSeparators(FFileName->text().trimmed());
    if (fileName.isEmpty() || fileName.endsWith(u'/'))
        return fail(Text("Report.Export.NoFileName"));
    // A name without a suffix gets the default one: with ".csv", "out/list" becomes
    // "out/list.csv", while "out/list.v2" already has the suffix "v2" and stays.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += FExport.DefaultExt();
    if (FSeparator && FSeparator->text().isEmpty())
        return fail(Text("Report.Export.NoSeparator"));
    FExport.PageNumbers = pages;
    FExport.FileName = fileName;
    // The widgets below are used without null checks, so a class may match a test here only if it
    // took the same branch in AddOptions.
    if (auto *html = dynamic_cast<TfrxHTMLExport *>(&FExport))
        html->EmbedPictures = FEmbedPictures->isChecked();
    if (auto *csv = dynamic_cast<TfrxCSVExport *>(&FExport))
        csv->Separator = FSeparator->text();
    if (auto *text = dynamic_cast<TfrxSimpleTextExport *>(&FExport))
        text->PageBreaks = FPageBreaks->isChecked();
    if (auto *xml = dynamic_cast<TfrxXMLExport *>(&FExport)) {
        xml->SeparateSheets = FSeparateSheets->isChecked();
        xml->OpenAfterExport = FOpenAfter->isChecked();
    }
    if (auto *image = dynamic_cast<TfrxImageExport *>(&FExport)) {
        if (FQuality)
            image->JPEGQuality = FQuality->value();
        image->Resolution = FResolution->value();
        image->SeparateFiles = FSeparateFiles->isChecked();
        image->CropImages = FCrop->isChecked();
    }
    FError->hide();
    return true;
}

void TfrxExportDialog::accept()
{
    if (Apply())
        QDialog::accept();
}

// --- TfrxExportRunner --------------------------------------------------------------------

bool TfrxExportRunner::MayWriteOnePicture(TfrxCustomExport &Export) const
{
    auto *image = dynamic_cast<TfrxImageExport *>(&Export);
    if (!image || image->CropImages)
        return true;
    const TfrxPreparedReport &pages = FReport.PreviewPages();
    QString problem;
    try {
        problem = image->OnePictureProblem(
            pages, TfrxCustomExport::ParsePageNumbers(image->PageNumbers, pages.Count()));
    } catch (const Exception &) {
        // The export itself names bad page numbers.
        return true;
    }
    if (problem.isEmpty())
        return true;
    const bool separate =
        OnAskSeparateFiles
            ? OnAskSeparateFiles(problem)
            : TMessageBox::YesNo(
                  FOwner,
                  Hooks::GetVarFormat(QStringLiteral("Report.Export.AskSeparateFiles"), {problem}));
    // The answer is stored in the export: yes turns SeparateFiles on and the run goes on; no turns
    // it off and makes Run return false before Export is called.
    image->SeparateFiles = separate;
    return separate;
}

void TfrxExportRunner::OpenAfterExport(const TfrxCustomExport &Export) const
{
    const auto *xml = dynamic_cast<const TfrxXMLExport *>(&Export);
    if (!xml || !xml->OpenAfterExport)
        return;
    // A file that cannot be opened is reported, but Run still returns true because the export
    // itself succeeded.
    const bool opened = OnOpenFile
                            ? OnOpenFile(Export.FileName)
                            : QDesktopServices::openUrl(QUrl::fromLocalFile(Export.FileName));
    if (!opened)
        TMessageBox::Error(FOwner,
                           Hooks::GetVarFormat(QStringLiteral("Report.Export.OpenFailed"),
                                               {QDir::toNativeSeparators(Export.FileName)}));
}

bool TfrxExportRunner::Run(TfrxCustomExport &Export, int CurrentPage)
{
    // Lives to the end of the run because the same object takes the settings back. It stays null
    // when the report names no settings file, and then nothing is saved either.
    std::unique_ptr<TIniFile32Common> ini;
    try {
        if (!FReport.IniFile.isEmpty()) {
            ini = std::make_unique<TIniFile32Common>(FReport.IniFile);
            Export.LoadSettings(*ini);
        }
    } catch (const Exception &) {
        // A settings file that cannot be read leaves the export's defaults.
        ini.reset();
    }
    // Builds a name from folder, report name and extension: a report "sales.v2.fr3" with
    // DefaultPath "/out" and extension ".csv" gives "/out/sales.v2.csv", as completeBaseName cuts
    // just the last suffix. A report without a file name uses "Report".
    if (Export.FileName.isEmpty()) {
        const QString folder = Export.DefaultPath.isEmpty() ? QDir::homePath() : Export.DefaultPath;
        const QString base = FReport.FileName().isEmpty()
                                 ? QStringLiteral("Report")
                                 : QFileInfo(FReport.FileName()).completeBaseName();
        Export.FileName = folder + u'/' + base + Export.DefaultExt();
    }
    // Set after LoadSettings so that the report's own title and author win.
    Export.Title =
        FReport.Title.isEmpty() ? QFileInfo(FReport.FileName()).completeBaseName() : FReport.Title;
    Export.Author = FReport.Author;
    if (Export.ShowDialog) {
        if (OnDialog) {
            if (!OnDialog(Export))
                return false;
        } else {
            TfrxExportDialog dialog(Export, CurrentPage, FReport.PreviewPages().Count(), FOwner);
            if (dialog.exec() != QDialog::Accepted)
                return false;
        }
    }
    // Asked after the dialog because page numbers and cropping may have changed in it.
    if (!MayWriteOnePicture(Export))
        return false;
    Export.OnOverwrite = [this](const QString &FileName) {
        return TMessageBox::YesNo(FOwner,
                                  Hooks::GetVarFormat(QStringLiteral("Report.Export.Overwrite"),
                                                      {QDir::toNativeSeparators(FileName)}));
    };
    bool done = false;
    // The progress object lives inside the try block, so it is gone before the handler shows its
    // message.
    try {
        TfrxProgress progress(
            FOwner,
            Hooks::GetVarFormat(QStringLiteral("Report.Progress.Exporting"), {FormatTitle(Export)}),
            Export.ShowProgress);
        // The callback refers to the local progress object, so OnProgress has to be cleared on
        // both ways out of the block; a later call would reach a destroyed object. Step's answer
        // goes back to the export, which is how Cancel gets through.
        Export.OnProgress = [&progress](int Done, int Total) {
            return progress.Step(
                Done, Total,
                Hooks::GetVarFormat(QStringLiteral("Report.Progress.PageOf"), {Done, Total}));
        };
        done = Export.Export(FReport.PreviewPages());
    } catch (const Exception &error) {
        Export.OnProgress = nullptr;
        TMessageBox::Error(FOwner, error.Message());
        return false;
    }
    Export.OnProgress = nullptr;
    // False without an exception means the export was stopped, so no message is shown.
    if (!done)
        return false;
    // The folder used now becomes the start for a generated name and for Browse when no name is
    // typed.
    Export.DefaultPath = QFileInfo(Export.FileName).absolutePath();
    OpenAfterExport(Export);
    // The file is written only when a value changed. A failure here is shown, yet the run counts
    // as a success because the exported file is in place.
    if (ini) {
        try {
            Export.SaveSettings(*ini);
            if (ini->Changed())
                ini->SaveToFile();
        } catch (const Exception &error) {
            TMessageBox::Error(FOwner, error.Message());
        }
    }
    return true;
}
