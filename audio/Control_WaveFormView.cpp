#include "audio/Control_WaveFormView.h"

#include "core/FormatSettings.h"
#include "framework/VCL_Functions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

using enum TWaveMarkType;

namespace {

// Products of pixel scales land a hair below whole pixels: a time that falls
// exactly on a pixel edge stays on it.
constexpr double PixelEpsilon = 1e-7;

// The kind under which dragging a fade mark stores its volume.
const std::map<TWaveMarkType, TWaveMarkType> &DragVolumeKinds()
{
    static const std::map<TWaveMarkType, TWaveMarkType> Kinds = {
        {wmInStart, wmInVolume}, {wmInEnd, wmVolume},     {wmOutStart, wmVolume},
        {wmStopStart, wmVolume}, {wmOutEnd, wmOutVolume}, {wmStopEnd, wmStopVolume},
    };
    return Kinds;
}

bool IsFadeKind(TWaveMarkType Kind)
{
    return Kind != wmNone && TSimpleFade::IsValid(TWaveMarkTypes{Kind});
}

// How far a mark's glyph sits from its envelope point, in quarters of full
// scale downwards, so that marks at one time do not cover each other.
int MarkShiftQuarters(TWaveMarkType Kind)
{
    switch (Kind) {
    case wmInMix:
    case wmOutMix:
        return 1;
    case wmStopMix:
        return -1;
    case wmTrimStart:
    case wmTrimEnd:
        return -2;
    case wmIntro:
    case wmOutro:
        return 2;
    default:
        return 0;
    }
}

TTimeAccuracy StepAccuracy(TDurationMs StepMs)
{
    if (StepMs > 10000)
        return TTimeAccuracy::taSec;
    if (StepMs > 1000)
        return TTimeAccuracy::taDSec;
    if (StepMs > 100)
        return TTimeAccuracy::taSSec;
    return TTimeAccuracy::taMSec;
}

} // namespace

TWaveFormOptions AllWaveFormOptions()
{
    TWaveFormOptions Options;
    for (int i = 0; i <= int(TWaveFormOption::wfoOutMix); ++i)
        Options.Include(TWaveFormOption(i));
    return Options;
}

TWaveFormModel::TWaveFormModel() : ViewOptions(AllWaveFormOptions())
{
    // The single marks exist from the start, hidden until the fade shows them.
    for (TWaveMarkType Kind :
         {wmInMix, wmOutMix, wmStopMix, wmIntro, wmOutro, wmTrimStart, wmTrimEnd})
        FMarks.Add(-1, 0, Kind);
    UpdateMarks();
}

int TWaveFormModel::S(int Value) const
{
    return ScaleValueByDPI(Value, FPixelsPerInch);
}

void TWaveFormModel::Repaint(bool Force)
{
    if (OnRepaint)
        OnRepaint(Force);
}

// --- the file and its curve ------------------------------------------------------

void TWaveFormModel::SetFileDurationMs(TDurationMs Value)
{
    FFileDurationMs = Value == 0 ? DefaultDurationMs : Value;
    UpdateMarks();
    Repaint(true);
}

void TWaveFormModel::SetSamples(const TAudioSamples &Value)
{
    FSamples = Value;
    ClearCache();
}

void TWaveFormModel::ClearCache()
{
    FCache = {};
    FCacheSourceCount = -1;
    FCacheCount = -1;
    FCacheRatio = 1;
}

void TWaveFormModel::CalculateFullDurationMs()
{
    TDurationMs Full = FFileDurationMs;
    for (TWaveMarkType Kind : {wmOutEnd, wmOutMix, wmStopEnd, wmStopMix})
        Full = std::max(Full, FAbsFade.GetValue(Kind));
    FFullDurationMs = Full;
    KeepStartInRange();
}

// --- the fade ----------------------------------------------------------------------

void TWaveFormModel::AssignSimpleFade(const TSimpleFade &Value)
{
    FSimpleFade = Value;
    FSimpleFade.Check(0);
    if (OnUpdateEditors)
        OnUpdateEditors();
    Repaint();
}

void TWaveFormModel::SetSimpleFade(const TSimpleFade &Value)
{
    AssignSimpleFade(Value);
    // Edits made right after (a drag, a trim) start from this fade.
    UpdateMarks();
}

void TWaveFormModel::SetAbsFade(const TSimpleFade &AAbsFade)
{
    AssignSimpleFade(AAbsFade);
    FSimpleFade.FromAbsolute(FFileDurationMs);
    UpdateMarks();
    Repaint();
}

