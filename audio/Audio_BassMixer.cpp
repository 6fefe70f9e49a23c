/*
 * Plays one file or network stream at a time through the BASS function table, and reopens a stream
 * that has gone silent. A load closes the old channel, opens the new one without holding FLock,
 * then publishes the handle and attaches the callbacks. CloseLocked raises FLoadCount, so slow
 * work remembers the number it began with and gives up once Current denies it. FLock guards
 * status, name and handle changes, while FCallBackLock guards only what the library's audio thread
 * reads. OnBuffer stamps the time of the last data, and the reconnect timer compares that stamp
 * with the clock to decide on a restart.
 */
#include "audio/Audio_BassMixer.h"

#include "core/Hooks.h"
#include "core/Sys_Functions.h"
#include "core/Thread_Functions.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// The library answers -1 for a failed position query.
bool Failed(Bass::QWORD Value)
{
    return static_cast<qint64>(Value) < 0;
}

} // namespace

TBassMixer::TBassMixer() : FClock([] { return QDeadlineTimer::current().deadline(); })
{
    if (IsBassLoaded())
        Api().BASS_SetConfigPtr(Bass::CONFIG_NET_AGENT, NetAgent);
    FReconnectTimer = std::make_unique<TThreadTimer>(QStringLiteral("TBassMixer.ReconnectTimer"),
                                                     false, ReconnectIntervalMs, [this](QObject *) {
                                                         try {
                                                             CheckReconnect();
                                                         } catch (...) {
                                                             // The watchdog looks again.
                                                         }
                                                     });
}

// The timer goes first so that no watchdog run can start a reopen while the media is being closed.
// CloseLocked and StopChannel test FReconnectTimer for null for this reason.
TBassMixer::~TBassMixer()
{
    FReconnectTimer.reset();
    CloseMedia();
}

// Dereferences the bound table without a check, so callers must first know that the library is
// loaded, either from IsBassLoaded or from holding a non-zero channel handle.
const TBassCoreApi &TBassMixer::Api() const
{
    return BassApi()->Core;
}

// Matches by prefix, so "https" addresses count as streams too, in any letter case.
bool TBassMixer::IsStreamName(const QString &Name)
{
    return Name.startsWith(QStringLiteral("http"), Qt::CaseInsensitive);
}

// Splits each line at its first "=" and keeps the value up to the first ";", less one quote at
// either end. "StreamTitle='Artist - Song';StreamUrl='';" gives the key "StreamTitle" and the
// value "Artist - Song"; the rest of that line is dropped. A line without "=" sets its whole text
// as a key with an empty value.
void TBassMixer::ParseMeta(const QByteArray &Text, TMixerMeta &Meta)
{
    static const QRegularExpression LineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList Lines = QString::fromUtf8(Text).split(LineBreak, Qt::SkipEmptyParts);
    for (const QString &Line : Lines) {
        const qsizetype Equal = Line.indexOf(u'=');
        const QString Key = Equal < 0 ? Line : Line.left(Equal);
        QString Value = Equal < 0 ? QString() : Line.mid(Equal + 1);
        // The announcement ends its value with ";"; without one nothing is
        // taken, as the suite's other programs read it.
        const qsizetype Semicolon = Value.indexOf(u';');
        Value = Semicolon < 0 ? QString() : Value.left(Semicolon);
        if (Value.startsWith(u'\''))
            Value.remove(0, 1);
        if (Value.endsWith(u'\''))
            Value.chop(1);
        Meta.SetParam(Key, Value);
    }
}

QString TBassMixer::GetMediaName()
{
    return GetMediaNameLocked();
}

QString TBassMixer::GetMediaNameLocked() const
{
    const std::lock_guard Guard(FLock);
    return FMediaName;
}

// Tells whether the load a caller started with is still the newest one. The answer stays true only
// while FLock is held, because CloseLocked raises the count under it.
bool TBassMixer::Current(quint64 Load) const
{
    return FLoadCount == Load;
}

// --- loading and closing ----------------------------------------------------------

void TBassMixer::CloseMedia()
{
    const std::lock_guard Guard(FLock);
    CloseLocked();
}

