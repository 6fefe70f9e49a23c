/*
 * Plays PCM over a PulseAudio threaded main loop, whose own thread talks to the server. The
 * connection owns loop and context; a stream borrows them, so Connect has to succeed before Open
 * can. Calling threads take the loop's lock through TLock, and the callbacks just signal the loop,
 * which wakes WaitFor to test its condition again. After Open, the caller fills the stream with
 * Write and starts it with SetCorked(false). PulseSinkFormat stands apart and asks over a short
 * TPulseConnection of its own.
 */
#include "platform/pulse/PulsePlayback.h"

#include "platform/pulse/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <functional>

namespace {

// Every wait for the server ends after this, so that a hung server cannot
// hold the player.
constexpr int OperationTimeoutMs = 3000;

// Groups the library's codes by what a caller can tell the user. A refused connection, an unknown
// sink name and a timeout all count as no device; codes not listed, such as PA_ERR_INTERNAL from
// Connect, become peOther.
TPulseError MapError(int Code)
{
    switch (Code) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_NOENTITY:
    case PA_ERR_TIMEOUT:
    case PA_ERR_CONNECTIONTERMINATED:
        return TPulseError::peNoDevice;
    case PA_ERR_ACCESS:
    case PA_ERR_AUTHKEY:
        return TPulseError::peAccess;
    case PA_ERR_INVALID:
    case PA_ERR_NOTSUPPORTED:
        return TPulseError::peFormat;
    default:
        return TPulseError::peOther;
    }
}

void Fail(TPulseFailure &Failure, int Code)
{
    Failure.Kind = MapError(Code);
    Failure.Text = QString::fromUtf8(pa_strerror(Code));
}

// Eight-bit samples are unsigned, 16-bit ones signed and little endian. Other widths return false
// and leave Result as it was.
bool SampleFormat(int BitsPerSample, pa_sample_format_t &Result)
{
    switch (BitsPerSample) {
    case 8:
        Result = PA_SAMPLE_U8;
        return true;
    case 16:
        Result = PA_SAMPLE_S16LE;
        return true;
    default:
        return false;
    }
}

// The cut-off makes -100 dB true silence; the library's conversion would still give a raw level of
// about 1412 out of 65536. 0 dB gives PA_VOLUME_NORM.
pa_volume_t VolumeOf(double VolumeDb)
{
    return VolumeDb <= -100.0 ? PA_VOLUME_MUTED : pa_sw_volume_from_dB(VolumeDb);
}

} // namespace

// Loop and Context are set and cleared together by Connect and Disconnect. Once the loop runs, the
// context is used with the loop's lock held, until Disconnect has stopped the thread.
struct TPulsePlayConnection::TImpl
{
    pa_threaded_mainloop *Loop = nullptr;
    pa_context *Context = nullptr;
    bool TimedOut = false;

    ~TImpl() { Disconnect(); }

    // The 0 means that the signalling thread does not wait for a waiter to take note. Signals
    // carry no reason, so a waiter has to test its own condition.
    void Signal() { pa_threaded_mainloop_signal(Loop, 0); }

    // Runs on the loop's thread; the flag is set before the signal so that the woken waiter sees
    // it.
    static void OnTimeOut(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *User)
    {
        auto *Self = static_cast<TImpl *>(User);
        Self->TimedOut = true;
        Self->Signal();
    }

    // Waits (lock held) until Done answers true or TimeoutMs passed.
    bool WaitFor(const std::function<bool()> &Done, int TimeoutMs)
    {
        // A condition that already holds may bring no further signal, so it is tested before any
        // waiting.
        if (Done())
            return true;
        pa_mainloop_api *Api = pa_threaded_mainloop_get_api(Loop);
        timeval Deadline{};
        // The timer takes a point in time, not a span: 3000 ms is added to the current time as
        // 3000000 microseconds. A negative timeout is raised to 0, since as an unsigned value it
        // would become enormous.
        pa_timeval_add(pa_gettimeofday(&Deadline),
                       static_cast<pa_usec_t>(std::max(TimeoutMs, 0)) * PA_USEC_PER_MSEC);
        TimedOut = false;
        pa_time_event *Timer = Api->time_new(Api, &Deadline, OnTimeOut, this);
        // The wait gives up the lock while it sleeps, which lets the loop's thread run callbacks.
        // It can wake for an unrelated signal, hence the loop.
        while (!Done() && !TimedOut)
            pa_threaded_mainloop_wait(Loop);
        if (Timer)
            Api->time_free(Timer);
        // Tested once more, because the condition may have come true just as the time ran out.
        return Done();
    }

