/*
 * Plays one medium at a time through the sound server. Loading picks a reader, sizes the buffers
 * from its format and opens a stream; playing prefills that stream, uncorks it and starts a timer
 * whose ticks top it up. Each block written is also copied into a history ring, from which the
 * meter picks the part being heard. The channel's recursive lock guards reader, stream and
 * buffers, while the mixer guards device and connection with a second lock, taken after the
 * channel's. Streams are opened on the mixer's connection, so the channel gives up its stream
 * before that connection goes.
 */
#include "audio/Audio_DirectShowMixer.h"

#include "audio/DirectShowAudioRelay.h"
#include "audio/DirectShowFileReader.h"
#include "core/Sys_Functions.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

struct TErrorText
{
    // Unsigned because these values have the top bit set and exceed the range of qint32; the
    // lookup converts each before comparing.
    quint32 Code;
    const char *Text;
};

// The texts users and support know these codes by.
constexpr TErrorText ErrorTexts[] = {
    {0x80004001, "The function called is not supported at this time."},
    {0x80004002, "The requested COM interface is not available."},
    {0x80004005, "An undetermined error occurred inside the DirectSound subsystem."},
    {0x80040110, "The object does not support aggregation."},
    {0x80070005, "Access is denied."},
    {0x8007000E, "Could not allocate sufficient memory to complete the caller\u0491s request."},
    {0x80070057, "An invalid parameter was passed to the returning function."},
    {0x8878000A, "The request failed because resources, such as a priority level, were already "
                 "in use by another caller."},
    {0x8878001E, "The control (volume, pan, and so forth) requested by the caller is not "
                 "available."},
    {0x88780032, "This function is not valid for the current state of this object."},
    {0x88780046, "The caller does not have the priority level required for the function to "
                 "succeed."},
    {0x88780064, "The specified wave format is not supported."},
    {0x88780078, "No sound driver is available for use."},
    {0x88780082, "The object is already initialized."},
    {0x88780096, "The buffer memory has been lost and must be restored."},
    {0x887800A0, "Another application has a higher priority level, preventing this call from "
                 "succeeding."},
    {0x887800AA, "The IDirectSound::Initialize method has not been called or has not been called "
                 "successfully before other methods were called."},
    {0x887800B4, "Tried to create a DSBCAPS_CTRLFX buffer shorter than DSBSIZE_FX_MIN "
                 "milliseconds."},
    {0x887800BE, "Attempt to use DirectSound 8 functionality on an older DirectSound object."},
    {0x887800C8, "A circular loop of send effects was detected."},
    {0x887800D2, "The GUID specified in an audiopath file does not match a valid MIXIN buffer."},
    {0x887800DC, "The effects requested could not be found on the system, or they were found but "
                 "in the wrong order, or in the wrong hardware/software locations."},
    {0x88781161, "The object requested was not found (numerically equal to DMUS_E_NOT_FOUND)."},
};

// Stands until the first connection, which puts the output's own depth in its place.
constexpr qint32 DefaultBitsPerSample = 16;
// Connecting and asking for the output's format each get this limit, so opening the output can
// take the two together.
constexpr int ConnectTimeoutMs = 3000;
// How long a relayed line may take to capture its first buffer beyond the
// buffer's own length.
constexpr int RelayWaitExtraMs = 2000;

// Keeps the bits and changes the sign: 0x80004005 becomes -2147467259, the form in which EDXError
// stores and compares codes.
qint32 Code(quint32 Value)
{
    return static_cast<qint32>(Value);
}

// Takes 16 and 8; any other depth raises instead of being rounded to a neighbour.
TacahBitsPerSample BitsPerSampleOf(qint32 Bits)
{
    if (Bits == 16)
        return TacahBitsPerSample::bs16Bit;
    if (Bits == 8)
        return TacahBitsPerSample::bs8Bit;
    throw Exception(QStringLiteral("Unsupported bit ") + QString::number(Bits));
}

