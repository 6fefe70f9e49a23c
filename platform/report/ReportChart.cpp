/*
 * Draws the chart objects of a layout as pictures. Compile builds a TChartCode, whose constructor
 * decodes the stored chart component and pairs each series it can draw with the source of its
 * points. Each Draw fills a copy of that chart from the data, and Render paints it unless the same
 * labels and values were painted before. Render lets title and legend take their strips off the
 * plot area first and gives what remains to the pie or to the axes.
 */
#include "platform/report/ReportChart.h"

#include "core/Hooks.h"
#include "core/Type_Functions.h"
#include "platform/report/ComponentStream.h"
#include "platform/report/Expression.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportValues.h"
#include "platform/report/UserDataSet.h"
#include "platform/report/XMLDocument.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace TfrxChart {

namespace {

// Written as red, green, blue. PaletteColor picks by position and starts again after the twelfth
// colour.
const QRgb kPalette[] = {0xFF0000, 0x00A000, 0xFFD000, 0x0000FF, 0xFF00FF, 0x00C0C0,
                         0x800000, 0x008080, 0x808000, 0x800080, 0xFF8000, 0x8080FF};

// Class names of the stored chart and how they are drawn. Horizontal bars share the bar kind, so
// they stand upright here. A series class not listed is reported as not drawn.
const struct
{
    const char *ClassName;
    TSeriesKind Kind;
} kSeriesKinds[] = {{"TPieSeries", TSeriesKind::skPie},       {"TBarSeries", TSeriesKind::skBar},
                    {"THorizBarSeries", TSeriesKind::skBar},  {"TLineSeries", TSeriesKind::skLine},
                    {"TFastLineSeries", TSeriesKind::skLine}, {"TAreaSeries", TSeriesKind::skArea}};

// Where a series takes its points from: a data set's records or fixed values.
struct TSource
{
    // Fixed selects Labels and Values; otherwise the data set is walked and the two expressions
    // are evaluated at its records. Without Value such a series stays empty; without Label its
    // points are numbered.
    QString DataSetName;
    std::shared_ptr<TfrxExprNode> Label;
    std::shared_ptr<TfrxExprNode> Value;
    QStringList Labels;
    QStringList Values;
    bool Fixed = false;
};

// An invalid colour means that the series names none, and the painters then take one from the
// palette.
QColor ColorOf(const QVariant &Value)
{
    TColor color = clNone;
    if (Value.typeId() == QMetaType::QString)
        TColorTypeHelper::FromString(color, Value.toString(), clNone);
    else if (Value.canConvert<qint64>())
        color = TColor(quint32(Value.toLongLong()));
    if (color == clNone || color == clDefault)
        return QColor();
    const TColor rgb = ColorToRGB(color);
    // A TColor keeps red in its lowest byte: 0x0000FF is pure red, the reverse of the palette's
    // notation.
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

QStringList TextLines(const QVariant &Value)
{
    QStringList lines;
    for (const QVariant &line : Value.toList())
        lines << line.toString();
    // A single string gives an empty list above and is taken as one line here.
    if (lines.isEmpty() && Value.typeId() == QMetaType::QString)
        lines << Value.toString();
    return lines;
}

// The series items of a chart element, in their order (directly inside it or
// inside a list element such as "SeriesData").
void SeriesItems(const TfrxXMLItem &Item, std::vector<const TfrxXMLItem *> &Result, int Depth = 0)
{
    // A plain "item" counts only inside a nested element, and an element that counts is not
    // searched further. The depth limit bounds the recursion.
    for (int i = 0; i < Item.Count() && Depth < 3; ++i) {
        const TfrxXMLItem *child = Item.Items(i);
        if (child->Name == u"TfrxSeriesItem" || (Depth > 0 && child->Name == u"item"))
            Result.push_back(child);
        else
            SeriesItems(*child, Result, Depth + 1);
    }
}

// The first name wins; the older one is read when the first is missing or empty.
QString Attribute(const TfrxXMLItem &Item, const char *Name, const char *Older)
{
    const QString value = Item.Prop(QLatin1String(Name));
    return value.isEmpty() ? Item.Prop(QLatin1String(Older)) : value;
}

QStringList FixedValues(const QString &Text)
{
    QStringList values;
    for (const QString &value : Text.split(u';'))
        values << value.trimmed();
    // Only blanks at the end are dropped. Those in between stay, since labels and values are
    // paired by position: '3;;5;' gives three entries.
    while (!values.isEmpty() && values.last().isEmpty())
        values.removeLast();
    return values;
}

// Takes its height off the top of Plot, so it has to run before the legend and the plot are
// placed.
void PaintTitle(QPainter &Painter, const TChart &Chart, QRectF &Plot)
{
    if (Chart.Title.isEmpty())
        return;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setBold(true);
    Painter.setFont(font);
    Painter.setPen(Qt::black);
    const double height = QFontMetricsF(font).height() * double(Chart.Title.size()) + 4;
    Painter.drawText(QRectF(Plot.left(), Plot.top(), Plot.width(), height), Qt::AlignCenter,
                     Chart.Title.join(u'\n'));
    Plot.setTop(Plot.top() + height);
}

// The legend's entries: the pie's slices, or the other series.
std::vector<std::pair<QString, QColor>> LegendEntries(const TChart &Chart)
{
    std::vector<std::pair<QString, QColor>> entries;
    // The first series decides for the whole chart, here as in Render: if it is a pie, the legend
    // lists its slices and leaves out other series.
    if (!Chart.Series.empty() && Chart.Series.front().Kind == TSeriesKind::skPie) {
        const TSeries &pie = Chart.Series.front();
        for (size_t i = 0; i < pie.Values.size(); ++i)
            entries.emplace_back(pie.Labels.value(qsizetype(i)), PaletteColor(int(i)));
        return entries;
    }
    for (size_t i = 0; i < Chart.Series.size(); ++i) {
        const TSeries &series = Chart.Series[i];
        // The palette index is the position among all series, as in PaintAxes, so legend and
        // drawing agree even when some series bring their own colour.
        entries.emplace_back(series.Title,
                             series.Color.isValid() ? series.Color : PaletteColor(int(i)));
    }
    return entries;
}

void PaintLegend(QPainter &Painter, const TChart &Chart, QRectF &Plot)
{
    const auto entries = LegendEntries(Chart);
    if (!Chart.Legend || entries.empty())
        return;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    Painter.setFont(font);
    const QFontMetricsF metrics(font);
    double width = 0;
    for (const auto &entry : entries)
        width = std::max(width, metrics.horizontalAdvance(entry.first));
    // The 24 hold the colour box and the gaps. In a plot 300 wide a longest text of 50 gives 74,
    // and longer texts stop at 100 and are shortened with an ellipsis.
    width = std::min(width + 24, Plot.width() / 3);
    const double line = metrics.height() + 2;
    double y = Plot.top() + 4;
    for (const auto &[text, color] : entries) {
        // Entries that no longer fit in height are left out.
        if (y + line > Plot.bottom())
            break;
        const double x = Plot.right() - width;
        Painter.fillRect(QRectF(x + 2, y + 3, 10, line - 6), color);
        Painter.setPen(Qt::black);
        Painter.drawText(QRectF(x + 16, y, width - 16, line), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, width - 16));
        y += line;
    }
    Plot.setRight(Plot.right() - width - 4);
}

// Negative values count as zero. Without a positive value nothing is drawn, which also keeps the
// division by total defined.
void PaintPie(QPainter &Painter, const TSeries &Pie, const QRectF &Plot)
{
    double total = 0;
    for (const double value : Pie.Values)
        total += std::max(0.0, value);
    if (total <= 0)
        return;
    const double diameter = std::min(Plot.width(), Plot.height());
    QRectF circle(0, 0, diameter, diameter);
    circle.moveCenter(Plot.center());
    Painter.setPen(Qt::NoPen);
    double angle = 0;
    for (size_t i = 0; i < Pie.Values.size(); ++i) {
        const double span = std::max(0.0, Pie.Values[i]) / total * 360;
        Painter.setBrush(PaletteColor(int(i)));
        // Qt counts angles in sixteenths of a degree: the values 1 and 3 give spans of 90 and 270
        // degrees, passed as 1440 and 4320. The running angle stays unrounded so that rounding
        // errors do not add up.
        Painter.drawPie(circle, int(std::lround(angle * 16)), int(std::lround(span * 16)));
        angle += span;
    }
}

// A round number at or above Value: 1, 2 or 5 times a power of ten.
double RoundUp(double Value)
{
    // Zero gives 1, so an axis has a height even when all values are zero.
    if (Value <= 0)
        return 1;
    // For 230 the power is 100; 100 and 200 are too small, so the answer is 500.
    const double power = std::pow(10, std::floor(std::log10(Value)));
    for (const double step : {1.0, 2.0, 5.0, 10.0})
        if (step * power >= Value)
            return step * power;
    return 10 * power;
}

// Bars, lines and areas over the categories of the first series.
void PaintAxes(QPainter &Painter, const TChart &Chart, QRectF Plot)
{
    // Both start at zero, so the zero line that bars and areas stand on is inside the range
    // whatever the values are.
    double low = 0, high = 0;
    QStringList categories;
    for (const TSeries &series : Chart.Series) {
        for (const double value : series.Values) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
        // Labels of later series that the first one lacks are added behind its own. Points with
        // equal labels share one category.
        for (const QString &label : series.Labels)
            if (!categories.contains(label))
                categories << label;
    }
    if (categories.isEmpty())
        return;
    // Values from -3 to 42 give an axis from -5 to 50. As high is at least above zero and low at
    // most zero, yOf cannot divide by zero.
    high = RoundUp(high);
    low = low < 0 ? -RoundUp(-low) : 0;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    Painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double labelWidth = std::max(metrics.horizontalAdvance(QString::number(high)),
                                       metrics.horizontalAdvance(QString::number(low))) +
                              6;
    // Leaves room on the left for the value labels, at the top for half of the highest one and
    // below for the category names.
    Plot.adjust(labelWidth, metrics.height() / 2, 0, -metrics.height() - 4);
    if (Plot.width() < 4 || Plot.height() < 4)
        return;
    // Turns a value into a height on the picture, where y grows downwards. On an axis from -5 to
    // 50 that is 110 high, zero lies 10 above the bottom.
    const auto yOf = [&](double value) {
        return Plot.bottom() - (value - low) / (high - low) * Plot.height();
    };
    // Grid and value labels at five steps.
    for (int step = 0; step <= 5; ++step) {
        // The steps divide the range evenly and need not meet zero: from -5 to 50 they are -5, 6,
        // 17, 28, 39 and 50. The zero line is therefore drawn on its own at the end.
        const double value = low + (high - low) * step / 5;
        const double y = yOf(value);
        Painter.setPen(QColor(220, 220, 220));
        Painter.drawLine(QPointF(Plot.left(), y), QPointF(Plot.right(), y));
        Painter.setPen(Qt::black);
        Painter.drawText(QRectF(0, y - metrics.height() / 2, labelWidth - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value, 'g', 6));
    }
    const double slot = Plot.width() / double(categories.size());
    for (qsizetype i = 0; i < categories.size(); ++i)
        Painter.drawText(
            QRectF(Plot.left() + slot * double(i), Plot.bottom() + 2, slot, metrics.height()),
            Qt::AlignCenter, metrics.elidedText(categories[i], Qt::ElideRight, slot));
    // Counted beforehand because the bar series share 70 percent of a slot, with 15 percent free
    // on either side. In a slot of 100 two series get 35 each, starting at 15 and 50.
    int bars = 0;
    for (const TSeries &series : Chart.Series)
        bars += series.Kind == TSeriesKind::skBar ? 1 : 0;
    const double barWidth = slot * 0.7 / std::max(1, bars);
    // Counts bar series only, whereas s counts all of them; lines between bars thus leave no gap
    // but still use up a palette colour.
    int bar = 0;
    for (size_t s = 0; s < Chart.Series.size(); ++s) {
        const TSeries &series = Chart.Series[s];
        const QColor color = series.Color.isValid() ? series.Color : PaletteColor(int(s));
        QPolygonF points;
        for (size_t i = 0; i < series.Values.size(); ++i) {
            const double x =
                Plot.left() + slot * double(categories.indexOf(series.Labels.value(qsizetype(i))));
            if (series.Kind == TSeriesKind::skBar) {
                // The box is normalized below because a negative value ends under the zero line,
                // which turns its height negative.
                const double left = x + slot * 0.15 + barWidth * bar;
                Painter.fillRect(
                    QRectF(QPointF(left, yOf(series.Values[i])), QPointF(left + barWidth, yOf(0)))
                        .normalized(),
                    color);
            } else {
                points << QPointF(x + slot / 2, yOf(series.Values[i]));
            }
        }
        if (series.Kind == TSeriesKind::skBar) {
            ++bar;
        } else if (series.Kind == TSeriesKind::skArea && !points.isEmpty()) {
            // Two corners on the zero line, under the last and the first point, close the shape.
            QPolygonF area = points;
            area << QPointF(points.last().x(), yOf(0)) << QPointF(points.first().x(), yOf(0));
            Painter.setPen(Qt::NoPen);
            Painter.setBrush(color);
            Painter.drawPolygon(area);
        } else if (!points.isEmpty()) {
            Painter.setPen(QPen(color, 2));
            Painter.drawPolyline(points);
        }
    }
    // The axes come last so that bars and areas do not cover them.
    Painter.setPen(Qt::black);
    Painter.drawLine(Plot.bottomLeft(), Plot.topLeft());
    Painter.drawLine(QPointF(Plot.left(), yOf(0)), QPointF(Plot.right(), yOf(0)));
}

// Keeps what does not change between draws: the chart without points and the sources, where
// FSources[i] belongs to FChart.Series[i]. The picture cache and the pixel count live across
// draws. The context is not kept; Draw is given one each time.
class TChartCode : public TfrxObjectCode
{
public:
    TChartCode(const TfrxView &View, IfrxObjectContext &Context) : FView(View)
    {
        TfrxView box = View;
        box.Type = TfrxViewType::vtMemo;
        FStyle = Context.MemoStyle(box);
        TComponentObject chart;
        // The component is stored as hexadecimal text. An empty attribute gives a chart without
        // series and no warning; a damaged one warns and the object stays usable.
        const QString hex = View.Source->Prop(QStringLiteral("Chart"));
        if (!hex.isEmpty() && !ComponentStream::Read(QByteArray::fromHex(hex.toLatin1()), chart))
            Context.Warn(
                Hooks::GetVarFormat(QStringLiteral("Report.Warning.ChartDamaged"), {View.Name}));
        const QVariant title = chart.Property(QStringLiteral("Title.Text.Strings"));
        // Only an explicit false hides the title; a missing property counts as visible, and the
        // same holds for the legend below.
        if (chart.Property(QStringLiteral("Title.Visible")).toString() != u"false")
            FChart.Title = TextLines(title);
        const QVariant legend = chart.Property(QStringLiteral("Legend.Visible"));
        FChart.Legend = !legend.isValid() || legend.toBool();
        std::vector<const TfrxXMLItem *> items;
        SeriesItems(*View.Source, items);
        size_t item = 0;
        for (const TComponentObject &child : chart.Children) {
            const auto kind =
                std::find_if(std::begin(kSeriesKinds), std::end(kSeriesKinds), [&](const auto &k) {
                    return child.ClassName.compare(QLatin1String(k.ClassName),
                                                   Qt::CaseInsensitive) == 0;
                });
            if (!child.ClassName.endsWith(QLatin1String("Series")))
                continue;
            // The nth child whose class ends in "Series" belongs to the nth series item. The
            // counter moves on before the kind is checked, so a series that cannot be drawn still
            // uses up its item and those after it keep theirs.
            const TfrxXMLItem *source = item < items.size() ? items[item] : nullptr;
            ++item;
            if (kind == std::end(kSeriesKinds)) {
                Context.NotDrawn(QStringLiteral("TfrxChartView ") + child.ClassName);
                continue;
            }
            TSeries series;
            series.Kind = kind->Kind;
            series.Title = child.Property(QStringLiteral("Title")).toString();
            if (series.Title.isEmpty())
                series.Title = child.Name;
            series.Color = ColorOf(child.Property(QStringLiteral("SeriesColor")));
            // Both lists grow together; a series without an item gets an empty source and so no
            // points.
            FChart.Series.push_back(series);
            FSources.push_back(source ? ReadSource(*source, Context) : TSource());
        }
    }

