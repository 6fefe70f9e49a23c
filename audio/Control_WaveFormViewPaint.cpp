// The picture of the wave-form view, drawn into a 32-bit image buffer.
#include "audio/Control_WaveFormViewWidgets.h"

#include "core/Color_Functions.h"
#include "framework/VCL_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using enum TWaveMarkType;

namespace {

// Draws the whole view into an image and then copies that image to the screen. paintEvent and
// Picture both go through Render, which first lets PrepareModel bring the model up to date for the
// image's size and then runs one TPainter over it. TPainter copies the wave area when it is
// constructed, so the model has to be laid out before. Its steps paint over one another, from the
// background through the curve and the marks to the position lines and their labels. Horizontal
// places come from the model's mapping between time and pixels.
constexpr int OutlineAlpha = 0x40;
constexpr int FillAlpha = 0x80;
constexpr int MarkLineAlpha = 0x64;
constexpr int GlyphRadiusPercent = 20;
constexpr int LabelRadiusPercent = 25;

// System colours resolved, so that shades can be computed from them.
TColor Rgb(TColor Color)
{
    // The round trip through QColor turns a system colour into its actual RGB value.
    return QColorToColor(ColorToQColor(Color));
}

QColor WithAlpha(TColor Color, int Alpha)
{
    QColor Result = ColorToQColor(Color);
    Result.setAlpha(Alpha);
    return Result;
}

// One pixel wide at any scale; the raster engine strokes such outlines of
// long polygons much faster than pens of a width.
QPen CosmeticPen(const QColor &Color)
{
    QPen Pen(Color, 0);
    Pen.setCosmetic(true);
    return Pen;
}

// The corner radii of a rounded box: Percent / 200 of each side, the smaller
// raised to the larger but to no more than 45 % of its own side.
QSizeF CornerRadii(const QRectF &Box, int Percent)
{
    // The clamp keeps the factor between 0.025 and 0.45, so two corners never meet on one side. A
    // box of 8 by 16 with 20 percent gives radii of 0.8 and 1.6; the smaller is raised to 1.6,
    // below its limit of 3.6, and the corners become round instead of oval.
    const double P = std::clamp(Percent, 5, 90) / 200.0;
    double Rx = Box.width() * P;
    double Ry = Box.height() * P;
    if (Rx < Ry)
        Rx = std::min(Ry, Box.width() * 0.45);
    else
        Ry = std::min(Rx, Box.height() * 0.45);
    return {Rx, Ry};
}

void RoundedBox(QPainter &P, const QRectF &Box, int Percent, const QColor &Outline,
                const QColor &Fill)
{
    // Smoothing is left to the caller, and the painter's pen and brush stay changed afterwards.
    const QSizeF R = CornerRadii(Box, Percent);
    P.setPen(QPen(Outline, 1));
    P.setBrush(Fill);
    P.drawRoundedRect(Box, R.width(), R.height(), Qt::AbsoluteSize);
}

bool ShowsEndDistance(TWaveMarkType Kind)
{
    // For these kinds Marks adds a second label with the distance to the end of the file. The
    // outro and the trim end are not among them.
    switch (Kind) {
    case wmOutStart:
    case wmOutEnd:
    case wmOutMix:
    case wmStopStart:
    case wmStopEnd:
    case wmStopMix:
        return true;
    default:
        return false;
    }
}

} // namespace

// One paint of the view: the model prepared for the size, then the picture
// element by element, back to front.
class TWaveFormView::TPainter
{
public:
    // M refers to the view's live model, while R is a copy taken now. The painter stays open on
    // the image until this object is destroyed.
    TPainter(TWaveFormView &AView, QImage &AImage)
        : View(AView), M(AView.FModel), Image(AImage), P(&AImage), R(AView.FModel.WaveRect())
    {}

    void Run();

private:
    TWaveFormView &View;
    TWaveFormModel &M;
    QImage &Image;
    QPainter P;
    const TWaveRect R;

    int S(int Value) const { return M.S(Value); }
    QFont Font(int PointSize, bool Bold = false) const;
    QColor C(TColor Color) const { return ColorToQColor(Color); }
    void VLine(int X, int Y1, int Y2, const QColor &Color);
    void HLine(int X1, int X2, int Y, const QColor &Color);
    void Stipple(int X, int Y1, int Y2, const QColor &Color, int Dash);

