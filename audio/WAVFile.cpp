#include "audio/WAVFile.h"

#include "audio/HeaderBytes.h"

#include <QFile>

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

bool TWAVFile::ReadFromDevice(QIODevice &Device)
{
    ResetData();
    const QByteArray Bytes = ReadAt(Device, 0, WAVRecord::Size);
    if (Bytes.size() < WAVRecord::Size) {
        FLastError = QStringLiteral("The file is shorter than a WAV header");
        return false;
    }
    FWAVData.Read(Bytes);
    if (!IsValidHeader())
        return true;
    const WAVRecord &W = FWAVData;
    FValid = true;
    FChannelModeID = quint8(W.ChannelNumber);
    FSampleRate = W.SampleRate;
    FBitsPerSample = W.BitsPerSample;
    FFileSize = qint64(W.FileSize) + 8;
    FDataSize = W.FormatSize == 16 && W.DataHeader != "PAD " ? qint64(W.DataSize) : FFileSize;
    return true;
}

// PCM with the data chunk right after the format, or after a padding chunk,
// or two bytes later behind an 18-byte format. A rate or sample size of 0
// makes no sound and would divide the duration by zero.
bool TWAVFile::IsValidHeader() const
{
    const WAVRecord &W = FWAVData;
    const bool DataFollows =
        W.DataHeader == "data" || W.DataHeader == "PAD " || W.DataHeader.mid(2, 2) == "da";
    return W.RIFFHeader == "RIFF" && W.WAVEHeader == "WAVE" && W.FormatHeader == "fmt " &&
           (W.FormatSize == 16 || W.FormatSize == 18) && W.FormatCode == 1 && DataFollows &&
           (W.ChannelNumber == 1 || W.ChannelNumber == 2) && W.SampleRate > 0 &&
           W.BitsPerSample > 0;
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
