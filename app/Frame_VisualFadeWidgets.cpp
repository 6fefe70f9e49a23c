/*
 * Keeps one working fade, FFade, in step with the controls and the waveform view that show it.
 * Gather reads controls and view into FFade; UpdateFromFade runs the other way, working out a fill
 * that ApplyFill writes to controls and view. A change made in the view comes back through
 * OnFadeChanged, which gathers and then refreshes, while the count in FLockUpdates stops a refresh
 * from setting off another. Mode flags, file name and attached tags meet in UpdateVisibility,
 * which sets what is shown and enabled. For a media item the file name, duration and tags have to
 * be set before the fade, as LoadFromMedia does.
 */
#include "app/Frame_VisualFadeWidgets.h"

#include "app/Class_Settings.h"
#include "audio/Control_WaveFormViewWidgets.h"
#include "core/Color_Functions.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "core/Time_Functions.h"
#include "framework/ComboHelper.h"
#include "framework/DataComboBox.h"
#include "framework/Exception_Functions.h"
#include "framework/Lang.h"
#include "framework/MessageBox_Functions.h"
#include "framework/Shape.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_CommonData.h"
#include "media/Class_Media.h"
#include "tags/Class_TagData.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using enum TWaveMarkType;

// Raises the page's lock for the life of the object: the change handlers
// then leave the fade alone while the page sets its own controls.
class TFrameVisualFade::TLock
{
public:
    // A count, not a flag, because locks nest: the constructor raises it to 1, UpdateAccuracy
    // inside it to 2 and back to 1, so the page is still locked afterwards.
    explicit TLock(TFrameVisualFade &Frame) : FFrame(Frame) { ++FFrame.FLockUpdates; }
    ~TLock() { --FFrame.FLockUpdates; }
    // A copy would lower the count a second time without having raised it.
    TLock(const TLock &) = delete;
    TLock &operator=(const TLock &) = delete;

private:
    TFrameVisualFade &FFrame;
};

namespace {

TIniFile32 *UserIni()
{
    // Null while there is no settings object; SettingsLoad and SettingsSave then do nothing.
    return ::Settings ? ::Settings->IniFile_User : nullptr;
}

const TCommonSettingsMedia *PlaySettings()
{
    // Callers test the result for null and go on with fixed sample rates or leave the player as it
    // is.
    return MediaSettings();
}

TFadeIDList *PresetList()
{
    return FadeHooks::Presets();
}

// The preset an item follows when the list has none to offer.
TFade &BlankPreset()
{
    // One object shared by the pages and alive until the program ends, so the pointer
    // SelectedPreset returns does not dangle. Whatever is written through it is seen by the next
    // user of it.
    static TFade Blank;
    return Blank;
}

// Whether the editor shows another value than the view holds at the editor's
// precision: only then has the user typed something. Writing every editor
// back would round the fade's finer values to the editing accuracy.
bool EditorDiffersFromView(const TWaveFormEdit &Edit, TWaveFormView &View)
{
    const TWaveMarkType Kind = Edit.MarkType();
    double Seconds = 0;
    // A mark lives either in the simple fade or among the extra marks. A kind found in neither has
    // nothing to compare with and counts as unchanged, so its editor is not written back.
    if (TSimpleFade::Contains(TWaveMarkTypes{Kind}))
        Seconds = View.SimpleFade().GetValueSec(Kind);
    else if (View.ExtraMarks().IsValid(TWaveMarkTypes{Kind}))
        Seconds = View.ExtraMarks().GetDoubleValue(Kind);
    else
        return false;
    // Both values are compared as whole steps of the editor's last digit. With two digits the
    // scale is 100: a view value of 1.23456 and an editor showing 1.23 both give 123, no change;
    // typing 1.24 gives 124 and is written.
    const double Scale = std::pow(10.0, Edit.DecimalDigits());
    return std::llround(Seconds * Scale) != std::llround(Edit.Value() * Scale);
}

// The page's shortcuts; the tag ones act only while their button is enabled.
struct TPageKey
{
    int Key;
    bool Ctrl;
    void (TFrameVisualFade::*Action)();
    // A pointer to the member, not to a button, since the table exists before a page has made its
    // buttons. Null means the key needs no enabled button.
    QToolButton *TFrameVisualFade::*Gate;
};

// HandleKey stops at the first row that matches, so a key and Ctrl pair should appear once. Two
// pairs may share an action, as F5 and Ctrl+W do for reloading.
const TPageKey PageKeys[] = {
    {Qt::Key_F5, false, &TFrameVisualFade::ToolButton_ReloadClick, nullptr},
    {Qt::Key_Space, true, &TFrameVisualFade::ToolButton_PlayClick, nullptr},
    {Qt::Key_D, true, &TFrameVisualFade::ToolButton_Tag_ClearClick,
     &TFrameVisualFade::ToolButton_Tag_Clear},
    {Qt::Key_F, true, &TFrameVisualFade::ToolButton_TrimFadeClick, nullptr},
    {Qt::Key_L, true, &TFrameVisualFade::ToolButton_Tag_LoadClick,
     &TFrameVisualFade::ToolButton_Tag_Load},
    {Qt::Key_S, true, &TFrameVisualFade::ToolButton_Tag_SaveClick,
     &TFrameVisualFade::ToolButton_Tag_Save},
    {Qt::Key_T, true, &TFrameVisualFade::ToolButton_TrimClick, nullptr},
    {Qt::Key_W, true, &TFrameVisualFade::ToolButton_ReloadClick, nullptr},
    {Qt::Key_X, true, &TFrameVisualFade::ToolButton_ClearClick, nullptr},
};

} // namespace

