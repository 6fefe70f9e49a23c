// Draws the 20x20 tool-button pictures of the preview window into
// resources/Images/20/. Not part of the build; run it by hand after a change:
//   g++ -std=c++20 -fPIC scripts/draw_button_images.cpp $(pkg-config --cflags --libs Qt6Gui) \
//       -o /tmp/draw_button_images && QT_QPA_PLATFORM=offscreen /tmp/draw_button_images
//       resources/Images/20
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

QString Folder;

void Draw(const char *Name, const std::function<void(QPainter &)> &Paint)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Paint(p);
    p.end();
    image.save(Folder + QLatin1Char('/') + QLatin1String(Name) + QStringLiteral(".png"));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    Folder = QString::fromLocal8Bit(argv[1]);
    Draw("play", [](QPainter &p) {
        QPainterPath path(QPointF(5.5, 3.5));
        path.lineTo(16.5, 10);
        path.lineTo(5.5, 16.5);
        path.closeSubpath();
        p.setPen(QPen(QColor(0x1d, 0x6b, 0x2a), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0x33, 0xa0, 0x44));
        p.drawPath(path);
    });
    Draw("stop_black", [](QPainter &p) {
        p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1.0));
        p.setBrush(QColor(0x30, 0x30, 0x30));
        p.drawRoundedRect(QRectF(5.5, 5.5, 9, 9), 1.2, 1.2);
    });
    return 0;
}
