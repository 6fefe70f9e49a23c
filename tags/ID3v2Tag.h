/*
 * Holds one tag in memory and offers it in two ways: as plain values, picked by frame kind and,
 * where several can coexist, by language, description or e-mail; and as frame pointers for work on
 * single frames. Named accessors such as Title() forward to the general ones, with "*" or an empty
 * description filled in. The usual order is to read, change values and write. Version and frame
 * settings affect how later frames are created, so they belong before the edits.
 */
#pragma once
// The ID3v2 tag at the start of an MP3 file: its header and frames, the
// editor's values as frames of the tag's own version (2.2, 2.3 or 2.4), and
// writing the tag back in place when the old tag leaves room, otherwise by
// building the whole new file beside the old one and renaming it over it.
#include "tags/ID3v2Frames.h"
#include "tags/Mp3FileUtils.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <memory>
#include <vector>

// The leading 2 of the format name is not stored: the default 3 and 0 stand for ID3v2.3.0.
struct TID3Version
{
    // Reading accepts 2, 3 and 4. The number decides the length of frame identifiers (three
    // letters in 2.2, four later) and which header flags exist.
    quint8 Major = 3;
    quint8 Minor = 0;
};

// The e-mail of the rating and play-counter frame the wildcard "*" creates.
inline constexpr char ID3DefaultRatingEMail[] = "tallyvox@localhost";

using TID3v2FrameList = std::vector<TID3v2Frame *>;
using TFrameIDList = std::vector<TFrameIDs>;

// The tag owns its frames. Pointers from the lists or AddFrame() are borrowed and end with the
// frame, with Clear() or with the next read.
class TID3v2Tag
{
public:
    TID3v2Tag();
    // Frames holds unique_ptrs, so a copy could not share them, and borrowed pointers would still
    // refer to the first tag. Pass the tag by reference.
    TID3v2Tag(const TID3v2Tag &) = delete;
    TID3v2Tag &operator=(const TID3v2Tag &) = delete;

    // Version 3.0, sizes 0, no tag, padding allowed, header flags false, no frames.
    void Clear();

    // None of these raise: a failure is the result, with the last error text
    // stored where the cause was an error. A stream is the whole audio file.
    TMP3Error ReadFromStream(QIODevice &Stream);
    TMP3Error WriteToStream(QIODevice &Stream);
    TMP3Error RemoveFromStream(QIODevice &Stream);
    // Filename() changes only if the file exists, but then even when opening it fails.
    TMP3Error ReadFromFile(const QString &Filename);
    // A rewrite builds the new file beside the original and renames it over
    // it: on any failure the original stays byte for byte as it was.
    TMP3Error WriteToFile(const QString &Filename);
    TMP3Error RemoveFromFile(const QString &Filename);

    // Gives an empty string if the frame is missing. Of several frames with the same identifier,
    // the first is used.
    QString GetText(TFrameIDs FrameID) const;
    void SetText(TFrameIDs FrameID, const QString &Value);
    QByteArray GetURL(TFrameIDs FrameID) const;
    void SetURL(TFrameIDs FrameID, const QByteArray &Value);
    // A comment with language "eng" and description "mood" is found by ("*", "*") and ("eng",
    // "mood"), but not by ("*", ""), because an empty description has to match exactly.
    QString GetExtendedComment(const QByteArray &Language, const QString &Description) const;
    void SetExtendedComment(const QByteArray &Language, const QString &Description,
                            const QString &Value);
    QString GetLyrics(const QByteArray &Language, const QString &Description) const;
    void SetLyrics(const QByteArray &Language, const QString &Description, const QString &Value);
    // Copies the first matching picture into Stream; answers its MIME type.
    QByteArray GetPicture(QIODevice &Stream, const QString &Description) const;
    // Stream null: the matching picture is deleted.
    void SetPicture(const QByteArray &MimeTyp, quint8 PicType, const QString &Description,
                    QIODevice *Stream);
    QByteArray GetUserDefinedURL(const QString &Description) const;
    void SetUserDefinedURL(const QString &Description, const QByteArray &Value);
    // The e-mail selects the frame and "*" takes the first one. Without a match the answer is 0,
    // the same as for a rating of 0.
    quint8 GetRating(const QByteArray &aEMail) const;
    void SetRating(const QByteArray &aEMail, quint8 Value);
    quint32 GetPersonalPlayCounter(const QByteArray &aEMail) const;
    void SetPersonalPlayCounter(const QByteArray &aEMail, quint32 Value);