TFrameVisualFade::TFrameVisualFade(QWidget *AOwner, TUniPlayerEnvironment PlayerEnvironment)
    : QWidget(AOwner), FFade(std::make_unique<TFade>())
{
    // Held to the end of the constructor: filling the combos and setting values can raise change
    // signals while the page is only half built.
    TLock Lock(*this);
    setObjectName(QStringLiteral("FrameVisualFade"));
    setProperty("HelpKeyword", QStringLiteral("Common.Frame.MediaProperty.Play"));
    WaveFormView = new TWaveFormView(this, std::move(PlayerEnvironment));
    WaveFormView->setObjectName(QStringLiteral("WaveFormView"));
    CreateLanguage(this, QString::fromLatin1(LanguageSection));
    CreateControls();
    TranslateFormIfPossible(this);
    FitEditors();
    // Has to follow CreateControls, because the key filter is put only on children that exist at
    // this moment.
    WatchKeys(this);

    if (TFadeIDList *Presets = PresetList())
        Combo_Fade->SetData(Presets, {});
    WaveFormView->SetPaintOnLoad(true);
    WaveFormView->SetFileDurationMs(0);
    // The callback captures this page, so the destructor takes it away again before the view goes.
    WaveFormView->OnFadeChanged = [this](QObject *, const TWaveMarkTypes &Kinds) {
        OnFadeChanged(Kinds);
    };
    FillDevices();
    FixGridColumns();
    Image_Warning->hide();
    GridPanel_Advanced->hide();
    UpdateAccuracy();
    // Comes last because it reads check boxes and touches panels, editors and the layout, which
    // must exist by now.
    UpdateVisibility();
}

void TFrameVisualFade::FillDevices()
{
    // "Default" once: the device list's own default entry (the one without
    // an identifier) is that same choice. Each item keeps the number a fade
    // stores for it, its place in the list that follows "Default".
    Combo_Device->addItem(Hooks::GetVar(QStringLiteral("Default")), 0);
    // Without settings "Default" stays the only choice.
    const TCommonSettingsMedia *Settings = PlaySettings();
    if (!Settings)
        return;
    const TMixerDevices &Devices = Settings->Devices_Play();
    // Stored numbers start at 1 because 0 means "Default". If entry 0 has no identifier and entry
    // 1 has one, the latter gets number 2 but sits in combo row 1. Rows and numbers can therefore
    // differ, and a device has to be looked up with findData, not by row.
    for (int I = 0; I < Devices.Count(); ++I)
        if (!Devices.Items(I)->ID.isEmpty())
            Combo_Device->addItem(Devices.Items(I)->GetCaption(), I + 1);
    TComboHelper::Prepare(Combo_Device, 0, 30);
}

// The view is a child widget and is deleted by the QWidget destructor, after FFade and the other
// members are gone. Its callback is cut first so that nothing ResetData or the later deletion does
// can reach this page.
TFrameVisualFade::~TFrameVisualFade()
{
    // The view closes its player and drops a read that still runs.
    WaveFormView->OnFadeChanged = nullptr;
    WaveFormView->ResetData();
}

// --- keys ----------------------------------------------------------------------------------

void TFrameVisualFade::WatchKeys(QWidget *Root)
{
    Root->installEventFilter(this);
    for (QWidget *Child : Root->findChildren<QWidget *>())
        Child->installEventFilter(this);
}

bool TFrameVisualFade::eventFilter(QObject *Watched, QEvent *Event)
{
    // Returning true keeps the key from the watched control, so Ctrl+X pressed in a text editor
    // runs the page's clear action instead of cutting text.
    if (Event->type() == QEvent::KeyPress && HandleKey(*static_cast<QKeyEvent *>(Event)))
        return true;
    return QWidget::eventFilter(Watched, Event);
}

