// Writing and removing the ID3v2 tag. A file is changed in place only when
// the new tag fits into the old one's room; otherwise the new file is built
// beside the original, synced and renamed over it, so a crash, a full disk or
// a failed copy never costs the file its audio.
#include "tags/ID3v2Tag.h"

#include "core/Exception.h"
#include "core/FileRewrite.h"
#include "core/Hooks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr qint64 HeaderSize = 10;
constexpr qint64 ID3v1Size = 128;
// The old tag must exceed the new one by more than this many bytes to be reused: for 1000 new
// bytes, an old tag of 1030 leads to a rebuild, one of 1031 is overwritten in place with 31 bytes
// of padding.
constexpr qint64 InPlaceMargin = 30;
constexpr qint64 DefaultCluster = 2048;
constexpr qint64 CopyChunk = 1 << 20;

void StoreError(const QString &Key, const QString &Name, const QString &Reason)
{
    SetMp3LastErrorText(Hooks::GetVarFormat(Key, {Name, Reason}));
}

// Moves the stream position, so callers seek again before they read or write. The size test comes
// first because a shorter stream would give a negative offset.
bool EndsWithID3v1(QIODevice &Stream, qint64 Size)
{
    return Size >= ID3v1Size && Stream.seek(Size - ID3v1Size) && Stream.read(3) == "TAG";
}

// A short write counts as a failure, not just a reported error. An empty array writes 0 bytes and
// succeeds, which tag removal relies on.
bool WriteAll(QIODevice &Stream, const QByteArray &Bytes)
{
    return Stream.write(Bytes) == Bytes.size();
}

// The flush has to come first: fsync sees only what has left Qt's own buffer for the system.
bool SyncFile(QFile &File)
{
    return File.flush() && ::fsync(File.handle()) == 0;
}

} // namespace

// One write, worked out before a byte is changed. PlanWrite fills it for a new tag; RemoveFromFile
// sets just the two sizes, so the empty tag and zero padding leave nothing in front of the audio.
struct TID3v2Tag::TWritePlan
{
    QByteArray Tag; // header and frames, without padding
    // Also the offset at which the audio starts; 0 when there is no old tag.
    qint64 OldSize = 0;
    // Everything behind the old tag, including an ID3v1 block at the end.
    qint64 AudioSize = 0;
    qint64 Padding = 0;
    bool InPlace = false;
};

QByteArray TID3v2Tag::TagBytes()
{
    // A tag must hold at least one frame, so an empty one gets a title of one space, which stays
    // in this object afterwards.
    if (Frames.empty())
        SetTitle(QStringLiteral(" "));
    QBuffer frames;
    frames.open(QIODevice::WriteOnly);
    for (const auto &frame : Frames) {
        // Version 2.4 applies unsynchronisation frame by frame; earlier versions apply it once to
        // the whole body, which is done after this loop. Doing both would insert the extra zero
        // bytes twice.
        if (fFlgUnsynch && fVersion.Major == 4)
            frame->WriteUnsyncedToStream(frames);
        else
            frame->WriteToStream(frames);
    }
    QByteArray body = frames.data();
    if (fFlgUnsynch && fVersion.Major < 4) {
        QByteArray unsynced;
        ApplyUnsynchronisation(body, unsynced);
        body = unsynced;
    }
    QByteArray header("ID3");
    header.append(static_cast<char>(fVersion.Major));
    header.append(static_cast<char>(fVersion.Minor));
    header.append(fFlgUnsynch ? '\x80' : '\0');
    // The size field, at offsets 6 to 9, stays zero here because the padding is not known yet;
    // PlanWrite fills it in.
    header.append(4, '\0');
    return header + body;
}

qint64 TID3v2Tag::ClusterSize() const
{
    if (!fUseClusteredPadding || fFilename.isEmpty())
        return DefaultCluster;
    struct statvfs info
    {
    };
    const QByteArray folder = QFile::encodeName(QFileInfo(fFilename).absolutePath());
    // A zero block size is refused as well, since PlanWrite divides by the result.
    if (::statvfs(folder.constData(), &info) != 0 || info.f_frsize == 0)
        return DefaultCluster;
    return static_cast<qint64>(info.f_frsize);
}

