/*
 * Decodes the best audio stream of a file into 16-bit PCM through FFmpeg. SetFileName builds a
 * TDecoder that owns the FFmpeg objects, and ReadBuffer copies from its Pending bytes, decoding
 * one more frame whenever they run out. Seeking jumps to a point at or before the target where it
 * can, then decodes forward and drops the samples in front of it. FBytePosition counts the PCM
 * handed out, and the position in milliseconds is derived from it. Failures leave as
 * EAudioReadError through CheckResult, so a file has to be open before reading or seeking.
 */
#include "audio/DirectShowFileReader.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Codes with the top bit set turn negative here: 0x80040403 becomes -2147220477. Table entries
// must go through the same conversion before they are compared with a signed code.
constexpr qint32 ResultCode(quint32 Value)
{
    return static_cast<qint32>(Value);
}

constexpr qint32 InvalidBufferSize = ResultCode(0x08000001);
constexpr qint32 InvalidPointer = ResultCode(0x80004003);
constexpr qint32 NoStream = ResultCode(0x80040403);
constexpr qint32 NoSeeking = ResultCode(0x80040404);
constexpr qint32 FormatsIncompatible = ResultCode(0x80040405);
constexpr qint32 NotInitialized = ResultCode(0x80040407);

// A decoder that keeps failing without producing a frame has nothing left.
constexpr int MaxFailuresInARow = 1000;
constexpr int MaxErrorTextLength = 300;

struct TResultText
{
    quint32 Code;
    const char *Text;
};

constexpr TResultText ResultTexts[] = {
    {0x00040001, "The asynchronous update is pending."},
    {0x00040002, "Sample was not updated after forced completion."},
    {0x00040003, "Reached the end of the stream; the sample wasn't updated."},
    {0x08000001, "Invalid buffer size."},
    {0x80004002, "No interface."},
    {0x80004003, "This method tried to access an invalid pointer."},
    {0x80004004, "The update aborted."},
    {0x80040110, "This class cannot be created as part of an aggregate."},
    {0x80040154, "A specified class is not registered in the registration database."},
    {0x80040401, "An IMediaStream object could not be removed from an IMultiMediaStream object "
                 "because it still contains at least one allocated sample."},
    {0x80040402, "The specified purpose ID can't be used for the call."},
    {0x80040403, "No stream can be found with the specified attributes."},
    {0x80040404, "One or more media streams don't support seeking."},
    {0x80040405, "The stream formats are not compatible."},
    {0x80040406, "This sample already has a pending update."},
    {0x80040407, "The object can't accept the call because its initialize function or "
                 "equivalent has not been called."},
    {0x80040408, "Source already defined."},
    {0x80040409, "The stream type is not valid for this operation."},
    {0x8004040A, "The IMultiMediaStream object is not in running state."},
    {0x80070057, "One of the parameters is invalid."},
};

// The file of the shared library that holds Address.
QString LibraryFile(const void *Address)
{
    // dladdr answers 0 when the address belongs to no loaded object; the name is then left empty.
    Dl_info Info{};
    if (dladdr(Address, &Info) == 0 || !Info.dli_fname)
        return QString();
    return QFile::decodeName(Info.dli_fname);
}

QString StageLine(const char *LongName, const char *Name, const void *LibraryAddress)
{
    // The descriptive name is preferred and the short one is the fallback. With neither, the stage
    // gets no line at all, not even its library.
    const char *Shown = LongName && *LongName ? LongName : Name;
    if (!Shown || !*Shown)
        return QString();
    return QString::fromUtf8(Shown) + QStringLiteral(" [") + LibraryFile(LibraryAddress) +
           QStringLiteral("]\r\n");
}

} // namespace

