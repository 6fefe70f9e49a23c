// Reading a year of play logs (bench/gen_playlogs.py writes one): in every
// round, one after the other, cat of the files, the plain Python line parser
// (bench/parse_playlogs.py), the program reading every file into its data
// objects on one core, and the same on all cores. Medians of the rounds and
// their ratios are printed, wall-clock and CPU time, and, in a fresh process,
// the peak memory of the year loaded into one list.
//
//     bench_playlogs /tmp/year [--rounds 7] [--cpu 2]
//
// The one-core phases (cat and Python included) run pinned to one CPU, the
// all-cores phase on every CPU online.
#include "core/Type_Functions.h"
#include "data/Class_BasicPropList.h"
#include "data/Class_KeyReaders.h"

#include "BenchProcess.h"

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

// The index of Text among Names (ignoring ASCII case), 0 when it is none.
template <std::size_t N> quint8 NameIndex(const char16_t *const (&Names)[N], const QString &Text)
{
    for (std::size_t I = 1; I < N; ++I)
        if (TStringTypeHelper::SameText(QStringView(Names[I]), Text))
            return quint8(I);
    return 0;
}

constexpr const char16_t *PlayTypeNames[] = {u"",    u"File", u"Mus", u"Prg",
                                             u"Jin", u"News", u"Hot", u"Src"};
constexpr const char16_t *FileTypeNames[] = {u"", u"MP3", u"OGG", u"WAV", u"WMA", u"FLAC", u"APE"};
constexpr const char16_t *ChannelNames[] = {u"", u"Mono", u"Stereo", u"Joint Stereo",
                                            u"Dual Channel"};

// One item of a play log with the keys the playout program writes: texts,
// stored times and numbers, and the kinds that an item keeps as enumerations
// (play type, file type, channel mode).
class TPlayLogItem : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TPlayLogItem)

public:
    QString Path, Title, CDLabel, Album, Artist, Composer, Style, Year, PlayListName, PlayListFile,
        FadeID;
    TDateTime Time = 0, StartTime = 0, StopTime = 0;
    double InLength = 0, Intro = 0, InfoDuration = 0;
    qint64 InfoFileSize = 0;
    qint32 BasoranID = 0, InfoSampleRate = 0, InfoBitrate = 0;
    quint8 PlayType = 0, InfoType = 0, InfoChannels = 0;

    TPlayLogItem() { Ini.Setup(QStringLiteral("Files"), QStringLiteral("Path"), false); }

    using TBasicProp::Read;
    bool Read(const QString &AParam, const QString &AValue) override
    {
        using I = TPlayLogItem;
        static const TKeyReaders<I> Readers{
            {"Path", &I::Path},
            {"Title", &I::Title},
            {"Time", &I::Time, &TDateTimeTypeHelper::FromTimeString, 0.0},
            {"CDLabel", &I::CDLabel},
            {"BasoranID", &I::BasoranID, &TIntegerTypeHelper::FromString, 0},
            {"Album", &I::Album},
            {"Artist", &I::Artist},
            {"Composer", &I::Composer},
            {"Style", &I::Style},
            {"Year", &I::Year},
            {"StartTime", &I::StartTime, &TDateTimeTypeHelper::FromDateTimeString, 0.0},
            {"StopTime", &I::StopTime, &TDateTimeTypeHelper::FromDateTimeString, 0.0},
            {"PlayListType",
             [](I &Item, const QString &Value) {
                 Item.PlayType = NameIndex(PlayTypeNames, Value);
                 return true;
             }},
            {"PlayListName", &I::PlayListName},
            {"PlayListFile", &I::PlayListFile},
            {"FadeID", &I::FadeID},
            {"InLength", &I::InLength, &TDoubleTypeHelper::FromString, 0.0},
            {"Intro", &I::Intro, &TDoubleTypeHelper::FromString, 0.0},
            {"Info_FileSize", &I::InfoFileSize, &TInt64TypeHelper::FromString, qint64(0)},
            {"Info_Type",
             [](I &Item, const QString &Value) {
                 Item.InfoType = NameIndex(FileTypeNames, Value);
                 return true;
             }},
            {"Info_Duration", &I::InfoDuration, &TDoubleTypeHelper::FromString, 0.0},
            {"Info_Channels",
             [](I &Item, const QString &Value) {
                 Item.InfoChannels = NameIndex(ChannelNames, Value);
                 return true;
             }},
            {"Info_SampleRate", &I::InfoSampleRate, &TIntegerTypeHelper::FromString, 0},
            {"Info_Bitrate", &I::InfoBitrate, &TIntegerTypeHelper::FromString, 0},
        };
        return TBasicProp::Read(AParam, AValue) || Readers.Read(*this, AParam, AValue);
    }
};

using TPlayLog = TBasicPropList<TPlayLogItem>;

// --- the program's reading ---------------------------------------------------

std::unique_ptr<TPlayLog> LoadYear(const QStringList &Files, int Threads)
{
    auto List = std::make_unique<TPlayLog>();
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
    TPlayLog List;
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
    if (Args.size() < 2) {
        std::fprintf(stderr, "usage: bench_playlogs FOLDER [--rounds N] [--cpu K]\n");
        return 2;
    }
    const QString Folder = Args.at(1);
    if (Memory > 0)
        return MemoryMode(Folder, Memory);

    const QStringList Files = FindLogs(Folder);
    const qint64 Size = TotalSize(Files);
    const int Cores = int(sysconf(_SC_NPROCESSORS_ONLN));
    const TBaselineFiles Baseline(Files);
    const std::string Python = TALLYVOX_BENCH_DIR "/parse_playlogs.py";
    const int Expected = LoadYear(Files, 1)->Count(); // also warms the page cache
    // What a phase loaded is freed after its time was taken.
    std::unique_ptr<TPlayLog> Loaded;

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
    std::printf("%lld files, %d items, %.1f MB; %d cores online, pinned to CPU %d; %d rounds\n",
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
    return 0;
}
