#pragma once
// The rows of the suite's media database as data objects. A row's identifier
// is the decimal text of its database key (empty while the row is not
// stored, and for the key 0), so the identifier lists find rows by key. A
// row names the columns it writes (FillFields), sets the parameters of an
// INSERT or UPDATE text of them (FillQuery) and reads itself from the
// current record of a data set (ParseDataSet). Every read is forgiving: a
// missing column, a NULL or a value that does not convert reads as NULL or
// as the column's default, because the database is filled by other programs
// of the suite as well.
//
// A row list keeps the rows of one table sorted by name (rows of lookup
// values by value) and keeps a list view's selection by database key, so
// that the same rows are selected again after a reload.
#include "core/Class_NullTypes.h"
#include "core/Type_Functions.h"
#include "data/Class_BasicIDPropList.h"
#include "database/Class_Basoran_Table.h"
#include "database/Class_DB_DataSet.h"
#include "database/Class_DB_Types.h"

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class QWidget;
class TBasoranData;

// Every row list seen through the common class of its rows: what a row and
// the storing code need of the list a row belongs to.
class IBasoranDataList
{
public:
    virtual ~IBasoranDataList() = default;

    virtual TBasoranTableType GetTable() = 0;
    // Rows of a lookup-value table (TBasoranValue).
    virtual bool IsValueTable() = 0;
    virtual int RowCount() const = 0;
    virtual TBasoranData *RowAt(int Index) const = 0;
    // The select of all rows, with ":Table" for the table's name.
    virtual QString GetSelectSQL() = 0;
    // Appends one row per remaining record, then sorts.
    virtual void ParseDataSet(TDataSet &AData) = 0;
    virtual void ClearRows() = 0;
};

namespace BasoranDataRead {
// The column as an integer; missing, NULL or not a 32-bit number: NULL.
TInteger Integer(const TDataSet &AData, const QString &Column);
// The column as a text; missing or NULL: NULL.
TString Text(const TDataSet &AData, const QString &Column);
// The same for 64-bit integers, date-times and switches.
TInt64 Int64(const TDataSet &AData, const QString &Column);
TDTime DateTime(const TDataSet &AData, const QString &Column);
TBoolean Boolean(const TDataSet &AData, const QString &Column);
} // namespace BasoranDataRead

class TBasoranData : public TBasicIDProp
{
    TALLYVOX_DATA_CLASS(TBasoranData)

public:
    TBasoranData();
    ~TBasoranData() override;

    TInteger DBID;
    TDBFields Fields;
    // Set by the list that made the row; none for a row made on its own.
    IBasoranDataList *List = nullptr;
    TString Name;
    // The row that owns this one (a file's fade row points to its file row).
    TBasoranData *Owner = nullptr;
    TBasoranTableType Table = TBasoranTableType::tblNone;

    // The decimal text of the key; empty for NULL and for 0.
    static TDataID DBIDToID(const TInteger &ADBID);

    TDataID GetID() const override;
    // A text that is a 32-bit integer becomes the key; any other text NULL.
    void SetID(const TDataID &Value) override;

    using TBasicIDProp::Assign;
    void Clear() override;
    void Assign(const TBasicProp &Value) override;
    QString GetCaption() const override;

    QString TableName() const { return BasoranTableName(Table); }
    QString KeyColumn() const { return TableName() + QStringLiteral("_Id"); }
    QString NameColumn() const { return TableName() + QStringLiteral("_Name"); }

    // Empties Fields, then adds the key and the name column.
    virtual void FillFields();
    // Sets the key's and the name's parameters; false keeps the statement
    // from running.
    virtual bool FillQuery(TDBQuery &Query);
    // Always raises: this program has no row editor.
    virtual bool Modify(QWidget *AOwner);
    // Reads the key and the name of the current record.
    virtual void ParseDataSet(const TDataSet &AData);
};

// A row of a lookup-value table (mood, rate, temp): a name and a number by
// which its list is ordered.
class TBasoranValue : public TBasoranData
{
    TALLYVOX_DATA_CLASS(TBasoranValue)

public:
    TInteger Value;

    QString ValueColumn() const { return TableName() + QStringLiteral("_Value"); }

    using TBasoranData::Assign;
    void Clear() override;
    void Assign(const TBasicProp &Source) override;
    void FillFields() override;
    // The value as an integer, NULL as 0 (the column is NOT NULL).
    bool FillQuery(TDBQuery &Query) override;
    void ParseDataSet(const TDataSet &AData) override;
};

// The row editor of the suite's media database manager; this program has
// none, so it raises.
bool BasoranEditData(QWidget *AOwner, TBasoranData *AData);

namespace BasoranDataListDetail {
// IndexOfName's match: equal ignoring the case of A to Z, or with Substring
// containing Name ignoring case; an empty Name matches only an empty name.
bool NameMatches(const QString &RowName, const QString &Name, bool Substring);
// The value of a lookup-value row; NULL for any other row.
TInteger ValueOf(const TBasoranData *Row);
} // namespace BasoranDataListDetail

