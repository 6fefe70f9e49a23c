#pragma once
// A live input read like a file: the blocks a capture delivered, so that a
// "relay://" line plays through the same path as decoded media.
#include "audio/AudioReader.h"
#include "audio/Audio_Capture.h"
#include "audio/Audio_MixerLine.h"

#include <vector>

class TDirectShowAudioRelay : public TAudioReader
{
public:
    TDirectShowAudioRelay();
    ~TDirectShowAudioRelay() override;

    // Silence where nothing was captured yet; answers the bytes captured.
    qint64 ReadBuffer(void *Buffer, qint64 Size) override;
    QString GetFileName() const override;
    TDurationMs GetPositionMs() const override;
    void SetFileName(const QString &AFileName) override;
    void SetPositionMs(TDurationMs Value) override;
    qint64 CanReadBytes() override;
    // A live input has no end.
    TDurationMs DurationMs() const override;
    qint64 SizeBytes() const override;
    void Start() override;
    void Stop() override;
    WAVEFORMATEX WaveFormat() const override;

    bool Active() const { return FCapture.Active(); }
    qint32 BufferMs() const { return FCapture.BufferMs(); }
    void SetBufferMs(qint32 Value) { FCapture.SetBufferMs(Value); }
    TDSCapture &Capture() { return FCapture; }
    const TMixerLine &Line() const { return FLine; }
    void FreeTempBuffer();

private:
    TDSCapture FCapture;
    TMixerLine FLine{TMixerLineType::mltRelay};
    TDurationMs FStartTimeMs = 0;
    std::vector<unsigned char> FTempBuffer;
};
