#pragma once
// What the wave-form view shows and edits, apart from any widget: the fade in
// its stored and absolute forms, the marks drawn from it, the mapping between
// time and pixels, the layout of the picture, zooming and scrolling, and the
// edits that the mouse, the keys and the value editors make. The widget
// (Control_WaveFormViewWidgets) paints this model and feeds it its input.
#include "audio/Audio_Sample.h"
#include "audio/Audio_SimpleFade.h"
#include "audio/Class_WaveMarks.h"
#include "core/Sets.h"
#include "core/Time_Functions.h"

#include <QPolygonF>
#include <QString>

#include <functional>
#include <vector>

enum class TWaveFormOption
{
    wfoDBScale,
    wfoProgressBar,
    wfoRightMargin,
    wfoFade,
    wfoStopFade,
    wfoIntro,
    wfoMark,
    wfoPositionLabel,
    wfoMarkLabels,
    wfoDimPlayed,
    wfoEditable,
    wfoPositionMark,
    wfoTrimMarks,
    wfoStopOnRightClick,
    wfoInMix,
    wfoOutMix
};

using TWaveFormOptions = TSet<TWaveFormOption, 16>;

// Every option: what a new view shows.
TWaveFormOptions AllWaveFormOptions();

// A rectangle with an exclusive right and bottom edge: width = Right - Left.
struct TWaveRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool ContainsPoint(int X, int Y) const
    {
        return X >= Left && X < Right && Y >= Top && Y < Bottom;
    }
};

// A label of the time scale.
struct TWaveScaleTick
{
    int X = 0;
    TDurationMs Ms = 0;
    QString Text;
};

// The two channel outlines of a stretch of the curve, ready to be filled.
struct TWaveCurvePolygons
{
    QPolygonF Left;
    QPolygonF Right;
};

class TWaveFormModel
{
public:
    static constexpr TDurationMs DefaultDurationMs = 30000;
    static constexpr int FullScale = 32768;

    TWaveFormModel();
    TWaveFormModel(const TWaveFormModel &) = delete;
    TWaveFormModel &operator=(const TWaveFormModel &) = delete;

    // --- what the owner tells the model ---------------------------------------
    TWaveFormOptions ViewOptions;
    TTimeAccuracy Accuracy = TTimeAccuracy::taSec;
    // The cursor mark and the play position; -1 when not set.
    TDurationMs CursorMs = -1;
    TDurationMs PlayPositionMs = -1;
    // Intro, outro, trim start and trim end (outro and trim end from the end).
    TExtraMarks ExtraMarks;

    // Hooks of the widget: the fade changed (kinds), the value editors are to
    // re-read the fade, a repaint is due (forced or coalesced).
    std::function<void(const TWaveMarkTypes &)> OnFadeChange;
    std::function<void()> OnUpdateEditors;
    std::function<void(bool Force)> OnRepaint;

