// Draws the tool and menu pictures that the style offers none (or only a pale
// one) for, at 16 and 32 pixels, into resources/Images/16/ and
// resources/Images/32/, and the program's own icon into
// resources/Images/Tallyvox.png. Not part of the build; run it by hand after a change:
//   g++ -std=c++20 -fPIC scripts/draw_tool_images.cpp $(pkg-config --cflags --libs Qt6Gui) \
//       -o /tmp/draw_tool_images && QT_QPA_PLATFORM=offscreen /tmp/draw_tool_images
//       resources/Images
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

QString Folder;

// Every picture is drawn on a 16-unit square and scaled to its size.
void Draw(const char *Name, const std::function<void(QPainter &)> &Paint)
{
    for (const int Size : {16, 32}) {
        QImage image(Size, Size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(Size / 16.0, Size / 16.0);
        Paint(p);
        p.end();
        image.save(QStringLiteral("%1/%2/%3.png").arg(Folder).arg(Size).arg(QLatin1String(Name)));
    }
}

const QColor Ink(0x24, 0x3b, 0x55);
const QColor Paper(0xff, 0xff, 0xff);
const QColor Blue(0x2f, 0x6f, 0xb8);
const QColor LightBlue(0xcf, 0xe2, 0xf6);
const QColor Green(0x2e, 0x8b, 0x3e);
const QColor Orange(0xe0, 0x7b, 0x1a);

void Sheet(QPainter &p, const QRectF &Box, const QColor &Fill)
{
    p.setPen(QPen(Ink, 1.0));
    p.setBrush(Fill);
    QPainterPath path(Box.topLeft());
    path.lineTo(Box.right() - 3, Box.top());
    path.lineTo(Box.right(), Box.top() + 3);
    path.lineTo(Box.bottomRight());
    path.lineTo(Box.bottomLeft());
    path.closeSubpath();
    p.drawPath(path);
}

void Lines(QPainter &p, const QRectF &Box)
{
    p.setPen(QPen(Blue, 1.0));
    for (double y = Box.top() + 4; y < Box.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(Box.left() + 2, y), QPointF(Box.right() - 2, y));
}

void Arrow(QPainter &p, const QPointF &From, const QPointF &To, const QColor &Color)
{
    p.setPen(QPen(Color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(From, To);
    const QPointF d = (To - From) / std::hypot(To.x() - From.x(), To.y() - From.y());
    const QPointF n(-d.y(), d.x());
    QPainterPath head(To + d * 1.5);
    head.lineTo(To - d * 2.5 + n * 3);
    head.lineTo(To - d * 2.5 - n * 3);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Color);
    p.drawPath(head);
}

void DrawProgramIcon()
{
    // A round tally badge: the station's sound waves over a column of tally marks.
    for (const int Size : {256}) {
        QImage image(Size, Size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(Size / 64.0, Size / 64.0);
        QLinearGradient back(0, 2, 0, 62);
        back.setColorAt(0, QColor(0x3d, 0x86, 0xd6));
        back.setColorAt(1, QColor(0x1c, 0x4a, 0x86));
        p.setPen(QPen(QColor(0x14, 0x35, 0x60), 1.5));
        p.setBrush(back);
        p.drawRoundedRect(QRectF(3, 3, 58, 58), 12, 12);
        // Tally marks: four strokes and the fifth across.
        p.setPen(QPen(Paper, 4.0, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(14 + i * 7, 26), QPointF(14 + i * 7, 52));
        p.setPen(QPen(QColor(0xff, 0xc2, 0x3d), 4.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 48), QPointF(40, 30));
        // Radio waves from the top right corner.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Paper, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(49, 15), 2.5, 2.5);
        for (const double r : {8.0, 14.0})
            p.drawArc(QRectF(49 - r, 15 - r, 2 * r, 2 * r), 180 * 16, 90 * 16);
        p.end();
        image.save(Folder + QStringLiteral("/Tallyvox.png"));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Folder = QString::fromLocal8Bit(argv[1]);
    Draw("language", [](QPainter &p) {
        // A globe: its outline, the equator, two parallels and a meridian.
        p.setPen(QPen(Blue.darker(130), 1.0));
        p.setBrush(LightBlue);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 2.8, 6.5);
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(2.6, 4.8), QPointF(13.4, 4.8));
        p.drawLine(QPointF(2.6, 11.2), QPointF(13.4, 11.2));
        p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
    });
    Draw("add", [](QPainter &p) {
        p.setPen(QPen(Green.darker(140), 1.0));
        p.setBrush(Green);
        QPainterPath plus;
        plus.addRoundedRect(QRectF(6, 1.5, 4, 13), 1, 1);
        plus.addRoundedRect(QRectF(1.5, 6, 13, 4), 1, 1);
        plus.setFillRule(Qt::WindingFill);
        p.drawPath(plus.simplified());
    });
    Draw("copy", [](QPainter &p) {
        Sheet(p, QRectF(1.5, 1.5, 9, 11), LightBlue);
        Sheet(p, QRectF(5.5, 4.5, 9, 11), Paper);
        Lines(p, QRectF(5.5, 4.5, 9, 11));
    });
    Draw("print", [](QPainter &p) {
        Sheet(p, QRectF(4.5, 1.5, 7, 5), Paper);
        p.setPen(QPen(Ink, 1.0));
        p.setBrush(QColor(0x8a, 0x95, 0xa3));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        p.setBrush(Paper);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawEllipse(QPointF(12.5, 8.5), 0.9, 0.9);
    });
    Draw("export", [](QPainter &p) {
        Sheet(p, QRectF(1.5, 1.5, 9, 13), Paper);
        Lines(p, QRectF(1.5, 1.5, 9, 13));
        Arrow(p, QPointF(7, 9), QPointF(13, 9), Green);
    });
    Draw("quick_export", [](QPainter &p) {
        Sheet(p, QRectF(1.5, 1.5, 9, 13), Paper);
        Lines(p, QRectF(1.5, 1.5, 9, 13));
        // A flash: exported at once to the last format and folder.
        QPainterPath flash(QPointF(12.5, 4));
        flash.lineTo(8.5, 10);
        flash.lineTo(11.5, 10);
        flash.lineTo(10, 15);
        flash.lineTo(15, 8);
        flash.lineTo(12, 8);
        flash.lineTo(14, 4);
        flash.closeSubpath();
        p.setPen(QPen(Orange.darker(140), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Orange);
        p.drawPath(flash);
    });
    DrawProgramIcon();
    return 0;
}
