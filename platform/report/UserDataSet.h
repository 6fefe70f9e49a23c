#pragma once
// The data set a report reads its records from. The program derives its own
// data sets from it and answers navigation and field values through the
// events (or by overriding the operations); the engine only walks it:
// First, then Next until Eof, asking Value for the fields it shows.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class TfrxDataSetList;

class TfrxUserDataSet
{
public:
    TfrxUserDataSet();
    // Leaves every list it is in.
    virtual ~TfrxUserDataSet();
    TfrxUserDataSet(const TfrxUserDataSet &) = delete;
    TfrxUserDataSet &operator=(const TfrxUserDataSet &) = delete;

    // The name layouts use ("File", "PlayList.File").
    QString UserName() const { return FUserName; }
    void SetUserName(const QString &Value) { FUserName = Value; }
    // The field names offered to the layout editor.
    QStringList Fields;

    // 0-based number of the current record.
    int RecNo() const { return FRecNo; }
    // Between First and Close.
    bool Active() const { return FActive; }

    // Record 0, then OnFirst.
    virtual void First();
    // The next record, then OnNext.
    virtual void Next();
    // The record before (never below 0), then OnPrior.
    virtual void Prior();
    // A closed data set is at its end; an open one asks OnCheckEOF, and
    // without that handler it has no records.
    virtual bool Eof();
    virtual void Close();
    // The field of the current record as OnGetValue answers it; empty when it does not.
    virtual QVariant Value(const QString &FieldName);

    std::function<void(bool &Eof)> OnCheckEOF;
    std::function<void()> OnFirst;
    std::function<void()> OnNext;
    std::function<void()> OnPrior;
    std::function<void(const QString &VarName, QVariant &Value)> OnGetValue;

private:
    friend class TfrxDataSetList;
    QString FUserName;
    int FRecNo = 0;
    bool FActive = false;
    std::vector<TfrxDataSetList *> FLists;
};

// A list of data sets that does not own them; a data set that is freed leaves it.
class TfrxDataSetList
{
public:
    TfrxDataSetList() = default;
    ~TfrxDataSetList();
    TfrxDataSetList(const TfrxDataSetList &) = delete;
    TfrxDataSetList &operator=(const TfrxDataSetList &) = delete;

    // A data set already in the list is not added twice.
    void Add(TfrxUserDataSet *DataSet);
    void Remove(TfrxUserDataSet *DataSet);
    void Clear();
    int Count() const { return int(FItems.size()); }
    TfrxUserDataSet *Items(int Index) const { return FItems.at(size_t(Index)); }
    int IndexOf(const TfrxUserDataSet *DataSet) const;
    // By user name, ignoring case; nullptr when none.
    TfrxUserDataSet *Find(const QString &UserName) const;

private:
    std::vector<TfrxUserDataSet *> FItems;
};
