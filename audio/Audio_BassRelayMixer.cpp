/*
 * Each block recorded from the input reaches OnRecord on the library's own thread, passes through
 * the callback as a copy, and is pushed into the output stream. OnRecord also starts and pauses
 * that stream by the length of its queue. LoadMedia must come first: it opens both channels but
 * starts neither, and Play then starts just the recording. The handles, the status and the start
 * time are atomics shared with the recording thread, while FLock covers the formats, the name, the
 * device and the callback.
 */
#include "audio/Audio_BassRelayMixer.h"

#include "audio/Audio_MixerLine.h"
#include "core/Exception.h"

#include <QDeadlineTimer>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A clock that the wall clock's changes do not move.
qint64 ClockMs()
{
    // The reading has no meaning as a date or time of day; the position is the difference between
    // two readings.
    return QDeadlineTimer::current().deadline();
}

} // namespace

TBassRelayMixer::TBassRelayMixer()
{
    TWaveFormatTypeHelper::Init(FWaveFormat, 2, 16, 44100);
}

TBassRelayMixer::~TBassRelayMixer()
{
    // The recording was started with this object as its user pointer, so it has to end before the
    // members are destroyed.
    CloseMedia();
}

const TBassCoreApi &TBassRelayMixer::Api() const
{
    // BassApi() is dereferenced unchecked, so callers test IsBassLoaded or IsValid first.
    return BassApi()->Core;
}

bool TBassRelayMixer::IsValid() const
{
    return IsBassLoaded() && FPlayHandle != 0;
}

qint64 TBassRelayMixer::BufferBytes() const
{
    const std::lock_guard Guard(FLock);
    // For example, 1000 ms at 44100 Hz, 16 bit stereo is 176400 bytes.
    return TWaveFormatTypeHelper::MsToBytes(FPlayWaveFormat, FBufferMs);
}

QString TBassRelayMixer::GetMediaName()
{
    const std::lock_guard Guard(FLock);
    return FMediaName;
}

TDurationMs TBassRelayMixer::GetDurationMs()
{
    // A live input has no end, so the largest value stands for an unlimited length.
    return std::numeric_limits<qint64>::max();
}

WAVEFORMATEX TBassRelayMixer::GetWaveFormat()
{
    const std::lock_guard Guard(FLock);
    return FWaveFormat;
}

void TBassRelayMixer::SetWaveFormat(const WAVEFORMATEX &Value)
{
    const std::lock_guard Guard(FLock);
    FWaveFormat = Value;
}

TAudioBufferCallBack TBassRelayMixer::GetOnAudioBuffer()
{
    const std::lock_guard Guard(FLock);
    return FOnAudioBuffer;
}

void TBassRelayMixer::SetOnAudioBuffer(const TAudioBufferCallBack &Value)
{
    const std::lock_guard Guard(FLock);
    FOnAudioBuffer = Value;
}

void TBassRelayMixer::SetBufferMs(qint32 Value)
{
    // A request for 50 ms becomes 100. The channel buffers take the value at the next load, but
    // OnRecord uses it for its queue limits from the next block on.
    if (IsBassLoaded())
        FBufferMs = std::clamp(Value, 100, 10000);
}

// --- loading and closing ----------------------------------------------------------

void TBassRelayMixer::CloseMedia()
{
    // The handles are swapped for 0 before anything is freed, so a block arriving meanwhile finds
    // no output and is dropped. A second call finds zeros and does nothing.
    const Bass::HSTREAM Play = FPlayHandle.exchange(0);
    const Bass::HRECORD Record = FRecordHandle.exchange(0);
    if (!IsBassLoaded())
        return;
    if (Play)
        Api().BASS_StreamFree(Play);
    // A recording channel ends when it is stopped.
    if (Record)
        Api().BASS_ChannelStop(Record);
}