void TWaveFormModel::UpdateSimpleFade(const TWaveMarkTypes &AMarkTypes)
{
    FAbsFade.Check(FFileDurationMs);
    FAbsFade.CheckCrossMarks(FFileDurationMs);
    AssignSimpleFade(FAbsFade);
    FSimpleFade.FromAbsolute(FFileDurationMs);
    UpdateMarks();
    DoOnFadeChange(AMarkTypes);
    if (OnUpdateEditors)
        OnUpdateEditors();
}

void TWaveFormModel::DoOnFadeChange(const TWaveMarkTypes &AMarkTypes)
{
    if (OnFadeChange)
        OnFadeChange(AMarkTypes);
}

bool TWaveFormModel::SetExtraMark(TWaveMarkType MarkType, TDurationMs Position)
{
    if (!ExtraMarks.ContainsType(MarkType))
        return false;
    const bool FromEnd = MarkType == wmTrimEnd || MarkType == wmOutro;
    ExtraMarks.SetValue(MarkType, FromEnd ? FFileDurationMs - Position : Position);
    return true;
}

bool TWaveFormModel::SetFromCursor(TWaveMarkType AMarkType, bool Playing)
{
    const TDurationMs R = Playing ? PlayPositionMs : CursorMs;
    if (R < 0 || AMarkType == wmNone)
        return false;
    UpdateMarks();
    TSimpleFade &F = FAbsFade;
    // A start moved by the cursor keeps its end where it was.
    const auto MoveStart = [&](TWaveMarkType Start, TWaveMarkType Length) {
        const TDurationMs OldStart = F.GetValue(Start);
        const TDurationMs OldLength = F.GetValue(Length);
        F.SetValue(Start, R);
        F.SetValue(Length, std::max<TDurationMs>(OldLength - (R - OldStart), 0));
    };
    switch (AMarkType) {
    case wmInStart:
        MoveStart(wmInStart, wmInLength);
        break;
    case wmInLength:
        F.SetValue(wmInLength, R - F.GetValue(wmInStart));
        break;
    case wmOutStart:
        MoveStart(wmOutStart, wmOutLength);
        break;
    case wmOutLength:
        F.SetValue(wmOutLength, R - F.GetValue(wmOutStart));
        break;
    case wmStopLength:
        F.SetValue(wmStopStart, R);
        break;
    default:
        if (IsFadeKind(AMarkType))
            F.SetValue(AMarkType, R);
        else if (!SetExtraMark(AMarkType, R))
            return false;
        break;
    }
    UpdateSimpleFade(TWaveMarkTypes{AMarkType});
    Repaint();
    return true;
}

void TWaveFormModel::ApplyTrimMarks(TDurationMs TrimStart, TDurationMs TrimEnd, bool ApplyToFade)
{
    ExtraMarks.SetValue(wmTrimStart, TrimStart);
    ExtraMarks.SetValue(wmTrimEnd, TrimEnd);
    DoOnFadeChange({wmTrimStart, wmTrimEnd});
    if (!ApplyToFade) {
        UpdateSimpleFade({wmTrimStart, wmTrimEnd});
        return;
    }
    UpdateMarks();
    FAbsFade.SetValue(wmInStart, 0);
    FAbsFade.SetValue(wmInMix, 0);
    FAbsFade.SetValue(wmOutStart, FFileDurationMs - FAbsFade.GetValue(wmOutLength));
    FAbsFade.SetValue(wmOutMix, FFileDurationMs);
    FAbsFade.ApplyTrimMarks(ExtraMarks, true);
    UpdateSimpleFade({wmInStart, wmInMix, wmOutStart, wmOutMix, wmTrimStart, wmTrimEnd});
}

void TWaveFormModel::Clear()
{
    FSimpleFade = TSimpleFade();
    FAbsFade = TSimpleFade();
    FFullDurationMs = 0;
    PlayPositionMs = -1;
    CursorMs = -1;
    FZoomX = 1;
    FStartMs = 0;
    FSelectedMark = nullptr;
    FSamples = {};
    ClearCache();
    SetFileDurationMs(0);
}

// --- marks -------------------------------------------------------------------------

void TWaveFormModel::SetSingleMark(TWaveMarkType Kind, bool Shown, TDurationMs Position)
{
    FMarks.SetMark(Shown ? Position : -1, 0, Kind);
}

