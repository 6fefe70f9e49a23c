#pragma once
// Bar codes of the layouts' bar-code objects, drawn by libzint: the old
// engine's one-dimensional kinds and its two-dimensional ones (QR, Data
// Matrix, PDF417, Aztec), named as layouts write them ("bcCode128").
#include <QImage>
#include <QString>

namespace TfrxBarcode {

// False when the layout's kind is not one this engine draws.
bool IsKnownType(const QString &BarType);
// Two-dimensional kinds keep their aspect ratio when scaled into their box.
bool IsTwoDimensional(const QString &BarType);
// The code of Text with its text under it (ShowText; one-dimensional kinds
// only); a null image and Error when Text cannot be coded in that kind.
QImage Render(const QString &BarType, const QString &Text, bool ShowText, QString &Error);

} // namespace TfrxBarcode
