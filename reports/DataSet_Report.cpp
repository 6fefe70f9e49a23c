/*
 * Answers template fields from a borrowed TReportProp instead of from records. Its values are read
 * at each request, so a counter stepped before the report is made is the one printed.
 */
#include "reports/DataSet_Report.h"

#include "reports/Class_ReportProp.h"

void TReportDataSet::InitFields()
{
    TBasicDataSet::InitFields();
    Fields << QStringLiteral("Title") << QStringLiteral("Description") << QStringLiteral("Counter");
}

// The template answers its fields directly: it is no record, so "Count"
// stays 0.
void TReportDataSet::SetData(TReportProp *AReportData)
{
    FReportData = AReportData;
}

bool TReportDataSet::GetReportValue(const QString &VarName, QVariant &Value)
{
    // With no template these names go on to the base like any other.
    if (FReportData) {
        if (VarName.compare(u"Title", Qt::CaseInsensitive) == 0 ||
            VarName.compare(u"Description", Qt::CaseInsensitive) == 0) {
            Value = FReportData->Title;
            return true;
        }
        if (VarName.compare(u"Counter", Qt::CaseInsensitive) == 0) {
            Value = FReportData->Counter;
            return true;
        }
    }
    return TBasicDataSet::GetReportValue(VarName, Value);
}
