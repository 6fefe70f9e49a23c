#pragma once
// Technical data of an MPEG audio file (MPEG 1, 2 and 2.5, layers I to III)
// read from its frame headers without decoding: bit rate, sample rate,
// channel mode, duration and the encoder that made it. The frame header, the
// bit-rate and the sample-rate tables are those of ISO/IEC 11172-3 and
// 13818-3; variable-bit-rate files are measured by their Xing or VBRI header.
#include "audio/ID3v1.h"
#include "audio/ID3v2.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

// The first frame header found.
struct FrameData
{
    bool Found = false;
    // Byte offset of the frame in the buffer that was searched.
    quint32 Position = 0;
    // Frame length in bytes.
    quint16 Size = 0;
    // The six bytes after the header are zero.
    bool Xing = false;
    QByteArray Data;
    // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1.
    quint8 VersionID = 1;
    // 1 layer III, 2 layer II, 3 layer I.
    quint8 LayerID = 0;
    // The frame is protected by a CRC (its protection bit is 0).
    bool ProtectionBit = false;
    quint8 BitRateID = 0;
    quint8 SampleRateID = 3;
    bool PaddingBit = false;
    bool PrivateBit = false;
    quint8 ModeID = 4;
    quint8 ModeExtensionID = 4;
    bool CopyrightBit = false;
    bool OriginalBit = false;
    quint8 EmphasisID = 2;
};

// The Xing or VBRI header of a variable-bit-rate file.
struct VBRData
{
    bool Found = false;
    QByteArray ID;
    quint32 Frames = 0;
    quint32 Bytes = 0;
    quint8 Scale = 0;
    QByteArray VendorID;
};

class TMPEGaudio
{
public:
    // The buffer searched for a frame: twice the largest frame.
    static constexpr int MaxMPEGFrameLength = 1729;
    static constexpr int SearchBufferSize = 2 * MaxMPEGFrameLength;

    enum TEncoderID
    {
        MPEG_ENCODER_UNKNOWN,
        MPEG_ENCODER_XING,
        MPEG_ENCODER_FHG,
        MPEG_ENCODER_LAME,
        MPEG_ENCODER_BLADE,
        MPEG_ENCODER_GOGO,
        MPEG_ENCODER_SHINE,
        MPEG_ENCODER_QDESIGN
    };

    TMPEGaudio();
    ~TMPEGaudio();
    TMPEGaudio(const TMPEGaudio &) = delete;
    TMPEGaudio &operator=(const TMPEGaudio &) = delete;

    // True when the file could be read, also when it holds no frame.
    bool ReadFromFile(const QString &FileName);
    bool ReadFromDevice(QIODevice &Device);

    qint64 FileLength() const { return FFileLength; }
    const FrameData &Frame() const { return FFrame; }
    const VBRData &VBR() const { return FVBR; }
    TID3v1 &ID3v1() { return *FID3v1; }
    TID3v2 &ID3v2() { return *FID3v2; }
    const TID3v1 &ID3v1() const { return *FID3v1; }
    const TID3v2 &ID3v2() const { return *FID3v2; }
    // The encoder text found near the end of the file ("LAME3.99", "GOGO").
    QByteArray VendorID() const { return FVendorID; }

    QString Version() const;
    QString Layer() const;
    QString ChannelMode() const;
    QString Emphasis() const;
    int SampleRate() const;
    // kbit/s; the mean over the file when a Xing or VBRI header tells it.
    int BitRate() const;
    qint64 Frames() const;
    // Seconds.
    double Duration() const;
    int EncoderID() const;
    QString Encoder() const;
    bool Valid() const;
    QString LastError() const { return FLastError; }

private:
    qint64 FFileLength = 0;
    QByteArray FVendorID;
    VBRData FVBR;
    FrameData FFrame;
    std::unique_ptr<TID3v1> FID3v1;
    std::unique_ptr<TID3v2> FID3v2;
    QString FLastError;

    void ResetData();
    void FindFrame(const QByteArray &Buffer);
    void FindVendorID(const QByteArray &Buffer);
    int Coefficient() const;
    int Padding() const;
    int TableBitRate() const;
    qint64 AudioLength() const;
    int GuessEncoderID() const;
};
