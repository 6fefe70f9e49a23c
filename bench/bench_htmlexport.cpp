// The HTML page of a year of play logs (182,500 items, 500 a day) with the
// main window's columns, against the least any page of those cells costs in
// the same run: ask every cell text, append it to one byte array, write it.
// Prints both times, their ratio (goal: at most 1.5) and how much the peak
// memory grew while the page was written (goal: below the page's size).
#include "app/Class_HTMLExport.h"
#include "core/FormatSettings.h"
#include "media/Class_Media.h"
#include "media/Class_MediaColumns.h"
#include "media/Class_MediaList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Days = 365;
constexpr int ItemsPerDay = 500;
constexpr TDateTime FirstDay = 45292; // 1 January 2024
constexpr int Rounds = 5;

long PeakKB()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
}

// This thread's processor time, the kernel's share (the file writes) included:
// on a shared machine the wall clock also counts other programs' turns.
double ThreadCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

struct TTimes
{
    double Wall = 0;
    double Cpu = 0;
};

class TStopwatch
{
public:
    TStopwatch() : FCpu(ThreadCpuSeconds()) { FWall.start(); }
    TTimes Elapsed() const { return {FWall.nsecsElapsed() / 1e9, ThreadCpuSeconds() - FCpu}; }

private:
    QElapsedTimer FWall;
    double FCpu;
};

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

void FillYear(TMediaList &Medias)
{
    static const TPlayType Types[] = {TPlayType::ptMusic, TPlayType::ptAdvertise,
                                      TPlayType::ptNews, TPlayType::ptJingle, TPlayType::ptFile};
    for (int Day = 0; Day < Days; ++Day)
        for (int I = 0; I < ItemsPerDay; ++I) {
            auto Media = std::make_unique<TMedia>();
            const int N = Day * ItemsPerDay + I;
            Media->SetFileName(QStringLiteral("/srv/audio/music/Artist %1 - Song %2.mp3")
                                   .arg(N % 997)
                                   .arg(N));
            Media->SetTitle(QStringLiteral("Artist %1 - Song %2").arg(N % 997).arg(N));
            Media->ListTitle = QStringLiteral("Playlist %1").arg(I / 50);
            Media->PlayType = Types[N % 5];
            Media->LogStartTime = FirstDay + Day + I * (1.0 / ItemsPerDay);
            Media->LogStopTime = Media->LogStartTime + 170.0 / 86400;
            Media->FileStopTime = Media->LogStopTime;
            Media->SetDuration(180.0 / 86400);
            Medias.Add(std::move(Media));
        }
}

THTMLExportColumns MainWindowColumns()
{
    THTMLExportColumns Columns;
    for (const TMediaColumnDef &Def : TMediaColumns::ColumnSet(TMediaColumnsType::mctHistoryStat))
        if (Def.Visible)
            Columns.push_back({Def.Tag, TMediaColumns::ColumnCaption(Def.Tag), Def.Width, Def.Align});
    return Columns;
}

TTimes Baseline(TMediaList &Medias, const THTMLExportColumns &Columns, const QString &FileName)
{
    const TStopwatch Watch;
    QByteArray Bytes;
    for (int Row = 0; Row < Medias.Count(); ++Row)
        for (const THTMLExportColumn &Column : Columns)
            Bytes += TMediaColumns::GetCaption(Column.Tag, Row, *Medias.Items(Row), nullptr,
                                               TPlayStatus::psStop, false)
                         .toUtf8();
    QFile File(FileName);
    if (File.open(QIODevice::WriteOnly))
        File.write(Bytes);
    File.close();
    return Watch.Elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    QTemporaryDir Dir;
    TMediaList Medias;
    FillYear(Medias);
    const THTMLExportColumns Columns = MainWindowColumns();
    const QString Page = Dir.filePath("page.htm");
    const QString Plain = Dir.filePath("plain.txt");
    // Items build some texts once, when first asked: that belongs to the
    // list, not to the page, so every cell is asked once before measuring.
    for (int Row = 0; Row < Medias.Count(); ++Row)
        for (const THTMLExportColumn &Column : Columns)
            TMediaColumns::GetCaption(Column.Tag, Row, *Medias.Items(Row), nullptr,
                                      TPlayStatus::psStop, false);
    // The page goes first: the baseline's byte array would raise the peak
    // before the page is measured.
    const long PeakBefore = PeakKB();
    std::vector<TTimes> PageTimes, BaseTimes;
    for (int Round = 0; Round < Rounds; ++Round) {
        const TStopwatch Watch;
        TTallyvoxHTMLExport::SavePage(Page, Medias, Columns, FirstDay, FirstDay + Days - 1e-8,
                                      {true, true});
        PageTimes.push_back(Watch.Elapsed());
    }
    const long PeakGrowth = PeakKB() - PeakBefore;
    Baseline(Medias, Columns, Plain); // untimed, as the page's first round warms it
    for (int Round = 0; Round < Rounds; ++Round)
        BaseTimes.push_back(Baseline(Medias, Columns, Plain));
    const auto Walls = [](const std::vector<TTimes> &Times) {
        std::vector<double> Values;
        for (const TTimes &T : Times)
            Values.push_back(T.Wall);
        return Median(Values);
    };
    const auto Cpus = [](const std::vector<TTimes> &Times) {
        std::vector<double> Values;
        for (const TTimes &T : Times)
            Values.push_back(T.Cpu);
        return Median(Values);
    };
    const double PageTime = Walls(PageTimes), BaseTime = Walls(BaseTimes);
    const double PageCpu = Cpus(PageTimes), BaseCpu = Cpus(BaseTimes);
    const qint64 PageSize = QFileInfo(Page).size();
    std::printf("%d items, %zu columns; page %.1f MB\n", Medias.Count(), Columns.size(),
                PageSize / 1e6);
    std::printf("median of %d, wall: page %.3f s, baseline %.3f s, ratio %.2f (goal at most 1.5)\n",
                Rounds, PageTime, BaseTime, PageTime / BaseTime);
    std::printf("median of %d, this thread's processor time: page %.3f s, baseline %.3f s, "
                "ratio %.2f\n",
                Rounds, PageCpu, BaseCpu, PageCpu / BaseCpu);
    std::printf("peak memory growth while writing the page: %.1f MB (goal below %.1f MB)\n",
                PeakGrowth / 1024.0, PageSize / 1e6);
    return 0;
}
