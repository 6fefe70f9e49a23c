/*
 * Decides the fade page's behaviour from plain values, without touching a widget. The page's mode
 * flags become a set of visible and enabled controls plus the marks its view draws. Filling turns
 * a fade into control values, and gathering writes control values back into a fade; both may
 * change the fade they are given.
 */
#include "app/Frame_VisualFade.h"

#include <algorithm>

namespace {

// Player mode returns first, so neither create mode nor ShowStopFade affects its marks.
TWaveFormOptions ViewOptions(const TVisualFadeState &State)
{
    using enum TWaveFormOption;
    if (State.PlayerMode)
        return {wfoProgressBar, wfoPositionLabel, wfoDimPlayed, wfoPositionMark};
    // A preset has no item of its own: no intro, and no trim marks to move.
    TWaveFormOptions options =
        State.IsCreateMode
            ? AllWaveFormOptions() - TWaveFormOptions{wfoIntro, wfoDimPlayed, wfoTrimMarks}
            : AllWaveFormOptions() - TWaveFormOptions{wfoDimPlayed};
    if (!State.ShowStopFade)
        options.Exclude(wfoStopFade);
    return options;
}

} // namespace

TVisualFadeVisibility VisualFadeVisibility(const TVisualFadeState &State)
{
    const bool editor = !State.PlayerMode;
    // With PlayerMode and IsCreateMode both set, neither the name panel nor the type panel shows.
    const bool itemMode = editor && !State.IsCreateMode;
    TVisualFadeVisibility v;
    v.Panel_FadeName = editor && State.IsCreateMode;
    v.Panel_FadeType = itemMode;
    v.Panel_Device = editor && State.ShowDevice;
    v.TrimEnabled = State.HasFile;
    v.CurveFillsPage = editor;
    v.ViewOptions = ViewOptions(State);
    v.Panel_Values = editor;
    v.ItemEdits = itemMode;
    // ReadOnly plays no part here or in TrimEnabled; it hides the toolbars instead.
    v.Tag_LoadEnabled = State.HasTags && State.TagsHoldFade;
    v.Tag_SaveEnabled = State.HasTags && State.HasWritableTags;
    v.ToolBar_Fade = editor && !State.ReadOnly;
    v.ToolBar_Tag = !State.ReadOnly;
    v.PanelsEnabled = !State.ReadOnly;
    return v;
}

void GatherVisualFade(TFade &Fade, const TVisualFadeControls &C)
{
    // IsPersonal and the view's extra marks are set after AssignFade so that they override
    // whatever it brings, even for a fade that follows its preset.
    if (!C.IsCreateMode) {
        Fade.AssignFade(*C.Preset);
        Fade.IsPersonal = C.Personal;
        if (C.ViewExtraMarks)
            Fade.ExtraMarks.AssignValues(*C.ViewExtraMarks);
    } else if (C.NameReadOnly)
        Fade.SetIsDefault(true);
    else {
        // A name the presets file cannot carry is refused before the fade takes it.
        TFade::CheckFadeID(C.Name);
        Fade.SetID(C.Name);
    }

    if (C.IsCreateMode)
        Fade.Color = C.ShapeColor;
    else if (Fade.IsPersonal)
        Fade.Color = C.Preset->Color;

    if (!C.IsCreateMode && !Fade.IsPersonal)
        return;
    // The whole struct is copied first; done later, it would overwrite the control values set
    // below.
    Fade.Simple = C.ViewSimple;
    Fade.Simple.UseTagFade = C.UseTagFade;
    Fade.Simple.DoNotUsePlugins = C.DoNotUsePlugins;
    Fade.Simple.DeleteFromDisk = C.DeleteFromDisk;
    Fade.Simple.DeleteFromPlayer = C.DeleteFromPlayer;
    Fade.Simple.DeviceIndex = C.DeviceIndex;
    Fade.Simple.UseAutoFade = C.UseAutoFade;
}

TVisualFadeFill FillVisualFade(TFade &Fade, bool IsCreateMode, const QString &DefaultName,
                               TDurationMs FileDurationMs)
{
    if (!Fade.IsPersonal)
        Fade.ApplyTrimMarks();
    TVisualFadeFill f;
    f.Personal = Fade.IsPersonal;
    f.UseTagFade = Fade.Simple.UseTagFade;
    f.DoNotUsePlugins = Fade.Simple.DoNotUsePlugins;
    f.DeleteFromDisk = Fade.Simple.DeleteFromDisk;
    f.DeleteFromPlayer = Fade.Simple.DeleteFromPlayer;
    f.UseAutoFade = Fade.Simple.UseAutoFade;
    f.DeviceIndex = Fade.Simple.DeviceIndex;
    if (IsCreateMode) {
        // A default preset shows DefaultName, which is display text only: gathering sees
        // NameReadOnly and calls SetIsDefault instead of storing it as an ID.
        f.NameReadOnly = Fade.IsDefault();
        f.Name = f.NameReadOnly ? DefaultName : Fade.ID();
        f.ShapeColor = Fade.Color;
    } else
        f.PresetID = Fade.ID().isEmpty() ? TFade::DefaultID : Fade.ID();
    f.MixDurationMs = Fade.GetMixDurationMs(FileDurationMs);
    return f;
}

// "Main" gives "Main.FadeEditor"; an empty section gives "FadeEditor" without a leading dot.
QString VisualFadeSettingsSection(const QString &Section)
{
    static const QString Own = QStringLiteral("FadeEditor");
    return Section.isEmpty() ? Own : Section + u'.' + Own;
}

TDurationMs VisualFadePlayEndMs(TDurationMs FileDurationMs, const TSimpleFade &Fade)
{
    // The stored fade-out start counts back from the end of the file.
    constexpr TDurationMs Lead = 1000;
    // With a 200000 ms file and a stored 15000, play starts at 184000; a 10000 ms file with 9500
    // gives -500, clamped to 0.
    return std::max<TDurationMs>(0,
                                 FileDurationMs - Fade.GetValue(TWaveMarkType::wmOutStart) - Lead);
}
