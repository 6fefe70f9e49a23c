/*
 * Maps frame kinds to their identifiers in each version, and reads and writes frames with their
 * header, flags and unsynchronisation. A frame is built from an identifier already taken from the
 * stream; ReadFromStream then fills the rest of the header, checks the size, reads the body and
 * splits off the bytes its flags announce. Writing puts the group byte back and sends header and
 * body through WriteBody, which sets the size field. The header bytes are the only store of flags
 * and size, so writing a frame changes it. The content setters end in ContentChanged, which makes
 * the header fit the new data.
 */
#include "tags/ID3v2Frames.h"

#include "core/Hooks.h"
#include "core/Type_Functions.h"

#include <algorithm>
#include <iterator>

namespace {

// One kind with its identifier for each major version; dashes stand where the version has none.
struct TFrameIDRow
{
    TFrameIDs ID;
    const char *V2;
    const char *V3;
    const char *V4;
};

// In enumeration order: the kind of an identifier is the first row that has it.
constexpr TFrameIDRow FrameIDRows[] = {
    {TFrameIDs::IDv2_UNKNOWN, "XXX", "XXXX", "XXXX"},
    {TFrameIDs::IDv2_MP3FileUtilsExperimental, "XMP", "XMP3", "XMP3"},
    {TFrameIDs::IDv2_ARTIST, "TP1", "TPE1", "TPE1"},
    {TFrameIDs::IDv2_TITEL, "TT2", "TIT2", "TIT2"},
    {TFrameIDs::IDv2_ALBUM, "TAL", "TALB", "TALB"},
    {TFrameIDs::IDv2_YEAR, "TYE", "TYER", "TDRC"},
    {TFrameIDs::IDv2_GENRE, "TCO", "TCON", "TCON"},
    {TFrameIDs::IDv2_TRACK, "TRK", "TRCK", "TRCK"},
    {TFrameIDs::IDv2_COMPOSER, "TCM", "TCOM", "TCOM"},
    {TFrameIDs::IDv2_ORIGINALARTIST, "TOA", "TOPE", "TOPE"},
    {TFrameIDs::IDv2_COPYRIGHT, "TCR", "TCOP", "TCOP"},
    {TFrameIDs::IDv2_ENCODEDBY, "TEN", "TENC", "TENC"},
    {TFrameIDs::IDv2_LANGUAGES, "TLA", "TLAN", "TLAN"},
    {TFrameIDs::IDv2_SOFTWARESETTINGS, "TSS", "TSSE", "TSSE"},
    {TFrameIDs::IDv2_MEDIATYPE, "TMT", "TMED", "TMED"},
    {TFrameIDs::IDv2_LENGTH, "TLE", "TLEN", "TLEN"},
    {TFrameIDs::IDv2_PUBLISHER, "TPB", "TPUB", "TPUB"},
    {TFrameIDs::IDv2_ORIGINALFILENAME, "TOF", "TOFN", "TOFN"},
    {TFrameIDs::IDv2_ORIGINALLYRICIST, "TOL", "TOLY", "TOLY"},
    {TFrameIDs::IDv2_ORIGINALRELEASEYEAR, "TOR", "TORY", "TDOR"},
    {TFrameIDs::IDv2_ORIGINALALBUMTITEL, "TOT", "TOAL", "TOAL"},
    {TFrameIDs::IDv2_BPM, "TBP", "TBPM", "TBPM"},
    {TFrameIDs::IDv2_PLAYLISTDELAY, "TDY", "TDLY", "TDLY"},
    {TFrameIDs::IDv2_FILETYPE, "TFT", "TFLT", "TFLT"},
    {TFrameIDs::IDv2_INITIALKEY, "TKE", "TKEY", "TKEY"},
    {TFrameIDs::IDv2_BANDACCOMPANIMENT, "TP2", "TPE2", "TPE2"},
    {TFrameIDs::IDv2_CONDUCTORREFINEMENT, "TP3", "TPE3", "TPE3"},
    {TFrameIDs::IDv2_INTERPRETEDBY, "TP4", "TPE4", "TPE4"},
    {TFrameIDs::IDv2_PARTOFASET, "TPA", "TPOS", "TPOS"},
    {TFrameIDs::IDv2_ISRC, "TRC", "TSRC", "TSRC"},
    {TFrameIDs::IDv2_CONTENTGROUPDESCRIPTION, "TT1", "TIT1", "TIT1"},
    {TFrameIDs::IDv2_SUBTITLEREFINEMENT, "TT3", "TIT3", "TIT3"},
    {TFrameIDs::IDv2_LYRICIST, "TXT", "TEXT", "TEXT"},
    {TFrameIDs::IDv2_FILEOWNER, "---", "TOWN", "TOWN"},
    {TFrameIDs::IDv2_INTERNETRADIONAME, "---", "TRSN", "TRSN"},
    {TFrameIDs::IDv2_INTERNETRADIOOWNER, "---", "TRSO", "TRSO"},
    {TFrameIDs::IDv2_ENCODINGTIME, "---", "----", "TDEN"},
    {TFrameIDs::IDv2_RECORDINGTIME, "---", "----", "TDRC"},
    {TFrameIDs::IDv2_RELEASETIME, "---", "----", "TDRL"},
    {TFrameIDs::IDv2_TAGGINGTIME, "---", "----", "TDTG"},
    {TFrameIDs::IDv2_MUSICIANCREDITLIST, "---", "----", "TMCL"},
    {TFrameIDs::IDv2_MOOD, "---", "----", "TMOO"},
    {TFrameIDs::IDv2_PRODUCEDNOTICE, "---", "----", "TPRO"},
    {TFrameIDs::IDv2_ALBUMSORTORDER, "---", "----", "TSOA"},
    {TFrameIDs::IDv2_PERFORMERSORTORDER, "---", "----", "TSOP"},
    {TFrameIDs::IDv2_TITLESORTORDER, "---", "----", "TSOT"},
    {TFrameIDs::IDv2_SETSUBTITLE, "---", "----", "TSST"},
    {TFrameIDs::IDv2_USERDEFINEDTEXT, "TXX", "TXXX", "TXXX"},
    {TFrameIDs::IDv2_AUDIOFILEURL, "WAF", "WOAF", "WOAF"},
    {TFrameIDs::IDv2_ARTISTURL, "WAR", "WOAR", "WOAR"},
    {TFrameIDs::IDv2_AUDIOSOURCEURL, "WAS", "WOAS", "WOAS"},
    {TFrameIDs::IDv2_COMMERCIALURL, "WCM", "WCOM", "WCOM"},
    {TFrameIDs::IDv2_COPYRIGHTURL, "WCP", "WCOP", "WCOP"},
    {TFrameIDs::IDv2_PUBLISHERSURL, "WPB", "WPUB", "WPUB"},
    {TFrameIDs::IDv2_RADIOSTATIONURL, "---", "WORS", "WORS"},
    {TFrameIDs::IDv2_PAYMENTURL, "---", "WPAY", "WPAY"},
    {TFrameIDs::IDv2_PICTURE, "PIC", "APIC", "APIC"},
    {TFrameIDs::IDv2_LYRICS, "ULT", "USLT", "USLT"},
    {TFrameIDs::IDv2_COMMENT, "COM", "COMM", "COMM"},
    {TFrameIDs::IDv2_RATING, "POP", "POPM", "POPM"},
    {TFrameIDs::IDv2_USERDEFINEDURL, "WXX", "WXXX", "WXXX"},
    {TFrameIDs::IDv2_RECOMMENDEDBUFFERSIZE, "BUF", "RBUF", "RBUF"},
    {TFrameIDs::IDv2_PLAYCOUNTER, "CNT", "PCNT", "PCNT"},
    {TFrameIDs::IDv2_AUDIOENCRYPTION, "CRA", "AENC", "AENC"},
    {TFrameIDs::IDv2_EVENTTIMINGCODES, "ETC", "ETCO", "ETCO"},
    {TFrameIDs::IDv2_EQUALIZATION, "EQU", "EQUA", "EQU2"},
    {TFrameIDs::IDv2_GENERALOBJECT, "GEO", "GEOB", "GEOB"},
    {TFrameIDs::IDv2_LINKEDINFORMATION, "LNK", "LINK", "LINK"},
    {TFrameIDs::IDv2_MUSICCDID, "MCI", "MCDI", "MCDI"},
    {TFrameIDs::IDv2_MPEGLOOKUPTABLE, "MLL", "MLLT", "MLLT"},
    {TFrameIDs::IDv2_REVERB, "REV", "RVRB", "RVRB"},
    {TFrameIDs::IDv2_VOLUMEADJUSTMENT, "RVA", "RVAD", "RVA2"},
    {TFrameIDs::IDv2_SYNCHRONIZEDLYRICS, "SLT", "SYLT", "SYLT"},
    {TFrameIDs::IDv2_SYNCEDTEMPOCODES, "STC", "SYTC", "SYTC"},
    {TFrameIDs::IDv2_UNIQUEFILEID, "UFI", "UFID", "UFID"},
    {TFrameIDs::IDv2_COMMERCIALFRAME, "---", "COMR", "COMR"},
    {TFrameIDs::IDv2_ENCRYPTIONMETHODREGISTRATION, "---", "ENCR", "ENCR"},
    {TFrameIDs::IDv2_GROUPIDREGISTRATION, "---", "GRID", "GRID"},
    {TFrameIDs::IDv2_OWNERSHIP, "---", "OWNE", "OWNE"},
    {TFrameIDs::IDv2_PRIVATE, "---", "PRIV", "PRIV"},
    {TFrameIDs::IDv2_POSITIONSYNCHRONISATION, "---", "POSS", "POSS"},
    {TFrameIDs::IDv2_TERMSOFUSE, "---", "USER", "USER"},
    {TFrameIDs::IDv2_SEEKPOINTINDEX, "---", "----", "ASPI"},
    {TFrameIDs::IDv2_SEEKFRAME, "---", "----", "SEEK"},
    {TFrameIDs::IDv2_SIGNATURE, "---", "----", "SIGN"},
    {TFrameIDs::IDv2_INVOLVEDPEOPLE, "IPL", "IPLS", "TIPL"},
    {TFrameIDs::IDv2_ENCRYPTEDMETAFRAME, "CRM", "----", "----"},
    {TFrameIDs::IDv2_RECORDINGDATES, "TRD", "TRDA", "----"},
    {TFrameIDs::IDv2_DATE, "TDA", "TDAT", "----"},
    {TFrameIDs::IDv2_TIME, "TIM", "TIME", "----"},
    {TFrameIDs::IDv2_SIZE, "TSI", "TSIZ", "----"},
    {TFrameIDs::IDv2_FADE, "FAD", "FADE", "----"},
};
// ID3v2FrameIdentifier uses the enumerator as index into the table, so rows and enumerators must
// stay in step. This checks only the number of rows, not their order, and relies on IDv2_FADE
// being the last enumerator.
static_assert(std::size(FrameIDRows) == static_cast<size_t>(TFrameIDs::IDv2_FADE) + 1);

// Any version other than 2 and 3 gets the 2.4 identifier.
const char *RowIdentifier(const TFrameIDRow &row, quint8 Version)
{
    return Version == 2 ? row.V2 : (Version == 3 ? row.V3 : row.V4);
}

// Where each flag lives and its mask in versions 2.3 and 2.4 (0: the version lacks it).
struct TFlagPlace
{
    // False means the status byte at header offset 8, true the format byte at offset 9.
    bool Format;
    quint8 Mask3;
    quint8 Mask4;
};

// Indexed by TFlag, so the rows must keep the order of that enumeration. A mask may cover several
// bits: such a flag tests as set when any of them is, and changing it sets or clears them all.
constexpr TFlagPlace FlagPlaces[] = {
    {false, 0x80, 0x80}, // tag alter preservation
    {false, 0x40, 0x40}, // file alter preservation
    {false, 0x20, 0x20}, // read only
    {false, 0x1F, 0x1F}, // undefined status bits
    {true, 0x80, 0x08},  // compression
    {true, 0x40, 0x04},  // encryption
    {true, 0x20, 0x40},  // grouping identity
    {true, 0x00, 0x02},  // unsynchronisation
    {true, 0x00, 0x01},  // data length indicator
    {true, 0x1F, 0xB0},  // undefined format bits
};

// Format bits a frame can be interpreted with: only grouping in 2.3; grouping,
// unsynchronisation and the data length indicator in 2.4.
constexpr quint8 UnparsableMask3 = 0xDF;
// 0xBC joins the undefined bits 0xB0 with compression 0x08 and encryption 0x04, leaving 0x40, 0x02
// and 0x01 as the bits a parsable frame may carry. 0xDF is likewise everything but 0x20.
constexpr quint8 UnparsableMask4 = 0xBC;

// Limits each read to 1 MiB, so memory grows only with bytes that really arrived.
constexpr qint64 ReadChunk = 1 << 20;

// Exactly Count bytes of the stream. The count is held against what a file or
// buffer still holds before anything is allocated, so a hostile size costs
// nothing; a sequential device is read in chunks until it runs dry.
[[noreturn]] void ThrowReadError()
{
    throw EReadError(Hooks::GetVar(QStringLiteral("TagReadError")));
}

QByteArray ReadExactly(QIODevice &aStream, qint64 Count)
{
    if (!aStream.isSequential() && Count > aStream.size() - aStream.pos())
        ThrowReadError();
    QByteArray result;
    while (result.size() < Count) {
        const QByteArray part = aStream.read(std::min(Count - result.size(), ReadChunk));
        // An empty read means the end of the data or a failure; without this check the loop would
        // never finish.
        if (part.isEmpty())
            ThrowReadError();
        result += part;
    }
    return result;
}

// The first byte weighs most: 00 01 02 gives 258. The caller makes sure that Count bytes, at most
// four, exist from From on.
quint32 BigEndian(const QByteArray &Bytes, qsizetype From, int Count)
{
    quint32 value = 0;
    for (int i = 0; i < Count; ++i)
        value = (value << 8) | static_cast<quint8>(Bytes.at(From + i));
    return value;
}

// Fills from the last byte backwards and drops what does not fit: 0x01020304 in three bytes leaves
// 02 03 04. WriteBody therefore checks the size before it is stored.
void PutBigEndian(QByteArray &Bytes, qsizetype From, int Count, quint32 Value)
{
    for (int i = Count - 1; i >= 0; --i) {
        Bytes[From + i] = static_cast<char>(Value & 0xFF);
        Value >>= 8;
    }
}

bool IsIdentifierChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

} // namespace