    void Background();
    void DbScale();
    void FocusFrame();
    void TimeScale();
    void Curve();
    void CurveRange(TDurationMs From, TDurationMs To, TColor Left, TColor Right);
    void ScrollBar();
    void Envelope(const TWaveMarkList &Marks, TColor Color, bool LimitX);
    void Marks();
    void Mark(const TWaveMark &Mark, bool Selected);
    void Positions();
    // A time label centred at (X, Y), kept inside the area; boxed unless the
    // box colour is clNone.
    void Label(const QString &Text, int X, int Y, TColor Box, TColor TextColor, bool Bold = false);
};

QFont TWaveFormView::TPainter::Font(int PointSize, bool Bold) const
{
    // The size is set in pixels from the model's resolution, so text grows together with the sizes
    // from S(). 7 points at 96 DPI give 9.33, rounded to 9 pixels. The lower bound of 1 is there
    // because Qt does not accept a pixel size of 0.
    QFont Result = View.font();
    Result.setPixelSize(std::max(1, int(std::lround(PointSize * M.PixelsPerInch() / 72.0))));
    Result.setBold(Bold);
    return Result;
}

void TWaveFormView::TPainter::VLine(int X, int Y1, int Y2, const QColor &Color)
{
    // Both ends belong to the line and may come in either order: 10 to 12 fills three pixels.
    // Filling a rectangle keeps the line sharp and leaves the pen alone.
    P.fillRect(QRect(X, std::min(Y1, Y2), 1, std::abs(Y2 - Y1) + 1), Color);
}

void TWaveFormView::TPainter::HLine(int X1, int X2, int Y, const QColor &Color)
{
    P.fillRect(QRect(std::min(X1, X2), Y, std::abs(X2 - X1) + 1, 1), Color);
}

void TWaveFormView::TPainter::Stipple(int X, int Y1, int Y2, const QColor &Color, int Dash)
{
    // Dash pixels on, Dash pixels off, with the last dash cut at Y2. From 0 to 9 with a dash of 4,
    // the pixels 0 to 3 and 8 to 9 are filled.
    for (int Y = Y1; Y <= Y2; Y += 2 * Dash)
        P.fillRect(QRect(X, Y, 1, std::min(Dash, Y2 - Y + 1)), Color);
}

void TWaveFormView::TPainter::Run()
{
    P.setRenderHint(QPainter::Antialiasing, false);
    Background();
    if (M.ViewOptions.Contains(TWaveFormOption::wfoDBScale))
        DbScale();
    if (View.hasFocus())
        FocusFrame();
    // With no duration or no options, the background, the scale and the focus frame are all there
    // is to see.
    if (M.FileDurationMs() == -1 || M.ViewOptions.IsEmpty())
        return;
    TimeScale();
    Curve();
    if (M.ViewOptions.Contains(TWaveFormOption::wfoProgressBar))
        ScrollBar();
    Marks();
    Positions();
}

void TWaveFormView::TPainter::Background()
{
    // The image may still hold the previous picture, so all of it is filled before anything else.
    Image.fill(C(View.ColorBg));
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    const QRect Area(R.Left, R.Top, R.Width(), R.Height());
    P.fillRect(Area, C(View.ColorFrameBg));
    // Time past the end of the file is painted in the view's own background, so the area appears
    // to stop at EndX.
    const int EndX = M.TimeToX(M.FileDurationMs());
    if (EndX < R.Right)
        P.fillRect(QRect(QPoint(std::max(EndX, R.Left), R.Top), QPoint(R.Right - 1, R.Bottom - 1)),
                   C(View.ColorBg));
    P.setPen(C(View.ColorFrame));
    P.setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width and
    // height, hence the -1 on both.
    P.drawRect(Area.adjusted(0, 0, -1, -1));
    if (EndX > R.Left && EndX < R.Right)
        VLine(EndX, R.Top, R.Bottom - 1, C(View.ColorFrame));
    HLine(R.Left + 1, R.Right - 2, M.YWaveCenter(), C(View.ColorLightFrame));
}

