#pragma once
// Pictures a layout names or a data set holds, decoded within bounds: a file
// or value too large, or a picture of too many pixels, gives an error text
// rather than the memory it asks for.
#include <QImage>
#include <QString>

namespace TfrxPictureLoad {

// The largest picture file or value read.
inline constexpr qint64 MaxBytes = 64 * 1024 * 1024;
// The most pixels of one decoded picture (about 256 MB at 32 bits).
inline constexpr qint64 MaxPixels = 64 * 1000 * 1000;

// A null image and Error set when the bytes are no picture or too large.
QImage FromBytes(const QByteArray &Bytes, QString &Error);
// Only plain files are read: a device or pipe named by a layout could block.
QImage FromFile(const QString &File, QString &Error);

} // namespace TfrxPictureLoad