void TWaveFormModel::UpdateMarks()
{
    FAbsFade = FSimpleFade;
    FAbsFade.ToAbsolute(FFileDurationMs);
    const auto Has = [this](TWaveFormOption Option) { return ViewOptions.Contains(Option); };
    if (Has(TWaveFormOption::wfoFade))
        FAbsFade.FadeToMarkList(FFadeMarks, FFileDurationMs);
    else
        FFadeMarks.ClearMarks(-1);
    SetSingleMark(wmInMix, Has(TWaveFormOption::wfoInMix), FAbsFade.GetValue(wmInMix));
    SetSingleMark(wmOutMix, Has(TWaveFormOption::wfoOutMix), FAbsFade.GetValue(wmOutMix));
    const bool Stop = Has(TWaveFormOption::wfoStopFade);
    if (Stop)
        FAbsFade.StopFadeToMarkList(FStopFadeMarks, FFileDurationMs);
    else
        FStopFadeMarks.ClearMarks(-1);
    SetSingleMark(wmStopMix, Stop, FAbsFade.GetValue(wmStopMix));
    const bool Intro = Has(TWaveFormOption::wfoIntro);
    SetSingleMark(wmIntro, Intro, ExtraMarks.GetValue(wmIntro));
    SetSingleMark(wmOutro, Intro, FFileDurationMs - ExtraMarks.GetValue(wmOutro));
    const bool Trim = Has(TWaveFormOption::wfoTrimMarks);
    SetSingleMark(wmTrimStart, Trim, ExtraMarks.GetValue(wmTrimStart));
    SetSingleMark(wmTrimEnd, Trim, FFileDurationMs - ExtraMarks.GetValue(wmTrimEnd));
    FAbsFade.CheckCrossMarks(FFileDurationMs);
    CalculateFullDurationMs();
}

void TWaveFormModel::UpdateVisibleMarks()
{
    const TDurationMs Stop = FStartMs + VisibleDurationMs();
    FVisibleFadeMarks.Clear();
    FVisibleStopFadeMarks.Clear();
    if (ViewOptions.Contains(TWaveFormOption::wfoFade))
        FVisibleFadeMarks.CropMarks(FFadeMarks, FStartMs, Stop);
    if (ViewOptions.Contains(TWaveFormOption::wfoStopFade))
        FVisibleStopFadeMarks.CropMarks(FStopFadeMarks, FStartMs, Stop);
    FAllMarks.clear();
    for (const TWaveMarkList *List : {&FVisibleFadeMarks, &FVisibleStopFadeMarks, &FMarks})
        for (int i = 0; i < List->Count(); ++i)
            FAllMarks.push_back(List->Items(i));
    // A selected mark that is no longer drawable is forgotten.
    if (FSelectedMark &&
        std::find(FAllMarks.begin(), FAllMarks.end(), FSelectedMark) == FAllMarks.end())
        FSelectedMark = nullptr;
}

void TWaveFormModel::UpdateMarkPoints()
{
    for (TWaveMark *Mark : FAllMarks) {
        const int X = MarkTimeToX(Mark->Position());
        int Y = FYWaveCenter - VolumeToPixels(Mark->Value());
        Y += MarkShiftQuarters(Mark->MarkType) * LevelToPixels(FullScale / 4);
        Mark->Point = QPoint(X, Y);
    }
}

TWaveMark *TWaveFormModel::MarkAt(int X, int Y) const
{
    const int Half = S(10);
    for (TWaveMark *Mark : FAllMarks) {
        if (Mark->MarkType == wmNone || Mark->Position() < 0)
            continue;
        if (Mark->Point.x() < FWaveRect.Left || Mark->Point.x() > FWaveRect.Right)
            continue;
        if (Mark->PointRect(Half).contains(X, Y))
            return Mark;
    }
    return nullptr;
}

TDurationMs TWaveFormModel::VolumeAtY(int Y) const
{
    const int Top = FWaveRect.Top;
    if (Top == FYWaveCenter)
        return WaveMarkVolumeMax;
    const double Volume =
        std::round(double(WaveMarkVolumeMax) * (Y - FYWaveCenter) / double(Top - FYWaveCenter));
    return std::clamp<TDurationMs>(TDurationMs(Volume), 0, WaveMarkVolumeMax);
}

