#pragma once
// Bounded byte access for the header readers. Every reader works on files
// written by other programs, so each number is read through these helpers,
// which answer 0 (or an empty text) rather than touch a byte outside the
// buffer or past the end of the file.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QtEndian>

#include <cstdint>

namespace headerbytes {

// Up to Length bytes of the device from Position; fewer at its end, none when
// the position cannot be reached. A length read from a file is never trusted
// for the size of the buffer.
inline QByteArray ReadAt(QIODevice &Device, qint64 Position, qint64 Length)
{
    const qint64 Available = Device.size() - Position;
    if (Position < 0 || Length <= 0 || Available <= 0 || !Device.seek(Position))
        return QByteArray();
    return Device.read(qMin(Length, Available));
}

// Whether Count bytes from Offset lie inside the buffer.
inline bool Inside(const QByteArray &Bytes, qint64 Offset, qint64 Count)
{
    return Offset >= 0 && Count >= 0 && Offset <= Bytes.size() - Count;
}

inline const uchar *At(const QByteArray &Bytes, qint64 Offset)
{
    return reinterpret_cast<const uchar *>(Bytes.constData()) + Offset;
}

inline quint8 Byte(const QByteArray &Bytes, qint64 Offset)
{
    return Inside(Bytes, Offset, 1) ? *At(Bytes, Offset) : 0;
}

inline quint16 LE16(const QByteArray &Bytes, qint64 Offset)
{
    return Inside(Bytes, Offset, 2) ? qFromLittleEndian<quint16>(At(Bytes, Offset)) : 0;
}

inline quint32 LE32(const QByteArray &Bytes, qint64 Offset)
{
    return Inside(Bytes, Offset, 4) ? qFromLittleEndian<quint32>(At(Bytes, Offset)) : 0;
}

inline quint64 LE64(const QByteArray &Bytes, qint64 Offset)
{
    return Inside(Bytes, Offset, 8) ? qFromLittleEndian<quint64>(At(Bytes, Offset)) : 0;
}

inline quint32 BE32(const QByteArray &Bytes, qint64 Offset)
{
    return Inside(Bytes, Offset, 4) ? qFromBigEndian<quint32>(At(Bytes, Offset)) : 0;
}

// Count bytes from Offset (fewer at the end of the buffer).
inline QByteArray Slice(const QByteArray &Bytes, qint64 Offset, qint64 Count)
{
    if (Offset < 0 || Offset >= Bytes.size() || Count <= 0)
        return QByteArray();
    return Bytes.mid(Offset, Count);
}

// Whether the bytes at Offset spell Text (compared exactly).
inline bool HasText(const QByteArray &Bytes, qint64 Offset, QByteArrayView Text)
{
    return Inside(Bytes, Offset, Text.size()) &&
           QByteArrayView(At(Bytes, Offset), Text.size()) == Text;
}

inline void PutLE32(QByteArray &Bytes, qint64 Offset, quint32 Value)
{
    qToLittleEndian(Value, reinterpret_cast<uchar *>(Bytes.data()) + Offset);
}

// The channel mode of the WAV, WMA and Ogg readers by channel count.
inline QString ChannelModeText(int Channels)
{
    switch (Channels) {
    case 1:
        return QStringLiteral("Mono");
    case 2:
        return QStringLiteral("Stereo");
    default:
        return QStringLiteral("Unknown");
    }
}

inline QByteArray LE32Bytes(quint32 Value)
{
    QByteArray Bytes(4, '\0');
    PutLE32(Bytes, 0, Value);
    return Bytes;
}

} // namespace headerbytes

#include <functional>

namespace headerbytes {

// Writes a whole new version of FileName through Write (a temporary file
// beside it) and renames it over the old one; when anything fails the old
// file stays as it was and Error tells why.
bool ReplaceFile(const QString &FileName, const std::function<bool(QIODevice &)> &Write,
                 QString &Error);

// Opens the file for reading and hands it to Read; a file that cannot be
// opened gives false with its name and the reason in Error.
bool ReadFile(const QString &FileName, QString &Error,
              const std::function<bool(QIODevice &)> &Read);

// Copies the bytes of Source from Position to its end onto Target.
bool CopyTail(QIODevice &Source, qint64 Position, QIODevice &Target);

// Called by ReplaceFile once the new version is complete, just before the
// rename; answering false makes the replacement fail there. Tests use it to
// stand for a crash or a full disk; nullptr removes it.
using TBeforeReplace = std::function<bool()>;
void SetBeforeReplace(TBeforeReplace Hook);

} // namespace headerbytes
