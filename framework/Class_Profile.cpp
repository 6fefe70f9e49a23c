/*
 * Keeps a list of named data folders and settles which one is the default. Loading reads the
 * entries, tests each folder on disk and only then chooses the default, because the choice looks
 * at valid profiles alone. Valid and the two versions are found out again from the disk, while the
 * folder and the default mark are stored. Saving settles the default once more, so that a list
 * changed since the load is written with a consistent mark.
 */
#include "framework/Class_Profile.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "core/Type_Functions.h"
#include "framework/Class_BasicSettings.h"

namespace {
const QString FolderKey = QStringLiteral("Folder");
const QString DefaultKey = QStringLiteral("Default");

// An empty folder stays empty, so that the load can still tell "no folder" by isEmpty().
QString WithSlash(const QString &Folder)
{
    return Folder.isEmpty() ? Folder : TFileUtil::AddSlash(Folder);
}
} // namespace

// --- TProfile ---------------------------------------------------------------

TProfile::TProfile()
{
    Ini.Setup(QStringLiteral("[Profiles]"), QStringLiteral("ID"), false);
}

void TProfile::Clear()
{
    TBasicIDProp::Clear();
    Folder.clear();
    IsDefault = false;
    Valid = false;
    Version_App.clear();
    Version_Data.clear();
}

bool TProfile::Read(const QString &AParam, const QString &AValue)
{
    if (TBasicIDProp::Read(AParam, AValue))
        return true;
    if (TStringTypeHelper::SameText(AParam, FolderKey)) {
        Folder = WithSlash(AValue);
        return true;
    }
    if (TStringTypeHelper::SameText(AParam, DefaultKey)) {
        // Anything but "True" in any case reads as false, "1" and "yes" included.
        IsDefault = TStringTypeHelper::SameText(AValue, QStringLiteral("True"));
        return true;
    }
    return false;
}

void TProfile::Write(QStringList &AStrings, bool AddSection)
{
    TBasicIDProp::Write(AStrings, AddSection);
    // A line break in the folder must not make lines of its own.
    TStringTypeHelper::WriteParam(Folder, AStrings, FolderKey);
    // Only a marked profile gets this line. Reading an entry without it leaves IsDefault as it
    // was, which is false after construction or Clear.
    if (IsDefault)
        TBooleanTypeHelper::WriteParam(IsDefault, AStrings, DefaultKey);
}

void TProfile::Assign(const TBasicProp &Value)
{
    TBasicIDProp::Assign(Value);
    const auto *Source = dynamic_cast<const TProfile *>(&Value);
    if (!Source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    Folder = Source->Folder;
    IsDefault = Source->IsDefault;
    Valid = Source->Valid;
    Version_App = Source->Version_App;
    Version_Data = Source->Version_Data;
}

bool TProfile::SameProfile(const TProfile &Profile) const
{
    return TStringTypeHelper::SameText(WithSlash(Folder), WithSlash(Profile.Folder)) ||
           TStringTypeHelper::SameText(ID(), Profile.ID());
}

void TProfile::LoadVesions()
{
    // Folder is joined as it stands, so it must already end with a slash: "D:/Data/" gives
    // "D:/Data/Version.ini". Read and CreateNewProfile both see to that.
    const QString FileName = Folder + QStringLiteral("Version.ini");
    if (!TFileUtil::FileExists(FileName))
        return;
    const TIniFile32 Version(FileName);
    Version_App = Version.StringRead(QStringLiteral("Version"), QStringLiteral("Application"), {});
    Version_Data = Version.StringRead(QStringLiteral("Version"), QStringLiteral("Data"), {});
}

// --- TProfileList -----------------------------------------------------------

bool TProfileList::LoadFromFile(const QString &FileName, bool UpdateVersions)
{
    const bool Result = Base::LoadFromFile(FileName);
    for (TProfile *Profile : *this) {
        Profile->Valid = !Profile->Folder.isEmpty() && TFileUtil::FolderExists(Profile->Folder);
        if (UpdateVersions && Profile->Valid)
            Profile->LoadVesions();
    }
    // Must follow the loop, since GetDefaultProfile skips profiles not yet marked valid. With A
    // marked but its folder missing, and B and C valid, B becomes the default and A loses its
    // mark.
    SetDefaultProfile(GetDefaultProfile());
    return Result;
}

void TProfileList::SaveToFile(const QString &FileName)
{
    SetDefaultProfile(GetDefaultProfile());
    Base::SaveToFile(FileName);
}

TProfile *TProfileList::GetDefaultProfile()
{
    TProfile *FirstValid = nullptr;
    for (TProfile *Profile : *this) {
        if (!Profile->Valid)
            continue;
        if (Profile->IsDefault)
            return Profile;
        // Remembered only as a fallback: a marked valid profile further down still wins.
        if (!FirstValid)
            FirstValid = Profile;
    }
    return FirstValid;
}

void TProfileList::SetDefaultProfile(TProfile *Value)
{
    // When no profile is valid, the marks therefore stay as they were read.
    if (!Value)
        return;
    for (TProfile *Profile : *this)
        Profile->IsDefault = Profile == Value;
    // Also marks a Value that is not in the list, which the loop does not reach.
    Value->IsDefault = true;
}

QString TProfileList::GetDefaultFolder()
{
    const TProfile *Profile = GetDefaultProfile();
    return Profile ? Profile->Folder : QString();
}

bool TProfileList::HasProfile(const TProfile &NewProfile)
{
    for (const TProfile *Profile : *this)
        if (Profile->SameProfile(NewProfile))
            return true;
    return false;
}

TProfile *TProfileList::FindByFolder(const QString &DataFolder)
{
    // Only the listed side gets its slash here, so callers pass DataFolder with one: "D:/Data"
    // would not match "D:/Data/".
    for (TProfile *Profile : *this)
        if (TStringTypeHelper::SameText(WithSlash(Profile->Folder), DataFolder))
            return Profile;
    return nullptr;
}

std::unique_ptr<TProfile> TProfileList::CreateNewProfile(const QString &AppName,
                                                         bool UseFolderByName)
{
    auto Profile = std::make_unique<TProfile>();
    Profile->SetID(Hooks::GetVar(QStringLiteral("Profile")));
    const QString Name = UseFolderByName ? Profile->ID() : QStringLiteral("Data");
    // Only the path is put together here. The folder is not created and Valid stays false.
    Profile->Folder = TBasicSettings::ProgramDataFolder(AppName) + Name + QLatin1Char('/');
    return Profile;
}

void TProfileList::CreateDefaultProfile(const QString &AppName)
{
    if (Count() > 0)
        return;
    std::unique_ptr<TProfile> Profile = CreateNewProfile(AppName, false);
    if (!TFileUtil::CreateFolder(Profile->Folder))
        return;
    // No load has tested this folder, so the mark is set by hand; without it GetDefaultProfile
    // would pass the new profile over.
    Profile->Valid = true;
    TProfile *Added = Add(Profile.get());
    // Released only after Add has returned, so that the unique_ptr still frees the profile when
    // Add throws.
    Profile.release();
    SetDefaultProfile(Added);
}
