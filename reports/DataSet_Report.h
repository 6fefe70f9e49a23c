#pragma once
// The template being made: its title and its counter.
#include "reports/DataSet_Basic.h"

class TReportProp;

class TReportDataSet : public TBasicDataSet
{
    friend class TCommonDataSet;

public:
    void SetData(TReportProp *AReportData);
    bool GetReportValue(const QString &VarName, QVariant &Value) override;

protected:
    using TBasicDataSet::TBasicDataSet;
    void InitFields() override;

private:
    TReportProp *FReportData = nullptr;
};