// Everything FFmpeg holds for one open file, together with the decoding state. Output has the rate
// and channel count of the decoder, so one decoded sample per channel gives exactly one PCM block
// of BlockAlign bytes.
struct TDirectShowFileReader::TDecoder
{
    AVFormatContext *Format = nullptr;
    AVCodecContext *Codec = nullptr;
    SwrContext *Resampler = nullptr;
    AVPacket *Packet = nullptr;
    AVFrame *Frame = nullptr;
    AVChannelLayout Layout{};
    int Stream = -1;
    int BlockAlign = 0;
    int SampleRate = 0;
    // Decoded PCM not handed out yet, from PendingStart on.
    std::vector<unsigned char> Pending;
    size_t PendingStart = 0;
    // The sample index (at the output rate) of the frame decoded last, from
    // its time stamp; -1 when it carried none.
    qint64 FrameIndex = -1;
    bool Draining = false;
    bool Ended = false;

    // Each of these calls accepts a pointer that is still null, so a decoder abandoned halfway
    // through Open is released the same way as a complete one.
    ~TDecoder()
    {
        av_frame_free(&Frame);
        av_packet_free(&Packet);
        swr_free(&Resampler);
        avcodec_free_context(&Codec);
        avformat_close_input(&Format);
        av_channel_layout_uninit(&Layout);
    }

    // Valid only once Format is open and Stream holds the index that was found.
    AVStream *AudioStream() const { return Format->streams[Stream]; }
    size_t PendingSize() const { return Pending.size() - PendingStart; }

    void ResetPending()
    {
        Pending.clear();
        PendingStart = 0;
    }

    // Decodes the next frame into Pending; false at the end of the data.
    bool DecodeFrame()
    {
        // Counts the errors since this call began. EAGAIN is not an error and does not add to it;
        // the 1001st real error ends the data.
        int Failures = 0;
        while (!Ended) {
            // Frames are fetched before any packet is sent, and a packet is sent only when the
            // decoder asks for more. That leaves it room to accept the packet, which FeedPacket
            // relies on when it ignores the result of sending.
            const int Result = avcodec_receive_frame(Codec, Frame);
            if (Result == 0)
                return Convert();
            if (Result == AVERROR_EOF) {
                Ended = true;
            } else if (Result == AVERROR(EAGAIN)) {
                FeedPacket();
            } else if (++Failures > MaxFailuresInARow) {
                Ended = true;
            }
        }
        return false;
    }

    void FeedPacket()
    {
        // Input has already run out, so a decoder that still asks for more has nothing left to
        // give.
        if (Draining) {
            Ended = true;
            return;
        }
        // A read error mid-file (a truncated or broken file) ends the data
        // like its proper end: what was decoded stays valid.
        if (av_read_frame(Format, Packet) < 0) {
            Draining = true;
            // The null packet switches the decoder to draining: it hands out the frames it still
            // holds and then reports AVERROR_EOF, which sets Ended in DecodeFrame. Without it the
            // last frames of some formats would be lost.
            avcodec_send_packet(Codec, nullptr);
            return;
        }
        // A damaged packet is dropped; the decoder goes on with the next.
        if (Packet->stream_index == Stream)
            avcodec_send_packet(Codec, Packet);
        // Packets of other streams, such as a cover picture or video, are released here too, or
        // their data would pile up.
        av_packet_unref(Packet);
    }

    // Turns Frame into interleaved PCM in Pending, replacing what was there, so it may run only
    // when the earlier bytes are used up or unwanted. A failed conversion leaves Pending empty but
    // still answers true; the callers then go on to the next frame.
    bool Convert()
    {
        const qint64 Stamp = Frame->best_effort_timestamp;
        const AVStream *Audio = AudioStream();
        const qint64 Start = Audio->start_time == AV_NOPTS_VALUE ? 0 : Audio->start_time;
        // Time stamps count in the stream's time base and may not begin at 0. With a base of
        // 1/1000, a start of 25 and a stamp of 2025, the frame begins 2000 ms in, which is sample
        // 88200 at 44100 Hz.
        FrameIndex = Stamp == AV_NOPTS_VALUE
                         ? -1
                         : av_rescale_q(Stamp - Start, Audio->time_base, AVRational{1, SampleRate});
        const int Samples = Frame->nb_samples;
        ResetPending();
        Pending.resize(static_cast<size_t>(Samples) * static_cast<size_t>(BlockAlign));
        uint8_t *Out = Pending.data();
        // Room for Samples is enough because the input and output rates are equal: the resampler
        // only changes the sample format and keeps nothing back.
        const int Converted =
            Samples > 0 ? swr_convert(Resampler, &Out, Samples,
                                      const_cast<const uint8_t **>(Frame->extended_data), Samples)
                        : 0;
        av_frame_unref(Frame);
        // Cuts the block down to what was really converted; a negative error code counts as 0.
        Pending.resize(static_cast<size_t>(std::max(Converted, 0)) *
                       static_cast<size_t>(BlockAlign));
        return true;
    }