template <class T> class TBasoranDataList : public TBasicIDPropList<T>, public IBasoranDataList
{
    static_assert(std::is_base_of_v<TBasoranData, T>, "a row list holds media-database rows");
    using Base = TBasicIDPropList<T>;

public:
    explicit TBasoranDataList(bool AOwnsObjects = true) : Base(AOwnsObjects)
    {
        this->SetOnCompare([this](T *Left, T *Right) { return CompareRows(Left, Right); });
    }
    ~TBasoranDataList() override { this->CloseRuns(); }

    QString ClassName() const override
    {
        return QStringLiteral("TBasoranDataList<%1>").arg(T::StaticClassName());
    }

    void SetTable(TBasoranTableType Value) { FTable = Value; }
    // The table set on the list, or else the default row's.
    TBasoranTableType GetTable() override
    {
        return FTable != TBasoranTableType::tblNone ? FTable : this->EmptyProp()->Table;
    }
    QString GetCaption() { return BasoranTableCaption(GetTable()); }
    bool IsValueTable() override
    {
        return dynamic_cast<TBasoranValue *>(this->EmptyProp()) != nullptr;
    }
    IBasoranDataList *AsDataList() { return this; }

    std::unique_ptr<T> NewItem() override
    {
        std::unique_ptr<T> Row = Base::NewItem();
        Row->List = AsDataList();
        return Row;
    }

    QString GetSelectSQL() override { return QStringLiteral("SELECT * FROM `:Table`"); }
    // Not emptied first: the caller clears the list before a full load. A
    // key already in the list ends the parse with EPropDuplicateError; the
    // rows before it stay.
    void ParseDataSet(TDataSet &AData) override
    {
        while (!AData.Eof()) {
            std::unique_ptr<T> Row = NewItem();
            Row->ParseDataSet(AData);
            this->Add(std::move(Row), false, -1);
            AData.Next();
        }
        this->Sort();
        this->UpdateHash();
    }

    T *FindByDBID(const TInteger &ADBID)
    {
        return this->FindByID(TBasoranData::DBIDToID(ADBID), false);
    }
    bool HasDBID(const TInteger &ADBID) const { return this->HasID(TBasoranData::DBIDToID(ADBID)); }
    // The first row from StartIndex on whose name matches; without one
    // after a StartIndex above 0 the search starts again at 0. -1 for none.
    int IndexOfName(const QString &AName, int StartIndex, bool Substring) const
    {
        const int From = std::max(StartIndex, 0);
        for (int I = From; I < this->Count(); ++I)
            if (Matches(I, AName, Substring))
                return I;
        if (StartIndex > 0)
            for (int I = 0; I < this->Count(); ++I)
                if (Matches(I, AName, Substring))
                    return I;
        return -1;
    }
    T *FindByName(const QString &AName) const
    {
        const int Index = IndexOfName(AName, 0, false);
        return Index >= 0 ? this->Items(Index) : nullptr;
    }

    // The keys of the rows selected when SelectionFromListView last ran;
    // they survive Clear, reloads and ClearSelection.
    const std::vector<TInteger> &SelectedIDs() const { return FSelectedIDs; }
    void SelectionFromListView(const QItemSelectionModel &ListView) override
    {
        Base::SelectionFromListView(ListView);
        FSelectedIDs.clear();
        for (T *Row : *this)
            if (Row->Selected)
                FSelectedIDs.push_back(Row->DBID);
    }
    // Selects the rows whose keys were selected, wherever they stand now.
    void SelectionToListView(QItemSelectionModel &ListView) const override
    {
        QSet<TDataID> Keys;
        for (const TInteger &Key : FSelectedIDs)
            if (const TDataID ID = TBasoranData::DBIDToID(Key); !ID.isEmpty())
                Keys.insert(ID);
        for (T *Row : *this)
            Row->Selected = Keys.contains(Row->ID());
        Base::SelectionToListView(ListView);
    }

    int RowCount() const override { return this->Count(); }
    TBasoranData *RowAt(int Index) const override { return this->Items(Index); }
    void ClearRows() override { this->Clear(); }

private:
    TBasoranTableType FTable = TBasoranTableType::tblNone;
    std::vector<TInteger> FSelectedIDs;

    int CompareRows(T *Left, T *Right)
    {
        if (IsValueTable())
            return BasoranDataListDetail::ValueOf(Left).CompareTo(
                BasoranDataListDetail::ValueOf(Right));
        return Left->Name.CompareTo(Right->Name);
    }
    bool Matches(int Index, const QString &AName, bool Substring) const
    {
        return BasoranDataListDetail::NameMatches(this->Items(Index)->Name.AsString(), AName,
                                                  Substring);
    }
};

// The row list over the common row class.
class TBasoranDataListCommon : public TBasoranDataList<TBasoranData>
{
public:
    using TBasoranDataList<TBasoranData>::TBasoranDataList;
};
