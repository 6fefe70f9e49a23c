#pragma once
// Media items: the loaded list ("File") and the items of one playlist.
#include "reports/DataSet_Basic.h"

class TMediaDataSet : public TBasicDataSet
{
    friend class TCommonDataSet;

protected:
    using TBasicDataSet::TBasicDataSet;
    void InitFields() override;
};