    // Decodes until the frame that holds sample Target and drops what
    // precedes it in that frame.
    void SkipTo(qint64 Target)
    {
        while (DecodeFrame()) {
            // Samples per channel in this frame, not bytes.
            const qint64 Frames = static_cast<qint64>(Pending.size()) / BlockAlign;
            // A frame without a time stamp cannot be placed: it is taken as found.
            if (FrameIndex >= 0 && FrameIndex + Frames <= Target)
                continue;
            // For target 44100 and a stereo frame of 1152 samples starting at 43776, the frame
            // ends at 44928 and is kept. Drop is 324 samples, so PendingStart becomes 1296 bytes.
            // The check above ensures that Drop stays below the frame's length.
            const qint64 Drop = FrameIndex < 0 ? 0 : std::max<qint64>(Target - FrameIndex, 0);
            PendingStart = static_cast<size_t>(Drop * BlockAlign);
            return;
        }
        // The target lies behind the last frame. Pending still holds that frame's samples, which
        // precede the target and must not be handed out.
        ResetPending();
    }
};

TDirectShowFileReader::TDirectShowFileReader() = default;

TDirectShowFileReader::~TDirectShowFileReader()
{
    Close();
}

void TDirectShowFileReader::Close()
{
    FDecoder.reset();
}

QString TDirectShowFileReader::ErrorText(qint32 Code)
{
    // The fixed table goes first, and FFmpeg is asked only about codes it does not list. Its text
    // is used only when av_strerror reports success, since it also writes a generic text for
    // unknown codes.
    for (const TResultText &Entry : ResultTexts)
        if (ResultCode(Entry.Code) == Code)
            return QString::fromLatin1(Entry.Text);
    char Text[MaxErrorTextLength + 1] = {};
    if (av_strerror(Code, Text, sizeof(Text)) == 0 && Text[0] != '\0')
        return QString::fromUtf8(Text).left(MaxErrorTextLength);
    return QStringLiteral("Unrecognized error value.");
}

void TDirectShowFileReader::CheckResult(qint32 Code)
{
    if (Code != 0)
        throw EAudioReadError(ErrorText(Code), Code);
}

void TDirectShowFileReader::SetFileName(const QString &AFileName)
{
    // All state of the previous file is cleared before the new one is opened, so after a failure
    // the reader reports no duration, size or position of the old file. The new name is kept even
    // then.
    Close();
    FFileName = AFileName;
    FPositionMs = 0;
    FBytePosition = 0;
    FFDurationMs = 0;
    FSizeBytes = 0;
    FWaveFormat = WAVEFORMATEX{};
    try {
        Open();
    } catch (...) {
        Close();
        throw;
    }
}

