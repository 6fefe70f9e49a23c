/*
 * Holds the parts of the property list that do not depend on the item class; the list template in
 * the header calls them. A run guard keeps worker runs and the list's destruction apart through
 * one mutex, a list of thread ids and a flag that is never reset. A sort object is built from
 * variable names, takes one AddItem call per item in list order, and then answers the new order.
 * The remaining helpers answer a list's count, compare and clean up item files, and copy selection
 * flags from and to a view.
 */
#include "data/Class_BasicPropList.h"

#include "core/File_Functions.h"
#include "core/Type_Functions.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>

#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>

// --- list runs -----------------------------------------------------------------

bool TListRunGuard::Enter()
{
    // The check and the entry happen under one lock, so Close either finds this run in FInside and
    // waits for it, or the run is refused.
    const std::lock_guard Lock(FLock);
    if (FGone)
        return false;
    FInside.push_back(std::this_thread::get_id());
    return true;
}

void TListRunGuard::Leave()
{
    {
        const std::lock_guard Lock(FLock);
        // Only one entry is erased: a thread that entered twice is still inside after its first
        // Leave.
        const auto It = std::find(FInside.begin(), FInside.end(), std::this_thread::get_id());
        if (It != FInside.end())
            FInside.erase(It);
    }
    FChanged.notify_all();
}

bool TListRunGuard::IsGone() const
{
    const std::lock_guard Lock(FLock);
    return FGone;
}

// The caller must hold FLock, which is not recursive and so is not taken here.
bool TListRunGuard::OthersInside() const
{
    const auto Self = std::this_thread::get_id();
    return std::any_of(FInside.begin(), FInside.end(), [&](auto Id) { return Id != Self; });
}

void TListRunGuard::Close()
{
    std::unique_lock Lock(FLock);
    FGone = true;
    // A run inside on this very thread (the list destroyed from its own work)
    // is not waited for: it sees the list gone when its step returns.
    const bool OnMain = TThreadUtil::IsMainThread();
    while (OthersInside()) {
        if (!OnMain) {
            FChanged.wait(Lock);
            continue;
        }
        // The run may be waiting for the main thread: serve it meanwhile.
        Lock.unlock();
        // The lock is released because a served hand-over may call IsGone, as a run's finishing
        // callback does, and that takes FLock.
        TThreadUtil::ServeHandOvers();
        Lock.lock();
        // Only Leave signals FChanged, not a new hand-over, so the wait ends after 2 ms at the
        // latest and hand-overs are served again.
        FChanged.wait_for(Lock, std::chrono::milliseconds(2));
    }
}

