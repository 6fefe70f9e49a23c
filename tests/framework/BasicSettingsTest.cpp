/*
 * Checks how TBasicSettings turns command-line switches, environment and language files into
 * folders, settings files and a locale, and what it leaves on disk. Most tests make a TTempHome,
 * write input files below it, build a settings object through Started() and then read its fields.
 * The end of the object's life is part of what is tested: its destructor saves, so blocks in
 * braces end the object before the files are read. Setting IsExitWithoutSaving switches that
 * saving off where a test is not about it. Working folder, environment and the language manager
 * belong to the whole process, so tests that change them set them anew or put them back.
 */
#include "common/TempHome.h"
#include "common/TestUtil.h"
#include "core/File_Functions.h"
#include "core/FormatSettings.h"
#include "framework/AutoStart_Functions.h"
#include "framework/Class_BasicSettings.h"
#include "framework/Language_Functions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

using testutil::ReadBytes;
using testutil::TTempHome;
using testutil::WriteBytes;

namespace {

// Becomes the name of the program-data folder, while the settings files take their name from the
// executable, "Tallyvox". The two differ so that a mix-up shows in the expected paths.
const QString Title = QStringLiteral("Tallyvox Pro");
// The saved files are expected to begin with these three bytes, so byte comparisons have to
// include them.
const QByteArray Bom = "\xEF\xBB\xBF";

// The constructor takes the switches and Initialize() works out the folders and loads the files.
// The caller owns the result and decides by its scope when the saving at the end takes place.
std::unique_ptr<TBasicSettings> Started(const QStringList &Args)
{
    auto Settings = std::make_unique<TBasicSettings>(Args);
    Settings->Initialize(Title);
    return Settings;
}

// The trailing slash matters: the folder fields are compared as plain text and file names are
// appended without a separator.
QString ExeFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
}

// A settings object whose language files are three small ones in a folder of
// the test's own.
class TLanguageSettings : public TBasicSettings
{
public:
    // The base constructor runs before FLanguageFolder is set and cannot reach the overrides
    // below. The folder therefore takes effect only through Initialize(), called on the finished
    // object.
    TLanguageSettings(const QStringList &Args, const QString &LanguageFolder)
        : TBasicSettings(Args), FLanguageFolder(LanguageFolder)
    {}
    // One entry for each InitLocaleFolders() call, in order, such as "RUS:start" or "ENG:user". It
    // shows both how often the locale was set and who caused it.
    QStringList LocaleChanges;

    void InitFolderLanguage() override { Folder_Language = FLanguageFolder; }
    void InitLocaleFolders(bool ChangeByUser) override
    {
        // The base goes first, so that the entry records Locale as it stands after the base class
        // has done its part.
        TBasicSettings::InitLocaleFolders(ChangeByUser);
        LocaleChanges << Locale + (ChangeByUser ? ":user" : ":start");
    }

private:
    QString FLanguageFolder;
};

// Folder must end in a slash, because the name is joined straight to it: "DEU" gives
// "TallyvoxDEU.lng". Each file has its own Greeting, so reading that one message tells which
// language is really loaded.
void WriteLanguageFiles(const QString &Folder)
{
    const struct
    {
        const char *Locale, *Name, *Greeting;
    } Languages[] = {
        {"DEU", "Deutsch", "Hallo"}, {"ENG", "English", "Hello"}, {"RUS", "Русский", "Привет"}};
    for (const auto &L : Languages)
        WriteBytes(Folder + "Tallyvox" + L.Locale + ".lng",
                   Bom + "[Language]\r\nLanguage=" + L.Name +
                       "\r\n\r\n[Messages]\r\nGreeting=" + L.Greeting + "\r\n");
}

// Writes the stored choice that a start looks for. The same form serves the program-data folder
// and the data folder.
void WriteLanguageChoice(const QString &Folder, const char *Locale)
{
    WriteBytes(Folder + "Language.ini", QByteArray("[Language]\r\nLanguage=") + Locale + "\r\n");
}

} // namespace