bool TFrameVisualFade::HandleKey(const QKeyEvent &Key)
{
    // Only these four modifiers count, so the keypad flag does not spoil a match. The comparison
    // below is exact: Ctrl+Shift+S does not save the tags.
    const Qt::KeyboardModifiers Mods = Key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    for (const TPageKey &Page : PageKeys) {
        if (Key.key() != Page.Key ||
            Mods != (Page.Ctrl ? Qt::KeyboardModifiers(Qt::ControlModifier) : Qt::NoModifier))
            continue;
        // A read-only page hides its tag bar: its keys write no file either.
        if (!Page.Gate || (!FReadOnly && (this->*Page.Gate)->isEnabled()))
            (this->*Page.Action)();
        // A known key counts as handled even when its button is disabled or the page is read-only;
        // it does not fall through to the focused control.
        return true;
    }
    return false;
}

// An exception ends Work at the failing step, but the caller goes on after Safely returns. What
// must happen only on success belongs inside Work, and what must happen either way belongs after
// the call.
void TFrameVisualFade::Safely(const std::function<void()> &Work)
{
    try {
        Work();
    } catch (...) {
        ExceptionUtil().Show(this, std::current_exception(), true);
    }
}

// --- the fade --------------------------------------------------------------------------------

TFade *TFrameVisualFade::SelectedPreset() const
{
    // The cast gives null when nothing is chosen, and the choice then falls to the list's default
    // and last to the blank preset. The result is never null, which UpdateSelectedFade relies on
    // when it dereferences it.
    if (auto *Chosen = dynamic_cast<TFade *>(Combo_Fade->SelectedData()))
        return Chosen;
    TFadeIDList *Presets = PresetList();
    TFade *Default = Presets ? Presets->DefaultFade() : nullptr;
    return Default ? Default : &BlankPreset();
}

// Takes a snapshot of the page and leaves it to GatherVisualFade what of it enters FFade. Marks
// come from the view, not from the editors, so text typed but not yet passed to the view is missed
// unless GetFade has written it there first.
void TFrameVisualFade::Gather()
{
    TVisualFadeControls C;
    C.IsCreateMode = FIsCreateMode;
    C.Preset = SelectedPreset();
    C.Personal = Check_Personal->isChecked();
    C.ViewExtraMarks = &WaveFormView->ExtraMarks();
    C.ViewSimple = WaveFormView->SimpleFade();
    C.NameReadOnly = Edit_FadeName->isReadOnly();
    C.Name = Edit_FadeName->text();
    C.ShapeColor = GetShapeColor(Shape_Color);
    C.UseTagFade = Check_UseTagFade->isChecked();
    C.DoNotUsePlugins = Check_DoNotUsePlugins->isChecked();
    C.DeleteFromDisk = Check_DeleteFromDisk->isChecked();
    C.DeleteFromPlayer = Check_DeleteFromPlayer->isChecked();
    // A stored number that this computer lists no device for (another
    // station's, or the list's own default) stays while "Default" is chosen.
    const int Chosen = Combo_Device->currentData().toInt();
    const int Stored = FFade->Simple.DeviceIndex;
    // With devices 0, 2 and 3 listed, a stored 5 shows as "Default" and findData(5) gives -1, so 5
    // is kept. A stored 2 is listed, so "Default" was a real choice and 0 is taken.
    C.DeviceIndex = Chosen == 0 && Combo_Device->findData(Stored) < 0 ? Stored : Chosen;
    C.UseAutoFade = Check_AutoFade->isChecked();
    GatherVisualFade(*FFade, C);
}

void TFrameVisualFade::UpdateFromFade()
{
    // Playback on this page goes to the headphones device of the settings, not to the device
    // chosen for the fade in Combo_Device.
    if (const TCommonSettingsMedia *Settings = PlaySettings())
        WaveFormView->UniPlayer().SetDevice(Settings->Device_Play(TMixerDeviceID::midHeadphones));
    // ApplyFill changes the controls one after another. Without the lock their handlers would
    // gather a half-filled page and overwrite FFade with it.
    TLock Lock(*this);
    // The fill is complete before a control is touched. It uses the view's file duration, so that
    // has to be set before the fade for the mix duration to be right.
    const TVisualFadeFill Fill =
        FillVisualFade(*FFade, FIsCreateMode, Hooks::GetVar(QStringLiteral("Default")),
                       WaveFormView->FileDurationMs());
    ApplyFill(Fill);
}

