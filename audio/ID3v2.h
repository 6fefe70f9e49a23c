#pragma once
// The ID3v2 tag at the start of an MPEG audio file, as the header readers
// need it: its size (the audio data starts after it) and a few text frames.
// The program's tag editor lives in tags/.
#include <QByteArray>
#include <QHash>
#include <QString>

class QIODevice;

class TID3v2
{
public:
    static constexpr int HeaderSize = 10;

    TID3v2() { ResetData(); }

    void ResetData();

    // The size of the tag whose 10-byte header is Header, footer included;
    // 0 without a tag or when the tag would end past FileLength.
    static qint64 TagSizeOf(const QByteArray &Header, qint64 FileLength);

    // True when the file could be read (also when it holds no tag).
    bool ReadFromFile(const QString &FileName);
    bool ReadFromDevice(QIODevice &Device);
    // Writes a version 3 tag of the twelve texts of this reader. Every other
    // frame of an old tag is dropped.
    bool SaveToFile(const QString &FileName);
    // Removes the tag, keeping the audio after it.
    bool RemoveFromFile(const QString &FileName);

    bool Exists() const { return FExists; }
    quint8 VersionID() const { return FVersionID; }
    // The whole tag in bytes, header and footer included.
    qint64 Size() const { return FSize; }
    QString Title() const { return FTitle; }
    QString Artist() const { return FArtist; }
    QString Album() const { return FAlbum; }
    quint16 Track() const { return FTrack; }
    QString Year() const { return FYear; }
    QString Genre() const { return FGenre; }
    QString Comment() const { return FComment; }
    QString Composer() const { return FComposer; }
    QString Encoder() const { return FEncoder; }
    QString Copyright() const { return FCopyright; }
    QString Language() const { return FLanguage; }
    QString Link() const { return FLink; }
    QString LastError() const { return FLastError; }

    void SetTitle(const QString &Value) { FTitle = Value.trimmed(); }
    void SetArtist(const QString &Value) { FArtist = Value.trimmed(); }
    void SetAlbum(const QString &Value) { FAlbum = Value.trimmed(); }
    void SetTrack(quint16 Value) { FTrack = Value; }
    void SetYear(const QString &Value) { FYear = Value.trimmed(); }
    void SetGenre(const QString &Value) { FGenre = Value.trimmed(); }
    void SetComment(const QString &Value) { FComment = Value.trimmed(); }
    void SetComposer(const QString &Value) { FComposer = Value.trimmed(); }
    void SetEncoder(const QString &Value) { FEncoder = Value.trimmed(); }
    void SetCopyright(const QString &Value) { FCopyright = Value.trimmed(); }
    void SetLanguage(const QString &Value) { FLanguage = Value.trimmed(); }
    void SetLink(const QString &Value) { FLink = Value.trimmed(); }

    // The tag of the current texts, padded with zeros to PaddedSize when that
    // is larger.
    QByteArray ToBytes(qint64 PaddedSize) const;

private:
    bool FExists = false;
    quint8 FVersionID = 0;
    qint64 FSize = 0;
    QString FTitle, FArtist, FAlbum, FYear, FGenre, FComment, FComposer, FEncoder, FCopyright,
        FLanguage, FLink;
    quint16 FTrack = 0;
    QString FLastError;

    // The first text of each frame ID read, by ID.
    using TFrameTexts = QHash<QByteArray, QString>;
    TFrameTexts ReadFrames(QIODevice &Device, qint64 FramesEnd) const;
    void TakeFrames(const TFrameTexts &Frames);
    bool Rewrite(const QString &FileName, const QByteArray &NewTag, qint64 AudioStart);
};
