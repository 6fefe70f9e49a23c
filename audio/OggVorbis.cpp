/*
 * Reads the technical data and comment fields of an Ogg Vorbis file and rewrites the comments on
 * its second page. ReadHeaders fills one TFileInfo from the first page, the comment packet and the
 * last page; loading and writing both start from it, so its offsets belong to the file just read.
 * LoadFromDevice copies the results into the object and, if asked, fills the texts. WriteTag
 * merges those texts into freshly read fields and rebuilds the page with new lacing values and
 * checksum. Load with ReadTags before saving, because an empty text removes its field.
 */
#include "audio/OggVorbis.h"

#include "audio/HeaderBytes.h"
#include "audio/ID3v2.h"

#include <QFile>

#include <cmath>

using namespace headerbytes;

namespace {

// A packet type byte, 1 here and 3 for the comments, precedes "vorbis"; the packet's own data
// starts after these seven bytes.
const QByteArray IdentificationID("\x01vorbis", 7);
const QByteArray CommentID("\x03vorbis", 7);

// Must stay in the order of TField, whose value is the index: Year finds "DATE", Track
// "TRACKNUMBER". A missing entry would still compile and leave a null pointer at the end.
constexpr std::array<const char *, TOggVorbis::FieldCount> FieldNames{
    "TITLE",     "ARTIST",   "PERFORMER",   "ALBUM", "TRACKNUMBER", "DATE",
    "GENRE",     "COMMENT",  "DESCRIPTION", "FADE",  "COMPOSER",    "ENCODER",
    "PUBLISHER", "LYRICIST", "LANGUAGE",    "LINK",  "COPYRIGHT"};

// The fields ClearTag empties.
constexpr std::array<TOggVorbis::TField, 10> DescriptiveFields{
    TOggVorbis::TField::Title, TOggVorbis::TField::Artist,  TOggVorbis::TField::Performer,
    TOggVorbis::TField::Album, TOggVorbis::TField::Track,   TOggVorbis::TField::Year,
    TOggVorbis::TField::Genre, TOggVorbis::TField::Comment, TOggVorbis::TField::Description,
    TOggVorbis::TField::Fade};

// The last page is looked for in the last 50 blocks of 492 bytes before the
// final 10 bytes of the file.
constexpr qint64 LastPageBlock = 492;
constexpr qint64 LastPageBlocks = 50;
// 24610 bytes, which LastGranule reads in one piece; a page header that starts earlier is not
// found.
constexpr qint64 LastPageSpan = LastPageBlock * LastPageBlocks + 10;

// A comment packet is followed over at most this many bytes and pages;
// beyond them the file is taken as damaged.
constexpr qint64 MaxCommentPacket = 16 << 20;
constexpr int MaxCommentPages = 4096;

// Replaces whatever reason ReplaceFile gives; the other texts report conditions found before
// anything is written.
const QString RebuildError = QStringLiteral("Error in OGG.RebuildFile()!");
const QString NotOggError = QStringLiteral("The file is not an Ogg Vorbis file");
const QString NoCommentsError = QStringLiteral("The file has no Vorbis comment header");
const QString DamagedError =
    QStringLiteral("The Vorbis comment header is damaged; the comments are not written");
const QString SpanError =
    QStringLiteral("The Vorbis comments take more than one page; the comments are not written");
const QString TooLongError =
    QStringLiteral("The Vorbis comments no longer fit on one page; the comments are not written");

// Shifts each byte value out from the top bit, so PageChecksum can take a whole byte per step. For
// 1 the bit reaches the top after seven shifts and the eighth leaves the polynomial itself: entry
// 1 is 0x04C11DB7.
constexpr std::array<quint32, 256> MakeCrcTable()
{
    std::array<quint32, 256> Table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 R = i << 24;
        for (int Bit = 0; Bit < 8; ++Bit)
            R = (R & 0x80000000u) ? (R << 1) ^ 0x04C11DB7u : R << 1;
        Table[i] = R;
    }
    return Table;
}
constexpr std::array<quint32, 256> CrcTable = MakeCrcTable();

bool IsBlank(QChar C)
{
    return C.isNull() || C.isSpace();
}

