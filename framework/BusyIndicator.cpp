/*
 * Draws a ring of dots and moves the highlight one dot on at each timer tick; the tick only
 * advances FStep and asks for a repaint, and paintEvent does the drawing.
 */
#include "framework/BusyIndicator.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int Dots = 8;
constexpr int FrameMs = 100;

} // namespace

TBusyIndicator::TBusyIndicator(QWidget *Parent) : QWidget(Parent), FTimer(new QTimer(this))
{
    FTimer->setInterval(FrameMs);
    connect(FTimer, &QTimer::timeout, this, [this] {
        // Wraps from 7 back to 0, so FStep stays a valid dot index; a full turn takes 8 * 100 =
        // 800 ms.
        FStep = (FStep + 1) % Dots;
        update();
    });
}

void TBusyIndicator::Start()
{
    FTimer->start();
}
void TBusyIndicator::Stop()
{
    FTimer->stop();
}
bool TBusyIndicator::IsAnimating() const
{
    return FTimer->isActive();
}

void TBusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double side = std::min(width(), height());
    // For a side of 100 the ring's radius is 30 and a dot's is 7, so the drawing reaches 37 of the
    // 50 available.
    const double radius = side * 0.3;
    const double dot = side * 0.07;
    const QColor active = palette().color(QPalette::Highlight);
    QColor idle = palette().color(QPalette::Mid);
    for (int i = 0; i < Dots; ++i) {
        const double angle = 2 * std::numbers::pi * i / Dots;
        const QPointF at(centre.x() + radius * std::cos(angle),
                         centre.y() + radius * std::sin(angle));
        painter.setPen(Qt::NoPen);
        painter.setBrush(i == FStep ? active : idle);
        painter.drawEllipse(at, dot, dot);
    }
}
