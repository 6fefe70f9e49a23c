#pragma once
// One frame of an ID3v2 tag of version 2.2, 2.3 or 2.4: its identifier, its
// header with size and flags, its data, reading and writing it byte for byte,
// and the codecs of the contents the tag editor works with. A frame keeps the
// major version it was created for and always uses that version's header.
#include <QByteArray>
#include <QIODevice>
#include <QString>

// The frame kinds the tag editor knows, each with an identifier per version.
enum class TFrameIDs
{
    IDv2_UNKNOWN,
    IDv2_MP3FileUtilsExperimental,
    IDv2_ARTIST,
    IDv2_TITEL,
    IDv2_ALBUM,
    IDv2_YEAR,
    IDv2_GENRE,
    IDv2_TRACK,
    IDv2_COMPOSER,
    IDv2_ORIGINALARTIST,
    IDv2_COPYRIGHT,
    IDv2_ENCODEDBY,
    IDv2_LANGUAGES,
    IDv2_SOFTWARESETTINGS,
    IDv2_MEDIATYPE,
    IDv2_LENGTH,
    IDv2_PUBLISHER,
    IDv2_ORIGINALFILENAME,
    IDv2_ORIGINALLYRICIST,
    IDv2_ORIGINALRELEASEYEAR,
    IDv2_ORIGINALALBUMTITEL,
    IDv2_BPM,
    IDv2_PLAYLISTDELAY,
    IDv2_FILETYPE,
    IDv2_INITIALKEY,
    IDv2_BANDACCOMPANIMENT,
    IDv2_CONDUCTORREFINEMENT,
    IDv2_INTERPRETEDBY,
    IDv2_PARTOFASET,
    IDv2_ISRC,
    IDv2_CONTENTGROUPDESCRIPTION,
    IDv2_SUBTITLEREFINEMENT,
    IDv2_LYRICIST,
    IDv2_FILEOWNER,
    IDv2_INTERNETRADIONAME,
    IDv2_INTERNETRADIOOWNER,
    IDv2_ENCODINGTIME,
    IDv2_RECORDINGTIME,
    IDv2_RELEASETIME,
    IDv2_TAGGINGTIME,
    IDv2_MUSICIANCREDITLIST,
    IDv2_MOOD,
    IDv2_PRODUCEDNOTICE,
    IDv2_ALBUMSORTORDER,
    IDv2_PERFORMERSORTORDER,
    IDv2_TITLESORTORDER,
    IDv2_SETSUBTITLE,
    IDv2_USERDEFINEDTEXT,
    IDv2_AUDIOFILEURL,
    IDv2_ARTISTURL,
    IDv2_AUDIOSOURCEURL,
    IDv2_COMMERCIALURL,
    IDv2_COPYRIGHTURL,
    IDv2_PUBLISHERSURL,
    IDv2_RADIOSTATIONURL,
    IDv2_PAYMENTURL,
    IDv2_PICTURE,
    IDv2_LYRICS,
    IDv2_COMMENT,
    IDv2_RATING,
    IDv2_USERDEFINEDURL,
    IDv2_RECOMMENDEDBUFFERSIZE,
    IDv2_PLAYCOUNTER,
    IDv2_AUDIOENCRYPTION,
    IDv2_EVENTTIMINGCODES,
    IDv2_EQUALIZATION,
    IDv2_GENERALOBJECT,
    IDv2_LINKEDINFORMATION,
    IDv2_MUSICCDID,
    IDv2_MPEGLOOKUPTABLE,
    IDv2_REVERB,
    IDv2_VOLUMEADJUSTMENT,
    IDv2_SYNCHRONIZEDLYRICS,
    IDv2_SYNCEDTEMPOCODES,
    IDv2_UNIQUEFILEID,
    IDv2_COMMERCIALFRAME,
    IDv2_ENCRYPTIONMETHODREGISTRATION,
    IDv2_GROUPIDREGISTRATION,
    IDv2_OWNERSHIP,
    IDv2_PRIVATE,
    IDv2_POSITIONSYNCHRONISATION,
    IDv2_TERMSOFUSE,
    IDv2_SEEKPOINTINDEX,
    IDv2_SEEKFRAME,
    IDv2_SIGNATURE,
    IDv2_INVOLVEDPEOPLE,
    IDv2_ENCRYPTEDMETAFRAME,
    IDv2_RECORDINGDATES,
    IDv2_DATE,
    IDv2_TIME,
    IDv2_SIZE,
    IDv2_FADE
};

// What a frame's data holds, by its identifier.
enum class TID3v2FrameTypes
{
    FT_INVALID,
    FT_UNKNOWN,
    FT_TextFrame,
    FT_CommentFrame,
    FT_LyricFrame,
    FT_UserDefinedURLFrame,
    FT_PictureFrame,
    FT_PopularimeterFrame,
    FT_URLFrame
};

// A Windows code page for single-byte texts; 0 is the system's ANSI code page.
struct TCodePage
{
    QString Description = QStringLiteral("System default");
    quint32 CodePage = 0;
    int Index = 0;
};

// The identifier of a kind in a major version (2, 3 or 4): "---" or "----"
// when the version lacks the kind.
QByteArray ID3v2FrameIdentifier(TFrameIDs ID, quint8 Version);
// The first kind whose identifier in the version is Identifier, else IDv2_UNKNOWN.
TFrameIDs ID3v2FrameKind(const QByteArray &Identifier, quint8 Version);
// 3 characters for version 2, 4 otherwise, each a digit or an upper-case letter.
bool ValidFrameIdentifier(const QByteArray &Identifier, quint8 Version);

