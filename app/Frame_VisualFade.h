#pragma once
// The fade page's logic that needs no window: which of its controls show and
// which are enabled in each of its modes, and which marks its wave-form view
// draws.
#include "audio/Class_Fade.h"
#include "audio/Control_WaveFormView.h"

// What the page is showing, as far as its controls depend on it.
struct TVisualFadeState
{
    bool IsCreateMode = false; // a fade preset, not a media item's fade
    bool PlayerMode = false;
    bool ReadOnly = false;
    bool ShowDevice = false;
    bool HasFile = false;
    bool ShowStopFade = false; // Check_ShowStopFade
    bool HasTags = false;
    bool TagsHoldFade = false;
    bool HasWritableTags = false;
};

// Height of the curve panel at the top of the page in player mode, at 96 DPI;
// otherwise the curve fills the page.
constexpr int PlayerModeCurveHeight = 200;

struct TVisualFadeVisibility
{
    bool Panel_FadeName = false;
    bool Panel_FadeType = false;
    bool Panel_Device = false;
    bool TrimEnabled = false; // ToolButton_Trim, ToolButton_TrimFade, ToolButton_Reload
    bool CurveFillsPage = true;
    TWaveFormOptions ViewOptions;
    bool Panel_Values = false;
    bool ItemEdits = false; // Edit_Intro, Edit_Outro and the trim grid
    bool Tag_LoadEnabled = false;
    bool Tag_SaveEnabled = false; // also ToolButton_Tag_Clear
    bool ToolBar_Fade = false;
    bool ToolBar_Tag = false;
    bool PanelsEnabled = true; // the name, device, type and value panels
};

TVisualFadeVisibility VisualFadeVisibility(const TVisualFadeState &State);

// The page's controls as far as a fade is gathered from them.
struct TVisualFadeControls
{
    bool IsCreateMode = false;
    // Item mode: the preset chosen in the combo (the default preset when
    // nothing is chosen); never null in item mode.
    const TFade *Preset = nullptr;
    bool Personal = false;                       // Check_Personal
    const TExtraMarks *ViewExtraMarks = nullptr; // the view's; none leaves the fade's
    TSimpleFade ViewSimple;                      // the marks as the view holds them
    // Create mode: a read-only name stands for the default preset.
    bool NameReadOnly = false;
    QString Name;
    TColor ShapeColor = TFade::DefaultColor;
    bool UseTagFade = false;
    bool DoNotUsePlugins = false;
    bool DeleteFromDisk = false;
    bool DeleteFromPlayer = false;
    qint32 DeviceIndex = 0;
    bool UseAutoFade = false;
};

// Gathers the controls into Fade. A media item's fade that follows a preset
// keeps the preset's values whatever the view and the check boxes show; only
// a personal fade or a preset being made takes them. A preset name the fade
// text cannot carry raises EFadeIDError and leaves Fade as it was.
void GatherVisualFade(TFade &Fade, const TVisualFadeControls &Controls);

// What the page's controls show of a fade.
struct TVisualFadeFill
{
    bool Personal = false;
    bool UseTagFade = false;
    bool DoNotUsePlugins = false;
    bool DeleteFromDisk = false;
    bool DeleteFromPlayer = false;
    bool UseAutoFade = false;
    qint32 DeviceIndex = 0;
    // Create mode: the default preset's name is fixed and shows the language's
    // word for it.
    bool NameReadOnly = false;
    QString Name;
    TColor ShapeColor = TFade::DefaultColor;
    // Item mode: the preset the combo selects.
    QString PresetID;
    TDurationMs MixDurationMs = 0;
};

// Fills the controls from Fade; a fade that follows a preset first gets its
// trim marks applied. DefaultName is the language's text of "Default".
TVisualFadeFill FillVisualFade(TFade &Fade, bool IsCreateMode, const QString &DefaultName,
                               TDurationMs FileDurationMs);

// The settings section of the page inside the window that holds it.
QString VisualFadeSettingsSection(const QString &Section);

// Where the play button "from before the fade-out" starts: one second before
// the fade-out of a file of FileDurationMs, never before the start.
TDurationMs VisualFadePlayEndMs(TDurationMs FileDurationMs, const TSimpleFade &Fade);
