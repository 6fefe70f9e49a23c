#pragma once
// Playback through the sound server: one long-lived connection and the
// playback streams made on it. A stream behaves like a running output
// buffer: it is created paused (corked), filled by the caller, plays on
// (silence when it runs dry) until corked again, and can drop what it holds.
#include "platform/pulse/PulseRecord.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

enum class TPulseError
{
    peNone,
    // No server answers, or it has no output of that name.
    peNoDevice,
    peAccess,
    // The server refuses the sample layout.
    peFormat,
    peOther
};

struct TPulseFailure
{
    TPulseError Kind = TPulseError::peNone;
    // The server's own text.
    QString Text;
};

class TPulseConnection
{
public:
    TPulseConnection();
    ~TPulseConnection();
    TPulseConnection(const TPulseConnection &) = delete;
    TPulseConnection &operator=(const TPulseConnection &) = delete;

    // Connects to the server the environment names (never starts one);
    // waits at most TimeoutMs.
    bool Connect(int TimeoutMs, TPulseFailure &Failure);
    bool Connected() const;
    // The sample layout of an output (the server's default for an empty
    // name); 8-bit outputs answer 8, every other 16.
    bool SinkFormat(const QString &SinkName, TPulseRecordFormat &Format, TPulseFailure &Failure);

    struct TImpl;

private:
    friend class TPulsePlayStream;
    std::unique_ptr<TImpl> FImpl;
};

class TPulsePlayStream
{
public:
    // The connection outlives the stream.
    explicit TPulsePlayStream(TPulseConnection &Connection);
    ~TPulsePlayStream();
    TPulsePlayStream(const TPulsePlayStream &) = delete;
    TPulsePlayStream &operator=(const TPulsePlayStream &) = delete;

    // Opens corked on the output (the default for an empty name) with a
    // target length of BufferBytes from writing to hearing (the server
    // keeps part of it in the output's own buffer) and the volume given
    // (see SetVolume).
    bool Open(const QString &SinkName, const TPulseRecordFormat &Format, std::size_t BufferBytes,
              double VolumeDb, TPulseFailure &Failure);
    void Close();
    bool IsOpen() const;
    // The part of the length the stream itself keeps, as the server
    // settled it.
    std::size_t TargetBytes() const;

    // How much the stream takes now without growing past its length.
    std::size_t WritableBytes();
    bool Write(const void *Data, std::size_t Size);
    bool SetCorked(bool Corked);
    // Drops everything written and not yet heard.
    bool Flush();
    // The stream's own volume in decibels; -100 dB or less is silence. The
    // change is heard at once, data already written included.
    bool SetVolume(double VolumeDb);
    // How long until a byte written now is heard.
    bool LatencyUsec(std::uint64_t &Usec);

private:
    struct TImpl;
    TPulseConnection &FConnection;
    std::unique_ptr<TImpl> FImpl;
};