// The unsynchronisation scheme: a 0x00 after every 0xFF that is followed by
// 0x00 or a byte of 0xE0 or above, and after a final 0xFF. True when it
// inserted anything.
bool ApplyUnsynchronisation(const QByteArray &Source, QByteArray &Target);
// Drops every 0x00 that directly follows a 0xFF.
QByteArray RemoveUnsynchronisation(const QByteArray &Source);

// A 28-bit number in four bytes of 7 bits, most significant first (the
// bytes' top bits are added in, as readers of such sizes have always done).
quint32 SyncSafeToInt(const uchar *Bytes);
void IntToSyncSafe(quint32 Value, uchar *Bytes);

class TID3v2Frame
{
public:
    // An invalid identifier becomes "XXX" (version 2) or "XXXX".
    TID3v2Frame(const QByteArray &ID, quint8 Version);

    // Reads the rest of the frame whose identifier was just read from the
    // stream. Raises EReadError when the stream ends inside the frame, or when
    // the frame would take more than aBytesLeft bytes after its identifier
    // (the rest of the tag body; negative: no such bound).
    void ReadFromStream(QIODevice &aStream, qint64 aBytesLeft = -1);
    // Both raise EWriteError when the stream takes fewer bytes, and Exception
    // when the data is too large for the size field of the frame's version.
    void WriteToStream(QIODevice &aStream);
    // Version 2.4: the body unsynchronised, with the frame's flag telling so.
    // Older versions have no such flag and write the frame plainly.
    void WriteUnsyncedToStream(QIODevice &aStream);

    QString GetText() const;
    void SetText(const QString &Value);
    QString GetCommentsLyrics(QByteArray &Language, QString &Description) const;
    void SetCommentsLyrics(const QByteArray &Language, const QString &Description,
                           const QString &Value);
    QByteArray GetUserdefinedURL(QString &Description) const;
    void SetUserdefinedURL(const QString &Description, const QByteArray &URL);
    QByteArray GetURL() const;
    void SetURL(const QByteArray &Value);
    // Writes the picture bytes to PictureData; true when a picture type was present.
    bool GetPicture(QByteArray &Mime, quint8 &PicType, QString &Description,
                    QIODevice &PictureData) const;
    // The picture bytes are the whole of PictureData from its start.
    void SetPicture(const QByteArray &Mime, quint8 PicType, const QString &Description,
                    QIODevice &PictureData);
    quint8 GetRating(QByteArray &UserEMail) const;
    void SetRating(const QByteArray &UserEMail, quint8 Value);
    quint32 GetPersonalPlayCounter(QByteArray &UserEMail) const;
    void SetPersonalPlayCounter(const QByteArray &UserEMail, quint32 Value);
    void GetData(QIODevice &Data) const;
    void SetData(QIODevice &Data);

    const QByteArray &FrameIDString() const { return fIDString; }
    TFrameIDs FrameID() const;
    TID3v2FrameTypes FrameType() const;
    quint8 Version() const { return fVersion; }
    qsizetype DataSize() const { return fData.size(); }
    // The frame's data bytes (without header, group byte and length indicator).
    const QByteArray &Data() const { return fData; }
    bool Parsable() const { return fParsable; }
    quint8 GroupID() const { return fGroupID; }
    void SetGroupID(quint8 Value) { fGroupID = Value; }
    // The data length indicator as read; it is never written.
    quint32 DataLength() const { return fDataLength; }
    // The header as it was last read or written (6 or 10 bytes).
    const QByteArray &Header() const { return fHeader; }

    bool FlagTagAlterPreservation() const;
    bool FlagFileAlterPreservation() const;
    bool FlagReadOnly() const;
    bool FlagCompression() const;
    bool FlagEncryption() const;
    bool FlagGroupingIndentity() const;
    void SetFlagGroupingIndentity(bool Value);
    bool FlagUnsynchronisation() const;
    bool FlagDataLengthIndicator() const;
    bool FlagUnknownStatus() const;
    bool FlagUnknownEncoding() const;

    bool AlwaysWriteUnicode() const { return fAlwaysWriteUnicode; }
    void SetAlwaysWriteUnicode(bool Value) { fAlwaysWriteUnicode = Value; }
    bool AutoCorrectCodepage() const { return fAutoCorrectCodepage; }
    void SetAutoCorrectCodepage(bool Value) { fAutoCorrectCodepage = Value; }
    const TCodePage &CharCode() const { return fCharCode; }
    void SetCharCode(const TCodePage &Value) { fCharCode = Value; }

private:
    enum TFlag
    {
        flTagAlter,
        flFileAlter,
        flReadOnly,
        flUnknownStatus,
        flCompression,
        flEncryption,
        flGrouping,
        flUnsynchronisation,
        flDataLength,
        flUnknownFormat
    };
    bool TestFlag(TFlag Flag) const;
    void ChangeFlag(TFlag Flag, bool Value);
    quint32 SizeField() const;
    void SetSizeField(quint32 Size);
    QByteArray ReadBody(QIODevice &aStream, quint32 Size) const;
    void WriteBody(QIODevice &aStream, const QByteArray &Body);
    void ContentChanged();
    QString Decode(quint8 Encoding, qsizetype From, qsizetype To) const;
    QString DecodeSingleByte(const QByteArray &Bytes) const;
    qsizetype FindTerminator(quint8 Encoding, qsizetype From) const;
    QByteArray PictureHead(const QByteArray &Mime, quint8 PicType) const;

    quint8 fVersion;
    QByteArray fIDString;
    QByteArray fHeader;
    QByteArray fData;
    quint8 fGroupID = 0;
    quint32 fDataLength = 0;
    bool fAlwaysWriteUnicode = false;
    bool fAutoCorrectCodepage = false;
    TCodePage fCharCode;
    bool fParsable = true;
};
