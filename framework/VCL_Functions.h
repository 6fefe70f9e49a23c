#pragma once
// The arithmetic behind the window helpers: DPI scaling and the placing of a
// window next to or over a reference rectangle. Kept apart from the widgets
// so that it is exact and testable without a screen.
#include <QPoint>
#include <QRect>
#include <QSize>

// Pixel values in windows and settings files are designed at this DPI.
constexpr int DefaultPixelsPerInch = 96;

// round(Value x DPI / 96), ties to even (a stored 96-DPI width round-trips).
int ScaleValueByDPI(int Value, int PixelsPerInch);
// round(Value / (DPI / 96)), ties to even.
int UnscaleValueByDPI(int Value, int PixelsPerInch);

// Where PlaceFormAtControl puts the child relative to the reference.
enum TPlaceAlign : int
{
    paAbove = 1,
    paBelow = 2,
    paLeftOf = 3,
    paRightOf = 4,
    paCenter = 5,
};

struct TFormPlacement
{
    QPoint Pos;
    // False when the child had to be pushed back inside the work area.
    bool Fitted = true;
};

// The top-left corner of a child of size Child placed by Align at Reference and
// kept 10 pixels inside WorkArea. Raises Exception("Unsupported align") for an
// Align outside 1..5.
TFormPlacement PlaceRectAt(const QRect &WorkArea, const QRect &Reference, const QSize &Child,
                           int Align);