void TWaveFormModel::DragSelectedMark(int X, int Y)
{
    TWaveMark *Mark = FSelectedMark;
    if (!Mark)
        return;
    const TWaveMarkType Kind = Mark->MarkType;
    const TDurationMs T = XToTime(X);
    Mark->SetPosition(T);
    if (IsFadeKind(Kind)) {
        const TDurationMs OldInEnd = FAbsFade.GetValue(wmInEnd);
        const TDurationMs OldOutEnd = FAbsFade.GetValue(wmOutEnd);
        if (Kind != wmStopEnd)
            FAbsFade.SetValue(Kind, T);
        const TDurationMs Volume = VolumeAtY(Y);
        Mark->SetValue(Volume);
        const auto VolumeKind = DragVolumeKinds().find(Kind);
        if (VolumeKind != DragVolumeKinds().end())
            FAbsFade.SetValue(VolumeKind->second, Volume);
        UpdateSimpleFade(TWaveMarkTypes{Kind});
        // Moving a start changes the length: the end stays where it was.
        if (Kind == wmOutStart) {
            FAbsFade.SetValue(wmOutEnd, OldOutEnd);
            UpdateSimpleFade(TWaveMarkTypes{wmOutEnd});
        } else if (Kind == wmInStart) {
            FAbsFade.SetValue(wmInEnd, OldInEnd);
            UpdateSimpleFade(TWaveMarkTypes{wmInEnd});
        }
    } else if (SetExtraMark(Kind, T)) {
        if (OnUpdateEditors)
            OnUpdateEditors();
        DoOnFadeChange(TWaveMarkTypes{Kind});
    }
    Repaint();
}

// --- layout and mapping -------------------------------------------------------------

void TWaveFormModel::UpdateLayout(int Width, int Height, int TimeTextWidth)
{
    const auto Has = [this](TWaveFormOption Option) { return ViewOptions.Contains(Option); };
    FWaveRect.Left = S(5) + (Has(TWaveFormOption::wfoDBScale) ? S(25) : 0);
    FWaveRect.Top = S(5) + (Has(TWaveFormOption::wfoProgressBar) ? S(15) : 0);
    FWaveRect.Bottom = Height - S(15);
    FWaveRect.Right = Width - S(15);
    FProgressRect = {FWaveRect.Left, FWaveRect.Top - S(15), FWaveRect.Right, FWaveRect.Top + 1};
    const int W = FWaveRect.Width();
    const int H = FWaveRect.Height();
    FPixelsPerAmplitude = double(H) / FullScale / 2;
    FYWaveCenter = H > 0 ? FWaveRect.Top + H / 2 : 0;
    if (W > 0 && H > 0 && FFullDurationMs > 0) {
        FPixelsPerMs = double(W) / FFullDurationMs;
        FPixelsPerZoomMs = FZoomX * FPixelsPerMs;
        const double Stretched = StretchedSampleCount();
        FPixelsPerZoomSample = Stretched > 0 ? FFullDurationMs / Stretched * FPixelsPerZoomMs : 1;
        FTimeScaleStepPixels = std::max(S(20), int(std::lround(1.5 * TimeTextWidth)));
        FTimeScaleSteps = std::max(1, int(std::lround(double(W) / FTimeScaleStepPixels)));
        const auto Step = TDurationMs(std::llround(double(W) / FTimeScaleSteps / FPixelsPerZoomMs));
        FAdaptiveAccuracy = std::max(StepAccuracy(Step), Accuracy);
        FTimeScaleStepMs = std::max<TDurationMs>(1, TimeUtil().MsRound(Step, FAdaptiveAccuracy));
    } else {
        FPixelsPerMs = FPixelsPerZoomMs = FPixelsPerZoomSample = 1;
        FTimeScaleStepPixels = FTimeScaleSteps = 1;
        FTimeScaleStepMs = 1;
        FAdaptiveAccuracy = TTimeAccuracy::taSec;
    }
}

QString TWaveFormModel::TimeLabel(TDurationMs T) const
{
    return TimeUtil().ToStr(TimeUtil().MSecToTime(T), FAdaptiveAccuracy);
}

std::vector<TWaveScaleTick> TWaveFormModel::TimeScaleTicks() const
{
    std::vector<TWaveScaleTick> Ticks;
    if (FFullDurationMs <= 1 || FTimeScaleStepMs <= 0)
        return Ticks;
    QString Previous;
    for (TDurationMs T = FStartMs / FTimeScaleStepMs * FTimeScaleStepMs; T < FFullDurationMs;
         T += FTimeScaleStepMs) {
        const int X = TimeToX(T);
        if (X < FWaveRect.Left)
            continue;
        if (X >= FWaveRect.Right)
            break;
        QString Text = TimeLabel(T);
        if (!Ticks.empty() && Text == Previous)
            break;
        Previous = Text;
        Ticks.push_back({X, T, std::move(Text)});
    }
    return Ticks;
}

