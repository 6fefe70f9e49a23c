#pragma once
// The 128-byte ID3v1 tag at the end of an MPEG audio file, as the header
// reader needs it: whether it is there (so that the audio data ends before
// it) and its texts. The program's tag editor lives in tags/.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

class TID3v1
{
public:
    static constexpr int TagSize = 128;
    static constexpr quint8 NoGenre = 255;

    TID3v1() { ResetData(); }

    void ResetData();

    // Reads the last 128 bytes of the file; true when they could be read
    // (also when they hold no tag). False for a file that cannot be opened.
    bool ReadFromFile(const QString &FileName);
    bool ReadFromDevice(QIODevice &Device);
    // Writes the tag over an existing one, or appends it.
    bool SaveToFile(const QString &FileName);
    // Cuts an existing tag off the file.
    bool RemoveFromFile(const QString &FileName);

    bool Exists() const { return FExists; }
    // 1 for ID3v1.0, 2 for ID3v1.1 (with a track number).
    quint8 VersionID() const { return FVersionID; }
    QString Title() const { return FTitle; }
    QString Artist() const { return FArtist; }
    QString Album() const { return FAlbum; }
    QString Year() const { return FYear; }
    QString Comment() const { return FComment; }
    quint8 Track() const { return FTrack; }
    quint8 GenreID() const { return FGenreID; }
    // The genre name of GenreID; empty for an ID outside the list.
    QString Genre() const;
    QString LastError() const { return FLastError; }

    void SetTitle(const QString &Value);
    void SetArtist(const QString &Value);
    void SetAlbum(const QString &Value);
    void SetYear(const QString &Value);
    void SetComment(const QString &Value);
    void SetTrack(quint8 Value) { FTrack = Value; }
    void SetGenreID(quint8 Value) { FGenreID = Value; }

    // The 148 genre names of ID3v1 with the Winamp extensions.
    static const QStringList &Genres();
    // The 128 bytes of the tag for the current values.
    QByteArray ToBytes() const;

private:
    bool FExists = false;
    quint8 FVersionID = 1;
    QString FTitle, FArtist, FAlbum, FYear, FComment;
    quint8 FTrack = 0;
    quint8 FGenreID = NoGenre;
    QString FLastError;

    void ReadTag(const QByteArray &Tag);
};
