// Arbitrary bytes as an Ogg Vorbis file: read from memory, then written to a
// file whose title is changed. A write that succeeds reads back with the new
// title and every other field as it was; a refused one leaves the file's
// bytes as they were.
#include "audio/OggVorbis.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

QByteArray FileBytes(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

QList<QByteArray> OtherFields(const TVorbisTag &Tag)
{
    QList<QByteArray> Fields;
    for (int i = 0; i < Tag.Count(); ++i)
        if (Tag.FieldNames(i) != "TITLE")
            Fields << Tag.Fields.at(i);
    return Fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    QBuffer Buffer;
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    TOggVorbis Ogg;
    if (!Ogg.LoadFromDevice(Buffer))
        return 0;
    if (!std::isfinite(Ogg.Duration()) || Ogg.Duration() < 0)
        __builtin_trap();
    Ogg.BitRate();
    Ogg.Valid();

    // In memory where the system offers it: every write ends with a sync.
    static QTemporaryDir Folder(QFileInfo::exists(QStringLiteral("/dev/shm"))
                                    ? QStringLiteral("/dev/shm/fuzz_oggvorbis-XXXXXX")
                                    : QString());
    const QString Path = Folder.filePath(QStringLiteral("fuzz.ogg"));
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Bytes) != Bytes.size())
        return 0;
    File.close();
    const QList<QByteArray> Before = OtherFields(Ogg.Tag());
    Ogg.SetTitle(QStringLiteral("Fuzzed title"));
    if (!Ogg.SaveTag(Path)) {
        if (FileBytes(Path) != Bytes)
            __builtin_trap();
        return 0;
    }
    TOggVorbis Again;
    if (!Again.LoadOgg(Path) || Again.Title() != QStringLiteral("Fuzzed title") ||
        OtherFields(Again.Tag()) != Before)
        __builtin_trap();
    return 0;
}
