// The wave-form view as a control: its picture, the mouse and the keys
// (through a fake sound back end), its value editors and its lifetime.
#include "audio/AudioTestUtil.h"
#include "audio/Control_WaveFormViewWidgets.h"
#include "audio/UniPlayerFake.h"
#include "audio/WaveFormTestUtil.h"
#include "core/Color_Functions.h"
#include "core/Exception.h"
#include "core/Hooks.h"
#include "framework/OVSpin.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace audiotest;
using enum TWaveMarkType;

namespace {

// At 600 pixels for 30000 ms one pixel stands for at least 50 ms, so a time read back from a whole
// pixel can be off by that much. The tests that go from a time to a mouse position and back
// therefore allow 60 ms.
constexpr int ViewWidth = 600;
constexpr int ViewHeight = 200;

// 600 samples over 30 s: the left channel loud in the first half only.
TAudioSamples LoudFirstHalf()
{
    // 600 samples at 20 per second make the 30 s. The break at index 300 lies at 15000 ms, so a
    // probe at 7000 ms meets sample 140 (left 30000) and one at 22000 ms meets sample 440 (left
    // 2000). The right channel stays at 16000 throughout.
    TAudioSamples Samples;
    Samples.SetCount(600);
    Samples.DurationMs = 30000;
    Samples.SamplesPerSecond = 20;
    for (int i = 0; i < 600; ++i)
        Samples.Samples[std::size_t(i)].Channel = {qint16(i < 300 ? 30000 : 2000), 16000};
    return Samples;
}

// A view on fakes with fixed colours, shown, with a 30-second "file".
struct TViewFixture
{
    // World must stay declared before View. Members are destroyed in reverse order, so the view
    // goes first, while the fakes behind its Env() still exist.
    TFakeWorld World;
    std::unique_ptr<TWaveFormView> View;
    QString File = FileOfSize("item.mp3", 100);

    // Tests that only look at pictures or editors pass false and need no window; those that send
    // mouse or key events use the shown view.
    explicit TViewFixture(bool Show = true)
    {
        // The fake mixer gets the same 30000 ms as SetFileDurationMs below, so the player and the
        // picture agree on the length.
        World.Setup = [](TFakeMixer &M) { M.Duration = 30000; };
        View = std::make_unique<TWaveFormView>(nullptr, World.Env());
        // The picture tests compare pixels with exactly these four colours, so changing one here
        // changes what they must expect.
        View->ColorBg = clSilver;
        View->ColorFrameBg = clWhite;
        View->ColorFrame = clGray;
        View->ColorSelected = clRed;
        View->resize(ViewWidth, ViewHeight);
        View->SetFileName(File);
        View->SetFileDurationMs(30000);
        if (Show) {
            View->show();
            // EXPECT and not ASSERT, because the fatal form returns from the enclosing function in
            // a way that a constructor does not allow.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(View.get()));
        }
        // The image is dropped. Tests ask the model for pixel positions straight after
        // construction, and they draw again after changing the fade, the samples or the zoom
        // before they read new positions.
        View->Picture();
    }
    TWaveFormModel &M() { return View->Model(); }
    TFakeMixer *Mixer() { return World.Made(TUniMixerVersion::uniDirectShow); }
    void Tick(int Count = 1) { audiotest::Tick(View->UniPlayer(), World, Mixer(), Count); }
    // Pos is in the view's own coordinates. Button is the one that changed and Buttons are those
    // held after the event: Left/Left for a press, NoButton/Left for a move while dragging,
    // Left/NoButton for a release. sendEvent delivers at once, so the caller can check the result
    // on its next line.
    void Mouse(QEvent::Type Type, QPoint Pos, Qt::MouseButton Button, Qt::MouseButtons Buttons,
               Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QMouseEvent Event(Type, QPointF(Pos), View->mapToGlobal(QPointF(Pos)), Button, Buttons,
                          Modifiers);
        QApplication::sendEvent(View.get(), &Event);
    }
    // The move comes first because a mark is selected by hovering over it, so the press has to
    // find the selection that belongs to Pos and not one left over from an earlier position.
    void Click(QPoint Pos, Qt::MouseButton Button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseMove, Pos, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, Pos, Button, Button);
        Mouse(QEvent::MouseButtonRelease, Pos, Button, Qt::NoButton);
    }
    void Drag(QPoint From, QPoint To)
    {
        Mouse(QEvent::MouseMove, From, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, To, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
    }
};

// fromRgb drops the alpha of the pixel, so the result is an opaque colour that can be compared by
// its channels.
QColor PixelAt(const QImage &Image, int X, int Y)
{
    return QColor::fromRgb(Image.pixel(X, Y));
}

// The colour as a stored colour, to compare with the view's colours.
TColor ColorAt(const QImage &Image, int X, int Y)
{
    return QColorToColor(PixelAt(Image, X, Y));
}

} // namespace

// --- the picture ------------------------------------------------------------------------------