    std::vector<TfrxDrawItem> Draw(IfrxObjectContext &Context, const QSizeF &Size) override
    {
        // Filled as a copy, so the points of one draw do not pile up in the next.
        TChart chart = FChart;
        QString key;
        for (size_t i = 0; i < chart.Series.size(); ++i) {
            Fill(chart.Series[i], FSources[i], Context);
            // The key is made of all labels and values, with control characters between them.
            // Seventeen digits tell any two different doubles apart.
            key += chart.Series[i].Labels.join(QChar(1)) + QChar(2);
            for (const double value : chart.Series[i].Values)
                key += QString::number(value, 'g', 17) + QChar(1);
        }
        auto it = FImageOf.constFind(key);
        if (it == FImageOf.constEnd()) {
            // At most two pixels per unit, and less once the longer side exceeds half of
            // MaxPicture. The 1.0 keeps an empty size from dividing by zero.
            const double scale = std::clamp(
                double(MaxPicture) / std::max({Size.width(), Size.height(), 1.0}), 0.01, 2.0);
            const QSizeF pixels = Size * scale;
            // Added before painting and never taken back: once the limit is passed, further new
            // pictures are refused as well, while those already made can still be used.
            FPixels += qint64(pixels.width() + 1) * qint64(pixels.height() + 1);
            if (FPixels > MaxPixels) {
                // The message gives the limit in megabytes, at four bytes a pixel.
                Context.Warn(Hooks::GetVarFormat(QStringLiteral("Report.Warning.ChartPictures"),
                                                 {FView.Name, MaxPixels * 4 / (1024 * 1024)}));
                return {};
            }
            it = FImageOf.insert(key, Context.AddImage(Render(chart, Size, scale)));
        }
        TfrxDrawItem item;
        item.Kind = TfrxDrawKind::dkPicture;
        item.Style = FStyle;
        item.Image = *it;
        item.Rect = QRectF(QPointF(0, 0), Size);
        return {item};
    }

private:
    TfrxView FView;
    TChart FChart;
    std::vector<TSource> FSources;
    int FStyle = -1;
    // From the key of the labels and values to the number that AddImage gave the picture.
    QHash<QString, int> FImageOf;
    // Pixels of the pictures made so far.
    qint64 FPixels = 0;

