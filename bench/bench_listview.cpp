// Scrolling a list view of a year of play logs (200,000 rows, six columns)
// page by page offscreen: the time of one repaint after each page step, with
// every visible cell asked of its owner as the program's lists do.
//
// The same year as media items in the history view (about fifteen visible
// columns with time texts, colours and pictures) against that plain view in
// the same run, and the history view's "fit column widths" over every row.
#include "data/Class_BasicPropList.h"
#include "framework/OVListView.h"
#include "media/Class_Media.h"
#include "media/Class_MediaColumns.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <time.h>
#include <vector>

namespace {

constexpr int Rows = 200000;

struct TPlayLogRow
{
    QString Title;
    QString Artist;
    QString Start;
    QString Length;
};

const std::vector<TPlayLogRow> &PlayLog()
{
    static const std::vector<TPlayLogRow> rows = [] {
        std::vector<TPlayLogRow> result(Rows);
        for (int i = 0; i < Rows; ++i) {
            result[i].Title = QStringLiteral("Title of the song number %1").arg(i);
            result[i].Artist = QStringLiteral("Artist %1").arg(i % 997);
            result[i].Start = QStringLiteral("%1:%2:%3")
                                  .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                                  .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(i % 60, 2, 10, QLatin1Char('0'));
            result[i].Length = QStringLiteral("0:%1").arg(180 + i % 120);
        }
        return result;
    }();
    return rows;
}

void FillCell(int Row, int Tag, TOVCellParams &Params)
{
    const TPlayLogRow &row = PlayLog()[static_cast<std::size_t>(Row)];
    switch (Tag) {
    case 0:
        Params.Text = QString::number(Row + 1);
        break;
    case 1:
        Params.Text = row.Start;
        break;
    case 2:
        Params.Text = row.Title;
        Params.FontStyle.Include(TFontStyle::fsBold);
        break;
    case 3:
        Params.Text = row.Artist;
        break;
    case 4:
        Params.Text = row.Length;
        break;
    default:
        Params.BoxColor = Row % 2 ? clRed : clGreen;
        Params.BoxWidth = 12;
        break;
    }
    if (Row % 2)
        Params.BGColor = 0xF4F4F4;
}

void SetUpPlainView(TOVListView &view)
{
    view.resize(900, 700);
    const char *captions[] = {"No", "Start", "Title", "Artist", "Length", "Type"};
    const int widths[] = {60, 80, 300, 200, 70, 50};
    for (int tag = 0; tag < 6; ++tag)
        view.CreateColumn(tag, widths[tag], TAlignment::taLeftJustify, true,
                          QString::fromLatin1(captions[tag]));
    view.UpdateColumns();
    view.OnCellData = [](TOVListView *, int ARow, int, int ATag, TOVCellParams &Params) {
        FillCell(ARow, ATag, Params);
    };
}

// The same year as loaded media items: titles, files, play types, log times,
// durations, fades with a level curve now and then, tags on some.
TBasicPropList<TMedia> &MediaYear()
{
    static const std::unique_ptr<TBasicPropList<TMedia>> list = [] {
        auto result = std::make_unique<TBasicPropList<TMedia>>();
        const TDateTime start = 45292; // 1 January 2024
        for (int i = 0; i < Rows; ++i) {
            const TPlayLogRow &row = PlayLog()[static_cast<std::size_t>(i)];
            auto item = std::make_unique<TMedia>();
            item->SetTitle(row.Artist + QStringLiteral(" - ") + row.Title);
            item->SetFileName(QStringLiteral("/srv/audio/%1/%2.mp3").arg(i % 40).arg(i));
            item->PlayType = static_cast<TPlayType>(1 + i % (PlayTypeCount - 1));
            item->SetDuration((180 + i % 120) / 86400.0);
            item->LogStartTime = start + i * 157.0 / 86400.0;
            item->LogStopTime = item->LogStartTime + (170 + i % 120) / 86400.0;
            item->Fade.HasWaveForm = i % 3 == 0;
            item->Flag.IsNewHour = i % 23 == 0;
            item->Flag.IsPlayed = i % 5 == 0;
            item->ListTitle = QStringLiteral("List %1").arg(i / 30);
            item->CardInfo().AdvertiserID = i % 4 == 0 ? QStringLiteral("ADV%1").arg(i % 17) : "";
            result->Add(std::move(item), false, -1);
        }
        return result;
    }();
    return *list;
}

void SetUpMediaView(TOVListView &view)
{
    view.resize(900, 700);
    TMediaColumns::Update(&view, TMediaColumnsType::mctHistory);
    TBasicPropList<TMedia> *items = &MediaYear();
    view.OnCellData = [items](TOVListView *, int ARow, int ACol, int ATag,
                              TOVCellParams &Params) {
        TMediaColumns::OnCellData(*items, ARow, ACol, ATag, Params, items->Items(5),
                                  TPlayStatus::psPlay, true, true);
    };
}

void ShowRows(TOVListView &view)
{
    view.SetMultiSelect(true);
    view.show();
    view.SetRowCount(Rows);
    view.SelectRange(1000, 150000);
    QApplication::processEvents();
    view.viewport()->repaint();
}

void PageDown(TOVListView &view)
{
    QScrollBar *bar = view.verticalScrollBar();
    const int next = bar->value() + bar->pageStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    view.viewport()->repaint();
}

void ScrollBenchmark(benchmark::State &state, void (*SetUp)(TOVListView &))
{
    TOVListView view;
    SetUp(view);
    ShowRows(view);
    for (auto _ : state)
        PageDown(view);
    state.counters["rows_per_page"] = view.VisibleRowCount();
    state.counters["columns"] = view.Columns().Count();
}

void BM_ScrollPageByPage(benchmark::State &state)
{
    ScrollBenchmark(state, SetUpPlainView);
}

void BM_ScrollMediaHistory(benchmark::State &state)
{
    ScrollBenchmark(state, SetUpMediaView);
}

// Wall-clock and this thread's processor time: on a shared machine the wall
// clock also counts the time other programs held the processor, the thread's
// own time does not.
struct TTimes
{
    double Wall = 0;
    double Cpu = 0;
};

class TStopwatch
{
public:
    TStopwatch() { FWall.start(); FCpu = ThreadCpuSeconds(); }
    // Seconds since the start.
    TTimes Elapsed() const
    {
        return {double(FWall.nsecsElapsed()) / 1e9, ThreadCpuSeconds() - FCpu};
    }

private:
    QElapsedTimer FWall;
    double FCpu;

