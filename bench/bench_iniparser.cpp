// Reading a play log: a generated "[Files]" list of 100,000 items of about 22
// lines each (Cyrillic titles, Windows paths), read into objects, beside a
// plain read of the same bytes and the split into lines alone.
#include "data/Class_BasicPropList.h"
#include "tests/data/DataTestTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int ItemCount = 100000;

// Fills up with zeros on the left and never cuts: Pad(7, 2) is 07, Pad(123, 2) stays 123.
QString Pad(int Value, int Width)
{
    return QString::number(Value).rightJustified(Width, u'0');
}

// One day's play log as the playout program writes it.
QByteArray GeneratePlayLog()
{
    const QStringList Artists{"Кино", "Ария", "Любэ", "Сплин", "Мумий Тролль", "ДДТ"};
    const QStringList Words{"Звезда", "по имени", "Солнце", "Группа", "крови", "Весна",
                            "Осень",  "Город",    "Ночь",   "Дорога", "Ветер", "Море"};
    QStringList Lines{QStringLiteral("[Files]")};
    for (int I = 0; I < ItemCount; ++I) {
        const QString &Artist = Artists.at(I % Artists.size());
        // The first word changes with each item and the second every seven items; the index at the
        // end keeps titles unique. Item 8 becomes "Ночь по имени 8".
        const QString Title = Words.at(I % Words.size()) + u' ' + Words.at((I / 7) % Words.size()) +
                              u' ' + QString::number(I);
        // One item every three seconds, starting again at midnight from item 28800 on. Item 1500
        // is at second 4500, which the next statement turns into 01:15:00.
        const int Second = I * 3 % 86400;
        const QString Clock =
            Pad(Second / 3600, 2) + u':' + Pad(Second / 60 % 60, 2) + u':' + Pad(Second % 60, 2);
        const QString Path =
            QStringLiteral("D:\\Музыка\\%1\\%2 - %3.mp3").arg(Artist, Pad(I % 100, 2), Title);
        // An empty line stands between items but not before the first, which directly follows the
        // section line.
        if (I > 0)
            Lines << QString();
        // Each item has 22 lines and begins with Path, the key that the benchmarks below pass to
        // Ini.Setup with the section Files; the names have to match. Some values are awkward on
        // purpose of the format: numbers use a decimal comma, and the Fade value contains further
        // equals signs, so a line may only be split at its first one.
        Lines << QStringLiteral("Path=") + Path
              << QStringLiteral("TxtFile=D:\\Тексты\\") + Pad(I, 6) + QStringLiteral(".txt")
              << QStringLiteral("Title=") + Title << QStringLiteral("Artist=") + Artist
              << QStringLiteral("Album=Альбом ") + Pad(I % 40, 2)
              << QStringLiteral("Time=") + QString::number(180 + I % 120) + QStringLiteral(",25")
              << QStringLiteral("UseTime=True") << QStringLiteral("CDLabel=CD") + Pad(I % 500, 4)
              << QStringLiteral("Origin=Pelmaro")
              << QStringLiteral("Mode=") + QString::number(I % 3)
              << QStringLiteral("BasoranID=") + QString::number(10000 + I)
              << QStringLiteral("StartTime=01.03.2024 ") + Clock
              << QStringLiteral("StopTime=01.03.2024 ") + Clock
              << QStringLiteral("PlayListType=Mus")
              << QStringLiteral("PlayListName=Эфир ") + Pad(I % 24, 2)
              << QStringLiteral("PlayListFile=\\\\server\\Pelmaro\\List\\") + Pad(I % 24, 2) +
                     QStringLiteral(".mpl")
              << QStringLiteral("Genre=Рок") << QStringLiteral("Comment=Ротация А")
              << QStringLiteral("Composer=В. Цой") << QStringLiteral("Fade=In=1,5;Out=2")
              << QStringLiteral("FileStart=0,5") << QStringLiteral("FileStop=179,75");
    }
    // The UTF-8 byte order mark. It is part of the file and so of the byte count in the reports.
    QByteArray Bytes("\xEF\xBB\xBF");
    Bytes += TStringsTypeHelper::Text(Lines).toUtf8();
    return Bytes;
}

