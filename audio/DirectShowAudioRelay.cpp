/*
 * Presents a live capture as an audio reader. SetFileName takes the line's ID and points FCapture
 * at the device behind it, Start begins the capture, and ReadBuffer hands out whatever has arrived
 * since. A stereo capture is read straight into the caller's block, while a single side goes
 * through FTempBuffer. Seeking has no effect, and the position is simply the clock time since
 * Start.
 */
#include "audio/DirectShowAudioRelay.h"

#include "core/Sys_Functions.h"

#include <algorithm>
#include <limits>

TDirectShowAudioRelay::TDirectShowAudioRelay() = default;

TDirectShowAudioRelay::~TDirectShowAudioRelay()
{
    FCapture.Stop();
}

qint64 TDirectShowAudioRelay::ReadBuffer(void *Buffer, qint64 Size)
{
    if (!Buffer || Size <= 0)
        return 0;
    // The whole block is silenced before the read. With Size 4000 and 1000 bytes available, the
    // last 3000 bytes stay silent although only the captured bytes are counted in the result.
    TWaveFormatTypeHelper::FillSilence(WaveFormat(), Buffer, Size);
    const qint64 Wanted = std::min<qint64>(Size, CanReadBytes());
    if (Wanted <= 0)
        return 0;
    if (FCapture.Channels() == TDSCaptureChannel::ccStereo)
        return FCapture.ReadBuffer(Buffer, qint32(Wanted));
    // One side of the capture: the stereo bytes behind Wanted bytes of one
    // channel need a block twice as long.
    FTempBuffer.resize(std::max<size_t>(FTempBuffer.size(), size_t(Wanted) * 2));
    const qint32 Read = FCapture.ReadBuffer(FTempBuffer.data(), qint32(Wanted) * 2);
    std::copy_n(FTempBuffer.data(), Read, static_cast<unsigned char *>(Buffer));
    return Read;
}

QString TDirectShowAudioRelay::GetFileName() const
{
    return FLine.FullID();
}

TDurationMs TDirectShowAudioRelay::GetPositionMs() const
{
    // A start time of 0 marks the stopped state, so Stop brings the position back to 0.
    return FStartTimeMs == 0 ? 0 : TSysUtil::GetTimeMSec() - FStartTimeMs;
}

void TDirectShowAudioRelay::SetFileName(const QString &AFileName)
{
    FLine.SetFullID(AFileName);
    const TMixerDevice &Device = FLine.Capture();
    FCapture.SetDevice(Device.FullID(), Device.ID, Device.Name);
}

void TDirectShowAudioRelay::SetPositionMs(TDurationMs Value)
{
    Q_UNUSED(Value);
}

qint64 TDirectShowAudioRelay::CanReadBytes()
{
    // In the bytes handed out: half of the stereo bytes for one side.
    const qint64 Captured = FCapture.CanReadBytes();
    return FCapture.Channels() == TDSCaptureChannel::ccStereo ? Captured : Captured / 2;
}

TDurationMs TDirectShowAudioRelay::DurationMs() const
{
    return std::numeric_limits<qint64>::max();
}

qint64 TDirectShowAudioRelay::SizeBytes() const
{
    return std::numeric_limits<qint64>::max();
}

void TDirectShowAudioRelay::Start()
{
    FStartTimeMs = TSysUtil::GetTimeMSec();
    FCapture.Start(false);
}

void TDirectShowAudioRelay::Stop()
{
    FStartTimeMs = 0;
    // The block only grows here; FreeTempBuffer is what gives its memory back.
    FTempBuffer.resize(std::max<size_t>(FTempBuffer.size(), size_t(FCapture.BufferSizeBytes())));
    FCapture.Stop();
}

WAVEFORMATEX TDirectShowAudioRelay::WaveFormat() const
{
    return FCapture.OutputFormat();
}

void TDirectShowAudioRelay::FreeTempBuffer()
{
    FTempBuffer.clear();
    FTempBuffer.shrink_to_fit();
    TAudioReader::FreeTempBuffer();
}
