#pragma once
// The options dialog of an export and the run of an export from a window:
// settings from the engine's settings file, the dialog, the overwrite
// question, progress with Cancel and the error message of a failure.
#include "platform/report/ReportExport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TfrxReport;

class TfrxExportDialog : public QDialog
{
    Q_OBJECT
public:
    TfrxExportDialog(TfrxCustomExport &Export, int CurrentPage, int PageCount,
                     QWidget *Parent = nullptr);

    // Takes the dialog's values into the export; false (with the reason shown
    // in the dialog) when the page numbers or the file name do not do.
    bool Apply();
    void accept() override;

private:
    void AddPageRange(class QVBoxLayout *Layout);
    void AddOptions(class QVBoxLayout *Layout);
    void Browse();

    TfrxCustomExport &FExport;
    int FCurrentPage;
    int FPageCount;
    QLineEdit *FFileName;
    QRadioButton *FAllPages;
    QRadioButton *FCurrent;
    QRadioButton *FSomePages;
    QLineEdit *FPageNumbers;
    class QLabel *FError;
    QCheckBox *FEmbedPictures = nullptr;
    QLineEdit *FSeparator = nullptr;
    QCheckBox *FPageBreaks = nullptr;
    QSpinBox *FQuality = nullptr;
    QSpinBox *FResolution = nullptr;
    QCheckBox *FSeparateFiles = nullptr;
    QCheckBox *FCrop = nullptr;
    QCheckBox *FSeparateSheets = nullptr;
    QCheckBox *FOpenAfter = nullptr;
};

class TfrxExportRunner
{
public:
    TfrxExportRunner(QWidget *Owner, TfrxReport &Report) : FOwner(Owner), FReport(Report) {}

    // Replaces the options dialog (tests): answers whether to go on.
    std::function<bool(TfrxCustomExport &Export)> OnDialog;
    // Replace the question whether to write pages that do not fit in one
    // picture as separate files, and the opening of an exported file (tests).
    std::function<bool(const QString &Problem)> OnAskSeparateFiles;
    std::function<bool(const QString &FileName)> OnOpenFile;

    // Loads the export's settings, shows its dialog (when its ShowDialog),
    // exports with progress and keeps the settings. False when cancelled or
    // failed (the error is shown).
    bool Run(TfrxCustomExport &Export, int CurrentPage);

private:
    // Pages too many for one picture: asks to write them as separate files.
    // False when the user declines.
    bool MayWriteOnePicture(TfrxCustomExport &Export) const;
    void OpenAfterExport(const TfrxCustomExport &Export) const;

    QWidget *FOwner;
    TfrxReport &FReport;
};
