#pragma once
// The ID3v2 tag that today's tools keep in a chunk of a RIFF WAVE file
// ("id3 ", or "ID3 "): finding it, reading it, and rewriting the file with a
// new tag in that chunk (a file without one gets it after its last chunk),
// the RIFF size following. The file is always replaced whole by a copy.
#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;
class TID3v2Tag;

namespace wavid3 {

struct TChunk
{
    qint64 Offset = 0; // of its 8-byte header
    qint64 Size = 0;   // of its content
    QByteArray Id;
};

struct TRiffLayout
{
    // The device starts with "RIFF" and "WAVE".
    bool IsWave = false;
    // Every chunk lies inside the file and the RIFF size: a new chunk may go
    // at End without landing inside another.
    bool Whole = false;
    qint64 RiffEnd = 0;
    // Where the walk ended: after the last chunk and its pad byte.
    qint64 End = 0;
    std::optional<TChunk> Tag;
};

TRiffLayout Scan(QIODevice &Device);

// The tag of the file's chunk into Tag; false (Tag cleared) when the file has
// no such chunk or its tag cannot be read whole.
bool Read(const QString &FileName, TID3v2Tag &Tag);

// Whether the file is a RIFF WAVE file with a tag chunk.
bool HasChunk(const QString &FileName);

// Puts Tag in the file's chunk, or in a new one at the end of the RIFF data.
// Raises Exception with the reason, the file left as it was, when the file
// is no RIFF WAVE file, its chunks do not add up, its old tag cannot be read
// whole, or the copy cannot be written.
void Write(const QString &FileName, TID3v2Tag &Tag);

// Takes the tag chunk out of the file; nothing happens without one.
void Remove(const QString &FileName);

} // namespace wavid3