// Expects the caller to hold the lock, as UpdateFromFade does.
void TFrameVisualFade::ApplyFill(const TVisualFadeFill &Fill)
{
    Check_Personal->setChecked(Fill.Personal);
    Check_UseTagFade->setChecked(Fill.UseTagFade);
    Check_DoNotUsePlugins->setChecked(Fill.DoNotUsePlugins);
    Check_DeleteFromDisk->setChecked(Fill.DeleteFromDisk);
    Check_DeleteFromPlayer->setChecked(Fill.DeleteFromPlayer);
    Check_AutoFade->setChecked(Fill.UseAutoFade);
    // findData gives -1 for a number not listed here, and max turns that into row 0, "Default".
    // Gather then keeps the stored number.
    Combo_Device->setCurrentIndex(std::max(0, Combo_Device->findData(Fill.DeviceIndex)));

    WaveFormView->SetSimpleFade(FFade->Simple);
    WaveFormView->ExtraMarks().AssignValues(FFade->ExtraMarks);
    // The editors show what the view holds, so they are refreshed only after both groups of marks
    // are in it.
    WaveFormView->UpdateEditors();

    if (FIsCreateMode) {
        Edit_FadeName->setReadOnly(Fill.NameReadOnly);
        Edit_FadeName->setText(Fill.Name);
        // The fixed name shows on the button face, an editable one on the window colour.
        QPalette Palette;
        if (Fill.NameReadOnly)
            Palette.setColor(QPalette::Base, palette().color(QPalette::Button));
        Edit_FadeName->setPalette(Palette);
        SetShapeColor(Shape_Color, Fill.ShapeColor);
    } else
        Combo_Fade->SetSelectedDataID(Fill.PresetID);
    UpdateDurationLabels(Fill.MixDurationMs);
    WaveFormView->DelayedRepaint(true);
}

void TFrameVisualFade::UpdateDurationLabels(TDurationMs MixDurationMs)
{
    const TTimeAccuracy Accuracy = TimeUtil().AccuracyEdit;
    Label_Duration->setText(TimeUtil().MSecToStr(WaveFormView->FileDurationMs(), Accuracy));
    Label_MixDuration->setText(TimeUtil().MSecToStr(MixDurationMs, Accuracy));
}

void TFrameVisualFade::SetFade(const TFade &AFade)
{
    // Assigned first, because the test below reads UseTagFade from the new fade, not from the one
    // shown before.
    FFade->Assign(AFade);
    // A preset being edited in create mode never takes values from tags. For an item the tags must
    // already be attached when this runs.
    if (!FIsCreateMode && FFade->Simple.UseTagFade && FTagData && FTagData->HasFade)
        FFade->AssignFade(FTagData->Fade());
    UpdateFromFade();
    WaveFormView->SetAudioSamples(AFade.AudioSamples);
}

const TFade &TFrameVisualFade::GetFade(bool UpdateAudioSamples)
{
    // Typed values travel from editor to view to FFade, so this has to run before Gather. The
    // reference returned at the end is the page's own FFade: later edits change it, and it is gone
    // with the page.
    for (TWaveFormEdit *Edit : FEditors)
        if (EditorDiffersFromView(*Edit, *WaveFormView))
            Edit->WriteToView();
    Gather();
    if (UpdateAudioSamples) {
        const int Rate = PlaySettings() ? PlaySettings()->Mode_SamplesPerSecondLow() : 100;
        WaveFormView->AudioSamples().ResampleTo(FFade->AudioSamples, Rate);
    }
    return *FFade;
}

void TFrameVisualFade::SetFadeID(const QString &AFadeID)
{
    FFade->AssignFadeID(AFadeID);
    UpdateFromFade();
}

void TFrameVisualFade::MakePersonal()
{
    // Under the lock the page is only showing a fade; ticking the box then would turn an item that
    // follows its preset into a personal one.
    if (FIsCreateMode || Locked())
        return;
    // If this tick calls Check_PersonalClick, nothing more happens there, since that handler acts
    // only on an unticked box.
    Check_Personal->setChecked(true);
}

void TFrameVisualFade::UpdateSelectedFade()
{
    if (FIsCreateMode)
        return;
    // UpdateFromFade below refills the controls from FFade, so switches changed since the last
    // gathering would be lost without this.
    Gather();
    const TFade *Preset = SelectedPreset();
    FFade->SetID(Preset->ID());
    FFade->AssignFade(*Preset);
    UpdateFromFade();
}

void TFrameVisualFade::Combo_FadeChange()
{
    // ApplyFill selects the preset in this combo under the lock; without the test, showing a fade
    // would load the preset over it.
    if (!Locked())
        UpdateSelectedFade();
}

