/*
 * Turns the bytes a source delivers through ReadBuffer into 16-bit samples and frames. ReadFrame
 * builds on ReadData, which reads into FTempBuffer, kept between calls to save allocations.
 */
#include "audio/AudioReader.h"

#include <algorithm>
#include <cstring>

qint64 TAudioReader::ReadBytes(void *Buffer, qint64 Size)
{
    if (!Buffer)
        return 0;
    const qint64 Result = ReadBuffer(Buffer, Size);
    if (FOnReadBytes)
        FOnReadBytes(Buffer, Size);
    return Result;
}

qint64 TAudioReader::ReadData(TWaveDataArray &Data, qint64 Size)
{
    const WAVEFORMATEX Format = WaveFormat();
    // Size counts blocks, the result single samples: 100 blocks of 16-bit stereo are 400 bytes and
    // give 200.
    const qint64 Wanted = std::max<qint64>(Size, 0) * Format.nBlockAlign;
    if (static_cast<qint64>(FTempBuffer.size()) < Wanted)
        FTempBuffer.resize(static_cast<size_t>(Wanted));
    const qint64 Read = Wanted > 0 ? std::min(ReadBuffer(FTempBuffer.data(), Wanted), Wanted) : 0;
    const int SampleBytes = Format.wBitsPerSample / 8;
    const qint64 Count = Read > 0 && SampleBytes > 0 ? Read / SampleBytes : 0;
    Data.resize(static_cast<size_t>(Count));
    const unsigned char *Bytes = FTempBuffer.data();
    for (qint64 I = 0; I < Count; ++I) {
        qint16 Value = 0;
        // Unsigned 8-bit samples are centred on 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        if (Format.wBitsPerSample == 8)
            Value = static_cast<qint16>(Bytes[I] * 256 - 32768);
        else if (Format.wBitsPerSample == 16)
            std::memcpy(&Value, Bytes + I * 2, sizeof(Value));
        Data[static_cast<size_t>(I)] = Value;
    }
    if (FOnReadData)
        FOnReadData(Data, Size);
    return Count;
}

qint64 TAudioReader::ReadFrame(TAudioFrame &Frame, qint64 Size)
{
    TWaveDataArray Data;
    const qint64 Result = ReadData(Data, Size);
    Frame.FromWaveData(Data, WaveFormat());
    return Result;
}

void TAudioReader::FreeTempBuffer()
{
    // clear() alone keeps the capacity; the next ReadData allocates again.
    FTempBuffer.clear();
    FTempBuffer.shrink_to_fit();
}
