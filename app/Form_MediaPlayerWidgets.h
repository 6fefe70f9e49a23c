#pragma once
// The preview window: one media item's level curve and its file played from
// the start through the view's own player. Only one is open at a time; it is
// modeless, stays on top and frees itself when closed.
#include "audio/Audio_Sample.h"
#include "core/Type_Functions.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QPushButton;
class QToolBar;
class QToolButton;
class TMedia;
class TWaveFormView;

class TFormMediaPlayer : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Common.SoundPlayer";

    explicit TFormMediaPlayer(QWidget *AOwner);
    ~TFormMediaPlayer() override;

    // Opens the window for a copy of AMedia over AOwner after closing every
    // other one. Null when the file is missing (an error box says so), or when
    // the settings hand it to an external player. AFileLoaded is called once
    // the view has read the level curve from the file. A failure while the
    // window is set up closes it and raises.
    static TFormMediaPlayer *Execute(QWidget *AOwner, TMedia &AMedia,
                                     const TNotifyEvent &AFileLoaded);
    // Frees every open window.
    static void ClosePlayers();
    static bool HasPlayers();

    TAudioSamples AudioSamples() const;
    const TMedia &Media() const { return *FMedia; }
    // The caller's item: only remembered, never read or changed (it may be
    // gone while the window is open).
    const TMedia *OriginalMedia() const { return FOriginalMedia; }

    // Plays the whole file from its start at full level; a failure raises.
    void ToolButton_PlayClick();
    void ToolButton_StopClick();
    void Button_CancelClick();

protected:
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void CreateControls();
    void ReadState(QWidget *AOwner);
    void WriteState();
    // Steps that may fail or serve events; false when the window was closed meanwhile.
    bool SetUp(QWidget *AOwner, const TMedia &AMedia, const TNotifyEvent &AFileLoaded);
    void WaveFormViewAfterReadFile(QObject *Sender);

    std::unique_ptr<TMedia> FMedia;
    const TMedia *FOriginalMedia = nullptr;
    TNotifyEvent FOnFileLoaded;

public:
    QToolBar *ToolBar_Buttons = nullptr;
    QToolButton *ToolButton_Play = nullptr;
    QToolButton *ToolButton_Stop = nullptr;
    TWaveFormView *WaveFormView = nullptr;
    QWidget *Panel_Buttons = nullptr;
    QCheckBox *Check_AutoPlay = nullptr;
    QPushButton *Button_Cancel = nullptr;
};

class TTallyvoxForm;

// The main window's headphones open the preview window over its media list;
// a failure goes to the error handler. Unbinding frees the open windows and
// empties the hook.
void BindPreviewPlayer(TTallyvoxForm &MainForm);
void UnbindPreviewPlayer();