QString TWaveFormModel::DbLabel(int I)
{
    if (I == 4)
        return QStringLiteral("-?");
    const double A = I * 8192.0;
    const double Ratio = I < 4 ? (FullScale - A) / FullScale : (A - FullScale) / FullScale;
    QString Text = QString::number(20 * std::log10(Ratio), 'f', 1);
    return Text.replace(QLatin1Char('.'), UserFormatSettings().DecimalSeparator);
}

TDurationMs TWaveFormModel::VisibleDurationMs() const
{
    return TDurationMs(std::llround(FFullDurationMs / std::max(FZoomX, 1.0)));
}

void TWaveFormModel::KeepStartInRange()
{
    FStartMs = std::clamp<TDurationMs>(
        FStartMs, 0, std::max<TDurationMs>(0, FFullDurationMs - VisibleDurationMs()));
}

void TWaveFormModel::SetStartMs(TDurationMs Value)
{
    FStartMs = Value;
    KeepStartInRange();
    Repaint();
}

int TWaveFormModel::TimeToX(TDurationMs T) const
{
    return int(std::floor(FPixelsPerZoomMs * double(T - FStartMs) + PixelEpsilon)) + FWaveRect.Left;
}

int TWaveFormModel::MarkTimeToX(TDurationMs T) const
{
    const int X = TimeToX(T);
    if (X >= FWaveRect.Left - 1 && X <= FWaveRect.Right + 1)
        return std::clamp(X, FWaveRect.Left + 1, std::max(FWaveRect.Left + 1, FWaveRect.Right - 1));
    return X;
}

TDurationMs TWaveFormModel::XToTime(int X) const
{
    return FStartMs + TDurationMs(double(VisibleDurationMs()) * (X - FWaveRect.Left) /
                                  std::max(FWaveRect.Width(), 1));
}

int TWaveFormModel::ProgressTimeToX(TDurationMs T) const
{
    return int(std::floor(double(T) * FPixelsPerMs + PixelEpsilon)) + FWaveRect.Left;
}

TDurationMs TWaveFormModel::ProgressXToTime(int X) const
{
    return TDurationMs(double(X - FWaveRect.Left) / std::max(FWaveRect.Width(), 1) *
                       double(FFullDurationMs));
}

int TWaveFormModel::LevelToPixels(double Level) const
{
    return std::max(0, int(Level * FPixelsPerAmplitude));
}

int TWaveFormModel::VolumeToPixels(TDurationMs Volume) const
{
    return LevelToPixels(double(Volume) * FullScale / WaveMarkVolumeMax);
}

double TWaveFormModel::StretchedSampleCount() const
{
    const double Count = FSamples.Count();
    if (FFullDurationMs > FFileDurationMs && FFileDurationMs > 0)
        return Count * double(FFullDurationMs) / double(FFileDurationMs);
    return Count;
}

qint32 TWaveFormModel::TimeToSample(TDurationMs T) const
{
    if (FFullDurationMs <= 0)
        return 0;
    return qint32(std::llround(double(T) * StretchedSampleCount() / double(FFullDurationMs)));
}

// --- zoom and scroll ------------------------------------------------------------------

void TWaveFormModel::Zoom(bool ZoomIn, int XPos, TDurationMs TimeMs, int Multiplier)
{
    const int W = FWaveRect.Width();
    if (XPos < 0) {
        XPos = FWaveRect.Left + W / 2;
        TimeMs = FStartMs + TDurationMs(double(VisibleDurationMs()) * (W / 2) / std::max(W, 1));
    }
    if (ZoomIn) {
        if (FPixelsPerZoomSample > S(5))
            return;
        FZoomX *= std::max(Multiplier, 1);
    } else {
        if (FZoomX < 2)
            return;
        FZoomX = std::max(1.0, std::round(FZoomX / std::max(Multiplier, 1)));
    }
    FPixelsPerZoomMs = FZoomX * FPixelsPerMs;
    const double Stretched = StretchedSampleCount();
    if (Stretched > 0 && FFullDurationMs > 0)
        FPixelsPerZoomSample = FFullDurationMs / Stretched * FPixelsPerZoomMs;
    FStartMs = TimeMs -
               TDurationMs(double(VisibleDurationMs()) * (XPos - FWaveRect.Left) / std::max(W, 1));
    KeepStartInRange();
    Repaint();
}