QByteArray ID3v2FrameIdentifier(TFrameIDs ID, quint8 Version)
{
    return QByteArray(RowIdentifier(FrameIDRows[static_cast<size_t>(ID)], Version));
}

TFrameIDs ID3v2FrameKind(const QByteArray &Identifier, quint8 Version)
{
    // "---" and "----" mark kinds a version lacks; they name no frame.
    if (!ValidFrameIdentifier(Identifier, Version))
        return TFrameIDs::IDv2_UNKNOWN;
    // An identifier can stand in two rows. TDRC in version 2.4 belongs to both IDv2_YEAR and
    // IDv2_RECORDINGTIME, and the earlier row makes it IDv2_YEAR.
    for (const TFrameIDRow &row : FrameIDRows)
        if (Identifier == RowIdentifier(row, Version))
            return row.ID;
    return TFrameIDs::IDv2_UNKNOWN;
}

bool ValidFrameIdentifier(const QByteArray &Identifier, quint8 Version)
{
    const qsizetype length = Version == 2 ? 3 : 4;
    return Identifier.size() == length &&
           std::all_of(Identifier.begin(), Identifier.end(), IsIdentifierChar);
}

bool ApplyUnsynchronisation(const QByteArray &Source, QByteArray &Target)
{
    // Target is emptied before Source is read, so the two must not be the same object. The extra
    // eighth is only a first guess; appending grows the array when more is needed.
    Target.clear();
    Target.reserve(Source.size() + Source.size() / 8 + 1);
    bool inserted = false;
    for (qsizetype i = 0; i < Source.size(); ++i) {
        const quint8 b = static_cast<quint8>(Source.at(i));
        Target.append(static_cast<char>(b));
        if (b != 0xFF)
            continue;
        const bool last = i + 1 == Source.size();
        const quint8 next = last ? 0 : static_cast<quint8>(Source.at(i + 1));
        // FF E0 becomes FF 00 E0, so no sync pattern is left, and FF 00 becomes FF 00 00, so that
        // removal gives back the original zero. FF 41 stays as it is. A final FF gets its zero
        // because the byte that follows in the stream is not known here.
        if (last || next == 0x00 || next >= 0xE0) {
            Target.append('\0');
            inserted = true;
        }
    }
    return inserted;
}

