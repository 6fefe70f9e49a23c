/*
 * Paints a swatch from two stored colours and schedules a repaint when either one really changes.
 * Writing the property goes through SetShapeColor, which derives the pen from the brush, whereas
 * SetBrushColor alone leaves the outline as it was.
 */
#include "framework/Shape.h"

#include "core/Color_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QMouseEvent>
#include <QPainter>

TShape::TShape(QWidget *Parent) : QWidget(Parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TShape::SetBrushColor(TColor Value)
{
    if (FBrushColor == Value)
        return;
    FBrushColor = Value;
    update();
}

void TShape::SetPenColor(TColor Value)
{
    if (FPenColor == Value)
        return;
    FPenColor = Value;
    update();
}

void TShape::SetShapeColorProperty(uint Value)
{
    SetShapeColor(this, TColor(Value));
}

QSize TShape::sizeHint() const
{
    return {ScaleByDPI(this, 40), ScaleByDPI(this, 21)};
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter Canvas(this);
    Canvas.setRenderHint(QPainter::Antialiasing);
    Canvas.setBrush(ColorToQColor(FBrushColor));
    Canvas.setPen(ColorToQColor(FPenColor));
    const qreal Radius = ScaleByDPI(this, 2);
    // The half pixel inset centres the one pixel outline inside the widget: at a width of 40 it
    // runs from 0.5 to 39.5, so no edge is cut off.
    Canvas.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
}

void TShape::mouseReleaseEvent(QMouseEvent *Event)
{
    // Releasing outside the swatch cancels the click.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(Event);
}

TColor GetShapeColor(const TShape *Shape)
{
    return Shape->BrushColor();
}

void SetShapeColor(TShape *Shape, TColor Color)
{
    Shape->SetBrushColor(Color);
    Shape->SetPenColor(ColorUtil().Dark(Color));
}
