// Draws the 16x16 cell pictures of the media list views into
// resources/Images/16/Cells/. Not part of the build; run it by hand after a change:
//   g++ -std=c++20 -fPIC scripts/draw_cell_images.cpp $(pkg-config --cflags --libs Qt6Gui) \
//       -o /tmp/draw_cell_images && QT_QPA_PLATFORM=offscreen /tmp/draw_cell_images resources/Images/16/Cells
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// Where the pictures go. main sets it before the first Draw call, which reads it for each path it
// builds; Draw adds the slash itself.
QString Folder;

void Draw(const char *Name, const std::function<void(QPainter &)> &Paint)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so without this fill the parts that Paint leaves
    // alone would show garbage.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Paint(p);
    // Painting has to be finished before the image is read for saving.
    p.end();
    image.save(Folder + QLatin1Char('/') + QLatin1String(Name) + QStringLiteral(".png"));
}

QPen Pen(const QColor &Color, double Width = 1.2)
{
    QPen pen(Color, Width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The outline is a darker shade of Fill, centred on the edges, so it adds half a unit outside the
// three points. The painter keeps this pen and brush afterwards; callers that go on drawing set
// their own.
void Triangle(QPainter &p, const QColor &Fill, QPointF A, QPointF B, QPointF C)
{
    QPainterPath path(A);
    path.lineTo(B);
    path.lineTo(C);
    path.closeSubpath();
    p.setPen(Pen(Fill.darker(150), 1));
    p.setBrush(Fill);
    p.drawPath(path);
}

// A circular arrow: the cycle marks.
void Cycle(QPainter &p, const QColor &Color)
{
    p.setPen(Pen(Color, 2));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. This
    // arc starts at the top (8, 3), passes left and bottom, and ends at the right (13, 8), leaving
    // the upper right quarter open for the arrow head.
    p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
    Triangle(p, Color, {8, 0.5}, {12, 3}, {8, 5.5});
}

// X is the left edge of a bar 3 wide. The pairs at 3.5 and 9.5 cover 3.5 to 6.5 and 9.5 to 12.5,
// which centres them together on x = 8.
void Bar(QPainter &p, const QColor &Color, double X)
{
    p.setPen(Pen(Color.darker(140), 1));
    p.setBrush(Color);
    p.drawRect(QRectF(X, 2.5, 3, 11));
}

// Keeps to the upper half, down to y = 8.5, so that FadeRamp and IntroArrow have room from y = 10
// on.
void Tag(QPainter &p, const QColor &Fill)
{
    QPainterPath path(QPointF(1.5, 5));
    path.lineTo(5, 1.5);
    path.lineTo(14.5, 1.5);
    path.lineTo(14.5, 8.5);
    path.lineTo(5, 8.5);
    // Closing the path draws the lower slope of the point, from (5, 8.5) back to (1.5, 5).
    path.closeSubpath();
    p.setPen(Pen(Fill.darker(160), 1));
    p.setBrush(Fill);
    p.drawPath(path);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(4.5, 5), 1.2, 1.2);
}

// The lower half of the tag pictures: a fade ramp, an intro arrow, or both.
void FadeRamp(QPainter &p, double X)
{
    // X is the thin end: the ramp climbs from y = 15 there to y = 10 at X + 6.
    Triangle(p, QColor(0x2e, 0x9e, 0x44), {X, 15}, {X + 6, 15}, {X + 6, 10});
}

// Takes 7 units from X. The shaft ends at X + 5 while the head begins at X + 4, and this overlap
// keeps the two joined.
void IntroArrow(QPainter &p, double X)
{
    p.setPen(Pen(QColor(0x1f, 0x5f, 0xc8), 1.6));
    p.drawLine(QPointF(X, 12.5), QPointF(X + 5, 12.5));
    Triangle(p, QColor(0x1f, 0x5f, 0xc8), {X + 4, 10}, {X + 7, 12.5}, {X + 4, 15});
}

void Curve(QPainter &p)
{
    p.setPen(Pen(QColor(0x1f, 0x5f, 0xc8), 1));
    // Half-heights around the middle line y = 8: the largest, 7, gives a stroke from 1 to 15. The
    // loop below runs to 12, the number of entries, so change both together.
    const double heights[] = {2, 5, 3, 7, 6, 4, 6.5, 5, 3, 6, 4, 2};
    for (int i = 0; i < 12; ++i)
        p.drawLine(QPointF(2.5 + i, 8 - heights[i]), QPointF(2.5 + i, 8 + heights[i]));
}

// The marks stand one unit outside the first and last strokes of Curve, which are at 2.5 and 13.5.
// Their wider pen touches those strokes, so they are drawn after the curve to lie on top.
void TrimMarks(QPainter &p)
{
    p.setPen(Pen(QColor(0xd0, 0x30, 0x30), 1.6));
    p.drawLine(QPointF(1.5, 1), QPointF(1.5, 15));
    p.drawLine(QPointF(14.5, 1), QPointF(14.5, 15));
}

void Sheet(QPainter &p, const QColor &Fill)
{
    QPainterPath path(QPointF(3, 1.5));
    // The edge stops at x = 10 and slopes to (13, 4.5), which cuts the upper right corner off.
    path.lineTo(10, 1.5);
    path.lineTo(13, 4.5);
    path.lineTo(13, 14.5);
    path.lineTo(3, 14.5);
    path.closeSubpath();
    p.setPen(Pen(QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(Fill);
    p.drawPath(path);
}

// The name passed to Draw is also the file name, here and in the functions below: renaming one
// writes a new file and leaves the old picture in place.
void DrawPlayStatus()
{
    Draw("play", [](QPainter &p) { Triangle(p, QColor(0x2e, 0xa0, 0x3c), {4, 2}, {14, 8}, {4, 14}); });
    Draw("pause", [](QPainter &p) {
        Bar(p, QColor(0xe0, 0x9a, 0x10), 3.5);
        Bar(p, QColor(0xe0, 0x9a, 0x10), 9.5);
    });
}

void DrawMarks()
{
    Draw("mark_erase", [](QPainter &p) {
        p.setPen(Pen(QColor(0xb0, 0x30, 0x30), 2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
    Draw("mark_cycle", [](QPainter &p) { Cycle(p, QColor(0x20, 0x70, 0xd0)); });
    // The ring has radius 5 and a pen 2 wide, so a radius of 4 around (8, 8) stays free for the
    // inner sign.
    Draw("mark_cycle_start", [](QPainter &p) {
        Cycle(p, QColor(0x20, 0x70, 0xd0));
        Triangle(p, QColor(0x2e, 0xa0, 0x3c), {6, 5.5}, {11, 8}, {6, 10.5});
    });
    Draw("mark_cycle_stop", [](QPainter &p) {
        Cycle(p, QColor(0x20, 0x70, 0xd0));
        p.setPen(Pen(QColor(0x90, 0x20, 0x20), 1));
        p.setBrush(QColor(0xd0, 0x30, 0x30));
        p.drawRect(QRectF(6, 6, 4, 4));
    });
    Draw("mark_stop_pause", [](QPainter &p) {
        Bar(p, QColor(0xd0, 0x30, 0x30), 3.5);
        Bar(p, QColor(0xd0, 0x30, 0x30), 9.5);
    });
    Draw("mark_stop_break", [](QPainter &p) {
        p.setPen(Pen(QColor(0x90, 0x20, 0x20), 1));
        p.setBrush(QColor(0xd0, 0x30, 0x30));
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
    });
    Draw("mark_lock", [](QPainter &p) {
        p.setPen(Pen(QColor(0x70, 0x70, 0x70), 1.8));
        p.setBrush(Qt::NoBrush);
        // The upper half of the ellipse ends at its middle height, y = 1.5 + 4.5 = 6, where the
        // two straight legs take over. The body is drawn last and covers their lower ends.
        p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
        p.drawLine(QPointF(4.5, 6), QPointF(4.5, 7.5));
        p.drawLine(QPointF(11.5, 6), QPointF(11.5, 7.5));
        p.setPen(Pen(QColor(0x90, 0x70, 0x10), 1));
        p.setBrush(QColor(0xe8, 0xb8, 0x30));
        p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7), 1.5, 1.5);
    });
}

void DrawListTypes()
{
    Draw("list_trash", [](QPainter &p) {
        p.setPen(Pen(QColor(0x50, 0x50, 0x50), 1));
        p.setBrush(QColor(0xb8, 0xb8, 0xb8));
        p.drawRect(QRectF(4, 4.5, 8, 10));
        p.drawLine(QPointF(2.5, 3.5), QPointF(13.5, 3.5));
        p.drawLine(QPointF(6, 1.5), QPointF(10, 1.5));
        p.drawLine(QPointF(6.5, 7), QPointF(6.5, 12));
        p.drawLine(QPointF(9.5, 7), QPointF(9.5, 12));
    });
    Draw("list_folder", [](QPainter &p) {
        p.setPen(Pen(QColor(0x9a, 0x70, 0x10), 1));
        p.setBrush(QColor(0xf0, 0xc8, 0x50));
        QPainterPath path(QPointF(1.5, 3.5));
        path.lineTo(6, 3.5);
        path.lineTo(7.5, 5);
        path.lineTo(14.5, 5);
        path.lineTo(14.5, 13.5);
        path.lineTo(1.5, 13.5);
        path.closeSubpath();
        p.drawPath(path);
    });
    Draw("list_reserve", [](QPainter &p) {
        p.setPen(Pen(QColor(0x20, 0x50, 0x90), 1));
        p.setBrush(QColor(0x70, 0xa8, 0xe8));
        p.drawRoundedRect(QRectF(2.5, 4.5, 11, 9), 2, 2);
        p.setPen(Pen(Qt::white, 1.6));
        // The text takes its colour from the pen. Its box and the body are both centred on (8, 9),
        // so the letter sits in the middle of the body.
        p.drawText(QRectF(2.5, 4, 11, 10), Qt::AlignCenter, QStringLiteral("R"));
        p.setPen(Pen(QColor(0x20, 0x50, 0x90), 1));
        p.setBrush(QColor(0xa0, 0xc8, 0xf0));
        p.drawRect(QRectF(4.5, 1.5, 7, 3));
    });
    Draw("list_autojingle", [](QPainter &p) {
        p.setPen(Pen(QColor(0x9a, 0x70, 0x10), 1));
        p.setBrush(QColor(0xf2, 0xc2, 0x30));
        QPainterPath bell(QPointF(3, 12.5));
        bell.cubicTo(QPointF(5, 10), QPointF(3.5, 2), QPointF(8, 2));
        // Mirrors the first curve about x = 8: 3.5 becomes 12.5 and 5 becomes 11. Move the points
        // in pairs to keep the bell even.
        bell.cubicTo(QPointF(12.5, 2), QPointF(11, 10), QPointF(13, 12.5));
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawEllipse(QPointF(8, 14), 1.5, 1.3);
    });
    Draw("list_text", [](QPainter &p) {
        p.setPen(Pen(QColor(0x40, 0x40, 0x40), 1));
        p.setBrush(Qt::white);
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(1.5, 1.5, 13, 9.5), 3, 3);
        bubble.moveTo(4, 10.5);
        bubble.lineTo(4, 14.5);
        bubble.lineTo(8, 10.5);
        p.drawPath(bubble.simplified());
        p.setPen(Pen(QColor(0x40, 0x40, 0x40), 1));
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 4.5));
        p.drawLine(QPointF(4.5, 7.5), QPointF(9.5, 7.5));
    });
    Draw("list_music", [](QPainter &p) {
        p.setPen(Pen(QColor(0x30, 0x30, 0x90), 1.4));
        p.drawLine(QPointF(6.5, 12), QPointF(6.5, 2.5));
        p.drawLine(QPointF(13, 10.5), QPointF(13, 1.5));
        p.setPen(Pen(QColor(0x30, 0x30, 0x90), 2.2));
        p.drawLine(QPointF(6.5, 2.5), QPointF(13, 1.5));
        p.setPen(Pen(QColor(0x20, 0x20, 0x70), 1));
        p.setBrush(QColor(0x50, 0x50, 0xc0));
        // The heads come after the stems so that they cover the stems' lower ends.
        p.drawEllipse(QPointF(4.5, 12.5), 2.3, 1.8);
        p.drawEllipse(QPointF(11, 11), 2.3, 1.8);
    });
    Draw("list_document", [](QPainter &p) {
        Sheet(p, Qt::white);
        // Sheet leaves its own pen set, so the pen for the text lines has to follow it.
        p.setPen(Pen(QColor(0x80, 0x80, 0x80), 1));
        for (double y : {6.5, 9.0, 11.5})
            p.drawLine(QPointF(5, y), QPointF(11, y));
    });
    Draw("list_shield", [](QPainter &p) {
        QPainterPath path(QPointF(8, 1.5));
        path.lineTo(13.5, 3.5);
        path.cubicTo(QPointF(13.5, 10), QPointF(11, 12.5), QPointF(8, 14.5));
        // The left side mirrors the right about x = 8, and closing the path adds the slope up to
        // the top point.
        path.cubicTo(QPointF(5, 12.5), QPointF(2.5, 10), QPointF(2.5, 3.5));
        path.closeSubpath();
        p.setPen(Pen(QColor(0x20, 0x60, 0x30), 1));
        p.setBrush(QColor(0x40, 0xa8, 0x58));
        p.drawPath(path);
    });
}

void DrawTags()
{
    const QColor tag(0xe8, 0xb0, 0x40);
    Draw("tag", [tag](QPainter &p) { Tag(p, tag); });
    Draw("tag_fade", [tag](QPainter &p) {
        Tag(p, tag);
        FadeRamp(p, 2);
    });
    Draw("tag_intro", [tag](QPainter &p) {
        Tag(p, tag);
        IntroArrow(p, 8);
    });
    // With both signs the ramp moves left to cover 1 to 7 and the arrow right to cover 8.5 to
    // 15.5; at their single positions, 2 and 8, they would touch.
    Draw("tag_fade_intro", [tag](QPainter &p) {
        Tag(p, tag);
        FadeRamp(p, 1);
        IntroArrow(p, 8.5);
    });
}

void DrawWaves()
{
    Draw("wave_trim", [](QPainter &p) {
        Curve(p);
        TrimMarks(p);
    });
    Draw("wave", [](QPainter &p) { Curve(p); });
    Draw("trim", [](QPainter &p) {
        p.setPen(Pen(QColor(0xa0, 0xa0, 0xa0), 1));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        TrimMarks(p);
    });
}

void DrawSigns()
{
    Draw("warning", [](QPainter &p) {
        Triangle(p, QColor(0xf0, 0xc0, 0x20), {8, 1}, {15, 14.5}, {1, 14.5});
        p.setPen(Pen(Qt::black, 1.8));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 9.5));
        // A point drawn with a round cap becomes a dot as wide as the pen, 1.8 units.
        p.drawPoint(QPointF(8, 12.2));
    });
    Draw("new_hour", [](QPainter &p) {
        p.setPen(Pen(QColor(0x30, 0x50, 0x80), 1.2));
        p.setBrush(QColor(0xf4, 0xf8, 0xff));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Pen(QColor(0x30, 0x50, 0x80), 1.6));
        p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
        p.drawLine(QPointF(8, 8), QPointF(11, 8));
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Has to exist before list_reserve draws its letter, because Qt's fonts need the application
    // object.
    QGuiApplication app(argc, argv);
    Folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Creates missing parent folders too and accepts an existing one; QImage::save makes no
    // folders.
    QDir().mkpath(Folder);
    DrawPlayStatus();
    DrawMarks();
    DrawListTypes();
    DrawTags();
    DrawWaves();
    DrawSigns();
    return 0;
}
