// The wave-form view's model without a widget: mapping, layout, marks from
// the fade, zoom and scroll, the curve outlines and the editing operations.
#include "audio/Control_WaveFormView.h"
#include "core/FormatSettings.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>

using enum TWaveMarkType;

namespace {

// With these sizes the wave area is 555 pixels wide and 165 high, so a 30-second picture has about
// 54 ms to a pixel. The tolerances below follow from that.
constexpr int Width = 600;
constexpr int Height = 200;
constexpr int TimeTextWidth = 60;

// A fade on a 30-second file: in from 1 s to 3 s at 20 %, out from 25 s to
// 28 s down to 10 % (stored: the out start 5 s before the end).
TSimpleFade SampleFade()
{
    TSimpleFade Fade;
    Fade.SetValue(wmInStart, 1000);
    Fade.SetValue(wmInLength, 2000);
    // Volumes count in thousandths of a percent, so 100000 is full volume.
    Fade.SetValue(wmInVolume, 20000);
    Fade.SetValue(wmOutStart, 5000);
    Fade.SetValue(wmOutLength, 3000);
    Fade.SetValue(wmOutVolume, 10000);
    return Fade;
}

// A curve of Count samples over the file, loud on the left in the first half.
TAudioSamples Curve(qint32 Count, TDurationMs DurationMs)
{
    TAudioSamples Samples;
    Samples.SetCount(Count);
    Samples.DurationMs = DurationMs;
    // 300 samples over 30000 ms give 10 a second. DurationMs must not be 0.
    Samples.SamplesPerSecond = qint32(std::llround(Count * 1000.0 / DurationMs));
    for (qint32 i = 0; i < Count; ++i)
        Samples.Samples[std::size_t(i)].Channel = {qint16(i < Count / 2 ? 30000 : 3000), 16000};
    return Samples;
}

// Stands in for the widget: it runs the update steps that the model leaves to its owner. A fresh
// one is already laid out, with 30 seconds and no samples.
struct TModel : TWaveFormModel
{
    TModel(TDurationMs Duration = 30000)
    {
        SetFileDurationMs(Duration);
        Layout();
    }
    void Layout()
    {
        // The order matters: marks can lengthen the picture, the layout maps its times to pixels,
        // and the mark points need both. Tests call this again after a change before they look at
        // marks or pixels.
        UpdateMarks();
        UpdateLayout(Width, Height, TimeTextWidth);
        UpdateVisibleMarks();
        UpdateMarkPoints();
    }
};

} // namespace

TEST(WaveFormModel, LayoutFollowsTheOptionsAndTheResolution)
{
    TModel Model;
    EXPECT_EQ(Model.WaveRect().Left, 30);
    EXPECT_EQ(Model.WaveRect().Top, 20);
    EXPECT_EQ(Model.WaveRect().Right, Width - 15);
    EXPECT_EQ(Model.WaveRect().Bottom, Height - 15);
    EXPECT_EQ(Model.ProgressRect().Top, 5);
    EXPECT_EQ(Model.ProgressRect().Bottom, 21);
    // 20 + 82 = 102, rounded down; the pixel sums in the dragging tests start from this centre.
    EXPECT_EQ(Model.YWaveCenter(), 20 + 165 / 2);

    Model.ViewOptions.Exclude(TWaveFormOption::wfoDBScale).Exclude(TWaveFormOption::wfoProgressBar);
    Model.SetPixelsPerInch(192);
    Model.Layout();
    EXPECT_EQ(Model.WaveRect().Left, 10);
    EXPECT_EQ(Model.WaveRect().Top, 10);
    // The right margin doubles from 15 to 30 with the resolution, as does the bottom one. Left and
    // top shrink even so, because the scale and the progress bar no longer need their room.
    EXPECT_EQ(Model.WaveRect().Right, Width - 30);
    EXPECT_EQ(Model.WaveRect().Bottom, Height - 30);
}

