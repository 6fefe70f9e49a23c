/*
 * Adds two owned report lists to the media registry, registers each with its folder and drops the
 * registrations before the lists are freed.
 */
#include "reports/Class_CommonDataReports.h"

#include "media/Class_CommonSettings_Reports.h"
#include "reports/Class_ReportProp.h"

TCommonDataReports::TCommonDataReports() = default;

TCommonDataReports::~TCommonDataReports()
{
    // The registrations point into the lists: drop them before the lists go.
    ClearData();
}

void TCommonDataReports::InitData()
{
    TCommonDataMedia::InitData();
    FDefaultReports = std::make_unique<TReportPropList>(true);
    FReports = std::make_unique<TReportPropList>(true);
    // With settings of another class the cast gives null, and both lists are registered with an
    // empty folder.
    const auto *S = dynamic_cast<const TCommonSettingsReports *>(Settings());
    AddDataList(TDataType::dtDefaultReports, *FDefaultReports, false,
                S ? S->Folder_Default_Reports : QString());
    AddDataList(TDataType::dtReports, *FReports, false, S ? S->Folder_Reports : QString());
}
