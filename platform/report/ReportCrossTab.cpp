/*
 * Turns a data set's records into a table of row values against column values with totals, and
 * lays it out as strips of cells. TCrossCode reads the settings and registers the memo styles
 * once, when it is built. Its Flow then has a TTable group the records and accumulate cells and
 * totals, measures the column widths from the finished table, and cuts the data columns into parts
 * that fit the given width. The order matters: measuring needs the sorted keys, and drawing needs
 * the widths. Index -1 stands for the total of rows or columns throughout.
 */
#include "platform/report/ReportCrossTab.h"

#include "core/Hooks.h"
#include "platform/report/Expression.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportValues.h"
#include "platform/report/UserDataSet.h"
#include "platform/report/XMLDocument.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace TfrxCrossTab {

namespace {

using TfrxLayoutReader::ToBool;
using TfrxLayoutReader::ToNumber;

// The cell functions in the order layouts number them.
enum class TFunction
{
    // Shows the last non-null value added to the cell, without any arithmetic.
    cfNone,
    cfSum,
    cfMin,
    cfMax,
    cfAvg,
    cfCount
};

// Indexed by TFunction, so both lists must keep the same order; ReadSetup casts the position of a
// matching name straight to the enum.
const char *const kFunctionNames[] = {"cfNone", "cfSum", "cfMin", "cfMax", "cfAvg", "cfCount"};

// Sort order of one field level, cast from the layout's number, so the positions count. A level
// without an entry sorts ascending.
enum class TSort
{
    soAscending,
    soDescending,
    // Ends the comparison at this level, which leaves keys in the order their first records came.
    soNone
};

// The memos a layout gives for the parts of the table, by the names of their lists.
enum TPart
{
    pCell,
    pColumn,
    pRow,
    pColumnTotal,
    pRowTotal,
    pCorner,
    pCellHeader,
    pPartCount
};

// Indexed by TPart; a new part needs its list name here at the same position and before pPartCount
// in the enum.
const char *const kPartLists[pPartCount] = {"cellmemos",        "columnmemos",   "rowmemos",
                                            "columntotalmemos", "rowtotalmemos", "cornermemos",
                                            "cellheadermemos"};

// The settings as read from the layout. Functions and the two sort lists may be shorter than their
// field lists; the readers fill in cfSum and soAscending for what is not given.
struct TCrossSetup
{
    QString DataSetName;
    QStringList RowFields;
    QStringList ColumnFields;
    QStringList CellFields;
    std::vector<TFunction> Functions;
    std::vector<TSort> RowSort;
    std::vector<TSort> ColumnSort;
    bool ShowRowHeader = true;
    bool ShowColumnHeader = true;
    bool ShowRowTotal = true;
    bool ShowColumnTotal = true;
    bool AutoSize = true;
    // MinWidth and MaxWidth bound measured columns and have no effect when AutoSize is off.
    // DefHeight is a lower bound of the row height in both cases.
    double MinWidth = 0;
    double MaxWidth = 200;
    double DefHeight = 0;
    // The first memo of each part's list, and every cell memo.
    std::vector<std::vector<TfrxView>> Memos = std::vector<std::vector<TfrxView>>(pPartCount);
};

// Splits at runs of line breaks and drops blank lines, so the number of entries is the number of
// fields named.
QStringList Lines(const QString &Text)
{
    QStringList lines;
    for (const QString &line : Text.split(QRegularExpression("[\\r\\n]+"), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

// A list may be stored under "Name.Text" or directly under "Name"; the first form wins unless it
// is empty.
QStringList Fields(const TfrxXMLItem &Item, const QString &Name)
{
    const QString text = Item.Prop(Name + QStringLiteral(".Text"));
    return Lines(text.isEmpty() ? Item.Prop(Name) : text);
}

// The "Memos" attribute: an XML document, written plainly or in hexadecimal.
std::unique_ptr<TfrxXMLDocument> MemosDocument(const TfrxXMLItem &Item)
{
    const QString text = Item.Prop(QStringLiteral("Memos")).trimmed();
    if (text.isEmpty())
        return nullptr;
    auto document = std::make_unique<TfrxXMLDocument>();
    try {
        // A leading "<" marks plain XML; other text is decoded from hexadecimal first.
        document->LoadFromBytes(text.startsWith(u'<') ? text.toUtf8()
                                                      : QByteArray::fromHex(text.toLatin1()));
    } catch (const Exception &) {
        // An unreadable document counts as an absent one: the table is still drawn, with the
        // default memos.
        return nullptr;
    }
    return document;
}

// Numbers of a list's items: each item's first attribute ("<item 0="1"/>").
std::vector<int> Numbers(const TfrxXMLItem *List)
{
    std::vector<int> numbers;
    // A null List gives an empty result, and items beyond the first 64 are ignored. An item
    // without attributes adds no number.
    for (int i = 0; List && i < List->Count() && i < 64; ++i)
        if (List->Items(i)->PropCount() > 0)
            numbers.push_back(int(ToNumber(List->Items(i)->PropValue(0), 0)));
    return numbers;
}

// Stands in for a part without a usable memo: an 80 by 22 framed cell, with figures to the right,
// headers centred and totals in bold.
TfrxView DefaultMemo(TPart Part)
{
    TfrxView memo;
    memo.Frame.Typ = ftLeft | ftRight | ftTop | ftBottom;
    memo.HAlign = Part == pCell || Part == pColumnTotal || Part == pRowTotal ? TfrxHAlign::haRight
                                                                             : TfrxHAlign::haCenter;
    memo.VAlign = TfrxVAlign::vaCenter;
    memo.WordWrap = false;
    memo.Bounds = QRectF(0, 0, 80, 22);
    if (Part == pColumnTotal || Part == pRowTotal)
        memo.Font.Style.Include(TFontStyle::fsBold);
    return memo;
}

// Fills the memo lists, and the functions and sort orders if the document has them. Afterwards
// each part has at least one memo, on which StyleOf, MemoOf and the front() calls in TCrossCode
// rely.
void ReadMemos(const TfrxXMLItem &Item, TCrossSetup &Setup)
{
    const auto document = MemosDocument(Item);
    const TfrxXMLItem *root = document ? document->Root() : nullptr;
    for (int part = 0; part < pPartCount; ++part) {
        const TfrxXMLItem *list = root ? root->FindItem(QLatin1String(kPartLists[part])) : nullptr;
        for (int i = 0; list && i < list->Count() && i < 64; ++i) {
            TfrxView memo;
            if (TfrxLayoutReader::ReadObject(*list->Items(i), memo) &&
                memo.Type == TfrxViewType::vtMemo)
                Setup.Memos[size_t(part)].push_back(memo);
        }
        // Also reached when there is no document at all, which is why the return for a missing
        // root comes only after this loop.
        if (Setup.Memos[size_t(part)].empty())
            Setup.Memos[size_t(part)].push_back(DefaultMemo(TPart(part)));
    }
    if (!root)
        return;
    // Clamped before the cast, so that a number outside the enum cannot get through: 9 becomes
    // cfCount and -1 becomes cfNone.
    for (const int number : Numbers(root->FindItem(QStringLiteral("cellfunctions"))))
        Setup.Functions.push_back(TFunction(std::clamp(number, 0, int(TFunction::cfCount))));
    for (const int number : Numbers(root->FindItem(QStringLiteral("rowsort"))))
        Setup.RowSort.push_back(TSort(std::clamp(number, 0, int(TSort::soNone))));
    for (const int number : Numbers(root->FindItem(QStringLiteral("columnsort"))))
        Setup.ColumnSort.push_back(TSort(std::clamp(number, 0, int(TSort::soNone))));
}

TCrossSetup ReadSetup(const TfrxXMLItem &Item)
{
    TCrossSetup setup;
    setup.DataSetName = Item.Prop(QStringLiteral("DataSetName"));
    if (setup.DataSetName.isEmpty())
        setup.DataSetName = Item.Prop(QStringLiteral("DataSet"));
    setup.RowFields = Fields(Item, QStringLiteral("RowFields"));
    setup.ColumnFields = Fields(Item, QStringLiteral("ColumnFields"));
    setup.CellFields = Fields(Item, QStringLiteral("CellFields"));
    const auto flag = [&](const char *Name, bool Default) {
        return ToBool(Item.Prop(QLatin1String(Name)), Default);
    };
    setup.ShowRowHeader = flag("ShowRowHeader", true);
    setup.ShowColumnHeader = flag("ShowColumnHeader", true);
    setup.ShowRowTotal = flag("ShowRowTotal", true);
    setup.ShowColumnTotal = flag("ShowColumnTotal", true);
    setup.AutoSize = flag("AutoSize", true);
    setup.MinWidth = std::clamp(ToNumber(Item.Prop(QStringLiteral("MinWidth")), 0), 0.0, 2000.0);
    // MinWidth is the lower bound here, so MinWidth 300 with MaxWidth 200 gives 300 for both. Fit
    // needs this order, since std::clamp is undefined when its low bound exceeds the high one.
    setup.MaxWidth =
        std::clamp(ToNumber(Item.Prop(QStringLiteral("MaxWidth")), 200), setup.MinWidth, 2000.0);
    setup.DefHeight = std::clamp(ToNumber(Item.Prop(QStringLiteral("DefHeight")), 0), 0.0, 2000.0);
    ReadMemos(Item, setup);
    // Functions may also be written by name ("cfSum, cfCount").
    const QStringList names = Item.Prop(QStringLiteral("CellFunctions"))
                                  .split(QRegularExpression("[,;\\s]+"), Qt::SkipEmptyParts);
    // Names count only if the memo document gave no functions. An unknown name is skipped without
    // taking a place in the list.
    if (setup.Functions.empty())
        for (const QString &name : names)
            for (int f = 0; f <= int(TFunction::cfCount); ++f)
                if (name.compare(QLatin1String(kFunctionNames[f]), Qt::CaseInsensitive) == 0)
                    setup.Functions.push_back(TFunction(f));
    return setup;
}

// The values of one cell field over the records of a cell.
struct TAccumulator
{
    double Sum = 0;
    // Count takes in each non-null value, Numbers just those that read as a number. For 4, "x" and
    // 8, Count is 3, Numbers 2 and Sum 12, so the average is 12 / 2 = 6.
    qint64 Count = 0;
    qint64 Numbers = 0;
    QVariant Min;
    QVariant Max;
    QVariant Last;
};

// The values of a row or column: one per field, with their texts.
struct TKey
{
    // Values serve for sorting; Texts serve for telling keys apart and for the headers.
    QVariantList Values;
    QStringList Texts;
};

// Groups the records by row and column key and keeps an accumulator for each combination met. It
// holds references to the setup and the context, so both must outlive it. Fill must run before the
// orders or values are read.
class TTable
{
public:
    TTable(const TCrossSetup &Setup, IfrxObjectContext &Context) : FSetup(Setup), FContext(Context) {}

    // False when the data set is missing.
    bool Fill(const QString &Name)
    {
        TfrxUserDataSet *dataSet = FContext.FindDataSet(FSetup.DataSetName);
        if (!dataSet) {
            FContext.NotDrawn(QStringLiteral("TfrxDBCrossView ") + Name);
            return false;
        }
        int records = 0;
        TfrxObjects::Walk(*dataSet, FContext, [&] {
            Add(*dataSet);
            // The record is added before the count is tested, so record number MaxRecords is still
            // included.
            return ++records < MaxRecords;
        });
        // One warning after the walk, however many records were left out.
        if (FCut)
            FContext.Warn(Hooks::GetVarFormat(QStringLiteral("Report.Warning.CrossTabCut"),
                                              {Name, MaxRows, MaxColumns}));
        RowOrder = Order(Rows, FSetup.RowSort);
        ColumnOrder = Order(Columns, FSetup.ColumnSort);
        return true;
    }

    // Without cell fields the table still has one cell per column, which counts the records.
    int CellCount() const { return std::max(1, int(FSetup.CellFields.size())); }

    // The shown value of cell field Cell at a row and column; -1 is the total.
    QVariant Value(int Row, int Column, int Cell) const
    {
        // A combination no record fell into has no entry and gives an invalid value, which is
        // drawn as an empty cell.
        const auto it = FCells.constFind(Index(Row, Column, Cell));
        return it == FCells.constEnd() ? QVariant() : Result(*it, Function(Cell));
    }

    // Rows and Columns stay in order of first appearance, because their positions are part of the
    // keys in FCells. Sorting goes into RowOrder and ColumnOrder, which hold indexes; moving the
    // keys themselves would detach them from their cells.
    std::vector<TKey> Rows;
    std::vector<TKey> Columns;
    std::vector<int> RowOrder;
    std::vector<int> ColumnOrder;

private:
    const TCrossSetup &FSetup;
    IfrxObjectContext &FContext;
    QHash<QString, int> FRowOf;
    QHash<QString, int> FColumnOf;
    QHash<qint64, TAccumulator> FCells;
    bool FCut = false;

    TFunction Function(int Cell) const
    {
        if (FSetup.CellFields.isEmpty())
            return TFunction::cfCount;
        return size_t(Cell) < FSetup.Functions.size() ? FSetup.Functions[size_t(Cell)]
                                                     : TFunction::cfSum;
    }

    // Packs the three indexes into one number; the + 1 moves the total's -1 to 0. Row 0, column
    // -1, cell 2 gives ((MaxColumns + 1) + 0) * 64 + 2. The result is unique for columns below
    // MaxColumns and cells below 64.
    static qint64 Index(int Row, int Column, int Cell)
    {
        return (qint64(Row + 1) * (MaxColumns + 1) + (Column + 1)) * 64 + Cell;
    }

    // An empty field list gives an empty key that all records share, so the table then has a
    // single row or column.
    TKey KeyOf(TfrxUserDataSet &DataSet, const QStringList &Fields) const
    {
        TKey key;
        for (const QString &field : Fields) {
            const QVariant value = DataSet.Value(field);
            key.Values << value;
            key.Texts << ReportValues::ToText(value, FContext.Expressions().Format());
        }
        return key;
    }

    // The index of Key, added when new and there is room; -1 when there is none.
    int Find(std::vector<TKey> &Keys, QHash<QString, int> &IndexOf, TKey &&Key, int Max)
    {
        // The null character keeps the fields apart, so that "a", "bc" and "ab", "c" remain
        // different keys. Values with the same text share one key, and the first record's values
        // are the ones sorted by.
        const QString joined = Key.Texts.join(QChar(0));
        const auto it = IndexOf.constFind(joined);
        if (it != IndexOf.constEnd())
            return *it;
        // When the table is full only new keys are refused; records of known keys are still found
        // above and counted.
        if (int(Keys.size()) >= Max) {
            FCut = true;
            return -1;
        }
        Keys.push_back(std::move(Key));
        IndexOf.insert(joined, int(Keys.size()) - 1);
        return int(Keys.size()) - 1;
    }

    void Add(TfrxUserDataSet &DataSet)
    {
        const int row = Find(Rows, FRowOf, KeyOf(DataSet, FSetup.RowFields), MaxRows);
        const int column = Find(Columns, FColumnOf, KeyOf(DataSet, FSetup.ColumnFields), MaxColumns);
        // A record without a place is left out of the totals too, so they agree with the rows and
        // columns kept. Its row may already have been added when the column is refused, and can
        // then stay empty.
        if (row < 0 || column < 0)
            return;
        for (int cell = 0; cell < CellCount() && cell < 64; ++cell) {
            const QVariant value =
                FSetup.CellFields.isEmpty() ? QVariant(1) : DataSet.Value(FSetup.CellFields[cell]);
            // Each value goes to its cell, the row's total, the column's total and the grand
            // total. Totals are thus computed from records, not from shown cells: with cfAvg, a
            // cell holding 2 and a cell holding 4 and 6 show 2 and 5, and their total is 12 / 3 =
            // 4, not 3.5. The entry is created even for a null value, so a sum there is 0 rather
            // than missing.
            for (const auto &[r, c] : {std::pair{row, column}, {row, -1}, {-1, column}, {-1, -1}})
                Accumulate(FCells[Index(r, c, cell)], value);
        }
    }

    // Compares as numbers when both values read as a number or a date, otherwise both as text by
    // the locale's rules. Used for sorting keys as well as for Min and Max.
    int Compare(const QVariant &A, const QVariant &B) const
    {
        const TFormatSettings &format = FContext.Expressions().Format();
        double x = 0, y = 0;
        if ((ReportValues::ToNumber(A, x, format) || ReportValues::ToDateTime(A, x)) &&
            (ReportValues::ToNumber(B, y, format) || ReportValues::ToDateTime(B, y)))
            return x < y ? -1 : x > y ? 1 : 0;
        return ReportValues::ToText(A, format).localeAwareCompare(ReportValues::ToText(B, format));
    }

    void Accumulate(TAccumulator &Acc, const QVariant &Value) const
    {
        // Null values leave the accumulator untouched, so they neither count nor replace the last
        // value.
        if (!Value.isValid() || Value.isNull())
            return;
        ++Acc.Count;
        Acc.Last = Value;
        double number = 0;
        if (ReportValues::ToNumber(Value, number, FContext.Expressions().Format())) {
            Acc.Sum += number;
            ++Acc.Numbers;
        }
        if (!Acc.Min.isValid() || Compare(Value, Acc.Min) < 0)
            Acc.Min = Value;
        if (!Acc.Max.isValid() || Compare(Value, Acc.Max) > 0)
            Acc.Max = Value;
    }

    static QVariant Result(const TAccumulator &Acc, TFunction Function)
    {
        switch (Function) {
        case TFunction::cfNone:
            return Acc.Last;
        case TFunction::cfSum:
            return Acc.Sum;
        case TFunction::cfMin:
            return Acc.Min;
        case TFunction::cfMax:
            return Acc.Max;
        case TFunction::cfAvg:
            // Without a single number there is no average; the invalid value shows as empty and
            // avoids dividing by zero.
            return Acc.Numbers ? QVariant(Acc.Sum / double(Acc.Numbers)) : QVariant();
        case TFunction::cfCount:
            return Acc.Count;
        }
        return QVariant();
    }

    // Sorts indexes, not keys: values 3, 1, 2 in ascending order give 1, 2, 0. The first level
    // that differs decides. The sort must be stable, since keys that compare equal, or reach a
    // soNone level, are to keep their order of appearance.
    std::vector<int> Order(const std::vector<TKey> &Keys, const std::vector<TSort> &Sort) const
    {
        std::vector<int> order(Keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const TKey &x = Keys[size_t(a)], &y = Keys[size_t(b)];
            for (qsizetype level = 0; level < x.Values.size(); ++level) {
                const TSort sort =
                    size_t(level) < Sort.size() ? Sort[size_t(level)] : TSort::soAscending;
                if (sort == TSort::soNone)
                    return false;
                const int result = Compare(x.Values[level], y.Values[level]);
                if (result != 0)
                    return sort == TSort::soAscending ? result < 0 : result > 0;
            }
            return false;
        });
        return order;
    }
};

constexpr double PartGap = 8;

// One column of the drawn table: a cell field of a column value (Column -1:
// the totals), or a level of the row headers.
struct TGridColumn
{
    int Column = -1;
    // In the data columns the index of the cell field, in the row headers the level of the row
    // field.
    int Cell = 0;
    double Width = 0;
};

// Draws the cross-tab in Flow. The setup and styles last as long as the object, while the table,
// widths and row height belong to one Flow call and are rebuilt by the next. The private drawing
// methods need FContext and FTable, so they may run only after Flow has set them.
class TCrossCode : public TfrxObjectCode
{
public:
    // View.Source is dereferenced at once, so it must be set.
    TCrossCode(const TfrxView &View, IfrxObjectContext &Context)
        : FName(View.Name), FSetup(ReadSetup(*View.Source))
    {
        // Styles are added in the order of the memos, so one index picks the memo and its style
        // alike.
        for (int part = 0; part < pPartCount; ++part)
            for (const TfrxView &memo : FSetup.Memos[size_t(part)])
                FStyles[part].push_back(Context.MemoStyle(memo));
        // The totals column's header stands centred over its cells.
        TfrxView header = FSetup.Memos[pColumnTotal].front();
        header.HAlign = TfrxHAlign::haCenter;
        FTotalHeader = Context.MemoStyle(header);
        // The first column total memo's text captions both the totals column and the totals row; a
        // blank one is replaced by the program's own text.
        FTotal = FSetup.Memos[pColumnTotal].front().Text.trimmed();
        if (FTotal.isEmpty())
            FTotal = Hooks::GetVar(QStringLiteral("Report.CrossTab.Total"));
    }

    bool Flows() const override { return true; }

    std::vector<std::vector<TfrxObjectStrip>> Flow(IfrxObjectContext &Context,
                                                   double Width) override
    {
        TTable table(FSetup, Context);
        if (FSetup.DataSetName.isEmpty()) {
            // A cross-tab without data set is filled by the layout's script.
            Context.NotDrawn(QStringLiteral("TfrxCrossView ") + FName);
            return {};
        }
        if (!table.Fill(FName))
            return {};
        FContext = &Context;
        FTable = &table;
        Measure();
        std::vector<std::vector<TfrxObjectStrip>> parts;
        // Each pass takes at least one column value, even one wider than Width, so the loop ends.
        // With Width 250, row headers of 60 and two cell fields of 40 each, the first value gives
        // 140, the second 220, and a third would give 300, so the part holds two values, or four
        // data columns. Without data columns there are no parts.
        for (size_t first = 0; first < FData.size();) {
            double width = HeaderWidth();
            size_t last = first;
            // Whole column values only (all their cell fields), at least one.
            do {
                last += size_t(table.CellCount());
                width += GroupWidth(last - size_t(table.CellCount()));
            } while (last < FData.size() && width + GroupWidth(last) <= Width);
            parts.push_back(Part(first, last));
            // Parts below each other keep a little distance.
            if (parts.size() > 1)
                parts.back().insert(parts.back().begin(), TfrxObjectStrip{PartGap, {}, false});
            first = last;
        }
        // The table is local to this call, so the pointer must not outlast it.
        FTable = nullptr;
        return parts;
    }

private:
    QString FName;
    TCrossSetup FSetup;
    std::vector<int> FStyles[pPartCount];
    QString FTotal;
    int FTotalHeader = -1;
    IfrxObjectContext *FContext = nullptr;
    const TTable *FTable = nullptr;
    // Row header levels, then the data columns in their order.
    std::vector<TGridColumn> FHeaders;
    std::vector<TGridColumn> FData;
    double FRowHeight = 0;

    // An index past the last memo uses the last one: with two cell memos, the third and later cell
    // fields look like the second.
    int StyleOf(TPart Part, int Index = 0) const
    {
        const std::vector<int> &styles = FStyles[Part];
        return styles[size_t(std::clamp(Index, 0, int(styles.size()) - 1))];
    }

    const TfrxView &MemoOf(TPart Part, int Index = 0) const
    {
        const std::vector<TfrxView> &memos = FSetup.Memos[Part];
        return memos[size_t(std::clamp(Index, 0, int(memos.size()) - 1))];
    }

    // The display format comes from the cell field's own memo, for totals as well. If formatting
    // throws, the value is shown as plain text instead of ending the report.
    QString CellText(int Row, int Column, int Cell) const
    {
        const QVariant value = FTable->Value(Row, Column, Cell);
        if (!value.isValid())
            return QString();
        const TFormatSettings &format = FContext->Expressions().Format();
        try {
            return ReportValues::FormatValue(value, MemoOf(pCell, Cell).DisplayFormat, format);
        } catch (const Exception &) {
            return ReportValues::ToText(value, format);
        }
    }

    // The totals column has its caption on the first level only and empty text below.
    QString ColumnText(int Column, int Level) const
    {
        return Column < 0 ? (Level == 0 ? FTotal : QString())
                          : FTable->Columns[size_t(Column)].Texts.value(Level);
    }

    double TextWidth(TPart Part, const QString &Text, int Index = 0) const
    {
        const TfrxDrawStyle &style = FContext->Style(StyleOf(Part, Index));
        return QFontMetricsF(style.Font).horizontalAdvance(Text) + 2 * style.GapX + 2;
    }

    // With AutoSize off, the memo's own width counts and the measured one is ignored. Otherwise
    // the width is held between MinWidth and MaxWidth, neither taken as less than 8: a text of 260
    // with MaxWidth 200 gets 200.
    double Fit(double Width, TPart Part, int Index = 0) const
    {
        if (!FSetup.AutoSize)
            return std::max(1.0, MemoOf(Part, Index).Bounds.width());
        return std::clamp(Width, std::max(FSetup.MinWidth, 8.0), std::max(FSetup.MaxWidth, 8.0));
    }

    // Works out the columns and their widths from the whole table, before it is cut into parts, so
    // rows line up across a part whatever their texts. Flow must have filled the table first.
    void Measure()
    {
        const TTable &table = *FTable;
        FHeaders.clear();
        FData.clear();
        // With row headers hidden, FHeaders stays empty; HeaderWidth is then 0 and the data
        // columns start at the left edge.
        const int levels = FSetup.ShowRowHeader ? int(FSetup.RowFields.size()) : 0;
        for (int level = 0; level < levels; ++level) {
            double width = TextWidth(pCorner, FSetup.RowFields[level]);
            for (const TKey &row : table.Rows)
                width = std::max(width, TextWidth(pRow, row.Texts.value(level)));
            if (level == 0 && FSetup.ShowRowTotal)
                width = std::max(width, TextWidth(pRowTotal, FTotal));
            FHeaders.push_back({-1, level, Fit(width, pRow)});
        }
        std::vector<int> columns = table.ColumnOrder;
        // Added after sorting, so the totals column comes last whatever the sort order.
        if (FSetup.ShowColumnTotal)
            columns.push_back(-1);
        for (const int column : columns)
            for (int cell = 0; cell < table.CellCount(); ++cell) {
                // The total column is drawn in the totals' look.
                const TPart header = column < 0 ? pColumnTotal : pColumn;
                const TPart part = column < 0 ? pColumnTotal : pCell;
                double width = 0;
                for (int level = 0; level < int(FSetup.ColumnFields.size()); ++level)
                    if (table.CellCount() == 1)
                        width = std::max(width, TextWidth(header, ColumnText(column, level)));
                if (table.CellCount() > 1)
                    width = std::max(width, TextWidth(pCellHeader, FSetup.CellFields[cell]));
                for (const int row : table.RowOrder)
                    width = std::max(width, TextWidth(part, CellText(row, column, cell), cell));
                if (FSetup.ShowRowTotal)
                    width =
                        std::max(width, TextWidth(pColumnTotal, CellText(-1, column, cell), cell));
                FData.push_back({column, cell, Fit(width, pCell, cell)});
            }
        const TfrxDrawStyle &cell = FContext->Style(StyleOf(pCell));
        // One height serves all header lines and rows, taken from the first cell memo. A font
        // height of 14.2 with GapY 1 gives 14.2 + 2 + 2 = 18.2, rounded up to 19.
        FRowHeight = FSetup.AutoSize
                         ? std::ceil(QFontMetricsF(cell.Font).height() + 2 * cell.GapY + 2)
                         : MemoOf(pCell).Bounds.height();
        FRowHeight = std::max({FRowHeight, FSetup.DefHeight, 4.0});
    }

    double HeaderWidth() const
    {
        double width = 0;
        for (const TGridColumn &column : FHeaders)
            width += column.Width;
        return width;
    }

    // The width of the cell fields of the column value starting at data column First.
    double GroupWidth(size_t First) const
    {
        double width = 0;
        for (size_t i = First; i < First + size_t(FTable->CellCount()) && i < FData.size(); ++i)
            width += FData[i].Width;
        return width;
    }

    // Rect is relative to the strip's own top left corner.
    static void Cell(TfrxObjectStrip &Strip, int Style, const QRectF &Rect, const QString &Text)
    {
        TfrxDrawItem item;
        item.Style = Style;
        item.Rect = Rect;
        item.Text = Text;
        Strip.Items.push_back(std::move(item));
    }

    // The column headers of data columns First to Last: a line per column
    // field (equal values side by side joined), then the cell fields' names.
    TfrxObjectStrip HeaderStrip(size_t First, size_t Last) const
    {
        TfrxObjectStrip strip;
        strip.Repeat = true;
        const int levels = FSetup.ShowColumnHeader ? int(FSetup.ColumnFields.size()) : 0;
        // The line of field names appears only with several cell fields, and does so even when the
        // column headers are hidden. Two column fields and three cell fields make 3 lines; with
        // neither line the strip has height 0 and Part drops it.
        const int lines = levels + (FTable->CellCount() > 1 ? 1 : 0);
        strip.Height = lines * FRowHeight;
        if (lines == 0)
            return strip;
        double x = 0;
        for (const TGridColumn &header : FHeaders) {
            // A corner cell fills the full height of the header and names its row field.
            Cell(strip, StyleOf(pCorner), QRectF(x, 0, header.Width, strip.Height),
                 FSetup.RowFields.value(header.Cell));
            x += header.Width;
        }
        for (int level = 0; level < levels; ++level) {
            double left = HeaderWidth();
            for (size_t i = First; i < Last;) {
                const int column = FData[i].Column;
                size_t end = i;
                double width = 0;
                // The first test compares the column with itself and holds, so end moves past i
                // and the outer loop advances. A run stops at Last, so a value split between two
                // parts gets its header in both.
                while (end < Last && SamePrefix(FData[end].Column, column, level)) {
                    width += FData[end].Width;
                    ++end;
                }
                // The total's header fills every line of the column headers.
                const bool total = column < 0;
                if (!total || level == 0)
                    Cell(strip, total ? FTotalHeader : StyleOf(pColumn),
                         QRectF(left, level * FRowHeight, width,
                                total ? levels * FRowHeight : FRowHeight),
                         ColumnText(column, level));
                left += width;
                i = end;
            }
        }
        if (FTable->CellCount() > 1) {
            double left = HeaderWidth();
            for (size_t i = First; i < Last; ++i) {
                Cell(strip, StyleOf(pCellHeader, FData[i].Cell),
                     QRectF(left, levels * FRowHeight, FData[i].Width, FRowHeight),
                     FSetup.CellFields[FData[i].Cell]);
                left += FData[i].Width;
            }
        }
        return strip;
    }

    // Columns A and B share their values up to Level (the same column value
    // for the last level, whose cell fields stand side by side).
    bool SamePrefix(int A, int B, int Level) const
    {
        // The totals column joins only with itself, not with a neighbouring value.
        if (A < 0 || B < 0)
            return A == B;
        const TKey &a = FTable->Columns[size_t(A)], &b = FTable->Columns[size_t(B)];
        for (int level = 0; level <= Level; ++level)
            if (a.Texts.value(level) != b.Texts.value(level))
                return false;
        // For North/Shoes next to North/Hats, level 0 is joined under one "North", while level 1
        // keeps separate headers. On the last level only the cell fields of one and the same
        // column are joined.
        return Level + 1 < a.Texts.size() || A == B;
    }

    // Row is an index into the table's Rows, not a position in RowOrder; -1 draws the totals row.
    TfrxObjectStrip RowStrip(int Row, size_t First, size_t Last) const
    {
        TfrxObjectStrip strip;
        strip.Height = FRowHeight;
        const bool total = Row < 0;
        double x = 0;
        // The caption is one cell across all row header levels. With hidden row headers there is
        // no room for it, and the row starts with its figures.
        if (total && !FHeaders.empty()) {
            Cell(strip, StyleOf(pRowTotal), QRectF(0, 0, HeaderWidth(), FRowHeight), FTotal);
            x = HeaderWidth();
        }
        for (const TGridColumn &header : FHeaders) {
            if (total)
                break;
            Cell(strip, StyleOf(pRow), QRectF(x, 0, header.Width, FRowHeight),
                 FTable->Rows[size_t(Row)].Texts.value(header.Cell));
            x += header.Width;
        }
        for (size_t i = First; i < Last; ++i) {
            const TGridColumn &column = FData[i];
            // Figures in the totals row and the totals column share the column total look; the row
            // total memo styles just the caption.
            const TPart part = total || column.Column < 0 ? pColumnTotal : pCell;
            Cell(strip, part == pCell ? StyleOf(pCell, column.Cell) : StyleOf(part),
                 QRectF(x, 0, column.Width, FRowHeight), CellText(Row, column.Column, column.Cell));
            x += column.Width;
        }
        return strip;
    }

    // Stacks the header, the rows in sorted order and the totals row for data columns First up to,
    // but not including, Last. Each part repeats the row headers, so it can be read on its own.
    std::vector<TfrxObjectStrip> Part(size_t First, size_t Last) const
    {
        std::vector<TfrxObjectStrip> strips;
        TfrxObjectStrip header = HeaderStrip(First, Last);
        if (header.Height > 0)
            strips.push_back(std::move(header));
        for (const int row : FTable->RowOrder)
            strips.push_back(RowStrip(row, First, Last));
        if (FSetup.ShowRowTotal)
            strips.push_back(RowStrip(-1, First, Last));
        return strips;
    }
};

} // namespace

// The layout's settings are read here, once; the data set is looked up only when Flow runs.
std::unique_ptr<TfrxObjectCode> Compile(const TfrxView &View, IfrxObjectContext &Context)
{
    return std::make_unique<TCrossCode>(View, Context);
}

} // namespace TfrxCrossTab