TEST(WaveFormModel, TimeAndPixelsMapBothWays)
{
    TModel Model;
    const TWaveRect &R = Model.WaveRect();
    EXPECT_EQ(Model.XToTime(R.Left), 0);
    EXPECT_EQ(Model.XToTime(R.Right), 30000);
    EXPECT_EQ(Model.TimeToX(0), R.Left);
    EXPECT_EQ(Model.TimeToX(30000), R.Right);
    // A pixel covers about 54 ms, so going to time and back may round to the neighbouring column.
    for (int X = R.Left; X < R.Right; X += 37)
        EXPECT_NEAR(Model.TimeToX(Model.XToTime(X)), X, 1) << X;
    // A mark at the very edge is held just inside the area, one far off is not.
    EXPECT_EQ(Model.MarkTimeToX(0), R.Left + 1);
    EXPECT_EQ(Model.MarkTimeToX(30000), R.Right - 1);
    // 5 seconds are about 92 pixels, so this mark stays well outside instead of sticking to the
    // edge.
    EXPECT_LT(Model.MarkTimeToX(-5000), R.Left - 1);
    // The scroll bar shows the whole picture whatever the zoom.
    Model.Zoom(true, -1, 0, 4);
    // 111 of 555 pixels is a fifth of the width, hence 6000 of 30000 ms even at zoom 4. The
    // tolerance is about one pixel.
    EXPECT_NEAR(double(Model.ProgressXToTime(R.Left + 111)), 6000, 55);
    EXPECT_NEAR(Model.ProgressTimeToX(6000), R.Left + 111, 1);
}

TEST(WaveFormModel, MarksComeFromTheFadeInAbsoluteTime)
{
    TModel Model;
    Model.SetSimpleFade(SampleFade());
    Model.ExtraMarks.SetValue(wmIntro, 4000);
    // Outro and trim end are stored as distances from the end: 30000 - 6000 = 24000 and 30000 -
    // 700 = 29300. Intro and trim start count from the beginning.
    Model.ExtraMarks.SetValue(wmOutro, 6000);
    Model.ExtraMarks.SetValue(wmTrimStart, 500);
    Model.ExtraMarks.SetValue(wmTrimEnd, 700);
    Model.Layout();
    const struct
    {
        TWaveMarkType Kind;
        TDurationMs Position;
    } Expected[] = {{wmInStart, 1000},  {wmInEnd, 3000},    {wmOutStart, 25000},
                    {wmOutEnd, 28000},  {wmIntro, 4000},    {wmOutro, 24000},
                    {wmTrimStart, 500}, {wmTrimEnd, 29300}, {wmOutMix, 30000}};
    // The marks live in two lists, so a kind missing from the fade marks is looked up among the
    // others.
    for (const auto &E : Expected) {
        const TWaveMark *Mark = Model.FadeMarks().Find(E.Kind);
        if (!Mark)
            Mark = Model.Marks().Find(E.Kind);
        ASSERT_NE(Mark, nullptr) << TWaveMarkTypeHelper::ToString(E.Kind).toStdString();
        EXPECT_EQ(Mark->Position(), E.Position)
            << TWaveMarkTypeHelper::ToString(E.Kind).toStdString();
    }
    EXPECT_EQ(Model.FadeMarks().Find(wmInStart)->Value(), 20000);

    // Options hide what they govern.
    Model.ViewOptions.Exclude(TWaveFormOption::wfoIntro).Exclude(TWaveFormOption::wfoFade);
    Model.Layout();
    // The hidden mark stays in the list with position -1, so Find still returns it and callers
    // have to check the position.
    EXPECT_EQ(Model.Marks().Find(wmIntro)->Position(), -1);
    EXPECT_EQ(Model.VisibleFadeMarks().Count(), 0);
    // Where the fade-in start was drawn there is nothing to grab now, so a hidden mark cannot be
    // dragged.
    EXPECT_EQ(Model.MarkAt(Model.TimeToX(1000), Model.YWaveCenter()), nullptr);
}

TEST(WaveFormModel, PictureGrowsPastTheFileForALateFadeOut)
{
    TModel Model;
    TSimpleFade Fade = SampleFade();
    // The fade-out starts 1 s before the end, at 29000, and lasts 6000 ms, which takes the picture
    // to 35000.
    Fade.SetValue(wmOutStart, 1000);
    Fade.SetValue(wmOutLength, 6000);
    Model.SetSimpleFade(Fade);
    Model.Layout();
    EXPECT_EQ(Model.FullDurationMs(), 35000);
    EXPECT_LT(Model.TimeToX(30000), Model.WaveRect().Right);
    // The curve stretches with the picture: its last sample sits at the file end.
    Model.SetSamples(Curve(300, 30000));
    // 300 samples cover 30 s, so 35 s would take 300 * 35 / 30 = 350. The last 50 have no sound
    // behind them.
    EXPECT_DOUBLE_EQ(Model.StretchedSampleCount(), 350);
    EXPECT_EQ(Model.TimeToSample(30000), 300);
}