// Runs one table of switches and environment values through a full start and compares every
// derived path. The "/Data" switch moves only the data folder and what lies below it;
// Folder_AppData stays in the program-data folder.
TEST(BasicSettingsTest, FolderLayoutFollowsTheSwitchesAndTheEnvironment)
{
    TTempHome Home;
    const QString Absolute = Home.Path(QStringLiteral("absolute/data")) + QLatin1Char('/');
    const QString RelativeTarget = Home.Path(QStringLiteral("relative/data")) + QLatin1Char('/');
    // A relative "/Data" counts from the folder of the executable, not from the working folder, so
    // the path is computed from there and must lead back to RelativeTarget.
    const QString Relative = QDir(ExeFolder()).relativeFilePath(RelativeTarget);
    const QString Override = Home.Path(QStringLiteral("programdata"));
    const QString ProgramData = Home.SuiteData() + Title + QLatin1Char('/');

    struct Case
    {
        const char *Name;
        QStringList Args;
        // Empty means that the variable is removed for this case, not that it is set to an empty
        // text.
        QString ProgramDataVariable;
        QString Data;
        QString AppData;
    };
    const Case Cases[] = {
        {"no switches", {}, {}, ProgramData + "Data/", ProgramData},
        {"relative Data", {"/Data=" + Relative}, {}, RelativeTarget, ProgramData},
        {"absolute Data", {"/Data=" + Absolute}, {}, Absolute, ProgramData},
        {"program-data variable",
         {},
         Override,
         Override + "/" + Title + "/Data/",
         Override + "/" + Title + "/"},
    };
    // The variable is set or removed in every round, otherwise the value of one case would still
    // be there in the next.
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        if (C.ProgramDataVariable.isEmpty())
            Home.Unset("QUORVANE_PROGRAM_DATA");
        else
            Home.Set("QUORVANE_PROGRAM_DATA", C.ProgramDataVariable);
        // With the variable set to Override, the title is appended to it and "Data/" to that,
        // giving Override/Title/Data/. Without it the same two steps start from the suite's own
        // data folder.
        auto S = Started(C.Args);
        const QString Data = C.Data;
        EXPECT_EQ(S->Folder_Exe, ExeFolder());
        EXPECT_EQ(S->Folder_Language, ExeFolder() + "Language/");
        EXPECT_EQ(S->Folder_Data, Data);
        EXPECT_EQ(S->Folder_AppData, C.AppData);
        EXPECT_EQ(S->Folder_Ini, Data + "Ini/");
        EXPECT_EQ(S->Folder_Temp, Data + "Temp/");
        // No user name has been set, so the user's folder and files are the main ones.
        // SetUserName() is what separates them.
        EXPECT_EQ(S->Folder_User_Ini, Data + "Ini/");
        EXPECT_EQ(S->IniFile_Main_FileName, Data + "Ini/Tallyvox.ini");
        EXPECT_EQ(S->IniFile_User_FileName, Data + "Ini/Tallyvox.ini");
        EXPECT_EQ(S->IniColumns_Main_FileName, Data + "Ini/Tallyvox_Columns.ini");
        EXPECT_EQ(S->IniColumns_User_FileName, Data + "Ini/Tallyvox_Columns.ini");
        EXPECT_EQ(S->Ini_Version, Data + "Version.ini");
        // The locale depends on the language files found beside the test program, so the expected
        // path is built from the object's own Locale. The check below that it is not empty keeps
        // this from passing as a double slash.
        EXPECT_EQ(S->Folder_Locale, ExeFolder() + S->Locale + "/");
        EXPECT_EQ(S->Folder_Default_Ini, ExeFolder() + S->Locale + "/Default/Ini/");
        EXPECT_EQ(S->Ini_WhatsNew, ExeFolder() + S->Locale + "/WhatsNew.txt");
        // Without a user both pointers name the same object, so a value written through one is
        // seen through the other and the file is saved once.
        EXPECT_EQ(S->IniFile_User, S->IniFile_Main.get());
        EXPECT_EQ(S->IniColumns_User, S->IniColumns_Main.get());
        EXPECT_FALSE(S->Locale.isEmpty());
        EXPECT_EQ(S->Info_FullProgramName, Title);
        EXPECT_EQ(S->ExeFileNameNoExt, "Tallyvox");
    }
}

