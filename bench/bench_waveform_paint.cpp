// One paint of the wave-form view showing a 2-hour level curve (144,000
// samples) with a fade, its marks and labels in a 1920 x 300 picture, against
// filling the two bare channel outlines of the same points with QPainter in
// the same run. Goal: a paint within the 25 ms repaint interval and at most
// three times the bare fill.
#include "audio/Control_WaveFormViewWidgets.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Samples = 144000;
constexpr int Rounds = 60;
constexpr int Width = 1920;
constexpr int Height = 300;

// Makes the curve by formula, so each run paints the same one. The rate and the duration must
// agree: 20 samples a second are 50 ms each, and 144,000 of them make 7,200,000 ms, two hours.
TAudioSamples TwoHours()
{
    TAudioSamples Curve;
    Curve.SetCount(Samples);
    Curve.SamplesPerSecond = 20;
    Curve.DurationMs = TDurationMs(Samples) * 50;
    for (int i = 0; i < Samples; ++i) {
        // Song swells slowly between 0.10 and 1.00, about every 16 minutes; Beat moves between 0.6
        // and 1.0 within a few samples, which makes the outline jagged. The peaks are about 30,000
        // on the left and 28,000 * 0.9 = 25,200 on the right, so both fit a qint16.
        const double Song = 0.55 + 0.45 * std::sin(i / 3000.0);
        const double Beat = 0.6 + 0.4 * std::fabs(std::sin(i * 0.7));
        Curve.Samples[std::size_t(i)].Channel = {qint16(30000 * Song * Beat),
                                                 qint16(28000 * Song * (1.2 - Beat / 2))};
    }
    return Curve;
}

// The median of Rounds runs, in milliseconds.
double MedianMs(const std::function<void()> &Work)
{
    std::vector<double> Times;
    for (int Round = 0; Round < Rounds; ++Round) {
        const auto Start = std::chrono::steady_clock::now();
        Work();
        const std::chrono::duration<double, std::milli> Took =
            std::chrono::steady_clock::now() - Start;
        Times.push_back(Took.count());
    }
    std::sort(Times.begin(), Times.end());
    // With 60 rounds this is index 30, the upper of the two middle values; they are not averaged.
    return Times[Times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    TWaveFormView View;
    View.SetDisablePlayer(true);
    View.resize(Width, Height);
    // The same 7,200,000 ms as in the curve from TwoHours; change both together.
    View.SetFileDurationMs(TDurationMs(Samples) * 50);
    View.SetAudioSamples(TwoHours());
    TSimpleFade Fade;
    Fade.SetValue(TWaveMarkType::wmInLength, 8000);
    Fade.SetValue(TWaveMarkType::wmInVolume, 30000);
    Fade.SetValue(TWaveMarkType::wmOutStart, 12000);
    Fade.SetValue(TWaveMarkType::wmOutLength, 10000);
    View.SetSimpleFade(Fade);
    View.ExtraMarks().SetValue(TWaveMarkType::wmIntro, 15000);
    // One hour, the middle of the curve.
    View.SetCursorMs(3600000);

    QImage Picture(Width, Height, QImage::Format_ARGB32_Premultiplied);
    const auto First = std::chrono::steady_clock::now();
    // Timed apart from the median, so work done only for a first paint shows up here.
    View.Render(Picture);
    const std::chrono::duration<double, std::milli> FirstMs =
        std::chrono::steady_clock::now() - First;
    const double Paint = MedianMs([&] { View.Render(Picture); });

    // Taken from the view's own model, outside the timing, so the bare fill draws the view's
    // points without the cost of working them out.
    const TWaveCurvePolygons Outlines = View.Model().CurvePolygons(0, -1);
    QImage Bare(Width, Height, QImage::Format_ARGB32_Premultiplied);
    const double Fill = MedianMs([&] {
        // The painter is created and ended within each run, so its setup and finish are timed as
        // well.
        QPainter P(&Bare);
        P.setRenderHint(QPainter::Antialiasing, true);
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(0, 32, 255, 0x80));
        P.drawPolygon(Outlines.Left);
        P.setBrush(QColor(255, 32, 0, 0x80));
        P.drawPolygon(Outlines.Right);
    });
    // The goals are only printed: the program returns 0 whatever the figures. A paint of 12 ms
    // against a fill of 5 ms gives a ratio of 2.40.
    std::printf("wave-form paint of %d samples at %dx%d (%lld points a channel):\n"
                "  first paint %.2f ms, paint median %.2f ms, bare outline fill %.2f ms\n"
                "  ratio paint/fill %.2f (goal: paint at most 25 ms and ratio at most 3.00)\n",
                Samples, Width, Height, static_cast<long long>(Outlines.Left.size()),
                FirstMs.count(), Paint, Fill, Paint / Fill);
    return 0;
}