TEST(WaveFormModel, ZoomKeepsTheTimeUnderTheMouse)
{
    TModel Model;
    // 600 samples on 555 pixels are under one pixel each, which leaves room for two doublings
    // before the limit on sample width stops them.
    Model.SetSamples(Curve(600, 30000));
    Model.Layout();
    const TWaveRect &R = Model.WaveRect();
    for (int X : {R.Left + 10, R.Left + 200, R.Right - 20}) {
        Model.ResetZoom();
        Model.Layout();
        // Has to be read before zooming, since the same column stands for another time afterwards.
        const TDurationMs Before = Model.XToTime(X);
        Model.ZoomIn(X);
        Model.Layout();
        EXPECT_EQ(Model.ZoomX(), 2);
        EXPECT_NEAR(Model.TimeToX(Before), X, 1) << X;
        Model.ZoomIn(X);
        Model.Layout();
        EXPECT_NEAR(Model.TimeToX(Before), X, 1) << X;
    }
    // Keypad zoom works at the middle, both ways.
    Model.ResetZoom();
    Model.Layout();
    const int Mid = R.Left + R.Width() / 2;
    const TDurationMs AtMid = Model.XToTime(Mid);
    Model.Zoom(true, -1, 0, 2);
    Model.Layout();
    EXPECT_NEAR(Model.TimeToX(AtMid), Mid, 1);
    Model.Zoom(false, -1, 0, 2);
    Model.Layout();
    EXPECT_EQ(Model.ZoomX(), 1);
    // Zooming back to the whole picture also returns the start to 0, so no offset is left over
    // from the middle.
    EXPECT_EQ(Model.StartMs(), 0);
}

TEST(WaveFormModel, ZoomStopsAtWideSamplesAndAtTheWholePicture)
{
    TModel Model;
    Model.SetSamples(Curve(100, 30000));
    Model.Layout();
    Model.ZoomOut(100);
    EXPECT_EQ(Model.ZoomX(), 1);
    // 100 samples over 555 pixels: 5.55 pixels a sample is already too wide.
    Model.ZoomIn(100);
    EXPECT_EQ(Model.ZoomX(), 1);
    Model.SetSamples(Curve(1000, 30000));
    Model.Layout();
    int Steps = 0;
    // Bounded so that a zoom without a limit fails the check below instead of hanging the test.
    while (Steps < 20) {
        const double Before = Model.ZoomX();
        Model.ZoomIn(100);
        Model.Layout();
        if (Model.ZoomX() == Before)
            break;
        ++Steps;
    }
    // 1000 samples give 0.555 pixels each. At zoom 8 that is 4.44, still within 5, so one more
    // doubling is allowed; at 16 it is 8.88 and zooming stops.
    EXPECT_EQ(Model.ZoomX(), 16);
    EXPECT_GT(Model.PixelsPerZoomSample(), Model.S(5));
    // Half the final width is the width before the last step, which must have been within the
    // limit.
    EXPECT_LE(Model.PixelsPerZoomSample() / 2, Model.S(5));
}

TEST(WaveFormModel, ScrollingStaysInsideThePicture)
{
    TModel Model;
    Model.PageDown();
    EXPECT_EQ(Model.StartMs(), 0);
    Model.End();
    EXPECT_EQ(Model.StartMs(), 0) << "the whole picture has nowhere to go";
    Model.Zoom(true, -1, 0, 4);
    Model.Layout();
    Model.End();
    // At zoom 4 the window shows 30000 / 4 = 7500 ms, so the last possible start is 22500.
    EXPECT_EQ(Model.StartMs(), 30000 - 7500);
    Model.PageUp();
    // PageUp at the end stays where it is, while PageDown goes back towards the beginning by one
    // step of the time scale.
    EXPECT_EQ(Model.StartMs(), 30000 - 7500);
    Model.PageDown();
    EXPECT_EQ(Model.StartMs(), 30000 - 7500 - Model.TimeScaleStepMs());
    Model.Home();
    EXPECT_EQ(Model.StartMs(), 0);
    Model.SetStartMs(-400);
    EXPECT_EQ(Model.StartMs(), 0);
    Model.SetStartMs(99999);
    EXPECT_EQ(Model.StartMs(), 22500);
}