void TWaveFormModel::ResetZoom()
{
    FZoomX = 1;
    FStartMs = 0;
    FPixelsPerZoomMs = FPixelsPerMs;
    Repaint();
}

void TWaveFormModel::PageUp()
{
    SetStartMs(std::min(FStartMs + FTimeScaleStepMs, FFullDurationMs - VisibleDurationMs()));
}

void TWaveFormModel::PageDown()
{
    SetStartMs(std::max<TDurationMs>(FStartMs - FTimeScaleStepMs, 0));
}

void TWaveFormModel::Home()
{
    SetStartMs(0);
}

void TWaveFormModel::End()
{
    SetStartMs(FFullDurationMs - VisibleDurationMs());
}

void TWaveFormModel::CenterOnProgressX(int X)
{
    SetStartMs(ProgressXToTime(X) - VisibleDurationMs() / 2);
}

// --- the curve --------------------------------------------------------------------------

const TAudioSamples &TWaveFormModel::Cache()
{
    const qint32 Count = FSamples.Count();
    const qint32 Limit = qint32(std::max(1.0, FWaveRect.Width() * FZoomX));
    if (Count <= Limit) {
        if (FCacheSourceCount != Count || FCacheCount != Count) {
            FCache = FSamples;
            FCacheSourceCount = FCacheCount = Count;
            FCacheRatio = 1;
        }
    } else if (FCacheSourceCount != Count || FCacheCount != Limit) {
        FSamples.ResizeTo(FCache, Limit);
        FCacheSourceCount = Count;
        FCacheCount = Limit;
        FCacheRatio = double(Count) / Limit;
    }
    return FCache;
}

TWaveCurvePolygons TWaveFormModel::CurvePolygons(TDurationMs From, TDurationMs To)
{
    TWaveCurvePolygons Result;
    const TAudioSamples &C = Cache();
    const qint32 Count = C.Count();
    if (Count == 0)
        return Result;
    const double Ratio = FCacheRatio;
    const auto ToCache = [Ratio](double Index, bool Up) {
        return qint64(Up ? std::ceil(Index / Ratio) : std::floor(Index / Ratio));
    };
    const qint64 WindowStart = ToCache(TimeToSample(FStartMs), false);
    const qint64 First = ToCache(TimeToSample(std::max(From, FStartMs)), false);
    qint64 Last = To < 0 ? Count - 1 : ToCache(TimeToSample(To), true);
    Last = std::min<qint64>(Last, Count - 1);
    if (First >= Count || Last < First)
        return Result;
    const int Left = FWaveRect.Left;
    const int RightLimit = FWaveRect.Right - 1;
    const double Step = FPixelsPerZoomSample * Ratio;
    const auto XOf = [&](qint64 i) {
        return std::min(int(std::floor(double(i - WindowStart) * Step)) + Left + 1, RightLimit);
    };
    const double Center = FYWaveCenter;
    const int LastX = XOf(Last);
    const int FirstX = XOf(First);
    const qsizetype Room =
        std::max<qint64>(0, std::min<qint64>(Last - First + 1, FWaveRect.Width())) + 3;
    Result.Left.reserve(Room);
    Result.Right.reserve(Room);
    Result.Left << QPointF(LastX, Center) << QPointF(FirstX, Center);
    Result.Right << QPointF(LastX, Center) << QPointF(FirstX, Center);
    int PrevX = INT_MIN;
    int MaxLeft = 0;
    int MaxRight = 0;
    const TAudioSample *Data = C.Samples.data();
    for (qint64 i = First; i <= Last; ++i) {
        MaxLeft = std::max<int>(MaxLeft, Data[i].Channel[0]);
        MaxRight = std::max<int>(MaxRight, Data[i].Channel[1]);
        const int X = XOf(i);
        if (X == PrevX)
            continue;
        if (X >= RightLimit && PrevX != INT_MIN)
            break;
        Result.Left << QPointF(X, Center - LevelToPixels(MaxLeft));
        Result.Right << QPointF(X, Center + LevelToPixels(MaxRight));
        MaxLeft = MaxRight = 0;
        PrevX = X;
        if (i == Last) {
            Result.Left << QPointF(X, Center);
            Result.Right << QPointF(X, Center);
        }
    }
    return Result;
}