namespace PropListDetail {

// --- report values -------------------------------------------------------------

namespace {

// Types outside this list, bool and ULongLong among them, turn their whole column into text.
bool IsNumberKind(const QVariant &Value)
{
    switch (Value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

QString FoldAscii(QString Text)
{
    for (QChar &C : Text)
        if (C >= u'A' && C <= u'Z')
            C = QChar(C.unicode() + (u'a' - u'A'));
    return Text;
}

double NumberKey(const QVariant &Value)
{
    // No value, and a value that is no number, go before every number.
    constexpr double First = -std::numeric_limits<double>::infinity();
    if (!Value.isValid())
        return First;
    // NaN is neither less nor greater than any number, so it would tie with all of them and break
    // the strict weak order the sort needs.
    const double Number = Value.toDouble();
    return std::isnan(Number) ? First : Number;
}

template <class V> int CompareKeys(const V &Left, const V &Right)
{
    if (Left < Right)
        return -1;
    return Right < Left ? 1 : 0;
}

} // namespace

TReportValueOrder::TReportValueOrder(const QString &VarName)
{
    const QStringList Parts = VarName.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString Name : Parts) {
        TColumn Column;
        // "Name,!Date" gives the columns Name, ascending, and Date, descending; the first column
        // decides and later ones break ties.
        Column.Descending = Name.contains(QLatin1Char('!'));
        Name.remove(QLatin1Char('!'));
        FNames.append(Name);
        FColumns.push_back(std::move(Column));
    }
}

void TReportValueOrder::AddItem(const QVariantList &Values)
{
    // A short Values is filled up with invalid values, so every column has one entry per item and
    // SortedOrder can index it by item number.
    for (size_t I = 0; I < FColumns.size(); ++I) {
        TColumn &Column = FColumns[I];
        const QVariant Value = static_cast<qsizetype>(I) < Values.size()
                                   ? Values.at(static_cast<qsizetype>(I))
                                   : QVariant();
        // A missing value leaves the column numeric. One text value is enough to change it: 9 and
        // 10 then compare as "9" and "10", and "10" goes first.
        if (Value.isValid() && !IsNumberKind(Value))
            Column.Numeric = false;
        Column.Values.push_back(Value);
    }
    ++FCount;
}

std::vector<int> TReportValueOrder::SortedOrder() const
{
    // Each column becomes one kind of key, so that every comparison below is
    // a total order on keys computed once.
    std::vector<TColumn> Columns = FColumns;
    for (TColumn &Column : Columns) {
        for (const QVariant &Value : Column.Values) {
            if (Column.Numeric)
                Column.Numbers.push_back(NumberKey(Value));
            else
                Column.Texts.push_back(FoldAscii(Value.isValid() ? Value.toString() : QString()));
        }
    }
    // The answer lists old positions in their new order: the values 3, 1, 2 give 1, 2, 0.
    std::vector<int> Order(static_cast<size_t>(FCount));
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(), [&](int Left, int Right) {
        const auto L = static_cast<size_t>(Left), R = static_cast<size_t>(Right);
        for (const TColumn &Column : Columns) {
            int Result = Column.Numeric ? CompareKeys(Column.Numbers[L], Column.Numbers[R])
                                        : CompareKeys(Column.Texts[L], Column.Texts[R]);
            // Negating the result instead of reversing the finished order keeps equal items in
            // their list order. Items without a value, first when ascending, go last here.
            if (Column.Descending)
                Result = -Result;
            if (Result != 0)
                return Result < 0;
        }
        return false;
    });
    return Order;
}

bool ListReportValue(int Count, QString VarName, QVariant &Value, const QString &Prefix)
{
    if (!TStringTypeHelper::RemoveKeyPrefix(VarName, Prefix))
        return false;
    // Value is written only when the name matches; otherwise it keeps what the caller put in.
    if (FoldAscii(VarName) != QLatin1String("count"))
        return false;
    Value = QVariant(static_cast<qint32>(Count));
    return true;
}

// --- folders ---------------------------------------------------------------------

QString SamePathKey(const QString &APath)
{
    // Works on the text of the path: a relative path becomes absolute and "." and ".." parts are
    // resolved, so "a/../b.txt" and "b.txt" give the same key.
    return APath.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(APath).absoluteFilePath());
}

QStringList FindItemFiles(const QString &AFolder, const QString &AMask, bool Recurse)
{
    TFileFind Find;
    Find.FindFiles(AFolder, AMask, Recurse, true);
    return Find.FoundFiles;
}

void RemoveStaleFiles(const QString &AFolder, const QString &AMask, const QStringList &AWritten)
{
    // Both sides are compared by key, so a written file is kept even if the search spells its path
    // differently. An empty AWritten makes every matching file stale, so call this only after all
    // items are saved.
    QSet<QString> Keep;
    for (const QString &Path : AWritten)
        Keep.insert(SamePathKey(Path));
    TFileFind Find;
    Find.FindFiles(AFolder, AMask, true, false);
    QStringList Stale;
    for (const QString &Path : std::as_const(Find.FoundFiles))
        if (!Keep.contains(SamePathKey(Path)))
            Stale.append(Path);
    TFileUtil::DeleteFiles(Stale, false);
    TFileUtil::DeleteEmptyFolders(AFolder);
}

// --- views -----------------------------------------------------------------------

int ViewRowCount(const QItemSelectionModel &View)
{
    return View.model() ? View.model()->rowCount() : 0;
}

// The view must have a model; callers stay below ViewRowCount, which is 0 without one. Column 0
// stands for the whole row.
bool IsViewRowSelected(const QItemSelectionModel &View, int Row)
{
    return View.isSelected(View.model()->index(Row, 0));
}

void SetViewRowsSelected(QItemSelectionModel &View, const std::vector<bool> &Flags)
{
    const QAbstractItemModel *Model = View.model();
    if (!Model)
        return;
    QItemSelection Select, Deselect;
    // Neighbouring rows with the same flag form one range: the flags 1, 1, 0, 1 select rows 0 to 1
    // and row 3 and deselect row 2. Flags must not be longer than the model's row count.
    for (size_t Start = 0; Start < Flags.size();) {
        size_t Stop = Start;
        while (Stop + 1 < Flags.size() && Flags[Stop + 1] == Flags[Start])
            ++Stop;
        const QItemSelectionRange Range(Model->index(static_cast<int>(Start), 0),
                                        Model->index(static_cast<int>(Stop), 0));
        (Flags[Start] ? Select : Deselect).append(Range);
        Start = Stop + 1;
    }
    // Rows widens the column 0 ranges to full rows. Neither call clears the selection first, which
    // is why rows beyond Flags stay as they are.
    View.select(Deselect, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    View.select(Select, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace PropListDetail
