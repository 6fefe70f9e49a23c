/*
 * Prepares the shared report object for the next operation. InitFunctions removes the functions of
 * the program's category, then sets the default handlers and reads the paths from the current
 * settings; the constructor does none of this, so it must be called first.
 */
#include "reports/Module_ReportData.h"

#include "media/Class_CommonSettings_Reports.h"
#include "reports/Class_CleanReport.h"
#include "reports/Class_ReportProp.h"

const QString TReportData::FunctionCategory = QStringLiteral("Quorvane Functions");

TReportData::TReportData() = default;

TReportData::~TReportData() = default;

void TReportData::InitFunctions()
{
    TfrxFunctionList &Functions = Report.Functions();
    // Runs backwards because Delete moves later items down: going forwards, deleting item 2 would
    // skip the former item 3.
    for (int I = Functions.Count() - 1; I >= 0; --I)
        if (Functions.Items(I).Category.compare(FunctionCategory, Qt::CaseInsensitive) == 0)
            Functions.Delete(I);
    Report.OnUserFunction = [this](const QString &MethodName, const QVariantList &Params) {
        return ReportUserFunction(MethodName, Params);
    };
    const TCommonSettingsReports *Settings = ReportPropHooks::Settings();
    Report.IniFile = Settings ? Settings->Ini_FastReport : QString();
    Report.OnSaveReport = [this](const QString &FileName) { OnSaveReport(FileName); };
    DesignerTemplateFolder = Settings ? Settings->Folder_Reports : QString();
}

void TReportData::OnSaveReport(const QString &FileName)
{
    ReportCleaner().CleanReport(FileName);
}

QVariant TReportData::ReportUserFunction(const QString &MethodName, const QVariantList &Params)
{
    Q_UNUSED(MethodName);
    Q_UNUSED(Params);
    return QVariant();
}

TReportData &ReportData()
{
    static TReportData Instance;
    return Instance;
}
