#pragma once
// The one contract through which the preview player drives every output back
// end (files, network streams, relayed and mixer-controlled input lines).
//
// Units: times and positions are milliseconds (int64, the largest value for
// media without an end); volume is 0..100000 except for the DirectSound back
// end, which takes hundredths of a decibel (-10000..0); meter values are peaks
// on the 16-bit scale 0..32768; buffers are milliseconds and their fill a
// percent 0..100.
#include "audio/Audio_MixerDevice.h"
#include "audio/Audio_PlayStatus.h"
#include "core/Sys_Functions.h"
#include "core/Type_Functions.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// Handed every block a back end produces or captures, on the back end's own
// worker thread, before the block is played; the block may be changed in
// place. The result is not used.
using TAudioBufferCallBack =
    std::function<qint32(void *Data, quint32 Size, WAVEFORMATEX &WaveFormat)>;

// A back end's metadata. Worker threads update it while the player reads, so
// every access takes the lock.
class TMixerMeta
{
public:
    static inline const QString KeyCodec = QStringLiteral("CodecInfo");
    static inline const QString KeyError = QStringLiteral("Error");
    static inline const QString KeyStreamTitle = QStringLiteral("StreamTitle");

    // The empty text for an absent key.
    QString GetParam(const QString &ParamName) const;
    void SetParam(const QString &ParamName, const QString &Value);
    void Clear();
    int Count() const;

    QString Info_Codec() const { return GetParam(KeyCodec); }
    void SetInfo_Codec(const QString &Value) { SetParam(KeyCodec, Value); }
    QString Info_Error() const { return GetParam(KeyError); }
    void SetInfo_Error(const QString &Value) { SetParam(KeyError, Value); }
    QString Info_StreamTitle() const { return GetParam(KeyStreamTitle); }
    void SetInfo_StreamTitle(const QString &Value) { SetParam(KeyStreamTitle, Value); }

private:
    mutable std::mutex FLock;
    QHash<QString, QString> FValues;
};

// The operations stay in this order: back ends are written against it.
class IMixerInterface
{
public:
    IMixerInterface() = default;
    IMixerInterface(const IMixerInterface &) = delete;
    IMixerInterface &operator=(const IMixerInterface &) = delete;
    virtual ~IMixerInterface() = default;

    virtual void CloseMedia() = 0;
    virtual qint32 GetBufferMs() = 0;
    virtual qint32 GetBufferPercent() = 0;
    // The process-wide list the back end plays to; not the caller's.
    virtual TMixerDevices *GetDevices() = 0;
    virtual TDurationMs GetDurationMs() = 0;
    virtual QString GetMediaName() = 0;
    virtual void GetMeter(qint32 &Left, qint32 &Right) = 0;
    virtual TAudioBufferCallBack GetOnAudioBuffer() = 0;
    virtual TDurationMs GetPositionMs() = 0;
    virtual TThreadPriority GetPriority() = 0;
    virtual TPlayStatus GetStatus() = 0;
    virtual qint32 GetVolume() = 0;
    virtual WAVEFORMATEX GetWaveFormat() = 0;
    // Raises when the media cannot be opened.
    virtual void LoadMedia(const QString &Value) = 0;
    virtual TMixerMeta &Meta() = 0;
    virtual void Pause() = 0;
    virtual void Play() = 0;
    virtual void Prepare(TDurationMs APositionMs) = 0;
    virtual void RestartCapture() = 0;
    virtual void RestartMedia() = 0;
    virtual void SetBufferMs(qint32 Value) = 0;
    virtual void SetDevice(const TMixerDevice *Value) = 0;
    // An empty callback removes it.
    virtual void SetOnAudioBuffer(const TAudioBufferCallBack &Value) = 0;
    virtual void SetPositionMs(TDurationMs MSec) = 0;
    virtual void SetPriority(TThreadPriority Value) = 0;
    virtual void SetVolume(qint32 Value) = 0;
    virtual void SetWaveFormat(const WAVEFORMATEX &Value) = 0;
    virtual void Stop() = 0;
};

// The player keeps one reference per back-end kind for its whole life.
using TMixerInterfacePtr = std::shared_ptr<IMixerInterface>;