QByteArray RemoveUnsynchronisation(const QByteArray &Source)
{
    QByteArray result;
    result.reserve(Source.size());
    // The byte before is looked up in Source, not in the result, so only the first zero after an
    // FF goes: FF 00 00 gives FF 00.
    for (qsizetype i = 0; i < Source.size(); ++i)
        if (!(Source.at(i) == '\0' && i > 0 && static_cast<quint8>(Source.at(i - 1)) == 0xFF))
            result.append(Source.at(i));
    return result;
}

quint32 SyncSafeToInt(const uchar *Bytes)
{
    // Each byte counts 128 times the next: 00 00 02 01 is 2 * 128 + 1 = 257.
    return (quint32(Bytes[0]) << 21) + (quint32(Bytes[1]) << 14) + (quint32(Bytes[2]) << 7) +
           quint32(Bytes[3]);
}

void IntToSyncSafe(quint32 Value, uchar *Bytes)
{
    // Takes seven bits at a time from the low end, so 257 gives 00 00 02 01. Bits above the 28th
    // are lost.
    for (int i = 3; i >= 0; --i) {
        Bytes[i] = static_cast<uchar>(Value & 0x7F);
        Value >>= 7;
    }
}

// ---------------------------------------------------------------------------
// Header, flags, reading and writing

