/*
 * Decodes picture bytes or a picture file into a QImage. Both entry points compare the byte size
 * with its limit first, then hand an open device to one shared reader, which compares the header's
 * dimensions with the pixel limit before it decodes. A failure returns a null image with Error
 * filled; on success Error stays as the caller passed it.
 */
#include "platform/report/ReportPictureLoad.h"

#include "core/Hooks.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace TfrxPictureLoad {

namespace {

QImage Read(QIODevice &Device, QString &Error)
{
    QImageReader reader(&Device);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // One factor is widened before multiplying: 50000 by 50000 is 2.5 billion, which would
    // overflow a 32-bit int.
    if (size.isValid() && qint64(size.width()) * size.height() > MaxPixels) {
        Error = Hooks::GetVarFormat(QStringLiteral("Report.Error.PictureTooLarge"),
                                    {size.width(), size.height(), MaxPixels});
        return QImage();
    }
    QImage image = reader.read();
    if (image.isNull())
        Error = reader.errorString();
    return image;
}

QString TooLarge(qint64 Size)
{
    return Hooks::GetVarFormat(QStringLiteral("Report.Error.PictureFileTooLarge"),
                               {Size, MaxBytes});
}

} // namespace

QImage FromBytes(const QByteArray &Bytes, QString &Error)
{
    if (Bytes.size() > MaxBytes) {
        Error = TooLarge(Bytes.size());
        return QImage();
    }
    QByteArray bytes = Bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return Read(buffer, Error);
}

QImage FromFile(const QString &File, QString &Error)
{
    const QFileInfo info(File);
    if (!info.isFile()) {
        Error = Hooks::GetVar(QStringLiteral("Report.Error.PictureMissing"));
        return QImage();
    }
    if (info.size() > MaxBytes) {
        Error = TooLarge(info.size());
        return QImage();
    }
    QFile file(File);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = file.errorString();
        return QImage();
    }
    return Read(file, Error);
}

} // namespace TfrxPictureLoad
