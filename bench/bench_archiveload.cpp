// Loading a year of the archive as a report does: the report loader over the
// year of play logs that bench/gen_playlogs.py --archive writes (365 daily
// files of about 500 items), with a play-log setting over the whole year,
// include and exclude lines on, mix-time on, media information read in the
// default mode for files that do not exist here and no media database. In
// every round, one after the other: the plain Python parser with the period
// filter (bench/parse_playlogs.py --period), the plain media-list year load
// (the multi-file reader on every core, then the checks after reading) and
// the report loader. While the loader runs, a 10 ms timer ticks on the main
// thread; the largest gap between its ticks is printed per round, with the
// host's calls (which run on the main thread) and without them.
//
//     bench_archiveload /tmp/archive [--rounds 3] [--cpu 2]
//
// An empty or missing folder is filled by the generator first. The page
// cache is warm: a first untimed load reads every file.
#include "core/Class_ProcessDisplay.h"
#include "core/Thread_Functions.h"
#include "media/Class_MediaList.h"
#include "reports/Class_TallyvoxLoader.h"
#include "reports/Class_TallyvoxSettings.h"

#include "BenchProcess.h"
#include "PlayLogYear.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace benchprocess;
using TClock = std::chrono::steady_clock;

// The main window as the loader sees it, keeping when each of its calls ran.
class TBenchHost : public ITallyvoxLoaderHost
{
public:
    TProcessDisplayBase Display;
    TFadeIDList Fades;
    TTallyvoxLoader *Loader = nullptr;
    std::vector<std::pair<TClock::time_point, TClock::time_point>> Calls;

    IProcessDisplay *InitProgress(const QString &ATitle) override
    {
        return Timed([&] { Display.ProcessName(ATitle); }), &Display;
    }
    void ClearProgress() override { Timed([] {}); }
    void UpdateMediaView() override { Timed([] {}); }
    // As the main window does: the fade list rebuilt from the loaded items.
    void UpdateFadeList() override
    {
        Timed([this] {
            Fades.Clear();
            Fades.CreateDefaultFade();
            for (TMedia *Item : Loader->Medias) {
                if (Fades.HasID(Item->Fade.ID()))
                    continue;
                auto Copy = std::make_unique<TFade>();
                Copy->Assign(static_cast<const TBasicProp &>(Item->Fade));
                Fades.Add(std::move(Copy));
            }
        });
    }
    // The view's default order: the log time, sorted by the loader's worker.
    void SortMedias() override { Timed([this] { Loader->Medias.SortLogTime(false); }); }
    std::function<void(TMediaList &)> MediaSorter() override
    {
        return Timed([] {}), [](TMediaList &List) { List.SortLogTime(false); };
    }
    bool UseMixTime() const override { return true; }

private:
    template <class F> void Timed(F Work)
    {
        const TClock::time_point Begin = TClock::now();
        Work();
        Calls.emplace_back(Begin, TClock::now());
    }
};

struct TGaps
{
    double All = 0;       // the largest gap between two ticks, in ms
    double HostAside = 0; // the largest that no host call overlaps
};