void TWaveFormView::TPainter::DbScale()
{
    P.setFont(Font(6));
    const QFontMetrics Metrics(P.font(), P.device());
    // Nine rows a quarter of FullScale apart: 8 * 8192 = 65536 is twice FullScale, once for each
    // channel. The last row would fall just below the area and is held on its bottom pixel line.
    for (int i = 0; i <= 8; ++i) {
        const int Y = std::min(R.Top + M.LevelToPixels(i * 8192), R.Bottom - 1);
        HLine(R.Left - 5, R.Left, Y, C(View.ColorFrame));
        // Rows 2 and 6 lie halfway between the centre line and the outer edges and get a line
        // across the area.
        if (i == 2 || i == 6)
            HLine(R.Left + 1, R.Right - 2, Y, C(View.ColorLightFrame));
        // The two outermost rows keep their tick but get no text; DbLabel covers rows 1 to 7.
        if (i < 1 || i > 7)
            continue;
        const QString Text = TWaveFormModel::DbLabel(i);
        const int W = Metrics.horizontalAdvance(Text);
        P.setPen(C(View.ColorFont));
        P.drawText(QRect(R.Left - S(7) - W, Y - Metrics.height() / 2, W, Metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, Text);
    }
    // The metrics below are taken from the painter's font, so the font has to be set before them.
    P.setFont(Font(10, true));
    const QFontMetrics Bold(P.font(), P.device());
    const auto Channel = [&](const QString &Text, int Y, TColor Color) {
        P.setPen(C(ColorUtil().Light(Rgb(Color))));
        const int W = Bold.horizontalAdvance(Text);
        P.drawText(QRect(R.Left - S(20) - W / 2, Y - Bold.height() / 2, W, Bold.height()),
                   Qt::AlignCenter, Text);
    };
    Channel(QStringLiteral("L"), R.Top, View.ColorLeft);
    Channel(QStringLiteral("R"), R.Bottom, View.ColorRight);
}

void TWaveFormView::TPainter::FocusFrame()
{
    const QColor Color = C(View.ColorFrame);
    const int W = Image.width();
    const int H = Image.height();
    // Every second pixel, one pixel in from the image's edge, gives a dotted frame around the
    // whole view and not just the wave area.
    for (int X = 1; X < W - 1; X += 2) {
        P.fillRect(QRect(X, 1, 1, 1), Color);
        P.fillRect(QRect(X, H - 2, 1, 1), Color);
    }
    for (int Y = 1; Y < H - 1; Y += 2) {
        P.fillRect(QRect(1, Y, 1, 1), Color);
        P.fillRect(QRect(W - 2, Y, 1, 1), Color);
    }
}

void TWaveFormView::TPainter::TimeScale()
{
    P.setFont(Font(7));
    const QFontMetrics Metrics(P.font(), P.device());
    const QColor Light = C(View.ColorLightFrame);
    P.setPen(C(View.ColorFont));
    for (const TWaveScaleTick &Tick : M.TimeScaleTicks()) {
        VLine(Tick.X, R.Bottom, R.Bottom + 1, Light);
        // A tick on the left edge gets no dashed line, as that would run over the frame.
        if (Tick.X > R.Left)
            Stipple(Tick.X, R.Top + 1, R.Bottom - 2, Light, 4);
        const int W = Metrics.horizontalAdvance(Tick.Text);
        // Labels are held inside the image, not the wave area, so the first and last may reach
        // into the side margins. The inner max keeps the upper bound from dropping below 0 when
        // the text is wider than the image, since std::clamp needs ordered bounds.
        const int X = std::clamp(Tick.X - W / 2, 0, std::max(0, Image.width() - W));
        P.drawText(QRect(X, R.Bottom + S(7) - Metrics.height() / 2, W, Metrics.height()),
                   Qt::AlignCenter, Tick.Text);
    }
}

void TWaveFormView::TPainter::Curve()
{
    // Samples may still be arriving while a file is read, so the reduced copy is dropped and built
    // anew for this paint.
    if (View.FIsReadingFile)
        M.ClearCache();
    if (M.Samples().IsEmpty() || M.Samples().SamplesPerSecond <= 0)
        return;
    P.setRenderHint(QPainter::Antialiasing, true);
    const TDurationMs Play = M.PlayPositionMs;
    const bool Dim =
        M.ViewOptions.Contains(TWaveFormOption::wfoDimPlayed) && View.IsPlaying() && Play >= 0;
    if (!Dim) {
        CurveRange(M.StartMs(), -1, View.ColorLeft, View.ColorRight);
    } else {
        // Up to the split the curve has the channel colours, after it two shades derived from the
        // background. A play position left of the window is raised to its start: with the window
        // at 10000 and playback at 4000, the split is 10000, the first stretch has no length and
        // all that is visible gets the shades.
        const TDurationMs Split = std::max(Play, M.StartMs());
        CurveRange(M.StartMs(), Split, View.ColorLeft, View.ColorRight);
        const TColor Bg = Rgb(View.ColorBg);
        CurveRange(Split, -1, ColorUtil().Darker(Bg, 15), ColorUtil().Darker(Bg, 30));
    }
    P.setRenderHint(QPainter::Antialiasing, false);
}

void TWaveFormView::TPainter::CurveRange(TDurationMs From, TDurationMs To, TColor Left,
                                         TColor Right)
{
    const TWaveCurvePolygons Polygons = M.CurvePolygons(From, To);
    const auto Fill = [&](const QPolygonF &Polygon, TColor Color) {
        // Fewer than three points enclose no area.
        if (Polygon.size() < 3)
            return;
        // Outline and fill are both translucent, so grid lines drawn earlier show through the
        // curve.
        P.setPen(CosmeticPen(WithAlpha(Color, OutlineAlpha)));
        P.setBrush(WithAlpha(Color, FillAlpha));
        P.drawPolygon(Polygon);
    };
    Fill(Polygons.Left, Left);
    Fill(Polygons.Right, Right);
}

void TWaveFormView::TPainter::ScrollBar()
{
    const TWaveRect &B = M.ProgressRect();
    P.setPen(C(View.ColorFrame));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRect(B.Left, B.Top, B.Width() - 1, B.Height() - 1));
    // At full view there is nothing to scroll, so neither the thumb nor the play position above
    // the area is drawn.
    if (M.ZoomX() <= 1)
        return;
    TColor Thumb = Rgb(View.ColorLightFrame);
    // The two shades add up: a thumb that is dragged with the mouse over the bar is darkened
    // twice.
    if (View.FOverProgressBar)
        Thumb = ColorUtil().SlightlyDark(Thumb);
    if (View.FMovingProgressBar)
        Thumb = ColorUtil().SlightlyDark(Thumb);
    // The thumb takes the visible share of the bar but never less than S(20). On a bar of 600
    // pixels, zoom 4 gives 150; zoom 60 would give 10 and is raised to 20 at 96 DPI.
    const int W = std::max(S(20), int(B.Width() / M.ZoomX()));
    int X = M.ProgressTimeToX(M.StartMs()) + 1;
    // A thumb raised to its minimum width could stick out on the right near the end of the file,
    // so its left edge is held back. The inner max keeps the bounds in order on a very narrow bar.
    X = std::clamp(X, B.Left + 1, std::max(B.Left + 1, B.Right - 1 - W));
    P.fillRect(QRect(X, B.Top + 1, std::min(W, B.Width() - 2), B.Height() - 2), C(Thumb));
    const TDurationMs Play = M.PlayPositionMs;
    if (Play < 0)
        return;
    // This x comes from the bar's mapping of the whole file, so the play position can be seen even
    // when it lies outside the zoomed window.
    const int PX = M.ProgressTimeToX(Play);
    if (PX < B.Left || PX >= B.Right)
        return;
    // Two short strokes, one below and one above the text, point at the exact place, because Label
    // may shift the text sideways near the edges.
    VLine(PX, R.Top - S(2), R.Top, C(View.ColorFrame));
    VLine(PX, R.Top - S(14), R.Top - S(12), C(View.ColorFrame));
    Label(M.TimeLabel(Play), PX, R.Top - S(7), clNone, View.ColorFont, true);
}

