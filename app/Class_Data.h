#pragma once
// The program's data registry: the report templates and media lists of the
// layers below, and this program's report settings with the archives they
// can be made from.
#include "reports/Class_CommonDataReports.h"
#include "reports/Class_TallyvoxSettings.h"
#include "reports/Class_TallyvoxSource.h"

#include <memory>

class TData : public TCommonDataReports
{
public:
    TData();
    ~TData() override;

    TTallyvoxSettingsList *RepSettingsList() const { return FRepSettingsList.get(); }
    // Found anew at every LoadAll; never stored.
    TTallyvoxSourceList *RepSourceList() const { return FRepSourceList.get(); }

    // Registers the report settings ("TallyvoxSettings.ini" of the ini folder).
    void InitData() override;
    // Every list, then the archives found on this machine.
    void LoadAll() override;

protected:
    // The report-setting dialog for dtTallyvoxSettings (widget side).
    bool DoDialog(QWidget *AOwner, TDataType DataType, bool AllowSave, TBasicProp *Value) override;

private:
    std::unique_ptr<TTallyvoxSettingsList> FRepSettingsList;
    std::unique_ptr<TTallyvoxSourceList> FRepSourceList;
};

// The process's data object while the program runs; null otherwise.
extern TData *Data;
