#pragma once
// A data set whose records are property objects of the program, borrowed
// from their lists: the current object answers the fields.
#include "data/Class_BasicPropList.h"
#include "reports/DataSet_Common.h"

class TBasicProp;

class TBasicDataSet : public TCommonDataSet
{
public:
    ~TBasicDataSet() override;

    // The object becomes the only record (none: no record).
    void SetData(TBasicProp *Data);
    // The list's objects become the records (not copied, not owned) and
    // "Count" joins the fields.
    void SetData(const IPropList &List);
    void ClearData();
    // Null when RecNo is not a record.
    TBasicProp *GetDataByRecNo(int RecNo) const;
    TBasicProp *Data() const { return FData; }

    int DataCount() const override { return FDataList.Count(); }
    bool GetReportValue(const QString &VarName, QVariant &Value) override;
    bool GetRecordValue(int RecNo, const QString &VarName, QVariant &Value) override;

protected:
    TBasicDataSet(TCommonDataSets *ADataSets, const QString &AUserName,
                  const QString &APrefix = QString(), bool Embedded = false);

    virtual void DoCheckEOF(bool &Eof);
    virtual void DoMove();
    virtual void DoGetValue(const QString &VarName, QVariant &Value);

    TBasicProp *FData = nullptr;
    TPropList FDataList{false};
};
