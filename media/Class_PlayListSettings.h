#pragma once
// The playout program's template playlists: for each of three uses (the
// default list of a play type, the reserve list, the start list) one template
// per play type, each in a file of its own under the list-settings folder
// ("Default/Mus.mpl", "Reserve/Src.spl", ...). A new playlist of a play type
// starts as a copy of its default template.
#include "data/Class_BasicPropList.h"
#include "media/Class_PlayLists.h"
#include "media/Class_PlayType.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// The stored names are the template folders: never reorder or rename.
enum class TPlayListSettingsType : std::uint8_t
{
    pstDefault,
    pstReserv,
    pstStart
};

inline constexpr int PlayListSettingsTypeCount = 3;

namespace TPlayListSettingsTypeHelper {
// "Default", "Reserve", "Start"; a value outside the enumeration raises
// "No ToString for TPlayListSettingsType = " and its ordinal.
QString ToString(TPlayListSettingsType Value);
} // namespace TPlayListSettingsTypeHelper

// The seven templates of one use, one per play type but ptNone.
class TPlayListSettings : public TBasicProp
{
    TALLYVOX_DATA_CLASS_NAME(TPlayListSettings)

public:
    explicit TPlayListSettings(
        TPlayListSettingsType ASettingsType = TPlayListSettingsType::pstDefault);
    ~TPlayListSettings() override;

    // A new object of the same use.
    std::unique_ptr<TAbstractData> Create() const override;

    TPlayListSettingsType SettingsType() const { return FSettingsType; }

    using TBasicProp::Assign;
    // The templates of Value (of any use); the use stays this object's.
    void Assign(const TBasicProp &Value) override;
    void Clear() override;
    // Clears the template and gives it its play type back.
    void ClearType(TPlayType APlayType);
    // The template of the play type; raises for ptNone or a value outside the
    // enumeration, which have none.
    TPlayList &GetData(TPlayType APlayType) const;
    // <list-settings folder><use>/<ini name><extension>; empty while no
    // settings object names the folder.
    QString IniFileName(TPlayType APlayType) const;
    // Reads the template from its file when the file exists; otherwise it
    // stays as it is. The template keeps the play type its file stands for.
    void Load(TPlayType APlayType);
    void Load();
    // Writes the template to its file (replaced atomically).
    void Save(TPlayType APlayType);
    void Save();
    // Deletes the template's file.
    void Delete(TPlayType APlayType);

private:
    TPlayListSettingsType FSettingsType;
    // Index: the play type's ordinal - 1.
    std::array<std::unique_ptr<TPlayList>, PlayTypeCount - 1> FPlaylistData;
};

// The three uses, in the order default, reserve, start. The list always owns
// its three members and keeps them: clearing it clears their templates.
class TPlayListSettingsList : public TBasicPropList<TPlayListSettings>
{
public:
    explicit TPlayListSettingsList(bool AOwnsObjects = true);
    ~TPlayListSettingsList() override;

    QString ClassName() const override { return QStringLiteral("TPlayListSettingsList"); }

    TPlayListSettings &GetData(TPlayListSettingsType ISettingsType) const;
    // Clears every template of the three uses.
    void Clear() override;
    // Each use reads its seven templates from their own files; the arguments
    // are not used (the files have fixed places). Always true.
    bool LoadFromFolder(const QString &FolderName, bool Recurse, bool Append) override;
    // The mirror of the load: each use writes its seven templates to their
    // own files; nothing else is written or deleted.
    void SaveToFolder(const QString &AFolder) override;

private:
    std::array<TPlayListSettings *, PlayListSettingsTypeCount> FSettingsData{};
};

// The data registry's template list, which new playlists copy; the registry
// installs it. Until then (and with an empty function) there is none.
using TPlayListSettingsHook = std::function<TPlayListSettingsList *()>;
void SetPlayListSettingsHook(TPlayListSettingsHook Hook);
TPlayListSettingsList *PlayListSettings();
