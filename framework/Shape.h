#pragma once
// A colour swatch: a rounded box filled with a brush colour and outlined with
// a pen colour. Windows show a chosen colour with it (a firm's colour, a play
// type's colour); a click on it reports itself so that a colour dialog can open.
//
// The brush colour is the swatch's "ShapeColor" property, which the settings
// files read and write (TIniFile32::ShapeRead / ShapeWrite).
#include "core/Type_Functions.h"

#include <QWidget>

class TShape : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(uint ShapeColor READ BrushColor WRITE SetShapeColorProperty)
public:
    explicit TShape(QWidget *Parent = nullptr);

    TColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(TColor Value);
    TColor PenColor() const { return FPenColor; }
    void SetPenColor(TColor Value);

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    // Writing the property colours the swatch as SetShapeColor does.
    void SetShapeColorProperty(uint Value);

    TColor FBrushColor = clWhite;
    TColor FPenColor = clBlack;
};

// The swatch's brush colour.
TColor GetShapeColor(const TShape *Shape);
// The brush colour, and the pen a darker shade of it so the box keeps an edge
// on any background.
void SetShapeColor(TShape *Shape, TColor Color);
