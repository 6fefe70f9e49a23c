#pragma once
// Profiles: named data folders. The programs of the suite keep their list in
// "Profiles.ini" in their program-data folder; one profile is the default,
// and a program without a "Data" switch works in the default profile's folder.
#include "data/Class_BasicIDPropList.h"
#include "data/Class_BasicProp.h"

#include <QString>
#include <QStringList>

class TProfile : public TBasicIDProp
{
    TALLYVOX_DATA_CLASS(TProfile)

public:
    TProfile();

    bool IsDefault = false;
    // The data folder, with a trailing slash once read.
    QString Folder;
    // Whether the folder exists; set by the list's load, never stored. (Not
    // "IsValid": that is the test by which a list drops items before writing,
    // and a profile whose folder is missing stays in the file.)
    bool Valid = false;
    // What the folder's "Version.ini" records; never stored.
    QString Version_App;
    QString Version_Data;

    using TBasicIDProp::Assign;
    using TBasicIDProp::Read;
    void Clear() override;
    bool Read(const QString &AParam, const QString &AValue) override;
    void Write(QStringList &AStrings, bool AddSection) override;
    void Assign(const TBasicProp &Value) override;

    // The same folder (ASCII case ignored, both with a trailing slash), or
    // else the same ID (ASCII case ignored).
    bool SameProfile(const TProfile &Profile) const;
    // Takes both versions from the folder's "Version.ini" when it exists.
    void LoadVesions();
};

class TProfileList : public TBasicIDPropList<TProfile>
{
    using Base = TBasicIDPropList<TProfile>;

public:
    using Base::Base;

    using Base::LoadFromFile;
    // Reads the list, marks each profile valid when its folder exists (with
    // UpdateVersions reading the versions of the valid ones) and makes sure
    // exactly one valid profile is the default. Answers what the read answered.
    bool LoadFromFile(const QString &FileName, bool UpdateVersions);
    void SaveToFile(const QString &FileName) override;

    // The first valid profile marked default; else the first valid one; else nullptr.
    TProfile *GetDefaultProfile();
    // Value becomes the only profile marked default; nullptr changes nothing.
    void SetDefaultProfile(TProfile *Value);
    TProfile *DefaultProfile() { return GetDefaultProfile(); }
    // The default profile's folder, or empty.
    QString GetDefaultFolder();
    bool HasProfile(const TProfile &NewProfile);
    // The first profile whose folder (with a trailing slash) equals DataFolder
    // ignoring ASCII case; DataFolder is compared as given.
    TProfile *FindByFolder(const QString &DataFolder);

    // A new profile, not in the list: its ID is the text of "Profile", its
    // folder the program-data folder of AppName + (the ID when
    // UseFolderByName, else "Data") + "/".
    static std::unique_ptr<TProfile> CreateNewProfile(const QString &AppName, bool UseFolderByName);
    // On an empty list only: adds a first profile in the program-data folder's
    // "Data" folder, created with its parents, and makes it the default. When
    // the folder cannot be created the list stays empty. Nothing is saved.
    void CreateDefaultProfile(const QString &AppName);
};
