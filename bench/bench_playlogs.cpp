// Reading a year of play logs (bench/gen_playlogs.py writes one, the media
// item's writer writes it again, bench/PlayLogYear.h): in every round, one
// after the other, cat of the files, the plain Python line parser
// (bench/parse_playlogs.py), the program reading every file into the media
// items of one media list on one core, and the same on all cores. Medians of the rounds and
// their ratios are printed, wall-clock and CPU time, and, in a fresh process,
// the peak memory of the year loaded into one list.
//
//     bench_playlogs /tmp/year [--rounds 7] [--cpu 2]
//     bench_playlogs /tmp/year1251 --cp1251   (an empty folder in Windows-1251)
//
// The one-core phases (cat and Python included) run pinned to one CPU, the
// all-cores phase on every CPU online.
#include "media/Class_MediaList.h"

#include "BenchProcess.h"
#include "PlayLogYear.h"

#include <QCoreApplication>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace benchprocess;

// --- the program's reading ---------------------------------------------------

std::unique_ptr<TMediaList> LoadYear(const QStringList &Files, int Threads)
{
    auto List = std::make_unique<TMediaList>(true);
    List->AppendFromFiles(Files, Threads);
    return List;
}

long PeakKiB(const char *Field)
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind(Field, 0) == 0)
            return std::stol(Line.substr(std::strlen(Field)));
    return 0;
}

// Run in a process of its own: the memory of the year loaded into one list.
int MemoryMode(const QString &Folder, int Threads)
{
    const QStringList Files = FindLogs(Folder);
    const long Before = PeakKiB("VmRSS:");
    TMediaList List(true);
    List.AppendFromFiles(Files, Threads);
    std::printf("%d %ld %ld %ld\n", List.Count(), Before, PeakKiB("VmHWM:"), PeakKiB("VmRSS:"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QStringList Args = App.arguments();
    auto Option = [&Args](const QString &Name, int Default) {
        return TakeOption(Args, Name, Default);
    };
    const int Rounds = Option(QStringLiteral("--rounds"), 7);
    const int Cpu = Option(QStringLiteral("--cpu"), sched_getcpu());
    const int Memory = Option(QStringLiteral("--memory"), 0);
    const bool Ansi = Args.removeAll(QStringLiteral("--cp1251")) > 0;
    if (Args.size() < 2) {
        std::fprintf(stderr, "usage: bench_playlogs FOLDER [--rounds N] [--cpu K] [--cp1251]\n");
        return 2;
    }
    const QString Folder = Args.at(1);
    if (Memory > 0)
        return MemoryMode(Folder, Memory);

    const QStringList Files =
        PreparedYear(Folder, TALLYVOX_BENCH_DIR, Ansi ? std::vector<std::string>{"--cp1251"}
                                                      : std::vector<std::string>{});
    const qint64 Size = TotalSize(Files);
    const int Cores = GivenCpuCount();
    const TBaselineFiles Baseline(Files);
    const std::string Python = TALLYVOX_BENCH_DIR "/parse_playlogs.py";
    const int Expected = LoadYear(Files, 1)->Count(); // also warms the page cache
    // What a phase loaded is freed after its time was taken.
    std::unique_ptr<TMediaList> Loaded;

    std::vector<TPhase> Phases{
        {"cat", false, [&] { RunProgram(Baseline.Cat, true); }, {}, {}},
        {"python",
         false,
         [&] {
             const std::string Out =
                 RunProgram({"python3", Python, Baseline.ListFile.fileName().toStdString()});
             if (std::stoi(Out) != Expected)
                 qFatal("python read %s items, the program %d", Out.c_str(), Expected);
         },
         {},
         {}},
        {"program, 1 core",
         false,
         [&] {
             Loaded = LoadYear(Files, 1);
             if (Loaded->Count() != Expected)
                 qFatal("wrong item count");
         },
         {},
         {}},
        {"program, all cores",
         true,
         [&] {
             Loaded = LoadYear(Files, Cores);
             if (Loaded->Count() != Expected)
                 qFatal("wrong item count");
         },
         {},
         {}},
    };

    double LoadBefore = 0;
    getloadavg(&LoadBefore, 1);
    std::printf("%lld files, %d items, %.1f MB; %d cores given, pinned to CPU %d; %d rounds\n",
                static_cast<long long>(Files.size()), Expected, double(Size) / 1e6, Cores, Cpu,
                Rounds);
    RunRounds(Phases, Rounds, Cpu, [&Loaded] { Loaded.reset(); });
    double LoadAfter = 0;
    getloadavg(&LoadAfter, 1);

    const double CatWall = Median(Phases[0].Wall), PythonWall = Median(Phases[1].Wall);
    const double CatCpu = Median(Phases[0].Cpu), PythonCpu = Median(Phases[1].Cpu);
    std::printf("load average %.1f before, %.1f after\n", LoadBefore, LoadAfter);
    std::printf("%-20s %9s %9s %9s %9s %9s %9s\n", "median of rounds", "wall s", "MB/s", "x cat",
                "python/x", "cpu s", "cpu x cat");
    for (const TPhase &Phase : Phases) {
        const double Wall = Median(Phase.Wall), CpuTime = Median(Phase.Cpu);
        std::printf("%-20s %9.3f %9.1f %9.2f %9.2f %9.3f %9.2f\n", Phase.Name, Wall,
                    double(Size) / 1e6 / Wall, Wall / CatWall, PythonWall / Wall, CpuTime,
                    CpuTime / CatCpu);
    }
    std::printf("(python/x: how many times faster than the Python parser; CPU time of python "
                "%.3f s)\n",
                PythonCpu);
    std::printf("goals: one core at most 3 x cat (%.2f); all cores at most 1 x cat (%.2f) and at "
                "least 10 x faster than Python (%.2f)\n",
                Median(Phases[2].Wall) / CatWall, Median(Phases[3].Wall) / CatWall,
                PythonWall / Median(Phases[3].Wall));

    // Peak memory of the year in one list, in a fresh process on one core.
    PinTo(Cpu);
    const std::string Out = RunProgram({QCoreApplication::applicationFilePath().toStdString(),
                                        Folder.toStdString(), "--memory", "1"});
    int Items = 0;
    long Before = 0, Peak = 0, After = 0;
    std::sscanf(Out.c_str(), "%d %ld %ld %ld", &Items, &Before, &Peak, &After);
    std::printf("memory, year in one list: peak %.1f MB (%.2f x the text), %.1f MB before "
                "reading, %.1f MB after; %.2f x the text above the start\n",
                double(Peak) / 1024, double(Peak) * 1024 / double(Size), double(Before) / 1024,
                double(After) / 1024, double(Peak - Before) * 1024 / double(Size));
    std::printf("memory per item: %.0f bytes at the peak above the start, %.0f bytes held after "
                "reading (%d items); goal: peak at most 2 x the text (%.2f)\n",
                double(Peak - Before) * 1024 / Items, double(After - Before) * 1024 / Items, Items,
                double(Peak) * 1024 / double(Size));
    return 0;
}
