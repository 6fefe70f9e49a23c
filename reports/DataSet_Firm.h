#pragma once
// The firms: "MyFirm" holds the station's own firm.
#include "reports/DataSet_BasicID.h"

class TFirmDataSet : public TBasicIDDataSet
{
    friend class TCommonDataSet;

protected:
    using TBasicIDDataSet::TBasicIDDataSet;
    void InitFields() override;
};
