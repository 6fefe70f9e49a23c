#pragma once
// Decodes any file FFmpeg can play into 16-bit interleaved PCM at the file's
// own rate and channel count, with sample-exact seeking.
#include "audio/AudioReader.h"

#include <memory>

class TDirectShowFileReader : public TAudioReader
{
public:
    TDirectShowFileReader();
    ~TDirectShowFileReader() override;

    void Close() override;
    // Whatever was asked while data lasts, 0 at the end; a damaged frame is
    // skipped, a truncated file simply ends early.
    qint64 ReadBuffer(void *Buffer, qint64 Size) override;
    QString GetFileName() const override { return FFileName; }
    TDurationMs GetPositionMs() const override { return FPositionMs; }
    void SetFileName(const QString &AFileName) override;
    // Lands on the exact sample; the current position does nothing.
    void SetPositionMs(TDurationMs Value) override;
    TDurationMs DurationMs() const override { return FFDurationMs; }
    qint64 SizeBytes() const override { return FSizeBytes; }
    // Rewinds.
    void Stop() override { SetPositionMs(0); }
    WAVEFORMATEX WaveFormat() const override { return FWaveFormat; }

    // One line per stage (demuxer, decoder): its name, " [", the library
    // file, "]", CR LF. Empty while nothing is open.
    QString CodecInfo() const;

    // The message for a result code: the table of the known codes, else
    // FFmpeg's text (at most 300 characters), else "Unrecognized error value.".
    static QString ErrorText(qint32 Code);
    // 0 passes; anything else raises EAudioReadError with the code.
    static void CheckResult(qint32 Code);

private:
    struct TDecoder;
    std::unique_ptr<TDecoder> FDecoder;
    TDurationMs FFDurationMs = 0;
    QString FFileName;
    TDurationMs FPositionMs = 0;
    qint64 FSizeBytes = 0;
    WAVEFORMATEX FWaveFormat{};
    // The offset in the decoded PCM of the next byte handed out.
    qint64 FBytePosition = 0;

    void Open();
    void UpdatePosition();
};
