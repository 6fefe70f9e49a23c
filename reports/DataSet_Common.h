#pragma once
// The data sets a report template reads: each wraps the program's own
// objects (firms, the template, the profile, playlists, media items, the
// period) and answers a field by asking the wrapped object for the report
// variable of that name. A report window makes them for one preparation and
// frees them afterwards; they all belong to the window's TCommonDataSets.
#include "platform/report/UserDataSet.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

class TCommonDataSet;
class TfrxReport;

// The data sets of one report window (not owned): every data set joins it
// when it is made and leaves it when it is freed.
class TCommonDataSets
{
public:
    // AReport: the report the data sets that are not embedded are offered
    // to; null offers them to none.
    explicit TCommonDataSets(TfrxReport *AReport = nullptr) : FReport(AReport) {}
    ~TCommonDataSets();
    TCommonDataSets(const TCommonDataSets &) = delete;
    TCommonDataSets &operator=(const TCommonDataSets &) = delete;

    TfrxReport *Report() const { return FReport; }
    int Count() const { return int(FItems.size()); }
    TCommonDataSet *Items(int Index) const { return FItems.at(size_t(Index)); }
    void Add(TCommonDataSet *DataSet);
    void Remove(TCommonDataSet *DataSet);
    // Forgets every data set without freeing it.
    void Clear();
    // By name, ignoring case; null for none.
    TCommonDataSet *Find(const QString &DataSetName) const;

    // The field VarName of the data set DataSetName: of record RecNo (from 0)
    // for a data set of records, of its current record for a negative RecNo.
    // False for an unknown data set or field, or a record outside the data.
    bool GetReportValue(const QString &DataSetName, const QString &VarName, int RecNo,
                        QVariant &Value) const;

private:
    TfrxReport *FReport;
    std::vector<TCommonDataSet *> FItems;
};

class TCommonDataSet : public TfrxUserDataSet
{
public:
    // Makes a data set of class T and runs what its construction cannot:
    // its field list, then joining ADataSets.
    template <class T, class... TArgs> static std::unique_ptr<T> Create(TArgs &&...Args)
    {
        std::unique_ptr<T> DataSet(new T(std::forward<TArgs>(Args)...));
        DataSet->AfterCreate();
        return DataSet;
    }

    ~TCommonDataSet() override;

    // The engine's next record; reaching the end closes the data set.
    void Next() override;

    QString Prefix() const { return FPrefix; }
    bool Embedded() const { return FEmbedded; }
    TCommonDataSets *DataSets() const { return FDataSets; }

    // Adds an embedded child, whose fields answer behind its prefix.
    TCommonDataSet *AddChild(std::unique_ptr<TCommonDataSet> Child);

    // The number of records; none here.
    virtual int DataCount() const { return 0; }
    // The field of the current record; false when no one knows the name.
    virtual bool GetReportValue(const QString &VarName, QVariant &Value);
    // The field of record RecNo (from 0); a negative RecNo, and every data
    // set that does not keep records apart, answers for the current record.
    virtual bool GetRecordValue(int RecNo, const QString &VarName, QVariant &Value);

protected:
    // Named AUserName, or AUserName + "." + APrefix with a prefix. A data set
    // that is not embedded is offered to the report of ADataSets.
    TCommonDataSet(TCommonDataSets *ADataSets, const QString &AUserName,
                   const QString &APrefix = QString(), bool Embedded = false);

    // Fills Fields; the base empties it.
    virtual void InitFields();
    // Asks every embedded child whose prefix begins the name, in order.
    virtual bool GetChildValue(const QString &VarName, QVariant &Value);
    // Sorts the field names ignoring case and drops repeated ones.
    void NormalizeFields();
    void AddField(const QString &Name);

private:
    std::vector<std::unique_ptr<TCommonDataSet>> FChildDataSets;
    TCommonDataSets *FDataSets;
    bool FEmbedded;
    QString FPrefix;

    void AfterCreate();
};