// The divisor is a double, so that fractions survive: -150 gives -1.5 dB.
double VolumeDb(qint32 Hundredths)
{
    return Hundredths / 100.0;
}

} // namespace

// --- EDXError ---------------------------------------------------------------------

EDXError::EDXError(qint32 ErrorCode) : Exception(DSErrorString(ErrorCode)), FErrorCode(ErrorCode) {}

EDXError::EDXError(qint32 ErrorCode, const QString &Detail)
    : Exception(DSErrorString(ErrorCode) + QStringLiteral("\r\n") + Detail), FErrorCode(ErrorCode)
{}

void EDXError::Check(qint32 Value)
{
    if (Value != 0)
        throw EDXError(Value);
}

// Zero gets the success text without the prefix. A code missing from the table is shown as a
// signed decimal, so -1 reads "DirectSound error. Code -1."
QString EDXError::DSErrorString(qint32 Value)
{
    if (Value == 0)
        return QStringLiteral("The request completed successfully.");
    const QString Prefix = QStringLiteral("DirectSound error. ");
    for (const TErrorText &Entry : ErrorTexts)
        if (Code(Entry.Code) == Value)
            return Prefix + QString::fromUtf8(Entry.Text);
    return Prefix + QStringLiteral("Code ") + QString::number(Value) + u'.';
}

void EDXError::Raise(const TPulseFailure &Failure)
{
    // Failure kinds without a case of their own keep this code. The server's text travels along as
    // the detail, so the cause is still told when the code is general.
    quint32 Result = ErrGeneric;
    switch (Failure.Kind) {
    case TPulseError::peNoDevice:
        Result = ErrNoDriver;
        break;
    case TPulseError::peAccess:
        Result = ErrAccessDenied;
        break;
    case TPulseError::peFormat:
        Result = ErrBadFormat;
        break;
    default:
        break;
    }
    throw EDXError(Code(Result), Failure.Text);
}

// --- TDirectShowChannel -----------------------------------------------------------

TDirectShowChannel::TDirectShowChannel(TDirectShowMixer &AMixer) : FMixer(AMixer)
{
    // The callback holds a plain pointer to this channel, so the timer has to be gone before the
    // members its tick uses.
    FUpdateTimer =
        std::make_unique<TThreadTimer>(QStringLiteral("TDirectShowChannel.FUpdateTimer"), false,
                                       FMixer.TimerMs(), [this](QObject *) { OnUpdateTimer(); });
    Reset();
}

TDirectShowChannel::~TDirectShowChannel()
{
    // Waits for a tick under way, so that none runs into a closed channel.
    FUpdateTimer.reset();
    CloseMedia();
}

qint64 TDirectShowChannel::SystemTimeMSec()
{
    return QDeadlineTimer::current().deadline();
}

QString TDirectShowChannel::MediaName() const
{
    const std::lock_guard Guard(FCritSect);
    return FMediaName;
}

bool TDirectShowChannel::HasBuffer() const
{
    const std::lock_guard Guard(FCritSect);
    return FSecondaryBuffer != nullptr;
}

// All zero while no reader is open, so a caller has to expect a rate and channel count of 0.
WAVEFORMATEX TDirectShowChannel::WaveFormat() const
{
    const std::lock_guard Guard(FCritSect);
    return AudioReader ? AudioReader->WaveFormat() : WAVEFORMATEX{};
}

TDurationMs TDirectShowChannel::GetDurationMs() const
{
    const std::lock_guard Guard(FCritSect);
    return AudioReader ? AudioReader->DurationMs() : 0;
}

// Takes no lock itself: apart from the constructor, its callers hold the channel's lock.
void TDirectShowChannel::Reset()
{
    FStatus = TPlayStatus::psStop;
    FPrepared = false;
    FReaderEnded = false;
    FWrittenBytes = 0;
    FStartPositionMs = 0;
    FStartTimeMs = 0;
    FMeterAnalyser.MaxVolume.Clear();
    FMeterAnalyser.AvgVolume.Clear();
    // Stopping or closing puts the level back to 0 dB. The stream is told when it was set to
    // something else; CloseMedia has freed the stream by then, so there the field alone is
    // cleared.
    if (FVolume != 0 && FSecondaryBuffer)
        FSecondaryBuffer->SetVolume(0);
    FVolume = 0;
}