// Accepts a zero handle, so callers need not check whether opening succeeded. The sync is removed
// before the stream it belongs to is freed.
void TBassMixer::FreeStream(Bass::HSTREAM Handle, Bass::HSYNC Sync)
{
    if (!Handle || !IsBassLoaded())
        return;
    try {
        if (Sync)
            Api().BASS_ChannelRemoveSync(Handle, Sync);
    } catch (...) {
        // The stream is freed all the same.
    }
    try {
        Api().BASS_StreamFree(Handle);
    } catch (...) {
        // Nothing more to release.
    }
}

// The caller holds FLock. FStatus is left alone on purpose of the restart path: RestartStream
// closes through here, and InternalPlay must still see afterwards whether playing was wanted.
void TBassMixer::CloseLocked()
{
    // Makes every load, buffer wait or restart still under way stale; each finds out at its next
    // Current check.
    ++FLoadCount;
    FMediaName.clear();
    FDurationMs = 0;
    FStartTimeMs = 0;
    if (FReconnectTimer)
        FReconnectTimer->Stop();
    // The handle is swapped for zero before the stream is freed, so methods that read it without
    // the lock do not pick up a handle that is about to end.
    FreeStream(FChannelHandle.exchange(0), FMetaSyncHandle);
    FMetaSyncHandle = 0;
    FMeta.Clear();
}

void TBassMixer::LoadMedia(const QString &Value)
{
    quint64 Load = 0;
    InternalLoad(Value, nullptr, Load);
}

Bass::HSTREAM TBassMixer::OpenStream(const QString &Value)
{
    if (IsStreamName(Value))
        return BassStreamCreateURL(Value, Bass::STREAM_STATUS_BLOCK, this);
    return BassStreamCreateFile(Value, Bass::UNICODE_NAMES);
}

// Expected is null for a load the user asks for. A restart passes the number it saw, and is
// refused if another load came or the player was stopped since. Load receives the new number, but
// stays untouched when the call is refused. A file that cannot be opened throws, while a stream
// that cannot be opened answers false and leaves the watchdog running.
bool TBassMixer::InternalLoad(const QString &Value, const quint64 *Expected, quint64 &Load)
{
    if (!IsBassLoaded())
        return false;
    {
        const std::lock_guard Guard(FLock);
        if (Expected && (*Expected != FLoadCount || FStatus == TPlayStatus::psStop))
            return false;
        CloseLocked();
        FMediaName = Value;
        // Read after CloseLocked has raised the count, so it names this load and not the one just
        // closed.
        Load = FLoadCount;
    }
    if (Value.isEmpty())
        return false;
    // Set before the stream is created, because BASS applies the buffer length to streams made
    // afterwards.
    Api().BASS_SetConfig(Bass::CONFIG_BUFFER, Bass::DWORD(FBufferMs.load()));
    Api().BASS_SetConfig(Bass::CONFIG_NET_PREBUF_WAIT, 1);
    const bool Stream = IsStreamName(Value);
    // Opening a network stream can take seconds: the lock stays free, so
    // the player may stop or close meanwhile.
    Bass::HSTREAM Handle = 0;
    // The lambda writes to Handle by reference, so the call must not return before the opening has
    // ended.
    TThreadUtil::RunWait([this, &Handle, &Value] { Handle = OpenStream(Value); });
    {
        const std::lock_guard Guard(FLock);
        if (!Current(Load) || FMediaName.isEmpty()) {
            // Another load or a close came first: this stream is nobody's.
            FreeStream(Handle, 0);
            return false;
        }
        if (Handle) {
            // A network stream has no known end and gets the largest value. A file's length is
            // turned from bytes to seconds to milliseconds, so 3.25 seconds become 3250.
            FDurationMs =
                Stream ? std::numeric_limits<qint64>::max()
                       : std::llround(
                             Api().BASS_ChannelBytes2Seconds(
                                 Handle, Api().BASS_ChannelGetLength(Handle, Bass::POS_BYTE)) *
                             1000);
            // Published before SetupStream, whose helpers read FChannelHandle and not their
            // caller's copy.
            FChannelHandle = Handle;
            SetupStream(Handle, Stream);
            return true;
        }
    }
    if (!Stream)
        throw Exception(Hooks::GetVarFormat(QStringLiteral("Error.FileIsNotSupported"), {Value}));
    FMeta.SetInfo_Error(Hooks::GetVarFormat(QStringLiteral("Error.StreamIsNotSupported"), {Value}));
    FReconnectTimer->Start();
    return false;
}

