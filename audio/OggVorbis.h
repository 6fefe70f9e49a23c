#pragma once
// Technical data and comments of an Ogg Vorbis file, and the writer of its
// comments. Pages and packets follow the Ogg encapsulation format (RFC 3533)
// and the Vorbis I specification; numbers are little-endian.
//
// The comments are kept as the file holds them: every field's bytes in file
// order, so that writing changes only the fields the program changed. Fields
// it does not know, repeated fields and fields it left as they were are
// written back byte for byte.
#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

class QIODevice;

// A page header: 27 bytes and the lacing values.
struct TOggHeader
{
    static constexpr int FixedSize = 27;
    static constexpr int ChecksumOffset = 22;
    static constexpr quint8 ContinuedPacket = 0x01;

    QByteArray ID;
    quint8 StreamVersion = 0;
    quint8 TypeFlag = 0;
    qint64 AbsolutePosition = 0;
    quint32 Serial = 0;
    quint32 PageNumber = 0;
    quint32 Checksum = 0;
    quint8 Segments = 0;
    QByteArray LacingValues;

    // Reads the header at Position; false when it is not all there.
    bool Read(QIODevice &Device, qint64 Position);
    bool IsPage() const { return ID == "OggS"; }
    // Header and lacing values.
    int Size() const { return FixedSize + Segments; }
    // The bytes of the packets on the page.
    qint64 DataSize() const;
    QByteArray ToBytes() const;
};

// The identification packet: 30 bytes.
struct TVorbisHeader
{
    static constexpr int Size = 30;

    QByteArray ID;
    quint32 BitstreamVersion = 0;
    quint8 ChannelMode = 0;
    quint32 SampleRate = 0;
    qint32 BitRateMaximal = 0;
    qint32 BitRateNominal = 0;
    qint32 BitRateMinimal = 0;
    quint8 BlockSize = 0;
    quint8 StopFlag = 0;

    bool Read(const QByteArray &Bytes);
};

// The comment packet: the vendor text and the fields ("NAME=value" in
// UTF-8), each kept as raw bytes.
class TVorbisTag
{
public:
    QByteArray ID;
    // The vendor text as the file holds it.
    QByteArray HeaderData;
    QList<QByteArray> Fields;
    // Every field the packet announces was read; false when a count or a
    // length ran past the packet.
    bool Complete = true;

    int Count() const { return int(Fields.size()); }
    // The name of field Index (the part before "="), upper-cased; empty for a
    // field without "=".
    QString FieldNames(int Index) const;
    // The value of field Index, decoded from UTF-8, zero bytes and blanks
    // around it removed.
    QString FieldValues(int Index) const;
    // The first field of the name (ignoring case), or -1.
    int GetTagIndex(const QString &Name) const;
    // The value of the first field of the name; empty when there is none.
    QString GetTag(const QString &Name) const;
    // A value different from the present one replaces the first field of the
    // name and drops its repeats (appended when the name is new); an empty
    // value removes every field of the name. The same value changes nothing.
    void SetTag(const QString &Name, const QString &Value);
    void RemoveTag(int Index);
    // The packet without its framing bit.
    QByteArray ToPacket() const;
};

// The state of one read of a file.
struct TFileInfo
{
    TOggHeader FPage, SPage, LPage;
    TVorbisHeader Parameters;
    TVorbisTag Tag;
    qint64 FileSize = 0;
    qint64 Samples = 0;
    qint64 ID3v2Size = 0;
    // Where the second page starts.
    qint64 SPagePos = 0;
    // Just after the comment fields, and just after the comment packet.
    qint64 TagEndPos = 0;
    qint64 PacketEndPos = 0;
    // The comment packet starts and ends on the second page.
    bool TagOnOnePage = false;
};

class TOggVorbis
{
public:
    // The comment texts the program reads and writes, in field order.
    enum class TField
    {
        Title,
        Artist,
        Performer,
        Album,
        Track,
        Year,
        Genre,
        Comment,
        Description,
        Fade,
        Composer,
        Encoder,
        Publisher,
        Lyricist,
        Language,
        Link,
        Copyright
    };
    static constexpr int FieldCount = 17;
    // The field name of each text ("TITLE", ...).
    static QString FieldName(TField Field);

    TOggVorbis() = default;