    // Takes off one enclosing pair of brackets, so '[Total]' is parsed as 'Total'. Null stands for
    // an empty text and, after a warning, for one that cannot be parsed.
    static std::shared_ptr<TfrxExprNode> Expression(const QString &Text, IfrxObjectContext &Context)
    {
        QString text = Text.trimmed();
        if (text.startsWith(u'[') && text.endsWith(u']'))
            text = text.mid(1, text.size() - 2);
        if (text.isEmpty())
            return nullptr;
        try {
            return TfrxExpression::Parse(text);
        } catch (const EExpressionError &error) {
            Context.Warn(text + QStringLiteral(": ") + error.Message());
            return nullptr;
        }
    }

    // Reads both the expressions and the fixed lists; Fill decides by Fixed which of them count.
    TSource ReadSource(const TfrxXMLItem &Item, IfrxObjectContext &Context) const
    {
        TSource source;
        source.Fixed = Item.Prop(QStringLiteral("DataType")) == u"dtFixedData";
        source.DataSetName = Attribute(Item, "DataSetName", "DataSet");
        source.Label = Expression(Attribute(Item, "Source1", "XSource"), Context);
        source.Value = Expression(Attribute(Item, "Source2", "YSource"), Context);
        source.Labels = FixedValues(Attribute(Item, "Values1", "XValues"));
        source.Values = FixedValues(Attribute(Item, "Values2", "YValues"));
        // Neither fixed values nor a data set: the series is reported here, and Fill later leaves
        // it empty.
        if (!source.Fixed && source.DataSetName.isEmpty())
            Context.NotDrawn(QStringLiteral("TfrxChartView ") + FView.Name + u' ' +
                             Item.Prop(QStringLiteral("DataType")));
        return source;
    }