TEST(WaveFormModel, TimeScaleOfAnEmptyThirtySecondPicture)
{
    TModel Model;
    const std::vector<TWaveScaleTick> Ticks = Model.TimeScaleTicks();
    ASSERT_GE(Ticks.size(), 3u);
    EXPECT_EQ(Ticks.front().Ms, 0);
    EXPECT_EQ(Ticks.front().X, Model.WaveRect().Left);
    EXPECT_EQ(Ticks[1].Ms, Model.TimeScaleStepMs());
    // Neighbouring labels must differ: with too coarse an accuracy for the step, two ticks would
    // show the same text.
    for (std::size_t i = 1; i < Ticks.size(); ++i) {
        EXPECT_NE(Ticks[i].Text, Ticks[i - 1].Text);
        EXPECT_LT(Ticks[i].X, Model.WaveRect().Right);
    }
    EXPECT_EQ(Ticks[1].Text, Model.TimeLabel(Model.TimeScaleStepMs()));
    // Steps above 1 s and up to 10 s label tenths.
    EXPECT_EQ(Model.LabelAccuracy(), TTimeAccuracy::taDSec);
    // A finer accuracy of the owner wins.
    Model.Accuracy = TTimeAccuracy::taMSec;
    Model.Layout();
    EXPECT_EQ(Model.LabelAccuracy(), TTimeAccuracy::taMSec);
}

TEST(WaveFormModel, DecibelLabelsUseTheUsersSeparator)
{
    // The locale is shared by the whole process, so it is reset before the checks and later tests
    // see the default again.
    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    QStringList Texts;
    for (int i = 1; i <= 7; ++i)
        Texts << TWaveFormModel::DbLabel(i);
    ResetUserLocale();
    // The values fit 20 * log10 of 3/4, 1/2 and 1/4 of the full level, mirrored around the centre.
    // The centre is level 0, which has no finite decibel value.
    EXPECT_EQ(Texts.join(u' '), QStringLiteral("-2,5 -6,0 -12,0 -? -12,0 -6,0 -2,5"));
    // Asked again after the reset: the label follows the locale of the moment and is not kept from
    // the first call.
    EXPECT_EQ(TWaveFormModel::DbLabel(1), QStringLiteral("-2.5"));
}

TEST(WaveFormModel, CurveOutlinesHoldOnePointPerColumn)
{
    TModel Model;
    // Ten samples a pixel: the reduction keeps one sample per column.
    Model.SetSamples(Curve(5550, 30000));
    Model.Layout();
    const TWaveCurvePolygons Outlines = Model.CurvePolygons(0, -1);
    EXPECT_EQ(Model.Cache().Count(), Model.WaveRect().Width());
    EXPECT_DOUBLE_EQ(Model.CacheRatio(), 10);
    // Stops the test before the outlines are indexed below.
    ASSERT_GT(Outlines.Left.size(), 500);
    // One point for each of the 555 columns and up to three more that tie the outline to the
    // centre line.
    EXPECT_LE(Outlines.Left.size(), Model.WaveRect().Width() + 3);
    const double Center = Model.YWaveCenter();
    double Top = Center;
    double Bottom = Center;
    // The first two points lie on the centre line and are checked separately, so the curve proper
    // starts at 2.
    for (int i = 2; i < Outlines.Left.size(); ++i) {
        if (i > 2) {
            EXPECT_GE(Outlines.Left[i].x(), Outlines.Left[i - 1].x());
        }
        EXPECT_LE(Outlines.Left[i].x(), Model.WaveRect().Right - 1);
        // Pixel rows grow downwards, so the highest peak is the smallest y.
        Top = std::min(Top, Outlines.Left[i].y());
        Bottom = std::max(Bottom, Outlines.Right[i].y());
    }
    // The left channel goes up from the centre, the right one down.
    EXPECT_NEAR(Center - Top, Model.LevelToPixels(30000), 1);
    EXPECT_NEAR(Bottom - Center, Model.LevelToPixels(16000), 1);
    // Both begin and end on the centre line.
    EXPECT_EQ(Outlines.Left[0].y(), Center);
    EXPECT_EQ(Outlines.Left[1].y(), Center);

    // A window past the curve draws nothing.
    EXPECT_TRUE(Model.CurvePolygons(40000, -1).Left.isEmpty());
    TModel Empty;
    EXPECT_TRUE(Empty.CurvePolygons(0, -1).Left.isEmpty());
}

