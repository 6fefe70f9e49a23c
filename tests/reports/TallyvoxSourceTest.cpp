/*
 * Tests the archive sources a report can read: their kinds and captions, the rules by which the
 * list accepts and finds folders, and the discovery of folders that sibling programs use.
 * Discovery runs against a temporary home in which the tests lay out install folders, data folders
 * and ini files, so these must be in place before LoadSources is called. The resulting list is
 * then compared entry by entry, order included. Several tests also take a listing of the whole
 * home before and after, to prove that discovery creates and changes nothing.
 */
#include "reports/Class_TallyvoxSource.h"

#include "common/TempHome.h"
#include "common/TestUtil.h"
#include "framework/LanguageTestUtil.h"
#include "framework/Language_Functions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

using testutil::TTempHome;
using testutil::WriteBytes;
using TType = TTallyvoxSourceType;

// Missing parent folders are made too. A failed ASSERT leaves just this helper, so the test that
// called it goes on.
void MakeFolder(const QString &Path)
{
    ASSERT_TRUE(QDir().mkpath(Path)) << Path.toStdString();
}

// A path as the sibling programs write it on Windows.
QByteArray Windows(const QString &Path)
{
    // The text is copied first because replace works in place.
    QString Text = Path;
    return Text.replace(u'/', u'\\').toUtf8();
}

// Every file and folder under Root, with its size, one a line, so that any
// change shows.
std::string Tree(const QString &Root)
{
    QStringList Entries;
    // Hidden and system entries are included, so a stray dot file would show as well. "." and ".."
    // are left out.
    QDirIterator It(Root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        It.next();
        Entries << It.filePath() + u' ' + QString::number(It.fileInfo().size());
    }
    // QDirIterator promises no order, so two listings can be compared only after sorting.
    Entries.sort();
    return Entries.join(u'\n').toStdString();
}

// What is checked of one source. The profile name has no field of its own, as it shows in the
// caption.
struct TExpected
{
    TType Type;
    int Version;
    QString Folder;
    QString Caption;
};

void ExpectSources(const TTallyvoxSourceList &List, const std::vector<TExpected> &Expected)
{
    // The counts must agree before the loop, since the index is used on both lists. Order counts
    // as well: the same sources in another order fail.
    ASSERT_EQ(List.Count(), static_cast<int>(Expected.size()));
    for (int i = 0; i < List.Count(); ++i) {
        SCOPED_TRACE(i);
        const TTallyvoxSource *Source = List.Items(i);
        EXPECT_EQ(Source->SourceType, Expected[i].Type);
        EXPECT_EQ(Source->Version, Expected[i].Version);
        // As std::string both sides appear as readable text in a failure message.
        EXPECT_EQ(Source->SourceFolder.toStdString(), Expected[i].Folder.toStdString());
        EXPECT_EQ(Source->GetCaption().toStdString(), Expected[i].Caption.toStdString());
    }
}

// Captions while no language is loaded: every key answers itself.
const QString Played = QStringLiteral(" [Config_History. PlayedFiles]");
const QString Unplayed = QStringLiteral(" [Config_History. UnPlayedFiles]");
const QString Lists = QStringLiteral(" [Config_PlayLists]");
const QString TimeTable = QStringLiteral(" [Config_TimeTable]");
// The sources for a folder the user picks have version 0, no folder at first and a caption without
// a program name.
const TExpected UserHistory{TType::tsFolderHistory, 0, QString(),
                            QStringLiteral("Column_Folder [Config_History]")};
const TExpected UserPlaylist{TType::tsFolderPlaylist, 0, QString(),
                             QStringLiteral("Column_Folder [Config_PlayLists/Config_TimeTable]")};

// A machine with every sibling program: Pelmaro 2 with two profiles (one
// without unplayed history), Pelmaro 1 found through its install folder and
// again through its data folder, Adrivane 2 with one profile and Adrivane 1.
class TSiblingPrograms
{
public:
    // Home has to stay the first member: Opt and Archive are built from it, and members are
    // initialised in the order of their declaration.
    TTempHome Home;
    const QString Opt = Home.Path("opt") + u'/';
    const QString Archive = Home.Path("archive") + u'/';