TID3v2Frame::TID3v2Frame(const QByteArray &ID, quint8 Version) : fVersion(Version), fIDString(ID)
{
    // The identifier is replaced before the header is built, so its length always suits the
    // version; ReadFromStream relies on that to find where the rest of the header starts.
    if (!ValidFrameIdentifier(fIDString, fVersion))
        fIDString = fVersion == 2 ? QByteArrayLiteral("XXX") : QByteArrayLiteral("XXXX");
    // Version 2.2 has 3 bytes each for identifier and size; later ones have 4 each and two flag
    // bytes. The zeros mean size 0 and no flags.
    fHeader = QByteArray(fVersion == 2 ? 6 : 10, '\0');
    fHeader.replace(0, fIDString.size(), fIDString);
}

TFrameIDs TID3v2Frame::FrameID() const
{
    return ID3v2FrameKind(fIDString, fVersion);
}

TID3v2FrameTypes TID3v2Frame::FrameType() const
{
    struct TTypeRow
    {
        const char *V2;
        const char *V34;
        TID3v2FrameTypes Type;
    };
    static constexpr TTypeRow Rows[] = {
        {"WXX", "WXXX", TID3v2FrameTypes::FT_UserDefinedURLFrame},
        {"COM", "COMM", TID3v2FrameTypes::FT_CommentFrame},
        {"ULT", "USLT", TID3v2FrameTypes::FT_LyricFrame},
        {"PIC", "APIC", TID3v2FrameTypes::FT_PictureFrame},
        {"POP", "POPM", TID3v2FrameTypes::FT_PopularimeterFrame},
        {"WCM", "WCOM", TID3v2FrameTypes::FT_URLFrame},
        {"WCP", "WCOP", TID3v2FrameTypes::FT_URLFrame},
        {"WAF", "WOAF", TID3v2FrameTypes::FT_URLFrame},
        {"WAR", "WOAR", TID3v2FrameTypes::FT_URLFrame},
        {"WAS", "WOAS", TID3v2FrameTypes::FT_URLFrame},
        {"WPB", "WPUB", TID3v2FrameTypes::FT_URLFrame},
        {nullptr, "WORS", TID3v2FrameTypes::FT_URLFrame},
        {nullptr, "WPAY", TID3v2FrameTypes::FT_URLFrame},
    };
    if (!ValidFrameIdentifier(fIDString, fVersion))
        return TID3v2FrameTypes::FT_INVALID;
    const bool v2 = fVersion == 2;
    // Every identifier starting with T is a text frame, even one the kind table lacks. The
    // user-defined text frame is the exception: it has no row below either and ends as FT_UNKNOWN.
    if (fIDString.startsWith('T') && fIDString != (v2 ? "TXX" : "TXXX"))
        return TID3v2FrameTypes::FT_TextFrame;
    for (const TTypeRow &row : Rows) {
        // A null entry marks an identifier version 2.2 lacks and must be skipped before comparing.
        const char *id = v2 ? row.V2 : row.V34;
        if (id && fIDString == id)
            return row.Type;
    }
    return TID3v2FrameTypes::FT_UNKNOWN;
}