void TBassRelayMixer::LoadMedia(const QString &Value)
{
    if (!IsBassLoaded())
        return;
    CloseMedia();
    WAVEFORMATEX Format;
    {
        const std::lock_guard Guard(FLock);
        FMediaName = Value;
        Format = FWaveFormat;
    }
    // An empty name just closes what was open.
    if (Value.isEmpty())
        return;
    const auto Buffer = Bass::DWORD(FBufferMs.load());
    // The buffer lengths apply to channels created afterwards, so they must be set before the two
    // channels are opened.
    Api().BASS_SetConfig(Bass::CONFIG_BUFFER, Buffer);
    Api().BASS_SetConfig(Bass::CONFIG_REC_BUFFER, Buffer);
    // This first call selects the devices on which the channels below are created.
    UpdateRealDevice();
    // Started paused, so no block arrives before the handles and formats below are stored.
    const Bass::HRECORD Record = Api().BASS_RecordStart(Format.nSamplesPerSec, Format.nChannels,
                                                        Bass::RECORD_PAUSE, RecordProc, this);
    const WAVEFORMATEX Recorded = BassChannelWaveFormat(Record);
    // The output is created from what the recording channel really delivers, not from what was
    // asked for.
    const Bass::HSTREAM Play = Api().BASS_StreamCreate(Recorded.nSamplesPerSec, Recorded.nChannels,
                                                       0, Bass::STREAMPROC_PUSH, this);
    const WAVEFORMATEX Played = BassChannelWaveFormat(Play);
    {
        const std::lock_guard Guard(FLock);
        FRecordWaveFormat = Recorded;
        FPlayWaveFormat = Played;
    }
    // Set after the formats, so that whoever sees a handle also finds the formats that belong to
    // it.
    FRecordHandle = Record;
    FPlayHandle = Play;
    if (TWaveFormatTypeHelper::SameFormat(Played, Recorded)) {
        // Now that the handles are known, this second call also ties the open channels to the
        // chosen devices.
        UpdateRealDevice();
        return;
    }
    // Neither channel can be used: none stays open behind the error.
    CloseMedia();
    throw Exception(QStringLiteral("Play format mismatch!\r\nPlay format: ") +
                    TWaveFormatTypeHelper::ToString(Played) + QStringLiteral("\r\n") +
                    QStringLiteral("Record format: = ") +
                    TWaveFormatTypeHelper::ToString(Recorded));
}

void TBassRelayMixer::UpdateRealDevice()
{
    if (!IsBassLoaded())
        return;
    const std::lock_guard Guard(FLock);
    if (const TMixerDevice *Device = BassPlayDevices().FindDevice(&FPlayDevice, false, false)) {
        // The result is ignored: initialising a device that is already in use just fails, and the
        // next call selects it either way.
        Api().BASS_Init(Device->Tag, 44100, 0, nullptr, nullptr);
        Api().BASS_SetDevice(Bass::DWORD(Device->Tag));
        if (const Bass::HSTREAM Play = FPlayHandle)
            Api().BASS_ChannelSetDevice(Play, Bass::DWORD(Device->Tag));
    }
    // The media name is the full line name; the mixer line extracts the input's identity from it.
    TMixerLine Line(TMixerLineType::mltRelay);
    Line.SetFullID(FMediaName);
    const TMixerDevice &Capture = Line.Capture();
    const TMixerDevice *Input =
        BassRecordDevices().FindDevice(Capture.FullID(), Capture.ID, Capture.Name, false, false);
    if (!Input)
        return;
    Api().BASS_RecordInit(Input->Tag);
    Api().BASS_RecordSetDevice(Bass::DWORD(Input->Tag));
    if (const Bass::HRECORD Record = FRecordHandle)
        Api().BASS_ChannelSetDevice(Record, Bass::DWORD(Input->Tag));
}

void TBassRelayMixer::SetDevice(const TMixerDevice *Value)
{
    {
        const std::lock_guard Guard(FLock);
        if (Value)
            FPlayDevice.Assign(*Value);
        else
            FPlayDevice.Clear();
    }
    // While stopped, the choice is just stored; Play applies it through its own UpdateRealDevice
    // call.
    if (FStatus != TPlayStatus::psStop)
        UpdateRealDevice();
}