    TSiblingPrograms()
    {
        // Points the search for installed programs into the temporary home, away from the real
        // machine.
        Home.Set("QUORVANE_PROGRAM_FILES", Home.Path("opt"));
        // Pelmaro 2: profile folders named with Windows delimiters and in a
        // letter case other than the folders'.
        for (const char *Folder : {"Morning/History/Played", "Morning/History/Unplayed",
                                   "Morning/List", "Evening/history/played", "Evening/List"})
            MakeFolder(Archive + Folder);
        // The two profiles differ on purpose: Morning is written without a delimiter at its end,
        // Evening with one and in capitals, while the folder on disk is "Evening".
        WriteBytes(Home.SuiteData() + "Pelmaro 2/Profiles.ini",
                   "[Profiles]\r\nID=Morning\r\nFolder=" + Windows(Archive + "Morning") +
                       "\r\nDefault=True\r\n\r\nID=Evening\r\nFolder=" +
                       Windows(Archive + "EVENING\\") + "\r\n");
        // Pelmaro 1: relative to the install folder, and the same folders
        // named absolutely, in other letters, from the data folder.
        MakeFolder(Opt + "Pelmaro/History/Files");
        MakeFolder(Opt + "Pelmaro/History/Unplayed");
        MakeFolder(Opt + "Pelmaro/Lists");
        // "History\" is relative here and counts from the install folder, which makes it
        // Pelmaro/History/ below Opt.
        WriteBytes(Opt + "Pelmaro/Ini/DromelSet.ini",
                   "[Pelmaro]\r\nHistoryEdit_Text=History\\\r\nListEdit_Text=Lists\\\r\n");
        // This second settings file leads to the same folders. After the lookup ignoring case the
        // paths are equal to those found before, so the list should hold them once.
        WriteBytes(Home.SuiteData() + "Pelmaro/Data/ini/dromelset.ini",
                   "[Pelmaro]\r\nHistoryEdit_Text=" + Windows(Opt + "PELMARO/history/") +
                       "\r\nListEdit_Text=" + Windows(Opt + "Pelmaro/Lists/") + "\r\n");
        // Adrivane 2 and 1.
        MakeFolder(Archive + "Studio/TimeTable");
        WriteBytes(Home.SuiteData() + "Adrivane 2/Profiles.ini",
                   "[Profiles]\r\nID=Studio\r\nFolder=" + Windows(Archive + "Studio/") + "\r\n");
        MakeFolder(Opt + "Adrivane/TimeTable");
        // This path counts from the folder of the settings file: Adrivane/Ini plus "..\TimeTable\"
        // gives Adrivane/TimeTable.
        WriteKelvaSet("..\\TimeTable\\");
    }

    // Kept apart from the constructor so that a test can point the timetable elsewhere later. The
    // value is written as it is, so callers supply the backslashes themselves.
    void WriteKelvaSet(const QByteArray &TimeTableDir)
    {
        WriteBytes(Opt + "Adrivane/Ini/KelvaSet.ini",
                   "[Adrivane]\r\nTimeTableDir_Text=" + TimeTableDir + "\r\n");
    }
};

} // namespace

