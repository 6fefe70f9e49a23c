#include "media/Class_CommonSettings.h"

TCommonSettings::TCommonSettings(const QStringList &Args)
    : TProfilerSettings(Args), FAdmin(std::make_unique<TUserProp>())
{
    FAdmin->SetID(QStringLiteral("Admin"));
    FAdmin->AddAccess(TUserAccess::uaAdmin);
}

TCommonSettings::~TCommonSettings() = default;

bool TCommonSettings::HasAccess(TUserAccess UserAccess) const
{
    return FAdmin->IsAdmin() || FAdmin->Allow(UserAccess);
}

void TCommonSettings::InitFolderIni(const QString &DataFolder)
{
    TProfilerSettings::InitFolderIni(DataFolder);
    Folder_Logo = Folder_Data + QStringLiteral("Logo/");
    Ini_Users = Folder_Ini + QStringLiteral("Users.ini");
}

void TCommonSettings::InitExtra()
{
    TProfilerSettings::InitExtra();
    RegisterDataLists();
    LoadUserList();
}

void TCommonSettings::RegisterDataLists() {}

void TCommonSettings::LoadUserList() {}
