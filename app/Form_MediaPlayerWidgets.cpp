/*
 * Shows one media item's level curve in a modeless window and plays its file. Execute turns away
 * an item without an audio file, frees the windows already open, offers the file to the player the
 * settings may start, and only then makes a window and lets SetUp fill it. SetUp restores the
 * stored state, copies the item, takes the curve from the item or reads it from the file, and
 * plays at once if the check box is set. The windows enter and leave one shared list, through
 * which ClosePlayers and HasPlayers work. Reading a file serves events that may free the window,
 * so Execute and SetUp both watch it through a QPointer.
 */
#include "app/Form_MediaPlayerWidgets.h"

#include "app/Class_Settings.h"
#include "app/Dialog_ButtonsWidgets.h"
#include "app/Form_MediaPlayer.h"
#include "app/Form_TallyvoxWidgets.h"
#include "audio/Control_WaveFormViewWidgets.h"
#include "core/IniFiles32.h"
#include "framework/Exception_Functions.h"
#include "framework/Lang.h"
#include "framework/MessageBox_Functions.h"
#include "framework/OVDataModule.h"
#include "framework/OVListView.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// At 96 DPI.
constexpr int DefaultWidth = 600;
constexpr int DefaultHeight = 250;
constexpr int ButtonImageSize = 20;
const char StateSection[] = "MediaPlayer";
const char AutoPlayKey[] = "AutoPlay";

// The open windows, in the order they were made. A window enters in its
// constructor and leaves in its destructor, so the list never holds a freed
// one; ClosePlayers frees them, and a window left at the end goes with its
// owner.
std::vector<TFormMediaPlayer *> &Players()
{
    static std::vector<TFormMediaPlayer *> List;
    return List;
}

// Null while there are no settings; ReadState and WriteState then do nothing.
TIniFile32 *UserIni()
{
    return ::Settings ? ::Settings->IniFile_User : nullptr;
}

// The tool bar makes the button for an action itself, so it is fetched back through
// widgetForAction. Without a focus policy a click leaves the keyboard focus where it was, normally
// on the wave form view.
QToolButton *NewToolButton(QToolBar *Bar, const char *Name, const char *Image)
{
    QAction *Action = Bar->addAction(TOVDataModule::GetPng_20(QLatin1String(Image)), QString());
    auto *Button = qobject_cast<QToolButton *>(Bar->widgetForAction(Action));
    Button->setObjectName(QLatin1String(Name));
    Button->setFocusPolicy(Qt::NoFocus);
    return Button;
}

} // namespace

TFormMediaPlayer::TFormMediaPlayer(QWidget *AOwner)
    : QDialog(AOwner ? AOwner->window() : nullptr,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                  Qt::WindowStaysOnTopHint),
      FMedia(std::make_unique<TMedia>())
{
    setObjectName(QStringLiteral("FormMediaPlayer"));
    // close() therefore also frees the window, and a pointer kept from Execute is good only until
    // then.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Player"));
    // A language change puts the item's caption back over the translated one.
    CreateLanguage(this, QString::fromLatin1(LanguageSection))->OnAfterLoadLanguage =
        [this](TLanguage *) { ShowCaption(); };
    // The controls come before the translation, which needs their captions, and before the size
    // and place are set.
    CreateControls();
    TranslateFormIfPossible(this);
    SetFormSizeLimited(this, ScaleByDPI(this, DefaultWidth), ScaleByDPI(this, DefaultHeight), 1.0,
                       false);
    CenterFormOnOwner(this, AOwner);
    // Last: a window whose making failed never enters the list.
    Players().push_back(this);
}