void TWaveFormView::TPainter::Envelope(const TWaveMarkList &Marks, TColor Color, bool LimitX)
{
    if (Marks.Count() < 2)
        return;
    QPolygonF Polygon;
    // A zoomed window can cut the envelope off at its sides. Two points on the centre line, right
    // then left, let the polygon close along that line; at full view the marks alone form it.
    if (M.ZoomX() > 1)
        Polygon << QPointF(R.Right - 1, M.YWaveCenter()) << QPointF(R.Left + 1, M.YWaveCenter());
    for (int i = 0; i < Marks.Count(); ++i) {
        const QPoint Pt = Marks.Items(i)->Point;
        int X = Pt.x();
        // Rounding or the hold at the area's edge can put a mark to the right of the next one, and
        // the outline would run backwards. With points at 120 and 118 the first is drawn at 118.
        // Only the drawn x changes, the mark keeps its point.
        if (LimitX) {
            if (i + 1 < Marks.Count())
                X = std::min(X, Marks.Items(i + 1)->Point.x());
            X = std::min(X, R.Right - 1);
        }
        Polygon << QPointF(X, Pt.y());
    }
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(CosmeticPen(C(Color)));
    P.setBrush(WithAlpha(Color, OutlineAlpha));
    P.drawPolygon(Polygon);
    P.setRenderHint(QPainter::Antialiasing, false);
}