void TDirectShowChannel::SetMediaName(const QString &Value)
{
    const std::lock_guard Guard(FCritSect);
    // The old medium goes first, so a failed load leaves nothing playing. An empty name ends here
    // and leaves the meta data as it was.
    CloseMedia();
    if (Value.isEmpty())
        return;
    FMeta.Clear();
    // The name is stored after this call, so an open that raises leaves MediaName empty. A name
    // that is neither a file nor a relay line is stored too, with no reader behind it.
    OpenReader(Value);
    FMediaName = Value;
    if (!AudioReader)
        return;
    const WAVEFORMATEX Format = AudioReader->WaveFormat();
    // For 44100 Hz, 16 bits and 2 channels, 1000 ms come to 176400 bytes; the meter's 100 ms come
    // to 17640.
    FBufferSizeBytes = qint32(TWaveFormatTypeHelper::MsToBytes(Format, FMixer.GetBufferMs()));
    FBuffer.assign(size_t(FBufferSizeBytes), 0);
    FMeterBufferSizeBytes = qint32(TWaveFormatTypeHelper::MsToBytes(Format, 100));
    FMeterBuffer.assign(size_t(FMeterBufferSizeBytes), 0);
    // Zeroed bytes are not silence in every layout: 8-bit PCM is unsigned and rests at 128.
    TWaveFormatTypeHelper::FillSilence(Format, FBuffer.data(), FBufferSizeBytes);
    TWaveFormatTypeHelper::FillSilence(Format, FMeterBuffer.data(), FMeterBufferSizeBytes);
    // What the meter looks back on: the stream's length plus the server's own.
    FHistory.assign(size_t(FBufferSizeBytes) * 3, 0);
    try {
        CreateSecondaryBuffer();
    } catch (...) {
        // Nothing half-loaded stays behind a failed load.
        CloseMedia();
        throw;
    }
}

void TDirectShowChannel::OpenReader(const QString &Value)
{
    try {
        if (QFileInfo(Value).isFile()) {
            // Built in a local first: if opening or reading the codec raises, the half-open reader
            // is freed and never becomes the channel's.
            auto Reader = std::make_unique<TDirectShowFileReader>();
            Reader->SetFileName(Value);
            FMeta.SetInfo_Codec(Reader->CodecInfo());
            AudioReader = std::move(Reader);
        } else if (Value.startsWith(QStringLiteral("relay://"), Qt::CaseInsensitive)) {
            auto Relay = std::make_unique<TDirectShowAudioRelay>();
            // One second more than the channel's own buffer, because WaitForRelay lets a whole
            // channel buffer gather before the first read: 2000 ms against 1000 by default.
            Relay->SetBufferMs(FMixer.GetBufferMs() + 1000);
            Relay->SetFileName(Value);
            // A second, non-owning pointer to the reader. It also marks the medium as live for
            // IsRelay, so it must be cleared whenever AudioReader is.
            FAudioRelay = Relay.get();
            AudioReader = std::move(Relay);
        }
    } catch (...) {
        AudioReader.reset();
        FAudioRelay = nullptr;
        throw;
    }
}

// Opens the stream in the reader's format, not the output's. The current volume is passed along,
// so a stream reopened after a change of output keeps its level. The member is set once opening
// has succeeded; on failure it stays null.
void TDirectShowChannel::CreateSecondaryBuffer()
{
    TPulsePlayConnection &Connection = FMixer.DirectSound();
    const WAVEFORMATEX Format = AudioReader->WaveFormat();
    auto Stream = std::make_unique<TPulsePlayStream>(Connection);
    TPulseFailure Failure;
    if (!Stream->Open(FMixer.SinkName(),
                      {Format.nChannels, Format.wBitsPerSample, int(Format.nSamplesPerSec)},
                      size_t(FBufferSizeBytes), VolumeDb(FVolume), Failure))
        EDXError::Raise(Failure);
    FSecondaryBuffer = std::move(Stream);
}

