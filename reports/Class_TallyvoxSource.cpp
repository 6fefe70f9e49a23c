/*
 * Finds the folders a report can load from and describes each by kind, version and profile.
 * LoadSources drives the search: it reads the profile lists and old settings files of two sibling
 * programs, derives archive folders from them and passes each to Add, which drops missing and
 * repeated ones. Two user-folder entries with no folder yet close the list. Lookups by kind return
 * the first match, so the order of the search decides which archive is preferred. A table indexed
 * by enum ordinal supplies the stored names and captions.
 */
#include "reports/Class_TallyvoxSource.h"

#include "core/Exception.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "core/Type_Functions.h"
#include "framework/Class_Debug.h"
#include "framework/Class_Profile.h"
#include "media/Class_CommonSettings_Media.h"

#include <array>
#include <memory>

namespace {

using TSourceType = TTallyvoxSourceType;

// Program "X", version 2 and content "Lists" give "X v.2 [Lists]".
QString Bracketed(const QString &Program, int Version, const QString &What)
{
    return Program + QStringLiteral(" v.") + QString::number(Version) + QStringLiteral(" [") +
           What + u']';
}

QString HistoryOf(const QString &Files)
{
    return Hooks::GetVar(QStringLiteral("Config_History")) + QStringLiteral(". ") + Files;
}

// The caption is a function rather than a text because it needs the version and looks up the
// language texts at each call. The lambdas in the table capture nothing, which lets them convert
// to this plain pointer.
struct TSourceTypeInfo
{
    const char *IniName;
    QString (*Caption)(int Version);
};

// In ordinal order.
const std::array<TSourceTypeInfo, TallyvoxSourceTypeCount> SourceTypeInfos{{
    {"PelmaroHistoryPlayed",
     [](int Version) {
         return Bracketed(QStringLiteral("Pelmaro"), Version,
                          HistoryOf(Hooks::GetVar(QStringLiteral("PlayedFiles"))));
     }},
    {"PelmaroHistoryUnPlayed",
     [](int Version) {
         return Bracketed(QStringLiteral("Pelmaro"), Version,
                          HistoryOf(Hooks::GetVar(QStringLiteral("UnPlayedFiles"))));
     }},
    {"PelmaroPlayList",
     [](int Version) {
         return Bracketed(QStringLiteral("Pelmaro"), Version,
                          Hooks::GetVar(QStringLiteral("Config_PlayLists")));
     }},
    {"AdrivanePlayList",
     [](int Version) {
         return Bracketed(QStringLiteral("Adrivane"), Version,
                          Hooks::GetVar(QStringLiteral("Config_TimeTable")));
     }},
    {"FolderHistory",
     [](int) {
         // A user folder belongs to no program, so the version is ignored.
         return Hooks::GetVar(QStringLiteral("Column_Folder")) + QStringLiteral(" [") +
                Hooks::GetVar(QStringLiteral("Config_History")) + u']';
     }},
    {"FolderPlaylist",
     [](int) {
         return Hooks::GetVar(QStringLiteral("Column_Folder")) + QStringLiteral(" [") +
                Hooks::GetVar(QStringLiteral("Config_PlayLists")) + u'/' +
                Hooks::GetVar(QStringLiteral("Config_TimeTable")) + u']';
     }},
}};

const TSourceTypeInfo *FindInfo(TSourceType SourceType)
{
    // Entries must stay in enum order, because the ordinal is the index; a value past the end
    // gives nullptr.
    const auto Ordinal = static_cast<std::size_t>(SourceType);
    return Ordinal < SourceTypeInfos.size() ? &SourceTypeInfos[Ordinal] : nullptr;
}

// A settings file that a sibling program wrote, or nullptr when it is
// missing or holds nothing that can be read. Its name is looked up ignoring
// letter case; the file is only read, never saved.
std::unique_ptr<const TIniFile32Common> OpenSiblingIni(const QString &FileName)
{
    const QString Found = TFileUtil::FindPathIgnoreCase(FileName);
    if (!TFileUtil::FileExists(Found))
        return nullptr;
    auto Ini = std::make_unique<const TIniFile32Common>(Found);
    // A file without any section is treated like a missing one, so callers have a single nullptr
    // case to handle.
    QStringList Sections;
    Ini->ReadSections(Sections);
    return Sections.isEmpty() ? nullptr : std::move(Ini);
}

} // namespace