    QString Title() const { return GetText(TFrameIDs::IDv2_TITEL); }
    void SetTitle(const QString &V) { SetText(TFrameIDs::IDv2_TITEL, V); }
    QString Artist() const { return GetText(TFrameIDs::IDv2_ARTIST); }
    void SetArtist(const QString &V) { SetText(TFrameIDs::IDv2_ARTIST, V); }
    QString Album() const { return GetText(TFrameIDs::IDv2_ALBUM); }
    void SetAlbum(const QString &V) { SetText(TFrameIDs::IDv2_ALBUM, V); }
    // Answers the name for a stored genre number, so it can differ from the raw text of the frame.
    QString Genre() const;
    void SetGenre(const QString &Value);
    QString Year() const { return GetText(TFrameIDs::IDv2_YEAR); }
    // Numbers from 1 to 9999 are stored with leading zeros where needed. Other input does not end
    // up in the frame.
    void SetYear(const QString &Value);
    QString Track() const { return GetText(TFrameIDs::IDv2_TRACK); }
    void SetTrack(const QString &V) { SetText(TFrameIDs::IDv2_TRACK, V); }
    // Any language will do, but only a comment without a description is shown. Those with one need
    // GetExtendedComment().
    QString Comment() const { return GetExtendedComment("*", QString()); }
    void SetComment(const QString &V) { SetExtendedComment("*", QString(), V); }
    QString Lyrics() const { return GetLyrics("*", QString()); }
    void SetLyrics(const QString &V) { SetLyrics("*", QString(), V); }
    QString Composer() const { return GetText(TFrameIDs::IDv2_COMPOSER); }
    void SetComposer(const QString &V) { SetText(TFrameIDs::IDv2_COMPOSER, V); }
    QString OriginalArtist() const { return GetText(TFrameIDs::IDv2_ORIGINALARTIST); }
    void SetOriginalArtist(const QString &V) { SetText(TFrameIDs::IDv2_ORIGINALARTIST, V); }
    QString Copyright() const { return GetText(TFrameIDs::IDv2_COPYRIGHT); }
    void SetCopyright(const QString &V) { SetText(TFrameIDs::IDv2_COPYRIGHT, V); }
    QString Encoder() const { return GetText(TFrameIDs::IDv2_ENCODEDBY); }
    void SetEncoder(const QString &V) { SetText(TFrameIDs::IDv2_ENCODEDBY, V); }
    QString Language() const { return GetText(TFrameIDs::IDv2_LANGUAGES); }
    void SetLanguage(const QString &V) { SetText(TFrameIDs::IDv2_LANGUAGES, V); }
    QString SoftwareSettings() const { return GetText(TFrameIDs::IDv2_SOFTWARESETTINGS); }
    void SetSoftwareSettings(const QString &V) { SetText(TFrameIDs::IDv2_SOFTWARESETTINGS, V); }
    QString Mediatype() const { return GetText(TFrameIDs::IDv2_MEDIATYPE); }
    void SetMediatype(const QString &V) { SetText(TFrameIDs::IDv2_MEDIATYPE, V); }
    QString id3Length() const { return GetText(TFrameIDs::IDv2_LENGTH); }
    void Setid3Length(const QString &V) { SetText(TFrameIDs::IDv2_LENGTH, V); }
    QString Publisher() const { return GetText(TFrameIDs::IDv2_PUBLISHER); }
    void SetPublisher(const QString &V) { SetText(TFrameIDs::IDv2_PUBLISHER, V); }
    QString OriginalFilename() const { return GetText(TFrameIDs::IDv2_ORIGINALFILENAME); }
    void SetOriginalFilename(const QString &V) { SetText(TFrameIDs::IDv2_ORIGINALFILENAME, V); }
    QString OriginalLyricist() const { return GetText(TFrameIDs::IDv2_ORIGINALLYRICIST); }
    void SetOriginalLyricist(const QString &V) { SetText(TFrameIDs::IDv2_ORIGINALLYRICIST, V); }
    QString OriginalReleaseYear() const { return GetText(TFrameIDs::IDv2_ORIGINALRELEASEYEAR); }
    void SetOriginalReleaseYear(const QString &V)
    {
        SetText(TFrameIDs::IDv2_ORIGINALRELEASEYEAR, V);
    }
    QString OriginalAlbumTitel() const { return GetText(TFrameIDs::IDv2_ORIGINALALBUMTITEL); }
    void SetOriginalAlbumTitel(const QString &V) { SetText(TFrameIDs::IDv2_ORIGINALALBUMTITEL, V); }
    // The user-defined URL without description, in the system's ANSI code page.
    QString Link() const;
    void SetLink(const QString &Value);
    quint8 Rating() const { return GetRating("*"); }
    // Without a rating frame, a V above 0 creates one under ID3DefaultRatingEMail. An existing
    // frame keeps its own e-mail.
    void SetRating(quint8 V) { SetRating("*", V); }
    quint32 PlayCounter() const { return GetPersonalPlayCounter("*"); }
    void SetPlayCounter(quint32 V) { SetPersonalPlayCounter("*", V); }
    // The fade text lives in the original-artist frame ("TOPE", "TOA" in 2.2).
    QString Fade() const { return OriginalArtist(); }
    // Overwrites the original artist, since both are one value: after setting both, the later call
    // counts.
    void SetFade(const QString &V) { SetOriginalArtist(V); }
    QString Lyricist() const { return GetText(TFrameIDs::IDv2_LYRICIST); }
    void SetLyricist(const QString &V) { SetText(TFrameIDs::IDv2_LYRICIST, V); }