// Reader, position and volume stay, so Play can open a new stream and continue the same medium.
// The written count restarts because it describes the stream that is dropped.
void TDirectShowChannel::FreeBuffers()
{
    const std::lock_guard Guard(FCritSect);
    if (FSecondaryBuffer)
        FSecondaryBuffer->SetCorked(true);
    FSecondaryBuffer.reset();
    FPrepared = false;
    FWrittenBytes = 0;
}

void TDirectShowChannel::CloseMedia()
{
    const std::lock_guard Guard(FCritSect);
    // Tells a WaitForRelay under way in another thread that its medium is gone, even if a new one
    // is loaded before it looks again.
    ++FLoadCount;
    FMediaName.clear();
    // The destructor has already destroyed the timer when it calls here.
    if (FUpdateTimer)
        FUpdateTimer->Stop();
    FreeBuffers();
    Reset();
    FAudioRelay = nullptr;
    AudioReader.reset();
    FBuffer.clear();
    FMeterBuffer.clear();
    FHistory.clear();
    FBufferSizeBytes = 0;
    FMeterBufferSizeBytes = 0;
}

// Appends to the ring at FWrittenBytes modulo its size, in two parts where it wraps. With a ring
// of 529200 bytes and 500000 written, a block of 88200 puts 29200 bytes at the end and 59000 at
// the start. Only the total is kept, and CopyHeardBlock finds its offsets from it.
void TDirectShowChannel::Remember(const unsigned char *Data, qint32 Size)
{
    const size_t Ring = FHistory.size();
    // An empty ring would make the modulo below divide by zero.
    if (Ring == 0)
        return;
    for (qint32 Done = 0; Done < Size;) {
        const size_t At = size_t((FWrittenBytes + quint64(Done)) % Ring);
        const size_t Part = std::min(Ring - At, size_t(Size - Done));
        std::memcpy(FHistory.data() + At, Data + Done, Part);
        Done += qint32(Part);
    }
    FWrittenBytes += quint64(Size);
}

// Moves one block from the reader to the stream; callers hold the channel's lock.
void TDirectShowChannel::FillBuffer(qint32 Count)
{
    if (!FSecondaryBuffer || !AudioReader || Count <= 0)
        return;
    try {
        const WAVEFORMATEX Format = AudioReader->WaveFormat();
        Count = std::min(Count, FBufferSizeBytes);
        // Silence goes in before reading, so a short read at a file's end leaves a quiet tail and
        // not the previous block's samples.
        TWaveFormatTypeHelper::FillSilence(Format, FBuffer.data(), Count);
        qint64 Read = 0;
        if (!FReaderEnded) {
            // A negative result counts as nothing read. For a file, an empty read marks the end
            // and later ticks skip the reader until a seek or reset; for a relay it just means
            // that nothing has arrived yet.
            Read = std::max<qint64>(AudioReader->ReadBuffer(FBuffer.data(), Count), 0);
            FReaderEnded = Read == 0 && !IsRelay();
        }
        // Past a file's end the stream gets silence: it must not replay what
        // it held. A live line writes only what arrived.
        const qint32 Size = IsRelay() ? qint32(Read) : Count;
        if (Size == 0)
            return;
        // The callback gets the buffer before it is written, so samples changed in place are what
        // is played and metered. It runs with the channel's lock held, and not for blocks of pure
        // silence.
        if (Read > 0) {
            WAVEFORMATEX CallBackFormat = Format;
            if (const TAudioBufferCallBack CallBack = FMixer.OnAudioBuffer())
                CallBack(FBuffer.data(), quint32(Size), CallBackFormat);
        }
        // A block the stream refused is not remembered, or the written count would run ahead of
        // what can be heard.
        if (FSecondaryBuffer->Write(FBuffer.data(), size_t(Size)))
            Remember(FBuffer.data(), Size);
    } catch (...) {
        // The timer thread goes on with the next tick.
    }
}