    // A point without label is named by its number.
    static QString Label(const QString &Text, const TSeries &Series)
    {
        return Text.isEmpty() ? QString::number(Series.Values.size() + 1) : Text;
    }

    // Points beyond MaxPoints are left out with a warning.
    bool Room(const TSeries &Series, IfrxObjectContext &Context) const
    {
        if (Series.Values.size() < size_t(MaxPoints))
            return true;
        Context.Warn(Hooks::GetVarFormat(QStringLiteral("Report.Warning.ChartPoints"),
                                         {FView.Name, MaxPoints}));
        return false;
    }

    void Fill(TSeries &Series, const TSource &Source, IfrxObjectContext &Context) const
    {
        const TFormatSettings &format = Context.Expressions().Format();
        // What is no number, or is infinite or NaN, becomes 0, since one such value would spoil
        // the scale of the axis or the total of the pie.
        const auto number = [&](const QVariant &Value) {
            double result = 0;
            return ReportValues::ToNumber(Value, result, format) && std::isfinite(result) ? result
                                                                                          : 0.0;
        };
        if (Source.Fixed) {
            for (qsizetype i = 0; i < Source.Values.size() && Room(Series, Context); ++i) {
                // The label has to come before its value, because Label numbers a point by the
                // values already there. Values '5;7' with the single label 'North' give 'North'
                // and '2'.
                Series.Labels << Label(Source.Labels.value(i), Series);
                Series.Values.push_back(number(Source.Values[i]));
            }
            return;
        }
        TfrxUserDataSet *dataSet =
            Source.DataSetName.isEmpty() ? nullptr : Context.FindDataSet(Source.DataSetName);
        if (!dataSet || !Source.Value)
            return;
        // The expressions are evaluated anew at each record of the walk. The callback answers
        // false when the series is full or an expression failed; the points added until then
        // remain.
        TfrxObjects::Walk(*dataSet, Context, [&] {
            if (!Room(Series, Context))
                return false;
            try {
                const QString label =
                    Source.Label ? ReportValues::ToText(TfrxExpression::Evaluate(
                                                            *Source.Label, Context.Expressions()),
                                                        format)
                                 : QString();
                Series.Labels << Label(label, Series);
                Series.Values.push_back(
                    number(TfrxExpression::Evaluate(*Source.Value, Context.Expressions())));
                return true;
            } catch (const Exception &error) {
                Context.Warn(FView.Name + QStringLiteral(": ") + error.Message());
                return false;
            }
        });
    }
};

} // namespace

