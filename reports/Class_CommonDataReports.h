#pragma once
// The registry of a reporting program: besides the media lists, the factory
// report templates that ship with the program and the station's own ones.
#include "media/Class_CommonData.h"

#include <memory>

class TReportPropList;

class TCommonDataReports : public TCommonDataMedia
{
public:
    TCommonDataReports();
    ~TCommonDataReports() override;

    TReportPropList *Default_Reports() const { return FDefaultReports.get(); }
    TReportPropList *Reports() const { return FReports.get(); }

    void InitData() override;

private:
    std::unique_ptr<TReportPropList> FDefaultReports;
    std::unique_ptr<TReportPropList> FReports;
};