void TWaveFormView::TPainter::Marks()
{
    Envelope(M.VisibleFadeMarks(), View.ColorFade, true);
    Envelope(M.VisibleStopFadeMarks(), View.ColorStopFade, false);
    P.setFont(Font(View.FFontSizeMark));
    // The selected mark is left out of the loop and drawn afterwards, so that it lies on top of
    // marks at the same place.
    TWaveMark *Selected = M.SelectedMark();
    for (const TWaveMark *Mark : M.AllMarks())
        if (Mark != Selected)
            this->Mark(*Mark, false);
    if (!Selected)
        return;
    this->Mark(*Selected, true);
    if (!M.ViewOptions.Contains(TWaveFormOption::wfoMarkLabels) || Selected->Position() < 0)
        return;
    const int X = Selected->Point.x();
    Label(M.TimeLabel(Selected->Position()), X, R.Bottom - S(12), View.ColorSelected, clWindow);
    if (ShowsEndDistance(Selected->MarkType)) {
        // A mark at 27500 in a file of 30000 ms leaves 2500 and is shown with a minus sign, as
        // time before the end. At or beyond the end the sign is dropped and the plain distance is
        // shown.
        const TDurationMs Left = M.FileDurationMs() - Selected->Position();
        const QString Text =
            (Left > 0 ? QStringLiteral("-") : QString()) + M.TimeLabel(std::abs(Left));
        // Sits S(20) above the label with the position, so the two do not cover each other.
        Label(Text, X, R.Bottom - S(32), View.ColorSelected, clWindow);
    }
}