    const TCodePage &CharCode() const { return fCharCode; }
    void SetCharCode(const TCodePage &Value);
    bool AutoCorrectCodepage() const { return fAutoCorrectCodepage; }
    void SetAutoCorrectCodepage(bool Value);
    bool AlwaysWriteUnicode() const { return fAlwaysWriteUnicode; }
    // Frames receive this when they are read or appended, so set it before those calls.
    void SetAlwaysWriteUnicode(bool Value) { fAlwaysWriteUnicode = Value; }

    // Becomes true as soon as a header of major version 2 to 4 is found, so it can be true
    // although the read returned an error.
    bool Exists() const { return fExists; }
    TID3Version Version() const { return fVersion; }
    // Converts no frame. Later lookups and new frames use the identifiers of the new version, so a
    // "TOA" frame from a 2.2 tag is not found as "TOPE" after a change to 3.
    void SetVersion(TID3Version Value) { fVersion = Value; }
    // After a read this is the size the header declares, with header and footer included. In a
    // cut-off file it exceeds the bytes that are there.
    quint32 TagSize() const { return fTagSize; }
    quint32 DataSize() const { return fDataSize; }
    // After a read, the bytes from the first position in the body where no frame identifier stands
    // up to its end.
    quint32 PaddingSize() const { return fPaddingSize; }
    bool UsePadding() const { return fUsePadding; }
    void SetUsePadding(bool Value) { fUsePadding = Value; }
    bool UseClusteredPadding() const { return fUseClusteredPadding; }
    void SetUseClusteredPadding(bool Value) { fUseClusteredPadding = Value; }
    bool FlgUnsynch() const { return fFlgUnsynch; }
    // The one header flag with a setter; the others report what reading found.
    void SetFlgUnsynch(bool Value) { fFlgUnsynch = Value; }
    bool FlgCompression() const { return fFlgCompression; }
    bool FlgExtended() const { return fFlgExtended; }
    bool FlgExperimental() const { return fFlgExperimental; }
    bool FlgFooterPresent() const { return fFlgFooterPresent; }
    bool FlgUnknown() const { return fFlgUnknown; }
    const QString &Filename() const { return fFilename; }

