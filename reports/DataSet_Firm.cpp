/*
 * Extends the inherited "ID" with the field names TFirm lists for itself.
 */
#include "reports/DataSet_Firm.h"

#include "reports/Class_Firm.h"

void TFirmDataSet::InitFields()
{
    TBasicIDDataSet::InitFields();
    TFirm::ReportFields(Fields, QString());
}