// --- playing ----------------------------------------------------------------------

void TBassRelayMixer::Play()
{
    if (IsValid()) {
        UpdateRealDevice();
        // Only the recording starts here. The output follows from OnRecord once enough is queued.
        if (!Api().BASS_ChannelPlay(FRecordHandle, false)) {
            FStartTimeMs = 0;
            FStatus = TPlayStatus::psStop;
            return;
        }
        FStartTimeMs = ClockMs();
    }
    FStatus = TPlayStatus::psPlay;
}

void TBassRelayMixer::Pause()
{
    // With the status no longer psPlay, OnRecord goes on queueing but does not start the output
    // again.
    if (IsValid() && Api().BASS_ChannelPause(FPlayHandle))
        FStatus = TPlayStatus::psPause;
}

void TBassRelayMixer::Stop()
{
    if (!IsValid())
        return;
    // The status changes before the channels stop, so a block arriving in between does not restart
    // the output.
    FStartTimeMs = 0;
    FStatus = TPlayStatus::psStop;
    Api().BASS_ChannelStop(FPlayHandle);
    Api().BASS_ChannelStop(FRecordHandle);
}

Bass::BOOL TBassRelayMixer::RecordProc(Bass::HRECORD, const void *Buffer, Bass::DWORD Length,
                                       void *User)
{
    // Returning false tells the library to end the recording.
    if (!User)
        return false;
    try {
        static_cast<TBassRelayMixer *>(User)->OnRecord(Buffer, Length);
    } catch (...) {
        // The library's thread must not see an exception; recording goes on.
    }
    return true;
}

void TBassRelayMixer::OnRecord(const void *Buffer, Bass::DWORD Length)
{
    const Bass::HSTREAM Play = FPlayHandle;
    if (!Play || !IsBassLoaded())
        return;
    // Copies are taken under the lock and used after it, so a slow callback does not block the
    // setters and getters.
    TAudioBufferCallBack CallBack;
    WAVEFORMATEX Format;
    WAVEFORMATEX PlayFormat;
    {
        const std::lock_guard Guard(FLock);
        CallBack = FOnAudioBuffer;
        Format = FWaveFormat;
        PlayFormat = FPlayWaveFormat;
    }
    // The callback may change the block: it works on a copy, which is what
    // is played.
    thread_local std::vector<unsigned char> Block;
    const auto *Data = static_cast<const unsigned char *>(Buffer);
    // A null buffer gives an empty block.
    Block.assign(Data, Data + (Buffer ? Length : 0));
    if (CallBack && !Block.empty())
        CallBack(Block.data(), Length, Format);
    Api().BASS_StreamPutData(Play, Block.data(), Bass::DWORD(Block.size()));
    if (FStatus != TPlayStatus::psPlay)
        return;
    const qint64 Queue = QueueBytes();
    // With a 1000 ms buffer of 176400 bytes, the output pauses below 141120 bytes (800 ms) and
    // starts from 167580 bytes (950 ms). Between the two it keeps its state, which prevents rapid
    // switching. With a buffer of 200 ms or less the lower mark is not above zero, so only an
    // empty queue pauses it.
    const qint64 Full = TWaveFormatTypeHelper::MsToBytes(PlayFormat, FBufferMs);
    if (GetRealStatus() == TPlayStatus::psPlay) {
        if (Queue <= 0 ||
            Queue < Full - TWaveFormatTypeHelper::MsToBytes(PlayFormat, PauseBelowFullMs))
            Api().BASS_ChannelPause(Play);
    } else if (Queue >= Full - TWaveFormatTypeHelper::MsToBytes(PlayFormat, StartBelowFullMs)) {
        Api().BASS_ChannelPlay(Play, false);
    }
}

// --- queries ----------------------------------------------------------------------

