#include "app/Class_Data.h"

#include "app/Class_Settings.h"

TData *Data = nullptr;

TData::TData()
    : FRepSettingsList(std::make_unique<TTallyvoxSettingsList>(true)),
      FRepSourceList(std::make_unique<TTallyvoxSourceList>(true))
{
}

TData::~TData()
{
    // The registrations point into the lists: drop them before the lists go.
    ClearData();
}

void TData::InitData()
{
    TCommonDataReports::InitData();
    const QString FileName = ::Settings ? ::Settings->Ini_TallyvoxSettings : QString();
    AddDataList(TDataType::dtTallyvoxSettings, *FRepSettingsList, false, FileName);
}

void TData::LoadAll()
{
    TCommonDataReports::LoadAll();
    FRepSourceList->Clear();
    FRepSourceList->LoadSources();
}