// Flush and count belong together: the meter measures the latency back from the count. Clearing
// FPrepared makes the next PrepareBuffer fill again.
void TDirectShowChannel::EmptyStream()
{
    if (FSecondaryBuffer)
        FSecondaryBuffer->Flush();
    FWrittenBytes = 0;
    FPrepared = false;
}

void TDirectShowChannel::OnUpdateTimer()
{
    try {
        const std::lock_guard Guard(FCritSect);
        // A tick that was already under way when the channel stopped.
        if (FStatus != TPlayStatus::psPlay || !FSecondaryBuffer)
            return;
        if (!FPrepared) {
            PrepareBuffer(0);
            return;
        }
        // The stream keeps only its share of the buffer; the output holds
        // the rest.
        const qint64 Target = qint64(FSecondaryBuffer->TargetBytes());
        // Tops up once half the target is free, or half the channel's buffer if the target is 0:
        // with 176400 bytes, from 88200 free. Smaller gaps wait for a later tick. The amount is
        // capped at the size of FBuffer.
        const qint64 Free = qint64(FSecondaryBuffer->WritableBytes());
        if (Free > 0 && Free >= (Target > 0 ? Target : FBufferSizeBytes) / 2)
            FillBuffer(qint32(TWaveFormatTypeHelper::AlignBytes(
                AudioReader->WaveFormat(), std::min<qint64>(Free, FBufferSizeBytes))));
    } catch (...) {
        // The timer thread goes on with the next tick.
    }
}

void TDirectShowChannel::WaitForRelay()
{
    quint64 Load = 0;
    qint64 Needed = 0;
    {
        const std::lock_guard Guard(FCritSect);
        if (!FAudioRelay)
            return;
        // Remembered so that the loop can tell this load from a later one.
        Load = FLoadCount;
        Needed = FBufferSizeBytes;
        if (!FAudioRelay->Active())
            FAudioRelay->Start();
    }
    // With the default buffer this allows 1000 * 2 + 2000 = 4000 ms. Running out of time is no
    // error: the caller goes on with whatever was captured.
    const qint64 Deadline = SystemTimeMSec() + FMixer.GetBufferMs() * 2 + RelayWaitExtraMs;
    // Waits without the channel's lock: the player's queries go on, and a
    // close or a capture that cannot start ends the wait.
    for (;;) {
        {
            const std::lock_guard Guard(FCritSect);
            if (FLoadCount != Load || !FAudioRelay || !FAudioRelay->Active() ||
                FAudioRelay->CanReadBytes() >= Needed)
                return;
        }
        if (SystemTimeMSec() >= Deadline)
            return;
        TSysUtil::Wait(100);
    }
}

void TDirectShowChannel::PrepareBuffer(TDurationMs APositionMs)
{
    // Checked without the lock to skip the wait, and again below with it, since another thread may
    // have prepared or closed the medium meanwhile.
    if (FPrepared)
        return;
    WaitForRelay();
    const std::lock_guard Guard(FCritSect);
    if (FPrepared || !FSecondaryBuffer)
        return;
    try {
        // Position 0 means "from where the reader stands", not a rewind, so Play can pass 0 after
        // a seek or a pause.
        if (APositionMs > 0)
            SetPositionMs(APositionMs);
        // A move while playing has prepared already.
        if (!FPrepared)
            FillBuffer(FBufferSizeBytes);
    } catch (...) {
        // Prepared all the same: the tick must not retry for ever.
    }
    FPrepared = true;
}

