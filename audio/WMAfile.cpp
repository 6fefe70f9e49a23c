/*
 * Reads the header of an ASF file and keeps its audio values and texts if they are plausible. The
 * header is walked object by object, the known ones are parsed into a local FileData, and only a
 * complete walk with values in range is copied into the members. A file that does not begin with
 * the ASF header GUID is no error: reading returns true and Valid() stays false. A header that
 * breaks off or contradicts its own sizes returns false with an error text.
 */
#include "audio/WMAfile.h"

#include "audio/HeaderBytes.h"

#include <QFile>
#include <QStringDecoder>
#include <QUuid>

#include <array>
#include <cstring>

using namespace headerbytes;

namespace {

// An ASF GUID as the file stores it: the first three groups little-endian.
QByteArray GuidBytes(const char *Text)
{
    const QUuid Id{QLatin1String(Text)};
    QByteArray Bytes(16, '\0');
    uchar *Data = reinterpret_cast<uchar *>(Bytes.data());
    qToLittleEndian(Id.data1, Data);
    qToLittleEndian(Id.data2, Data + 4);
    qToLittleEndian(Id.data3, Data + 6);
    // The last eight bytes keep their text order. "75B22630-668E-11CF-A6D9-..." therefore becomes
    // 30 26 B2 75, 8E 66, CF 11, A6 D9 and so on.
    std::memcpy(Data + 8, Id.data4, 8);
    return Bytes;
}

const QByteArray HeaderObject = GuidBytes("75B22630-668E-11CF-A6D9-00AA0062CE6C");
const QByteArray FilePropertiesObject = GuidBytes("8CABDCA1-A947-11CF-8EE4-00C00C205365");
const QByteArray StreamPropertiesObject = GuidBytes("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
const QByteArray ContentDescriptionObject = GuidBytes("75B22633-668E-11CF-A6D9-00AA0062CE6C");
const QByteArray ExtendedContentDescriptionObject =
    GuidBytes("D2D0A440-E307-11D2-97F0-00A0C95EA850");

// GUID, size, object count and two reserved bytes.
constexpr int HeaderObjectSize = 30;
// GUID and size.
constexpr int ObjectHeaderSize = 24;
constexpr quint16 StringValue = 0;

const QString DamagedError = QStringLiteral("The ASF header of the file is damaged");

// UTF-16 text up to its first zero character, at most MaxTextLength long.
QString Utf16Text(const QByteArray &Bytes)
{
    // UTF-16 needs byte pairs, so an odd last byte is dropped: 5 bytes are decoded as 4.
    QString Text = QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless)
                       .decode(QByteArrayView(Bytes).first(Bytes.size() & ~qsizetype(1)));
    const qsizetype Zero = Text.indexOf(QChar(0));
    if (Zero >= 0)
        Text.truncate(Zero);
    return Text.left(TWMAfile::MaxTextLength);
}

// Reads one object's content with every offset checked against the object.
class TObjectReader
{
public:
    // Only a reference to the object is kept, so the object must outlive the reader.
    explicit TObjectReader(const QByteArray &Object, qint64 Position)
        : FObject(Object), FPosition(Position)
    {}
    bool Ok() const { return FOk; }
    quint16 Word()
    {
        const quint16 Value = LE16(FObject, FPosition);
        Advance(2);
        return Value;
    }
    QByteArray Bytes(qint64 Count)
    {
        // mid() returns fewer bytes when the range runs past the end; Advance notes that, so the
        // value counts only while Ok() is true.
        const QByteArray Value = FObject.mid(FPosition, Count);
        Advance(Count);
        return Value;
    }

private:
    const QByteArray &FObject;
    qint64 FPosition;
    bool FOk = true;