    // True when the file is Ogg Vorbis and its headers were read; with
    // ReadTags the texts are filled from its comments.
    bool LoadOgg(const QString &FileName, bool ReadTags = true);
    bool LoadFromDevice(QIODevice &Device, bool ReadTags = true);
    // Writes the texts into the file's comments; true on success. On failure
    // the file is as it was and LastError tells why.
    bool SaveTag(const QString &FileName);
    // Empties the ten descriptive texts (title to fade) and writes.
    bool ClearTag(const QString &FileName);

    qint64 FileSize() const { return FFileSize; }
    quint8 ChannelModeID() const { return FChannelModeID; }
    QString ChannelMode() const;
    quint32 SampleRate() const { return FSampleRate; }
    // kbit/s.
    int BitRateNominal() const { return FBitRateNominal; }
    qint64 Samples() const { return FSamples; }
    QString Vendor() const { return FVendor; }
    // Seconds.
    double Duration() const;
    // kbit/s over the whole file.
    int BitRate() const;
    // An ID3v2 tag precedes the Ogg data.
    bool ID3v2() const { return FID3v2Size > 0; }
    bool Valid() const;
    // The file had at least one comment field.
    bool IsValidTag() const { return isValidTag; }
    // The comments as last read.
    const TVorbisTag &Tag() const { return FTag; }
    QString LastError() const { return FLastError; }

    QString Field(TField Field) const { return FTexts.at(int(Field)); }
    void SetField(TField Field, const QString &Value) { FTexts.at(int(Field)) = Value; }

    QString Title() const { return Field(TField::Title); }
    QString Artist() const { return Field(TField::Artist); }
    QString Performer() const { return Field(TField::Performer); }
    QString Album() const { return Field(TField::Album); }
    QString Track() const { return Field(TField::Track); }
    QString Year() const { return Field(TField::Year); }
    QString Genre() const { return Field(TField::Genre); }
    QString Comment() const { return Field(TField::Comment); }
    QString Description() const { return Field(TField::Description); }
    QString Fade() const { return Field(TField::Fade); }
    QString Composer() const { return Field(TField::Composer); }
    QString Encoder() const { return Field(TField::Encoder); }
    QString Publisher() const { return Field(TField::Publisher); }
    QString Lyricist() const { return Field(TField::Lyricist); }
    QString Language() const { return Field(TField::Language); }
    QString Link() const { return Field(TField::Link); }
    QString Copyright() const { return Field(TField::Copyright); }

    void SetTitle(const QString &V) { SetField(TField::Title, V); }
    void SetArtist(const QString &V) { SetField(TField::Artist, V); }
    void SetPerformer(const QString &V) { SetField(TField::Performer, V); }
    void SetAlbum(const QString &V) { SetField(TField::Album, V); }
    void SetTrack(const QString &V) { SetField(TField::Track, V); }
    void SetYear(const QString &V) { SetField(TField::Year, V); }
    void SetGenre(const QString &V) { SetField(TField::Genre, V); }
    void SetComment(const QString &V) { SetField(TField::Comment, V); }
    void SetDescription(const QString &V) { SetField(TField::Description, V); }
    void SetFade(const QString &V) { SetField(TField::Fade, V); }
    void SetComposer(const QString &V) { SetField(TField::Composer, V); }
    void SetEncoder(const QString &V) { SetField(TField::Encoder, V); }
    void SetPublisher(const QString &V) { SetField(TField::Publisher, V); }
    void SetLyricist(const QString &V) { SetField(TField::Lyricist, V); }
    void SetLanguage(const QString &V) { SetField(TField::Language, V); }
    void SetLink(const QString &V) { SetField(TField::Link, V); }
    void SetCopyright(const QString &V) { SetField(TField::Copyright, V); }

    // The CRC-32 of Ogg pages (polynomial $04C11DB7, not reflected, initial
    // value 0, no final exclusive or).
    static quint32 PageChecksum(const QByteArray &Page);

private:
    qint64 FFileSize = 0;
    quint8 FChannelModeID = 0;
    quint32 FSampleRate = 0;
    int FBitRateNominal = 0;
    qint64 FSamples = 0;
    qint64 FID3v2Size = 0;
    QString FVendor;
    std::array<QString, FieldCount> FTexts;
    bool isValidTag = false;
    TVorbisTag FTag;
    QString FLastError;

    void ResetData();
    bool WriteTag(QIODevice &Source, const QString &FileName);
};