void TDirectShowChannel::Play()
{
    {
        // This lock ends before PrepareBuffer, which may wait seconds for a relay. The state is
        // therefore checked again afterwards.
        const std::lock_guard Guard(FCritSect);
        if (!AudioReader)
            return;
        // The output was changed since the load.
        if (!FSecondaryBuffer)
            CreateSecondaryBuffer();
    }
    PrepareBuffer(0);
    const std::lock_guard Guard(FCritSect);
    if (FStatus == TPlayStatus::psPlay || !FSecondaryBuffer)
        return;
    // Set so that clock minus start time gives the position: resuming at 5000 when the clock shows
    // 100000 stores 95000. It precedes the status because PositionMs reads both without the lock.
    FStartTimeMs = SystemTimeMSec() - FStartPositionMs;
    FSecondaryBuffer->SetCorked(false);
    FStatus = TPlayStatus::psPlay;
    // Read anew at each start, which is how a changed TimerMs reaches the timer.
    FUpdateTimer->SetInterval(FMixer.TimerMs());
    FUpdateTimer->Start();
}

void TDirectShowChannel::Pause()
{
    const std::lock_guard Guard(FCritSect);
    if (FStatus != TPlayStatus::psPlay)
        return;
    FUpdateTimer->Stop();
    if (FSecondaryBuffer)
        FSecondaryBuffer->SetCorked(true);
    // A resumed pause goes on counting from where it stopped.
    FStartPositionMs = SystemTimeMSec() - FStartTimeMs;
    // Comes after the start position: as soon as the status changes, PositionMs, which takes no
    // lock, answers with that position.
    FStatus = TPlayStatus::psPause;
}

void TDirectShowChannel::Stop()
{
    const std::lock_guard Guard(FCritSect);
    if (!FSecondaryBuffer)
        return;
    FUpdateTimer->Stop();
    FSecondaryBuffer->SetCorked(true);
    // Drops what was queued, so the next play does not begin with the tail of this one.
    EmptyStream();
    try {
        if (AudioReader)
            AudioReader->Stop();
    } catch (...) {
        // A reader that cannot rewind is reopened by the next load.
    }
    Reset();
}

// Counts by the clock, not by bytes written, and reads atomics alone, so a query does not wait
// behind a block being filled.
TDurationMs TDirectShowChannel::PositionMs() const
{
    if (FStatus == TPlayStatus::psPlay && FStartTimeMs != 0)
        return SystemTimeMSec() - FStartTimeMs;
    return FStartPositionMs;
}

void TDirectShowChannel::SetPositionMs(TDurationMs Value)
{
    const std::lock_guard Guard(FCritSect);
    if (!AudioReader)
        return;
    // The inner maximum keeps the upper bound from falling below 0, which std::clamp does not
    // allow.
    Value = std::clamp<TDurationMs>(Value, 0, std::max<TDurationMs>(AudioReader->DurationMs(), 0));
    const bool Playing = FStatus == TPlayStatus::psPlay;
    // While playing the start position lies behind: a move back to it is a move.
    if (!Playing && Value == FStartPositionMs)
        return;
    FStartPositionMs = Value;
    // Lets a file that had run out be read again from the new place.
    FReaderEnded = false;
    // While playing, the stream is emptied and refilled here at once, and the timer restarts even
    // if the seek failed. Otherwise a failed seek raises to the caller, and refilling is left to
    // the next PrepareBuffer.
    if (Playing) {
        FUpdateTimer->Stop();
        try {
            AudioReader->SetPositionMs(Value);
            EmptyStream();
            PrepareBuffer(0);
        } catch (...) {
            // Playing goes on from wherever the reader stands.
        }
        FUpdateTimer->Start();
    } else {
        AudioReader->SetPositionMs(Value);
        // What was prefilled belongs to the old position.
        EmptyStream();
    }
    FStartTimeMs = SystemTimeMSec() - Value;
}

