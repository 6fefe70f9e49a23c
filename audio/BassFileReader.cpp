/*
 * Reads decoded sample data from a file through a BASS stream handle. SetFileName opens the stream
 * and fills in format, size and duration; reading and seeking then work on that handle until Close
 * frees it. With no valid stream, reads answer -1, positions answer 0 and seeks do nothing.
 */
#include "audio/BassFileReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

TBassFileReader::~TBassFileReader()
{
    Close();
}

bool TBassFileReader::IsValid() const
{
    return IsBassLoaded() && FStreamHandle != 0 && FWaveFormat.nChannels != 0;
}

TDurationMs TBassFileReader::BytesToMs(qint64 Bytes) const
{
    if (!IsValid())
        return 0;
    const double Seconds =
        BassApi()->Core.BASS_ChannelBytes2Seconds(FStreamHandle, static_cast<Bass::QWORD>(Bytes));
    return static_cast<TDurationMs>(std::llround(Seconds * 1000.0));
}

void TBassFileReader::Close()
{
    // Clearing the handle afterwards makes repeated calls harmless, such as the destructor's after
    // an explicit Close.
    if (FStreamHandle != 0 && IsBassLoaded())
        BassApi()->Core.BASS_StreamFree(FStreamHandle);
    FStreamHandle = 0;
}

void TBassFileReader::SetFileName(const QString &AFileName)
{
    Close();
    FFileName = AFileName;
    // Reset before opening, so a failed load does not leave the previous file's format and length
    // behind.
    FWaveFormat = WAVEFORMATEX{};
    FSizeBytes = 0;
    FDurationMs = 0;
    FStreamHandle = BassStreamCreateFile(AFileName, Bass::UNICODE_NAMES | Bass::STREAM_DECODE);
    if (FStreamHandle == 0)
        throw Exception(QStringLiteral("Unable to load file: ") + AFileName);
    FWaveFormat = BassChannelWaveFormat(FStreamHandle);
    const Bass::QWORD Length = BassApi()->Core.BASS_ChannelGetLength(FStreamHandle, Bass::POS_BYTE);
    // The library answers -1 when it cannot tell.
    FSizeBytes =
        Length == std::numeric_limits<Bass::QWORD>::max() ? 0 : static_cast<qint64>(Length);
    // Must follow the handle and the format, since BytesToMs answers 0 until IsValid() holds.
    FDurationMs = BytesToMs(FSizeBytes);
}

qint64 TBassFileReader::ReadBuffer(void *Buffer, qint64 Size)
{
    if (!IsValid() || Size < 1)
        return -1;
    // One call asks for at most 2147483647 bytes, so callers must go by the returned count.
    const Bass::DWORD Wanted =
        static_cast<Bass::DWORD>(std::min<qint64>(Size, std::numeric_limits<qint32>::max()));
    const Bass::DWORD Read = BassApi()->Core.BASS_ChannelGetData(FStreamHandle, Buffer, Wanted);
    // The library's error value is the largest DWORD; without this test it would look like a read
    // of about 4 GB.
    return Read == std::numeric_limits<Bass::DWORD>::max() ? -1 : static_cast<qint64>(Read);
}

TDurationMs TBassFileReader::GetPositionMs() const
{
    if (!IsValid())
        return 0;
    return BytesToMs(static_cast<qint64>(
        BassApi()->Core.BASS_ChannelGetPosition(FStreamHandle, Bass::POS_BYTE)));
}

void TBassFileReader::SetPositionMs(TDurationMs Value)
{
    if (!IsValid())
        return;
    const Bass::QWORD Bytes = BassApi()->Core.BASS_ChannelSeconds2Bytes(
        FStreamHandle, static_cast<double>(Value) / 1000.0);
    BassApi()->Core.BASS_ChannelSetPosition(FStreamHandle, Bytes, Bass::POS_BYTE);
}
