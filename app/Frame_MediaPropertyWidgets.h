#pragma once
// The media property page: one media item on three tabs, its file and
// descriptive fields with the file's technical information, the tags of the
// audio file, and playback with the item's fade. The page edits a copy of the
// item; only its tag buttons write to the file.
#include "app/Frame_MediaProperty.h"
#include "core/Type_Functions.h"
#include "media/Class_DataType.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TOVFullTimePicker;
class TFrameVisualFade;
class TOVPathEdit;

class TFrameMediaProperty : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Common.MediaProperty";

    explicit TFrameMediaProperty(QWidget *AOwner);
    ~TFrameMediaProperty() override;

    // Works on a copy of AMedia from now on: fills the controls and reads the
    // file again.
    void SetMedia(const TMedia &AMedia);
    // With UpdateFromFrame the controls are gathered into the copy first.
    TMedia &GetMedia(bool UpdateFromFrame);
    void SetReadOnly(bool AReadOnly);
    bool ReadOnly() const { return FReadOnly; }
    void SetVisiblePages(TMediaPropertyPages AVisiblePages);
    TMediaPropertyPages VisiblePages() const { return FVisiblePages; }
    // Selects the playback tab, when it shows, and starts playing.
    void StartPlay();
    // Shows the missing-file warning when the item's file is missing;
    // answers whether it exists.
    bool CheckMediaExists();
    void SettingsLoad(const QString &Section);
    void SettingsSave(const QString &Section);
    void UpdateControlsVisibility();
    void UpdateFrame();
    void UpdateTimeEditors();
    void OnDataUpdate(TDataType DataType);

    // --- the fade page ---------------------------------------------------------------
    // The level curve the page holds (what Cancel after playing hands back).
    TAudioSamples LevelCurve();
    // Resets the fade page's view, which stops playback.
    void ClearFadeView();
    // The fade page's reload button (F5 of the dialog).
    void ReloadWaveForm();

    // --- event handlers --------------------------------------------------------------
    void Button_Main_GetTimeClick();
    void Button_Main_ViewTextFileClick();
    void Button_Tag_LoadClick();
    void Button_Tag_SaveClick();
    void Button_Tag_ClearClick();
    void Edit_Main_DurationChange();
    void Edit_Main_FileNameChange();

    TNotifyEvent OnChangeMedia;

    QLabel *Label_FileNotExist = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *Sheet_Main = nullptr;
    TOVPathEdit *Edit_Main_FileName = nullptr;
    TOVPathEdit *Edit_Main_TextFile = nullptr;
    QPushButton *Button_Main_ViewTextFile = nullptr;
    QWidget *Panel_Main_Duration = nullptr;
    TOVFullTimePicker *Edit_Main_Duration = nullptr;
    QPushButton *Button_Main_GetTime = nullptr;
    QCheckBox *Check_Main_UseDuration = nullptr;
    QComboBox *Combo_Main_Mark = nullptr;
    QLineEdit *Edit_Main_DBID = nullptr;
    QLineEdit *Edit_Main_Title = nullptr;
    QLineEdit *Edit_Main_CDLabel = nullptr;
    QWidget *Sheet_Tag = nullptr;
    QTabWidget *PageControl_Tag = nullptr;
    QLabel *Label_NoTag = nullptr;
    QWidget *Panel_TagButtons = nullptr;
    QPushButton *Button_Tag_Load = nullptr;
    QPushButton *Button_Tag_Save = nullptr;
    QPushButton *Button_Tag_Clear = nullptr;
    QWidget *Sheet_Fade = nullptr;
    QWidget *Panel_Sheet_Fade = nullptr;
    TFrameVisualFade *FrameFade = nullptr;

    // The edit of a descriptive field or of the technical information by name
    // ("Edit_Main_Artist", "Edit_Info_FileSize").
    QLineEdit *Edit(const QString &Name) const;

private:
    void CreateControls();
    QWidget *CreateMainSheet();
    QWidget *CreateTagSheet();
    QWidget *CreateFadeSheet();
    void FillMarks();
    void CreateTagPages();
    void FillControls();
    void FillInfo();
    void FillTags();
    void GatherControls();
    // After SetMedia and a new file name.
    void ReadMediaInfo();
    // After a new file name and the tag buttons.
    void RefreshFromFile();
    // Runs a tag write; its failure goes to the error handler, and the page
    // shows the file as it is afterwards.
    void WriteTags(const std::function<void()> &Write);

    std::unique_ptr<TMedia> FMedia;
    TMediaPropertyPages FVisiblePages = AllMediaPropertyPages();
    bool FReadOnly = false;
    bool IsFillingForm = false;
    // The tag page to show once the tag pages are built.
    int FTagPageIndex = 0;
};
