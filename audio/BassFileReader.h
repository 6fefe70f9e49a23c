#pragma once
// Decodes a file through the optional BASS library.
#include "audio/AudioReader.h"
#include "audio/Audio_BassDll.h"

class TBassFileReader : public TAudioReader
{
public:
    TBassFileReader() = default;
    ~TBassFileReader() override;

    void Close() override;
    // The library's count: negative at the end or on an error.
    qint64 ReadBuffer(void *Buffer, qint64 Size) override;
    QString GetFileName() const override { return FFileName; }
    TDurationMs GetPositionMs() const override;
    // Failure raises "Unable to load file: " and the name.
    void SetFileName(const QString &AFileName) override;
    void SetPositionMs(TDurationMs Value) override;
    TDurationMs DurationMs() const override { return FDurationMs; }
    qint64 SizeBytes() const override { return FSizeBytes; }
    WAVEFORMATEX WaveFormat() const override { return FWaveFormat; }

private:
    TDurationMs FDurationMs = 0;
    QString FFileName;
    qint64 FSizeBytes = 0;
    Bass::HSTREAM FStreamHandle = 0;
    WAVEFORMATEX FWaveFormat{};

    // The library loaded, a stream open and a channel count known.
    bool IsValid() const;
    TDurationMs BytesToMs(qint64 Bytes) const;
};