TEST(TallyvoxSourceTest, KindsAndTheirStoredNames)
{
    // In these rows a kind is either a history or a playlist, and the last two are the user's own
    // folders. Ordinals and names are both pinned, since the names are what settings files store.
    const struct
    {
        TType Type;
        int Ordinal;
        const char *IniName;
        bool UserFolder, History, Playlist;
    } Rows[] = {
        {TType::tsPelmaroHistoryPlayed, 0, "PelmaroHistoryPlayed", false, true, false},
        {TType::tsPelmaroHistoryUnPlayed, 1, "PelmaroHistoryUnPlayed", false, true, false},
        {TType::tsPelmaroPlayList, 2, "PelmaroPlayList", false, false, true},
        {TType::tsAdrivanePlayList, 3, "AdrivanePlayList", false, false, true},
        {TType::tsFolderHistory, 4, "FolderHistory", true, true, false},
        {TType::tsFolderPlaylist, 5, "FolderPlaylist", true, false, true},
    };
    for (const auto &Row : Rows) {
        SCOPED_TRACE(Row.IniName);
        EXPECT_EQ(static_cast<int>(Row.Type), Row.Ordinal);
        EXPECT_EQ(TallyvoxSourceTypeToString(Row.Type), Row.IniName);
        // The lower-case name must be recognised too, because reading ignores letter case.
        EXPECT_EQ(TallyvoxSourceTypeFromString(QString::fromLatin1(Row.IniName).toLower()),
                  Row.Type);
        EXPECT_EQ(IsUserFolderSource(Row.Type), Row.UserFolder);
        EXPECT_EQ(IsHistorySource(Row.Type), Row.History);
        EXPECT_EQ(IsPlaylistSource(Row.Type), Row.Playlist);
        QStringList Lines;
        WriteTallyvoxSourceType(Row.Type, Lines, "SourceType");
        EXPECT_EQ(Lines, QStringList{"SourceType=" + QString::fromLatin1(Row.IniName)});
    }
    // "4" is not taken as an ordinal and the beginning of a name is not enough: what is not a full
    // name falls back to the first kind.
    for (const char *Unknown : {"", "Folder", "4", "PelmaroHistory"})
        EXPECT_EQ(TallyvoxSourceTypeFromString(Unknown), TType::tsPelmaroHistoryPlayed) << Unknown;

    TType Type = TType::tsFolderPlaylist;
    // The two keys share their first letters, but the whole key has to match. Otherwise the answer
    // is false and Type keeps its value.
    EXPECT_FALSE(ReadTallyvoxSourceType(Type, "SourceType", "SourceFolder", "FolderHistory"));
    EXPECT_EQ(Type, TType::tsFolderPlaylist);
    EXPECT_TRUE(ReadTallyvoxSourceType(Type, "SourceType", "SOURCETYPE", "folderhistory"));
    EXPECT_EQ(Type, TType::tsFolderHistory);

    try {
        TallyvoxSourceTypeToString(static_cast<TType>(6));
        ADD_FAILURE() << "no exception";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), "No ToString for TTallyvoxSourceType = 6");
    }
}

TEST(TallyvoxSourceTest, Captions)
{
    // One object runs through the kinds, so version and profile have to be set or cleared whenever
    // the next caption needs it.
    TTallyvoxSource Source;
    Source.SourceType = TType::tsPelmaroHistoryPlayed;
    Source.Version = 2;
    Source.ProfileName = QStringLiteral("Morning");
    // The parts are program, version, kind in brackets and profile in parentheses. With an empty
    // profile name the parentheses disappear, as the next caption shows.
    EXPECT_EQ(Source.GetCaption(), "Pelmaro v.2 [Config_History. PlayedFiles] (Morning)");
    Source.SourceType = TType::tsPelmaroHistoryUnPlayed;
    Source.Version = 1;
    Source.ProfileName.clear();
    EXPECT_EQ(Source.GetCaption(), "Pelmaro v.1 [Config_History. UnPlayedFiles]");
    Source.SourceType = TType::tsPelmaroPlayList;
    EXPECT_EQ(Source.GetCaption(), "Pelmaro v.1 [Config_PlayLists]");
    Source.SourceType = TType::tsAdrivanePlayList;
    Source.Version = 2;
    Source.ProfileName = QStringLiteral("Studio");
    EXPECT_EQ(Source.GetCaption(), "Adrivane v.2 [Config_TimeTable] (Studio)");
    Source.SourceType = TType::tsFolderHistory;
    Source.Version = 0;
    Source.ProfileName.clear();
    // A user folder has no program and no version, so the caption starts with the word for a
    // folder.
    EXPECT_EQ(Source.GetCaption(), "Column_Folder [Config_History]");
    Source.SourceType = TType::tsFolderPlaylist;
    EXPECT_EQ(Source.GetCaption(), "Column_Folder [Config_PlayLists/Config_TimeTable]");

    // A copy keeps every field.
    const std::unique_ptr<TBasicProp> Copy = Source.Clone();
    // The copy is a pointer to the base type, so it is compared through its caption.
    EXPECT_EQ(Copy->GetCaption(), Source.GetCaption());
}