// Runs with FLock held by InternalLoad, and UpdateRealDevice takes FLock again, so that lock has
// to be recursive.
void TBassMixer::SetupStream(Bass::HSTREAM Handle, bool Stream)
{
    UpdateCodecInfo();
    UpdateRealDevice();
    if (Stream) {
        FMetaSyncHandle = Api().BASS_ChannelSetSync(Handle, Bass::SYNC_META, 0, MetaProc, this);
        // Reads the tags once by hand, since the sync reports only changes that arrive after it
        // was set.
        UpdateMeta();
    }
    {
        // The format is stored before the DSP is attached, so the first OnBuffer call already
        // hands out the format of this stream.
        const std::lock_guard Guard(FCallBackLock);
        FWaveFormat = BassChannelWaveFormat(Handle);
    }
    // The handle ends with the stream.
    Api().BASS_ChannelSetDSP(Handle, BufferProc, this, 0);
}

// --- library callbacks ------------------------------------------------------------

void TBassMixer::BufferProc(Bass::HDSP, Bass::DWORD, void *Buffer, Bass::DWORD Length, void *User)
{
    if (User)
        static_cast<TBassMixer *>(User)->OnBuffer(Buffer, Length);
}

void TBassMixer::MetaProc(Bass::HSYNC, Bass::DWORD, Bass::DWORD, void *User)
{
    if (!User)
        return;
    try {
        static_cast<TBassMixer *>(User)->UpdateMeta();
    } catch (...) {
        // The library's thread must not see an exception.
    }
}

// Runs on the library's audio thread. The callback and format are copied under FCallBackLock and
// the call is made after its release, so a callback may itself call SetOnAudioBuffer or
// GetWaveFormat without blocking.
void TBassMixer::OnBuffer(void *Buffer, Bass::DWORD Length)
{
    // Stamped even when no callback is set, because the watchdog depends on it.
    if (Length > 0)
        FLastBufferReadTime = Now();
    TAudioBufferCallBack CallBack;
    WAVEFORMATEX Format;
    {
        const std::lock_guard Guard(FCallBackLock);
        CallBack = FOnAudioBuffer;
        Format = FWaveFormat;
    }
    if (!CallBack || !Buffer)
        return;
    try {
        CallBack(Buffer, Length, Format);
    } catch (...) {
        // The library's thread must not see an exception.
    }
}

TAudioBufferCallBack TBassMixer::GetOnAudioBuffer()
{
    const std::lock_guard Guard(FCallBackLock);
    return FOnAudioBuffer;
}

void TBassMixer::SetOnAudioBuffer(const TAudioBufferCallBack &Value)
{
    const std::lock_guard Guard(FCallBackLock);
    FOnAudioBuffer = Value;
}

WAVEFORMATEX TBassMixer::GetWaveFormat()
{
    const std::lock_guard Guard(FCallBackLock);
    return FWaveFormat;
}

void TBassMixer::UpdateCodecInfo()
{
    if (const Bass::DWORD Handle = FChannelHandle)
        FMeta.SetInfo_Codec(BassChannelInfoText(Handle));
}

void TBassMixer::UpdateMeta()
{
    const Bass::DWORD Handle = FChannelHandle;
    if (!Handle || !IsBassLoaded())
        return;
    const char *Text = Api().BASS_ChannelGetTags(Handle, Bass::TAG_META);
    if (Text)
        ParseMeta(QByteArray(Text), FMeta);
}