// Copies the 100 ms being heard from the history into the meter buffer. Returns false if the
// latency is unknown, less than 100 ms was written, or that part of the ring was overwritten. The
// caller has checked that stream and reader exist.
bool TDirectShowChannel::CopyHeardBlock()
{
    std::uint64_t LatencyUsec = 0;
    const qint64 Size = FMeterBufferSizeBytes;
    if (Size <= 0 || !FSecondaryBuffer->LatencyUsec(LatencyUsec) || FWrittenBytes < quint64(Size))
        return false;
    const WAVEFORMATEX Format = AudioReader->WaveFormat();
    const auto Ahead =
        quint64(TWaveFormatTypeHelper::MsToBytes(Format, double(LatencyUsec) / 1000));
    // With 352800 bytes written and 500 ms of latency (88200), the block starts at 264600.
    quint64 Start = FWrittenBytes > Ahead ? FWrittenBytes - Ahead : 0;
    // A short latency would leave less than a full block: 50 ms (8820) gives 343980, which is
    // pulled back to 335160 so that 17640 bytes remain.
    Start = std::min(Start, FWrittenBytes - quint64(Size));
    const size_t Ring = FHistory.size();
    if (FWrittenBytes - Start > Ring)
        return false;
    for (qint64 Done = 0; Done < Size;) {
        const size_t At = size_t((Start + quint64(Done)) % Ring);
        const size_t Part = std::min(Ring - At, size_t(Size - Done));
        std::memcpy(FMeterBuffer.data() + Done, FHistory.data() + At, Part);
        Done += qint64(Part);
    }
    return true;
}

void TDirectShowChannel::GetMeter(qint32 &Left, qint32 &Right)
{
    Left = 0;
    Right = 0;
    const std::lock_guard Guard(FCritSect);
    if (FStatus != TPlayStatus::psPlay || !FSecondaryBuffer || !AudioReader)
        return;
    // If no block could be copied, the peaks of the last measurement are returned again.
    if (CopyHeardBlock())
        FMeterAnalyser.FromBytes(FMeterBuffer.data(), FMeterBufferSizeBytes,
                                 AudioReader->WaveFormat(), 1.0);
    Left = FMeterAnalyser.MaxVolume.Channel[0];
    Right = FMeterAnalyser.MaxVolume.Channel[1];
}

void TDirectShowChannel::SetVolume(qint32 Value)
{
    const std::lock_guard Guard(FCritSect);
    // Kept even without a stream; CreateSecondaryBuffer opens the next one with it.
    FVolume = Value;
    if (FSecondaryBuffer)
        FSecondaryBuffer->SetVolume(VolumeDb(Value));
}

// --- TDirectShowMixer -------------------------------------------------------------

TDirectShowMixer::TDirectShowMixer() : FBitsPerSample(BitsPerSampleOf(DefaultBitsPerSample))
{
    // Without any output the device stays null, and it is the first connection that raises, not
    // the constructor.
    TMixerDevices &Devices = DirectSoundPlayDevices();
    if (Devices.Count() > 0)
        FDevice = Devices.Items(0);
    Channel = std::make_unique<TDirectShowChannel>(*this);
}

TDirectShowMixer::~TDirectShowMixer()
{
    // The order is explicit because members are destroyed in reverse of their declaration, which
    // would take the connection away before the channel and its stream.
    Channel.reset();
    FDirectSound.reset();
}

TAudioBufferCallBack TDirectShowMixer::GetOnAudioBuffer()
{
    return GetOnAudioBufferLocked();
}

// Hands out a copy, so the callback runs outside this lock and may be replaced meanwhile.
TAudioBufferCallBack TDirectShowMixer::GetOnAudioBufferLocked() const
{
    const std::lock_guard Guard(FCallBackLock);
    return FOnAudioBuffer;
}

// A block already being handed out may still reach the old callback after this returns.
void TDirectShowMixer::SetOnAudioBuffer(const TAudioBufferCallBack &Value)
{
    const std::lock_guard Guard(FCallBackLock);
    FOnAudioBuffer = Value;
}

TThreadPriority TDirectShowMixer::GetPriority()
{
    return Channel->UpdateTimer().ThreadPriority();
}

void TDirectShowMixer::SetPriority(TThreadPriority Value)
{
    Channel->UpdateTimer().SetThreadPriority(Value);
}