// Reads the stream but does not write to it, and leaves its position anywhere. It raises when the
// tag is too large, so callers run it inside Mp3Guarded. The old header goes into a separate
// object to keep this tag's frames and settings intact.
TMP3Error TID3v2Tag::PlanWrite(QIODevice &Stream, TWritePlan &Plan)
{
    TID3v2Tag old;
    const TMP3Error header = old.ReadHeader(Stream);
    // A tag this code cannot parse, or one claiming more than the file holds,
    // may hide audio: such a file is left alone.
    if (header == TMP3Error::ID3ERR_Invalid_Header || header == TMP3Error::ID3ERR_Compression ||
        header == TMP3Error::MP3ERR_SRead)
        return header;
    const qint64 size = Stream.size();
    Plan.OldSize = old.fExists ? old.fTagSize : 0;
    if (Plan.OldSize > size)
        return TMP3Error::MP3ERR_SRead;
    Plan.Tag = TagBytes();
    Plan.AudioSize = size - Plan.OldSize;
    const qint64 data = Plan.Tag.size();
    Plan.InPlace = fUsePadding && Plan.OldSize > data + InPlaceMargin;
    if (Plan.InPlace) {
        Plan.Padding = Plan.OldSize - data;
    } else if (fUsePadding) {
        // Without an ID3v1 block, space for one is counted in, so that appending it later still
        // fits into the last cluster.
        const qint64 room = EndsWithID3v1(Stream, size) ? 0 : ID3v1Size;
        const qint64 n = data + Plan.AudioSize + room;
        const qint64 c = ClusterSize();
        // Rounds the whole file up to the next cluster boundary. With 1000 tag bytes, 5000 of
        // audio and 128 of room, n is 6128; for c = 2048 that gives 2048 * 3 - 6128 = 16. When n
        // is already a multiple of c, a full cluster is added, so the padding is never 0 here.
        Plan.Padding = c * (n / c + 1) - n;
    }
    const qint64 tagSize = data + Plan.Padding;
    // The size field has four bytes of 7 usable bits, so it ends at 268,435,455, and it does not
    // count the 10 header bytes.
    if (tagSize - HeaderSize > 0x0FFFFFFF)
        throw Exception(Hooks::GetVarFormat(QStringLiteral("TagFrameTooLarge"),
                                            {QStringLiteral("ID3"), int(fVersion.Major), tagSize}));
    IntToSyncSafe(static_cast<quint32>(tagSize - HeaderSize),
                  reinterpret_cast<uchar *>(Plan.Tag.data()) + 6);
    // Set only after the size check, so a tag that is refused as too large leaves these three
    // fields as they were.
    fDataSize = static_cast<quint32>(data);
    fPaddingSize = static_cast<quint32>(Plan.Padding);
    fTagSize = static_cast<quint32>(tagSize);
    return TMP3Error::MP3ERR_None;
}

TMP3Error TID3v2Tag::WriteToStream(QIODevice &Stream)
{
    return Mp3Guarded([&] {
        TWritePlan plan;
        const TMP3Error planned = PlanWrite(Stream, plan);
        if (planned != TMP3Error::MP3ERR_None)
            return planned;
        // Stays empty for an in-place write: tag and padding then add up to exactly OldSize, and
        // the audio behind them is not touched.
        QByteArray audio;
        if (!plan.InPlace) {
            if (!Stream.seek(plan.OldSize))
                return TMP3Error::ID3ERR_Cache;
            // The audio must be in memory before the first write, because a longer tag overwrites
            // its beginning. A short read stops here, with the stream still unchanged.
            audio = Stream.read(plan.AudioSize);
            if (audio.size() < plan.AudioSize)
                return TMP3Error::ID3ERR_Cache;
        }
        const QByteArray bytes = plan.Tag + QByteArray(plan.Padding, '\0') + audio;
        if (!Stream.seek(0) || !WriteAll(Stream, bytes))
            return TMP3Error::MP3ERR_SWrite;
        // A smaller tag moves the audio forward and leaves old bytes behind its new end; these are
        // cut off.
        if (!plan.InPlace && bytes.size() < Stream.size())
            CutMp3Stream(Stream, bytes.size());
        return TMP3Error::MP3ERR_None;
    });
}

TMP3Error TID3v2Tag::RemoveFromStream(QIODevice &Stream)
{
    return Mp3Guarded([&] {
        TID3v2Tag old;
        const TMP3Error header = old.ReadHeader(Stream);
        if (!old.fExists)
            return header == TMP3Error::MP3ERR_None ? TMP3Error::ID3ERR_NoTag : header;
        // Compression is no obstacle here, unlike in PlanWrite: removal needs only the tag's size,
        // not its frames.
        if (header != TMP3Error::MP3ERR_None && header != TMP3Error::ID3ERR_Compression)
            return header;
        const qint64 size = Stream.size();
        if (old.fTagSize > size)
            return TMP3Error::MP3ERR_SRead;
        if (!Stream.seek(old.fTagSize))
            return TMP3Error::ID3ERR_Cache;
        const QByteArray audio = Stream.read(size - old.fTagSize);
        if (audio.size() < size - old.fTagSize)
            return TMP3Error::ID3ERR_Cache;
        if (!Stream.seek(0) || !WriteAll(Stream, audio))
            return TMP3Error::MP3ERR_SWrite;
        // Cutting comes last, once the audio stands at the front; before that, the end of the
        // stream still holds audio.
        CutMp3Stream(Stream, audio.size());
        return TMP3Error::MP3ERR_None;
    });
}