// Writes the log in its constructor and owns the temporary folder, so the file exists as long as
// the object does.
struct TPlayLogFile
{
    QTemporaryDir Dir;
    QString Name;
    qint64 Size = 0;

    TPlayLogFile()
    {
        Name = Dir.filePath(QStringLiteral("01_March_2024.log"));
        QFile File(Name);
        if (!File.open(QIODevice::WriteOnly) || File.write(GeneratePlayLog()) < 0)
            qFatal("cannot write the play log");
        // Closing flushes the buffered bytes; without it the size read from the disk in the next
        // statement could be too small.
        File.close();
        Size = QFileInfo(Name).size();
    }
};

// The first call generates the file, later ones return the same object. A benchmark that made the
// first call inside its loop would time the generation too.
const TPlayLogFile &PlayLog()
{
    static const TPlayLogFile File;
    return File;
}

// Every benchmark reports against the size of the whole file, even the one that reads from memory,
// so their bytes per second can be compared directly.
void Report(benchmark::State &State, qint64 Items)
{
    State.SetBytesProcessed(State.iterations() * PlayLog().Size);
    State.SetItemsProcessed(State.iterations() * Items);
}

// The lower bound for the others: the bytes are fetched but neither decoded nor split. The file is
// opened anew in each iteration, so each read starts at the beginning.
void BM_PlainRead(benchmark::State &State)
{
    for (auto _ : State) {
        QFile File(PlayLog().Name);
        File.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(File.readAll());
    }
    Report(State, ItemCount);
}

// The extra time over BM_PlainRead is the cost of decoding the text and building a string for each
// line.
void BM_LoadLines(benchmark::State &State)
{
    for (auto _ : State) {
        QStringList Lines;
        TStringsTypeHelper::LoadFromFileUTF8(Lines, PlayLog().Name);
        benchmark::DoNotOptimize(Lines.size());
    }
    Report(State, ItemCount);
}

void BM_ReadPlayLogIntoObjects(benchmark::State &State)
{
    datatest::TTestList<datatest::TLogItem> List;
    List.Ini.Setup(QStringLiteral("Files"), QStringLiteral("Path"), false);
    List.DataFile.SetFileName(PlayLog().Name);
    for (auto _ : State) {
        List.Ini.ListLoadFromFile();
        // The list is reused between iterations, so this also checks that a load replaces the old
        // items; if it appended, the second pass would count 200,000. A wrong count marks the
        // benchmark as failed, so no time is reported for an incomplete load.
        if (List.Count() != ItemCount)
            State.SkipWithError("wrong item count");
    }
    Report(State, ItemCount);
}

// The same through the program's own list class (hooks, sort after reading).
void BM_LoadPlayLogIntoPropList(benchmark::State &State)
{
    TBasicPropList<datatest::TLogItem> List;
    for (auto _ : State) {
        List.LoadFromFile(PlayLog().Name);
        if (List.Count() != ItemCount)
            State.SkipWithError("wrong item count");
    }
    Report(State, ItemCount);
}

// The reader alone, on lines already in memory.
void BM_ReadLinesIntoObjects(benchmark::State &State)
{
    // Loaded once before the loop, so neither the disk nor the line split is part of the measured
    // time.
    QStringList Lines;
    TStringsTypeHelper::LoadFromFileUTF8(Lines, PlayLog().Name);
    datatest::TTestList<datatest::TLogItem> List;
    List.Ini.Setup(QStringLiteral("Files"), QStringLiteral("Path"), false);
    for (auto _ : State)
        List.Ini.ListReadStrings(Lines);
    Report(State, ItemCount);
}

} // namespace

BENCHMARK(BM_ReadLinesIntoObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlayLogIntoObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlayLogIntoPropList)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The file is made once, before any timing.
    std::printf("play log: %lld bytes, %d items\n", PlayLog().Size, ItemCount);
    // Takes the library's own options, such as a filter for the benchmarks, out of argv, so it has
    // to come before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