void TDirectShowMixer::SetBufferMs(qint32 Value)
{
    FBufferMs = std::clamp(Value, 100, 100000);
}

void TDirectShowMixer::SetFrequency(qint32 Value)
{
    FSamplesPerSec = std::clamp(Value, 100, 100000);
}

void TDirectShowMixer::SetTimerMs(qint32 Value)
{
    FTimerMs = std::clamp(Value, 10, 1000);
}

QString TDirectShowMixer::SinkName() const
{
    const std::lock_guard Guard(FDeviceLock);
    return FDevice ? FDevice->ID : QString();
}

// The reference is good until DestroyDirectSound. A failed attempt stores nothing, so the next
// call tries again.
TPulsePlayConnection &TDirectShowMixer::DirectSound()
{
    const std::lock_guard Guard(FDeviceLock);
    if (!FDirectSound)
        CreateDirectSound();
    return *FDirectSound;
}

WAVEFORMATEX TDirectShowMixer::PrimaryWaveFormat()
{
    // Called for its effect: connecting is what fills in the format returned below.
    DirectSound();
    const std::lock_guard Guard(FDeviceLock);
    return FPrimaryWaveFormat;
}

void TDirectShowMixer::CreateDirectSound()
{
    // A disabled mixer reports itself as having no sound driver. The caller holds the device lock.
    if (!FEnabled)
        throw EDXError(Code(EDXError::ErrNoDriver));
    if (!FDevice)
        throw Exception(QStringLiteral("Audio_DirectShowMixer. Output device is not selected"));
    auto Connection = std::make_unique<TPulsePlayConnection>();
    TPulseFailure Failure;
    TPulseRecordFormat Format;
    if (!Connection->Connect(ConnectTimeoutMs, Failure) ||
        !PulseSinkFormat(FDevice->ID, ConnectTimeoutMs, Format, Failure))
        EDXError::Raise(Failure);
    // Every depth but 8 counts as 16 here, while FPrimaryWaveFormat keeps the depth the server
    // reported.
    FBitsPerSample =
        Format.BitsPerSample == 8 ? TacahBitsPerSample::bs8Bit : TacahBitsPerSample::bs16Bit;
    SetFrequency(Format.SampleRate);
    TWaveFormatTypeHelper::Init(FPrimaryWaveFormat, quint16(Format.Channels),
                                quint16(Format.BitsPerSample), quint32(FSamplesPerSec));
    FDirectSound = std::move(Connection);
}

void TDirectShowMixer::DestroyDirectSound()
{
    // Before the device lock, not under it: loading holds the channel's lock and then asks for the
    // device's, and the opposite order here could deadlock.
    Channel->FreeBuffers();
    const std::lock_guard Guard(FDeviceLock);
    FDirectSound.reset();
}

void TDirectShowMixer::RestartMedia()
{
    // Read first, since closing clears both the name and the position.
    const TDurationMs Position = GetPositionMs();
    const QString Name = GetMediaName();
    CloseMedia();
    DestroyDirectSound();
    LoadMedia(Name);
    // Sought while stopped, so Play prefills from the new position.
    SetPositionMs(Position);
    Play();
}

void TDirectShowMixer::SetDevice(const TMixerDevice *Value)
{
    const TMixerDevice *Found = DirectSoundPlayDevices().FindDevice(Value, true, false);
    {
        // Held for the swap alone; what follows takes the channel's lock, which must not happen
        // under this one.
        const std::lock_guard Guard(FDeviceLock);
        if (Found == FDevice)
            return;
        FDevice = Found;
    }
    // A medium playing or paused is reloaded on the new output at its old position. In any other
    // state dropping the connection is enough: the next Play opens a stream on the chosen device.
    const TPlayStatus Status = GetStatus();
    if (Status == TPlayStatus::psPlay || Status == TPlayStatus::psPause)
        RestartMedia();
    else
        DestroyDirectSound();
}
