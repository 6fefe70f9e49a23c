#pragma once
// The contract of every PCM source: a file decoder or a live input that hands
// out blocks of PCM on request, seeks, and tells its duration and format.
#include "audio/Audio_Sample.h"
#include "core/Exception.h"
#include "core/Type_Functions.h"

#include <QString>

#include <functional>
#include <vector>

// A decoder failure with the code that caused it.
class EAudioReadError : public Exception
{
public:
    EAudioReadError(const QString &Message, qint32 AErrorCode)
        : Exception(Message), ErrorCode(AErrorCode)
    {}
    QString ClassName() const override { return QStringLiteral("EAudioReadError"); }

    qint32 ErrorCode;
};

using TAudioReadBytesEvent = std::function<void(const void *Buffer, qint64 Size)>;
using TAudioReadDataEvent = std::function<void(const TWaveDataArray &Data, qint64 Size)>;

class TAudioReader
{
public:
    TAudioReader() = default;
    TAudioReader(const TAudioReader &) = delete;
    TAudioReader &operator=(const TAudioReader &) = delete;
    // Derived readers close their source in their own destructor.
    virtual ~TAudioReader() = default;

    virtual void Close() {}
    // Up to Size bytes of PCM; 0 (or a negative count) at the end.
    virtual qint64 ReadBuffer(void *Buffer, qint64 Size) = 0;
    virtual QString GetFileName() const = 0;
    virtual TDurationMs GetPositionMs() const = 0;
    // Opens the source; failures raise.
    virtual void SetFileName(const QString &Value) = 0;
    virtual void SetPositionMs(TDurationMs Value) = 0;
    // Bytes available without waiting: only live sources know.
    virtual qint64 CanReadBytes() { return 0; }
    virtual TDurationMs DurationMs() const = 0;
    // The decoded length in bytes.
    virtual qint64 SizeBytes() const = 0;
    virtual void Start() {}
    virtual void Stop() {}
    virtual WAVEFORMATEX WaveFormat() const = 0;

    QString FileName() const { return GetFileName(); }
    TDurationMs PositionMs() const { return GetPositionMs(); }
    const TAudioReadBytesEvent &OnReadBytes() const { return FOnReadBytes; }
    void SetOnReadBytes(const TAudioReadBytesEvent &Value) { FOnReadBytes = Value; }
    const TAudioReadDataEvent &OnReadData() const { return FOnReadData; }
    void SetOnReadData(const TAudioReadDataEvent &Value) { FOnReadData = Value; }

    // 0 for a null buffer, without touching the source.
    qint64 ReadBytes(void *Buffer, qint64 Size);
    // Size frames as interleaved 16-bit values (8-bit samples widened, other
    // depths 0); answers the number of values.
    qint64 ReadData(TWaveDataArray &Data, qint64 Size);
    qint64 ReadFrame(TAudioFrame &Frame, qint64 Size);
    double DurationSec() const { return static_cast<double>(DurationMs()) / 1000.0; }
    void FreeTempBuffer();

private:
    TAudioReadBytesEvent FOnReadBytes;
    TAudioReadDataEvent FOnReadData;
    // Grown when a read needs more, never shrunk.
    std::vector<unsigned char> FTempBuffer;
};
