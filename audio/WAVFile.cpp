#include "audio/WAVFile.h"

#include "audio/HeaderBytes.h"

#include <QFile>

#include <optional>

using namespace headerbytes;

void WAVRecord::Read(const QByteArray &Bytes)
{
    RIFFHeader = Bytes.mid(0, 4);
    FileSize = LE32(Bytes, 4);
    WAVEHeader = Bytes.mid(8, 4);
    FormatHeader = Bytes.mid(12, 4);
    FormatSize = LE32(Bytes, 16);
    FormatCode = LE16(Bytes, 20);
    ChannelNumber = LE16(Bytes, 22);
    SampleRate = LE32(Bytes, 24);
    BytesPerSecond = LE32(Bytes, 28);
    BytesPerSample = LE16(Bytes, 32);
    BitsPerSample = LE16(Bytes, 34);
    DataHeader = Bytes.mid(36, 4);
    DataSize = LE32(Bytes, 40);
}

void TWAVFile::ResetData()
{
    FWAVData = WAVRecord();
    FValid = false;
    FChannelModeID = 0;
    FSampleRate = 0;
    FBitsPerSample = 0;
    FFileSize = 0;
    FDataSize = 0;
}

bool TWAVFile::ReadFromFile(const QString &FileName)
{
    ResetData();
    return ReadFile(FileName, FLastError, [this](QIODevice &File) { return ReadFromDevice(File); });
}

namespace {

// Enough for the tag lists and editor chunks that writers put between the
// format and the sound, few enough that a damaged file is given up quickly.
constexpr int MaxChunksBeforeData = 64;

// The size of the "data" chunk among the chunks from Position on; none when
// the file ends or holds too many chunks before it.
std::optional<qint64> FindDataChunk(QIODevice &Device, qint64 Position)
{
    for (int i = 0; i < MaxChunksBeforeData; ++i) {
        const QByteArray Head = ReadAt(Device, Position, 8);
        if (Head.size() < 8)
            return std::nullopt;
        const quint32 Size = LE32(Head, 4);
        if (Head.startsWith("data"))
            return qint64(Size);
        // Chunks start on even offsets.
        Position += 8 + qint64(Size) + (Size & 1);
    }
    return std::nullopt;
}

} // namespace

bool TWAVFile::ReadFromDevice(QIODevice &Device)
{
    ResetData();
    const QByteArray Bytes = ReadAt(Device, 0, WAVRecord::Size);
    if (Bytes.size() < WAVRecord::Size) {
        FLastError = QStringLiteral("The file is shorter than a WAV header");
        return false;
    }
    FWAVData.Read(Bytes);
    const WAVRecord &W = FWAVData;
    if (!IsPcmFormat())
        return true;
    // Most writers put other chunks (a tag list, broadcast details) between
    // the format and the sound; the data chunk then says how much sound.
    std::optional<qint64> DataBehindChunks;
    if (!DataFollowsFormat()) {
        DataBehindChunks = FindDataChunk(Device, 20 + qint64(W.FormatSize));
        if (!DataBehindChunks)
            return true;
    }
    FValid = true;
    FChannelModeID = quint8(W.ChannelNumber);
    FSampleRate = W.SampleRate;
    FBitsPerSample = W.BitsPerSample;
    FFileSize = qint64(W.FileSize) + 8;
    if (DataBehindChunks)
        FDataSize = *DataBehindChunks;
    else
        FDataSize = W.FormatSize == 16 && W.DataHeader != "PAD " ? qint64(W.DataSize) : FFileSize;
    return true;
}

// PCM of one or two channels. A rate or sample size of 0 makes no sound and
// would divide the duration by zero.
bool TWAVFile::IsPcmFormat() const
{
    const WAVRecord &W = FWAVData;
    return W.RIFFHeader == "RIFF" && W.WAVEHeader == "WAVE" && W.FormatHeader == "fmt " &&
           (W.FormatSize == 16 || W.FormatSize == 18) && W.FormatCode == 1 &&
           (W.ChannelNumber == 1 || W.ChannelNumber == 2) && W.SampleRate > 0 &&
           W.BitsPerSample > 0;
}

// The data chunk right after the format, or after a padding chunk, or two
// bytes later behind an 18-byte format.
bool TWAVFile::DataFollowsFormat() const
{
    const WAVRecord &W = FWAVData;
    return W.DataHeader == "data" || W.DataHeader == "PAD " || W.DataHeader.mid(2, 2) == "da";
}

QString TWAVFile::ChannelMode() const
{
    return ChannelModeText(FChannelModeID);
}

// The 44 bytes of a header are taken off the data size, whatever the data
// chunk says.
double TWAVFile::Duration() const
{
    if (!FValid)
        return 0;
    return qMax(0.0, double(FDataSize - 44) / FSampleRate / FBitsPerSample / FChannelModeID * 8);
}

qint64 TWAVFile::GetBitRate() const
{
    return qint64(FSampleRate) * FBitsPerSample * FChannelModeID;
}