    void Advance(qint64 Count)
    {
        // Once false, FOk stays false, so a caller can make several reads and check once at the
        // end.
        FOk = FOk && Inside(FObject, FPosition, Count);
        FPosition += Count;
    }
};

bool ReadContentDescription(const QByteArray &Object, TagData &Tag)
{
    TObjectReader Reader(Object, ObjectHeaderSize);
    std::array<quint16, 5> Lengths{};
    for (quint16 &Length : Lengths)
        Length = Reader.Word();
    // Title, author, copyright, description, rating.
    std::array<QString, 5> Texts;
    for (size_t i = 0; i < Texts.size(); ++i)
        Texts[i] = Utf16Text(Reader.Bytes(Lengths[i]));
    // Tag is touched only after all the texts proved to lie inside the object.
    if (!Reader.Ok())
        return false;
    Tag.Title = Texts[0];
    Tag.Artist = Texts[1];
    Tag.Comment = Texts[3];
    return true;
}

// Returns a pointer into Tag, or null for an attribute that is not kept. Case and surrounding
// blanks in the name do not matter.
QString *TextOfName(const QString &Name, TagData &Tag)
{
    const std::array<std::pair<const char *, QString *>, 7> Names{{
        {"WM/TITLE", &Tag.Title},
        {"WM/AUTHOR", &Tag.Artist},
        {"WM/ALBUMTITLE", &Tag.Album},
        {"WM/TRACK", &Tag.Track},
        {"WM/YEAR", &Tag.Year},
        {"WM/GENRE", &Tag.Genre},
        {"WM/DESCRIPTION", &Tag.Comment},
    }};
    for (const auto &[Key, Text] : Names)
        if (Name.trimmed().compare(QLatin1String(Key), Qt::CaseInsensitive) == 0)
            return Text;
    return nullptr;
}

bool ReadExtendedContentDescription(const QByteArray &Object, TagData &Tag)
{
    TObjectReader Reader(Object, ObjectHeaderSize);
    const quint16 Count = Reader.Word();
    // Checking Ok() on each round ends the loop early when the count promises more attributes than
    // the object holds.
    for (quint16 i = 0; i < Count && Reader.Ok(); ++i) {
        const QString Name = Utf16Text(Reader.Bytes(Reader.Word()));
        const quint16 Type = Reader.Word();
        // The value is read whatever its type, because that moves the reader to the next
        // attribute.
        const QByteArray Value = Reader.Bytes(Reader.Word());
        QString *Text = TextOfName(Name, Tag);
        // A later attribute replaces an earlier one, and also a text already taken from the
        // content description.
        if (Reader.Ok() && Type == StringValue && Text)
            *Text = Utf16Text(Value);
    }
    return Reader.Ok();
}

bool ReadObject(const QByteArray &Guid, const QByteArray &Object, FileData &Data)
{
    if (Guid == FilePropertiesObject) {
        // Offsets count from the start of the object, its 24-byte header included. The values may
        // be taken before the range check because a false result makes the caller discard Data.
        Data.MaxBitRate = LE32(Object, 100);
        return Inside(Object, 100, 4);
    }
    if (Guid == StreamPropertiesObject) {
        // Inside the stream's WAVEFORMATEX.
        Data.Channels = LE16(Object, 80);
        Data.SampleRate = LE32(Object, 82);
        Data.ByteRate = LE32(Object, 86);
        return Inside(Object, 80, 10);
    }
    if (Guid == ContentDescriptionObject)
        return ReadContentDescription(Object, Data.Tag);
    if (Guid == ExtendedContentDescriptionObject)
        return ReadExtendedContentDescription(Object, Data.Tag);
    return true;
}

// Lets the walk step over other objects without loading them. A GUID handled in ReadObject must be
// listed here too, or its object never gets there.
bool IsKnownObject(const QByteArray &Guid)
{
    return Guid == FilePropertiesObject || Guid == StreamPropertiesObject ||
           Guid == ContentDescriptionObject || Guid == ExtendedContentDescriptionObject;
}

// Walks the header objects. False when the header cannot be read or an
// object's size does not fit inside the header.
bool ReadData(QIODevice &Device, const QByteArray &Header, FileData &Data)
{
    // The size the header claims is capped at the file size: 5000 claimed in a file of 3000 bytes
    // gives 3000. Comparing unsigned keeps a huge claim from turning negative.
    const qint64 HeaderEnd = qint64(qMin<quint64>(LE64(Header, 16), quint64(Data.FileSize)));
    const quint32 Count = LE32(Header, 24);
    qint64 Position = HeaderObjectSize;
    for (quint32 i = 0; i < Count; ++i) {
        const QByteArray Head = ReadAt(Device, Position, ObjectHeaderSize);
        const quint64 Size = LE64(Head, 16);
        // The minimum size makes each step move forward. The position is checked before the
        // subtraction, which would otherwise go negative and look huge as unsigned. With the
        // header ending at 100 and the object at 30, a size of 70 fits and 71 fails.
        if (Head.size() < ObjectHeaderSize || Size < quint64(ObjectHeaderSize) ||
            Position + ObjectHeaderSize > HeaderEnd || Size > quint64(HeaderEnd - Position))
            return false;
        const QByteArray Guid = Head.left(16);
        if (IsKnownObject(Guid)) {
            const QByteArray Object = ReadAt(Device, Position, qint64(Size));
            if (Object.size() != qint64(Size) || !ReadObject(Guid, Object, Data))
                return false;
        }
        Position += qint64(Size);
    }
    return true;
}

// The bit rate and byte rate limits are themselves excluded, those of the sample rate included. A
// bit rate above 0 is also what TakeData needs for its division.
bool IsValidData(const FileData &Data)
{
    return Data.MaxBitRate > 0 && Data.MaxBitRate < 320000 &&
           (Data.Channels == 1 || Data.Channels == 2) && Data.SampleRate >= 8000 &&
           Data.SampleRate <= 96000 && Data.ByteRate > 0 && Data.ByteRate < 40000;
}

} // namespace