TEST(TallyvoxSourceTest, CaptionsInTheUsersLanguage)
{
    const struct
    {
        const char *Locale;
        QString History, Playlist;
    } Languages[] = {
        {"ENG", "Pelmaro v.2 [History. Played files] (Morning)", "Folder [Playlists/Timetable]"},
        {"RUS", "Pelmaro v.2 [История. Проигранные файлы] (Morning)",
         "Папка [Плей-листы/Расписание]"},
    };
    // Every key of the kinds' captions, the settings' columns and types.
    const char *Keys[] = {"Config_History",        "PlayedFiles",          "UnPlayedFiles",
                          "Config_PlayLists",      "Config_TimeTable",     "Column_Folder",
                          "Column_Number",         "Column_Title",         "Column_Type",
                          "Column_File_StartTime", "Column_File_StopTime", "TallyvoxSettings",
                          "ReportType.List",       "ReportType.Statistic"};
    for (const auto &Language : Languages) {
        SCOPED_TRACE(Language.Locale);
        QTemporaryDir Data;
        // Each round has its own folder, so the choice of one language cannot reach the next. It
        // must be written before InitLanguage.
        langtest::TLanguageFolder::WriteChoice(Data.path(), Language.Locale);
        TLanguageManager Manager;
        Manager.SetArguments({});
        Manager.InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                             "Tallyvox", Data.path(), nullptr);
        // Stops here if another language was loaded, as the comparisons below would then fail for
        // a misleading reason.
        ASSERT_EQ(Manager.Locale(), Language.Locale);
        // The default text comes back only for a key the language files lack.
        for (const char *Key : Keys)
            EXPECT_NE(Manager.GetVarDefault(Key, "(absent)"), "(absent)") << Key;

        // SourceType is left alone at first: a new source is of the played history kind, as the
        // expected caption shows.
        TTallyvoxSource Source;
        Source.Version = 2;
        Source.ProfileName = QStringLiteral("Morning");
        EXPECT_EQ(Source.GetCaption(), Language.History);
        Source.SourceType = TType::tsFolderPlaylist;
        Source.Version = 0;
        Source.ProfileName.clear();
        EXPECT_EQ(Source.GetCaption(), Language.Playlist);
    }
}

TEST(TallyvoxSourceTest, AddKeepsOnlyExistingNewSiblingFoldersAndEveryUserFolder)
{
    TTempHome Home;
    const QString Root = Home.Path("a") + u'/';
    MakeFolder(Root + "Played");
    MakeFolder(Root + "List");

    // Of the eleven calls seven leave an entry. A source of a sibling program needs an existing
    // folder and must not repeat the kind and folder of an entry already there. User folders skip
    // both tests, so they may be empty, missing or doubled.
    TTallyvoxSourceList List;
    List.Add(TType::tsPelmaroHistoryPlayed, 2, Root + "Played", "P");
    List.Add(TType::tsPelmaroHistoryPlayed, 2, Root + "Played", "Q"); // the same folder again
    List.Add(TType::tsPelmaroHistoryPlayed, 1, Root + "Missing", "");
    List.Add(TType::tsPelmaroHistoryUnPlayed, 2, Root + "Played", "P"); // another kind
    // The entry stores the path as it is spelt on disk, "List". That is why "list" counts as a
    // repeat on the next line, while "List/" differs by its last character and is kept.
    List.Add(TType::tsPelmaroPlayList, 2, Root + "LIST", "P");          // looked up ignoring case
    List.Add(TType::tsPelmaroPlayList, 2, Root + "list", "P");          // and then a repeat
    List.Add(TType::tsPelmaroPlayList, 2, Root + "List/", "P"); // another text of the folder
    // An empty path is no folder for a sibling program, so this call adds nothing.
    List.Add(TType::tsAdrivanePlayList, 1, QString(), "");
    List.Add(TType::tsFolderHistory, 0, QString(), "");
    List.Add(TType::tsFolderHistory, 0, QString(), "");
    List.Add(TType::tsFolderPlaylist, 0, Root + "Missing", "");
    ExpectSources(
        List,
        {
            {TType::tsPelmaroHistoryPlayed, 2, Root + "Played", "Pelmaro v.2" + Played + " (P)"},
            {TType::tsPelmaroHistoryUnPlayed, 2, Root + "Played",
             "Pelmaro v.2" + Unplayed + " (P)"},
            {TType::tsPelmaroPlayList, 2, Root + "List", "Pelmaro v.2" + Lists + " (P)"},
            {TType::tsPelmaroPlayList, 2, Root + "List/", "Pelmaro v.2" + Lists + " (P)"},
            UserHistory,
            UserHistory,
            {TType::tsFolderPlaylist, 0, Root + "Missing", UserPlaylist.Caption},
        });
}