    // Runs one operation to its end (lock held).
    bool Run(pa_operation *Operation)
    {
        // The library returns no operation when it could not send the request.
        if (!Operation)
            return false;
        // True tells that the operation has ended, not what the server answered.
        const bool Done = WaitFor(
            [Operation] { return pa_operation_get_state(Operation) != PA_OPERATION_RUNNING; },
            OperationTimeoutMs);
        // After a timeout the callback must not come any more, as nobody waits for it.
        if (!Done)
            pa_operation_cancel(Operation);
        // The reference belongs to this method on both paths, so callers must not use the
        // operation afterwards.
        pa_operation_unref(Operation);
        return Done;
    }

    // Needs the lock once the loop runs, as the loop's thread changes the context's state.
    bool Ready() const { return Context && pa_context_get_state(Context) == PA_CONTEXT_READY; }

    // Must be called without the lock: stopping the loop joins its thread, which may need the lock
    // to finish. With the thread gone, the rest needs no locking. The context goes before the loop
    // it was built on, and the cleared pointers make a second call do nothing.
    void Disconnect()
    {
        if (!Loop)
            return;
        pa_threaded_mainloop_stop(Loop);
        if (Context) {
            // Disconnecting changes the context's state, which would otherwise call OnContextState
            // during the teardown.
            pa_context_set_state_callback(Context, nullptr, nullptr);
            pa_context_disconnect(Context);
            pa_context_unref(Context);
        }
        pa_threaded_mainloop_free(Loop);
        Loop = nullptr;
        Context = nullptr;
    }
};

namespace {

// Holds the loop's lock for a scope, early returns included. The loop must exist, and the loop's
// own thread must not use this, since callbacks already run with the lock held.
class TLock
{
public:
    explicit TLock(pa_threaded_mainloop *ALoop) : Loop(ALoop) { pa_threaded_mainloop_lock(Loop); }
    ~TLock() { pa_threaded_mainloop_unlock(Loop); }
    TLock(const TLock &) = delete;
    TLock &operator=(const TLock &) = delete;

private:
    pa_threaded_mainloop *Loop;
};

void OnContextState(pa_context *, void *User)
{
    static_cast<TPulsePlayConnection::TImpl *>(User)->Signal();
}

// Ignores the success value; Run reads the end of the operation from its state.
void OnSuccess(pa_context *, int, void *User)
{
    static_cast<TPulsePlayConnection::TImpl *>(User)->Signal();
}

} // namespace

TPulsePlayConnection::TPulsePlayConnection() : FImpl(std::make_unique<TImpl>()) {}

TPulsePlayConnection::~TPulsePlayConnection() = default;