TEST(WaveFormViewPicture, ChannelsGoUpAndDownFromTheCentre)
{
    TViewFixture F(false);
    // Without the fade layer the area outside the curve is plain ColorFrameBg, which lets the last
    // two checks ask for exactly clWhite.
    F.View->SetViewOptions(AllWaveFormOptions() - TWaveFormOptions{TWaveFormOption::wfoFade});
    F.View->SetAudioSamples(LoudFirstHalf());
    const QImage Image = F.View->Picture();
    const TWaveFormModel &M = F.M();
    // All probes are measured from the centre line. Half of Loud is well inside the left bar at 7
    // s but above the short bar that a level of 2000 gives at 22 s.
    const int Center = M.YWaveCenter();
    const int Loud = M.LevelToPixels(30000);
    const int X = M.TimeToX(7000);
    // Left above (a blue), right below (a red), both half transparent.
    const QColor Above = PixelAt(Image, X, Center - Loud / 2);
    // Bounds instead of exact values, since the bar is blended with the white behind it. A pure
    // blue at half opacity over white, for example, would give red about 128 and blue 255.
    EXPECT_GT(Above.blue(), 200);
    EXPECT_LT(Above.red(), 170);
    const QColor Below = PixelAt(Image, X, Center + M.LevelToPixels(16000) / 2);
    EXPECT_GT(Below.red(), 200);
    EXPECT_LT(Below.blue(), 170);
    // Where the left channel is quiet, the same height is the bare area.
    EXPECT_EQ(ColorAt(Image, M.TimeToX(22000), Center - Loud / 2), clWhite);
    // Three pixels beyond the tip of the right bar, so the bar ends where LevelToPixels says it
    // does.
    EXPECT_EQ(ColorAt(Image, X, Center + M.LevelToPixels(16000) + 3), clWhite);
}

TEST(WaveFormViewPicture, AreaPastTheFileEndIsBackground)
{
    TViewFixture F(false);
    TWaveFormOptions Options = AllWaveFormOptions();
    for (TWaveFormOption O :
         {TWaveFormOption::wfoInMix, TWaveFormOption::wfoOutMix, TWaveFormOption::wfoIntro,
          TWaveFormOption::wfoTrimMarks, TWaveFormOption::wfoStopFade})
        Options.Exclude(O);
    F.View->SetViewOptions(Options);
    TSimpleFade Fade = SampleFade();
    // The out start is stored as a distance from the end: 30000 - 1000 = 29000 ms. With a length
    // of 6000 the fade runs to 35000 ms, which stretches the picture 5 s past the end of the file.
    Fade.SetValue(wmOutStart, 1000);
    Fade.SetValue(wmOutLength, 6000);
    F.View->SetSimpleFade(Fade);
    const QImage Image = F.View->Picture();
    const TWaveFormModel &M = F.M();
    // Fatal, because the pixel positions below make sense only if the time axis really reaches
    // 35000 ms.
    ASSERT_EQ(M.FullDurationMs(), 35000);
    const int EndX = M.TimeToX(30000);
    // Near the bottom of the wave area, in the half that the fade envelope does not reach, so only
    // background and frame colours are expected here.
    const int Y = M.WaveRect().Bottom - 30;
    EXPECT_EQ(ColorAt(Image, EndX, Y), clGray) << "the frame line at the file end";
    EXPECT_EQ(ColorAt(Image, EndX + 10, Y), clSilver);
    EXPECT_EQ(ColorAt(Image, M.WaveRect().Right - 3, Y), clSilver);
    EXPECT_EQ(ColorAt(Image, EndX - 10, Y), clWhite);
}

TEST(WaveFormViewPicture, FadeEnvelopeAndSelectedMark)
{
    TViewFixture F(false);
    F.View->SetSimpleFade(SampleFade());
    QImage Image = F.View->Picture();
    const TWaveFormModel &M = F.M();
    // Inside the envelope: navy over white at a quarter.
    const QColor Inside =
        PixelAt(Image, M.TimeToX(15000), M.YWaveCenter() - M.VolumeToPixels(40000));
    // Navy (0, 0, 128) at a quarter over white gives about (191, 191, 223): blue leads red by 32,
    // and red is clearly below the 255 of bare white.
    EXPECT_GT(Inside.blue(), Inside.red() + 20);
    EXPECT_LT(Inside.red(), 230);
    // The envelope lies above the centre line only.
    EXPECT_EQ(ColorAt(Image, M.TimeToX(15000) + 3, M.YWaveCenter() + 10), clWhite);
    // The fade-in end glyph is filled with the light shade of the fade colour.
    TWaveMark *InEnd = M.FadeMarks().Find(wmInEnd);
    ASSERT_NE(InEnd, nullptr);
    EXPECT_EQ(ColorAt(Image, InEnd->Point.x(), InEnd->Point.y()), ColorUtil().Light(clNavy));
    // Selected, it takes the selection colour and gets its time label.
    F.M().SetSelectedMark(InEnd);
    Image = F.View->Picture();
    EXPECT_EQ(ColorAt(Image, InEnd->Point.x(), InEnd->Point.y()), ColorUtil().Light(clRed));
    // Pixels of the box colour are counted along a 60-pixel strip, because the label's text can
    // cover any single pixel of its box.
    int Boxed = 0;
    const int LabelY = M.WaveRect().Bottom - M.S(12);
    for (int X = InEnd->Point.x() - 30; X < InEnd->Point.x() + 30; ++X)
        Boxed += ColorAt(Image, X, LabelY) == ColorUtil().SlightlyLight(clRed);
    EXPECT_GT(Boxed, 5);
}