TEST(TallyvoxSourceTest, FindingAndSettingFolders)
{
    TTempHome Home;
    const QString Root = Home.Path("a") + u'/';
    MakeFolder(Root + "One");
    MakeFolder(Root + "Two");
    // Two sources share the first kind, so the test can tell a search by folder from one that
    // takes the first match.
    TTallyvoxSourceList List;
    List.Add(TType::tsPelmaroHistoryPlayed, 2, Root + "One", "P");
    List.Add(TType::tsPelmaroHistoryPlayed, 2, Root + "Two", "Q");
    List.Add(TType::tsFolderHistory, 0, QString(), "");
    List.Add(TType::tsFolderPlaylist, 0, QString(), "");

    // A user folder answers its one source, which now holds the folder.
    TTallyvoxSource *User = List.GetByTypeAndFolder(TType::tsFolderHistory, "/srv/logs");
    ASSERT_EQ(User, List.Items(2));
    EXPECT_EQ(User->SourceFolder, "/srv/logs");
    // A second folder replaces the first in the same object; no further source is added. Callers
    // must expect this lookup to change the list.
    EXPECT_EQ(List.GetByTypeAndFolder(TType::tsFolderHistory, "/srv/other"), User);
    EXPECT_EQ(User->SourceFolder, "/srv/other");
    EXPECT_EQ(List.GetFolder(TType::tsFolderHistory), "/srv/other");
    EXPECT_EQ(List.Items(3)->SourceFolder, "") << "the other user folder is untouched";

    // A sibling program's source is found by its folder; failing that the
    // first of its kind answers and keeps its own folder.
    EXPECT_EQ(List.GetByTypeAndFolder(TType::tsPelmaroHistoryPlayed, Root + "Two"), List.Items(1));
    EXPECT_EQ(List.GetByTypeAndFolder(TType::tsPelmaroHistoryPlayed, "/srv/gone"), List.Items(0));
    EXPECT_EQ(List.Items(0)->SourceFolder, Root + "One");
    // The folder is in the list, but under another kind, so it does not count. With no source of
    // the kind at all the answer is nullptr, which callers have to check.
    EXPECT_EQ(List.GetByTypeAndFolder(TType::tsAdrivanePlayList, Root + "One"), nullptr);
    EXPECT_EQ(List.GetByType(TType::tsPelmaroPlayList), nullptr);
    // A kind without a source gives an empty text instead of an error.
    EXPECT_EQ(List.GetFolder(TType::tsPelmaroPlayList), "");
    EXPECT_EQ(List.GetFolder(TType::tsPelmaroHistoryPlayed), Root + "One");

    // SetFolder changes both sources of the kind, whereas GetFolder answers the first. The new
    // path is stored as given.
    List.SetFolder(TType::tsPelmaroHistoryPlayed, "/x");
    EXPECT_EQ(List.Items(0)->SourceFolder, "/x");
    EXPECT_EQ(List.Items(1)->SourceFolder, "/x");
    EXPECT_EQ(List.Items(2)->SourceFolder, "/srv/other");
}

