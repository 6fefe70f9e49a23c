// Reading the ID3v2 and ID3v1 tags of a music folder: 10,000 generated MP3
// files (silent MPEG frames; 2.3 tags of ten text frames and a comment, every
// tenth a 2.4 and every fifteenth a 2.2 tag, one in ten with a 30 KB picture,
// all with an ID3v1 block), read by the program's own tags and by TagLib in
// the same run, with a warm cache.
#include "tags/ID3v2Tag.h"
#include "tags/Mp3FileUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int FileCount = 10000;
constexpr int AudioFrames = 20;
// 144 * 128000 / 44100 = 417.96, rounded down for a frame without a padding byte. It has to agree
// with the header bytes in SilentAudio, or the next frame would not start where a reader expects
// it.
constexpr int MpegFrameSize = 417; // MPEG-1 layer III, 128 kbit/s, 44.1 kHz

QByteArray SilentAudio()
{
    QByteArray frame(MpegFrameSize, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    return frame.repeated(AudioFrames);
}

// Builds the file in memory: audio first, then the ID3v2 tag and the ID3v1 block written into the
// same stream. The content depends on Index alone, so every run measures the same folder.
QByteArray GenerateFile(int Index)
{
    QBuffer file;
    file.setData(SilentAudio());
    file.open(QIODevice::ReadWrite);
    TID3v2Tag tag;
    // Indexes 1, 11, 21 get version 4 and 2, 17, 32 get version 2. The two cases never meet,
    // because 15k + 2 ends in 2 or 7.
    tag.SetVersion({quint8(Index % 10 == 1 ? 4 : (Index % 15 == 2 ? 2 : 3)), 0});
    const QString n = QString::number(Index);
    tag.SetTitle(QStringLiteral("Звезда по имени Солнце ") + n);
    tag.SetArtist(QStringLiteral("Кино"));
    tag.SetAlbum(QStringLiteral("Альбом ") + QString::number(Index % 40));
    tag.SetYear(QString::number(1980 + Index % 40));
    tag.SetGenre(QStringLiteral("Rock"));
    tag.SetTrack(QString::number(Index % 20 + 1));
    tag.SetComposer(QStringLiteral("В. Цой"));
    tag.SetPublisher(QStringLiteral("Station Records"));
    tag.SetEncoder(QStringLiteral("LAME 3.100"));
    tag.SetFade(QStringLiteral("Intro=1,5;OutStart=2"));
    tag.SetComment(QStringLiteral("Ротация А"));
    // Indexes ending in 0 match neither version case above, so all 1,000 pictures sit in version 3
    // tags.
    if (Index % 10 == 0) {
        QBuffer picture;
        picture.setData(QByteArray(30 * 1024, '\x5A'));
        picture.open(QIODevice::ReadOnly);
        tag.SetPicture("image/jpeg", 3, QString(), &picture);
    }
    tag.SetUseClusteredPadding(false);
    // Stops the whole program, so a folder with broken tags is never measured.
    if (tag.WriteToStream(file) != TMP3Error::MP3ERR_None)
        qFatal("cannot make a tag");
    TID3v1Tag v1;
    v1.SetTitle(QStringLiteral("Title ") + n);
    v1.SetArtist(QStringLiteral("Artist"));
    v1.SetYear(QStringLiteral("2004"));
    v1.SetGenre(QStringLiteral("Rock"));
    v1.SetTrack(QStringLiteral("7"));
    v1.WriteToStream(file);
    return file.data();
}

// Writes all files in its constructor and owns the folder, which is deleted with the object. Names
// keeps the index order, and Bytes is the total size that main prints.
struct TMusicFolder
{
    QTemporaryDir Dir;
    QStringList Names;
    qint64 Bytes = 0;

    TMusicFolder()
    {
        for (int i = 0; i < FileCount; ++i) {
            // The index is padded to five digits: 7 gives 00007.mp3.
            const QString name = Dir.filePath(QStringLiteral("%1.mp3").arg(i, 5, 10, QChar('0')));
            QFile file(name);
            const QByteArray bytes = GenerateFile(i);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("cannot write the music folder");
            Names << name;
            Bytes += bytes.size();
        }
    }
};

// The folder is made by the first call and kept until the program ends. That call must come before
// any timing, or the timing would include writing 10,000 files; main makes it in its first printf.
const TMusicFolder &Folder()
{
    static const TMusicFolder folder;
    return folder;
}

// What the media list shows of a file, from both tags.
qint64 ReadOwn(const QString &Name)
{
    QFile file(Name);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    TID3v2Tag v2;
    TID3v1Tag v1;
    v2.ReadFromStream(file);
    v1.ReadFromStream(file);
    // The sum has no meaning of its own. It makes each getter run and gives the caller a result
    // that depends on all of them.
    return v2.Title().size() + v2.Artist().size() + v2.Album().size() + v2.Year().size() +
           v2.Genre().size() + v2.Comment().size() + v2.Track().size() + v1.Title().size() +
           v1.Artist().size() + v1.Album().size() + v1.Year().size() + v1.Genre().size() +
           v1.Comment().size() + v1.Track().size();
}

qint64 Fields(TagLib::Tag *Tag)
{
    if (!Tag)
        return 0;
    // Year and track are numbers in TagLib and are added as such: 2004 adds 2004 here, while
    // ReadOwn adds the length of the text. The two sums are therefore not comparable, only the
    // times are.
    return Tag->title().size() + Tag->artist().size() + Tag->album().size() + Tag->year() +
           Tag->genre().size() + Tag->comment().size() + Tag->track();
}

qint64 ReadTagLib(const QString &Name)
{
    // The false turns off the reading of audio properties, so only the tag work is timed. Both
    // tags belong to the file object and must be used while it lives.
    TagLib::MPEG::File file(QFile::encodeName(Name).constData(), false);
    return Fields(file.ID3v2Tag()) + Fields(file.ID3v1Tag());
}

// Times one pass over the whole folder. The reader is a template parameter, so both readers are
// called in the same way.
template <typename TRead> double SecondsForAll(TRead Read)
{
    qint64 sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const QString &name : Folder().Names)
        sum += Read(name);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Without this use of the sum the compiler could drop the reads whose results nobody needs.
    benchmark::DoNotOptimize(sum);
    return took.count();
}

void BM_OwnTags(benchmark::State &State)
{
    for (auto _ : State)
        SecondsForAll(ReadOwn);
    State.SetItemsProcessed(State.iterations() * FileCount);
}

void BM_TagLib(benchmark::State &State)
{
    for (auto _ : State)
        SecondsForAll(ReadTagLib);
    State.SetItemsProcessed(State.iterations() * FileCount);
}

} // namespace

BENCHMARK(BM_OwnTags)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagLib)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    std::printf("music folder: %d files, %lld bytes\n", FileCount, Folder().Bytes);
    SecondsForAll(ReadOwn); // warms the cache
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The best of five rounds each, taken in turns.
    double own = 1e9, taglib = 1e9;
    // Taking turns lets a slow spell of the machine hit both readers and not just one.
    for (int round = 0; round < 5; ++round) {
        own = std::min(own, SecondsForAll(ReadOwn));
        taglib = std::min(taglib, SecondsForAll(ReadTagLib));
    }
    // A pass of 0.5 s prints as 20000 files/s. A ratio below 1 means that the program's own tags
    // were faster.
    std::printf("own ID3v2+ID3v1: %.0f files/s\nTagLib:          %.0f files/s\n"
                "ratio own/TagLib time: %.2f (goal: at most 1.00)\n",
                FileCount / own, FileCount / taglib, own / taglib);
    return 0;
}