// Opens the chosen output device, selects it and moves a loaded channel to it. Nothing changes
// when the device is not in the list.
void TBassMixer::UpdateRealDevice()
{
    if (!IsBassLoaded())
        return;
    const std::lock_guard Guard(FLock);
    const TMixerDevice *Device = BassPlayDevices().FindDevice(&FDevice, false, false);
    if (!Device)
        return;
    const auto Number = Bass::DWORD(Device->Tag);
    // The answer is ignored because BASS also reports an error for a device that is already open,
    // and such a device can still be selected.
    Api().BASS_Init(Device->Tag, 44100, 0, nullptr, nullptr);
    Api().BASS_SetDevice(Number);
    if (const Bass::DWORD Handle = FChannelHandle)
        Api().BASS_ChannelSetDevice(Handle, Number);
}

void TBassMixer::SetDevice(const TMixerDevice *Value)
{
    {
        const std::lock_guard Guard(FLock);
        if (Value)
            FDevice.Assign(*Value);
        else
            FDevice.Clear();
    }
    // GetStatus counts a paused channel as stopped, so then the choice is only stored and is
    // applied by a later load or by a play that moves the device.
    if (GetStatus() != TPlayStatus::psStop)
        UpdateRealDevice();
}

// --- playing ----------------------------------------------------------------------

void TBassMixer::Play()
{
    InternalPlay(FLoadCount, TPlayMode{});
}

// Polls until more than 90 percent of the network buffer is filled: 60000 of 65536 bytes round to
// 92 and end the wait. FLock is taken for each check but not during the pause between checks, so
// Stop or a new load can get in and end the loop.
bool TBassMixer::WaitForBuffer(quint64 Load)
{
    for (;;) {
        {
            const std::lock_guard Guard(FLock);
            if (!Current(Load) || FStatus == TPlayStatus::psStop)
                return false;
            const Bass::DWORD Handle = FChannelHandle;
            if (Failed(Api().BASS_StreamGetFilePosition(Handle, Bass::FILEPOS_END)) ||
                Failed(Api().BASS_StreamGetFilePosition(Handle, Bass::FILEPOS_DOWNLOAD))) {
                // A failed query means the connection is gone, so the player goes to stopped
                // instead of waiting for data that cannot come.
                FStatus = TPlayStatus::psStop;
                return false;
            }
        }
        if (GetBufferPercent() > 90)
            return true;
        TSysUtil::Wait(100);
    }
}

// Works in two locked stages with the buffer wait between them. The first checks the load and
// takes the handle, and the second checks again before starting, as the player may have been
// stopped or reloaded during the wait.
void TBassMixer::InternalPlay(quint64 Load, TPlayMode Mode)
{
    if (!IsBassLoaded())
        return;
    // Gives the watchdog a fresh start time even when there is no channel yet; with a zero stamp
    // CheckReconnect would do nothing.
    FLastBufferReadTime = Now();
    Bass::DWORD Handle = 0;
    bool Stream = false;
    {
        const std::lock_guard Guard(FLock);
        if (!Current(Load) || (Mode.OnlyIfRunning && FStatus == TPlayStatus::psStop))
            return;
        Handle = FChannelHandle;
        Stream = IsStreamName(FMediaName);
        if (!Handle) {
            // The watchdog goes on reopening a stream that failed to open.
            if (Stream)
                FStatus = TPlayStatus::psPlay;
            return;
        }
        if (Mode.MoveAndWait)
            UpdateRealDevice();
        // While this status stands CheckReconnect keeps away, so a slow buffer fill is not taken
        // for a dead stream.
        FStatus = TPlayStatus::psLoad;
    }
    if (Stream && Mode.MoveAndWait && !WaitForBuffer(Load))
        return;
    const std::lock_guard Guard(FLock);
    // The number being current under FLock also proves that Handle is still alive, since closing
    // raises the count under the same lock.
    if (!Current(Load) || FStatus == TPlayStatus::psStop)
        return;
    FStartTimeMs = 0;
    if (Api().BASS_ChannelPlay(Handle, false)) {
        FStartTimeMs = Now();
        FStatus = TPlayStatus::psPlay;
        UpdateCodecInfo();
        if (Stream)
            FReconnectTimer->Start();
        return;
    }
    DebugOutput(QStringLiteral("TBassMixer.InternalPlay.Error: ") +
                QString::number(Api().BASS_ErrorGetCode()));
    FStatus = TPlayStatus::psStop;
    FStartTimeMs = 0;
}

