#pragma once
// Playback through the sound server: a connection that lives as long as
// the chosen output and is used from several threads (unlike the short
// exchanges of PulseConnection.h), and the playback streams made on it. A stream behaves like a
// running output buffer: it is created paused (corked), filled by the caller, plays on (silence
// when it runs dry) until corked again, and can drop what it holds.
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

class TPulsePlayConnection
{
public:
    TPulsePlayConnection();
    ~TPulsePlayConnection();
    TPulsePlayConnection(const TPulsePlayConnection &) = delete;
    TPulsePlayConnection &operator=(const TPulsePlayConnection &) = delete;

    // Connects to the server the environment names (never starts one);
    // waits at most TimeoutMs.
    bool Connect(int TimeoutMs, TPulseFailure &Failure);
    bool Connected() const;

    struct TImpl;

private:
    friend class TPulsePlayStream;
    std::unique_ptr<TImpl> FImpl;
};

// The sample layout of an output (the server's default for an empty name),
// asked in a short exchange of its own; 8-bit outputs answer 8, every other
// 16.
bool PulseSinkFormat(const QString &SinkName, int TimeoutMs, TPulseRecordFormat &Format,
                     TPulseFailure &Failure);

class TPulsePlayStream
{
public:
    // The connection outlives the stream.
    explicit TPulsePlayStream(TPulsePlayConnection &Connection);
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
    TPulsePlayConnection &FConnection;
    std::unique_ptr<TImpl> FImpl;
};
