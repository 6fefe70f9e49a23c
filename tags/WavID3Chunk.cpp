#include "tags/WavID3Chunk.h"

#include "audio/HeaderBytes.h"
#include "core/Exception.h"
#include "core/Hooks.h"
#include "tags/ID3v2Tag.h"

#include <QBuffer>
#include <QFile>

namespace wavid3 {

namespace {

using namespace headerbytes;

constexpr qint64 ChunkHeader = 8;
// Far more than the format, the sound and a few tag lists need; a file of
// more chunks is not walked further.
constexpr int MaxChunks = 4096;
// An ID3v2 tag holds at most 256 MB.
constexpr qint64 MaxTagChunk = (qint64(1) << 28) + 20;

bool IsTagId(const QByteArray &Id)
{
    return Id == "id3 " || Id == "ID3 ";
}

[[noreturn]] void Fail(const QString &Key, const QVariantList &Args)
{
    throw Exception(Hooks::GetVarFormat(Key, Args));
}

// Count bytes of Source from Position onto Target.
bool CopyRange(QIODevice &Source, qint64 Position, qint64 Count, QIODevice &Target)
{
    constexpr qint64 Block = 1 << 20;
    if (!Source.seek(Position))
        return false;
    while (Count > 0) {
        const QByteArray Bytes = Source.read(std::min(Block, Count));
        if (Bytes.isEmpty() || Target.write(Bytes) != Bytes.size())
            return false;
        Count -= Bytes.size();
    }
    return true;
}

QByteArray ChunkContent(QIODevice &Device, const TChunk &Chunk)
{
    if (Chunk.Size > MaxTagChunk)
        return QByteArray();
    const QByteArray Bytes = ReadAt(Device, Chunk.Offset + ChunkHeader, Chunk.Size);
    return Bytes.size() == Chunk.Size ? Bytes : QByteArray();
}

bool ReadChunkTag(QIODevice &Device, const TChunk &Chunk, TID3v2Tag &Tag)
{
    QByteArray Bytes = ChunkContent(Device, Chunk);
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::ReadOnly);
    const bool Read = !Bytes.isEmpty() && Tag.ReadFromStream(Buffer) == TMP3Error::MP3ERR_None;
    if (!Read)
        Tag.Clear();
    return Read;
}

// The new chunk: its header, the tag and the pad byte of an odd size.
QByteArray NewChunk(const QByteArray &Id, const QByteArray &Tag)
{
    QByteArray Bytes = Id + LE32Bytes(quint32(Tag.size())) + Tag;
    if (Tag.size() % 2 != 0)
        Bytes += '\0';
    return Bytes;
}

// Where the old chunk (with its pad byte) lies, or the empty place a new
// one goes.
struct TPlace
{
    qint64 Start = 0;
    qint64 End = 0;
};

void Rewrite(const QString &FileName, QFile &Source, TPlace Place, const QByteArray &Chunk)
{
    // A RIFF size that left out the last pad byte covers it from now on.
    const qint64 OldRiff = std::max(qint64(LE32(ReadAt(Source, 4, 4), 0)), Place.End - 8);
    const qint64 Riff = OldRiff + Chunk.size() - (Place.End - Place.Start);
    if (Riff > 0xFFFFFFFFLL)
        Fail(QStringLiteral("Tag.Error.WavTooLarge"), {FileName});
    QString Error;
    const bool Written = ReplaceFile(
        FileName,
        [&](QIODevice &Target) {
            return CopyRange(Source, 0, 4, Target) && Target.write(LE32Bytes(quint32(Riff))) == 4 &&
                   CopyRange(Source, 8, Place.Start - 8, Target) &&
                   Target.write(Chunk) == Chunk.size() && CopyTail(Source, Place.End, Target);
        },
        Error);
    if (!Written)
        Fail(QStringLiteral("CantWriteFile"), {FileName, Error});
}

TRiffLayout OpenLayout(const QString &FileName, QFile &File)
{
    if (!File.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("CantWriteFile"), {FileName, File.errorString()});
    const TRiffLayout Layout = Scan(File);
    if (!Layout.IsWave || (!Layout.Whole && !Layout.Tag))
        Fail(QStringLiteral("Tag.Error.WavChunks"), {FileName});
    return Layout;
}

qint64 ChunkEnd(const TChunk &Chunk)
{
    return Chunk.Offset + ChunkHeader + Chunk.Size + (Chunk.Size % 2);
}

} // namespace

