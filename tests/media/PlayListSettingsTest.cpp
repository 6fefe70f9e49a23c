/*
 * Checks the playlist templates kept on disk for three uses, with one template for each of seven
 * play types, against real files in a temporary folder. The fixture points the shared media
 * settings at that folder before a test runs, and the list and its parts take their paths from
 * there, not from the folder argument passed to load or save. The tests fill, save, load, clear,
 * copy and delete templates, then compare headers or the files found on disk. Two helpers state
 * what a cleared list looks like and that lookup by use agrees with lookup by index.
 */
#include "media/Class_PlayListSettings.h"

#include "common/TestUtil.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

// ptNone is left out because asking for its template raises, as the last test shows. Seven types
// times three uses give the twenty-one files that a save writes.
constexpr TPlayType TemplateTypes[] = {
    TPlayType::ptFile, TPlayType::ptMusic,  TPlayType::ptProgram, TPlayType::ptAdvertise,
    TPlayType::ptNews, TPlayType::ptJingle, TPlayType::ptSource};

class PlayListSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FSettings.Folder_ListSettings = Folder();
        SetMediaSettings(&FSettings);
    }
    // The settings object is a member of the fixture, so the shared pointer has to be withdrawn
    // before the fixture is destroyed, or it would dangle.
    void TearDown() override { SetMediaSettings(nullptr); }

    // The trailing slash matters: tests append names such as "Default/Old.mpl" directly. SetUp
    // does not create the folder, so a test starts without it.
    QString Folder() const { return FDir.path() + "/Ini/ListSettings/"; }
    // Every file under the list-settings folder, relative to it, sorted.
    QStringList Files() const
    {
        QStringList Names;
        for (QDirIterator It(Folder(), QDir::Files, QDirIterator::Subdirectories); It.hasNext();)
            Names << QDir(Folder()).relativeFilePath(It.next());
        Names.sort();
        return Names;
    }

    QTemporaryDir FDir;
    TCommonSettingsMedia FSettings{QStringList()};
};

void ExpectCleared(const TPlayListSettingsList &List)
{
    for (int Use = 0; Use < PlayListSettingsTypeCount; ++Use)
        for (const TPlayType PlayType : TemplateTypes) {
            const TPlayList &Template =
                List.GetData(static_cast<TPlayListSettingsType>(Use)).GetData(PlayType);
            // A cleared template is a default header in all but one field: it still carries the
            // play type of its slot.
            TPlayListHeader Expected;
            Expected.PlayType = PlayType;
            EXPECT_EQ(Template.Header, Expected) << Use << " " << int(PlayType);
            EXPECT_TRUE(Template.Medias().IsEmpty());
        }
}

void ExpectThreeUsesInOrder(const TPlayListSettingsList &List)
{
    ASSERT_EQ(List.Count(), 3);
    for (int Use = 0; Use < 3; ++Use) {
        EXPECT_EQ(List.Items(Use)->SettingsType(), static_cast<TPlayListSettingsType>(Use));
        EXPECT_EQ(&List.GetData(static_cast<TPlayListSettingsType>(Use)), List.Items(Use));
    }
}

} // namespace

TEST_F(PlayListSettingsTest, TemplateFilesLiveInTheUseFolderUnderTheIniNameOfThePlayType)
{
    // The names cross over: ptAdvertise is stored as Jin.jpl, while ptJingle is stored as Hot.hpl.
    // If the two were swapped, files already saved would load into the wrong slot.
    const struct
    {
        TPlayListSettingsType Use;
        TPlayType PlayType;
        const char *File;
    } Rows[] = {
        {TPlayListSettingsType::pstDefault, TPlayType::ptMusic, "Default/Mus.mpl"},
        {TPlayListSettingsType::pstReserv, TPlayType::ptSource, "Reserve/Src.spl"},
        {TPlayListSettingsType::pstStart, TPlayType::ptAdvertise, "Start/Jin.jpl"},
        {TPlayListSettingsType::pstDefault, TPlayType::ptJingle, "Default/Hot.hpl"},
        {TPlayListSettingsType::pstStart, TPlayType::ptFile, "Start/File.fpl"},
    };
    const TPlayListSettingsList List;
    for (const auto &Row : Rows)
        EXPECT_EQ(List.GetData(Row.Use).IniFileName(Row.PlayType), Folder() + Row.File);
}

TEST_F(PlayListSettingsTest, AnEmptyFolderLoadsClearedTemplatesWithTheirPlayTypes)
{
    TPlayListSettingsList List;
    List.GetData(TPlayListSettingsType::pstReserv).GetData(TPlayType::ptNews).Header.Title = "x";
    List.Clear();
    ExpectThreeUsesInOrder(List);
    ExpectCleared(List);
    // Files that do not exist do not make the load fail; their slots are just left cleared.
    EXPECT_TRUE(List.LoadFromFolder("/ignored", true, true));
    ExpectThreeUsesInOrder(List);
    ExpectCleared(List);
}

