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

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Days = 365;
constexpr int ItemsPerDay = 500;
constexpr TDateTime FirstDay = 45292; // 1 January 2024

long PeakKB()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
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

double Baseline(TMediaList &Medias, const THTMLExportColumns &Columns, const QString &FileName)
{
    QElapsedTimer Timer;
    Timer.start();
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
    return Timer.nsecsElapsed() / 1e9;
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
    // The page goes first: the baseline's byte array would raise the peak
    // before the page is measured.
    const long PeakBefore = PeakKB();
    std::vector<double> PageTimes, BaseTimes;
    for (int Round = 0; Round < 3; ++Round) {
        QElapsedTimer Timer;
        Timer.start();
        TTallyvoxHTMLExport::SavePage(Page, Medias, Columns, FirstDay, FirstDay + Days - 1e-8,
                                      {true, true});
        PageTimes.push_back(Timer.nsecsElapsed() / 1e9);
    }
    const long PeakGrowth = PeakKB() - PeakBefore;
    Baseline(Medias, Columns, Plain); // untimed, as the page's first round warms it
    for (int Round = 0; Round < 3; ++Round)
        BaseTimes.push_back(Baseline(Medias, Columns, Plain));
    std::sort(PageTimes.begin(), PageTimes.end());
    std::sort(BaseTimes.begin(), BaseTimes.end());
    const double PageTime = PageTimes[1], BaseTime = BaseTimes[1];
    const qint64 PageSize = QFileInfo(Page).size();
    std::printf("%d items, %zu columns; page %.1f MB\n", Medias.Count(), Columns.size(),
                PageSize / 1e6);
    std::printf("median of 3: page %.3f s, baseline %.3f s, ratio %.2f (goal at most 1.5)\n",
                PageTime, BaseTime, PageTime / BaseTime);
    std::printf("peak memory growth while writing the page: %.1f MB (goal below %.1f MB)\n",
                PeakGrowth / 1024.0, PageSize / 1e6);
    return 0;
}
