#pragma once
// Who made the report and with what: the user, the data folder, the
// program's and the system's versions.
#include "reports/DataSet_Basic.h"

class TProfileDataSet : public TBasicDataSet
{
    friend class TCommonDataSet;

public:
    bool GetReportValue(const QString &VarName, QVariant &Value) override;

protected:
    using TBasicDataSet::TBasicDataSet;
    void InitFields() override;
};