TGaps LargestGaps(const std::vector<TClock::time_point> &Ticks, const TBenchHost &Host)
{
    TGaps Largest;
    for (size_t I = 1; I < Ticks.size(); ++I) {
        const double Gap = std::chrono::duration<double, std::milli>(Ticks[I] - Ticks[I - 1]).count();
        Largest.All = std::max(Largest.All, Gap);
        const bool HostCall =
            std::any_of(Host.Calls.begin(), Host.Calls.end(), [&](const auto &Call) {
                return Call.first < Ticks[I] && Call.second > Ticks[I - 1];
            });
        if (!HostCall)
            Largest.HostAside = std::max(Largest.HostAside, Gap);
    }
    return Largest;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QStringList Args = App.arguments();
    const int Rounds = TakeOption(Args, QStringLiteral("--rounds"), 3);
    const int Cpu = TakeOption(Args, QStringLiteral("--cpu"), sched_getcpu());
    if (Args.size() < 2) {
        std::fprintf(stderr, "usage: bench_archiveload FOLDER [--rounds N] [--cpu K]\n");
        return 2;
    }
    const QString Folder = Args.at(1);
    const std::string BenchDir = TALLYVOX_BENCH_DIR;
    const QStringList Files = PreparedYear(Folder, BenchDir, {"--archive"});
    const TBaselineFiles Baseline(Files);

    // The year the generator writes.
    TTallyvoxSettings Settings;
    Settings.SourceType = TTallyvoxSourceType::tsPelmaroHistoryPlayed;
    Settings.SourceFolder = Folder;
    Settings.StartDate = QDate(1899, 12, 30).daysTo(QDate(2023, 1, 1));
    Settings.StopDate = QDate(1899, 12, 30).daysTo(QDate(2023, 12, 31));
    Settings.UseInclude = true;
    Settings.Include = QStringList{QStringLiteral("mp3")};
    Settings.UseExclude = true;
    Settings.Exclude = QStringList{QStringLiteral("Джингл 07"), QStringLiteral("Джингл 13")};

    TBenchHost Host;
    TTallyvoxLoader Loader(Host);
    Host.Loader = &Loader;
    std::vector<TGaps> Gaps;
    const auto LoadArchive = [&] {
        Host.Calls.clear();
        std::vector<TClock::time_point> Ticks;
        QTimer Ticker;
        Ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&Ticker, &QTimer::timeout, [&Ticks] { Ticks.push_back(TClock::now()); });
        Ticker.start(10);
        Ticks.push_back(TClock::now());
        Loader.LoadReport(&Settings);
        Ticks.push_back(TClock::now());
        Ticker.stop();
        Gaps.push_back(LargestGaps(Ticks, Host));
    };

    // Untimed: warms the page cache and counts what each phase must give.
    TMediaList Plain(true);
    Plain.AppendFromFiles(Files, 0);
    const int PlainCount = Plain.Count();
    Plain.Clear();
    LoadArchive();
    const int LoaderCount = Loader.Medias.Count();
    Loader.Medias.Clear();
    Gaps.clear();
    if (LoaderCount == 0 || LoaderCount >= PlainCount)
        qFatal("the loader kept %d of %d items", LoaderCount, PlainCount);

    std::vector<TPhase> Phases{
        {"python + period",
         false,
         [&] {
             const std::string Out = RunProgram(
                 {"python3", BenchDir + "/parse_playlogs.py", "--period", "01.01.2023 00:00:00",
                  "31.12.2023 23:59:59", Baseline.ListFile.fileName().toStdString()});
             if (std::stoi(Out) != PlainCount)
                 qFatal("python kept %s items, the media list read %d", Out.c_str(), PlainCount);
         },
         {},
         {}},
        {"plain year load",
         true,
         [&] {
             Plain.AppendFromFiles(Files, 0);
             Plain.OnCheckAfterRead();
         },
         {},
         {}},
        {"report loader", true, LoadArchive, {}, {}},
    };

    std::printf("%lld files, %d items, %d kept by the loader's filters; %d rounds\n",
                static_cast<long long>(Files.size()), PlainCount, LoaderCount, Rounds);
    // What a phase loaded is freed outside its time, the loader's list too.
    RunRounds(Phases, Rounds, Cpu, [&] {
        Plain.Clear();
        Loader.Medias.Clear();
    });

    const double PythonWall = Median(Phases[0].Wall), PlainWall = Median(Phases[1].Wall);
    std::printf("%-18s %9s %9s %10s %9s\n", "median of rounds", "wall s", "cpu s", "x plain",
                "python/x");
    for (const TPhase &Phase : Phases) {
        const double Wall = Median(Phase.Wall);
        std::printf("%-18s %9.3f %9.3f %10.2f %9.2f\n", Phase.Name, Wall, Median(Phase.Cpu),
                    Wall / PlainWall, PythonWall / Wall);
    }
    std::printf("largest gap between 10 ms ticks during the loader, host calls included: ");
    for (const TGaps &Gap : Gaps)
        std::printf("%.1f ms ", Gap.All);
    std::printf("\n                                                 host calls aside: ");
    for (const TGaps &Gap : Gaps)
        std::printf("%.1f ms ", Gap.HostAside);
    std::printf("\n(goals: the loader at most 2 x plain, at least 10 times faster than Python, "
                "every gap under 100 ms, host calls included)\n");
    return 0;
}