// Drops an earlier connection first, so streams opened on it have to be closed before. Failure is
// written only when the result is false.
bool TPulsePlayConnection::Connect(int TimeoutMs, TPulseFailure &Failure)
{
    FImpl->Disconnect();
    FImpl->Loop = pa_threaded_mainloop_new();
    if (!FImpl->Loop) {
        Fail(Failure, PA_ERR_INTERNAL);
        return false;
    }
    pa_mainloop_api *Api = pa_threaded_mainloop_get_api(FImpl->Loop);
    FImpl->Context = pa_context_new(Api, "Tallyvox Pro");
    if (!FImpl->Context || pa_threaded_mainloop_start(FImpl->Loop) < 0) {
        FImpl->Disconnect();
        Fail(Failure, PA_ERR_INTERNAL);
        return false;
    }
    int Code = PA_ERR_CONNECTIONREFUSED;
    {
        // The inner scope releases the lock before the Disconnect below, which stops the thread
        // and frees the loop.
        TLock Lock(FImpl->Loop);
        pa_context *Context = FImpl->Context;
        pa_context_set_state_callback(Context, OnContextState, FImpl.get());
        if (pa_context_connect(Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            FImpl->WaitFor(
                [Context] {
                    // A failed or terminated context ends the wait too, so a refused connection is
                    // reported without sitting out the timeout.
                    const pa_context_state_t State = pa_context_get_state(Context);
                    return State == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(State);
                },
                TimeoutMs);
            if (FImpl->Ready())
                return true;
        }
        // Read before Disconnect gives up the context. If the time simply ran out, the context has
        // no error, and PA_OK is turned into a timeout.
        Code = pa_context_errno(Context);
        if (Code == PA_OK)
            Code = PA_ERR_TIMEOUT;
    }
    FImpl->Disconnect();
    Fail(Failure, Code);
    return false;
}

bool TPulsePlayConnection::Connected() const
{
    // Without a loop there is nothing to lock.
    if (!FImpl->Loop)
        return false;
    TLock Lock(FImpl->Loop);
    return FImpl->Ready();
}

namespace {

// Found tells an answer without a sink from one whose sample layout was really filled in.
struct TSinkQuery
{
    TPulseConnection *Connection = nullptr;
    bool Found = false;
    pa_sample_spec Samples{};
};

void OnSinkInfo(pa_context *, const pa_sink_info *Info, int Eol, void *User)
{
    auto *Query = static_cast<TSinkQuery *>(User);
    if (Query->Connection->ListEnd(Eol))
        return;
    if (Info) {
        Query->Found = true;
        Query->Samples = Info->sample_spec;
    }
}

} // namespace

bool PulseSinkFormat(const QString &SinkName, int TimeoutMs, TPulseRecordFormat &Format,
                     TPulseFailure &Failure)
{
    TPulseConnection Connection(TimeoutMs);
    TSinkQuery Query;
    Query.Connection = &Connection;
    // The server itself resolves this special name to its current default sink.
    const QByteArray Name =
        SinkName.isEmpty() ? QByteArrayLiteral("@DEFAULT_SINK@") : SinkName.toUtf8();
    if (!Connection.Ready() ||
        !Connection.Run(pa_context_get_sink_info_by_name(Connection.Context(), Name.constData(),
                                                         OnSinkInfo, &Query)) ||
        !Query.Found) {
        // With no error recorded, the sink counts as not found, which MapError reports as
        // peNoDevice.
        const int Code = Connection.Context() ? pa_context_errno(Connection.Context()) : PA_OK;
        Fail(Failure, Code == PA_OK ? PA_ERR_NOENTITY : Code);
        return false;
    }
    Format.Channels = Query.Samples.channels;
    Format.SampleRate = int(Query.Samples.rate);
    // The answer keeps to the widths that SampleFormat accepts for Open. A stereo sink with 32-bit
    // float samples at 48000 Hz gives 2 channels, 48000 and 16.
    Format.BitsPerSample = Query.Samples.format == PA_SAMPLE_U8 ? 8 : 16;
    return true;
}

// --- playback streams -------------------------------------------------------------

struct TPulsePlayStream::TImpl
{
    // Set once the server has the stream ready and null otherwise; IsOpen and the other methods go
    // by it.
    pa_stream *Stream = nullptr;
    // Kept for SetVolume, which needs the stream's channel count.
    pa_sample_spec Samples{};
    std::size_t TargetBytes = 0;
};

namespace {

// User is the connection's TImpl, not the stream's, because the loop to signal belongs to the
// connection.
void OnStreamState(pa_stream *, void *User)
{
    static_cast<TPulsePlayConnection::TImpl *>(User)->Signal();
}

void OnStreamSuccess(pa_stream *, int, void *User)
{
    static_cast<TPulsePlayConnection::TImpl *>(User)->Signal();
}

} // namespace

TPulsePlayStream::TPulsePlayStream(TPulsePlayConnection &Connection)
    : FConnection(Connection), FImpl(std::make_unique<TImpl>())
{}

TPulsePlayStream::~TPulsePlayStream()
{
    Close();
}

// Stores the new stream in FImpl only after it is ready, so a failed call leaves the object
// closed.
bool TPulsePlayStream::Open(const QString &SinkName, const TPulseRecordFormat &Format,
                            std::size_t BufferBytes, double VolumeDb, TPulseFailure &Failure)
{
    Close();
    TPulsePlayConnection::TImpl &Connection = *FConnection.FImpl;
    if (!Connection.Loop) {
        Fail(Failure, PA_ERR_CONNECTIONTERMINATED);
        return false;
    }
    pa_sample_spec Samples{};
    Samples.channels = static_cast<uint8_t>(Format.Channels);
    Samples.rate = static_cast<uint32_t>(Format.SampleRate);
    // A layout such as 24-bit is turned down here as peFormat without asking the server.
    if (!SampleFormat(Format.BitsPerSample, Samples.format) || !pa_sample_spec_valid(&Samples)) {
        Fail(Failure, PA_ERR_NOTSUPPORTED);
        return false;
    }
    TLock Lock(Connection.Loop);
    // A loop alone is not enough, as the server may have gone away since Connect.
    if (!Connection.Ready()) {
        Fail(Failure, PA_ERR_CONNECTIONTERMINATED);
        return false;
    }
    pa_stream *Stream = pa_stream_new(Connection.Context, "Preview", &Samples, nullptr);
    if (!Stream) {
        Fail(Failure, pa_context_errno(Connection.Context));
        return false;
    }
    pa_stream_set_state_callback(Stream, OnStreamState, &Connection);
    // Like a running output buffer: plays from the first byte (silence when
    // it runs dry) instead of waiting for a prefill after each underrun.
    // The length asked for is the whole way to the ear, the output's own
    // buffer included, so that what is written is heard within it.
    pa_buffer_attr Attr{};
    // The value -1 leaves a limit to the server's choice.
    Attr.maxlength = static_cast<uint32_t>(-1);
    // For 100 ms of 16-bit stereo at 44100 Hz, BufferBytes would be 17640.
    Attr.tlength = static_cast<uint32_t>(BufferBytes);
    Attr.prebuf = 0;
    Attr.minreq = static_cast<uint32_t>(-1);
    Attr.fragsize = static_cast<uint32_t>(-1);
    pa_cvolume Volume;
    pa_cvolume_set(&Volume, Samples.channels, VolumeOf(VolumeDb));
    const QByteArray Sink = SinkName.toUtf8();
    // The timing flags keep the latency figures updated and interpolated, so that LatencyUsec can
    // answer without a round trip to the server.
    const auto Flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                       PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(Stream, Sink.isEmpty() ? nullptr : Sink.constData(), &Attr,
                                   Flags, &Volume, nullptr) >= 0) {
        Connection.WaitFor(
            [Stream] {
                const pa_stream_state_t State = pa_stream_get_state(Stream);
                return State == PA_STREAM_READY || !PA_STREAM_IS_GOOD(State);
            },
            OperationTimeoutMs);
        // The state decides, not the result of the wait, which is also true for a stream that
        // failed.
        if (pa_stream_get_state(Stream) == PA_STREAM_READY) {
            // Read back because the server may settle on another length than the one asked for.
            if (const pa_buffer_attr *Actual = pa_stream_get_buffer_attr(Stream))
                FImpl->TargetBytes = Actual->tlength;
            FImpl->Stream = Stream;
            FImpl->Samples = Samples;
            return true;
        }
    }
    // Taken before the clean-up calls, which can record an error of their own.
    const int Code = pa_context_errno(Connection.Context);
    Fail(Failure, Code == PA_OK ? PA_ERR_TIMEOUT : Code);
    pa_stream_set_state_callback(Stream, nullptr, nullptr);
    pa_stream_disconnect(Stream);
    pa_stream_unref(Stream);
    return false;
}