bool IsUserFolderSource(TTallyvoxSourceType SourceType)
{
    return SourceType == TSourceType::tsFolderHistory ||
           SourceType == TSourceType::tsFolderPlaylist;
}

// Each kind is either a history or a playlist source, not both; the user-folder test cuts across
// the two. A kind added to the enumeration answers false to all three tests until it is listed in
// them.
bool IsHistorySource(TTallyvoxSourceType SourceType)
{
    return SourceType == TSourceType::tsPelmaroHistoryPlayed ||
           SourceType == TSourceType::tsPelmaroHistoryUnPlayed ||
           SourceType == TSourceType::tsFolderHistory;
}

bool IsPlaylistSource(TTallyvoxSourceType SourceType)
{
    return SourceType == TSourceType::tsPelmaroPlayList ||
           SourceType == TSourceType::tsAdrivanePlayList ||
           SourceType == TSourceType::tsFolderPlaylist;
}

QString TallyvoxSourceTypeToString(TTallyvoxSourceType SourceType)
{
    const TSourceTypeInfo *Info = FindInfo(SourceType);
    // Raising here keeps an ordinal without a name out of the stored settings; GetCaption answers
    // the same case with an empty kind text.
    if (!Info)
        throw Exception(QStringLiteral("No ToString for TTallyvoxSourceType = ") +
                        QString::number(static_cast<int>(SourceType)));
    return QLatin1String(Info->IniName);
}

TTallyvoxSourceType TallyvoxSourceTypeFromString(const QString &Text)
{
    // The index of the matching entry is the ordinal, so "folderhistory" matches entry 4 and gives
    // tsFolderHistory.
    for (std::size_t i = 0; i < SourceTypeInfos.size(); ++i)
        if (TStringTypeHelper::SameText(Text, QString::fromLatin1(SourceTypeInfos[i].IniName)))
            return static_cast<TSourceType>(i);
    return TSourceType::tsPelmaroHistoryPlayed;
}

bool ReadTallyvoxSourceType(TTallyvoxSourceType &SourceType, const QString &Key,
                            const QString &Param, const QString &Value)
{
    if (!TStringTypeHelper::SameText(Key, Param))
        return false;
    SourceType = TallyvoxSourceTypeFromString(Value);
    return true;
}

void WriteTallyvoxSourceType(TTallyvoxSourceType SourceType, QStringList &Lines, const QString &Key)
{
    // The name is worked out before the append, so an exception leaves Lines unchanged.
    Lines.append(Key + u'=' + TallyvoxSourceTypeToString(SourceType));
}

// --- TTallyvoxSource ----------------------------------------------------------