TRiffLayout Scan(QIODevice &Device)
{
    TRiffLayout Layout;
    const QByteArray Head = ReadAt(Device, 0, 12);
    if (!HasText(Head, 0, "RIFF") || !HasText(Head, 8, "WAVE"))
        return Layout;
    Layout.IsWave = true;
    const qint64 Size = Device.size();
    Layout.RiffEnd = qint64(LE32(Head, 4)) + 8;
    qint64 Position = 12;
    bool Sound = false;
    for (int i = 0; i < MaxChunks && Position + ChunkHeader <= Layout.RiffEnd; ++i) {
        const QByteArray Header = ReadAt(Device, Position, ChunkHeader);
        if (Header.size() < ChunkHeader)
            return Layout;
        const TChunk Chunk{Position, qint64(LE32(Header, 4)), Header.left(4)};
        if (IsTagId(Chunk.Id) && !Layout.Tag)
            Layout.Tag = Chunk;
        Sound = Sound || Chunk.Id == "data";
        Position = ChunkEnd(Chunk);
        // A sound chunk longer than the file (a recording cut short) hides
        // where anything after it would be.
        if (Chunk.Offset + ChunkHeader + Chunk.Size > std::min(Size, Layout.RiffEnd))
            return Layout;
    }
    // Some writers leave the last pad byte out of the RIFF size. A walk
    // stopped by the chunk count, a last chunk the file cuts short, or a RIFF
    // size that ends before the sound (a stream's 0) is no place to add one.
    Layout.End = Position;
    Layout.Whole = Sound && Position + ChunkHeader > Layout.RiffEnd && Position <= Size;
    return Layout;
}

bool Read(const QString &FileName, TID3v2Tag &Tag)
{
    Tag.Clear();
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    const TRiffLayout Layout = Scan(File);
    return Layout.Tag && ReadChunkTag(File, *Layout.Tag, Tag);
}

bool HasChunk(const QString &FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) && Scan(File).Tag.has_value();
}

void Write(const QString &FileName, TID3v2Tag &Tag)
{
    QFile File(FileName);
    const TRiffLayout Layout = OpenLayout(FileName, File);
    QByteArray Old = Layout.Tag ? ChunkContent(File, *Layout.Tag) : QByteArray();
    if (Layout.Tag && Old.size() != Layout.Tag->Size)
        Fail(QStringLiteral("Tag.Error.ID3v2Unreadable"), {FileName});
    // The file is copied whole at every write: padding would only grow it.
    Tag.SetUsePadding(false);
    QBuffer Buffer(&Old);
    Buffer.open(QIODevice::ReadWrite);
    if (Tag.WriteToStream(Buffer) != TMP3Error::MP3ERR_None)
        Fail(QStringLiteral("Tag.Error.SaveFailed"), {QStringLiteral("ID3v2"), FileName});
    const QByteArray Id = Layout.Tag ? Layout.Tag->Id : QByteArray("id3 ");
    const TPlace Place = Layout.Tag ? TPlace{Layout.Tag->Offset, ChunkEnd(*Layout.Tag)}
                                    : TPlace{Layout.End, Layout.End};
    Rewrite(FileName, File, Place, NewChunk(Id, Buffer.data()));
}

void Remove(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return;
    const TRiffLayout Layout = Scan(File);
    if (Layout.Tag)
        Rewrite(FileName, File, {Layout.Tag->Offset, ChunkEnd(*Layout.Tag)}, QByteArray());
}

} // namespace wavid3