    // Pixel sizes are given at 96 DPI and scaled by the screen's resolution.
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value) { FPixelsPerInch = Value > 0 ? Value : 96; }
    int S(int Value) const;

    // --- the file and its curve ---------------------------------------------
    TDurationMs FileDurationMs() const { return FFileDurationMs; }
    // 0 becomes 30 seconds; the marks follow.
    void SetFileDurationMs(TDurationMs Value);
    const TAudioSamples &Samples() const { return FSamples; }
    // The reduced copy is dropped with the old curve.
    void SetSamples(const TAudioSamples &Value);
    void ClearCache();
    TDurationMs FullDurationMs() const { return FFullDurationMs; }
    void CalculateFullDurationMs();

    // --- the fade ---------------------------------------------------------------
    const TSimpleFade &SimpleFade() const { return FSimpleFade; }
    const TSimpleFade &AbsFade() const { return FAbsFade; }
    // The stored form: checked, the editors follow, repainted.
    void SetSimpleFade(const TSimpleFade &Value);
    void SetAbsFade(const TSimpleFade &AAbsFade);
    void UpdateSimpleFade(const TWaveMarkTypes &AMarkTypes);
    void DoOnFadeChange(const TWaveMarkTypes &AMarkTypes);
    // Intro, outro and the trim marks, from a position on the time line;
    // false for any other kind.
    bool SetExtraMark(TWaveMarkType MarkType, TDurationMs Position);
    // Sets the kind from the reference time (the play position while playing,
    // else the cursor mark); false when there is none.
    bool SetFromCursor(TWaveMarkType AMarkType, bool Playing);
    // Takes found trim marks (the end from the end of the file); with
    // ApplyToFade the fade moves inside them.
    void ApplyTrimMarks(TDurationMs TrimStart, TDurationMs TrimEnd, bool ApplyToFade);
    // Fade to defaults, no file, no positions, whole picture.
    void Clear();

    // --- marks ------------------------------------------------------------------
    // Rebuilds every mark from the fade, the extra marks and the options.
    void UpdateMarks();
    // Crops the envelopes to the visible window and lists what may be drawn.
    void UpdateVisibleMarks();
    const TWaveMarkList &FadeMarks() const { return FFadeMarks; }
    const TWaveMarkList &StopFadeMarks() const { return FStopFadeMarks; }
    const TWaveMarkList &VisibleFadeMarks() const { return FVisibleFadeMarks; }
    const TWaveMarkList &VisibleStopFadeMarks() const { return FVisibleStopFadeMarks; }
    const TWaveMarkList &Marks() const { return FMarks; }
    const std::vector<TWaveMark *> &AllMarks() const { return FAllMarks; }
    // Every drawable mark gets its screen point.
    void UpdateMarkPoints();
    // The first drawable mark around the point, or none.
    TWaveMark *MarkAt(int X, int Y) const;
    TWaveMark *SelectedMark() const { return FSelectedMark; }
    void SetSelectedMark(TWaveMark *Value) { FSelectedMark = Value; }
    // Moves the selected mark to the mouse: its time, and for the fade's own
    // kinds its volume from the height.
    void DragSelectedMark(int X, int Y);
    // The volume of a mouse height (0 at the centre line, full at the top).
    TDurationMs VolumeAtY(int Y) const;

    // --- layout and mapping -------------------------------------------------------
    // TimeTextWidth: the width of "00:00:00,000" in the scale's font.
    void UpdateLayout(int Width, int Height, int TimeTextWidth);
    const TWaveRect &WaveRect() const { return FWaveRect; }
    const TWaveRect &ProgressRect() const { return FProgressRect; }
    int YWaveCenter() const { return FYWaveCenter; }
    double PixelsPerMs() const { return FPixelsPerMs; }
    double PixelsPerZoomMs() const { return FPixelsPerZoomMs; }
    double PixelsPerZoomSample() const { return FPixelsPerZoomSample; }
    double PixelsPerAmplitude() const { return FPixelsPerAmplitude; }
    TDurationMs TimeScaleStepMs() const { return FTimeScaleStepMs; }
    TTimeAccuracy LabelAccuracy() const { return FAdaptiveAccuracy; }
    // The time text of labels and of the time scale.
    QString TimeLabel(TDurationMs T) const;
    // The time scale's labels inside the area, up to the first one that
    // would repeat its neighbour's text.
    std::vector<TWaveScaleTick> TimeScaleTicks() const;
    // The decibel label of row I (1 to 7) of the scale, in the user's format.
    static QString DbLabel(int I);

    TDurationMs VisibleDurationMs() const;
    TDurationMs StartMs() const { return FStartMs; }
    void SetStartMs(TDurationMs Value);
    double ZoomX() const { return FZoomX; }

    int TimeToX(TDurationMs T) const;
    // Within a pixel of the area, a mark is held just inside it.
    int MarkTimeToX(TDurationMs T) const;
    TDurationMs XToTime(int X) const;
    int ProgressTimeToX(TDurationMs T) const;
    TDurationMs ProgressXToTime(int X) const;
    int LevelToPixels(double Level) const;
    int VolumeToPixels(TDurationMs Volume) const;
    // The curve's sample (in the whole curve) at a time.
    qint32 TimeToSample(TDurationMs T) const;
    // The sample count as if the curve covered the whole picture.
    double StretchedSampleCount() const;

    // --- zoom and scroll --------------------------------------------------------
    // A negative XPos zooms at the middle of the area.
    void Zoom(bool ZoomIn, int XPos, TDurationMs TimeMs, int Multiplier);
    void ZoomIn(int X) { Zoom(true, X, XToTime(X), 2); }
    void ZoomOut(int X) { Zoom(false, X, XToTime(X), 2); }
    void ResetZoom();
    void PageUp();
    void PageDown();
    void Home();
    void End();
    // Centres the window on the time of a scroll-bar x.
    void CenterOnProgressX(int X);

    // --- the curve ----------------------------------------------------------------
    // The reduced curve for the area and its reduction ratio (source samples
    // per cached sample).
    const TAudioSamples &Cache();
    double CacheRatio() const { return FCacheRatio; }
    // The outlines of the curve from the time From to the time To (-1: the
    // end); empty when the window lies past the curve.
    TWaveCurvePolygons CurvePolygons(TDurationMs From, TDurationMs To);

private:
    int FPixelsPerInch = 96;
    TSimpleFade FSimpleFade;
    TSimpleFade FAbsFade;
    TWaveMarkList FFadeMarks;
    TWaveMarkList FStopFadeMarks;
    TWaveMarkList FMarks;
    TWaveMarkList FVisibleFadeMarks{false};
    TWaveMarkList FVisibleStopFadeMarks{false};
    std::vector<TWaveMark *> FAllMarks;
    TWaveMark *FSelectedMark = nullptr;

    TAudioSamples FSamples;
    TAudioSamples FCache;
    qint32 FCacheSourceCount = -1;
    qint32 FCacheCount = -1;
    double FCacheRatio = 1;

    TDurationMs FFileDurationMs = DefaultDurationMs;
    TDurationMs FFullDurationMs = DefaultDurationMs;
    TDurationMs FStartMs = 0;
    double FZoomX = 1;

    TWaveRect FWaveRect;
    TWaveRect FProgressRect;
    int FYWaveCenter = 0;
    double FPixelsPerMs = 1;
    double FPixelsPerZoomMs = 1;
    double FPixelsPerZoomSample = 1;
    double FPixelsPerAmplitude = 1;
    TDurationMs FTimeScaleStepMs = 1;
    int FTimeScaleStepPixels = 1;
    int FTimeScaleSteps = 1;
    TTimeAccuracy FAdaptiveAccuracy = TTimeAccuracy::taSec;

    void AssignSimpleFade(const TSimpleFade &Value);
    void KeepStartInRange();
    void Repaint(bool Force = false);
    void SetSingleMark(TWaveMarkType Kind, bool Shown, TDurationMs Position);
};