// A slash left in the name would make two nested folders, "A" and "B", instead of one.
TEST(BasicSettingsTest, ProgramNameIsMadeValidAsAFolderName)
{
    TTempHome Home;
    EXPECT_EQ(TBasicSettings::ProgramDataFolder("A/B"),
              Home.SuiteData() + TFileUtil::ValidateFileName("A/B") + "/");
    // Needed beside the comparison above, which would also hold if ValidateFileName() returned the
    // name unchanged.
    EXPECT_FALSE(TBasicSettings::ProgramDataFolder("A/B").contains("A/B"));
}

// The same data folder is started twice. At first only the settings file knows a version, 0.9.1;
// then "Version.ini" exists too and its 0.9.5 has to win.
TEST(BasicSettingsTest, VersionRecordFallsBackToTheMainSettingsFile)
{
    TTempHome Home;
    const QString Data = Home.Path("data/");
    WriteBytes(Data + "Ini/Tallyvox.ini", Bom + "[Settings]\r\nVersion=0.9.1\r\n");
    {
        auto S = Started({"/Data=" + Data});
        EXPECT_EQ(S->Info_Version_Saved_Application, "0.9.1");
        // The fallback covers the application version only; the data version stays empty without a
        // record.
        EXPECT_EQ(S->Info_Version_Saved_Data, "");
        // Keeps the end of this block from writing a "Version.ini" of its own, so the second start
        // reads just what the test puts there.
        S->IsExitWithoutSaving = true;
    }
    WriteBytes(Data + "Version.ini", Bom + "[Version]\r\nApplication=0.9.5\r\nData=7\r\n");
    auto S = Started({"/Data=" + Data});
    EXPECT_EQ(S->Info_Version_Saved_Application, "0.9.5");
    EXPECT_EQ(S->Info_Version_Saved_Data, "7");
}

// Leaving the block is the normal end of a run. The version record is written each time, a
// settings file only when something in it was changed.
TEST(BasicSettingsTest, NormalEndWritesTheVersionRecordAndChangedFilesOnly)
{
    TTempHome Home;
    const QString Data = Home.Path("data/");
    {
        auto S = Started({"/Data=" + Data});
        S->IniFile_Main->StringWrite("Settings", "Key", "Value");
    }
    // No "Data=" line is expected, since the saved data version was empty in this run.
    EXPECT_EQ(ReadBytes(Data + "Version.ini"),
              Bom + "[Version]\r\nApplication=" + TFileUtil::ExeVersion(true).toUtf8() + "\r\n");
    EXPECT_EQ(ReadBytes(Data + "Ini/Tallyvox.ini"), Bom + "[Settings]\r\nKey=Value\r\n");
    EXPECT_FALSE(QFileInfo::exists(Data + "Ini/Tallyvox_Columns.ini"));

    // A saved data version is kept.
    {
        // The second run changes no setting, only the data version, which must now appear after
        // the application version.
        auto S = Started({"/Data=" + Data});
        S->Info_Version_Saved_Data = "3";
    }
    EXPECT_EQ(ReadBytes(Data + "Version.ini"),
              Bom + "[Version]\r\nApplication=" + TFileUtil::ExeVersion(true).toUtf8() +
                  "\r\nData=3\r\n");
}

// The settings files hold the scrambled media-database password: only their
// owner may read them, after the first save and every later one, also when
// they were written before with wider rights.
TEST(BasicSettingsTest, SettingsFilesAreForTheirOwnerOnly)
{
    TTempHome Home;
    const QString Data = Home.Path("data/");
    const QString Main = Data + "Ini/Tallyvox.ini";
    const QString User = Data + "Ini/Anna/Tallyvox.ini";
    // The mask keeps Qt's four groups of rights: owner, user, group and others, one hexadecimal
    // digit each. Read and write for owner and user alone is 0x6600; a file readable by everyone
    // would show 0x6644.
    const auto Mode = [](const QString &Path) { return QFileInfo(Path).permissions() & 0x7777; };
    // On Unix Qt reports the rights of the current user beside those of the owner, so both pairs
    // have to be expected for a file the test itself owns.
    const auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadUser | QFileDevice::WriteUser;
    // The first round creates the files and the second rewrites them. The third changes no value,
    // so it shows that a save narrows the rights even when there is no new content.
    for (const char *Round : {"first", "changed", "unchanged"}) {
        SCOPED_TRACE(Round);
        {
            auto S = Started({"/Data=" + Data});
            S->SetUserName("Anna");
            if (QByteArray(Round) != "unchanged") {
                S->IniFile_Main->StringWrite("Settings", "Round", Round);
                S->IniFile_User->StringWrite("Settings", "Round", Round);
            }
            // Saved explicitly, so that the rights are checked while the object still lives and
            // not only after its destructor.
            S->SaveSettingsToFile();
            EXPECT_EQ(Mode(Main), OwnerOnly);
            EXPECT_EQ(Mode(User), OwnerOnly);
        }
        // Made readable for everyone in between, as an earlier version left them.
        for (const QString &Path : {Main, User})
            ASSERT_TRUE(QFile::setPermissions(Path, OwnerOnly | QFileDevice::ReadGroup |
                                                        QFileDevice::ReadOther));
    }
    // And once more at the end of a run.
    {
        // The files are readable for others again from the last round, and this time only the
        // destructor saves.
        auto S = Started({"/Data=" + Data});
        S->IniFile_Main->StringWrite("Settings", "Round", "last");
    }
    EXPECT_EQ(Mode(Main), OwnerOnly);
    EXPECT_EQ(ReadBytes(Main), Bom + "[Settings]\r\nRound=last\r\n");
}