    // Each list is a snapshot in tag order: frames added later are missing from it, and a deleted
    // frame leaves a dangling pointer.
    TID3v2FrameList GetAllFrames() const;
    TID3v2FrameList GetAllTextFrames() const;
    TID3v2FrameList GetAllCommentFrames() const;
    TID3v2FrameList GetAllLyricFrames() const;
    TID3v2FrameList GetAllUserDefinedURLFrames() const;
    TID3v2FrameList GetAllPictureFrames() const;
    TID3v2FrameList GetAllPopularimeterFrames() const;
    TID3v2FrameList GetAllURLFrames() const;
    // Depends on version and content: a kind is offered if the version has an identifier for it
    // and the tag holds no such frame yet.
    TFrameIDList GetAllowedTextFrames() const;
    TFrameIDList GetAllowedURLFrames() const;
    // The ValidNew methods run the same search as the getters and answer true if nothing matches.
    // Ask before AddFrame(), which accepts duplicates.
    bool ValidNewCommentFrame(const QByteArray &Language, const QString &Description) const;
    bool ValidNewLyricFrame(const QByteArray &Language, const QString &Description) const;
    bool ValidNewPictureFrame(const QString &Description) const;
    bool ValidNewUserDefUrlFrame(const QString &Description) const;
    bool ValidNewPopularimeterFrame(const QByteArray &EMail) const;
    TID3v2Frame *AddFrame(TFrameIDs aID);
    void DeleteFrame(TID3v2Frame *aFrame);

private:
    // Declared only, which is enough because the methods below take it by reference.
    struct TWritePlan;

    // Has to run before ReadFrames(), which depends on the version and the extended-header flag
    // set here.
    TMP3Error ReadHeader(QIODevice &Stream);
    TMP3Error ReadFrames(const QByteArray &Body);
    QByteArray TagBytes();
    TMP3Error PlanWrite(QIODevice &Stream, TWritePlan &Plan);
    TMP3Error RewriteFile(QFile &Original, const TWritePlan &Plan);
    qint64 ClusterSize() const;
    QByteArray Identifier(TFrameIDs ID) const;
    // Const, yet the frame can be changed through the result: getters and setters share the same
    // searches.
    TID3v2Frame *FindFrame(const QByteArray &Identifier) const;
    TID3v2FrameList FramesOf(TFrameIDs ID) const;
    TID3v2Frame *AppendFrame(const QByteArray &Identifier);
    TID3v2Frame *FindCommentLike(TFrameIDs ID, const QByteArray &Language,
                                 const QString &Description) const;
    void SetCommentLike(TFrameIDs ID, const QByteArray &Language, const QString &Description,
                        const QString &Value);
    TID3v2Frame *FindPopularimeter(const QByteArray &EMail) const;
    TID3v2Frame *FindPicture(const QString &Description) const;
    TID3v2Frame *FindUserDefinedURL(const QString &Description) const;

    // Keeps the order of the file, with new frames at the end. The unique_ptrs keep each frame at
    // its address while the vector grows or closes a gap.
    std::vector<std::unique_ptr<TID3v2Frame>> Frames;
    bool fExists = false;
    TID3Version fVersion;
    bool fFlgUnsynch = false;
    // Set for 2.2 only, and reading then ends before the body.
    bool fFlgCompression = false;
    // Makes ReadFrames() skip the extended header before it looks for the first frame.
    bool fFlgExtended = false;
    bool fFlgExperimental = false;
    bool fFlgFooterPresent = false;
    // Tells of header bits the version does not define; reading goes on regardless.
    bool fFlgUnknown = false;
    // The size field holds 28 bits, so the largest sum while reading, 268435455 + 20, fits.
    quint32 fTagSize = 0;
    quint32 fDataSize = 0;
    quint32 fPaddingSize = 0;
    bool fUsePadding = false;
    bool fUseClusteredPadding = true;
    // Not reset by Clear(), so it still names the last file after the frames are gone.
    QString fFilename;
    bool fAlwaysWriteUnicode = false;
    bool fAutoCorrectCodepage = false;
    // Like the two flags above, handed to frames as they are created, and kept here so that later
    // frames get the same treatment.
    TCodePage fCharCode;
};
