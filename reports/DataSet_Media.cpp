/*
 * Takes its field names from a temporary TMedia, so no loaded item is needed.
 */
#include "reports/DataSet_Media.h"

#include "media/Class_Media.h"

void TMediaDataSet::InitFields()
{
    TBasicDataSet::InitFields();
    TMedia().ReportFields(Fields, QString());
}