// The child widgets are freed only later, by the base class, so the state can still be read from
// them and the view can still be stopped here. Since the state is written here, it is kept however
// the window ends: by its button, by ClosePlayers or with its owner.
TFormMediaPlayer::~TFormMediaPlayer()
{
    WriteState();
    WaveFormView->Stop();
    auto &List = Players();
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

void TFormMediaPlayer::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    ToolBar_Buttons = new QToolBar(this);
    ToolBar_Buttons->setObjectName(QStringLiteral("ToolBar_Buttons"));
    ToolBar_Buttons->setIconSize(
        QSize(ScaleByDPI(this, ButtonImageSize), ScaleByDPI(this, ButtonImageSize)));
    ToolBar_Buttons->setMovable(false);
    ToolButton_Play = NewToolButton(ToolBar_Buttons, "ToolButton_Play", "play");
    ToolButton_Play->setToolTip(QStringLiteral("Play from the start of the file\n[ Space ]"));
    ToolButton_Stop = NewToolButton(ToolBar_Buttons, "ToolButton_Stop", "stop_black");
    ToolButton_Stop->setToolTip(QStringLiteral("Stop\n[ Shift + Space ]"));
    Layout->addWidget(ToolBar_Buttons);

    WaveFormView = new TWaveFormView(this);
    WaveFormView->setObjectName(QStringLiteral("WaveFormView"));
    WaveFormView->SetViewOptions({TWaveFormOption::wfoDBScale, TWaveFormOption::wfoProgressBar,
                                  TWaveFormOption::wfoPositionLabel,
                                  TWaveFormOption::wfoPositionMark});
    WaveFormView->SetSingleClickPositionChange(true);
    WaveFormView->OnAfterReadFile = [this](QObject *Sender) { WaveFormViewAfterReadFile(Sender); };
    Layout->addWidget(WaveFormView, 1);

    Panel_Buttons = new QWidget(this);
    Panel_Buttons->setObjectName(QStringLiteral("Panel_Buttons"));
    auto *Buttons = new QHBoxLayout(Panel_Buttons);
    Buttons->setContentsMargins(0, 0, 0, 0);
    Check_AutoPlay = NewNamedCheck(Panel_Buttons, "Check_AutoPlay", "Play automatically");
    // The default when there is no settings file: ReadState then returns before it touches the
    // box.
    Check_AutoPlay->setChecked(true);
    Button_Cancel = NewDialogButton(Panel_Buttons, "Button_Cancel", "Close");
    Buttons->addWidget(Check_AutoPlay);
    Buttons->addStretch(1);
    Buttons->addWidget(Button_Cancel);
    Layout->addWidget(Panel_Buttons);

    // A click is the user's: a failure goes to the error handler, not up
    // through the event loop.
    connect(ToolButton_Play, &QToolButton::clicked, this, [this] {
        try {
            ToolButton_PlayClick();
        } catch (...) {
            TExceptionUtil::HandleException(this, std::current_exception());
        }
    });
    connect(ToolButton_Stop, &QToolButton::clicked, this, &TFormMediaPlayer::ToolButton_StopClick);
    connect(Button_Cancel, &QPushButton::clicked, this, &TFormMediaPlayer::Button_CancelClick);
    // The two tool buttons refuse the focus, so the view keeps it until the user moves to the
    // check box or the Close button.
    WaveFormView->setFocus();
}

TFormMediaPlayer *TFormMediaPlayer::Execute(QWidget *AOwner, TMedia &AMedia,
                                            const TNotifyEvent &AFileLoaded)
{
    // An item also "exists" through its text file or as a stream; the
    // preview needs the audio file itself.
    if (!AMedia.MediaExists() || MediaPlayerFile(AMedia).isEmpty()) {
        TMessageBox::Error(AOwner, MediaPlayerMissingFileText(AMedia));
        return nullptr;
    }
    // Comes before the settings are asked, so a file handed to an external player also ends a
    // preview still open. A missing file has returned above and leaves that preview alone.
    ClosePlayers();
    if (const TCommonSettingsMedia *Settings = MediaSettings();
        Settings && Settings->Execute_MediaPlayer(MediaPlayerFile(AMedia)))
        return nullptr;
    // Events served in SetUp may free the window, for instance through ClosePlayers. The pointer
    // is then null, and the delete in the handler below does nothing instead of freeing it twice.
    QPointer<TFormMediaPlayer> Form = new TFormMediaPlayer(AOwner);
    // Set before SetUp, because AFileLoaded may be called from there and may ask for
    // OriginalMedia().
    Form->FOriginalMedia = &AMedia;
    try {
        // False means the window is already gone, so there is nothing left to free.
        if (!Form->SetUp(AOwner, AMedia, AFileLoaded))
            return nullptr;
    } catch (...) {
        delete Form.data();
        throw;
    }
    return Form;
}

bool TFormMediaPlayer::SetUp(QWidget *AOwner, const TMedia &AMedia, const TNotifyEvent &AFileLoaded)
{
    // Lives on the stack, not in the window, so it can still be asked after the window has been
    // freed.
    const QPointer<TFormMediaPlayer> Self(this);
    ReadState(AOwner);
    FMedia->Assign(AMedia);
    WaveFormView->SetFileName(MediaPlayerFile(*FMedia));
    // Must be set before the file is read: WaveFormViewAfterReadFile passes the view's report on
    // only if a callback is there.
    FOnFileLoaded = AFileLoaded;
    if (FMedia->Fade.AudioSamples.IsEmpty()) {
        const TCommonSettingsMedia *Settings = MediaSettings();
        // Events are served while the file is read: the window may be closed.
        WaveFormView->ReloadFromFile(Settings ? Settings->Mode_SamplesPerSecondHigh()
                                              : WaveFormView->SamplesPerSec());
        // No member may be touched once this is null; even ShowCaption would work on freed memory.
        if (!Self)
            return false;
    } else {
        // Nothing is read from the file on this path, so the view gets the duration from the item
        // along with the samples.
        WaveFormView->SetAudioSamples(FMedia->Fade.AudioSamples);
        WaveFormView->SetFileDurationMs(FMedia->GetDurationMs());
    }
    ShowCaption();
    if (Check_AutoPlay->isChecked())
        ToolButton_PlayClick();
    // Comes after the start of playing: if that raises, Execute frees a window that was never
    // shown.
    show();
    return true;
}