// All four settings files get a change in memory and none may reach the disk, although the run
// ends through a restart request.
TEST(BasicSettingsTest, ExitWithoutSavingLeavesEveryFileByteIdentical)
{
    TTempHome Home;
    const QString Data = Home.Path("data/");
    // Written without a byte order mark, with bare line feeds and unsorted keys. A save writes the
    // mark and CRLF, so even a rewrite with the same values would be noticed.
    const QMap<QString, QByteArray> Files{
        {Data + "Version.ini", "[Version]\nApplication=0.1\n"},
        {Data + "Ini/Tallyvox.ini", "[Settings]\nb=1\na=2\n"},
        {Data + "Ini/Tallyvox_Columns.ini", "[List]\nCount=1\n"},
        {Data + "Ini/Anna/Tallyvox.ini", "[Window]\nLeft=1\n"},
        {Data + "Ini/Anna/Tallyvox_Columns.ini", "[List]\nCount=2\n"},
    };
    for (auto it = Files.begin(); it != Files.end(); ++it)
        WriteBytes(it.key(), it.value());
    {
        auto S = Started({"/Data=" + Data});
        // Separates the user's files from the main ones; the two assertions below make sure that
        // four different objects are changed.
        S->SetUserName("Anna");
        ASSERT_NE(S->IniFile_User, S->IniFile_Main.get());
        ASSERT_NE(S->IniColumns_User, S->IniColumns_Main.get());
        for (TIniFile32 *File :
             {S->IniFile_Main.get(), S->IniFile_User, S->IniColumns_Main.get(), S->IniColumns_User})
            File->StringWrite("Changed", "Key", "Value");
        // IsExitWithoutSaving is not set by the test here, so this call alone must keep the
        // changes from being written.
        S->RestartApplication(false, true);
        EXPECT_EQ(S->RestartMode, TRestartMode::rmApplication);
        EXPECT_EQ(S->RestartArguments(), QStringList({"/Data=" + Data, "/Restart"}));
        // The restart itself would start this test program again.
        S->RestartMode = TRestartMode::rmNone;
    }
    // Compared only after the block has ended, since the destructor is the last place where a file
    // could be written.
    for (auto it = Files.begin(); it != Files.end(); ++it)
        EXPECT_EQ(ReadBytes(it.key()), it.value()) << it.key().toStdString();
}

// The object is never initialized: the arguments follow from RestartMode and Folder_Data alone, so
// setting these two by hand is enough.
TEST(BasicSettingsTest, RestartArgumentsOfEachMode)
{
    TBasicSettings S{QStringList()};
    S.Folder_Data = "/srv/radio/data/";
    const struct
    {
        TRestartMode Mode;
        QStringList Args;
    } Cases[] = {
        {TRestartMode::rmNone, {}},
        {TRestartMode::rmClose, {}},
        {TRestartMode::rmApplication, {"/Data=/srv/radio/data/", "/Restart"}},
        {TRestartMode::rmProfiler, {"/Profile"}},
    };
    for (const auto &C : Cases) {
        S.RestartMode = C.Mode;
        EXPECT_EQ(S.RestartArguments(), C.Args) << int(C.Mode);
    }
    // The destructor acts on the mode, and the last case would leave one that starts a program.
    // The made-up data folder must not be written to either.
    S.RestartMode = TRestartMode::rmNone;
    S.IsExitWithoutSaving = true;
}

