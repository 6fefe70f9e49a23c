// Arbitrary bytes as the frames of an ID3v2 tag body of each version: every
// frame is read as the tag reads it, its contents decoded, written back and
// read again from what was written. The same bytes as a whole file are read
// by the tag, which writes what it parsed back into a copy and reads that.
#include "core/Type_Functions.h"
#include "tags/ID3v2Frames.h"
#include "tags/ID3v2Tag.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

void Check(bool Condition)
{
    if (!Condition)
        __builtin_trap();
}

QByteArray Written(TID3v2Frame &Frame, bool Unsynced)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (Unsynced)
        Frame.WriteUnsyncedToStream(out);
    else
        Frame.WriteToStream(out);
    return out.data();
}

std::unique_ptr<TID3v2Frame> ReadOne(QIODevice &Stream, quint8 Version)
{
    const QByteArray id = Stream.read(Version == 2 ? 3 : 4);
    if (!ValidFrameIdentifier(id, Version))
        return nullptr;
    auto frame = std::make_unique<TID3v2Frame>(id, Version);
    frame->ReadFromStream(Stream);
    return frame;
}

std::unique_ptr<TID3v2Frame> Reread(const QByteArray &Bytes, quint8 Version)
{
    QBuffer in;
    in.setData(Bytes);
    in.open(QIODevice::ReadOnly);
    auto frame = ReadOne(in, Version);
    Check(frame != nullptr && in.atEnd());
    return frame;
}

void DecodeEverything(const TID3v2Frame &Frame)
{
    QByteArray bytes;
    QString text;
    quint8 type = 0;
    Frame.GetText();
    Frame.GetCommentsLyrics(bytes, text);
    Frame.GetUserdefinedURL(text);
    Frame.GetURL();
    QBuffer picture;
    picture.open(QIODevice::WriteOnly);
    Frame.GetPicture(bytes, type, text, picture);
    Frame.GetRating(bytes);
    Frame.GetPersonalPlayCounter(bytes);
}

// What a frame holds survives being written, plainly and unsynchronised.
void WriteBack(TID3v2Frame &Frame, quint8 Version)
{
    const QByteArray data = Frame.Data();
    const bool parsable = Frame.Parsable();
    const quint8 group = Frame.GroupID();
    for (bool unsynced : {false, true}) {
        auto again = Reread(Written(Frame, unsynced), Version);
        Check(again->Data() == data);
        Check(again->Parsable() == parsable);
        Check(!parsable || !Frame.FlagGroupingIndentity() || again->GroupID() == group);
    }
}

// A decoded text set again decodes to itself.
void SetBack(TID3v2Frame &Frame)
{
    if (Frame.FrameType() == TID3v2FrameTypes::FT_TextFrame && Frame.Parsable()) {
        const QString text = Frame.GetText();
        Frame.SetText(text);
        Check(Frame.GetText() == text);
    }
    if (Frame.FrameType() == TID3v2FrameTypes::FT_CommentFrame) {
        QByteArray language;
        QString description;
        const QString text = Frame.GetCommentsLyrics(language, description);
        if (!description.contains(QChar(0))) {
            Frame.SetCommentsLyrics(language, description, text);
            QByteArray language2;
            QString description2;
            Check(Frame.GetCommentsLyrics(language2, description2) == text);
            Check(description2 == description);
        }
    }
}

void ReadFrames(const QByteArray &Bytes, quint8 Version)
{
    QBuffer in;
    in.setData(Bytes);
    in.open(QIODevice::ReadOnly);
    try {
        while (!in.atEnd()) {
            auto frame = ReadOne(in, Version);
            if (!frame)
                return;
            DecodeEverything(*frame);
            WriteBack(*frame, Version);
            SetBack(*frame);
        }
    } catch (const EReadError &) {
        // The stream ended inside a frame: the tag reports that as a read error.
    }
}

// A tag read from any bytes, written back into a copy of them, reads again
// with the frames it wrote; the bytes after the old tag survive the write.
void ReadWholeTag(const QByteArray &Bytes)
{
    QBuffer in;
    in.setData(Bytes);
    in.open(QIODevice::ReadOnly);
    TID3v2Tag tag;
    const TMP3Error read = tag.ReadFromStream(in);
    tag.Title();
    tag.Genre();
    tag.Comment();
    tag.Rating();
    if (read != TMP3Error::MP3ERR_None && read != TMP3Error::MP3ERR_SRead)
        return;
    const qint64 oldSize = tag.TagSize();
    QBuffer copy;
    copy.setData(Bytes);
    copy.open(QIODevice::ReadWrite);
    const size_t frames = tag.GetAllFrames().size();
    if (tag.WriteToStream(copy) != TMP3Error::MP3ERR_None)
        return;
    Check(copy.data().sliced(tag.TagSize()) == Bytes.sliced(oldSize));
    TID3v2Tag again;
    Check(again.ReadFromStream(copy) == TMP3Error::MP3ERR_None);
    Check(again.GetAllFrames().size() == std::max<size_t>(frames, 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    for (quint8 version : {2, 3, 4})
        ReadFrames(bytes, version);
    ReadWholeTag(bytes);

    QByteArray unsynced;
    ApplyUnsynchronisation(bytes, unsynced);
    Check(RemoveUnsynchronisation(unsynced) == bytes);
    return 0;
}