TEST(WaveFormModel, DraggingTheFadeInStartKeepsItsEnd)
{
    TModel Model;
    Model.SetSimpleFade(SampleFade());
    Model.Layout();
    TWaveMarkTypes Changed;
    Model.OnFadeChange = [&](const TWaveMarkTypes &Types) { Changed += Types; };
    // Looks the mark up by its own drawn point, as a mouse press would, which also checks that the
    // hit test and the drawing agree.
    TWaveMark *Mark = Model.MarkAt(Model.FadeMarks().Find(wmInStart)->Point.x(),
                                   Model.FadeMarks().Find(wmInStart)->Point.y());
    ASSERT_NE(Mark, nullptr);
    ASSERT_EQ(Mark->MarkType, wmInStart);
    Model.SetSelectedMark(Mark);
    // Halfway up from the centre: half volume.
    const int Y = (Model.YWaveCenter() + Model.WaveRect().Top) / 2;
    const int X = Model.TimeToX(2000);
    Model.DragSelectedMark(X, Y);
    // 2000 ms rarely falls exactly on a pixel, so the expected time is the one that column stands
    // for.
    const TDurationMs Time = Model.XToTime(X);
    EXPECT_EQ(Model.SimpleFade().GetValue(wmInStart), Time);
    // The end is derived from start and length, so keeping it means the length shrinks from 2000
    // to about 1000. That is why the end is reported as changed too.
    EXPECT_EQ(Model.SimpleFade().GetValue(wmInEnd), 3000);
    EXPECT_NEAR(double(Model.SimpleFade().GetValue(wmInVolume)), 50000, 1000);
    EXPECT_TRUE(Changed.Contains(wmInStart));
    EXPECT_TRUE(Changed.Contains(wmInEnd));

    // Above the area the volume is full; below the centre it is silent.
    Model.Layout();
    Model.DragSelectedMark(X, Model.WaveRect().Top - 30);
    EXPECT_EQ(Model.SimpleFade().GetValue(wmInVolume), 100000);
    Model.DragSelectedMark(X, Model.WaveRect().Bottom);
    // The lower half of the area mirrors the wave and has no volumes of its own, so everything
    // there counts as 0.
    EXPECT_EQ(Model.SimpleFade().GetValue(wmInVolume), 0);
}

TEST(WaveFormModel, DraggingTheFadeOutStartKeepsItsEndAndStoresRelative)
{
    TModel Model;
    Model.SetSimpleFade(SampleFade());
    Model.Layout();
    Model.SetSelectedMark(Model.FadeMarks().Find(wmOutStart));
    Model.DragSelectedMark(Model.TimeToX(22000), Model.WaveRect().Top);
    const TDurationMs Time = Model.XToTime(Model.TimeToX(22000));
    // Brings the absolute fade up to date from the stored one before it is read.
    Model.Layout();
    EXPECT_EQ(Model.AbsFade().GetValue(wmOutStart), Time);
    // The start moves about 3 s earlier and the end stays, so the fade-out grows from 3000 to
    // about 6000 ms.
    EXPECT_EQ(Model.AbsFade().GetValue(wmOutEnd), 28000);
    // The stored start is the distance to the end, about 8000 here, so it grows as the mark moves
    // left.
    EXPECT_EQ(Model.SimpleFade().GetValue(wmOutStart), 30000 - Time);
    // The height of this mark sets the main volume, where the fade-in start sets wmInVolume; the
    // top of the area is full volume.
    EXPECT_EQ(Model.SimpleFade().GetValue(wmVolume), 100000);
}

TEST(WaveFormModel, DraggingAnExtraMarkStoresItFromTheEnd)
{
    TModel Model;
    Model.ExtraMarks.SetValue(wmOutro, 5000);
    Model.Layout();
    int Editors = 0;
    Model.OnUpdateEditors = [&] { ++Editors; };
    Model.SetSelectedMark(Model.Marks().Find(wmOutro));
    const int X = Model.TimeToX(20000);
    Model.DragSelectedMark(X, Model.YWaveCenter());
    // Moved from 25000 to about 20000, the mark is stored as roughly 10000 from the end.
    EXPECT_EQ(Model.ExtraMarks.GetValue(wmOutro), 30000 - Model.XToTime(X));
    // One drag call notifies the editors once.
    EXPECT_EQ(Editors, 1);
}