bool TID3v2Frame::TestFlag(TFlag Flag) const
{
    // The 6-byte header of version 2.2 has no flag bytes, so offsets 8 and 9 do not exist. Both
    // preservation flags are reported as set, all others as clear.
    if (fVersion == 2)
        return Flag == flTagAlter || Flag == flFileAlter;
    const TFlagPlace &place = FlagPlaces[Flag];
    const quint8 mask = fVersion == 3 ? place.Mask3 : place.Mask4;
    return (static_cast<quint8>(fHeader.at(place.Format ? 9 : 8)) & mask) != 0;
}

void TID3v2Frame::ChangeFlag(TFlag Flag, bool Value)
{
    // Without flag bytes there is nothing to change, so the request is ignored.
    if (fVersion == 2)
        return;
    const TFlagPlace &place = FlagPlaces[Flag];
    // A flag the version lacks has mask 0, which leaves the byte as it was; callers can clear
    // flags without asking for the version.
    const quint8 mask = fVersion == 3 ? place.Mask3 : place.Mask4;
    const int at = place.Format ? 9 : 8;
    const quint8 byte = static_cast<quint8>(fHeader.at(at));
    fHeader[at] = static_cast<char>(Value ? (byte | mask) : (byte & ~mask));
}

bool TID3v2Frame::FlagTagAlterPreservation() const
{
    return TestFlag(flTagAlter);
}
bool TID3v2Frame::FlagFileAlterPreservation() const
{
    return TestFlag(flFileAlter);
}
bool TID3v2Frame::FlagReadOnly() const
{
    return TestFlag(flReadOnly);
}
bool TID3v2Frame::FlagCompression() const
{
    return TestFlag(flCompression);
}
bool TID3v2Frame::FlagEncryption() const
{
    return TestFlag(flEncryption);
}
bool TID3v2Frame::FlagGroupingIndentity() const
{
    return TestFlag(flGrouping);
}
// Decides whether writing puts the byte of SetGroupID in front of the data. It has no effect in
// version 2.2.
void TID3v2Frame::SetFlagGroupingIndentity(bool Value)
{
    ChangeFlag(flGrouping, Value);
}
// Still true after reading a frame that had it, although fData already holds the restored bytes;
// writing settles the flag anew.
bool TID3v2Frame::FlagUnsynchronisation() const
{
    return TestFlag(flUnsynchronisation);
}
bool TID3v2Frame::FlagDataLengthIndicator() const
{
    return TestFlag(flDataLength);
}
bool TID3v2Frame::FlagUnknownStatus() const
{
    return TestFlag(flUnknownStatus);
}
bool TID3v2Frame::FlagUnknownEncoding() const
{
    return TestFlag(flUnknownFormat);
}