TEST_F(PlayListSettingsTest, SavingTheListWritesTheTwentyOneTemplatesAndDeletesNothing)
{
    WriteBytes(Folder() + "Default/Old.mpl", "kept");
    WriteBytes(Folder() + "notes.txt", "kept");
    TPlayListSettingsList List;
    List.GetData(TPlayListSettingsType::pstDefault).GetData(TPlayType::ptMusic).Header.Title =
        "Music by default";
    TPlayList &Reserve =
        List.GetData(TPlayListSettingsType::pstReserv).GetData(TPlayType::ptSource);
    Reserve.Header.Title = "Reserve relay";
    Reserve.Header.IsReserve = true;
    List.SaveToFolder(FDir.path() + "/elsewhere");

    // Two files that were there before plus 3 x 7 templates make 23 names. Old.mpl shares the
    // music extension, so a save that swept its folder by extension would be caught.
    QStringList Expected{"Default/Old.mpl", "notes.txt"};
    for (const char *Use : {"Default", "Reserve", "Start"})
        for (const char *Name :
             {"File.fpl", "Mus.mpl", "Prg.ppl", "Jin.jpl", "News.npl", "Hot.hpl", "Src.spl"})
            Expected << QString("%1/%2").arg(Use, Name);
    Expected.sort();
    EXPECT_EQ(Files(), Expected);
    EXPECT_EQ(ReadBytes(Folder() + "Default/Old.mpl"), "kept");
    EXPECT_FALSE(QFileInfo::exists(FDir.path() + "/elsewhere"));

    TPlayListSettingsList Loaded;
    EXPECT_TRUE(Loaded.LoadFromFolder(QString(), false, false));
    for (int Use = 0; Use < 3; ++Use)
        for (const TPlayType PlayType : TemplateTypes) {
            const auto Type = static_cast<TPlayListSettingsType>(Use);
            EXPECT_EQ(Loaded.GetData(Type).GetData(PlayType).Header,
                      List.GetData(Type).GetData(PlayType).Header)
                << Use << " " << int(PlayType);
        }
}

TEST_F(PlayListSettingsTest, ADamagedTemplateFileLoadsAsAClearedTemplateOfItsSlot)
{
    WriteBytes(Folder() + "Default/Mus.mpl", QByteArray("\x01\x02 not a playlist\r\n=\r\n[", 22));
    WriteBytes(Folder() + "Start/News.npl",
               "[Header]\r\nListType=Mus\r\nDescription=News start\r\n");
    TPlayListSettingsList List;
    // Without a value set beforehand, a load that skipped the damaged file would look the same as
    // one that cleared the slot.
    List.GetData(TPlayListSettingsType::pstDefault).GetData(TPlayType::ptMusic).Header.Title =
        "before";
    EXPECT_TRUE(List.LoadFromFolder(QString(), false, false));
    TPlayListHeader Cleared;
    Cleared.PlayType = TPlayType::ptMusic;
    EXPECT_EQ(List.GetData(TPlayListSettingsType::pstDefault).GetData(TPlayType::ptMusic).Header,
              Cleared);
    const TPlayList &News =
        List.GetData(TPlayListSettingsType::pstStart).GetData(TPlayType::ptNews);
    EXPECT_EQ(News.Header.Title, "News start");
    // The file says ListType=Mus, but the slot decides the type; the title is still taken from the
    // file.
    EXPECT_EQ(News.Header.PlayType, TPlayType::ptNews);
}

TEST_F(PlayListSettingsTest, DeleteRemovesOnlyThatTemplatesFile)
{
    TPlayListSettings Start(TPlayListSettingsType::pstStart);
    Start.Save();
    Start.Delete(TPlayType::ptProgram);
    EXPECT_FALSE(QFileInfo::exists(Folder() + "Start/Prg.ppl"));
    // Save wrote the seven templates of this one use, so deleting one leaves six.
    EXPECT_EQ(Files().size(), 6);
}

TEST_F(PlayListSettingsTest, CopiesKeepTheirUseAndNamesOutsideTheEnumerationRaise)
{
    TPlayListSettings Reserve(TPlayListSettingsType::pstReserv);
    Reserve.GetData(TPlayType::ptJingle).Header.Title = "Jingles in reserve";
    const std::unique_ptr<TAbstractData> Copy = Reserve.Create();
    // Create returns the base type. The reference cast throws if the new object is of another
    // class, so the test cannot go on with a wrong one.
    auto &Settings = dynamic_cast<TPlayListSettings &>(*Copy);
    Settings.Assign(Reserve);
    EXPECT_EQ(Settings.SettingsType(), TPlayListSettingsType::pstReserv);
    EXPECT_EQ(Settings.GetData(TPlayType::ptJingle).Header.Title, "Jingles in reserve");

    const struct
    {
        const char *Name;
        std::function<void()> Call;
        const char *Message;
    } Rows[] = {
        {"use name", [] { TPlayListSettingsTypeHelper::ToString(TPlayListSettingsType(7)); },
         "No ToString for TPlayListSettingsType = 7"},
        {"template of no play type", [&] { Reserve.GetData(TPlayType::ptNone); },
         "No playlist template for TPlayType = 0"},
        {"template outside the play types", [&] { Reserve.GetData(TPlayType(9)); },
         "No playlist template for TPlayType = 9"},
    };
    for (const auto &Row : Rows) {
        SCOPED_TRACE(Row.Name);
        try {
            Row.Call();
            ADD_FAILURE() << "no error";
        } catch (const Exception &Error) {
            EXPECT_EQ(Error.Message(), Row.Message);
        }
    }
}
