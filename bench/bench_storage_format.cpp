// Reading a play log: a generated 50 MB "[Files]" key=value file is loaded
// into lines and every line is split and matched with ReadParam, beside a
// plain read of the same bytes.
#include "core/Type_Functions.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A lower bound, 52,428,800 bytes: items are added until the file reaches it, so the file ends up
// to one item longer.
constexpr qint64 TargetBytes = 50 * 1024 * 1024;

// Builds one item from its index alone, with nothing random, so every run reads the same bytes.
// The artist and song numbers repeat after 997 and 1543 items; as both are primes, the same pair
// returns only after 1,538,371 items.
QByteArray PlayLogItem(int i)
{
    const QString artist = QString::fromUtf8("Исполнитель %1").arg(i % 997);
    const QString song = QStringLiteral("Song title %1").arg(i % 1543);
    // Spreads the start times over the day: item 100 gives second 21,700, written 06:01:40, and
    // item 400 gives 86,800 % 86,400 = 400, written 00:06:40. The product fits an int up to about
    // 9.8 million items, far more than the file holds, as each item takes over 100 bytes.
    const int second = i * 217 % 86400;
    const QString start = QStringLiteral("31.12.2024 %1:%2:%3")
                              .arg(second / 3600, 2, 10, QLatin1Char('0'))
                              .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(second % 60, 2, 10, QLatin1Char('0'));
    QStringList lines{
        QStringLiteral("Path=D:\\Music\\%1\\%2.mp3").arg(artist, song),
        QStringLiteral("Title=%1 - %2").arg(artist, song),
        QStringLiteral("Time=00:03:%1.120").arg(i % 60, 2, 10, QLatin1Char('0')),
        QStringLiteral("Mode=Played"),
        QStringLiteral("BasoranID=%1").arg(100000 + i),
        QStringLiteral("Artist=") + artist,
        QStringLiteral("Song=") + song,
        QStringLiteral("StartTime=") + start,
        QStringLiteral("StopTime=") + start,
        QStringLiteral("PlayListType=Music"),
        QStringLiteral("PlayListName=Morning show"),
        QStringLiteral("FadeIn=1,5"),
        QString(),
    };
    return TStringsTypeHelper::Text(lines).toUtf8();
}

// The generated play log, written once per run.
const QString &PlayLogFile()
{
    // Static, so the folder and its file stay until the program exits and are then removed. The
    // lambda below runs on the first call only; later calls just return the path.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("2024_12_31.log"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark file");
        // Starts the file with the UTF-8 byte order mark. The bracket after \xBF also ends the
        // escape; a hexadecimal digit there would be read as part of it.
        out.write("\xEF\xBB\xBF[Files]\r\n");
        for (int i = 0; out.size() < TargetBytes; ++i)
            out.write(PlayLogItem(i));
        return file;
    }();
    return path;
}

// Holds a target for each reader in ReadLine. The benchmarks use one object for all the lines, so
// each item's values overwrite those of the item before.
struct TItem
{
    QString Path, Title, Mode, Artist, Song, ListType, ListName, Album, Error;
    TDateTime Duration = 0, Start = 0, Stop = 0;
    qint32 BasoranID = 0;
    double FadeIn = 0;
    bool UseTime = false;
};

