#pragma once
// The header objects of a Windows Media Audio (ASF) file: bit rate, channels,
// sample rate, duration and the texts of its content descriptions. Object
// identifiers are the GUIDs of the Advanced Systems Format; numbers are
// little-endian.
#include <QByteArray>
#include <QString>

class QIODevice;

// The seven texts a WMA file may carry.
struct TagData
{
    QString Title, Artist, Album, Track, Year, Genre, Comment;
};

// What walking the header collects.
struct FileData
{
    qint64 FileSize = 0;
    // bit/s.
    quint32 MaxBitRate = 0;
    quint16 Channels = 0;
    quint32 SampleRate = 0;
    // Bytes per second.
    quint32 ByteRate = 0;
    TagData Tag;
};

class TWMAfile
{
public:
    // Of each text only this many characters are kept.
    static constexpr int MaxTextLength = 250;

    TWMAfile() = default;

    // True when the file could be opened and its header walked; Valid tells
    // whether the values are usable.
    bool ReadFromFile(const QString &FileName);
    bool ReadFromDevice(QIODevice &Device);

    bool Valid() const { return FValid; }
    qint64 FileSize() const { return FFileSize; }
    quint8 ChannelModeID() const { return FChannelModeID; }
    QString ChannelMode() const;
    quint32 SampleRate() const { return FSampleRate; }
    // Seconds.
    double Duration() const { return FDuration; }
    // kbit/s.
    quint32 BitRate() const { return FBitRate; }
    QString Title() const { return FTag.Title; }
    QString Artist() const { return FTag.Artist; }
    QString Album() const { return FTag.Album; }
    QString Track() const { return FTag.Track; }
    QString Year() const { return FTag.Year; }
    QString Genre() const { return FTag.Genre; }
    QString Comment() const { return FTag.Comment; }
    QString LastError() const { return FLastError; }

private:
    bool FValid = false;
    qint64 FFileSize = 0;
    quint8 FChannelModeID = 0;
    quint32 FSampleRate = 0;
    double FDuration = 0;
    quint32 FBitRate = 0;
    TagData FTag;
    QString FLastError;

    void ResetData();
    void TakeData(const FileData &Data);
};