// The size follows the identifier: three plain bytes in 2.2, four plain bytes in 2.3, four bytes
// of seven bits each in 2.4.
quint32 TID3v2Frame::SizeField() const
{
    switch (fVersion) {
    case 2:
        return BigEndian(fHeader, 3, 3);
    case 3:
        return BigEndian(fHeader, 4, 4);
    default:
        return SyncSafeToInt(reinterpret_cast<const uchar *>(fHeader.constData()) + 4);
    }
}

// Does not check that Size fits the field; WriteBody does so before it calls this.
void TID3v2Frame::SetSizeField(quint32 Size)
{
    switch (fVersion) {
    case 2:
        PutBigEndian(fHeader, 3, 3, Size);
        break;
    case 3:
        PutBigEndian(fHeader, 4, 4, Size);
        break;
    default:
        IntToSyncSafe(Size, reinterpret_cast<uchar *>(fHeader.data()) + 4);
        break;
    }
}

void TID3v2Frame::ReadFromStream(QIODevice &aStream, qint64 aBytesLeft)
{
    // The identifier is already in the header from the constructor, so only the bytes after it are
    // read: 3 in version 2.2, 6 in the others.
    const qsizetype idLength = fIDString.size();
    const qsizetype headerRest = fHeader.size() - idLength;
    if (aBytesLeft >= 0 && aBytesLeft < headerRest)
        ThrowReadError();
    fHeader.replace(idLength, headerRest, ReadExactly(aStream, headerRest));
    // The bound also covers the header bytes just read: with 20 bytes left in version 2.3, 6 go to
    // the header and the size may be at most 14. Checking before the body is read keeps a wrong
    // size from swallowing what follows the tag.
    if (aBytesLeft >= 0 && SizeField() > aBytesLeft - headerRest)
        ThrowReadError();
    const quint8 format = fVersion == 2 ? 0 : static_cast<quint8>(fHeader.at(9));
    fParsable =
        fVersion == 2 || (format & (fVersion == 3 ? UnparsableMask3 : UnparsableMask4)) == 0;

    QByteArray body = ReadExactly(aStream, SizeField());
    // This must come before the group byte and length are taken, as they are part of the
    // unsynchronised body. The size field then gives the restored length, no longer the one in the
    // stream.
    if (TestFlag(flUnsynchronisation)) {
        body = RemoveUnsynchronisation(body);
        SetSizeField(static_cast<quint32>(body.size()));
    }

    // Reset first, so that a frame read a second time keeps nothing of the earlier one.
    fGroupID = 0;
    fDataLength = 0;
    const bool grouping = TestFlag(flGrouping);
    if (grouping && !body.isEmpty())
        fGroupID = static_cast<quint8>(body.at(0));
    // With both flags set the prefix is 5 bytes: the group byte at 0, the length at 1 to 4, and
    // the data from 5 on.
    const qsizetype prefix = (grouping ? 1 : 0) + (TestFlag(flDataLength) ? 4 : 0);
    // A body too short for the bytes its flags announce is kept whole, like
    // one that cannot be interpreted, so that it is written back as it was.
    if (!fParsable || prefix > body.size()) {
        fParsable = false;
        fData = body;
        return;
    }
    if (TestFlag(flDataLength))
        fDataLength = BigEndian(body, grouping ? 1 : 0, 4);
    fData = body.sliced(prefix);
}