TEST(BasicSettingsTest, TempFolderIsDeletedAtStartAndNotCreatedAgain)
{
    TTempHome Home;
    const QString Data = Home.Path("data/");
    // The file lies one level down, so the folder goes away only if its content is deleted with
    // it.
    WriteBytes(Data + "Temp/sub/file.tmp", "x");
    auto S = Started({"/Data=" + Data});
    EXPECT_FALSE(QFileInfo::exists(Data + "Temp"));
    S->IsExitWithoutSaving = true;
}

// DeleteTemp() removes a whole tree, so a wrong data folder could cost foreign files. Each part
// places a file that would be lost and looks for it afterwards.
TEST(BasicSettingsTest, TempCleanupNeverReachesOutsideTheDataFolder)
{
    TTempHome Home;
    // The home folder given as the data folder keeps its "Temp".
    WriteBytes(Home.Path("home/Temp/keep.txt"), "home");
    {
        auto S = Started({"/Data=" + Home.Path("home")});
        S->IsExitWithoutSaving = true;
    }
    EXPECT_TRUE(QFileInfo::exists(Home.Path("home/Temp/keep.txt")));

    // The root as the data folder: nothing is attempted there. An empty data
    // folder would name the "Temp" of the working folder.
    WriteBytes(Home.Path("cwd/Temp/keep.txt"), "cwd");
    // The working folder belongs to the process; without putting it back, later tests would run
    // inside a folder of this one.
    const QString SavedCurrent = QDir::currentPath();
    // An assertion, because otherwise the relative "Temp/" below would mean the real working
    // folder of the test run.
    ASSERT_TRUE(QDir::setCurrent(Home.Path("cwd")));
    {
        TBasicSettings S{QStringList()};
        // Set by hand without Initialize(), so that DeleteTemp() meets exactly these values and
        // not folders made from a switch.
        S.Folder_Data = "/";
        S.Folder_Temp = "/Temp/";
        S.DeleteTemp();
        S.Folder_Data = "";
        S.Folder_Temp = "Temp/";
        S.DeleteTemp();
        S.IsExitWithoutSaving = true;
    }
    QDir::setCurrent(SavedCurrent);
    EXPECT_TRUE(QFileInfo::exists(Home.Path("cwd/Temp/keep.txt")));

    // A "Temp" that is a link: what it points to stays.
    const QString Data = Home.Path("data/");
    WriteBytes(Home.Path("elsewhere/precious.txt"), "keep");
    // The data folder has to exist before the link can be placed in it.
    QDir().mkpath(Data);
    ASSERT_TRUE(QFile::link(Home.Path("elsewhere"), Data + "Temp"));
    {
        auto S = Started({"/Data=" + Data});
        S->IsExitWithoutSaving = true;
    }
    EXPECT_EQ(ReadBytes(Home.Path("elsewhere/precious.txt")), "keep");
}

// The wait happens in the constructor, so the time is taken around an object that is built and
// freed without Initialize().
TEST(BasicSettingsTest, DelaySwitchWaitsOnlyForAPositiveNumber)
{
    QElapsedTimer Timer;
    Timer.start();
    {
        TBasicSettings S({"/Delay=300"});
    }
    EXPECT_GE(Timer.elapsed(), 300);

    // A text, a negative number and an empty value must all mean no wait.
    for (const char *Value : {"/Delay=abc", "/Delay=-500", "/Delay="}) {
        Timer.restart();
        {
            TBasicSettings S({QString::fromLatin1(Value)});
        }
        // The limit lies below the 300 ms used above but leaves a slow machine time to build the
        // object.
        EXPECT_LT(Timer.elapsed(), 250) << Value;
    }
}

