#include "app/Class_Data.h"

#include "app/Class_Settings.h"
#include "media/Class_CommonSettings_Media.h"

TData *Data = nullptr;

TDataDialogHooks &DataDialogHooks()
{
    static TDataDialogHooks Hooks;
    return Hooks;
}

TData::TData()
    : FBasoranDB(std::make_unique<TBasoranConnection>()),
      FMyFirms(std::make_unique<TFirmList>(true)),
      FRepSettingsList(std::make_unique<TTallyvoxSettingsList>(true)),
      FRepSourceList(std::make_unique<TTallyvoxSourceList>(true))
{
    DBLogin.Clear();
}

TData::~TData()
{
    // The registrations point into the lists: drop them before the lists go.
    ClearData();
}

TFirm *TData::MyFirm() const
{
    return FMyFirms->IsEmpty() ? nullptr : FMyFirms->Items(0);
}

void TData::InitData()
{
    TCommonDataReports::InitData();
    // The registry's own settings first: a test or a profile check may
    // register with another object than the process's.
    const auto *S = dynamic_cast<const TSettings *>(Settings());
    if (!S)
        S = ::Settings;
    AddDataList(TDataType::dtMyFirm, *FMyFirms, false, S ? S->Ini_MyFirm : QString());
    AddDataList(TDataType::dtTallyvoxSettings, *FRepSettingsList, false,
                S ? S->Ini_TallyvoxSettings : QString());
}

void TData::LoadAll()
{
    LoadDefaultData();
    for (int Index = 0; Index < DataTypeCount; ++Index)
        if (IsRegistered(TDataType(Index)))
            Load(TDataType(Index));
    FMyFirms->CheckIsNotEmpty();
    FRepSourceList->Clear();
    FRepSourceList->LoadSources();
}

void TData::UpgradeData()
{
    if (FUpgradeData)
        FUpgradeData();
}

// --- media-database lookups ---------------------------------------------------------

void TData::BeginBasoranLookups()
{
    FLookupState = TLookupState::lsPending;
}

void TData::EndBasoranLookups()
{
    FLookupState = TLookupState::lsNone;
    // The next load applies the login as it stands then.
    FBasoranDB->Disconnect();
}

bool TData::ConnectBasoran(const QString &DataBase)
{
    try {
        FBasoranDB->DBLogin = DBLogin;
        FBasoranDB->Connect(DataBase);
        return true;
    } catch (...) {
        return false;
    }
}

bool TData::GetBasoranMedia(const QString &FilePath, TMedia &Media)
{
    const auto *S = dynamic_cast<const TCommonSettingsMedia *>(Settings());
    if (!S || !S->Mode_MediaLoad.Basoran_Pro)
        return false;
    const TMediaReadMode &Mode = S->Mode_MediaLoad;
    if (!DBLogin.IsValid() || Mode.Basoran_Name.isEmpty())
        return false;
    switch (FLookupState) {
    case TLookupState::lsFailed:
        return false;
    case TLookupState::lsConnected:
        break;
    case TLookupState::lsPending:
        // An unreachable server costs its time-out once per load, not once per item.
        FLookupState = ConnectBasoran(Mode.Basoran_Name) ? TLookupState::lsConnected
                                                         : TLookupState::lsFailed;
        if (FLookupState == TLookupState::lsFailed)
            return false;
        break;
    case TLookupState::lsNone:
        if (!ConnectBasoran(Mode.Basoran_Name))
            return false;
        break;
    }
    try {
        return FBasoranDB->FillMedia(FilePath, Media, Mode.Basoran_FullPathOnly);
    } catch (...) {
        // A failed query loses only this item's information.
        return false;
    }
}
