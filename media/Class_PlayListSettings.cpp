/*
 * Keeps a template playlist for each pair of use and play type and moves each one between memory
 * and its own file. A TPlayListSettings fills its slots on construction, so GetData can return
 * references, and its Load, Save and Delete take their path from IniFileName.
 * TPlayListSettingsList builds one such object per use and passes the bulk calls on to them. Other
 * code reaches the list through PlayListSettings, which asks an installed hook and gives null
 * while there is none.
 */
#include "media/Class_PlayListSettings.h"

#include "core/Exception.h"
#include "core/File_Functions.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"

#include <mutex>

namespace {

// Indexed by the ordinal of TPlayListSettingsType, so the order must follow the enumeration.
constexpr std::array<const char *, PlayListSettingsTypeCount> SettingsTypeNames{"Default",
                                                                                "Reserve", "Start"};

// The template slots: every play type but ptNone.
constexpr std::array<TPlayType, PlayTypeCount - 1> TemplateTypes{
    TPlayType::ptFile, TPlayType::ptMusic,  TPlayType::ptProgram, TPlayType::ptAdvertise,
    TPlayType::ptNews, TPlayType::ptJingle, TPlayType::ptSource};

// Turns ordinals 1 to 7 into array indexes 0 to 6, so ordinal 3 gives slot 2. The range check
// comes first, as 0 - 1 would wrap to a huge unsigned index.
std::size_t SlotOf(TPlayType APlayType)
{
    const auto Ordinal = static_cast<std::size_t>(APlayType);
    if (Ordinal < 1 || Ordinal > TemplateTypes.size())
        throw Exception(QStringLiteral("No playlist template for TPlayType = ") +
                        QString::number(Ordinal));
    return Ordinal - 1;
}

struct TSettingsHook
{
    std::mutex Lock;
    TPlayListSettingsHook Hook;
};

TSettingsHook &SettingsHook()
{
    // Built on the first call, so the hook can be set even while other static objects are still
    // being constructed.
    static TSettingsHook Instance;
    return Instance;
}

} // namespace

void SetPlayListSettingsHook(TPlayListSettingsHook Hook)
{
    TSettingsHook &Settings = SettingsHook();
    const std::lock_guard Guard(Settings.Lock);
    Settings.Hook = std::move(Hook);
}

TPlayListSettingsList *PlayListSettings()
{
    TSettingsHook &Settings = SettingsHook();
    // The hook is copied under the lock and called after its release. A hook that itself calls
    // PlayListSettings or SetPlayListSettingsHook would otherwise block on the mutex, which is not
    // recursive.
    TPlayListSettingsHook Hook;
    {
        const std::lock_guard Guard(Settings.Lock);
        Hook = Settings.Hook;
    }
    return Hook ? Hook() : nullptr;
}

namespace TPlayListSettingsTypeHelper {
QString ToString(TPlayListSettingsType Value)
{
    const auto Ordinal = static_cast<std::size_t>(Value);
    if (Ordinal >= SettingsTypeNames.size())
        throw Exception(QStringLiteral("No ToString for TPlayListSettingsType = ") +
                        QString::number(Ordinal));
    return QLatin1String(SettingsTypeNames[Ordinal]);
}
} // namespace TPlayListSettingsTypeHelper

TPlayListSettings::TPlayListSettings(TPlayListSettingsType ASettingsType)
    : FSettingsType(ASettingsType)
{
    // Each slot needs its playlist before Clear runs, because ClearType dereferences it.
    for (std::unique_ptr<TPlayList> &Template : FPlaylistData)
        Template = std::make_unique<TPlayList>();
    Clear();
}

TPlayListSettings::~TPlayListSettings() = default;

std::unique_ptr<TAbstractData> TPlayListSettings::Create() const
{
    return std::make_unique<TPlayListSettings>(FSettingsType);
}

void TPlayListSettings::Assign(const TBasicProp &Value)
{
    TBasicProp::Assign(Value);
    const auto *Other = dynamic_cast<const TPlayListSettings *>(&Value);
    if (!Other || Other == this)
        return;
    // Copies content into the existing playlists instead of replacing them, so references handed
    // out by GetData stay valid.
    for (std::size_t I = 0; I < FPlaylistData.size(); ++I)
        FPlaylistData[I]->Assign(*Other->FPlaylistData[I]);
}

void TPlayListSettings::Clear()
{
    TBasicProp::Clear();
    for (const TPlayType PlayType : TemplateTypes)
        ClearType(PlayType);
}