void TFrameVisualFade::Check_PersonalClick()
{
    // Ticking the box changes no value: the personal fade starts from what is shown. Unticking it
    // drops the personal values and takes the chosen preset again.
    if (!Locked() && !Check_Personal->isChecked())
        UpdateSelectedFade();
}

void TFrameVisualFade::OnFadeChanged(const TWaveMarkTypes &MarkTypes)
{
    // Must precede Gather, which reads the Personal box; otherwise the item would be gathered as
    // still following its preset. Marks outside the simple fade do not make an item personal.
    if (TSimpleFade::Contains(MarkTypes))
        MakePersonal();
    Gather();
    UpdateDurationLabels(FFade->GetMixDurationMs(WaveFormView->FileDurationMs()));
    // A change reported while the lock is up comes from the page's own update, so refreshing again
    // would run in a circle. The duration labels are brought up to date in both cases.
    if (!Locked())
        UpdateFromFade();
}

void TFrameVisualFade::UpdateFades()
{
    // Refilling the combo can move its selection, and Combo_FadeChange would then replace the fade
    // being edited with a preset.
    TLock Lock(*this);
    Combo_Fade->UpdateData(-1);
}

void TFrameVisualFade::UpdateFrame()
{
    UpdateFades();
    WaveFormView->DelayedRepaint(true);
    WaveFormView->update();
}

void TFrameVisualFade::OnDataUpdate(TDataType DataType)
{
    if (DataType == TDataType::dtFade)
        UpdateFades();
}

void TFrameVisualFade::UpdateAccuracy()
{
    TLock Lock(*this);
    const TTimeAccuracy Accuracy = TimeUtil().AccuracyEdit;
    WaveFormView->SetAccuracy(Accuracy);
    // The volume marks are left out because the accuracy set here is one for times.
    for (TWaveFormEdit *Edit : FEditors)
        if (!TWaveMarkTypes{wmVolume, wmInVolume, wmOutVolume, wmStopVolume, wmAutoVolume}.Contains(
                Edit->MarkType()))
            Edit->SetAccuracy(Accuracy);
}

// --- a media item ----------------------------------------------------------------------------

void TFrameVisualFade::LoadFromMedia(TMedia &Media, TNotifyEvent OnTagChange)
{
    // The order matters. SetTagData asks whether the tags can be written to FFileName, so the name
    // comes first. SetFade needs the duration for the mix length and the tags for a fade that says
    // to use them, so it comes last.
    SetFileName(Media.FileName());
    SetDuration(Media.GetDurationMs());
    // The page keeps this address, which points into Media itself.
    SetTagData(&Media.TagData, std::move(OnTagChange));
    SetFade(Media.Fade);
}

void TFrameVisualFade::SaveToMedia(TMedia &Media, bool UpdateAudioSamples)
{
    // Gathering can raise an error for a bad name; done first, it leaves Media untouched in that
    // case.
    const TFade &Edited = GetFade(UpdateAudioSamples);
    Media.ClearMixDuration();
    Media.AssignFade(Edited);
}

// --- the file ----------------------------------------------------------------------------------

void TFrameVisualFade::SetFileName(const QString &AFileName)
{
    // The same name again keeps the open media. The duration is not changed here, so a caller with
    // another file has to set it too.
    if (AFileName != FFileName)
        WaveFormView->CloseMedia();
    FFileName = AFileName;
    WaveFormView->SetFileName(AFileName);
    if (const TCommonSettingsMedia *Settings = PlaySettings())
        WaveFormView->UniPlayer().SetDirectShowTypes(Settings->Mode_Play_DirectShowTypes());
    UpdateVisibility();
}

void TFrameVisualFade::SetDuration(TDurationMs ADurationMs)
{
    WaveFormView->SetFileDurationMs(ADurationMs);
}

TDurationMs TFrameVisualFade::Duration() const
{
    return WaveFormView->FileDurationMs();
}

bool TFrameVisualFade::HasFile() const
{
    return !FFileName.isEmpty();
}

void TFrameVisualFade::SetTagData(TTagData *TagData, TNotifyEvent OnTagChange)
{
    // Null detaches the tags: UpdateVisibility then sees a page without tags, and the tag buttons'
    // handlers return at once.
    FTagData = TagData;
    FOnTagChange = std::move(OnTagChange);
    UpdateVisibility();
}

void TFrameVisualFade::LoadWaveForm(bool AutoLoad)
{
    WaveFormView->ResetZoom();
    // An automatic load is skipped when a curve is already there or the user has switched it off;
    // an explicit one reads the file regardless. The zoom is reset in both cases.
    if (AutoLoad && (!WaveFormView->AudioSamples().IsEmpty() || !Check_AutoLoad->isChecked()))
        return;
    // A missing file is passed over silently here, unlike in CheckFileExists, which the play
    // buttons use and which shows a message.
    if (!TFileUtil::FileExists(FFileName))
        return;
    // The view gets the high rate for drawing. The fallback of 2205 is about 22 times as fine as
    // the 100 used where a curve is stored with a fade.
    const int Rate = PlaySettings() ? PlaySettings()->Mode_SamplesPerSecondHigh() : 2205;
    WaveFormView->LoadFromFile(FFileName, Rate);
    UpdateWarning();
}