TEST(TallyvoxSourceTest, DiscoveryFindsTheSiblingProgramsArchivesInOrder)
{
    TSiblingPrograms Machine;
    const QString Opt = Machine.Opt;
    const QString Archive = Machine.Archive;
    // Taken once the machine is complete, so any later difference comes from discovery.
    const std::string Before = Tree(Machine.Home.Path(""));

    TTallyvoxSourceList List;
    // Pelmaro comes before Adrivane, version 2 before version 1, and the two user folders close
    // the list. Evening has no unplayed folder and so gives two entries where Morning gives three.
    List.LoadSources();
    // The profile list answers its profiles sorted by name.
    const std::vector<TExpected> Expected{
        {TType::tsPelmaroHistoryPlayed, 2, Archive + "Evening/history/played",
         "Pelmaro v.2" + Played + " (Evening)"},
        {TType::tsPelmaroPlayList, 2, Archive + "Evening/List",
         "Pelmaro v.2" + Lists + " (Evening)"},
        {TType::tsPelmaroHistoryPlayed, 2, Archive + "Morning/History/Played",
         "Pelmaro v.2" + Played + " (Morning)"},
        {TType::tsPelmaroHistoryUnPlayed, 2, Archive + "Morning/History/Unplayed",
         "Pelmaro v.2" + Unplayed + " (Morning)"},
        {TType::tsPelmaroPlayList, 2, Archive + "Morning/List",
         "Pelmaro v.2" + Lists + " (Morning)"},
        {TType::tsPelmaroHistoryPlayed, 1, Opt + "Pelmaro/History/Files/", "Pelmaro v.1" + Played},
        {TType::tsPelmaroHistoryUnPlayed, 1, Opt + "Pelmaro/History/Unplayed/",
         "Pelmaro v.1" + Unplayed},
        {TType::tsPelmaroPlayList, 1, Opt + "Pelmaro/Lists/", "Pelmaro v.1" + Lists},
        {TType::tsAdrivanePlayList, 2, Archive + "Studio/TimeTable",
         "Adrivane v.2" + TimeTable + " (Studio)"},
        {TType::tsAdrivanePlayList, 1, Opt + "Adrivane/TimeTable/", "Adrivane v.1" + TimeTable},
        UserHistory,
        UserPlaylist,
    };
    ExpectSources(List, Expected);
    EXPECT_EQ(Tree(Machine.Home.Path("")), Before) << "discovery only reads";

    // Adrivane 1's timetable set to its own settings folder is no archive.
    Machine.WriteKelvaSet("..\\Ini");
    TTallyvoxSourceList Again;
    Again.LoadSources();
    std::vector<TExpected> WithoutAdrivane1 = Expected;
    // Index 9 is the Adrivane 1 entry: five of Pelmaro 2, three of Pelmaro 1 and one of Adrivane 2
    // stand before it.
    WithoutAdrivane1.erase(WithoutAdrivane1.begin() + 9);
    ExpectSources(Again, WithoutAdrivane1);
}

TEST(TallyvoxSourceTest, AMachineWithoutSiblingProgramsGivesTheTwoUserFoldersAndCreatesNothing)
{
    TTempHome Home;
    // The folder is named but not made, as on a machine where nothing is installed.
    Home.Set("QUORVANE_PROGRAM_FILES", Home.Path("opt"));
    const std::string Before = Tree(Home.Path(""));
    TTallyvoxSourceList List;
    List.LoadSources();
    // The user folders are offered even when nothing is found, so the list is not empty after
    // loading.
    ExpectSources(List, {UserHistory, UserPlaylist});
    for (const TTallyvoxSource *Source : List)
        EXPECT_TRUE(Source->GetCaption().startsWith("Column_Folder"));
    EXPECT_EQ(Tree(Home.Path("")), Before);

    // Empty profile lists: the default profiles are only computed.
    WriteBytes(Home.SuiteData() + "Pelmaro 2/Profiles.ini", "");
    WriteBytes(Home.SuiteData() + "Adrivane 2/Profiles.ini", "[Profiles]\r\n");
    // A new listing is needed because the test itself has just added two files.
    const std::string WithEmptyLists = Tree(Home.Path(""));
    TTallyvoxSourceList Empty;
    Empty.LoadSources();
    ExpectSources(Empty, {UserHistory, UserPlaylist});
    EXPECT_EQ(Tree(Home.Path("")), WithEmptyLists);
    // Working out the default profile gives a path below Data, but asking for it must not make the
    // folder.
    EXPECT_FALSE(QFileInfo::exists(Home.SuiteData() + "Pelmaro 2/Data"));
    EXPECT_FALSE(QFileInfo::exists(Home.SuiteData() + "Adrivane 2/Data"));

    // The default profile's folder, once the sibling program made it, is read.
    MakeFolder(Home.SuiteData() + "Pelmaro 2/Data/History/Played");
    TTallyvoxSourceList Default;
    Default.LoadSources();
    ExpectSources(Default, {{TType::tsPelmaroHistoryPlayed, 2,
                             Home.SuiteData() + "Pelmaro 2/Data/History/Played",
                             "Pelmaro v.2" + Played + " (Profile)"},
                            UserHistory,
                            UserPlaylist});
}