void TBassMixer::Pause()
{
    const std::lock_guard Guard(FLock);
    const Bass::DWORD Handle = FChannelHandle;
    if (Handle && Api().BASS_ChannelPause(Handle))
        FStatus = TPlayStatus::psPause;
}

// The caller holds FLock. For a stream the timer is stopped and the stamp zeroed, and
// CheckReconnect takes zero as nothing to watch.
void TBassMixer::StopChannel()
{
    const Bass::DWORD Handle = FChannelHandle;
    if (!Handle)
        return;
    Api().BASS_ChannelStop(Handle);
    if (IsStreamName(FMediaName)) {
        if (FReconnectTimer)
            FReconnectTimer->Stop();
        FLastBufferReadTime = 0;
    }
}

void TBassMixer::Stop()
{
    const std::lock_guard Guard(FLock);
    // Set even when no channel exists, because a pending buffer wait or restart reads this field
    // to learn that it should give up. The media stays loaded.
    FStatus = TPlayStatus::psStop;
    StopChannel();
}

// A stream is opened anew from its address, and only if the player is not stopped. A file keeps
// its channel, which is stopped and played again whatever the status, without choosing the device
// again.
void TBassMixer::RestartMedia()
{
    FLastBufferReadTime = 0;
    const quint64 Load = FLoadCount;
    if (IsStream()) {
        RestartStream(Load);
        return;
    }
    {
        const std::lock_guard Guard(FLock);
        if (const Bass::DWORD Handle = FChannelHandle)
            Api().BASS_ChannelStop(Handle);
    }
    InternalPlay(Load, TPlayMode{false, false});
}

// Reopens the same address and goes on playing, unless a stop or another load comes first.
void TBassMixer::RestartStream(quint64 Load)
{
    QString Name;
    {
        const std::lock_guard Guard(FLock);
        if (!Current(Load) || FStatus == TPlayStatus::psStop)
            return;
        // Copied because CloseLocked, reached through InternalLoad, clears FMediaName.
        Name = FMediaName;
        StopChannel();
    }
    try {
        quint64 NewLoad = 0;
        const bool Opened = InternalLoad(Name, &Load, NewLoad);
        if (!Current(NewLoad))
            return;
        // Renewed after a failed opening as well, so the watchdog waits the full limit before the
        // next attempt.
        FLastBufferReadTime = Now();
        if (Opened)
            InternalPlay(NewLoad, TPlayMode{true, true});
    } catch (...) {
        // The watchdog tries again.
    }
}

// The timer's work: restarts a stream that has delivered no data for longer than ReconnectLimitMs.
// The load number is taken under FLock, so RestartStream can tell if the media changed in between.
void TBassMixer::CheckReconnect()
{
    quint64 Load = 0;
    {
        const std::lock_guard Guard(FLock);
        if (!IsStreamName(FMediaName) || FStatus == TPlayStatus::psLoad)
            return;
        Load = FLoadCount;
    }
    const qint64 Last = FLastBufferReadTime;
    if (Last == 0 || Now() - Last <= ReconnectLimitMs)
        return;
    // Stopped for the length of the restart; a failed opening or a successful play starts it
    // again.
    FReconnectTimer->Stop();
    RestartStream(Load);
}

// Seeks if asked, then has the library decode up to FBufferMs of sound ahead, so that a following
// Play finds data ready.
void TBassMixer::Prepare(TDurationMs APositionMs)
{
    if (APositionMs > 0)
        SetPositionMs(APositionMs);
    if (const Bass::DWORD Handle = FChannelHandle)
        Api().BASS_ChannelUpdate(Handle, Bass::DWORD(FBufferMs.load()));
}

// --- queries ----------------------------------------------------------------------