TEST(WaveFormModel, SetFromCursorUsesThePlayPositionWhilePlaying)
{
    const struct
    {
        TWaveMarkType Kind;
        bool Playing;
        // The fade value to check afterwards; wmNone stands for the extra mark wmTrimStart, which
        // is not part of the fade.
        TWaveMarkType Read;
        TDurationMs Expected;
    } Cases[] = {
        // Moving a start keeps the end.
        {wmOutStart, true, wmOutStart, 20000},
        {wmOutStart, true, wmOutEnd, 28000},
        {wmInStart, false, wmInStart, 2000},
        {wmInStart, false, wmInEnd, 3000},
        // A length (or an end) ends at the reference time.
        {wmInLength, false, wmInEnd, 2000},
        {wmInEnd, false, wmInEnd, 2000},
        {wmStopLength, true, wmStopStart, 20000},
        {wmTrimStart, false, wmNone, 2000},
    };
    for (const auto &C : Cases) {
        // A new model for each case, so that no case starts from a fade moved by an earlier one.
        TModel Model;
        Model.SetSimpleFade(SampleFade());
        // The two reference times lie far apart, so the expected value shows which one was used:
        // 20000 while playing, otherwise 2000.
        Model.PlayPositionMs = 20000;
        Model.CursorMs = 2000;
        ASSERT_TRUE(Model.SetFromCursor(C.Kind, C.Playing));
        Model.UpdateMarks();
        const TDurationMs Got = C.Read == wmNone ? Model.ExtraMarks.GetValue(wmTrimStart)
                                                 : Model.AbsFade().GetValue(C.Read);
        EXPECT_EQ(Got, C.Expected) << TWaveMarkTypeHelper::ToString(C.Kind).toStdString() << " -> "
                                   << TWaveMarkTypeHelper::ToString(C.Read).toStdString();
    }
    // No reference time, or a kind that is neither fade nor extra mark: nothing.
    TModel Model;
    Model.SetSimpleFade(SampleFade());
    // A fresh model has no cursor time yet, so there is nothing to set the mark to.
    EXPECT_FALSE(Model.SetFromCursor(wmInStart, false));
    Model.CursorMs = 100;
    EXPECT_FALSE(Model.SetFromCursor(wmNone, false));
    // Both refused calls must leave the fade untouched.
    EXPECT_EQ(Model.SimpleFade(), SampleFade());
}

TEST(WaveFormModel, TrimMarksMoveTheFadeInsideThem)
{
    TModel Model;
    Model.SetSimpleFade(SampleFade());
    Model.ApplyTrimMarks(800, 1200, false);
    EXPECT_EQ(Model.ExtraMarks.GetValue(wmTrimStart), 800);
    EXPECT_EQ(Model.ExtraMarks.GetValue(wmTrimEnd), 1200);
    // Without the last argument the marks are stored and the fade stays at 1000, outside their
    // control.
    EXPECT_EQ(Model.SimpleFade().GetValue(wmInStart), 1000);

    Model.ApplyTrimMarks(800, 1200, true);
    Model.UpdateMarks();
    // The fade-in start moves from 1000 to the trim start, and the fade-out end from 28000 to
    // 30000 - 1200 = 28800. The mix points go to the same places.
    EXPECT_EQ(Model.AbsFade().GetValue(wmInStart), 800);
    EXPECT_EQ(Model.AbsFade().GetValue(wmInMix), 800);
    EXPECT_EQ(Model.AbsFade().GetValue(wmOutEnd), 30000 - 1200);
    EXPECT_EQ(Model.AbsFade().GetValue(wmOutMix), 30000 - 1200);
}

TEST(WaveFormModel, ClearGivesAnEmptyThirtySecondPicture)
{
    // Every value set here differs from the default, so each check below can only pass if Clear()
    // really reset it.
    TModel Model(120000);
    Model.SetSimpleFade(SampleFade());
    Model.CursorMs = 5;
    Model.SetSamples(Curve(100, 120000));
    Model.Zoom(true, -1, 0, 2);
    Model.Clear();
    // Back to 30 seconds and not 0, so an empty view still has a time scale to draw.
    EXPECT_EQ(Model.FileDurationMs(), 30000);
    EXPECT_EQ(Model.FullDurationMs(), 30000);
    // -1 means no cursor time; 0 would be the start of the file.
    EXPECT_EQ(Model.CursorMs, -1);
    EXPECT_EQ(Model.ZoomX(), 1);
    EXPECT_TRUE(Model.Samples().IsEmpty());
    EXPECT_EQ(Model.SimpleFade(), TSimpleFade());
}