// UTF-8 text with zero characters and blanks at either end removed.
QString TrimmedText(const QByteArray &Bytes)
{
    // Text made only of blanks moves Start up to End and gives an empty string.
    const QString Text = QString::fromUtf8(Bytes);
    qsizetype Start = 0, End = Text.size();
    while (Start < End && IsBlank(Text.at(Start)))
        ++Start;
    while (End > Start && IsBlank(Text.at(End - 1)))
        --End;
    return Text.mid(Start, End - Start);
}

QByteArray NameOf(const QByteArray &Field)
{
    // Only the first "=" divides: "ARTIST=A=B" has the name ARTIST and the value "A=B". Without
    // one the name is empty, which GetTagIndex never matches.
    const qsizetype Equal = Field.indexOf('=');
    return Equal < 0 ? QByteArray() : Field.left(Equal);
}

// Where each piece of a packet that spans pages lies in the file.
struct TPacketPiece
{
    // Pieces follow each other without gaps in the packet, but in the file a page header lies
    // between those of different pages.
    qint64 PacketOffset;
    qint64 FileOffset;
    qint64 Length;
};

// The file offset of a position in the packet.
qint64 FileOffsetOf(const QList<TPacketPiece> &Pieces, qint64 PacketOffset, qint64 Fallback)
{
    // With pieces {0, 100, 255} and {255, 400, 20}, packet offset 260 lies 5 bytes into the second
    // and gives 405.
    for (const TPacketPiece &Piece : Pieces)
        if (PacketOffset >= Piece.PacketOffset && PacketOffset < Piece.PacketOffset + Piece.Length)
            return Piece.FileOffset + PacketOffset - Piece.PacketOffset;
    // An offset at the packet's end is in no piece and gives the end of the last one, 420 for the
    // pieces above. ReadComments gets PacketEndPos this way.
    return Pieces.isEmpty() ? Fallback : Pieces.last().FileOffset + Pieces.last().Length;
}

// Reads the comment fields of Packet into Tag; answers the packet offset
// just after the last field read.
qint64 ParseComments(const QByteArray &Packet, TVorbisTag &Tag)
{
    Tag.ID = Packet.left(CommentID.size());
    qint64 Position = CommentID.size();
    // Reads a four-byte length and that many bytes. Position moves only on success, so after a
    // failure it still stands behind the last good text.
    const auto NextText = [&](QByteArray &Text) {
        const qint64 Length = LE32(Packet, Position);
        if (!Inside(Packet, Position, 4) || !Inside(Packet, Position + 4, Length))
            return false;
        Text = Packet.mid(Position + 4, Length);
        Position += 4 + Length;
        return true;
    };
    // The field count must fit too; without it the packet is incomplete even if the vendor text
    // was read.
    Tag.Complete = NextText(Tag.HeaderData) && Inside(Packet, Position, 4);
    if (!Tag.Complete)
        return Position;
    const quint32 Count = LE32(Packet, Position);
    Position += 4;
    // Count comes from the file and may be far too large. Each good field uses at least four
    // bytes, so the loop ends at the latest when the packet runs out.
    for (quint32 i = 0; i < Count; ++i) {
        QByteArray Field;
        if (!NextText(Field)) {
            Tag.Complete = false;
            break;
        }
        Tag.Fields.append(Field);
    }
    return Position;
}