// One line through the readers in the order a media item tries them. key and
// value live across lines, so splitting reuses their buffers.
bool ReadLine(TItem &item, const QString &line, QString &key, QString &value)
{
    // The chain stops at the first reader that returns true, so the order sets the cost of a line:
    // a Path line is done after one try, while a FadeIn line reaches its reader only after
    // fourteen others have turned it down.
    TStringTypeHelper::SplitAt(line, QStringLiteral("="), key, value);
    return TStringTypeHelper::ReadParam(item.Path, QStringLiteral("Path"), key, value) ||
           TStringTypeHelper::ReadParam(item.Title, QStringLiteral("Title"), key, value) ||
           TDateTimeTypeHelper::ReadParamTime(item.Duration, QStringLiteral("Time"), key, value) ||
           TBooleanTypeHelper::ReadParam(item.UseTime, QStringLiteral("UseTime"), key, value) ||
           TStringTypeHelper::ReadParam(item.Error, QStringLiteral("Error"), key, value) ||
           TStringTypeHelper::ReadParam(item.Mode, QStringLiteral("Mode"), key, value) ||
           TIntegerTypeHelper::ReadParam(item.BasoranID, QStringLiteral("BasoranID"), key, value,
                                         0) ||
           TDateTimeTypeHelper::ReadParamDateTime(item.Start, QStringLiteral("StartTime"), key,
                                                  value) ||
           TDateTimeTypeHelper::ReadParamDateTime(item.Stop, QStringLiteral("StopTime"), key,
                                                  value) ||
           TStringTypeHelper::ReadParam(item.ListName, QStringLiteral("PlayListName"), key,
                                        value) ||
           TStringTypeHelper::ReadParam(item.ListType, QStringLiteral("PlayListType"), key,
                                        value) ||
           TStringTypeHelper::ReadParam(item.Album, QStringLiteral("Album"), key, value) ||
           TStringTypeHelper::ReadParam(item.Artist, QStringLiteral("Artist"), key, value) ||
           TStringTypeHelper::ReadParam(item.Song, QStringLiteral("Song"), key, value) ||
           TDoubleTypeHelper::ReadParam(item.FadeIn, QStringLiteral("FadeIn"), key, value, 0);
}

// Split and match only: every reader a string reader, nothing parsed.
bool MatchLine(TItem &item, const QString &line, QString &key, QString &value)
{
    // The same fifteen keys in the same order as in ReadLine, so both make the same tries and
    // differ in the parsing. Change the two lists together. Being static, the array is built once
    // and not for every line.
    static const QString keys[] = {"Path",     "Title",        "Time",         "UseTime",
                                   "Error",    "Mode",         "BasoranID",    "StartTime",
                                   "StopTime", "PlayListName", "PlayListType", "Album",
                                   "Artist",   "Song",         "FadeIn"};
    TStringTypeHelper::SplitAt(line, QStringLiteral("="), key, value);
    // Every match is stored in Title, whatever its key: only the number of matches is used.
    for (const QString &wanted : keys)
        if (TStringTypeHelper::ReadParam(item.Title, wanted, key, value))
            return true;
    return false;
}

// Every benchmark reports its throughput against this size, also the one that reads no file in its
// loop, so their rates compare directly with the plain read.
qint64 FileBytes()
{
    return QFile(PlayLogFile()).size();
}

void BM_PlainRead(benchmark::State &state)
{
    // Opening and closing the file are timed too. DoNotOptimize keeps the compiler from dropping a
    // result that nothing else uses.
    for (auto _ : state) {
        QFile file(PlayLogFile());
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes());
}

void BM_LoadLines(benchmark::State &state)
{
    // The list is created and destroyed inside the loop, so freeing its strings counts as part of
    // the loading.
    for (auto _ : state) {
        QStringList lines;
        TStringsTypeHelper::LoadFromFileUTF8(lines, PlayLogFile());
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes());
}

void BM_SplitAndMatch(benchmark::State &state)
{
    QStringList lines;
    // Loaded before the loop and so not timed: only splitting and matching are measured.
    TStringsTypeHelper::LoadFromFileUTF8(lines, PlayLogFile());
    for (auto _ : state) {
        TItem item;
        QString key, value;
        int matched = 0;
        for (const QString &line : lines)
            matched += MatchLine(item, line, key, value);
        benchmark::DoNotOptimize(matched);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes());
}

// The whole path from file to parsed values. Its time less that of BM_LoadLines is about the cost
// of splitting, matching and parsing.
void BM_LoadAndReadParam(benchmark::State &state)
{
    for (auto _ : state) {
        QStringList lines;
        TStringsTypeHelper::LoadFromFileUTF8(lines, PlayLogFile());
        TItem item;
        QString key, value;
        int matched = 0;
        for (const QString &line : lines)
            matched += ReadLine(item, line, key, value);
        benchmark::DoNotOptimize(matched);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes());
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitAndMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndReadParam)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own options, such as --benchmark_filter, out of argv; it has to come
    // before the benchmarks run.
    benchmark::Initialize(&argc, argv);
    // Writes the file now. Left to the first use, the writing would happen inside the timed loop
    // of BM_PlainRead.
    PlayLogFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
