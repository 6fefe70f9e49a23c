/*
 * Reads the text frames at the start of an audio file and writes or removes the whole tag. Reading
 * goes from the 10-byte header to a table of texts by frame ID, which TakeFrames then sorts into
 * the fields, so the version number and tag size must be set before the frames are walked. Writing
 * turns the fields into version 3 bytes. These either overwrite the old tag in place or, when the
 * size has to change, go with the audio into a replacement file. Saving and removing first read
 * the old tag into a separate object, because its size tells where the audio begins.
 */
#include "audio/ID3v2.h"

#include "audio/HeaderBytes.h"
#include "core/TextEncoding.h"

#include <QFile>
#include <QStringDecoder>

#include <array>

using namespace headerbytes;

namespace {

// Bit of the header's flag byte (offset 5) that announces a second 10-byte block after the frames.
// The size stored in the header does not count that block.
constexpr quint8 FooterFlag = 0x10;
constexpr int FooterSize = 10;
// Of each frame only this much is looked at.
constexpr int MaxFrameBytes = 500;
// Both the size given to a newly laid out tag and the largest old tag whose size is kept on
// saving.
constexpr qint64 DefaultTagSize = 4096;
constexpr char EncodingAnsi = 0;
constexpr char EncodingUtf16 = 1;

// The frame IDs of one text, for tags of version 3 or 4 and of version 2; the
// second pair is taken when the first frame is missing or empty.
struct TFrameNames
{
    // An empty string in Else or Else22 means that there is no second frame to try.
    const char *Main;
    const char *Main22;
    const char *Else;
    const char *Else22;
};
constexpr TFrameNames TitleNames{"TIT2", "TT2", "TIT1", "TT1"};
constexpr TFrameNames ArtistNames{"TPE1", "TP1", "TOPE", "TOA"};
constexpr TFrameNames AlbumNames{"TALB", "TAL", "TOAL", "TOT"};
constexpr TFrameNames TrackNames{"TRCK", "TRK", "", ""};
constexpr TFrameNames YearNames{"TYER", "TYE", "TDRC", "TOR"};
constexpr TFrameNames GenreNames{"TCON", "TCO", "", ""};
constexpr TFrameNames CommentNames{"COMM", "COM", "", ""};
constexpr TFrameNames ComposerNames{"TCOM", "TCM", "", ""};
constexpr TFrameNames EncoderNames{"TENC", "TEN", "", ""};
constexpr TFrameNames CopyrightNames{"TCOP", "TCR", "", ""};
constexpr TFrameNames LanguageNames{"TLAN", "TLA", "", ""};
constexpr TFrameNames LinkNames{"WXXX", "WXX", "", ""};

// Four bytes with 7 useful bits each, highest first; the top bit of each is masked away. 00 00 02
// 01 gives 2 * 128 + 1 = 257.
quint32 SynchsafeValue(const QByteArray &Bytes, qint64 Offset)
{
    quint32 Value = 0;
    for (int i = 0; i < 4; ++i)
        Value = (Value << 7) | (Byte(Bytes, Offset + i) & 0x7F);
    return Value;
}

// The reverse of SynchsafeValue, filled from the last byte up: 257 becomes 00 00 02 01. Only the
// low 28 bits of Value fit.
QByteArray SynchsafeBytes(quint32 Value)
{
    QByteArray Bytes(4, '\0');
    for (int i = 3; i >= 0; --i, Value >>= 7)
        Bytes[i] = char(Value & 0x7F);
    return Bytes;
}

QByteArray BE32Bytes(quint32 Value)
{
    QByteArray Bytes(4, '\0');
    qToBigEndian(Value, reinterpret_cast<uchar *>(Bytes.data()));
    return Bytes;
}

// Where the terminator of the first zero-terminated text of Bytes ends: one
// zero byte for ANSI, one zero character at an even offset for UTF-16; the
// end of the bytes when there is none.
qsizetype AfterTerminator(char Encoding, const QByteArray &Bytes)
{
    if (Encoding == EncodingAnsi) {
        const qsizetype Zero = Bytes.indexOf('\0');
        return Zero < 0 ? Bytes.size() : Zero + 1;
    }
    // Steps by whole characters. In little-endian text the bytes 41 00 00 01 hold two characters,
    // and the zeros in the middle belong to different ones, so a search byte by byte would stop
    // too early.
    for (qsizetype i = 0; i + 1 < Bytes.size(); i += 2)
        if (Bytes.at(i) == '\0' && Bytes.at(i + 1) == '\0')
            return i + 2;
    return Bytes.size();
}

QString AnsiText(const QByteArray &Bytes)
{
    const qsizetype Zero = Bytes.indexOf('\0');
    return DecodeAnsiOrBom(Zero < 0 ? Bytes : Bytes.left(Zero));
}

// UTF-16 with its byte-order mark (little-endian without one), up to the
// first zero character.
QString Utf16Text(const QByteArray &Bytes)
{
    QByteArray Units = Bytes;
    auto Encoding = QStringConverter::Utf16LE;
    // The byte order has to be read off before the mark is removed, since both marks are cut in
    // the same way.
    if (Units.startsWith("\xFE\xFF"))
        Encoding = QStringConverter::Utf16BE;
    if (Units.startsWith("\xFE\xFF") || Units.startsWith("\xFF\xFE"))
        Units.remove(0, 2);
    // Without a terminator the length may be odd, as when a frame was cut at MaxFrameBytes;
    // clearing the lowest bit drops the half character. A terminator that was found is still
    // included here and is cut off after decoding.
    Units.truncate(AfterTerminator(EncodingUtf16, Units) & ~qsizetype(1));
    QString Text = QStringDecoder(Encoding, QStringConverter::Flag::Stateless).decode(Units);
    const qsizetype Zero = Text.indexOf(QChar(0));
    return Zero < 0 ? Text : Text.left(Zero);
}

QString EncodedText(char Encoding, const QByteArray &Bytes)
{
    return Encoding == EncodingAnsi ? AnsiText(Bytes) : Utf16Text(Bytes);
}

// The text a frame carries: its encoding byte, for a comment the language
// and the description, for a user link the description (the link itself is
// always ANSI), then the text.
QString FrameText(const QByteArray &Id, const QByteArray &Data)
{
    // Data must not be empty and must begin with encoding byte 0 or 1; ReadFrames checks both
    // before calling.
    const char Encoding = Data.at(0);
    QByteArray Rest = Data.mid(1);
    if (Id == "COMM" || Id == "COM") {
        // Skips the three language letters. From 00 "eng" 00 "Nice" the encoding byte is already
        // gone, this leaves 00 "Nice", and skipping the empty description yields "Nice".
        Rest = Rest.mid(3);
        return EncodedText(Encoding, Rest.mid(AfterTerminator(Encoding, Rest))).trimmed();
    }
    if (Id == "WXXX" || Id == "WXX")
        return AnsiText(Rest.mid(AfterTerminator(Encoding, Rest))).trimmed();
    return EncodedText(Encoding, Rest).trimmed();
}

// A main frame that is present but has an empty text counts as missing, so the second name still
// gets its chance.
QString Pick(const QHash<QByteArray, QString> &Frames, const TFrameNames &Names, bool Version22)
{
    const QString Main = Frames.value(Version22 ? Names.Main22 : Names.Main);
    if (!Main.isEmpty())
        return Main;
    const char *Else = Version22 ? Names.Else22 : Names.Else;
    return *Else ? Frames.value(Else) : QString();
}

QString ErrorText(const QFile &File)
{
    return File.fileName() + QStringLiteral(": ") + File.errorString();
}

const QString RebuildError = QStringLiteral("Unknown error in ID3V2.RebuildFile()!");

// The size is a plain big-endian number, as version 3 wants it, not one in 7-bit bytes; the two
// zero bytes are the frame flags.
QByteArray Frame(const char *Id, const QByteArray &Data)
{
    return QByteArray(Id) + BE32Bytes(quint32(Data.size())) + QByteArray(2, '\0') + Data;
}

QByteArray Ansi(const QString &Text)
{
    return EncodeText(Text, TTextEncoding::ANSI);
}

} // namespace