QColor PaletteColor(int Index)
{
    return QColor(kPalette[size_t(Index) % std::size(kPalette)]);
}

QImage Render(const TChart &Chart, const QSizeF &Size, double Scale)
{
    // At least one pixel each way, as a painter cannot work on an empty image.
    const QSize pixels = (Size * Scale).toSize().expandedTo(QSize(1, 1));
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the painters work in the object's own units, so font sizes and margins keep
    // their proportions at any Scale.
    painter.scale(Scale, Scale);
    QRectF plot = QRectF(QPointF(0, 0), Size).adjusted(6, 6, -6, -6);
    PaintTitle(painter, Chart, plot);
    PaintLegend(painter, Chart, plot);
    // Title and legend may have used up the space; then only they are shown. When the first series
    // is a pie, it is the only one drawn.
    if (plot.width() > 2 && plot.height() > 2 && !Chart.Series.empty()) {
        if (Chart.Series.front().Kind == TSeriesKind::skPie)
            PaintPie(painter, Chart.Series.front(), plot);
        else
            PaintAxes(painter, Chart, plot);
    }
    return image;
}

// Warnings about the stored chart and its expressions' syntax arise here, once per object; those
// about the data arise at each Draw.
std::unique_ptr<TfrxObjectCode> Compile(const TfrxView &View, IfrxObjectContext &Context)
{
    return std::make_unique<TChartCode>(View, Context);
}

} // namespace TfrxChart