TPlayStatus TBassMixer::GetStatus()
{
    const Bass::DWORD Handle = FChannelHandle;
    if (Handle && IsBassLoaded() && Api().BASS_ChannelIsActive(Handle) == Bass::ACTIVE_PLAYING)
        return FStatus;
    return TPlayStatus::psStop;
}

qint32 TBassMixer::GetBufferPercent()
{
    if (!IsStream())
        return 100;
    const Bass::DWORD Handle = FChannelHandle;
    if (!IsBassLoaded())
        return 0;
    const auto End =
        static_cast<qint64>(Api().BASS_StreamGetFilePosition(Handle, Bass::FILEPOS_END));
    // Covers both a failed query, which is negative as a signed number, and an empty size that
    // would otherwise divide by zero.
    if (End <= 0)
        return 0;
    const auto Done =
        static_cast<qint64>(Api().BASS_StreamGetFilePosition(Handle, Bass::FILEPOS_DOWNLOAD));
    return qint32(std::llround(100.0 * double(Done) / double(End)));
}

void TBassMixer::GetMeter(qint32 &Left, qint32 &Right)
{
    Left = 0;
    Right = 0;
    const Bass::DWORD Handle = FChannelHandle;
    if (!Handle || !IsBassLoaded())
        return;
    if (IsStream() && (GetStatus() != TPlayStatus::psPlay || GetBufferPercent() <= 0))
        return;
    const Bass::DWORD Level = Api().BASS_ChannelGetLevel(Handle);
    // -1 is the library's failure.
    if (Level == 0xFFFFFFFF)
        return;
    // The low half is the left channel and the high half the right: 0x40002000 gives 8192 and
    // 16384.
    Left = qint32(Level & 0xFFFF);
    Right = qint32(Level >> 16);
}

TDurationMs TBassMixer::GetPositionMs()
{
    const Bass::DWORD Handle = FChannelHandle;
    if (!Handle || !IsBassLoaded())
        return 0;
    return std::llround(Api().BASS_ChannelBytes2Seconds(
                            Handle, Api().BASS_ChannelGetPosition(Handle, Bass::POS_BYTE)) *
                        1000);
}

void TBassMixer::SetPositionMs(TDurationMs MSec)
{
    const Bass::DWORD Handle = FChannelHandle;
    if (!Handle || !IsBassLoaded() || MSec == GetPositionMs())
        return;
    const Bass::QWORD Answer = Api().BASS_ChannelSeconds2Bytes(Handle, double(MSec) / 1000);
    // A time that cannot be converted leads to the start of the media.
    const Bass::QWORD Bytes = Failed(Answer) ? 0 : Answer;
    Api().BASS_ChannelSetPosition(Handle, Bytes, Bass::POS_BYTE);
    // Dated back so that the clock less the start time equals the position: at clock 100000, a
    // seek to 30000 stores 70000.
    FStartTimeMs = Now() - MSec;
}

// Volume is counted from 0 to 100000 against the library's 0 to 1, so 0.5 reads as 50000. No
// channel, or a failed query, reads as 0.
qint32 TBassMixer::GetVolume()
{
    const Bass::DWORD Handle = FChannelHandle;
    float Volume = 0;
    if (!Handle || !IsBassLoaded() ||
        !Api().BASS_ChannelGetAttribute(Handle, Bass::ATTRIB_VOL, &Volume))
        return 0;
    return qint32(std::trunc(double(Volume) * 100000));
}

void TBassMixer::SetVolume(qint32 Value)
{
    const Bass::DWORD Handle = FChannelHandle;
    if (!Handle || !IsBassLoaded())
        return;
    // Setting the volume also puts the balance back to the centre.
    Api().BASS_ChannelSetAttribute(Handle, Bass::ATTRIB_PAN, 0);
    Api().BASS_ChannelSetAttribute(Handle, Bass::ATTRIB_VOL, float(Value / 100000.0));
}

// Kept between 100 and 10000, so 50 becomes 100. InternalLoad hands the value to the library, so a
// channel already open keeps its buffer length. Without the library the call is ignored.
void TBassMixer::SetBufferMs(qint32 Value)
{
    if (IsBassLoaded())
        FBufferMs = std::clamp(Value, 100, 10000);
}