// FLastError is left as it is, so a reset does not wipe the message of an earlier failure.
void TID3v2::ResetData()
{
    FExists = false;
    FVersionID = 0;
    FSize = 0;
    for (QString *Text : {&FTitle, &FArtist, &FAlbum, &FYear, &FGenre, &FComment, &FComposer,
                          &FEncoder, &FCopyright, &FLanguage, &FLink})
        Text->clear();
    FTrack = 0;
}

qint64 TID3v2::TagSizeOf(const QByteArray &Header, qint64 FileLength)
{
    if (!HasText(Header, 0, "ID3") || Header.size() < HeaderSize)
        return 0;
    // The stored size leaves out header and footer. Size bytes 00 00 02 01 give 257 + 10 = 267, or
    // 277 with a footer.
    qint64 Size = qint64(SynchsafeValue(Header, 6)) + HeaderSize;
    if (Byte(Header, 5) & FooterFlag)
        Size += FooterSize;
    return Size > FileLength ? 0 : Size;
}

bool TID3v2::ReadFromFile(const QString &FileName)
{
    // Cleared here as well as in ReadFromDevice, so that a file that cannot be opened leaves no
    // texts of the previous one.
    ResetData();
    return ReadFile(FileName, FLastError, [this](QIODevice &File) { return ReadFromDevice(File); });
}

