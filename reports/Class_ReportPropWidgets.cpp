// The window half of report templates: the program's messages, archive
// dialogs and wait cursor.
#include "core/Hooks.h"
#include "framework/MessageBox_Functions.h"
#include "reports/Class_ReportProp.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>

namespace {

// Each entry is a caption followed by its pattern in parentheses, the form QFileDialog parses. The
// order matters: the dialog starts on the first entry, so zip files are shown until the user picks
// the other.
QStringList ArchiveFilters()
{
    return {Hooks::GetVar(QStringLiteral("Mask.Zip")) + QStringLiteral(" (*.zip)"),
            Hooks::GetVar(QStringLiteral("Mask.AllFiles")) + QStringLiteral(" (*)")};
}

class TReportPropWindowDialogs : public IReportPropDialogs
{
public:
    void Error(const QString &Text) override
    {
        TMessageBox::Error(QApplication::activeWindow(), Text);
    }
    void Info(const QString &Text) override
    {
        TMessageBox::Info(QApplication::activeWindow(), Text);
    }
    void Warning(const QString &Text) override
    {
        TMessageBox::Warning(QApplication::activeWindow(), Text);
    }
    QString SaveArchiveName(const QString &Title, const QString &FileName,
                            const QString &Folder) override
    {
        QFileDialog Dialog(QApplication::activeWindow(), Title, Folder);
        Dialog.setAcceptMode(QFileDialog::AcceptSave);
        Dialog.setFileMode(QFileDialog::AnyFile);
        Dialog.setNameFilters(ArchiveFilters());
        // Added only when the typed name has no suffix: "report" comes back as "report.zip".
        Dialog.setDefaultSuffix(QStringLiteral("zip"));
        Dialog.selectFile(FileName);
        return Chosen(Dialog);
    }
    QString OpenArchiveName(const QString &Title, const QString &Folder) override
    {
        QFileDialog Dialog(QApplication::activeWindow(), Title, Folder);
        Dialog.setAcceptMode(QFileDialog::AcceptOpen);
        Dialog.setFileMode(QFileDialog::ExistingFile);
        Dialog.setNameFilters(ArchiveFilters());
        return Chosen(Dialog);
    }
    // Runs Work on the calling thread and returns when it ends. Qt stacks override cursors, so
    // each set needs exactly one restore, also when Work throws; a missed one would leave the wait
    // cursor showing. The exception goes on to the caller.
    void Busy(const std::function<void()> &Work) override
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            Work();
        } catch (...) {
            QGuiApplication::restoreOverrideCursor();
            throw;
        }
        QGuiApplication::restoreOverrideCursor();
    }

    bool Confirm(const QString &Text) override
    {
        return TMessageBox::YesNo(QApplication::activeWindow(), Text);
    }
    QString SaveLayoutName(const QString &FileName, const QString &Folder) override
    {
        // The empty caption leaves the window title to Qt.
        QFileDialog Dialog(QApplication::activeWindow(), QString(), Folder);
        Dialog.setAcceptMode(QFileDialog::AcceptSave);
        Dialog.setFileMode(QFileDialog::AnyFile);
        Dialog.setNameFilter(QStringLiteral("FastReport (*.fr3)"));
        Dialog.setDefaultSuffix(QStringLiteral("fr3"));
        Dialog.selectFile(FileName);
        return Chosen(Dialog);
    }

private:
    // Runs the dialog modally and gives the first selected path. An empty string means cancelled,
    // so callers must test for it before using the name.
    static QString Chosen(QFileDialog &Dialog)
    {
        if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
            return QString();
        return Dialog.selectedFiles().first();
    }
};

} // namespace

// The class is local to this file, so other code gets the dialogs here, through the interface, and
// owns the result.
std::unique_ptr<IReportPropDialogs> NewReportPropWindowDialogs()
{
    return std::make_unique<TReportPropWindowDialogs>();
}