// Follows the comment packet from the start of the second page over as many
// pages as it takes.
void ReadComments(QIODevice &Device, TFileInfo &Info)
{
    QByteArray Packet;
    QList<TPacketPiece> Pieces;
    TOggHeader Page = Info.SPage;
    qint64 PagePos = Info.SPagePos;
    bool Ended = false;
    int Pages = 1;
    for (;;) {
        const qint64 DataPos = PagePos + Page.Size();
        const QByteArray Data = ReadAt(Device, DataPos, Page.DataSize());
        qint64 Offset = 0;
        // Each lacing value is the length of one segment. A value below 255, also 0, ends the
        // packet, and what follows on the page belongs to other packets.
        for (char Value : Page.LacingValues) {
            const qint64 Length = quint8(Value);
            if (Offset + Length > Data.size())
                break;
            Pieces.append({Packet.size(), DataPos + Offset, Length});
            Packet += Data.mid(Offset, Length);
            Offset += Length;
            Ended = Length < 255;
            if (Ended)
                break;
        }
        // Goes on only from a page that was read whole and whose last segment was full. The page
        // limit is needed beside the byte limit because pages without segments add nothing to
        // Packet.
        if (Ended || Offset < Data.size() || Data.size() < Page.DataSize() ||
            Packet.size() > MaxCommentPacket || Pages >= MaxCommentPages)
            break;
        PagePos = DataPos + Data.size();
        // The next page must be marked as continuing a packet; otherwise the packet stays unended
        // and is marked incomplete below.
        if (!Page.Read(Device, PagePos) || !Page.IsPage() ||
            !(Page.TypeFlag & TOggHeader::ContinuedPacket))
            break;
        ++Pages;
    }
    // Parsing waits until the pieces are joined, since a field or its length may be split between
    // two pages.
    const qint64 FieldsEnd = ParseComments(Packet, Info.Tag);
    const qint64 Start = Info.SPagePos + Info.SPage.Size();
    Info.TagEndPos = FileOffsetOf(Pieces, FieldsEnd, Start);
    Info.PacketEndPos = FileOffsetOf(Pieces, Packet.size(), Start);
    Info.TagOnOnePage = Ended && Pages == 1;
    // The fields may all have been read although the packet has no end; WriteTag must refuse such
    // a file as well.
    if (!Ended)
        Info.Tag.Complete = false;
}

// The granule position of the last page, searched backwards from the end.
qint64 LastGranule(QIODevice &Device, TFileInfo &Info)
{
    const qint64 Start = qMax<qint64>(0, Info.FileSize - LastPageSpan);
    const QByteArray Tail = ReadAt(Device, Start, Info.FileSize - Start);
    // Going backwards makes the first match the last page. The mark counts only if a full 27-byte
    // header follows it; with no match the result is 0 and Duration falls back on the nominal bit
    // rate.
    for (qint64 Position = Info.FileSize - 10 - Start; Position >= 0; --Position) {
        if (!HasText(Tail, Position, "OggS") || !Inside(Tail, Position, TOggHeader::FixedSize))
            continue;
        Info.LPage.Read(Device, Start + Position);
        // -1 marks a page on which no packet ends.
        return qMax<qint64>(0, Info.LPage.AbsolutePosition);
    }
    return 0;
}

// Fails only when the first page or its identification packet is unusable. A file without a
// comment packet still loads, with Tag.ID left empty, by which WriteTag recognizes it.
bool ReadHeaders(QIODevice &Device, TFileInfo &Info, QString &Error)
{
    Info = TFileInfo();
    Info.FileSize = Device.size();
    // The Ogg data starts after any ID3v2 tag, so the page positions below include its size.
    Info.ID3v2Size = TID3v2::TagSizeOf(ReadAt(Device, 0, TID3v2::HeaderSize), Info.FileSize);
    if (!Info.FPage.Read(Device, Info.ID3v2Size) || !Info.FPage.IsPage() ||
        !Info.Parameters.Read(
            ReadAt(Device, Info.ID3v2Size + Info.FPage.Size(), TVorbisHeader::Size))) {
        Error = NotOggError;
        return false;
    }
    // Without an ID3v2 tag, a first page with one 30-byte segment takes 27 + 1 + 30 bytes, which
    // puts the second page at 58.
    Info.SPagePos = Info.ID3v2Size + Info.FPage.Size() + Info.FPage.DataSize();
    if (Info.SPage.Read(Device, Info.SPagePos) && Info.SPage.IsPage() &&
        ReadAt(Device, Info.SPagePos + Info.SPage.Size(), CommentID.size()) == CommentID)
        ReadComments(Device, Info);
    Info.Samples = LastGranule(Device, Info);
    return true;
}

// The lacing values of a packet of Size bytes.
QByteArray LacingOf(qint64 Size)
{
    // The last value must be below 255 to end the packet, so an exact multiple gets a closing 0:
    // 301 bytes give 255, 46 and 510 bytes give 255, 255, 0.
    return QByteArray(Size / 255, char(0xFF)) + char(Size % 255);
}

} // namespace

// Page header.