TEST(WaveFormViewPicture, EmptyViewShowsThirtySecondsWithATimeScale)
{
    // Built without the fixture, which would set a file and a duration. The 30000 ms checked below
    // are the view's own default.
    TFakeWorld World;
    TWaveFormView View(nullptr, World.Env());
    View.ColorFrameBg = clWhite;
    View.resize(ViewWidth, ViewHeight);
    const QImage Image = View.Picture();
    const TWaveFormModel &M = View.Model();
    EXPECT_EQ(View.FileDurationMs(), 30000);
    EXPECT_EQ(M.FullDurationMs(), 30000);
    const std::vector<TWaveScaleTick> Ticks = M.TimeScaleTicks();
    // Fatal and with a lower bound, so that the loop below cannot pass by having no ticks to look
    // at.
    ASSERT_GE(Ticks.size(), 5u);
    for (const TWaveScaleTick &Tick : Ticks) {
        EXPECT_EQ(ColorAt(Image, Tick.X, M.WaveRect().Bottom + 1), 0xBBBBBBu)
            << Tick.Text.toStdString();
        // Some text below the tick.
        int Ink = 0;
        // The window is 21 pixels wide and starts 3 pixels below the area. Only lightness under
        // 100 counts as ink, so the tick itself, a grey of 187, adds nothing. A tick close to the
        // left edge would give negative columns, which are clamped to 0.
        for (int X = Tick.X - 10; X <= Tick.X + 10; ++X)
            for (int Y = M.WaveRect().Bottom + 3; Y < Image.height(); ++Y)
                Ink += PixelAt(Image, std::max(0, X), Y).lightness() < 100;
        EXPECT_GT(Ink, 3) << Tick.Text.toStdString();
    }
    EXPECT_TRUE(M.Samples().IsEmpty());
}

// --- mouse and keys ------------------------------------------------------------------------------

