#pragma once
// The archives a report can be made from: the play logs and playlists that
// the suite's playout program Pelmaro and advertising manager Adrivane leave
// on this machine, found when the data is loaded, and two kinds of folder
// the user picks freely. A report setting stores the kind's ini name.
#include "data/Class_BasicProp.h"
#include "data/Class_BasicPropList.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The ordinals and ini names are stored in report settings: never reorder.
enum class TTallyvoxSourceType : std::uint8_t
{
    tsPelmaroHistoryPlayed,
    tsPelmaroHistoryUnPlayed,
    tsPelmaroPlayList,
    tsAdrivanePlayList,
    tsFolderHistory,
    tsFolderPlaylist
};

inline constexpr int TallyvoxSourceTypeCount = 6;

// A folder the user picks (tsFolderHistory, tsFolderPlaylist).
bool IsUserFolderSource(TTallyvoxSourceType SourceType);
// A folder of play logs (the history kinds and tsFolderHistory).
bool IsHistorySource(TTallyvoxSourceType SourceType);
// A folder of playlists (the playlist kinds and tsFolderPlaylist).
bool IsPlaylistSource(TTallyvoxSourceType SourceType);

// The ini name; a value outside the enumeration raises
// "No ToString for TTallyvoxSourceType = " and its ordinal.
QString TallyvoxSourceTypeToString(TTallyvoxSourceType SourceType);
// The kind whose ini name equals Text ignoring case; tsPelmaroHistoryPlayed
// for any other text.
TTallyvoxSourceType TallyvoxSourceTypeFromString(const QString &Text);
// When Param is Key (ignoring case), SourceType := the kind Value names and
// the answer is true; otherwise nothing changes.
bool ReadTallyvoxSourceType(TTallyvoxSourceType &SourceType, const QString &Key,
                            const QString &Param, const QString &Value);
void WriteTallyvoxSourceType(TTallyvoxSourceType SourceType, QStringList &Lines,
                             const QString &Key);

// One archive; never stored.
class TTallyvoxSource : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TTallyvoxSource)

public:
    TTallyvoxSourceType SourceType = TTallyvoxSourceType::tsPelmaroHistoryPlayed;
    QString SourceFolder;
    // The sibling program's profile; empty for its version 1 and for user folders.
    QString ProfileName;
    // The sibling program's version (1 or 2); 0 for user folders.
    int Version = 0;

    using TBasicProp::Assign;
    void Assign(const TBasicProp &Value) override;
    // The kind's caption with the version, then " (profile)" when there is one.
    QString GetCaption() const override;
};

// The sources in the order they were found.
class TTallyvoxSourceList : public TBasicPropList<TTallyvoxSource>
{
    using Base = TBasicPropList<TTallyvoxSource>;

public:
    using Base::Add;
    using Base::Base;

    // Appends a source. A sibling program's source is left out when its
    // folder does not exist or when the list holds the same kind with the
    // same folder text already; its folder is looked up ignoring letter case
    // when the exact name is missing (the sibling programs run on Windows).
    // User folders are always appended.
    void Add(TTallyvoxSourceType AType, int AVersion, const QString &AFolder,
             const QString &AProfileName);
    // The first source of the kind, or nullptr.
    TTallyvoxSource *GetByType(TTallyvoxSourceType SourceType) const;
    // The first source of the kind holding exactly that folder; else the first
    // of the kind, which takes the folder when it is a user folder (a sibling
    // program's source keeps its own); nullptr when there is none of the kind.
    TTallyvoxSource *GetByTypeAndFolder(TTallyvoxSourceType SourceType,
                                        const QString &SourceFolder) const;
    // The folder of GetByType, or empty.
    QString GetFolder(TTallyvoxSourceType SourceType) const;
    // Sets the folder of every source of the kind.
    void SetFolder(TTallyvoxSourceType SourceType, const QString &Folder);

    // Appends the archives of the sibling programs found on this machine, in
    // the order Pelmaro 2, Pelmaro 1, Adrivane 2, Adrivane 1, then the two
    // user folders. Reads only: nothing is created or written anywhere.
    void LoadSources();

private:
    void LoadProfileSources(const QString &AppName,
                            const std::function<void(const QString &, const QString &)> &AddFor);
    void LoadPelmaro1(const QString &BaseFolder);
    void LoadAdrivane1();
};