bool TOggHeader::Read(QIODevice &Device, qint64 Position)
{
    const QByteArray Fixed = ReadAt(Device, Position, FixedSize);
    if (Fixed.size() < FixedSize)
        return false;
    ID = Fixed.left(4);
    StreamVersion = Byte(Fixed, 4);
    TypeFlag = Byte(Fixed, 5);
    AbsolutePosition = qint64(LE64(Fixed, 6));
    Serial = LE32(Fixed, 14);
    PageNumber = LE32(Fixed, 18);
    Checksum = LE32(Fixed, 22);
    Segments = Byte(Fixed, 26);
    // Size() counts by Segments and DataSize() by LacingValues, so code that changes one must
    // change the other. A list cut short by the end of the file makes the read fail.
    LacingValues = ReadAt(Device, Position + FixedSize, Segments);
    return LacingValues.size() == Segments;
}

qint64 TOggHeader::DataSize() const
{
    qint64 Size = 0;
    // The cast matters where char is signed: 255 would count as -1. The largest sum is 255 * 255 =
    // 65025.
    for (char Value : LacingValues)
        Size += quint8(Value);
    return Size;
}

QByteArray TOggHeader::ToBytes() const
{
    QByteArray Bytes(FixedSize, '\0');
    // ID must hold four bytes; a shorter one would shorten the buffer and shift every field behind
    // it.
    Bytes.replace(0, 4, ID.left(4));
    Bytes[4] = char(StreamVersion);
    Bytes[5] = char(TypeFlag);
    qToLittleEndian(quint64(AbsolutePosition), reinterpret_cast<uchar *>(Bytes.data()) + 6);
    PutLE32(Bytes, 14, Serial);
    PutLE32(Bytes, 18, PageNumber);
    PutLE32(Bytes, ChecksumOffset, Checksum);
    Bytes[26] = char(Segments);
    return Bytes + LacingValues;
}

// Identification packet.

bool TVorbisHeader::Read(const QByteArray &Bytes)
{
    // A refused packet leaves the fields as they were.
    if (Bytes.size() < Size || !Bytes.startsWith(IdentificationID))
        return false;
    ID = Bytes.left(7);
    BitstreamVersion = LE32(Bytes, 7);
    ChannelMode = Byte(Bytes, 11);
    SampleRate = LE32(Bytes, 12);
    // The bit rates are signed; a negative one is kept here and taken as 0 in LoadFromDevice.
    BitRateMaximal = qint32(LE32(Bytes, 16));
    BitRateNominal = qint32(LE32(Bytes, 20));
    BitRateMinimal = qint32(LE32(Bytes, 24));
    BlockSize = Byte(Bytes, 28);
    StopFlag = Byte(Bytes, 29);
    return true;
}

// Comment packet.

QString TVorbisTag::FieldNames(int Index) const
{
    return QString::fromLatin1(NameOf(Fields.at(Index))).toUpper();
}

QString TVorbisTag::FieldValues(int Index) const
{
    const QByteArray &Field = Fields.at(Index);
    const qsizetype Equal = Field.indexOf('=');
    return Equal < 0 ? QString() : TrimmedText(Field.mid(Equal + 1));
}