TPlayStatus TBassRelayMixer::GetRealStatus()
{
    if (!IsValid())
        return TPlayStatus::psStop;
    // A stalled stream counts as playing, so OnRecord can pause it and let the queue refill.
    switch (Api().BASS_ChannelIsActive(FPlayHandle)) {
    case Bass::ACTIVE_PLAYING:
    case Bass::ACTIVE_STALLED:
        return TPlayStatus::psPlay;
    case Bass::ACTIVE_PAUSED:
        return TPlayStatus::psPause;
    default:
        return TPlayStatus::psStop;
    }
}

qint64 TBassRelayMixer::QueueBytes()
{
    if (!IsValid())
        return 0;
    // With a null buffer and this flag the library only reports the amount; no data is taken.
    const Bass::DWORD Available =
        Api().BASS_ChannelGetData(FPlayHandle, nullptr, Bass::DATA_AVAILABLE);
    if (Available == 0xFFFFFFFF)
        return 0;
    const std::lock_guard Guard(FLock);
    return TWaveFormatTypeHelper::AlignBytes(FPlayWaveFormat, Available);
}

qint32 TBassRelayMixer::GetBufferPercent()
{
    const qint64 Buffer = BufferBytes();
    if (Buffer <= 0)
        return 0;
    // The share first, then rounded: a half-full queue is 50, not 0 or 100.
    const qint64 Percent = std::llround(100.0 * double(QueueBytes()) / double(Buffer));
    // The queue can grow past the buffer: 1200 ms queued against 1000 ms gives 120, reported as
    // 100.
    return qint32(std::clamp<qint64>(Percent, 0, 100));
}

void TBassRelayMixer::GetMeter(qint32 &Left, qint32 &Right)
{
    Left = 0;
    Right = 0;
    if (GetRealStatus() != TPlayStatus::psPlay)
        return;
    const Bass::DWORD Level = Api().BASS_ChannelGetLevel(FPlayHandle);
    if (Level == 0xFFFFFFFF)
        return;
    // The library packs both peaks into one value, left in the low word and right in the high
    // word, each 0..32768.
    Left = qint32(Level & 0xFFFF);
    Right = qint32(Level >> 16);
}

TDurationMs TBassRelayMixer::GetPositionMs()
{
    // Zero marks a relay that is not running. The time runs on through a pause, and Play starts it
    // again from zero.
    const qint64 Start = FStartTimeMs;
    return Start == 0 ? 0 : ClockMs() - Start;
}

qint32 TBassRelayMixer::GetVolume()
{
    float Volume = 0;
    if (!IsValid() || !Api().BASS_ChannelGetAttribute(FPlayHandle, Bass::ATTRIB_VOL, &Volume))
        return 0;
    // The interface's scale is 0..100000 for the library's 0..1, so 0.5 reads as 50000.
    return qint32(std::trunc(double(Volume) * 100000));
}

void TBassRelayMixer::SetVolume(qint32 Value)
{
    if (!IsValid())
        return;
    Api().BASS_ChannelSetAttribute(FPlayHandle, Bass::ATTRIB_PAN, 0);
    Api().BASS_ChannelSetAttribute(FPlayHandle, Bass::ATTRIB_VOL, float(Value / 100000.0));
}

qint64 TBassRelayMixer::ByteToMsec(qint64 Bytes)
{
    if (!IsValid())
        return 0;
    return std::llround(Api().BASS_ChannelBytes2Seconds(FPlayHandle, Bass::QWORD(Bytes)) * 1000);
}

qint64 TBassRelayMixer::MsecToBytes(qint64 Ms)
{
    if (!IsValid())
        return 0;
    const std::lock_guard Guard(FLock);
    return TWaveFormatTypeHelper::MsToBytes(FWaveFormat, double(Ms));
}

void TBassRelayMixer::Lock()
{
    // Holds other threads off the output channel until Unlock, so each call needs its matching
    // Unlock.
    if (IsValid())
        Api().BASS_ChannelLock(FPlayHandle, true);
}

void TBassRelayMixer::Unlock()
{
    if (IsValid())
        Api().BASS_ChannelLock(FPlayHandle, false);
}
