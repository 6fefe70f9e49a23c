#pragma once
// Chart objects (TfrxChartView): the chart's settings come from its embedded
// component stream ("Chart": title, legend, the series and their kinds and
// colours), the series' data from its series items (a data set's records
// walked with an expression for the label and one for the value, or fixed
// values). Pie, bar, line and area series are drawn into a picture of the
// object's box at twice the page's resolution.
//
// The pie starts at three o'clock and runs counter-clockwise, each slice in
// the next colour of the palette; bars stand on zero in their series' colour
// on an axis from zero to a round number.
#include "platform/report/ReportObject.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace TfrxChart {

// Points of one series; more are left out with a warning.
inline constexpr int MaxPoints = 1000;
// The picture's longer side at most.
inline constexpr int MaxPicture = 2000;
// Pixels of all the pictures of one chart object in a preparation (a chart
// in a data band makes one for each record whose data differ); beyond, the
// chart is left out with a warning.
inline constexpr qint64 MaxPixels = 16 * 1024 * 1024;

enum class TSeriesKind
{
    skPie,
    skBar,
    skLine,
    skArea
};

struct TSeries
{
    TSeriesKind Kind = TSeriesKind::skBar;
    QString Title;
    // Invalid: the palette's colour of the series.
    QColor Color;
    QStringList Labels;
    std::vector<double> Values;
};

struct TChart
{
    QStringList Title;
    bool Legend = true;
    std::vector<TSeries> Series;
};

// The colour of slice or series Index.
QColor PaletteColor(int Index);

// The chart drawn into a picture of Size pixels at Scale times that size.
QImage Render(const TChart &Chart, const QSizeF &Size, double Scale);

std::unique_ptr<TfrxObjectCode> Compile(const TfrxView &View, IfrxObjectContext &Context);

} // namespace TfrxChart