void TWMAfile::ResetData()
{
    FValid = false;
    FFileSize = 0;
    FChannelModeID = 0;
    FSampleRate = 0;
    FDuration = 0;
    FBitRate = 0;
    FTag = TagData();
}

bool TWMAfile::ReadFromFile(const QString &FileName)
{
    // Reset here as well, so that values of an earlier file do not survive if reading never
    // reaches the device.
    ResetData();
    return ReadFile(FileName, FLastError, [this](QIODevice &File) { return ReadFromDevice(File); });
}

bool TWMAfile::ReadFromDevice(QIODevice &Device)
{
    ResetData();
    FileData Data;
    Data.FileSize = Device.size();
    const QByteArray Header = ReadAt(Device, 0, HeaderObjectSize);
    if (!Header.startsWith(HeaderObject))
        return true;
    if (Header.size() < HeaderObjectSize || !ReadData(Device, Header, Data)) {
        FLastError = DamagedError;
        return false;
    }
    // Values out of range are not an error; the result is still true, but Valid() stays false and
    // the texts are dropped too.
    if (IsValidData(Data))
        TakeData(Data);
    return true;
}

void TWMAfile::TakeData(const FileData &Data)
{
    FValid = true;
    FFileSize = Data.FileSize;
    FChannelModeID = quint8(Data.Channels);
    FSampleRate = Data.SampleRate;
    // An estimate from the whole file size, header included, and the maximum bit rate: 1600000
    // bytes at 128000 bit/s give 100 seconds.
    FDuration = double(Data.FileSize) * 8 / Data.MaxBitRate;
    // Whole kbit/s, rounded down: 16000 bytes per second give 128, and 8005 give 64.
    FBitRate = quint32(quint64(Data.ByteRate) * 8 / 1000);
    FTag = Data.Tag;
    for (QString *Text : {&FTag.Title, &FTag.Artist, &FTag.Album, &FTag.Track, &FTag.Year,
                          &FTag.Genre, &FTag.Comment})
        *Text = Text->trimmed();
}

QString TWMAfile::ChannelMode() const
{
    return ChannelModeText(FChannelModeID);
}