void TFrameVisualFade::UpdateWarning()
{
    const QString Error = WaveFormView->LastError();
    Image_Warning->setToolTip(Error);
    // In create mode the image stays hidden even when there is an error text.
    Image_Warning->setVisible(!Error.isEmpty() && !FIsCreateMode);
}

void TFrameVisualFade::ClearFade(bool ClearWaveForm, bool ClearFade)
{
    if (ClearWaveForm)
        FFade->AudioSamples.Clear();
    if (ClearFade) {
        FFade->Simple.Clear();
        // Simple.Clear does not reach the extra marks, so these four are zeroed one by one.
        for (TWaveMarkType Kind : {wmIntro, wmOutro, wmTrimStart, wmTrimEnd})
            FFade->ExtraMarks.SetValue(Kind, 0);
    }
    // The view has to receive the cleared marks now, or the next Gather would read the old ones
    // back from it into FFade.
    UpdateFromFade();
    WaveFormView->ResetZoom();
}

void TFrameVisualFade::ClearFrame()
{
    // Empties the view only; FFade, the file name and the attached tags stay as they are.
    WaveFormView->ResetData();
}

// --- modes --------------------------------------------------------------------------------------

void TFrameVisualFade::SetCreateMode()
{
    FIsCreateMode = true;
    UpdateVisibility();
}

void TFrameVisualFade::SetReadOnly(bool AReadOnly)
{
    FReadOnly = AReadOnly;
    UpdateVisibility();
}

void TFrameVisualFade::SetShowDevice(bool Value)
{
    FShowDevice = Value;
    UpdateVisibility();
}

void TFrameVisualFade::SetShowAdvanced(bool Value)
{
    GridPanel_Advanced->setVisible(Value);
}

void TFrameVisualFade::SetPlayerMode(bool Value)
{
    FPlayerMode = Value;
    UpdateVisibility();
}

void TFrameVisualFade::SetAllowEditFades(bool Value)
{
    FAllowEditFades = Value;
    // The first group then takes one column only.
    auto *Grid = static_cast<QGridLayout *>(GridPanel_Fades->layout());
    // Taking the group out of the layout leaves it a child of the panel, so it can be added again
    // at once with its new span.
    Grid->removeWidget(Group_In);
    Grid->addWidget(Group_In, 0, 0, 1, 1);
    UpdateVisibility();
}

void TFrameVisualFade::UpdateVisibility()
{
    // The rules live in VisualFadeVisibility; this method collects their input and applies the
    // answer. It has to run again after a change to a flag, the file name or the tags, as the
    // setters here do.
    TVisualFadeState State;
    State.IsCreateMode = FIsCreateMode;
    State.PlayerMode = FPlayerMode;
    State.ReadOnly = FReadOnly;
    State.ShowDevice = FShowDevice;
    State.HasFile = HasFile();
    State.ShowStopFade = Check_ShowStopFade->isChecked();
    State.HasTags = FTagData != nullptr;
    State.TagsHoldFade = FTagData && FTagData->HasFade;
    State.HasWritableTags = FTagData && FTagData->HasWritableTags(FFileName);
    const TVisualFadeVisibility V = VisualFadeVisibility(State);

    Panel_FadeName->setVisible(V.Panel_FadeName);
    Panel_FadeType->setVisible(V.Panel_FadeType);
    Panel_Device->setVisible(V.Panel_Device);
    for (QToolButton *Button : {ToolButton_Trim, ToolButton_TrimFade, ToolButton_Reload})
        Button->setEnabled(V.TrimEnabled);
    auto *Layout = static_cast<QVBoxLayout *>(layout());
    if (V.CurveFillsPage) {
        // Lifts the height limit that an earlier call in the other layout may have set.
        Panel_Fade->setMaximumHeight(QWIDGETSIZE_MAX);
        Layout->setStretchFactor(Panel_Fade, 1);
    } else {
        Panel_Fade->setMaximumHeight(ScaleByDPI(this, PlayerModeCurveHeight));
        Layout->setStretchFactor(Panel_Fade, 0);
        Layout->setAlignment(Panel_Fade, Qt::AlignTop);
    }
    WaveFormView->SetViewOptions(V.ViewOptions);
    Panel_FadeParams->setVisible(V.Panel_Values);
    // Editor can return null for a kind without an editor, and the result is used unchecked here,
    // so the page must have editors for these two.
    for (TWaveMarkType Kind : {wmIntro, wmOutro})
        Editor(Kind)->setVisible(V.ItemEdits);
    GridPanel_Trim->setVisible(V.ItemEdits);
    // The enabled state of the three tag buttons also decides whether their shortcuts act, see
    // HandleKey.
    ToolButton_Tag_Load->setEnabled(V.Tag_LoadEnabled);
    ToolButton_Tag_Save->setEnabled(V.Tag_SaveEnabled);
    ToolButton_Tag_Clear->setEnabled(V.Tag_SaveEnabled);
    ToolBar_Fade->setVisible(V.ToolBar_Fade);
    ToolBar_Tag->setVisible(V.ToolBar_Tag);
    for (QWidget *Panel : {Panel_FadeName, Panel_Device, Panel_FadeType, Panel_FadeParams})
        Panel->setEnabled(V.PanelsEnabled);
    const bool EditFades = FAllowEditFades && !FReadOnly;
    Button_Fade_Add->setVisible(EditFades);
    Button_Fade_Edit->setVisible(EditFades);
    WaveFormView->DelayedRepaint(true);
}

