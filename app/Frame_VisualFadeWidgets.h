#pragma once
// The fade page: one fade over the level curve of its file, with play
// buttons, an editor for every mark, the fade's switches and, for a media
// item, the choice between a preset and a personal fade and the fade kept in
// the file's tags. Windows embed it: the fade dialog for a preset (create
// mode), the media property dialog for an item (item mode).
#include "app/Frame_VisualFade.h"
#include "audio/Audio_UniPlayer.h"
#include "audio/Class_Fade.h"
#include "media/Class_DataType.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class TDataComboBox;
class TShape;
class TTagData;
class TWaveFormEdit;
class TWaveFormView;

class TMedia;

class TFrameVisualFade : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Common.Frame.VisualFade";

    // Made in item mode with the device row shown. The player environment
    // is the sound system's unless a test gives its own.
    explicit TFrameVisualFade(
        QWidget *AOwner, TUniPlayerEnvironment PlayerEnvironment = TUniPlayerEnvironment::System());
    ~TFrameVisualFade() override;

    // --- the fade ---------------------------------------------------------------------
    // A copy of AFade (in item mode the fade of the attached tags when it
    // says to use them), shown with AFade's level curve.
    void SetFade(const TFade &AFade);
    // The edited fade; with UpdateAudioSamples it carries the view's curve at
    // the settings' low rate. Raises EFadeIDError for a preset name the fade
    // text cannot carry (the fade is then left as it was).
    const TFade &GetFade(bool UpdateAudioSamples);
    // The working copy as it stands, without gathering the controls.
    const TFade &Fade() const { return *FFade; }
    void UpdateFromFade();
    // The fade takes the preset of that ID.
    void SetFadeID(const QString &AFadeID);

    // --- a media item ----------------------------------------------------------------
    // Shows the fade of Media (the owner's copy of an item, which must outlive
    // the page's use of it) over its file, with its tags attached.
    void LoadFromMedia(TMedia &Media, TNotifyEvent OnTagChange = {});
    // The edited fade into Media; its mix duration follows the new fade.
    void SaveToMedia(TMedia &Media, bool UpdateAudioSamples);

    // --- the file and its tags ----------------------------------------------------------
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &AFileName);
    void SetDuration(TDurationMs ADurationMs);
    TDurationMs Duration() const;
    // TagData (not owned) stays attached until it is set again; OnTagChange
    // runs after the tags were written to the file.
    void SetTagData(TTagData *TagData, TNotifyEvent OnTagChange);
    bool HasFile() const;

    // --- modes ----------------------------------------------------------------------------
    void SetCreateMode();
    bool IsCreateMode() const { return FIsCreateMode; }
    void SetReadOnly(bool AReadOnly);
    bool ReadOnly() const { return FReadOnly; }
    void SetShowDevice(bool Value);
    void SetShowAdvanced(bool Value);
    void SetPlayerMode(bool Value);
    void SetAllowEditFades(bool Value);

    // --- actions --------------------------------------------------------------------------
    void LoadWaveForm(bool AutoLoad);
    void ClearFade(bool ClearWaveForm, bool ClearFade);
    void ClearFrame();
    void MakePersonal();
    void StartPlay();
    void Stop();
    void UpdateAccuracy();
    void UpdateFades();
    void UpdateFrame();
    // An item's fade takes the preset chosen in the combo.
    void UpdateSelectedFade();
    void UpdateVisibility();
    void UpdateWarning();
    void OnDataUpdate(TDataType DataType);
    void FixGridColumns();

    // The page's settings in the section given by its window ("." and
    // "FadeEditor" follow) of the user settings file.
    void SettingsLoad(const QString &ASection);
    void SettingsSave(const QString &ASection);
    // The last answers of the clear question.
    bool ClearFadeAnswer() const { return FClearFade; }
    bool ClearWaveFormAnswer() const { return FClearWaveForm; }

    // --- the controls' handlers -------------------------------------------------------------
    void ToolButton_PlayClick();
    void ToolButton_Play_StartClick();
    void ToolButton_Play_EndClick();
    void ToolButton_StopClick();
    void ToolButton_ReloadClick();
    void ToolButton_TrimClick();
    void ToolButton_TrimFadeClick();
    void ToolButton_ClearClick();
    void ToolButton_Tag_LoadClick();
    void ToolButton_Tag_SaveClick();
    void ToolButton_Tag_ClearClick();
    void Shape_ColorClick();
    void Button_RandomClick();
    void Combo_FadeChange();
    void Check_PersonalClick();

    // The controls, named as their language keys.
    QToolBar *ToolBar_Play = nullptr;
    QToolButton *ToolButton_Play = nullptr;
    QToolButton *ToolButton_Play_Start = nullptr;
    QToolButton *ToolButton_Play_End = nullptr;
    QToolButton *ToolButton_Stop = nullptr;
    QToolBar *ToolBar_Tag = nullptr;
    QToolButton *ToolButton_Tag_Load = nullptr;
    QToolButton *ToolButton_Tag_Save = nullptr;
    QToolButton *ToolButton_Tag_Clear = nullptr;
    QToolBar *ToolBar_Fade = nullptr;
    QToolButton *ToolButton_Reload = nullptr;
    QToolButton *ToolButton_Trim = nullptr;
    QToolButton *ToolButton_TrimFade = nullptr;
    QToolButton *ToolButton_Clear = nullptr;
    QLabel *Image_Warning = nullptr;
    QLabel *Label_MixDuration = nullptr;
    QLabel *Label_Duration = nullptr;
    TWaveFormView *WaveFormView = nullptr;

    QWidget *Panel_FadeName = nullptr;
    QLineEdit *Edit_FadeName = nullptr;
    TShape *Shape_Color = nullptr;
    QPushButton *Button_Random = nullptr;
    QWidget *Panel_Device = nullptr;
    QComboBox *Combo_Device = nullptr;
    QWidget *Panel_FadeType = nullptr;
    TDataComboBox *Combo_Fade = nullptr;
    QPushButton *Button_Fade_Edit = nullptr;
    QPushButton *Button_Fade_Add = nullptr;
    QCheckBox *Check_Personal = nullptr;
    QWidget *Panel_Fade = nullptr;
    QWidget *Panel_FadeParams = nullptr;
    QWidget *GridPanel_Trim = nullptr;
    QWidget *GridPanel_IntroOutro = nullptr;
    QWidget *GridPanel_Fades = nullptr;
    QWidget *GridPanel_Advanced = nullptr;
    QGroupBox *Group_In = nullptr;
    QGroupBox *Group_Out = nullptr;
    QGroupBox *Group_Stop = nullptr;
    QGroupBox *Group_Additional = nullptr;
    QGroupBox *Group_Autofade = nullptr;
    QCheckBox *Check_AutoLoad = nullptr;
    QCheckBox *Check_ShowStopFade = nullptr;
    QCheckBox *Check_UseTagFade = nullptr;
    QCheckBox *Check_DoNotUsePlugins = nullptr;
    QCheckBox *Check_DeleteFromDisk = nullptr;
    QCheckBox *Check_DeleteFromPlayer = nullptr;
    QCheckBox *Check_AutoFade = nullptr;

    // The mark editor of the kind; null for a kind the page has none for.
    TWaveFormEdit *Editor(TWaveMarkType Kind) const;
    const std::vector<TWaveFormEdit *> &Editors() const { return FEditors; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    class TLock;

    void CreateControls();
    QWidget *CreateToolBarRow();
    QWidget *CreateValuePanel();
    void CreateEditors();
    // "Default" and the play devices, each with the number a fade stores for it.
    void FillDevices();
    void FitEditors();
    void WatchKeys(QWidget *Root);
    bool HandleKey(const QKeyEvent &Key);
    // Runs a handler that talks to the player or the file; a failure reaches
    // the error handler instead of unwinding through the window system.
    void Safely(const std::function<void()> &Work);
    bool CheckFileExists();
    void Gather();
    TFade *SelectedPreset() const;
    void ApplyFill(const TVisualFadeFill &Fill);
    void UpdateDurationLabels(TDurationMs MixDurationMs);
    void OnFadeChanged(const TWaveMarkTypes &MarkTypes);
    void WriteTags();
    bool Locked() const { return FLockUpdates > 0; }

    std::unique_ptr<TFade> FFade;
    QString FFileName;
    bool FIsCreateMode = false;
    bool FPlayerMode = false;
    bool FReadOnly = false;
    bool FShowDevice = true;
    bool FAllowEditFades = false;
    TTagData *FTagData = nullptr;
    TNotifyEvent FOnTagChange;
    bool FClearFade = true;
    bool FClearWaveForm = true;
    int FLockUpdates = 0;
    std::vector<TWaveFormEdit *> FEditors;
};
