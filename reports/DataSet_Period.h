#pragma once
// The period a report covers, as date-times, days and times of day.
#include "core/Type_Functions.h"
#include "reports/DataSet_Basic.h"

struct TPeriod;

class TPeriodDataSet : public TBasicDataSet
{
    friend class TCommonDataSet;

public:
    // From the first day of the period to the last millisecond of its last day.
    void SetPeriod(const TPeriod &Value);
    bool GetReportValue(const QString &VarName, QVariant &Value) override;

    TDateTime FStartDateTime = 0;
    TDateTime FStopDateTime = 0;

protected:
    using TBasicDataSet::TBasicDataSet;
    void InitFields() override;
};