// --- play and load ------------------------------------------------------------------------------

bool TFrameVisualFade::CheckFileExists()
{
    if (TFileUtil::FileExists(FFileName))
        return true;
    TMessageBox::Warning(this, Hooks::GetVar(QStringLiteral("Error.FileNotFound")) +
                                   QStringLiteral("\r\n") + FFileName);
    return false;
}

void TFrameVisualFade::ToolButton_PlayClick()
{
    if (CheckFileExists())
        Safely([this] { WaveFormView->Play(0); });
}

void TFrameVisualFade::ToolButton_Play_StartClick()
{
    // The position comes from FFade, which OnFadeChanged keeps up to date as marks move in the
    // view.
    if (CheckFileExists())
        Safely([this] { WaveFormView->Play(FFade->Simple.GetValue(wmInStart)); });
}

void TFrameVisualFade::ToolButton_Play_EndClick()
{
    if (CheckFileExists())
        Safely([this] {
            WaveFormView->Play(VisualFadePlayEndMs(WaveFormView->FileDurationMs(), FFade->Simple));
        });
}

void TFrameVisualFade::ToolButton_StopClick()
{
    Safely([this] { WaveFormView->Stop(); });
}

void TFrameVisualFade::StartPlay()
{
    // Focus serves as the sign that playing was already started from here: the setFocus below
    // makes a second call do nothing until the focus moves elsewhere.
    if (WaveFormView->hasFocus())
        return;
    Safely([this] {
        WaveFormView->Play(FFade->Simple.GetValue(wmInStart));
        if (const TCommonSettingsMedia *Settings = PlaySettings())
            WaveFormView->UniPlayer().SetMaxVolumePercent(
                Settings->Device_VolumePercent(TMixerDeviceID::midHeadphones));
    });
    WaveFormView->setFocus();
}

void TFrameVisualFade::Stop()
{
    Safely([this] { WaveFormView->Stop(); });
}

void TFrameVisualFade::ToolButton_ReloadClick()
{
    Safely([this] {
        const int Rate = PlaySettings() ? PlaySettings()->Mode_SamplesPerSecondHigh() : 2205;
        WaveFormView->ReloadFromFile(Rate);
    });
    // Outside Safely on purpose of order: the warning is refreshed even when the reload failed
    // with an exception.
    UpdateWarning();
}

void TFrameVisualFade::ToolButton_TrimClick()
{
    Safely([this] { WaveFormView->TrimFade(false); });
}

void TFrameVisualFade::ToolButton_TrimFadeClick()
{
    Safely([this] { WaveFormView->TrimFade(true); });
}

void TFrameVisualFade::ToolButton_ClearClick()
{
    // Create mode clears curve and values without asking and leaves the remembered answers alone.
    if (FIsCreateMode) {
        ClearFade(true, true);
        return;
    }
    // ClearFade refills the controls from FFade, so pending changes to the switches are gathered
    // first.
    Gather();
    QCheckBox WaveForm(Hooks::GetVar(QStringLiteral("Option.WaveForm")));
    WaveForm.setChecked(FClearWaveForm);
    QCheckBox Settings(Hooks::GetVar(QStringLiteral("Option.FadeSettings")));
    Settings.setChecked(FClearFade);
    if (!TMessageBox::OkCancel(this, Hooks::GetVar(QStringLiteral("Question.ClearFade")),
                               TMessageBox::Checks({&WaveForm, &Settings}),
                               TMessageBoxIcon::mbiQuestion))
        return;
    // Reached only after OK; a cancelled question keeps the earlier answers, which SettingsSave
    // writes out.
    FClearWaveForm = WaveForm.isChecked();
    FClearFade = Settings.isChecked();
    ClearFade(FClearWaveForm, FClearFade);
    // ClearFade empties the fade's samples, but the view draws its own curve and has to be given
    // the result.
    WaveFormView->SetAudioSamples(FFade->AudioSamples);
}