void TTallyvoxSource::Assign(const TBasicProp &Value)
{
    // The base part is already copied when a value of another class raises EInvalidCast; the four
    // fields below are then untouched.
    TBasicProp::Assign(Value);
    const auto *Source = dynamic_cast<const TTallyvoxSource *>(&Value);
    if (!Source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    SourceType = Source->SourceType;
    SourceFolder = Source->SourceFolder;
    ProfileName = Source->ProfileName;
    Version = Source->Version;
}

QString TTallyvoxSource::GetCaption() const
{
    const TSourceTypeInfo *Info = FindInfo(SourceType);
    QString Result = Info ? Info->Caption(Version) : QString();
    if (!ProfileName.isEmpty())
        Result += QStringLiteral(" (") + ProfileName + u')';
    return Result;
}

// --- TTallyvoxSourceList ------------------------------------------------------

void TTallyvoxSourceList::Add(TTallyvoxSourceType AType, int AVersion, const QString &AFolder,
                              const QString &AProfileName)
{
    QString Folder = AFolder;
    // User folders skip the checks because they are added before the user has picked a folder.
    if (!IsUserFolderSource(AType)) {
        // The folder found on disk replaces the given spelling, so the comparison below and the
        // stored value both use the result of the lookup.
        Folder = TFileUtil::FindPathIgnoreCase(AFolder);
        if (!TFileUtil::FolderExists(Folder))
            return;
        // The first entry wins: when two profiles lead to the same folder, the list keeps the
        // version and profile name found first. The same folder under another kind is still added.
        for (const TTallyvoxSource *Source : *this)
            if (Source->SourceType == AType && Source->SourceFolder == Folder)
                return;
    }
    auto Source = std::make_unique<TTallyvoxSource>();
    Source->SourceType = AType;
    Source->Version = AVersion;
    Source->SourceFolder = Folder;
    Source->ProfileName = AProfileName;
    // The list takes over ownership; the pointers handed out by the lookups belong to it and must
    // not be deleted by callers.
    Base::Add(std::move(Source), false, -1);
}

TTallyvoxSource *TTallyvoxSourceList::GetByType(TTallyvoxSourceType SourceType) const
{
    // With several profiles or versions of one kind, this gives the one LoadSources found first.
    for (TTallyvoxSource *Source : *this)
        if (Source->SourceType == SourceType)
            return Source;
    return nullptr;
}

TTallyvoxSource *TTallyvoxSourceList::GetByTypeAndFolder(TTallyvoxSourceType SourceType,
                                                         const QString &SourceFolder) const
{
    for (TTallyvoxSource *Source : *this)
        if (Source->SourceType == SourceType && Source->SourceFolder == SourceFolder)
            return Source;
    TTallyvoxSource *Result = GetByType(SourceType);
    // A lookup with a side effect, in spite of const: asking for tsFolderHistory with "D:/Logs/"
    // while its entry has no folder yet writes "D:/Logs/" into that entry and returns it. For the
    // other kinds the caller may get a source whose folder differs from the one asked for.
    if (Result && IsUserFolderSource(SourceType))
        Result->SourceFolder = SourceFolder;
    return Result;
}

QString TTallyvoxSourceList::GetFolder(TTallyvoxSourceType SourceType) const
{
    const TTallyvoxSource *Source = GetByType(SourceType);
    return Source ? Source->SourceFolder : QString();
}

void TTallyvoxSourceList::SetFolder(TTallyvoxSourceType SourceType, const QString &Folder)
{
    // The folder is stored as given, without the existence and duplicate checks of Add.
    for (TTallyvoxSource *Source : *this)
        if (Source->SourceType == SourceType)
            Source->SourceFolder = Folder;
}

// Calls AddFor once for each usable profile, with the profile folder ending in a slash and the
// profile's caption, so the callback can append subfolder names directly.
void TTallyvoxSourceList::LoadProfileSources(
    const QString &AppName, const std::function<void(const QString &, const QString &)> &AddFor)
{
    TProfileList Profiles;
    const QString FileName = TFileUtil::FindPathIgnoreCase(GetProgramDataFolder(AppName) +
                                                           QStringLiteral("Profiles.ini"));
    try {
        if (TFileUtil::FileExists(FileName))
            Profiles.LoadFromFile(FileName, false);
    } catch (const Exception &E) {
        // An unreadable profile list is logged and ends the search for this program only; the
        // default profile is not tried, and LoadSources goes on with the next program.
        TDebug::Log(QStringLiteral("TTallyvoxSourceList.LoadSources: ") + FileName, E);
        return;
    }
    // The sibling program would create its default profile's folder; finding
    // archives must not plant folders of programs that are not installed, so
    // the default profile is only computed (and then skipped as missing).
    if (Profiles.IsEmpty())
        Profiles.Add(TProfileList::CreateNewProfile(AppName, false), false, -1);
    // A profile without a full folder would be looked for in the current folder.
    for (const TProfile *Profile : Profiles)
        if (TFileUtil::IsFullPath(Profile->Folder))
            AddFor(TFileUtil::AddSlash(Profile->Folder), Profile->GetCaption());
}

// Handles one possible location of the version 1 settings. BaseFolder must end in a slash, since
// file names are appended to it as they are.
void TTallyvoxSourceList::LoadPelmaro1(const QString &BaseFolder)
{
    // Without an install folder the names below would be taken relative to
    // the current folder.
    if (BaseFolder.isEmpty())
        return;
    const auto Ini = OpenSiblingIni(BaseFolder + QStringLiteral("Ini/DromelSet.ini"));
    if (!Ini)
        return;
    const QString Section = QStringLiteral("Pelmaro");
    // A relative folder in the settings is resolved against BaseFolder, not against the current
    // folder.
    const QString History = TFileUtil::GetFullPath(
        BaseFolder, Ini->StringRead(Section, QStringLiteral("HistoryEdit_Text"), QString()));
    const QString List = TFileUtil::GetFullPath(
        BaseFolder, Ini->StringRead(Section, QStringLiteral("ListEdit_Text"), QString()));
    // Version 1 has no profiles, hence the empty name. Folders that do not exist are dropped by
    // Add, so nothing is checked here.
    Add(TSourceType::tsPelmaroHistoryPlayed, 1, History + QStringLiteral("Files/"), QString());
    Add(TSourceType::tsPelmaroHistoryUnPlayed, 1, History + QStringLiteral("Unplayed/"), QString());
    Add(TSourceType::tsPelmaroPlayList, 1, List, QString());
}

void TTallyvoxSourceList::LoadAdrivane1()
{
    const QString InstallFolder = GetProgramInstallFolder(QStringLiteral("Adrivane"));
    if (InstallFolder.isEmpty())
        return;
    const QString IniFolder = InstallFolder + QStringLiteral("Ini/");
    const auto Ini = OpenSiblingIni(IniFolder + QStringLiteral("KelvaSet.ini"));
    if (!Ini)
        return;
    const QString Value =
        Ini->StringRead(QStringLiteral("Adrivane"), QStringLiteral("TimeTableDir_Text"), QString());
    // An unset value has to stop here, before it is resolved into a path that looks like a real
    // setting.
    if (Value.isEmpty())
        return;
    // Relative values start from the Ini folder here, whereas LoadPelmaro1 resolves them from the
    // folder above it.
    const QString Folder = TFileUtil::GetFullPath(IniFolder, Value);
    // A folder equal to the "Ini" folder is what an unset setting resolves to.
    if (TStringTypeHelper::SameText(TFileUtil::AddSlash(Folder), IniFolder))
        return;
    Add(TSourceType::tsAdrivanePlayList, 1, Folder, QString());
}

void TTallyvoxSourceList::LoadSources()
{
    // Nothing is cleared first, so a second call on the same list would append the two user
    // folders again.
    LoadProfileSources(QStringLiteral("Pelmaro 2"), [this](const QString &F, const QString &P) {
        Add(TSourceType::tsPelmaroHistoryPlayed, 2, F + QStringLiteral("History/Played"), P);
        Add(TSourceType::tsPelmaroHistoryUnPlayed, 2, F + QStringLiteral("History/Unplayed"), P);
        Add(TSourceType::tsPelmaroPlayList, 2, F + QStringLiteral("List"), P);
    });
    // Both possible places are tried; if their settings name the same folder, Add keeps it once.
    // The second path is never empty, so only the presence of a readable settings file decides
    // there.
    LoadPelmaro1(GetProgramInstallFolder(QStringLiteral("Pelmaro")));
    LoadPelmaro1(GetProgramDataFolder(QStringLiteral("Pelmaro")) + QStringLiteral("Data/"));
    LoadProfileSources(QStringLiteral("Adrivane 2"), [this](const QString &F, const QString &P) {
        Add(TSourceType::tsAdrivanePlayList, 2, F + QStringLiteral("TimeTable"), P);
    });
    LoadAdrivane1();
    // These two are added whatever is installed, so GetByTypeAndFolder has an entry to put the
    // user's folder into.
    Add(TSourceType::tsFolderHistory, 0, QString(), QString());
    Add(TSourceType::tsFolderPlaylist, 0, QString(), QString());
}
