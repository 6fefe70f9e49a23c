// A year of play logs loaded into one media list, as the report archive
// loads a period: 365 daily files (bench/gen_playlogs.py --archive writes
// them, one in twenty in Windows-1251) read by the list's multi-file reader,
// then the media list's checks after reading. In every round, one after the
// other: cat of the files to /dev/null, the plain Python line parser
// (bench/parse_playlogs.py), the program on one thread and on every core.
// Medians of the rounds and their ratios to cat and Python are printed.
//
//     bench_yearload /tmp/archive [--rounds 5] [--cpu 2]
//
// An empty or missing folder is filled by the generator first. The page
// cache is warm: a first untimed load reads every file.
#include "media/Class_MediaList.h"

#include "BenchProcess.h"
#include "PlayLogYear.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace benchprocess;

std::unique_ptr<TMediaList> LoadYear(const QStringList &Files, int Threads)
{
    auto List = std::make_unique<TMediaList>(true);
    List->AppendFromFiles(Files, Threads);
    List->OnCheckAfterRead();
    return List;
}

// What tells two loads apart: each item's file, log time and title in order.
QByteArray Fingerprint(const TMediaList &List)
{
    QByteArray Text;
    for (TMedia *Item : List)
        Text += Item->FileName().toUtf8() + '|' + QByteArray::number(Item->LogStartTime, 'g', 17) +
                '|' + Item->Title().toUtf8() + '\n';
    return Text;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QStringList Args = App.arguments();
    const int Rounds = TakeOption(Args, QStringLiteral("--rounds"), 5);
    const int Cpu = TakeOption(Args, QStringLiteral("--cpu"), sched_getcpu());
    if (Args.size() < 2) {
        std::fprintf(stderr, "usage: bench_yearload FOLDER [--rounds N] [--cpu K]\n");
        return 2;
    }
    const QString Folder = Args.at(1);
    const std::string BenchDir = TALLYVOX_BENCH_DIR;
    const QStringList Files = PreparedYear(Folder, BenchDir, {"--archive"});
    const qint64 Size = TotalSize(Files);
    const int Cores = GivenCpuCount();

    const TBaselineFiles Baseline(Files);

    // Also warms the page cache. Reading in parallel must give the list a
    // sequential read gives, item for item.
    {
        TMediaList List(true);
        const TCost Read = Measure([&] { List.AppendFromFiles(Files, 1); });
        const TCost Checks = Measure([&] { List.OnCheckAfterRead(); });
        const TCost Free = Measure([&] { List.Clear(); });
        std::printf("one thread, untimed round: reading %.3f s, checks after reading %.3f s, "
                    "freeing %.3f s (CPU)\n",
                    Read.Cpu, Checks.Cpu, Free.Cpu);
    }
    const QByteArray Sequential = Fingerprint(*LoadYear(Files, 1));
    const int Expected = int(Sequential.count('\n'));
    if (Fingerprint(*LoadYear(Files, Cores)) != Sequential)
        qFatal("the parallel read differs from the sequential one");

    std::unique_ptr<TMediaList> Loaded;
    auto Program = [&](int Threads) {
        return [&, Threads] {
            Loaded = LoadYear(Files, Threads);
            if (Loaded->Count() != Expected)
                qFatal("wrong item count");
        };
    };
    std::vector<TPhase> Phases{
        {"cat", false, [&] { RunProgram(Baseline.Cat, true); }, {}, {}},
        {"python",
         false,
         [&] {
             const std::string Out = RunProgram({"python3", BenchDir + "/parse_playlogs.py",
                                                 Baseline.ListFile.fileName().toStdString()});
             if (std::stoi(Out) != Expected)
                 qFatal("python read %s items, the program %d", Out.c_str(), Expected);
         },
         {},
         {}},
        {"program, 1 thread", false, Program(1), {}, {}},
        {"program, all cores", true, Program(Cores), {}, {}},
    };

    double LoadBefore = 0;
    getloadavg(&LoadBefore, 1);
    std::printf("%lld files, %d items, %.1f MB; %d cores given, one-core phases on CPU %d; "
                "%d rounds\n",
                static_cast<long long>(Files.size()), Expected, double(Size) / 1e6, Cores, Cpu,
                Rounds);
    RunRounds(Phases, Rounds, Cpu, [&Loaded] { Loaded.reset(); });
    double LoadAfter = 0;
    getloadavg(&LoadAfter, 1);

    const double CatWall = Median(Phases[0].Wall), PythonWall = Median(Phases[1].Wall);
    std::printf("load average %.1f before, %.1f after\n", LoadBefore, LoadAfter);
    std::printf("%-20s %9s %9s %9s %9s %9s\n", "median of rounds", "wall s", "MB/s", "x cat",
                "python/x", "cpu s");
    for (const TPhase &Phase : Phases) {
        const double Wall = Median(Phase.Wall);
        std::printf("%-20s %9.3f %9.1f %9.2f %9.2f %9.3f\n", Phase.Name, Wall,
                    double(Size) / 1e6 / Wall, Wall / CatWall, PythonWall / Wall,
                    Median(Phase.Cpu));
    }
    std::printf("(python/x: how many times faster than the Python parser)\n");
    std::printf("goals: one thread at most 3 x cat (%.2f); all cores at most 1 x cat (%.2f) and "
                "at least 10 x faster than Python (%.2f)\n",
                Median(Phases[2].Wall) / CatWall, Median(Phases[3].Wall) / CatWall,
                PythonWall / Median(Phases[3].Wall));
    return 0;
}