int TVorbisTag::GetTagIndex(const QString &Name) const
{
    const QByteArray Wanted = Name.toLatin1();
    for (int i = 0; i < Count(); ++i) {
        const QByteArray FieldName = NameOf(Fields.at(i));
        // Fields without "=" are skipped, so even an empty Name does not find them.
        if (!FieldName.isEmpty() && FieldName.compare(Wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TVorbisTag::GetTag(const QString &Name) const
{
    const int Index = GetTagIndex(Name);
    return Index < 0 ? QString() : FieldValues(Index);
}

void TVorbisTag::SetTag(const QString &Name, const QString &Value)
{
    const int First = GetTagIndex(Name);
    // Compares with the trimmed value, the form in which LoadFromDevice hands out the texts. A
    // text nobody changed therefore leaves the field's bytes, blanks and repeats alone.
    if (First >= 0 && FieldValues(First) == Value)
        return;
    const QByteArray Wanted = Name.toLatin1();
    // Runs from the end so that a removal does not shift fields still to be checked, and stops
    // before First, which keeps its place in the order.
    for (int i = Count() - 1; i > First; --i)
        if (NameOf(Fields.at(i)).compare(Wanted, Qt::CaseInsensitive) == 0)
            RemoveTag(i);
    if (Value.isEmpty()) {
        if (First >= 0)
            RemoveTag(First);
        return;
    }
    const QByteArray Field = Wanted + '=' + Value.toUtf8();
    if (First >= 0)
        Fields[First] = Field;
    else
        Fields.append(Field);
}

void TVorbisTag::RemoveTag(int Index)
{
    if (Index >= 0 && Index < Count())
        Fields.removeAt(Index);
}

QByteArray TVorbisTag::ToPacket() const
{
    // The lengths and the count are made anew from the present data. A 4-byte vendor text and the
    // one field "A=b" give 7 + 4 + 4 + 4 + 4 + 3 = 26 bytes.
    QByteArray Packet = CommentID + LE32Bytes(quint32(HeaderData.size())) + HeaderData +
                        LE32Bytes(quint32(Fields.size()));
    for (const QByteArray &Field : Fields)
        Packet += LE32Bytes(quint32(Field.size())) + Field;
    return Packet;
}

// Reader and writer.

QString TOggVorbis::FieldName(TField Field)
{
    return QString::fromLatin1(FieldNames.at(int(Field)));
}

quint32 TOggVorbis::PageChecksum(const QByteArray &Page)
{
    // The four checksum bytes inside Page must be zero while this runs, as the Ogg format
    // requires.
    quint32 Crc = 0;
    for (char C : Page)
        Crc = (Crc << 8) ^ CrcTable[((Crc >> 24) ^ quint8(C)) & 0xFF];
    return Crc;
}

void TOggVorbis::ResetData()
{
    // FLastError is left out so that the reason for a failed load survives the reset.
    FFileSize = 0;
    FChannelModeID = 0;
    FSampleRate = 0;
    FBitRateNominal = 0;
    FSamples = 0;
    FID3v2Size = 0;
    FVendor.clear();
    for (QString &Text : FTexts)
        Text.clear();
    isValidTag = false;
    FTag = TVorbisTag();
}

bool TOggVorbis::LoadOgg(const QString &FileName, bool ReadTags)
{
    const bool Loaded = ReadFile(FileName, FLastError,
                                 [&](QIODevice &File) { return LoadFromDevice(File, ReadTags); });
    if (!Loaded)
        ResetData();
    return Loaded;
}

bool TOggVorbis::LoadFromDevice(QIODevice &Device, bool ReadTags)
{
    // Members are set only after the headers were read, so a failure never leaves a mix of two
    // files.
    TFileInfo Info;
    if (!ReadHeaders(Device, Info, FLastError)) {
        ResetData();
        return false;
    }
    FFileSize = Info.FileSize;
    FChannelModeID = Info.Parameters.ChannelMode;
    FSampleRate = Info.Parameters.SampleRate;
    // From bit/s to kbit/s, rounded: 112000 becomes 112.
    FBitRateNominal = int(std::lround(qMax(0, Info.Parameters.BitRateNominal) / 1000.0));
    FSamples = Info.Samples;
    FID3v2Size = Info.ID3v2Size;
    FVendor = TrimmedText(Info.Tag.HeaderData);
    FTag = Info.Tag;
    // Without ReadTags the texts and isValidTag keep their earlier values, while FTag is already
    // that of the new file.
    if (ReadTags) {
        isValidTag = FTag.Count() > 0;
        for (int i = 0; i < FieldCount; ++i)
            FTexts.at(i) = FTag.GetTag(FieldName(TField(i)));
    }
    return true;
}

QString TOggVorbis::ChannelMode() const
{
    return ChannelModeText(FChannelModeID);
}

double TOggVorbis::Duration() const
{
    if (FSamples > 0)
        return FSampleRate > 0 ? double(FSamples) / FSampleRate : 0;
    // An estimate for files without a usable sample count: 4000000 bytes of stereo at 128 kbit/s
    // give 250 seconds.
    if (FBitRateNominal > 0 && FChannelModeID > 0)
        return double(FFileSize - FID3v2Size) / FBitRateNominal / FChannelModeID / 125 * 2;
    return 0;
}

int TOggVorbis::BitRate() const
{
    const double Seconds = Duration();
    // 125 bytes per second are 1 kbit/s: 4000000 bytes over 200 seconds give 160.
    return Seconds > 0 ? int(std::lround(double(FFileSize - FID3v2Size) / Seconds / 125)) : 0;
}

bool TOggVorbis::Valid() const
{
    return (FChannelModeID == 1 || FChannelModeID == 2) && FSampleRate > 0 && Duration() > 0.1 &&
           BitRate() != 0;
}

bool TOggVorbis::ClearTag(const QString &FileName)
{
    // The texts stay empty in the object even if saving fails. The other seven are written with
    // their present values.
    for (TField Field : DescriptiveFields)
        SetField(Field, QString());
    return SaveTag(FileName);
}

bool TOggVorbis::SaveTag(const QString &FileName)
{
    return ReadFile(FileName, FLastError,
                    [&](QIODevice &Source) { return WriteTag(Source, FileName); });
}

// Only the second page changes: its lacing values, the comment packet on it
// and its checksum. The bytes before it and every later page are copied.
bool TOggVorbis::WriteTag(QIODevice &Source, const QString &FileName)
{
    // The headers are read again because the file may have changed since it was loaded; the new
    // fields start from this reading, not from FTag.
    TFileInfo Info;
    if (!ReadHeaders(Source, Info, FLastError))
        return false;
    // The order matters: without a comment packet Complete still has its default true, so the ID
    // is tested first. A packet without an end is reported as damaged before the one-page test.
    const QString Refusal =
        Info.Tag.ID != CommentID ? NoCommentsError
        : !Info.Tag.Complete     ? DamagedError
        : !Info.TagOnOnePage || (Info.SPage.TypeFlag & TOggHeader::ContinuedPacket) ? SpanError
                                                                                    : QString();
    if (!Refusal.isEmpty()) {
        FLastError = Refusal;
        return false;
    }
    TVorbisTag Tag = Info.Tag;
    for (int i = 0; i < FieldCount; ++i)
        Tag.SetTag(FieldName(TField(i)), FTexts.at(i));
    const QByteArray Packet = Tag.ToPacket();

    TOggHeader Page = Info.SPage;
    // The comment packet's lacing values end with its first value below 255.
    qsizetype PacketSegments = 0;
    // The increment also counts the value that stops the loop: 255, 255, 40, 255 gives 3, and the
    // last 255 stays with the next packet.
    while (PacketSegments < Page.LacingValues.size() &&
           quint8(Page.LacingValues.at(PacketSegments++)) == 255) {
    }
    // The packet's length is the new fields plus the old bytes between TagEndPos and PacketEndPos,
    // among them the framing bit, which ToPacket leaves out.
    Page.LacingValues = LacingOf(Packet.size() + Info.PacketEndPos - Info.TagEndPos) +
                        Page.LacingValues.mid(PacketSegments);
    // The segment count is a single byte. If the packet has the page to itself it can take 65024
    // bytes; one more needs a 256th value.
    if (Page.LacingValues.size() > 255) {
        FLastError = TooLongError;
        return false;
    }
    Page.Segments = quint8(Page.LacingValues.size());
    Page.Checksum = 0;
    // Measured with the old header, since it marks where the unchanged pages start in Source.
    const qint64 PageEnd = Info.SPagePos + Info.SPage.Size() + Info.SPage.DataSize();
    const QByteArray Head = ReadAt(Source, 0, Info.SPagePos);
    // The end of the comment packet and the other packets on this page, moved unchanged behind the
    // new fields.
    const QByteArray Rest = ReadAt(Source, Info.TagEndPos, PageEnd - Info.TagEndPos);
    if (Head.size() != Info.SPagePos || Rest.size() != PageEnd - Info.TagEndPos) {
        FLastError = DamagedError;
        return false;
    }
    // Page.Checksum was set to 0 above, so the sum is taken over zeros and only then put in place.
    QByteArray PageBytes = Page.ToBytes() + Packet + Rest;
    PutLE32(PageBytes, TOggHeader::ChecksumOffset, PageChecksum(PageBytes));

    QString Error;
    const bool Done = ReplaceFile(
        FileName,
        [&](QIODevice &Target) {
            return Target.write(Head) == Head.size() &&
                   Target.write(PageBytes) == PageBytes.size() && CopyTail(Source, PageEnd, Target);
        },
        Error);
    if (!Done) {
        FLastError = RebuildError;
        return false;
    }
    // Set only after the file was replaced, so that Tag() does not show comments that were never
    // written.
    FTag = Tag;
    return true;
}