// ---------------------------------------------------------------------------
// Files

TMP3Error TID3v2Tag::RewriteFile(QFile &Original, const TWritePlan &Plan)
{
    QString reason;
    // Covers the case that the callback below never runs and so sets no result.
    TMP3Error result = TMP3Error::MP3ERR_SWrite;
    // Tells a temporary file that could not be created from a failure while filling or replacing
    // it; the two get different messages and results.
    bool started = false;
    const bool done = filerewrite::Replace(
        Original.fileName(),
        [&](QFile &temp) {
            started = true;
            result = [&] {
                if (!WriteAll(temp, Plan.Tag) || !WriteAll(temp, QByteArray(Plan.Padding, '\0')))
                    return TMP3Error::MP3ERR_SWrite;
                if (!Original.seek(Plan.OldSize))
                    return TMP3Error::ID3ERR_Cache;
                qint64 copied = 0;
                while (copied < Plan.AudioSize) {
                    // Copying in pieces of at most 1 MiB keeps memory use independent of the
                    // file's length.
                    const QByteArray chunk =
                        Original.read(std::min(CopyChunk, Plan.AudioSize - copied));
                    // An empty read before AudioSize is reached means an error or a file that
                    // became shorter; without this test the loop would not end.
                    if (chunk.isEmpty())
                        return TMP3Error::ID3ERR_Cache;
                    if (!WriteAll(temp, chunk))
                        return TMP3Error::MP3ERR_SWrite;
                    copied += chunk.size();
                }
                return TMP3Error::MP3ERR_None;
            }();
            // For a failed read the cause lies with the original, so its error text is the one
            // reported.
            if (result == TMP3Error::ID3ERR_Cache)
                reason = Original.errorString();
            return result == TMP3Error::MP3ERR_None;
        },
        reason);
    if (done)
        return TMP3Error::MP3ERR_None;
    if (!started) {
        StoreError(QStringLiteral("TagCantCreateTemp"),
                   QFileInfo(Original.fileName()).absolutePath(), reason);
        return TMP3Error::MP3ERR_FOpenCrt;
    }
    StoreError(QStringLiteral("CantWriteFile"), Original.fileName(), reason);
    // The callback may have succeeded and a later step of the replacement failed; that must not be
    // returned as success.
    return result == TMP3Error::MP3ERR_None ? TMP3Error::MP3ERR_SWrite : result;
}

TMP3Error TID3v2Tag::WriteToFile(const QString &Filename)
{
    if (!QFile::exists(Filename))
        return TMP3Error::MP3ERR_NoFile;
    // Has to be set before PlanWrite, whose ClusterSize looks up the file system of this path.
    fFilename = Filename;
    QFile file(Filename);
    if (!file.open(QIODevice::ReadWrite)) {
        StoreError(QStringLiteral("CantWriteFile"), Filename, file.errorString());
        return TMP3Error::MP3ERR_FOpenRW;
    }
    return Mp3Guarded([&] {
        TWritePlan plan;
        const TMP3Error planned = PlanWrite(file, plan);
        if (planned != TMP3Error::MP3ERR_None)
            return planned;
        if (!plan.InPlace)
            return RewriteFile(file, plan);
        // The new tag fits the old one's room: only the tag bytes change.
        const QByteArray bytes = plan.Tag + QByteArray(plan.Padding, '\0');
        // Tag and padding fill exactly the old tag's bytes, so the file keeps its length and the
        // audio its offset.
        if (!file.seek(0) || !WriteAll(file, bytes) || !SyncFile(file)) {
            StoreError(QStringLiteral("CantWriteFile"), Filename, file.errorString());
            return TMP3Error::MP3ERR_SWrite;
        }
        return TMP3Error::MP3ERR_None;
    });
}

TMP3Error TID3v2Tag::RemoveFromFile(const QString &Filename)
{
    if (!QFile::exists(Filename))
        return TMP3Error::MP3ERR_NoFile;
    fFilename = Filename;
    QFile file(Filename);
    // Reading is enough, since the shortened file is built separately by RewriteFile.
    if (!file.open(QIODevice::ReadOnly))
        return TMP3Error::MP3ERR_FOpenRW;
    return Mp3Guarded([&] {
        TID3v2Tag old;
        const TMP3Error header = old.ReadHeader(file);
        if (!old.fExists)
            return header == TMP3Error::MP3ERR_None ? TMP3Error::ID3ERR_NoTag : header;
        if (header != TMP3Error::MP3ERR_None && header != TMP3Error::ID3ERR_Compression)
            return header;
        if (old.fTagSize > file.size())
            return TMP3Error::MP3ERR_SRead;
        TWritePlan plan;
        plan.OldSize = old.fTagSize;
        plan.AudioSize = file.size() - old.fTagSize;
        return RewriteFile(file, plan);
    });
}
