#pragma once
// The report-setting dialog: title, archive and folder, report type, period
// with its quick buttons, optional start and stop times, play types, the
// playlist and statistics options and the file-name filters.
#include "app/Form_TallyvoxSettings.h"
#include "reports/Class_TallyvoxSource.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TDataComboBox;
class TOVHMSTimePicker;
class TOVPathEdit;
class TTallyvoxSettings;

class TFormTallyvoxSettings : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Tallyvox.ReportSettings";

    // Sources null: the archives of the process's data object.
    explicit TFormTallyvoxSettings(QWidget *AOwner, TTallyvoxSourceList *Sources = nullptr);
    ~TFormTallyvoxSettings() override;

    // Shows the dialog over AOwner for RepSettings; only with AllowSave is OK
    // shown and the setting changed. Answers whether OK closed it.
    static bool Execute(QWidget *AOwner, TTallyvoxSettings &RepSettings, bool AllowSave,
                        TTallyvoxSourceList *Sources = nullptr);

    void LoadFrom(const TTallyvoxSettings &RepSettings);
    void SaveTo(TTallyvoxSettings &RepSettings) const;
    // Selects the source the list finds for the kind and folder, then refreshes.
    void SetRepSource(TTallyvoxSourceType SourceType, const QString &SourceFolder);
    TTallyvoxSource *SelectedSource() const;

    // The shown period, whole days.
    TPeriodDates Period() const;
    void SetPeriod(const TPeriodDates &Value);

protected:
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void CreateControls();
    QWidget *CreateLeftColumn();
    QWidget *CreatePeriodGroup();
    QWidget *CreateRightColumn();
    void PeriodButtonClicked(TPeriodButton Button);
    void SourceChanged();
    void FolderTyped(const QString &Text);
    void Refresh();
    void UpdateMemos();
    void OkClicked();

    TTallyvoxSourceList *FSources;
    bool FAllowSave = true;
    // Set while the dialog itself writes the folder field.
    bool FIsFolderChaging = false;

    QLineEdit *Edit_Title = nullptr;
    QRadioButton *Radio_List = nullptr;
    QRadioButton *Radio_Statistic = nullptr;
    TDataComboBox *Combo_Source = nullptr;
    TOVPathEdit *Edit_Folder = nullptr;
    QDateEdit *Edit_StartDate = nullptr;
    QDateEdit *Edit_StopDate = nullptr;
    QCheckBox *Check_StartTime = nullptr;
    QCheckBox *Check_StopTime = nullptr;
    TOVHMSTimePicker *Edit_StartTime = nullptr;
    TOVHMSTimePicker *Edit_StopTime = nullptr;
    QCheckBox *Check_Stat_UseFullPath = nullptr;
    QCheckBox *Check_InactivePlaylists = nullptr;
    std::array<QCheckBox *, PlayTypeBoxCount> FTypeBoxes{};
    QCheckBox *Check_Exclude = nullptr;
    QCheckBox *Check_Include = nullptr;
    QPlainTextEdit *Memo_Exclude = nullptr;
    QPlainTextEdit *Memo_Include = nullptr;
    QPushButton *Button_Ok = nullptr;
    QPushButton *Button_Cancel = nullptr;
};
