/*
 * Captures PCM through PulseAudio's simple API, whose calls block the calling thread and need no
 * main loop here. Open checks the format, connects and stores the handle, Read fills the caller's
 * buffer from it, and Close frees it. That handle is the sole state, and the library's error codes
 * are turned into TPulseRecordError on opening.
 */
#include "platform/pulse/PulseRecord.h"

#include <pulse/error.h>
#include <pulse/simple.h>

namespace {

// The 24-bit format is packed into 3 bytes per sample, and 32-bit means integers, not floats. An
// unknown width leaves Result unset.
bool SampleFormat(int BitsPerSample, pa_sample_format_t &Result)
{
    switch (BitsPerSample) {
    case 8:
        Result = PA_SAMPLE_U8;
        return true;
    case 16:
        Result = PA_SAMPLE_S16LE;
        return true;
    case 24:
        Result = PA_SAMPLE_S24LE;
        return true;
    case 32:
        Result = PA_SAMPLE_S32LE;
        return true;
    default:
        return false;
    }
}

// Codes not listed, PA_ERR_CONNECTIONTERMINATED among them, become preOther.
TPulseRecordError MapError(int Code)
{
    switch (Code) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_NOENTITY:
    case PA_ERR_TIMEOUT:
        return TPulseRecordError::preNoDevice;
    case PA_ERR_ACCESS:
    case PA_ERR_AUTHKEY:
        return TPulseRecordError::preAccess;
    case PA_ERR_INVALID:
    case PA_ERR_NOTSUPPORTED:
        return TPulseRecordError::preFormat;
    default:
        return TPulseRecordError::preOther;
    }
}

} // namespace

struct TPulseRecordStream::TImpl
{
    pa_simple *Stream = nullptr;
};

TPulseRecordStream::TPulseRecordStream() : FImpl(std::make_unique<TImpl>()) {}

TPulseRecordStream::~TPulseRecordStream()
{
    Close();
}

TPulseRecordError TPulseRecordStream::Open(const QString &SourceName,
                                           const TPulseRecordFormat &Format, QString *Detail)
{
    Close();
    pa_sample_spec Samples{};
    Samples.channels = static_cast<uint8_t>(Format.Channels);
    Samples.rate = static_cast<uint32_t>(Format.SampleRate);
    // Has to come before the buffer size below, since pa_usec_to_bytes needs a valid layout.
    if (!SampleFormat(Format.BitsPerSample, Samples.format) || !pa_sample_spec_valid(&Samples)) {
        if (Detail)
            *Detail = QString::fromUtf8(pa_strerror(PA_ERR_NOTSUPPORTED));
        return TPulseRecordError::preFormat;
    }
    // Small fragments keep a stopping reader from waiting long.
    pa_buffer_attr Attr{};
    Attr.maxlength = static_cast<uint32_t>(-1);
    // 20000 microseconds is 20 ms; at 44100 Hz in 16-bit stereo that makes 3528 bytes.
    Attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(20000, &Samples));
    const QByteArray Source = SourceName.toUtf8();
    int Error = 0;
    // An empty name is passed as null, which picks the server's default source. On failure the
    // handle is null and Error says why.
    FImpl->Stream = pa_simple_new(nullptr, "Tallyvox", PA_STREAM_RECORD,
                                  Source.isEmpty() ? nullptr : Source.constData(), "Capture", &Samples,
                                  nullptr, &Attr, &Error);
    if (FImpl->Stream)
        return TPulseRecordError::preNone;
    if (Detail)
        *Detail = QString::fromUtf8(pa_strerror(Error));
    return MapError(Error);
}

bool TPulseRecordStream::IsOpen() const
{
    return FImpl->Stream != nullptr;
}

// A closed stream gives false as well, and the error code is not passed on.
bool TPulseRecordStream::Read(void *Buffer, std::size_t Size)
{
    int Error = 0;
    return FImpl->Stream && pa_simple_read(FImpl->Stream, Buffer, Size, &Error) == 0;
}

// The handle is reset after freeing, so Open and the destructor can call this on a closed stream.
void TPulseRecordStream::Close()
{
    if (FImpl->Stream)
        pa_simple_free(FImpl->Stream);
    FImpl->Stream = nullptr;
}