void TWaveFormView::TPainter::Mark(const TWaveMark &Mark, bool Selected)
{
    const TWaveMarkType Kind = Mark.MarkType;
    const QPoint Pt = Mark.Point;
    // A negative position means that the mark is not set. Marks outside the visible columns are
    // skipped here, so the code below needs no further check of the mark's x.
    if (Kind == wmNone || Mark.Position() < 0 || Pt.x() < R.Left || Pt.x() >= R.Right)
        return;
    TColor Own = clNone;
    switch (Kind) {
    case wmInStart:
    case wmInEnd:
    case wmOutStart:
    case wmOutEnd:
        Own = View.ColorFade;
        break;
    case wmInMix:
    case wmOutMix:
        Own = View.ColorMix;
        break;
    case wmStopStart:
    case wmStopEnd:
        Own = View.ColorStopFade;
        break;
    case wmStopMix:
        Own = View.ColorStopMix;
        break;
    case wmTrimStart:
    case wmTrimEnd:
        Own = View.ColorTrim;
        break;
    case wmIntro:
    case wmOutro:
        Own = View.ColorIntro;
        break;
    default:
        // Lengths and volumes have no place of their own in the picture and so no glyph.
        return;
    }
    const TColor Color = Rgb(Selected ? View.ColorSelected : Own);
    const int Sz = S(8);
    const int H = Sz / 2;
    const int X = Pt.x();
    const int Y = Pt.y();
    // For the mix points, intro and outro the line starts at the centre line; for the other kinds
    // it starts at the mark's own height. All of them run down to the bottom of the area.
    const bool FromCenter =
        Kind == wmInMix || Kind == wmOutMix || Kind == wmIntro || Kind == wmOutro;
    const int LineTop = FromCenter ? M.YWaveCenter() : Y;
    const QColor Line = WithAlpha(Color, MarkLineAlpha);
    VLine(X, LineTop, R.Bottom - 1, Line);
    VLine(X + 1, LineTop, R.Bottom - 1, Line);
    P.setRenderHint(QPainter::Antialiasing, true);
    const QColor Outline = C(Color);
    const QColor Fill = C(ColorUtil().Light(Color));
    P.setPen(QPen(Outline, 1));
    P.setBrush(Fill);
    switch (Kind) {
    case wmInMix:
    case wmOutMix:
    case wmStopMix: {
        // The triangle spans TY - Sz to TY + Sz. For wmStopMix its lower corner rests on the
        // mark's point. For the other two its upper corner stays at or below the centre line: with
        // the centre at 100, Sz 8 and Y 100, TY becomes 108 and the triangle reaches from 100 to
        // 116.
        const int TY = Kind == wmStopMix ? Y - Sz : std::max(Y, M.YWaveCenter() + Sz);
        P.drawPolygon(QPolygonF({QPointF(X, TY + Sz), QPointF(X + Sz, TY), QPointF(X, TY - Sz)}));
        break;
    }
    case wmTrimStart:
    case wmTrimEnd:
    case wmIntro:
    case wmOutro:
        // H is half the glyph's width, so the box is twice as high as it is wide and centred on
        // the point.
        RoundedBox(P, QRectF(X - H, Y - Sz, 2 * H, 2 * Sz), GlyphRadiusPercent, Outline, Fill);
        break;
    default:
        P.drawEllipse(QRectF(X - H, Y - H, 2 * H, 2 * H));
        break;
    }
    P.setRenderHint(QPainter::Antialiasing, false);
}

void TWaveFormView::TPainter::Positions()
{
    const auto Inside = [&](int X) { return X >= R.Left && X < R.Right; };
    const TDurationMs Play = M.PlayPositionMs;
    // Also computed for an unset position of -1; the result counts only together with the test for
    // Play >= 0.
    const int PlayX = M.TimeToX(Play);
    const bool PlayShown = Play >= 0 && Inside(PlayX);
    if (M.ViewOptions.Contains(TWaveFormOption::wfoPositionMark) && PlayShown)
        for (int dx = -1; dx <= 1; ++dx)
            VLine(PlayX + dx, R.Top + 1, R.Bottom - 2, C(View.ColorPlayPosition));
    const TDurationMs Cursor = M.CursorMs;
    const int CursorX = M.TimeToX(Cursor);
    const bool CursorShown = Cursor >= 0 && Inside(CursorX);
    if (CursorShown) {
        VLine(CursorX, R.Top + 1, R.Bottom - 2, WithAlpha(View.ColorMark, FillAlpha));
        VLine(CursorX + 1, R.Top + 1, R.Bottom - 2, WithAlpha(View.ColorMark, FillAlpha));
    }
    const QPoint Mouse = View.FMouse;
    // While a mark is selected the line under the mouse is left out, as the mark shows its own
    // line and time.
    const bool MouseShown =
        View.FMouseInside && !M.SelectedMark() && R.ContainsPoint(Mouse.x(), Mouse.y());
    if (MouseShown)
        VLine(Mouse.x(), R.Top + 1, R.Bottom - 2, C(View.ColorCursor));
    // The labels come after all three lines, so no line runs through their text. The mouse label
    // is last because it shares its height with the play position's label and has to stay readable
    // where they meet.
    P.setFont(Font(View.FFontSizeMark));
    if (M.ViewOptions.Contains(TWaveFormOption::wfoMarkLabels) && CursorShown)
        Label(M.TimeLabel(Cursor), CursorX, R.Top + S(16), View.ColorMark, View.ColorFrameBg);
    if (M.ViewOptions.Contains(TWaveFormOption::wfoPositionLabel) && PlayShown)
        Label(M.TimeLabel(Play), PlayX, R.Bottom - S(16), View.ColorPlayPosition,
              View.ColorFrameBg);
    if (MouseShown)
        Label(M.TimeLabel(M.XToTime(Mouse.x())), Mouse.x(), R.Bottom - S(16), View.ColorCursor,
              View.ColorFrameBg);
}