// --- tags
// ------------------------------------------------------------------------------------------

void TFrameVisualFade::ToolButton_Tag_LoadClick()
{
    if (FTagData && FTagData->HasFade)
        SetFade(FTagData->Fade());
}

void TFrameVisualFade::ToolButton_Tag_SaveClick()
{
    if (!FTagData)
        return;
    Safely([this] {
        // The fade text refuses a name it cannot carry before anything is written.
        const TFade &Edited = GetFade(false);
        Edited.ToTagString();
        TFade &Tagged = FTagData->Fade();
        Tagged.Assign(Edited);
        const int Rate = PlaySettings() ? PlaySettings()->Mode_SamplesPerSecondLow() : 100;
        // The curve goes straight into the tags' fade, so FFade's own samples stay as they were.
        // It follows Assign so that nothing copied there can replace it.
        WaveFormView->AudioSamples().ResampleTo(Tagged.AudioSamples, Rate);
        FTagData->ApplyFade();
        WriteTags();
    });
}

void TFrameVisualFade::ToolButton_Tag_ClearClick()
{
    if (!FTagData)
        return;
    Safely([this] {
        FTagData->ClearFade();
        WriteTags();
    });
}

// Callers have checked FTagData and run this inside Safely. If saving throws, the steps after it
// are skipped, so the owner hears of a change only once the file is written.
void TFrameVisualFade::WriteTags()
{
    const TCommonSettingsMedia *Settings = PlaySettings();
    FTagData->SaveToFile(FFileName, Settings && Settings->Mode_MediaPlay.Tag_PreserveFileTime);
    if (FOnTagChange)
        FOnTagChange(this);
    // The tags may have gained or lost their fade, which changes the buttons that are enabled.
    UpdateVisibility();
}

// --- colour
// ---------------------------------------------------------------------------------------

void TFrameVisualFade::Shape_ColorClick()
{
    const QColor Chosen = QColorDialog::getColor(ColorToQColor(GetShapeColor(Shape_Color)), this);
    // A cancelled dialog returns an invalid colour and changes nothing. A new colour is only in
    // the shape at first and reaches FFade with the next Gather.
    if (Chosen.isValid())
        SetShapeColor(Shape_Color, QColorToColor(Chosen));
}

void TFrameVisualFade::Button_RandomClick()
{
    if (TFadeIDList *Presets = PresetList())
        SetShapeColor(Shape_Color, Presets->RandomColor());
    else
        SetShapeColor(Shape_Color, IDPropListDetail::RandomColor([](TColor) { return false; }));
}

// --- settings
// ---------------------------------------------------------------------------------------

void TFrameVisualFade::SettingsLoad(const QString &ASection)
{
    const TIniFile32 *Ini = UserIni();
    if (!Ini)
        return;
    const QString Section = VisualFadeSettingsSection(ASection);
    // Setting the boxes must not act like clicks by the user.
    TLock Lock(*this);
    Check_AutoLoad->setChecked(Ini->BooleanRead(Section, QStringLiteral("AutoLoad"), true));
    Check_ShowStopFade->setChecked(Ini->BooleanRead(Section, QStringLiteral("ShowStopFade"), true));
    FClearFade = Ini->BooleanRead(Section, QStringLiteral("Option_ClearFade"), true);
    FClearWaveForm = Ini->BooleanRead(Section, QStringLiteral("Option_ClearWaveForm"), true);
    // The stop fade switch just read feeds the visibility rules, so they are applied again here.
    UpdateVisibility();
}

void TFrameVisualFade::SettingsSave(const QString &ASection)
{
    TIniFile32 *Ini = UserIni();
    if (!Ini)
        return;
    const QString Section = VisualFadeSettingsSection(ASection);
    Ini->BooleanWrite(Section, QStringLiteral("AutoLoad"), Check_AutoLoad->isChecked());
    Ini->BooleanWrite(Section, QStringLiteral("ShowStopFade"), Check_ShowStopFade->isChecked());
    Ini->BooleanWrite(Section, QStringLiteral("Option_ClearFade"), FClearFade);
    Ini->BooleanWrite(Section, QStringLiteral("Option_ClearWaveForm"), FClearWaveForm);
}
