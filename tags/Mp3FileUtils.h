#pragma once
// The ID3 tags of MP3 files and what their classes share: the genre list, the
// result codes of every read, write and remove, the text of the last caught
// error, and the check that turns a failed result into an error. The ID3v1
// tag is the 128-byte block at the end of the file.
#include "tags/ID3v2Frames.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <exception>

enum class TMP3Error
{
    MP3ERR_None,
    MP3ERR_NoFile,
    MP3ERR_FOpenCrt,
    MP3ERR_FOpenR,
    MP3ERR_FOpenRW,
    MP3ERR_FOpenW,
    MP3ERR_SRead,
    MP3ERR_SWrite,
    ID3ERR_Cache,
    ID3ERR_NoTag,
    ID3ERR_Invalid_Header,
    ID3ERR_Compression,
    ID3ERR_Unclassified,
    MPEGERR_NoFrame
};

// The ID3v1 genres, numbers 0 to 125 (two names keep their historic spelling).
const QStringList &ID3Genres();
inline constexpr int ID3GenreCount = 126;
// The number of a genre name without regard to case, -1 when not in the list.
int ID3GenreIndex(const QString &Genre);
// The name of a genre number, empty outside 0 to 125.
QString ID3GenreName(int Index);

// The message of the last error an ID3 operation caught. Each thread keeps its
// own: media information is read on worker threads while the main thread may
// save tags, and the text is checked on the thread whose operation failed.
QString Mp3LastErrorText();
void SetMp3LastErrorText(const QString &Text);
// Raises Exception with the last error text when Result is a failure and the
// text is not empty; a failure without a stored text passes silently.
void CheckMp3Error(TMP3Error Result);

QString Mp3ErrorText(const std::exception &Error);
// Runs a stream operation; an error it raises is stored as the last error
// text and answered with ID3ERR_Unclassified.
template <typename TOperation> TMP3Error Mp3Guarded(TOperation Operation)
{
    try {
        return Operation();
    } catch (const std::exception &error) {
        SetMp3LastErrorText(Mp3ErrorText(error));
    }
    return TMP3Error::ID3ERR_Unclassified;
}
// A file ends at Size, a memory buffer takes that size; other devices raise.
void CutMp3Stream(QIODevice &Stream, qint64 Size);

class TID3v1Tag
{
public:
    TID3v1Tag();

    // Text fields zero-filled, track 0, genre 0, version 0, no block.
    void Clear();

    // None of these raise: a failure is the result, with the last error text
    // stored where the cause was an error.
    TMP3Error ReadFromStream(QIODevice &Stream);
    TMP3Error WriteToStream(QIODevice &Stream);
    // Cuts the block off: a file ends before it, a QBuffer's data shrinks.
    TMP3Error RemoveFromStream(QIODevice &Stream);
    TMP3Error ReadFromFile(const QString &Filename);
    TMP3Error WriteToFile(const QString &Filename);
    TMP3Error RemoveFromFile(const QString &Filename);

    QString Title() const { return GetField(FTitle); }
    void SetTitle(const QString &Value) { SetField(FTitle, Value); }
    QString Artist() const { return GetField(FArtist); }
    void SetArtist(const QString &Value) { SetField(FArtist, Value); }
    QString Album() const { return GetField(FAlbum); }
    void SetAlbum(const QString &Value) { SetField(FAlbum, Value); }
    QString Comment() const { return GetField(FComment); }
    void SetComment(const QString &Value) { SetField(FComment, Value); }
    // The four stored characters as they are; setting keeps at most four.
    QString Year() const;
    void SetYear(const QString &Value);
    // The genre's name; a name not in the list is stored as 255 (none).
    QString Genre() const;
    void SetGenre(const QString &Value);
    // The decimal track number, "0" for none; setting keeps the low 8 bits.
    QString Track() const;
    void SetTrack(const QString &Value);
    bool Exists() const { return FExists; }
    // 1 for version 1.1 (with a track number), 0 for version 1.0.
    quint8 Version() const { return FVersion; }
    bool AutoCorrectCodepage() const { return fAutoCorrectCodepage; }
    void SetAutoCorrectCodepage(bool Value) { fAutoCorrectCodepage = Value; }
    const TCodePage &CharCode() const { return FCharCode; }
    void SetCharCode(const TCodePage &Value) { FCharCode = Value; }

private:
    QString GetField(const QByteArray &Field) const;
    void SetField(QByteArray &Field, const QString &Value) const;
    QByteArray Block() const;

    QByteArray FTitle, FArtist, FAlbum, FComment, FYear;
    quint8 FTrack = 0;
    quint8 FGenre = 0;
    bool FExists = false;
    quint8 FVersion = 0;
    bool fAutoCorrectCodepage = false;
    TCodePage FCharCode;
};