// Also runs from the language hook, possibly before SetUp has copied an item. With no file name
// the translated title stays.
void TFormMediaPlayer::ShowCaption()
{
    if (FMedia && !FMedia->FileName().isEmpty())
        setWindowTitle(MediaPlayerCaption(*FMedia));
}

// Deletes directly instead of calling close(), which would only schedule the deletion: the list
// would not shrink and the loop would not end. With two windows the list goes from 2 to 1 to 0,
// the newest first.
void TFormMediaPlayer::ClosePlayers()
{
    // Each window takes itself out of the list as it goes.
    while (!Players().empty())
        delete Players().back();
}

bool TFormMediaPlayer::HasPlayers()
{
    return !Players().empty();
}

TAudioSamples TFormMediaPlayer::AudioSamples() const
{
    return WaveFormView->AudioSamples();
}

// Without a settings file the window keeps the size and place from the constructor. It must run
// before SetUp looks at Check_AutoPlay.
void TFormMediaPlayer::ReadState(QWidget *AOwner)
{
    TIniFile32 *Ini = UserIni();
    if (!Ini)
        return;
    const QString Section = QString::fromLatin1(StateSection);
    Ini->StateRead(Section, this, {TStateOption::soAll}, Panel_Buttons, AOwner);
    Ini->StateRead(Section, this, {TStateOption::soPosition});
    Ini->CheckRead(Section, QString::fromLatin1(AutoPlayKey), Check_AutoPlay);
}

void TFormMediaPlayer::WriteState()
{
    TIniFile32 *Ini = UserIni();
    if (!Ini)
        return;
    const QString Section = QString::fromLatin1(StateSection);
    Ini->StateWrite(Section, this, {TStateOption::soAll}, Panel_Buttons);
    Ini->CheckWrite(Section, QString::fromLatin1(AutoPlayKey), Check_AutoPlay);
}

// The player is set up again at each start, so settings changed while the window is open count
// from the next one. Failures are left to the caller: the click handler reports them, and SetUp
// passes them up to Execute.
void TFormMediaPlayer::ToolButton_PlayClick()
{
    if (const TCommonSettingsMedia *Settings = MediaSettings())
        SetupPreviewPlayer(WaveFormView->UniPlayer(), *Settings);
    // The view's own fade, never the item's: the preview is the whole file
    // at full level.
    WaveFormView->Play(-1);
}

void TFormMediaPlayer::ToolButton_StopClick()
{
    WaveFormView->Stop();
}

// The constructor makes the window modeless, so close() is the usual way and frees it; reject() is
// for a window made modal from outside.
void TFormMediaPlayer::Button_CancelClick()
{
    if (isModal())
        reject();
    else
        close();
}

void TFormMediaPlayer::keyPressEvent(QKeyEvent *Event)
{
    // Plain Escape takes the same way as the Close button instead of the base class's own
    // handling.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        Button_CancelClick();
        return;
    }
    QDialog::keyPressEvent(Event);
}

// The callback gets the window instead of the view, so it can ask for AudioSamples() or
// OriginalMedia(). BindPreviewPlayer passes no callback, and then nothing happens here.
void TFormMediaPlayer::WaveFormViewAfterReadFile(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (FOnFileLoaded)
        FOnFileLoaded(this);
}

void BindPreviewPlayer(TTallyvoxForm &MainForm)
{
    // The hook keeps a reference to MainForm, so UnbindPreviewPlayer has to run before the form is
    // destroyed.
    TallyvoxFormHooks().Preview = [&MainForm](TMedia &Media) {
        try {
            TFormMediaPlayer::Execute(MainForm.ListView_Media, Media, {});
        } catch (...) {
            TExceptionUtil::HandleException(&MainForm, std::current_exception());
        }
    };
}

void UnbindPreviewPlayer()
{
    TFormMediaPlayer::ClosePlayers();
    TallyvoxFormHooks().Preview = {};
}