bool TID3v2::ReadFromDevice(QIODevice &Device)
{
    ResetData();
    const QByteArray Header = ReadAt(Device, 0, HeaderSize);
    if (!HasText(Header, 0, "ID3") || Header.size() < HeaderSize)
        return true;
    FExists = true;
    FVersionID = Byte(Header, 3);
    // Set before the version is checked: a tag of an unsupported version gives no texts but still
    // reports its size, so a caller can skip to the audio.
    FSize = TagSizeOf(Header, Device.size());
    if (FVersionID < 2 || FVersionID > 4 || FSize == 0)
        return true;
    const qint64 FramesEnd = FSize - ((Byte(Header, 5) & FooterFlag) ? FooterSize : 0);
    TakeFrames(ReadFrames(Device, FramesEnd));
    return true;
}

// Frame by frame, so that a large picture in the tag is never read.
TID3v2::TFrameTexts TID3v2::ReadFrames(QIODevice &Device, qint64 FramesEnd) const
{
    // Version 2 frames have a 3-letter ID and a 3-byte size; later versions have 4 and 4 bytes
    // plus two flag bytes.
    const bool Version22 = FVersionID == 2;
    const int IdSize = Version22 ? 3 : 4;
    const int FrameHeaderSize = Version22 ? 6 : 10;
    TFrameTexts Frames;
    qint64 Position = HeaderSize;
    while (Position + FrameHeaderSize <= FramesEnd) {
        const QByteArray Head = ReadAt(Device, Position, FrameHeaderSize);
        const char First = Byte(Head, 0);
        // Padding is zeros, so the first byte that is no capital letter marks the end of the
        // frames.
        if (Head.size() < FrameHeaderSize || First < 'A' || First > 'Z')
            break;
        // A version 2 size is read as four bytes from offset 2, which takes in the last letter of
        // the ID; the mask removes it. "TT2" 00 00 0B reads as 32 00 00 0B and leaves 11.
        const QByteArray Id = Head.left(IdSize);
        // Version 4 counts frame sizes in 7-bit bytes, as the tag size.
        const qint64 DataSize = Version22         ? qint64(BE32(Head, 2) & 0xFFFFFF)
                                : FVersionID == 4 ? qint64(SynchsafeValue(Head, 4))
                                                  : qint64(BE32(Head, 4));
        const qint64 DataStart = Position + FrameHeaderSize;
        // A frame that claims to run past the tag ends the walk; the frames taken before it are
        // kept.
        if (DataSize > FramesEnd - DataStart)
            break;
        // The first usable frame of an ID wins. One that is empty or has another encoding byte is
        // not stored, so a later frame with the same ID can still be taken.
        if (!Frames.contains(Id)) {
            const QByteArray Data =
                ReadAt(Device, DataStart, qMin<qint64>(DataSize, MaxFrameBytes));
            if (!Data.isEmpty() && (Data.at(0) == EncodingAnsi || Data.at(0) == EncodingUtf16))
                Frames.insert(Id, FrameText(Id, Data));
        }
        // Moves on by the full size, not by the bytes read. Even a frame of size 0 advances by its
        // header, so the loop ends.
        Position = DataStart + DataSize;
    }
    return Frames;
}

void TID3v2::TakeFrames(const TFrameTexts &Frames)
{
    const bool V22 = FVersionID == 2;
    FTitle = Pick(Frames, TitleNames, V22);
    FArtist = Pick(Frames, ArtistNames, V22);
    FAlbum = Pick(Frames, AlbumNames, V22);
    // "3/12" means track 3 of 12, and only the part before the slash counts. Text that is no
    // number, or a number above 65535, gives 0.
    const QString Track = Pick(Frames, TrackNames, V22).section(QLatin1Char('/'), 0, 0);
    bool Ok = false;
    const uint Number = Track.trimmed().toUInt(&Ok);
    FTrack = Ok && Number <= 0xFFFF ? quint16(Number) : 0;
    // Not done with Pick, because only the second frame is shortened: a full date such as
    // "2004-05-01" becomes "2004".
    const QString Year = Frames.value(V22 ? YearNames.Main22 : YearNames.Main);
    FYear = !Year.isEmpty() ? Year : Frames.value(V22 ? YearNames.Else22 : YearNames.Else).left(4);
    const QString Genre = Pick(Frames, GenreNames, V22);
    // Drops a genre number in parentheses: "(17)Rock" becomes "Rock" and "(17)" becomes empty.
    // Without a parenthesis lastIndexOf gives -1, so the text is taken from 0, that is, whole.
    FGenre = Genre.mid(Genre.lastIndexOf(QLatin1Char(')')) + 1).trimmed();
    FComment = Pick(Frames, CommentNames, V22);
    FComposer = Pick(Frames, ComposerNames, V22);
    FEncoder = Pick(Frames, EncoderNames, V22);
    FCopyright = Pick(Frames, CopyrightNames, V22);
    FLanguage = Pick(Frames, LanguageNames, V22);
    FLink = Pick(Frames, LinkNames, V22);
}

