/*
 * Adds the "ID" field and a linear search that moves the cursor itself, so a match becomes the
 * current record.
 */
#include "reports/DataSet_BasicID.h"

void TBasicIDDataSet::InitFields()
{
    TBasicDataSet::InitFields();
    Fields << QStringLiteral("ID");
}

void TBasicIDDataSet::SearchByID(const TDataID &ID)
{
    if (TDataIDHelper::IsAll(ID))
        return;
    for (First(); !Eof(); Next()) {
        const TBasicIDProp *Current = FData ? FData->AsIDProp() : nullptr;
        if (Current && Current->ID().compare(ID, Qt::CaseInsensitive) == 0)
            return;
    }
    // The failed loop has run to the end, where Next() closes the data set.
    First();
}
