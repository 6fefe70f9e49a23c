#pragma once
// A record stream on one source of the sound server (a monitor of an output
// included): blocking reads of interleaved PCM in the format asked for.
#include <QString>

#include <cstddef>
#include <memory>

enum class TPulseRecordError
{
    preNone,
    // No server answers, or it has no source of that name.
    preNoDevice,
    preAccess,
    // The server refuses the sample layout.
    preFormat,
    preOther
};

struct TPulseRecordFormat
{
    int Channels = 2;
    int BitsPerSample = 16;
    int SampleRate = 44100;
};

class TPulseRecordStream
{
public:
    TPulseRecordStream();
    ~TPulseRecordStream();
    TPulseRecordStream(const TPulseRecordStream &) = delete;
    TPulseRecordStream &operator=(const TPulseRecordStream &) = delete;

    // Closes what is open first. Detail gets the server's own text.
    TPulseRecordError Open(const QString &SourceName, const TPulseRecordFormat &Format,
                           QString *Detail = nullptr);
    bool IsOpen() const;
    // Blocks until Size bytes arrived; false on a stream failure.
    bool Read(void *Buffer, std::size_t Size);
    void Close();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