TEST(TallyvoxSourceTest, UnreadableSiblingSettingsLeaveTheirSourcesOut)
{
    TSiblingPrograms Machine;
    const QString Data = Machine.Home.SuiteData();
    // Folders in the place of the settings files, and a settings file without
    // a single line.
    QFile::remove(Data + "Pelmaro 2/Profiles.ini");
    // The file had to be removed first, as a folder cannot take a name already in use. Opening
    // this path as a settings file then fails.
    MakeFolder(Data + "Pelmaro 2/Profiles.ini");
    QFile::remove(Machine.Opt + "Pelmaro/Ini/DromelSet.ini");
    MakeFolder(Machine.Opt + "Pelmaro/Ini/DromelSet.ini");
    WriteBytes(Data + "Pelmaro/Data/ini/dromelset.ini", "");
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    WriteBytes(Machine.Opt + "Adrivane/Ini/KelvaSet.ini", QByteArray("\xff\xfe\x00\x01", 4));
    // The install folder itself would hold unplayed history for an empty value.
    MakeFolder(Machine.Opt + "Pelmaro/Unplayed");

    TTallyvoxSourceList List;
    List.LoadSources();
    // Adrivane 2 keeps its source: its profile list was left intact, and one unreadable program
    // must not stop the search for the others.
    ExpectSources(List, {{TType::tsAdrivanePlayList, 2, Machine.Archive + "Studio/TimeTable",
                          "Adrivane v.2" + TimeTable + " (Studio)"},
                         UserHistory,
                         UserPlaylist});
}

TEST(TallyvoxSourceTest, NothingIsReadFromTheCurrentFolder)
{
    // No install folder, and profiles without a full folder.
    TTempHome Home;
    Home.Set("QUORVANE_PROGRAM_FILES", Home.Path("opt"));
    // Work is laid out as a trap: it holds what would be found if an empty or relative path were
    // resolved against the current folder.
    const QString Work = Home.Path("work") + u'/';
    // Bare has no folder at all and Relative has one that does not start at a root. They would
    // lead to History/Played and Rel/History/Played below Work.
    WriteBytes(Home.SuiteData() + "Pelmaro 2/Profiles.ini",
               "[Profiles]\r\nID=Bare\r\n\r\nID=Relative\r\nFolder=Rel\\\r\n");
    MakeFolder(Work + "History/Played");
    MakeFolder(Work + "Rel/History/Played");
    MakeFolder(Work + "History/Files");
    MakeFolder(Work + "TimeTable");
    // These two files would be read if an install folder that was not found were treated as an
    // empty path.
    WriteBytes(Work + "Ini/DromelSet.ini", "[Pelmaro]\r\nHistoryEdit_Text=History\\\r\n");
    WriteBytes(Work + "Ini/KelvaSet.ini", "[Adrivane]\r\nTimeTableDir_Text=..\\TimeTable\\\r\n");
    // The current folder belongs to the whole process, so it is remembered here and put back right
    // after loading, before a comparison can end the test early.
    const QString Current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Work));
    TTallyvoxSourceList List;
    List.LoadSources();
    QDir::setCurrent(Current);
    ExpectSources(List, {UserHistory, UserPlaylist});
}