void TPlayListSettings::ClearType(TPlayType APlayType)
{
    TPlayList &Template = GetData(APlayType);
    Template.Clear();
    // Clearing the playlist clears its header too, so the play type is set last.
    Template.Header.PlayType = APlayType;
}

TPlayList &TPlayListSettings::GetData(TPlayType APlayType) const
{
    return *FPlaylistData[SlotOf(APlayType)];
}

// An empty result tells the callers there is no folder: Load and Delete then do nothing, while
// Save raises. Under the folder "D:/Lists/" the reserve template of ptSource is
// "D:/Lists/Reserve/Src.spl".
QString TPlayListSettings::IniFileName(TPlayType APlayType) const
{
    const TCommonSettingsMedia *Settings = MediaSettings();
    if (!Settings || Settings->Folder_ListSettings.isEmpty())
        return {};
    return TFileUtil::AddSlash(Settings->Folder_ListSettings) +
           TPlayListSettingsTypeHelper::ToString(FSettingsType) + u'/' +
           PlayTypeToString(APlayType) + GetPlayTypeExt(APlayType);
}

void TPlayListSettings::Load(TPlayType APlayType)
{
    const QString FileName = IniFileName(APlayType);
    if (FileName.isEmpty() || !TFileUtil::FileExists(FileName))
        return;
    // What the file does not hold stays cleared; the slot decides the play
    // type, whatever a damaged header says.
    ClearType(APlayType);
    TPlayList &Template = GetData(APlayType);
    Template.LoadFromFile(FileName);
    Template.Header.PlayType = APlayType;
}

void TPlayListSettings::Load()
{
    for (const TPlayType PlayType : TemplateTypes)
        Load(PlayType);
}

void TPlayListSettings::Save(TPlayType APlayType)
{
    const QString FileName = IniFileName(APlayType);
    if (FileName.isEmpty())
        throw Exception(QStringLiteral("The list-settings folder is not set for ") + ClassName());
    GetData(APlayType).SaveToFile(FileName);
}

// Stops at the first template that raises; those before it are already written.
void TPlayListSettings::Save()
{
    for (const TPlayType PlayType : TemplateTypes)
        Save(PlayType);
}

void TPlayListSettings::Delete(TPlayType APlayType)
{
    const QString FileName = IniFileName(APlayType);
    if (!FileName.isEmpty())
        TFileUtil::DeleteFile(FileName);
}

// The base is told to own the members whatever the argument says, because FSettingsData holds only
// plain pointers to them.
TPlayListSettingsList::TPlayListSettingsList(bool AOwnsObjects)
    : TBasicPropList<TPlayListSettings>(true)
{
    Q_UNUSED(AOwnsObjects);
    for (std::size_t I = 0; I < FSettingsData.size(); ++I) {
        auto Settings = std::make_unique<TPlayListSettings>(static_cast<TPlayListSettingsType>(I));
        // Taken before the move, which leaves the unique_ptr empty. The index equals the type's
        // ordinal, as GetData expects.
        FSettingsData[I] = Settings.get();
        Add(std::move(Settings));
    }
}

TPlayListSettingsList::~TPlayListSettingsList()
{
    CloseRuns();
}

TPlayListSettings &TPlayListSettingsList::GetData(TPlayListSettingsType ISettingsType) const
{
    const auto Ordinal = static_cast<std::size_t>(ISettingsType);
    if (Ordinal >= FSettingsData.size())
        throw Exception(QStringLiteral("No ToString for TPlayListSettingsType = ") +
                        QString::number(Ordinal));
    return *FSettingsData[Ordinal];
}

// Works through the stored pointers and leaves the membership alone, so FSettingsData stays valid.
void TPlayListSettingsList::Clear()
{
    for (TPlayListSettings *Settings : FSettingsData)
        Settings->Clear();
}

bool TPlayListSettingsList::LoadFromFolder(const QString &FolderName, bool Recurse, bool Append)
{
    Q_UNUSED(FolderName);
    Q_UNUSED(Recurse);
    Q_UNUSED(Append);
    for (TPlayListSettings *Settings : FSettingsData)
        Settings->Load();
    // A missing file is no failure: Load skips it and the template keeps its content.
    return true;
}

void TPlayListSettingsList::SaveToFolder(const QString &AFolder)
{
    Q_UNUSED(AFolder);
    for (TPlayListSettings *Settings : FSettingsData)
        Settings->Save();
}
