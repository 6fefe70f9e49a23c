// Scrolling a list view of a year of play logs (200,000 rows, six columns)
// page by page offscreen: the time of one repaint after each page step, with
// every visible cell asked of its owner as the program's lists do.
#include "framework/OVListView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QString>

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

void BM_ScrollPageByPage(benchmark::State &state)
{
    TOVListView view;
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
    view.SetMultiSelect(true);
    view.show();
    view.SetRowCount(Rows);
    view.SelectRange(1000, 150000);
    QApplication::processEvents();
    view.viewport()->repaint();
    QScrollBar *bar = view.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        view.viewport()->repaint();
    }
    state.counters["rows_per_page"] = view.VisibleRowCount();
}

BENCHMARK(BM_ScrollPageByPage)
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