void TPulsePlayStream::Close()
{
    if (!FImpl->Stream)
        return;
    TPulsePlayConnection::TImpl &Connection = *FConnection.FImpl;
    if (!Connection.Loop) {
        FImpl->Stream = nullptr;
        return;
    }
    TLock Lock(Connection.Loop);
    // Keeps the disconnect from signalling a state change that no one waits for.
    pa_stream_set_state_callback(FImpl->Stream, nullptr, nullptr);
    pa_stream_disconnect(FImpl->Stream);
    pa_stream_unref(FImpl->Stream);
    FImpl->Stream = nullptr;
}

std::size_t TPulsePlayStream::TargetBytes() const
{
    return FImpl->TargetBytes;
}

bool TPulsePlayStream::IsOpen() const
{
    return FImpl->Stream != nullptr;
}

std::size_t TPulsePlayStream::WritableBytes()
{
    if (!FImpl->Stream)
        return 0;
    TLock Lock(FConnection.FImpl->Loop);
    const size_t Size = pa_stream_writable_size(FImpl->Stream);
    // The library reports an error as the largest size_t; passed on, it would look like endless
    // room.
    return Size == static_cast<size_t>(-1) ? 0 : Size;
}

// Queues the data without waiting for it to be heard. With no free callback the library copies it,
// so the caller may reuse the buffer at once. Size has to be whole frames, for example multiples
// of 4 bytes for 16-bit stereo.
bool TPulsePlayStream::Write(const void *Data, std::size_t Size)
{
    if (!FImpl->Stream)
        return false;
    TLock Lock(FConnection.FImpl->Loop);
    return pa_stream_write(FImpl->Stream, Data, Size, nullptr, 0, PA_SEEK_RELATIVE) == 0;
}