    static double ThreadCpuSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }
};

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// Median milliseconds of one page step with its repaint, over Steps steps.
TTimes MedianRepaintMs(void (*SetUp)(TOVListView &), int Steps)
{
    TOVListView view;
    SetUp(view);
    ShowRows(view);
    std::vector<double> wall, cpu;
    for (int i = 0; i < Steps; ++i) {
        const TStopwatch watch;
        PageDown(view);
        const TTimes t = watch.Elapsed();
        wall.push_back(t.Wall * 1e3);
        cpu.push_back(t.Cpu * 1e3);
    }
    return {Median(wall), Median(cpu)};
}

TTimes AutoSizeSeconds(void (*SetUp)(TOVListView &))
{
    TOVListView view;
    SetUp(view);
    ShowRows(view);
    const TStopwatch watch;
    view.AutoSizeColumns();
    return watch.Elapsed();
}

// The figures of the goals: media repaint against plain repaint in this run
// (goal at most 3x, below 16 ms), and fitting the history view's columns over
// every row (goal below 0.5 s); each as wall-clock and as processor time.
void PrintGoals()
{
    const int steps = 300;
    const TTimes plain = MedianRepaintMs(SetUpPlainView, steps);
    const TTimes media = MedianRepaintMs(SetUpMediaView, steps);
    std::printf("repaint median (wall / cpu): plain %.2f / %.2f ms, media history %.2f / %.2f ms, "
                "ratio %.2f / %.2f (goal: at most 3.00, media below 16 ms)\n",
                plain.Wall, plain.Cpu, media.Wall, media.Cpu, media.Wall / plain.Wall,
                media.Cpu / plain.Cpu);
    const TTimes plainFit = AutoSizeSeconds(SetUpPlainView);
    const TTimes mediaFit = AutoSizeSeconds(SetUpMediaView);
    std::printf("fit column widths over %d rows (wall / cpu): plain %.3f / %.3f s, media history "
                "%.3f / %.3f s (goal: media below 0.500 s)\n",
                Rows, plainFit.Wall, plainFit.Cpu, mediaFit.Wall, mediaFit.Cpu);
}

BENCHMARK(BM_ScrollPageByPage)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ScrollMediaHistory)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    PlayLog();
    MediaYear();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGoals();
    return 0;
}
