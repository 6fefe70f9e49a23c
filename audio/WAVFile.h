#pragma once
// The RIFF WAVE header of a PCM file: format, channels, sample rate, bits
// and the size of the sound data.
#include <QByteArray>
#include <QString>

class QIODevice;

// The first 44 bytes of the file.
struct WAVRecord
{
    static constexpr int Size = 44;

    QByteArray RIFFHeader;
    quint32 FileSize = 0;
    QByteArray WAVEHeader;
    QByteArray FormatHeader;
    quint32 FormatSize = 0;
    quint16 FormatCode = 0;
    quint16 ChannelNumber = 0;
    quint32 SampleRate = 0;
    quint32 BytesPerSecond = 0;
    quint16 BytesPerSample = 0;
    quint16 BitsPerSample = 0;
    QByteArray DataHeader;
    quint32 DataSize = 0;

    void Read(const QByteArray &Bytes);
};

class TWAVFile
{
public:
    TWAVFile() = default;

    // True when the first 44 bytes could be read, also for a file that is not
    // a valid WAV (Valid tells).
    bool ReadFromFile(const QString &FileName);
    bool ReadFromDevice(QIODevice &Device);

    bool Valid() const { return FValid; }
    quint8 ChannelModeID() const { return FChannelModeID; }
    QString ChannelMode() const;
    quint32 SampleRate() const { return FSampleRate; }
    quint16 BitsPerSample() const { return FBitsPerSample; }
    // The RIFF size + 8.
    qint64 FileSize() const { return FFileSize; }
    qint64 DataSize() const { return FDataSize; }
    // Seconds; 0 for a file that is not valid.
    double Duration() const;
    // bit/s.
    qint64 GetBitRate() const;
    const WAVRecord &WAVData() const { return FWAVData; }
    QString LastError() const { return FLastError; }

private:
    WAVRecord FWAVData;
    bool FValid = false;
    quint8 FChannelModeID = 0;
    quint32 FSampleRate = 0;
    quint16 FBitsPerSample = 0;
    qint64 FFileSize = 0;
    qint64 FDataSize = 0;
    QString FLastError;

    void ResetData();
    bool IsPcmFormat() const;
    bool DataFollowsFormat() const;
};