// Waits for the server, at most OperationTimeoutMs; the lock is given up meanwhile so that the
// answer can come in.
bool TPulsePlayStream::SetCorked(bool Corked)
{
    if (!FImpl->Stream)
        return false;
    TPulsePlayConnection::TImpl &Connection = *FConnection.FImpl;
    TLock Lock(Connection.Loop);
    return Connection.Run(
        pa_stream_cork(FImpl->Stream, Corked ? 1 : 0, OnStreamSuccess, &Connection));
}

// Leaves the corked state as it is.
bool TPulsePlayStream::Flush()
{
    if (!FImpl->Stream)
        return false;
    TPulsePlayConnection::TImpl &Connection = *FConnection.FImpl;
    TLock Lock(Connection.Loop);
    return Connection.Run(pa_stream_flush(FImpl->Stream, OnStreamSuccess, &Connection));
}

// A playback stream appears on the server as a sink input, so its volume is set through the
// context by the stream's index.
bool TPulsePlayStream::SetVolume(double VolumeDb)
{
    if (!FImpl->Stream)
        return false;
    TPulsePlayConnection::TImpl &Connection = *FConnection.FImpl;
    TLock Lock(Connection.Loop);
    pa_cvolume Volume;
    pa_cvolume_set(&Volume, FImpl->Samples.channels, VolumeOf(VolumeDb));
    return Connection.Run(pa_context_set_sink_input_volume(
        Connection.Context, pa_stream_get_index(FImpl->Stream), &Volume, OnSuccess, &Connection));
}

bool TPulsePlayStream::LatencyUsec(std::uint64_t &Usec)
{
    if (!FImpl->Stream)
        return false;
    TLock Lock(FConnection.FImpl->Loop);
    pa_usec_t Value = 0;
    int Negative = 0;
    // Also fails while no timing data has arrived yet, as can happen just after opening; Usec then
    // keeps its value.
    if (pa_stream_get_latency(FImpl->Stream, &Value, &Negative) != 0)
        return false;
    // The library gives the sign apart from the amount; a negative latency counts as none.
    Usec = Negative ? 0 : Value;
    return true;
}