void TID3v2Frame::WriteBody(QIODevice &aStream, const QByteArray &Body)
{
    // The largest sizes the fields can hold: 24 bits in 2.2, 32 in 2.3 and 28 in 2.4. A body
    // beyond them raises the exception before anything reaches the stream.
    const quint32 limit = fVersion == 2 ? 0xFFFFFFu : (fVersion == 3 ? 0xFFFFFFFFu : 0x0FFFFFFFu);
    if (static_cast<quint64>(Body.size()) > limit)
        throw Exception(Hooks::GetVarFormat(
            QStringLiteral("TagFrameTooLarge"),
            {QString::fromLatin1(fIDString), int(fVersion), static_cast<qint64>(Body.size())}));
    SetSizeField(static_cast<quint32>(Body.size()));
    // Header and body go out in one write, so a single comparison catches both a short write and
    // the -1 of a failed one.
    const QByteArray bytes = fHeader + Body;
    if (aStream.write(bytes) != bytes.size())
        throw EWriteError(
            Hooks::GetVarFormat(QStringLiteral("TagWriteError"), {aStream.errorString()}));
}

void TID3v2Frame::WriteToStream(QIODevice &aStream)
{
    // The body is written plain, so the flag must not claim otherwise.
    ChangeFlag(flUnsynchronisation, false);
    // Reading a parsable frame removed the four length bytes, so its flag has to go as well. An
    // unparsable one still has them in fData and keeps the flag.
    if (fParsable)
        ChangeFlag(flDataLength, false);
    QByteArray body;
    // The same holds for the group byte: an unparsable frame carries it in fData, and adding it
    // here would write it twice.
    if (fParsable && TestFlag(flGrouping))
        body.append(static_cast<char>(fGroupID));
    body += fData;
    WriteBody(aStream, body);
}

void TID3v2Frame::WriteUnsyncedToStream(QIODevice &aStream)
{
    // Frames of versions 2.2 and 2.3 have no flag that would tell a reader to
    // undo it: those tags are unsynchronised as a whole.
    if (fVersion < 4) {
        WriteToStream(aStream);
        return;
    }
    QByteArray body;
    if (fParsable) {
        ChangeFlag(flDataLength, false);
        if (TestFlag(flGrouping))
            body.append(static_cast<char>(fGroupID));
    }
    body += fData;
    QByteArray unsynced;
    // The flag is set only if a zero was really inserted; a body that needed none goes out with it
    // clear. The group byte is already in the body here, so it is covered too, and fData itself
    // stays plain.
    ChangeFlag(flUnsynchronisation, ApplyUnsynchronisation(body, unsynced));
    WriteBody(aStream, unsynced);
}

void TID3v2Frame::ContentChanged()
{
    // The flags left out of this list survive a change: both preservation flags and grouping, so a
    // frame keeps its group when its content is replaced.
    for (TFlag flag : {flReadOnly, flUnknownStatus, flCompression, flEncryption,
                       flUnsynchronisation, flDataLength, flUnknownFormat})
        ChangeFlag(flag, false);
    // New content is plain data whatever the frame held before.
    fParsable = true;
    // Counts the data alone. When a group byte is added on writing, WriteBody sets the field again
    // for the full body.
    SetSizeField(static_cast<quint32>(fData.size()));
}