void TWaveFormView::TPainter::Label(const QString &Text, int X, int Y, TColor Box, TColor TextColor,
                                    bool Bold)
{
    const QFont Saved = P.font();
    if (Bold) {
        QFont F = Saved;
        F.setBold(true);
        P.setFont(F);
    }
    const QFontMetrics Metrics(P.font(), P.device());
    const int W = Metrics.horizontalAdvance(Text);
    const int H = Metrics.height();
    const bool Boxed = Box != clNone;
    const int Margin = Boxed ? S(3) : 0;
    int Left = X - W / 2;
    const int Top = Y - H / 2;
    // The right edge is applied first and the left edge second, so a text too wide for the area
    // keeps its beginning visible. In an area from 50 to 450, a boxed text 60 wide centred at 440
    // would start at 410 and is moved to 386 with a margin of 3.
    Left = std::min(Left, R.Right - Margin - 1 - W);
    Left = std::max(Left, R.Left + Margin + 1);
    if (Boxed) {
        P.setRenderHint(QPainter::Antialiasing, true);
        const TColor BoxRgb = Rgb(Box);
        RoundedBox(P, QRectF(Left - Margin, Top - Margin, W + 2 * Margin, H + 2 * Margin),
                   LabelRadiusPercent, C(BoxRgb), C(ColorUtil().SlightlyLight(BoxRgb)));
        P.setRenderHint(QPainter::Antialiasing, false);
    }
    P.setPen(C(TextColor));
    // Without clipping, glyphs that reach slightly beyond their measured width are not cut off.
    P.drawText(QRect(Left, Top, W, H), Qt::AlignCenter | Qt::TextDontClip, Text);
    if (Bold)
        P.setFont(Saved);
}

// --- the view's side -------------------------------------------------------------------------

void TWaveFormView::PrepareModel(int Width, int Height)
{
    // The resolution comes first because the layout scales its sizes by it. A fixed value, when
    // set, takes precedence over that of the control.
    FModel.SetPixelsPerInch(FFixedPixelsPerInch > 0 ? FFixedPixelsPerInch
                                                    : GetControlPixelsPerInch(this));
    UpdatePlayPosition();
    // The order matters: the marks are rebuilt, the layout then sets the mapping from time to
    // pixels, the envelopes are cropped to the visible window, and only then can the marks get
    // their screen points.
    FModel.UpdateMarks();
    QFont ScaleFont = font();
    // The same size as the 7-point font in TimeScale, so the width measured here fits the labels
    // drawn there.
    ScaleFont.setPixelSize(std::max(1, int(std::lround(7 * FModel.PixelsPerInch() / 72.0))));
    const int TextWidth = QFontMetrics(ScaleFont).horizontalAdvance(QStringLiteral("00:00:00,000"));
    FModel.UpdateLayout(Width, Height, TextWidth);
    FModel.UpdateVisibleMarks();
    FModel.UpdateMarkPoints();
}

void TWaveFormView::Render(QImage &Image)
{
    // The layout follows the image's size, not the widget's, so it always fits the image being
    // painted.
    PrepareModel(Image.width(), Image.height());
    try {
        // The painter is a temporary: it is destroyed at the end of this statement, also when an
        // exception leaves Run, and that releases the image for its next use.
        TPainter(*this, Image).Run();
    } catch (const std::exception &) {
        // A picture left incomplete beats a control that cannot paint.
    }
}

QImage TWaveFormView::Picture()
{
    // At least one pixel each way, because a QImage without width or height is null and cannot be
    // painted on.
    QImage Image(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    Render(Image);
    return Image;
}

void TWaveFormView::paintEvent(QPaintEvent *Event)
{
    Q_UNUSED(Event);
    // The buffer is kept between paints and replaced only when the widget's size has changed.
    if (FBuffer.size() != size())
        FBuffer = QImage(std::max(1, width()), std::max(1, height()),
                         QImage::Format_ARGB32_Premultiplied);
    // The picture is drawn anew in full, whatever region the event names.
    Render(FBuffer);
    QPainter(this).drawImage(0, 0, FBuffer);
}