void TDirectShowFileReader::Open()
{
    // The decoder stays local until the last line of Open. Any CheckResult that throws on the way
    // destroys it, and FDecoder is set only when everything has succeeded.
    auto Decoder = std::make_unique<TDecoder>();
    const QByteArray Path = QFile::encodeName(FFileName);
    // FFmpeg reports errors as negative numbers, and some of its calls answer positive values on
    // success. std::min(..., 0) folds the successes to 0, the only value CheckResult lets pass.
    CheckResult(
        std::min(avformat_open_input(&Decoder->Format, Path.constData(), nullptr, nullptr), 0));
    CheckResult(std::min(avformat_find_stream_info(Decoder->Format, nullptr), 0));
    const AVCodec *Codec = nullptr;
    const int Stream = av_find_best_stream(Decoder->Format, AVMEDIA_TYPE_AUDIO, -1, -1, &Codec, 0);
    // Translated to the table's own code so that the message speaks of a missing stream. Other
    // failures keep FFmpeg's code.
    if (Stream == AVERROR_STREAM_NOT_FOUND)
        CheckResult(NoStream);
    // A found stream has an index of 0 or more, so index 2 becomes 0 here and passes.
    CheckResult(std::min(Stream, 0));
    Decoder->Stream = Stream;
    Decoder->Codec = avcodec_alloc_context3(Codec);
    if (!Decoder->Codec)
        CheckResult(AVERROR(ENOMEM));
    // Copies the stream's parameters, such as rate, channels and codec data, into the context.
    // This must come before avcodec_open2, which reads them.
    CheckResult(std::min(
        avcodec_parameters_to_context(Decoder->Codec, Decoder->AudioStream()->codecpar), 0));
    CheckResult(std::min(avcodec_open2(Decoder->Codec, Codec, nullptr), 0));

    const int Channels = Decoder->Codec->ch_layout.nb_channels;
    Decoder->SampleRate = Decoder->Codec->sample_rate;
    if (Channels < 1 || Channels > 255 || Decoder->SampleRate < 1)
        CheckResult(FormatsIncompatible);
    // A layout without named channels (a WAV file without a channel mask)
    // takes the usual layout of its channel count.
    if (Decoder->Codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&Decoder->Layout, Channels);
    else
        CheckResult(
            std::min(av_channel_layout_copy(&Decoder->Layout, &Decoder->Codec->ch_layout), 0));
    // Layout and rate are the same on both sides; only the sample format changes, to interleaved
    // 16-bit.
    CheckResult(
        std::min(swr_alloc_set_opts2(&Decoder->Resampler, &Decoder->Layout, AV_SAMPLE_FMT_S16,
                                     Decoder->SampleRate, &Decoder->Layout,
                                     Decoder->Codec->sample_fmt, Decoder->SampleRate, 0, nullptr),
                 0));
    CheckResult(std::min(swr_init(Decoder->Resampler), 0));
    Decoder->Packet = av_packet_alloc();
    Decoder->Frame = av_frame_alloc();
    if (!Decoder->Packet || !Decoder->Frame)
        CheckResult(AVERROR(ENOMEM));

    TWaveFormatTypeHelper::Init(FWaveFormat, static_cast<quint16>(Channels), 16,
                                static_cast<quint32>(Decoder->SampleRate));
    // Two channels of 16 bits give 4 bytes. All conversions between samples and bytes in the
    // decoder use this value.
    Decoder->BlockAlign = FWaveFormat.nBlockAlign;
    const AVStream *Audio = Decoder->AudioStream();
    double DurationMs = 0;
    // The stream's own duration is preferred because the container's may cover other, longer
    // streams. The container counts in microseconds: 180500000 becomes 180500 ms. When neither is
    // known, duration and size stay 0 although the file can be read.
    if (Audio->duration != AV_NOPTS_VALUE && Audio->duration > 0)
        DurationMs = static_cast<double>(Audio->duration) * av_q2d(Audio->time_base) * 1000.0;
    else if (Decoder->Format->duration != AV_NOPTS_VALUE && Decoder->Format->duration > 0)
        DurationMs = static_cast<double>(Decoder->Format->duration) * 1000.0 / AV_TIME_BASE;
    FFDurationMs = static_cast<TDurationMs>(DurationMs);
    FSizeBytes = TWaveFormatTypeHelper::MsToBytes(FWaveFormat, DurationMs);
    FDecoder = std::move(Decoder);
}