// The date is passed in, so the result does not depend on the clock. For 2021 the text has to show
// 2023 and not 2021; for 2026 it shows 2026.
TEST(BasicSettingsTest, CopyrightNeverShowsAYearBeforeTheFirst)
{
    const auto EncodeDate = [](int Year, int Month, int Day) {
        TDateTime Result = 0;
        EXPECT_TRUE(TryEncodeDate(Year, Month, Day, Result));
        return Result;
    };
    EXPECT_TRUE(TBasicSettings::CopyrightText(EncodeDate(2021, 6, 1)).contains("2023"));
    EXPECT_FALSE(TBasicSettings::CopyrightText(EncodeDate(2021, 6, 1)).contains("2021"));
    EXPECT_TRUE(TBasicSettings::CopyrightText(EncodeDate(2026, 1, 2)).contains("2026"));
}

TEST(BasicSettingsTest, InfoLinesNameProgramVersionFileFolderAndSystem)
{
    TTempHome Home;
    auto S = Started({"/Data=" + Home.Path("data")});
    QStringList Info;
    S->Info_Fill(Info);
    // Stops the test when the number of lines is wrong, since the checks below read by index.
    ASSERT_EQ(Info.size(), 5);
    EXPECT_EQ(Info[0], "Info_Application=" + Title);
    EXPECT_TRUE(Info[1].startsWith("Info_ExeVersion= v." + S->Info_Version + " ("));
    // The version line has to end with a date in brackets, two digits each for day and month and
    // four for the year, as in "(05.03.2024)".
    EXPECT_TRUE(QRegularExpression(R"(\(\d\d\.\d\d\.\d{4}\)$)").match(Info[1]).hasMatch());
    EXPECT_EQ(Info[3], "Info_DataFolder=" + S->Folder_Data);
    EXPECT_TRUE(Info[4].startsWith("Info_OS="));
    S->IsExitWithoutSaving = true;
}

TEST(BasicSettingsTest, RemoveAutoStartDeletesOnlyThisProgramsEntriesAndEndsTheProgram)
{
    TTempHome Home;
    const QString Exe = QCoreApplication::applicationFilePath();
    const QString Other = Home.Path("bin/other-program");
    // Two entries for this executable with different arguments and one for another program: the
    // switch must remove the first two whatever their arguments are and leave the third.
    AutoStartUtil().AutoStart(Title, Exe, {}, false);
    AutoStartUtil().AutoStart(Title, Exe, "/Data=\"/srv/radio/\"", false);
    AutoStartUtil().AutoStart("Other", Other, {}, false);
    ASSERT_TRUE(AutoStartUtil().IsAutoStart(Title, Exe, {}));

    {
        // Building the object is enough; the switch is carried out in the constructor, before any
        // Initialize().
        TBasicSettings S(QStringList{"/RemoveAutoStart"});
        EXPECT_FALSE(AutoStartUtil().IsAutoStart(Title, Exe, {}));
        EXPECT_FALSE(AutoStartUtil().IsAutoStart(Title, Exe, "/Data=\"/srv/radio/\""));
        EXPECT_TRUE(AutoStartUtil().IsAutoStart("Other", Other, {}));
    }
    // The event loop ends as soon as it runs; the guard dies with the test.
    bool TimedOut = false;
    // Declared after TimedOut and therefore destroyed before it, so the timer cannot write to a
    // variable that is gone.
    QObject Scope;
    QTimer::singleShot(5000, &Scope, [&TimedOut] {
        TimedOut = true;
        QCoreApplication::exit(1);
    });
    // In Qt a quit requested before exec() has no effect, so the object must have queued its
    // request for the loop. If it did not, the timer ends the loop after five seconds and TimedOut
    // reports it.
    QCoreApplication::exec();
    EXPECT_FALSE(TimedOut);
}

// An entry is recognised by its arguments too, so the data folder must be written and looked up
// with the same quoting.
TEST(BasicSettingsTest, AutoStartEntryCarriesTheDataFolder)
{
    TTempHome Home;
    auto S = Started({"/Data=" + Home.Path("data")});
    S->IsExitWithoutSaving = true;
    EXPECT_FALSE(S->IsAutoStart());
    // The argument tells whether to remove: false creates the entry, true below deletes it.
    S->SetAutoStart(false);
    EXPECT_TRUE(S->IsAutoStart());
    EXPECT_TRUE(
        AutoStartUtil().IsAutoStart(Title, QCoreApplication::applicationFilePath(),
                                    "/Data=" + TAutoStartUtil::QuoteArgument(S->Folder_Data)));
    S->SetAutoStart(true);
    EXPECT_FALSE(S->IsAutoStart());
}