TEST(WaveFormViewInput, ClickSetsTheCursorAndSpacePlaysFromIt)
{
    TViewFixture F;
    // Thirty pixels below the centre line, so that the click lands on the open area and sets the
    // cursor.
    const QPoint At(F.M().TimeToX(12000), F.M().YWaveCenter() + 30);
    F.Click(At);
    const TDurationMs Cursor = F.View->CursorMs();
    EXPECT_NEAR(double(Cursor), 12000, 60);
    // The test never loads the media itself, so the checks below also show that the key loads the
    // view's file before playing it.
    QTest::keyClick(F.View.get(), Qt::Key_Space);
    ASSERT_NE(F.Mixer(), nullptr);
    EXPECT_TRUE(F.View->UniPlayer().IsLoaded());
    EXPECT_EQ(F.View->UniPlayer().MediaName(), F.File);
    EXPECT_EQ(F.View->UniPlayer().Status(), TPlayStatus::psPlay);
    // One tick moves the player on by less than 100 ms. A position within 100 ms after the cursor
    // therefore means that playing began there and not at 0.
    F.Tick();
    EXPECT_GE(F.View->UniPlayer().PositionMs(), Cursor);
    EXPECT_LT(F.View->UniPlayer().PositionMs(), Cursor + 100);
    // Space again stops; with Shift it pauses and resumes.
    QTest::keyClick(F.View.get(), Qt::Key_Space);
    EXPECT_EQ(F.View->UniPlayer().Status(), TPlayStatus::psStop);
    // Space has just stopped the player, and pausing needs one that plays.
    F.View->Play(0);
    QTest::keyClick(F.View.get(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(F.View->UniPlayer().Status(), TPlayStatus::psPause);
    QTest::keyClick(F.View.get(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(F.View->UniPlayer().Status(), TPlayStatus::psPlay);
}

TEST(WaveFormViewInput, DraggingTheFadeInStartUpRaisesItsVolume)
{
    TViewFixture F;
    F.View->SetSimpleFade(SampleFade());
    F.View->Picture();
    int Changes = 0;
    F.View->OnFadeChanged = [&](QObject *, const TWaveMarkTypes &) { ++Changes; };
    // The point is copied, so it still holds the place of the press after the drag has moved the
    // mark. It is read after Picture(), when the model knows the new fade.
    const QPoint Mark = F.M().FadeMarks().Find(wmInStart)->Point;
    // Hovering without a button selects the mark and changes the pointer; the press that follows
    // takes hold of that selection.
    F.Mouse(QEvent::MouseMove, Mark, Qt::NoButton, Qt::NoButton);
    ASSERT_NE(F.View->SelectedMark(), nullptr);
    EXPECT_EQ(F.View->SelectedMark()->MarkType, wmInStart);
    EXPECT_EQ(F.View->cursor().shape(), Qt::PointingHandCursor);
    F.Mouse(QEvent::MouseButtonPress, Mark, Qt::LeftButton, Qt::LeftButton);
    // Y grows downwards, so minus 40 is a drag up and raises the volume. X stays the same, so the
    // start may move by no more than the rounding to a pixel.
    F.Mouse(QEvent::MouseMove, Mark - QPoint(0, 40), Qt::NoButton, Qt::LeftButton);
    F.Mouse(QEvent::MouseButtonRelease, Mark - QPoint(0, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_GT(F.View->SimpleFade().GetValue(wmInVolume), 20000);
    // The end is expected at exactly 1000 + 2000 while the start has a tolerance, so when the
    // start shifts by a rounding step the length has to make up for it.
    EXPECT_EQ(F.View->SimpleFade().GetValue(wmInEnd), 3000);
    EXPECT_NEAR(double(F.View->SimpleFade().GetValue(wmInStart)), 1000, 60);
    EXPECT_GT(Changes, 0);
    // Leaving the control lets the mark go.
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(F.View.get(), &Leave);
    EXPECT_EQ(F.View->SelectedMark(), nullptr);
}

TEST(WaveFormViewInput, WheelAndKeypadZoomKeepTheirTime)
{
    TViewFixture F;
    F.View->SetAudioSamples(LoudFirstHalf());
    F.View->Picture();
    const int X = F.M().WaveRect().Left + 100;
    // The time under the pointer is noted before zooming and must map back to the same column
    // afterwards, to within a pixel.
    const TDurationMs AtMouse = F.M().XToTime(X);
    // An angle of 120 is one notch of a wheel. It takes the zoom to 2, keypad plus takes it on to
    // 4 and keypad minus back to 2, so a step doubles or halves.
    QWheelEvent In(QPointF(X, 100), F.View->mapToGlobal(QPointF(X, 100)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(F.View.get(), &In);
    F.View->Picture();
    EXPECT_EQ(F.View->ZoomX(), 2);
    EXPECT_NEAR(F.M().TimeToX(AtMouse), X, 1);

    // The keys have no pointer position, so the fixed point for them is the middle of the wave
    // area.
    const int Mid = F.M().WaveRect().Left + F.M().WaveRect().Width() / 2;
    const TDurationMs AtMid = F.M().XToTime(Mid);
    // The modifier is what tells the keypad's plus from the one in the main block, which is tried
    // further down.
    QTest::keyClick(F.View.get(), Qt::Key_Plus, Qt::KeypadModifier);
    F.View->Picture();
    EXPECT_EQ(F.View->ZoomX(), 4);
    EXPECT_NEAR(F.M().TimeToX(AtMid), Mid, 1);
    QTest::keyClick(F.View.get(), Qt::Key_Minus, Qt::KeypadModifier);
    F.View->Picture();
    EXPECT_EQ(F.View->ZoomX(), 2);
    EXPECT_NEAR(F.M().TimeToX(AtMid), Mid, 1);
    // The plus key of the main block is not a zoom key.
    QTest::keyClick(F.View.get(), Qt::Key_Plus);
    EXPECT_EQ(F.View->ZoomX(), 2);

    QTest::keyClick(F.View.get(), Qt::Key_End);
    // At zoom 2 half of the 30 s is visible, so the latest start that still fills the view is
    // 30000 - 15000 = 15000 ms.
    EXPECT_EQ(F.View->StartMS(), 15000);
    QTest::keyClick(F.View.get(), Qt::Key_Home);
    QTest::keyClick(F.View.get(), Qt::Key_PageDown);
    EXPECT_EQ(F.View->StartMS(), 0);
}

TEST(WaveFormViewInput, ViewDragScrollsAndComesBack)
{
    TViewFixture F;
    // Scrolling needs a part of the file to be out of view, so the zoom has to come before
    // SetStartMS.
    F.View->Zoom(true, -1, 0, 4);
    F.View->SetStartMS(10000);
    F.View->Picture();
    // Away from any mark, so that the press takes hold of the view and not of a mark.
    const QPoint From(F.M().WaveRect().Left + 300, F.M().YWaveCenter() + 40);
    F.Mouse(QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
    F.Mouse(QEvent::MouseMove, From - QPoint(100, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_GT(F.View->StartMS(), 10000) << "dragging to the left shows later times";
    F.Mouse(QEvent::MouseMove, From, Qt::NoButton, Qt::LeftButton);
    // Exactly 10000, with no tolerance: going back to the point of the press must leave no
    // rounding remainder from the way there.
    EXPECT_EQ(F.View->StartMS(), 10000);
    F.Mouse(QEvent::MouseMove, From - QPoint(50, 0), Qt::NoButton, Qt::LeftButton);
    F.Mouse(QEvent::MouseButtonRelease, From - QPoint(50, 0), Qt::LeftButton, Qt::NoButton);
    // A drag is no click: the cursor mark stays unset.
    EXPECT_EQ(F.View->CursorMs(), -1);
}

TEST(WaveFormViewInput, RightClickStopsAndClearsTheCursor)
{
    TViewFixture F;
    // The cursor is set first, so that -1 after the click means it was cleared. The click is at
    // 20000 ms, which also shows that the right button does not place the cursor there.
    F.View->SetCursorMs(5000);
    F.View->Play(0);
    ASSERT_EQ(F.View->UniPlayer().Status(), TPlayStatus::psPlay);
    F.Click(QPoint(F.M().TimeToX(20000), F.M().YWaveCenter() + 30), Qt::RightButton);
    EXPECT_EQ(F.View->UniPlayer().Status(), TPlayStatus::psStop);
    EXPECT_EQ(F.View->CursorMs(), -1);

    // Without the option the player goes on.
    F.View->SetViewOptions(AllWaveFormOptions() -
                           TWaveFormOptions{TWaveFormOption::wfoStopOnRightClick});
    // The first click stopped the player, so it has to be started again before the second half can
    // show that it goes on.
    F.View->Play(0);
    F.Click(QPoint(F.M().TimeToX(20000), F.M().YWaveCenter() + 30), Qt::RightButton);
    EXPECT_EQ(F.View->UniPlayer().Status(), TPlayStatus::psPlay);
}

TEST(WaveFormViewInput, SetFromCursorWhilePlayingTakesThePlayPosition)
{
    TViewFixture F;
    F.View->SetSimpleFade(SampleFade());
    F.View->Play(0);
    // The fake world is driven forward until the player stands at 20000 ms; the exact check after
    // it guards the numbers that follow.
    PlayUntil(F.View->UniPlayer(), F.World, F.Mixer(), 20000);
    ASSERT_EQ(F.View->UniPlayer().PositionMs(), 20000);
    // No cursor mark is set, so the time comes from the player.
    F.View->SetFromCursor(wmOutStart);
    F.M().UpdateMarks();
    // Moving the start from 25000 to 20000 keeps the end at 28000, so the length grows from 3000
    // to 8000. The player's fade holds the stored form, counted from the end: 30000 - 20000 =
    // 10000.
    EXPECT_EQ(F.M().AbsFade().GetValue(wmOutStart), 20000);
    EXPECT_EQ(F.M().AbsFade().GetValue(wmOutEnd), 28000);
    // The player plays by the new fade at once.
    EXPECT_EQ(F.View->UniPlayer().GetSimpleFade().GetValue(wmOutStart), 10000);
}

TEST(WaveFormViewInput, PlayerErrorsReachTheCallerAndChangeNothing)
{
    TViewFixture F;
    // Without real devices Play throws, which gives the test its error.
    F.World.RealDevices = false;
    F.View->SetSimpleFade(SampleFade());
    F.View->SetCursorMs(4000);
    // A try block and not EXPECT_THROW, because the message is checked too. ADD_FAILURE catches
    // the case where Play returns quietly.
    try {
        F.View->Play(4000);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), Hooks::GetVar(QStringLiteral("Error.NoSoundDevices")));
    }
    // Nothing may be left half done after the throw: no media loaded, and the cursor and the fade
    // as they were before.
    EXPECT_FALSE(F.View->UniPlayer().IsLoaded());
    EXPECT_EQ(F.View->CursorMs(), 4000);
    EXPECT_EQ(F.View->SimpleFade(), SampleFade());
    EXPECT_FALSE(F.View->IsPlaying());
    // A view that may not play, or has no file, does nothing at all.
    F.View->SetDisablePlayer(true);
    // There are still no devices, so a Play that got as far as the sound back end would throw as
    // above. No exception means that it returned before that.
    EXPECT_NO_THROW(F.View->Play(0));
}

TEST(WaveFormViewInput, TrimmingWithoutACurveKeepsItWithout)
{
    // One second of silence followed by two seconds of a 440 Hz tone, 3 s in all, so the trim
    // start belongs at about 1000 ms.
    const QString File = Ffmpeg(QStringLiteral("trim_view.wav"),
                                {"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono:d=1", "-f", "lavfi",
                                 "-i", "aevalsrc=0.8*sin(440*2*PI*t):s=8000:d=2", "-filter_complex",
                                 "[0][1]concat=n=2:v=0:a=1"},
                                {});
    TFakeWorld World;
    TWaveFormView View(nullptr, World.Env());
    View.resize(ViewWidth, ViewHeight);
    View.SetFileName(File);
    View.SetFileDurationMs(3000);
    int Changes = 0;
    View.OnFadeChanged = [&](QObject *, const TWaveMarkTypes &Types) {
        // The bool counts as 0 or 1, so only notifications that name the trim start are counted.
        Changes += Types.Contains(wmTrimStart);
    };
    // No curve has been read into the view, so the trim point has to come from the file, and the
    // view's samples must still be empty afterwards.
    View.TrimFade(false);
    EXPECT_TRUE(View.AudioSamples().IsEmpty());
    EXPECT_NEAR(double(View.ExtraMarks().GetValue(wmTrimStart)), 1000, 100);
    EXPECT_GT(Changes, 0);
}

namespace {

// Counts what reaches the screen.
class TCountingView : public TWaveFormView
{
public:
    using TWaveFormView::TWaveFormView;
    int Paints = 0;

protected:
    // Counts first and then lets the real view paint, so the behaviour under test is unchanged.
    void paintEvent(QPaintEvent *Event) override
    {
        ++Paints;
        TWaveFormView::paintEvent(Event);
    }
};

// Resets the counter, serves events for Ms of real time and returns the paints in that span. Calls
// that ignore the result let pending paints run out before a measurement.
int PaintsWithin(TCountingView &View, int Ms)
{
    View.Paints = 0;
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return View.Paints;
}

} // namespace

TEST(WaveFormViewInput, RepaintsRunWhilePlayingOnly)
{
    TFakeWorld World;
    World.Setup = [](TFakeMixer &M) { M.Duration = 30000; };
    TCountingView View(nullptr, World.Env());
    View.resize(ViewWidth, ViewHeight);
    View.SetFileName(FileOfSize("painted.mp3", 100));
    View.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    // Showing the window brings paints of its own, which must not be counted later.
    PaintsWithin(View, 200);
    // A change paints once; then the view rests.
    View.SetCursorMs(1000);
    PaintsWithin(View, 200);
    // Zero over 400 ms means that no timer keeps repainting an idle view.
    EXPECT_EQ(PaintsWithin(View, 400), 0);
    View.Play(0);
    // A low bar, one paint per 200 ms, so a slow machine still passes.
    EXPECT_GE(PaintsWithin(View, 600), 3);
    View.Stop();
    PaintsWithin(View, 200);
    EXPECT_EQ(PaintsWithin(View, 400), 0);
}

// --- value editors
// --------------------------------------------------------------------------------

TEST(WaveFormEdit, WithoutAViewOrAKindItNeverChanges)
{
    TViewFixture F(false);
    // Unbound has neither a view nor a kind, while NoKind has a view but no mark type. Both must
    // keep the 3 and the standard window colours when the view updates its editors.
    TWaveFormEdit Unbound;
    TWaveFormEdit NoKind;
    NoKind.SetWaveForm(F.View.get());
    for (TWaveFormEdit *Edit : {&Unbound, &NoKind}) {
        Edit->SetValue(3);
        F.View->SetSimpleFade(SampleFade());
        F.View->UpdateEditors();
        EXPECT_EQ(Edit->Value(), 3);
        EXPECT_EQ(Edit->Edit()->palette().color(QPalette::Base), ColorToQColor(clWindow));
        EXPECT_EQ(Edit->Label()->palette().color(QPalette::WindowText),
                  ColorToQColor(clWindowText));
    }
    EXPECT_EQ(F.View->SimpleFade(), SampleFade());
}

TEST(WaveFormEdit, ShowsTheKindsValueInItsColours)
{
    TViewFixture F(false);
    F.View->SetSimpleFade(SampleFade());
    // Editors show seconds and percent where the fade stores milliseconds and thousandths of a
    // percent: 2000 becomes 2.0 and 20000 becomes 20.0. The trim start and the auto volume are not
    // set here, so their rows expect the defaults. clWindow marks a kind without a colour of its
    // own.
    const struct
    {
        TWaveMarkType Kind;
        double Value;
        TColor Color;
    } Cases[] = {
        {wmInLength, 2.0, clNavy},    {wmInVolume, 20.0, clNavy},     {wmOutStart, 5.0, clNavy},
        {wmTrimStart, 0.0, 0x0040E1}, {wmAutoVolume, 15.0, clWindow},
    };
    for (const auto &C : Cases) {
        TWaveFormEdit Edit;
        Edit.SetMarkType(C.Kind);
        Edit.SetWaveForm(F.View.get());
        SCOPED_TRACE(TWaveMarkTypeHelper::ToString(C.Kind).toStdString());
        EXPECT_DOUBLE_EQ(Edit.Value(), C.Value);
        // A kind without its own colour has only its field background checked, since there is no
        // label colour to expect.
        if (C.Color == clWindow) {
            EXPECT_EQ(Edit.Edit()->palette().color(QPalette::Base), ColorToQColor(clWindow));
            continue;
        }
        EXPECT_EQ(Edit.Label()->palette().color(QPalette::WindowText), ColorToQColor(C.Color));
        // The field takes a much lighter shade of the label's colour, derived with the same
        // function the expectation uses.
        EXPECT_EQ(Edit.Edit()->palette().color(QPalette::Base),
                  ColorToQColor(ColorUtil().Lighter(C.Color, 90)));
    }
}

TEST(WaveFormEdit, ACorrectedValueShowsAtOnceAndReachesThePlayer)
{
    TViewFixture F(false);
    F.View->SetSimpleFade(SampleFade());
    // Loaded but not playing; the player's own fade is read at the end to see that the edit got
    // through to it.
    F.View->UniPlayer().LoadMedia(F.File);
    TWaveFormEdit Edit;
    Edit.SetMarkType(wmInVolume);
    Edit.SetWaveForm(F.View.get());
    int Changes = 0;
    Edit.OnChange = [&](QObject *Sender) {
        // The sender is the inner spin control, not the TWaveFormEdit around it.
        EXPECT_EQ(Sender, Edit.Edit());
        ++Changes;
    };
    // 150 % is above the limit, so the view stores 100000 and the field is corrected to 100. The
    // single OnChange shows that writing the corrected number back does not report a second
    // change.
    Edit.Edit()->findChild<QLineEdit *>()->setText(QStringLiteral("150"));
    EXPECT_EQ(F.View->SimpleFade().GetValue(wmInVolume), 100000);
    EXPECT_DOUBLE_EQ(Edit.Value(), 100);
    EXPECT_EQ(F.View->UniPlayer().GetSimpleFade().GetValue(wmInVolume), 100000);
    EXPECT_EQ(Changes, 1);
}

TEST(WaveFormEdit, ClearButtonRestoresTheDefault)
{
    TViewFixture F(false);
    F.View->SetSimpleFade(SampleFade());
    F.View->UniPlayer().LoadMedia(F.File);
    TWaveFormEdit Edit;
    Edit.SetMarkType(wmInLength);
    // Half a second, which the view must store as 500 ms when the button is clicked.
    Edit.SetDefaultValue(0.5);
    Edit.SetWaveForm(F.View.get());
    TWaveMarkTypes Changed;
    // The kinds of all notifications are collected, so the check does not depend on how many calls
    // they come in.
    F.View->OnFadeChanged = [&](QObject *, const TWaveMarkTypes &Types) { Changed += Types; };
    int Changes = 0;
    Edit.OnChange = [&](QObject *) { ++Changes; };
    Edit.ButtonClear()->click();
    EXPECT_DOUBLE_EQ(Edit.Value(), 0.5);
    EXPECT_EQ(F.View->SimpleFade().GetValue(wmInLength), 500);
    EXPECT_EQ(F.View->UniPlayer().GetSimpleFade().GetValue(wmInLength), 500);
    EXPECT_TRUE(Changed.Contains(wmInLength));
    EXPECT_EQ(Changes, 1);
}

TEST(WaveFormEdit, SetButtonTakesTheCursorOrNothing)
{
    TViewFixture F(false);
    F.View->SetSimpleFade(SampleFade());
    TWaveFormEdit Edit;
    Edit.SetMarkType(wmIntro);
    Edit.SetWaveForm(F.View.get());
    // With no cursor set and nothing playing there is no time to take, so the mark stays at 0.
    // Once the cursor is at 6500 ms the same button stores 6500 and the field shows 6.5.
    Edit.ButtonSet()->click();
    EXPECT_EQ(F.View->ExtraMarks().GetValue(wmIntro), 0);
    EXPECT_EQ(F.View->SimpleFade(), SampleFade());
    F.View->SetCursorMs(6500);
    Edit.ButtonSet()->click();
    EXPECT_EQ(F.View->ExtraMarks().GetValue(wmIntro), 6500);
    EXPECT_DOUBLE_EQ(Edit.Value(), 6.5);
}

// --- lifetime -----------------------------------------------------------------------------------

TEST(WaveFormViewLifetime, EditorsAndViewMayGoInEitherOrder)
{
    {
        TFakeWorld World;
        auto View = std::make_unique<TWaveFormView>(nullptr, World.Env());
        auto Edit = std::make_unique<TWaveFormEdit>();
        Edit->SetMarkType(wmInLength);
        Edit->SetWaveForm(View.get());
        // Bound a second time on purpose: the view must still list the editor once.
        Edit->SetWaveForm(View.get());
        EXPECT_EQ(View->Editors().size(), 1u);
        Edit.reset();
        EXPECT_TRUE(View->Editors().empty());
        // A change of the fade reaches the editors in the list, so an entry left behind by the
        // deleted editor would be used here.
        View->SetSimpleFade(SampleFade());
    }
    {
        TFakeWorld World;
        auto View = std::make_unique<TWaveFormView>(nullptr, World.Env());
        auto Edit = std::make_unique<TWaveFormEdit>();
        Edit->SetMarkType(wmInLength);
        Edit->SetWaveForm(View.get());
        // The other order: the view goes first and the editor's reference to it must become null.
        // Typing and the set button then have to work without a view.
        View.reset();
        EXPECT_EQ(Edit->WaveForm(), nullptr);
        Edit->Edit()->findChild<QLineEdit *>()->setText(QStringLiteral("4"));
        Edit->ButtonSet()->click();
    }
    // Moving an editor to another view leaves the first one's list.
    TFakeWorld World;
    TWaveFormView A(nullptr, World.Env());
    TWaveFormView B(nullptr, World.Env());
    TWaveFormEdit Edit;
    // Binding to B must also unbind from A, because an editor belongs to one view at a time;
    // binding to null leaves it in no list.
    Edit.SetWaveForm(&A);
    Edit.SetWaveForm(&B);
    EXPECT_TRUE(A.Editors().empty());
    EXPECT_EQ(B.Editors().size(), 1u);
    Edit.SetWaveForm(nullptr);
    EXPECT_TRUE(B.Editors().empty());
}

TEST(WaveFormViewLifetime, ClosingDuringACurveReadIsSafe)
{
    const QString File = Ffmpeg(QStringLiteral("read_view.wav"), Noise(10, 22050, 2), {});
    TFakeWorld World;
    // A plain pointer, because the timer callback deletes the view in the middle of LoadFromFile;
    // a smart pointer in this scope would delete it again.
    auto *View = new TWaveFormView(nullptr, World.Env());
    View->resize(ViewWidth, ViewHeight);
    // Taken before the load, since the view can no longer be asked for it afterwards. Being weak,
    // it does not keep the work alive and expires when the last owner lets go.
    const std::weak_ptr<const void> Work = View->Analyzer().WorkToken();
    bool SecondIgnored = false;
    // A zero timer fires once events are served, which happens inside LoadFromFile below, so the
    // callback runs while the read is under way.
    QTimer::singleShot(0, [&] {
        // A second load while the first runs does nothing.
        ASSERT_TRUE(View->IsReadingFile());
        View->LoadFromFile(NewPath("other.wav"), 20);
        // Read before the delete. The name still being File shows that the second call did not
        // take over.
        SecondIgnored = View->FileName() == File;
        delete View;
    });
    // View is a dangling pointer once this returns, so nothing after it may use the view.
    View->LoadFromFile(File, 20);
    // The view is gone here; only the read's own state may linger a moment.
    EXPECT_TRUE(SecondIgnored);
    QElapsedTimer Timer;
    Timer.start();
    // Events are still served while waiting for the remaining state to be released, and the wait
    // gives up after 10 s.
    while (!Work.expired() && Timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(Work.expired());
}

// A read that must first wait for an earlier load of the analyser serves
// events meanwhile; the view (and its analyser) closed during that wait is
// never touched again.
TEST(WaveFormViewLifetime, ClosingWhileAnEarlierLoadIsAwaitedIsSafe)
{
    // A minute of noise against a one-second tone, so the earlier load is still running when the
    // second one is asked for.
    const QString Earlier = Ffmpeg(QStringLiteral("await_earlier.wav"), Noise(60, 22050, 2), {});
    const QString File = Ffmpeg(QStringLiteral("await_read.wav"), Tone(1, 8000, 1), {});
    TFakeWorld World;
    auto *View = new TWaveFormView(nullptr, World.Env());
    View->resize(ViewWidth, ViewHeight);
    const std::weak_ptr<const void> Work = View->Analyzer().WorkToken();
    View->Analyzer().LoadFromFileAsync(Earlier);
    ASSERT_TRUE(View->Analyzer().IsRunning());
    bool Closed = false;
    // Queued before LoadFromFile and run by the events it serves while it waits. If it returned
    // without waiting, Closed would still be false.
    QTimer::singleShot(0, [&] {
        delete View;
        Closed = true;
    });
    View->LoadFromFile(File, 20);
    EXPECT_TRUE(Closed) << "the read did not wait";
    QElapsedTimer Timer;
    Timer.start();
    while (!Work.expired() && Timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(Work.expired());
}

TEST(WaveFormViewLifetime, AFinishedReadShowsTheCurve)
{
    const QString File = Ffmpeg(QStringLiteral("read_view_short.wav"), Tone(2, 8000, 2), {});
    TFakeWorld World;
    TWaveFormView View(nullptr, World.Env());
    View.resize(ViewWidth, ViewHeight);
    int Finished = 0;
    View.OnAfterReadFile = [&](QObject *) { ++Finished; };
    // Returns only when the read has ended, although it serves events meanwhile, so the results
    // can be checked directly.
    View.LoadFromFile(File, 20);
    EXPECT_FALSE(View.IsReadingFile());
    EXPECT_EQ(Finished, 1);
    // The length now comes from the two-second file and replaces the default of 30000.
    EXPECT_NEAR(double(View.FileDurationMs()), 2000, 50);
    EXPECT_FALSE(View.AudioSamples().IsEmpty());
    EXPECT_EQ(View.Model().Samples().Count(), View.AudioSamples().Count());
    EXPECT_TRUE(View.LastError().isEmpty());
    // A missing file reads nothing and says so.
    View.LoadFromFile(NewPath("missing.wav"), 20);
    EXPECT_EQ(View.LastError(), Hooks::GetVar(QStringLiteral("Error.FileNotFound")));
    // Still 1: OnAfterReadFile is not called for a read that could not start.
    EXPECT_EQ(Finished, 1);
}

// --- screenshots --------------------------------------------------------------------------------

// Pictures of a real file's curve with every kind of mark, zoomed and
// scrolled, at 96 and 192 DPI, saved for a look by eye.
TEST(WaveFormViewScreenshot, RealFileAtBothScales)
{
    // Twenty seconds of noise that fade in over 3 s and out from 15 s, with a slowly swinging
    // volume, so the curve has a visible shape.
    const QString File = Ffmpeg(
        QStringLiteral("screen_view.wav"), Noise(20, 11025, 2),
        {"-af",
         "volume=4,afade=t=in:d=3,afade=t=out:st=15:d=5,volume='0.4+0.6*abs(sin(t))':eval=frame"});
    const QString Folder = QDir::temp().filePath(QStringLiteral("tallyvox-waveform-screens"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    for (int Scale : {1, 2}) {
        TFakeWorld World;
        TWaveFormView View(nullptr, World.Env());
        // The size grows by the same factor as the DPI, so both pictures should show the same
        // layout at different sharpness.
        View.SetFixedPixelsPerInch(96 * Scale);
        View.resize(900 * Scale, 260 * Scale);
        View.LoadFromFile(File, 50);
        ASSERT_FALSE(View.AudioSamples().IsEmpty());
        TSimpleFade Fade;
        Fade.SetValue(wmInStart, 500);
        Fade.SetValue(wmInLength, 2500);
        Fade.SetValue(wmInVolume, 25000);
        Fade.SetValue(wmOutStart, 6000);
        Fade.SetValue(wmOutLength, 4000);
        Fade.SetValue(wmOutVolume, 15000);
        Fade.SetValue(wmStopLength, 3000);
        Fade.SetValue(wmStopVolume, 10000);
        Fade.SetValue(wmStopMix, 1500);
        Fade.SetValue(wmInMix, 1200);
        Fade.SetValue(wmOutMix, 3000);
        View.SetSimpleFade(Fade);
        // These marks are kept apart from the fade and are changed in place, so the next Picture()
        // shows them.
        View.ExtraMarks().SetValue(wmIntro, 4500);
        View.ExtraMarks().SetValue(wmOutro, 7000);
        View.ExtraMarks().SetValue(wmTrimStart, 300);
        View.ExtraMarks().SetValue(wmTrimEnd, 400);
        const QImage Whole = View.Picture();
        EXPECT_TRUE(Whole.save(QDir(Folder).filePath(QStringLiteral("whole_x%1.png").arg(Scale))));
        // The out start is 20000 - 6000 = 14000 ms, so the cursor at 14200 stands right beside the
        // mark selected below, and both lie after the new start at 8000.
        View.SetCursorMs(14200);
        View.Zoom(true, -1, 0, 2);
        View.Picture();
        View.SetStartMS(8000);
        View.Model().SetSelectedMark(View.Model().FadeMarks().Find(wmOutStart));
        const QImage Zoomed = View.Picture();
        EXPECT_TRUE(
            Zoomed.save(QDir(Folder).filePath(QStringLiteral("zoomed_x%1.png").arg(Scale))));
        EXPECT_EQ(Zoomed.width(), 900 * Scale);
    }
    // A row of value editors bound to a view, as the fade editor shows them.
    TFakeWorld World;
    TWaveFormView View(nullptr, World.Env());
    View.SetSimpleFade(SampleFade());
    QWidget Panel;
    Panel.resize(260, 4 * 25);
    const std::pair<TWaveMarkType, QString> Kinds[] = {
        {wmInLength, QStringLiteral("Fade-in length")},
        {wmInVolume, QStringLiteral("Fade-in volume")},
        {wmStopMix, QStringLiteral("Stop mix")},
        {wmIntro, QStringLiteral("Intro")}};
    int Row = 0;
    for (const auto &[Kind, Caption] : Kinds) {
        // The panel owns the editors. It is declared after View and so destroyed before it, which
        // lets the editors leave the view's list while the view still exists.
        auto *Edit = new TWaveFormEdit(&Panel);
        // Rows start at 2, 27, 52 and 77; the last one ends at 98, inside the panel's height of
        // 100.
        Edit->setGeometry(4, 2 + 25 * Row++, 250, 21);
        Edit->SetCaption(Caption);
        Edit->SetMarkType(Kind);
        Edit->SetWaveForm(&View);
    }
    Panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel));
    EXPECT_TRUE(Panel.grab().save(QDir(Folder).filePath(QStringLiteral("editors.png"))));
    std::printf("wave-form pictures in %s\n", qPrintable(Folder));
}