qint64 TDirectShowFileReader::ReadBuffer(void *Buffer, qint64 Size)
{
    if (Size < 1)
        CheckResult(InvalidBufferSize);
    if (!Buffer)
        CheckResult(InvalidPointer);
    if (!FDecoder)
        CheckResult(NotInitialized);
    auto *Out = static_cast<unsigned char *>(Buffer);
    qint64 Done = 0;
    // Runs until the request is met or the data ends, so a short result means the end. A frame
    // that yielded no bytes makes Part 0 and simply leads to another round.
    while (Done < Size) {
        if (FDecoder->PendingSize() == 0 && !FDecoder->DecodeFrame())
            break;
        const size_t Part = std::min(FDecoder->PendingSize(), static_cast<size_t>(Size - Done));
        std::memcpy(Out + Done, FDecoder->Pending.data() + FDecoder->PendingStart, Part);
        FDecoder->PendingStart += Part;
        Done += static_cast<qint64>(Part);
    }
    FBytePosition += Done;
    UpdatePosition();
    return Done;
}

void TDirectShowFileReader::UpdatePosition()
{
    const qint64 Frames = FWaveFormat.nBlockAlign ? FBytePosition / FWaveFormat.nBlockAlign : 0;
    // Whole frames are counted first, then turned into milliseconds: 176400 bytes of 16-bit stereo
    // at 44100 Hz are 44100 frames, or 1000 ms. The zero checks cover the empty format of a reader
    // with no file.
    FPositionMs = FWaveFormat.nSamplesPerSec ? Frames * 1000 / FWaveFormat.nSamplesPerSec : 0;
}

void TDirectShowFileReader::SetPositionMs(TDurationMs Value)
{
    if (Value == FPositionMs)
        return;
    if (!FDecoder)
        CheckResult(NotInitialized);
    FPositionMs = Value;
    TDecoder &Decoder = *FDecoder;
    // The target as a sample index; a negative position is treated as the start.
    const qint64 Target = av_rescale(std::max<TDurationMs>(Value, 0), Decoder.SampleRate, 1000);
    const AVStream *Audio = Decoder.AudioStream();
    const qint64 Start = Audio->start_time == AV_NOPTS_VALUE ? 0 : Audio->start_time;
    const qint64 Stamp = av_rescale_q(Target, AVRational{1, Decoder.SampleRate}, Audio->time_base);
    // The first try lands on a key frame at or before the target, from which SkipTo can decode
    // forward. Only if that fails is any frame accepted.
    if (av_seek_frame(Decoder.Format, Decoder.Stream, Start + Stamp, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(Decoder.Format, Decoder.Stream, Start + Stamp,
                      AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        CheckResult(NoSeeking);
    // Drops the frames the decoder still holds from the old place, and also lets it take packets
    // again after draining.
    avcodec_flush_buffers(Decoder.Codec);
    Decoder.ResetPending();
    // Both flags may be set from an earlier run to the end; left set, they would stop decoding
    // after a rewind.
    Decoder.Draining = false;
    Decoder.Ended = false;
    Decoder.SkipTo(Target);
    FBytePosition = Target * Decoder.BlockAlign;
    UpdatePosition();
    // The position asked for stands, even where whole milliseconds and the
    // sample rate do not divide evenly.
    FPositionMs = Value;
}

QString TDirectShowFileReader::CodecInfo() const
{
    if (!FDecoder)
        return QString();
    const AVInputFormat *Demuxer = FDecoder->Format->iformat;
    const AVCodec *Codec = FDecoder->Codec->codec;
    QString Result;
    // The address of one function from each library lets dladdr name the file the library was
    // loaded from: avformat_open_input for the demuxer, avcodec_open2 for the decoder.
    if (Demuxer)
        Result += StageLine(Demuxer->long_name, Demuxer->name,
                            reinterpret_cast<const void *>(&avformat_open_input));
    if (Codec)
        Result += StageLine(Codec->long_name, Codec->name,
                            reinterpret_cast<const void *>(&avcodec_open2));
    return Result;
}