// Three starts with the same folders differ only in which "Language.ini" exists. The data folder's
// choice goes before that of the program-data folder, and without either the result is "RUS".
TEST(BasicSettingsTest, LocaleComesFromTheLanguageChoiceOfTheProgramDataAndDataFolders)
{
    TTempHome Home;
    const QString Languages = Home.Path("Language/");
    const QString ProgramData = Home.SuiteData() + Title + "/";
    const QString Data = Home.Path("data/");
    WriteLanguageFiles(Languages);

    struct Case
    {
        const char *Name;
        const char *ProgramDataChoice; // nullptr: no "Language.ini" there
        const char *DataChoice;
        const char *Locale;
        const char *Greeting;
    };
    const Case Cases[] = {
        {"no choice anywhere", nullptr, nullptr, "RUS", "Привет"},
        {"the user's choice", "ENG", nullptr, "ENG", "Hello"},
        {"the data folder's choice wins", "ENG", "DEU", "DEU", "Hallo"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Both choices are removed first, so that a case with nullptr does not find the file of
        // the round before.
        QFile::remove(ProgramData + "Language.ini");
        QFile::remove(Data + "Language.ini");
        if (C.ProgramDataChoice)
            WriteLanguageChoice(ProgramData, C.ProgramDataChoice);
        if (C.DataChoice)
            WriteLanguageChoice(Data, C.DataChoice);
        TLanguageSettings S({"/Data=" + Data}, Languages);
        S.Initialize(Title);
        S.IsExitWithoutSaving = true;
        EXPECT_EQ(S.Locale, C.Locale);
        // Exactly one entry: a start sets the locale folders once and does not count as a change
        // by the user.
        EXPECT_EQ(S.LocaleChanges, QStringList{QString(C.Locale) + ":start"});
        EXPECT_EQ(S.Folder_Locale, ExeFolder() + C.Locale + "/");
        // Stays the program-data folder even in the case where the choice is read from the data
        // folder.
        EXPECT_EQ(LanguageManager().DataFolder(), ProgramData);
        EXPECT_EQ(GetVar("Greeting"), C.Greeting);
        // Read before any language was loaded, the build word is the key.
        EXPECT_TRUE(S.Info_Version_Build.contains("(Build "));
    }
}

// The menu is declared outside the block because it has to outlive the settings object: the last
// pick is made when S is gone.
TEST(BasicSettingsTest, LanguagePickedInTheMenuMovesTheLocaleFoldersUntilTheObjectIsFreed)
{
    TTempHome Home;
    const QString Languages = Home.Path("Language/");
    WriteLanguageFiles(Languages);
    QMenu Menu;
    // Finds the item by the name given in the language file and triggers it as a click would. A
    // name that is not in the menu changes nothing, and the checks after it then fail.
    const auto Pick = [&Menu](const QString &Name) {
        for (QAction *Action : Menu.actions())
            if (Action->text() == Name)
                Action->trigger();
    };
    {
        TLanguageSettings S({"/Data=" + Home.Path("data")}, Languages);
        S.Initialize(Title);
        S.IsExitWithoutSaving = true;
        SetLanguageMenu(&Menu);
        Pick("English");
        EXPECT_EQ(S.Locale, "ENG");
        // The pick adds a second entry marked as the user's, and the locale folders below follow
        // it at once.
        EXPECT_EQ(S.LocaleChanges, (QStringList{"RUS:start", "ENG:user"}));
        EXPECT_EQ(S.Folder_Default_Ini, ExeFolder() + "ENG/Default/Ini/");
        EXPECT_EQ(S.Ini_WhatsNew, ExeFolder() + "ENG/WhatsNew.txt");
        EXPECT_EQ(TBasicSettings::HelpFile(), ExeFolder() + "ENG/Tallyvox.chm");
        // Read back from the file, in the program-data folder and not in "/Data", to show that the
        // pick is kept for the next start.
        EXPECT_EQ(TIniFile32::StringRead(S.Folder_AppData + "Language.ini", "Language", "Language",
                                         QString()),
                  "ENG");
    }
    // The manager outlives the settings object: a later pick reaches nothing freed.
    Pick("Deutsch");
    EXPECT_EQ(GetVar("Greeting"), "Hallo");
}