QByteArray TID3v2::ToBytes(qint64 PaddedSize) const
{
    // Track 0 stands for no track; its empty text makes the loop below leave the frame out.
    const QString Track = FTrack > 0 ? QString::number(FTrack) : QString();
    const std::array<std::pair<const char *, const QString *>, 10> Texts{{{"TIT2", &FTitle},
                                                                          {"TPE1", &FArtist},
                                                                          {"TALB", &FAlbum},
                                                                          {"TRCK", &Track},
                                                                          {"TYER", &FYear},
                                                                          {"TCON", &FGenre},
                                                                          {"TCOM", &FComposer},
                                                                          {"TENC", &FEncoder},
                                                                          {"TCOP", &FCopyright},
                                                                          {"TLAN", &FLanguage}}};
    QByteArray Frames;
    for (const auto &[Id, Text] : Texts)
        if (!Text->isEmpty())
            Frames += Frame(Id, EncodingAnsi + Ansi(*Text));
    // Encoding byte, language, then a lone zero that ends an empty description, the layout
    // FrameText takes apart again.
    if (!FComment.isEmpty())
        Frames += Frame("COMM", QByteArray(1, EncodingAnsi) + "eng" + '\0' + Ansi(FComment));
    // The two zeros are the encoding byte and the end of an empty description.
    if (!FLink.isEmpty())
        Frames += Frame("WXXX", QByteArray(2, '\0') + Ansi(FLink));
    // The zeros count as part of the stored size. With no texts and a PaddedSize of 4096, 4086
    // zeros follow the header. A PaddedSize of 0 gives the tag without padding.
    const qint64 Padding = qMax<qint64>(0, PaddedSize - HeaderSize - Frames.size());
    Frames += QByteArray(Padding, '\0');
    // The length 6 is passed because the literal holds zero bytes, at which a plain C string would
    // end.
    return QByteArray("ID3\x03\x00\x00", 6) + SynchsafeBytes(quint32(Frames.size())) + Frames;
}

bool TID3v2::SaveToFile(const QString &FileName)
{
    // The old tag goes into its own object; reading it into this one would overwrite the texts
    // about to be saved.
    TID3v2 Old;
    if (!Old.ReadFromFile(FileName)) {
        FLastError = Old.LastError();
        return false;
    }
    const qint64 Needed = ToBytes(0).size();
    // The old space is reused when the new tag fits and the old one is no larger than the default.
    // With 300 bytes needed, an old tag of 2048 is overwritten in place, padded to 2048. A file
    // without a tag has size 0 and is rewritten.
    const bool KeepSize = Old.Size() >= Needed && Old.Size() <= DefaultTagSize;
    // When more than DefaultTagSize is needed, ToBytes adds no padding and the tag takes just the
    // size of its frames.
    const QByteArray Tag = ToBytes(KeepSize ? Old.Size() : DefaultTagSize);
    if (!KeepSize)
        return Rewrite(FileName, Tag, Old.Size());
    // ReadWrite keeps the present contents, so the audio after the tag stays where it is. The tag
    // must have exactly the old length here, or bytes of the old tag or the audio would be hit.
    QFile File(FileName);
    if (!File.open(QIODevice::ReadWrite) || File.write(Tag) != Tag.size() || !File.flush()) {
        FLastError = ErrorText(File);
        return false;
    }
    return true;
}

bool TID3v2::RemoveFromFile(const QString &FileName)
{
    TID3v2 Old;
    if (!Old.ReadFromFile(FileName)) {
        FLastError = Old.LastError();
        return false;
    }
    // Nothing to cut off, so the file is not touched.
    if (Old.Size() == 0)
        return true;
    return Rewrite(FileName, QByteArray(), Old.Size());
}

// The new tag, then the audio from AudioStart on, into a new file that
// replaces the old one at once.
bool TID3v2::Rewrite(const QString &FileName, const QByteArray &NewTag, qint64 AudioStart)
{
    QFile Source(FileName);
    QString Error;
    const bool Done =
        Source.open(QIODevice::ReadOnly) && ReplaceFile(
                                                FileName,
                                                [&](QIODevice &Target) {
                                                    // The tag must be written in full before the audio
                                                    // is copied behind it.
                                                    return Target.write(NewTag) == NewTag.size() &&
                                                           CopyTail(Source, AudioStart, Target);
                                                },
                                                Error);
    // The details in Error are not passed on; the caller gets one fixed text.
    if (!Done)
        FLastError = RebuildError;
    return Done;
}
