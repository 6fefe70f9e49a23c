#pragma once
// A data set of objects with identifiers.
#include "data/Class_BasicProp.h"
#include "reports/DataSet_Basic.h"

class TBasicIDDataSet : public TBasicDataSet
{
public:
    // Moves to the first record whose ID equals ID ignoring case; back to the
    // first record when none does. Nothing for the all-items ID.
    void SearchByID(const TDataID &ID);

protected:
    using TBasicDataSet::TBasicDataSet;
    void InitFields() override;
};
