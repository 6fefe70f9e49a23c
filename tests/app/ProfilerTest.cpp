// The profile manager's logic: what removing a profile may delete, the
// proposed folder of a new profile, starting a profile and its launcher.
#include "app/Form_Profiler.h"

#include "common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

// A home folder with the program-data folder in it, the running profile and
// a second, removable profile, all under a temporary folder.
class ProfilerTest : public ::testing::Test
{
protected:
    // The folder and everything in it goes when the test object is destroyed, so no test cleans up
    // after itself.
    QTemporaryDir Root;
    // Running lies in ProgramData and that in Home, while Spare lies outside Home. The removal
    // cases rest on this nesting.
    QString Home, ProgramData, Running, Spare;
    TProfileRemovalGuard Guard;

    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        Home = Root.filePath(QStringLiteral("home"));
        ProgramData = Home + QStringLiteral("/.local/share/Orvalis/Tallyvox Pro");
        Running = ProgramData + QStringLiteral("/Data");
        Spare = Root.filePath(QStringLiteral("profiles/Night Desk"));
        // Version.ini is what tells a profile's folder from any other; without it a removal
        // answers frNotProfile.
        for (const QString &Folder : {Running, Spare})
            WriteBytes(Folder + QStringLiteral("/Version.ini"), "[Version]\n");
        Guard = {Home, ProgramData, Running};
    }

    // Folder comes without its closing slash, which is added here. The raw pointer is taken before
    // the move, since the unique_ptr is empty afterwards; the list owns the profile from then on.
    TProfile *AddProfile(TProfileManagerSettings &Manager, const QString &ID, const QString &Folder)
    {
        auto Profile = std::make_unique<TProfile>();
        Profile->SetID(ID);
        Profile->Folder = Folder + QLatin1Char('/');
        TProfile *Result = Profile.get();
        Manager.Data_Profiles.Add(std::move(Profile));
        return Result;
    }
};

TEST_F(ProfilerTest, RemovalRefusesFoldersThatAreNoPlainProfile)
{
    // This folder exists, so its case turns on the missing Version.ini and not on a missing
    // folder.
    const QString NoVersion = Root.filePath(QStringLiteral("profiles/Empty"));
    ASSERT_TRUE(QDir().mkpath(NoVersion));
    // The link's own path does not resemble Home, so it has to be resolved to be recognised.
    const QString HomeLink = Root.filePath(QStringLiteral("link-to-home"));
    ASSERT_TRUE(QFile::link(Home, HomeLink));
    // With a Version.ini the root folder would pass for a profile, which leaves the home folder
    // inside it as the reason to refuse it.
    WriteBytes(Root.filePath(QStringLiteral("Version.ini")), "[Version]\n");

    // Parents count as much as the folders themselves: Root.path() contains Home and gives frHome,
    // Home/.local contains ProgramData and gives frProgramData. A closing slash changes nothing.
    const struct
    {
        QString Folder;
        TFolderRefusal Refusal;
    } Cases[] = {
        {QStringLiteral("/"), TFolderRefusal::frRoot},
        {QString(), TFolderRefusal::frRoot},
        {Home, TFolderRefusal::frHome},
        {Home + QLatin1Char('/'), TFolderRefusal::frHome},
        {HomeLink, TFolderRefusal::frHome},
        {Root.path(), TFolderRefusal::frHome},
        {Home + QStringLiteral("/.local"), TFolderRefusal::frProgramData},
        {ProgramData, TFolderRefusal::frProgramData},
        {Running, TFolderRefusal::frRunning},
        {Running + QStringLiteral("/Reports"), TFolderRefusal::frNotProfile},
        {NoVersion, TFolderRefusal::frNotProfile},
        {Spare + QLatin1Char('/'), TFolderRefusal::frNone},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(TProfileManagerSettings::FolderRefusal(Case.Folder, Guard), Case.Refusal)
            << Case.Folder.toStdString();
}

TEST_F(ProfilerTest, RemovingWithoutTheBoxLeavesTheFolders)
{
    TProfileManagerSettings Manager;
    AddProfile(Manager, QStringLiteral("Morning"), Running);
    AddProfile(Manager, QStringLiteral("Night Desk"), Spare);
    // Running is among the two and the guard would refuse it on disk, yet the answer is empty:
    // with false no folder is up for deletion, so none is reported as kept.
    EXPECT_TRUE(Manager.Remove_Profiles({0, 1}, false, Guard).isEmpty());
    EXPECT_EQ(Manager.Data_Profiles.Count(), 0);
    EXPECT_TRUE(QFileInfo::exists(Running + QStringLiteral("/Version.ini")));
    EXPECT_TRUE(QFileInfo::exists(Spare + QStringLiteral("/Version.ini")));
}

TEST_F(ProfilerTest, RemovingFromDiskDeletesOnlyAllowedFoldersAndNamesTheRest)
{
    TProfileManagerSettings Manager;
    AddProfile(Manager, QStringLiteral("Home"), Home);
    AddProfile(Manager, QStringLiteral("Keep"), QStringLiteral("/tmp/never-there-profile"));
    AddProfile(Manager, QStringLiteral("Night Desk"), Spare);
    // A file in a subfolder, so that removing Spare has to go down the whole tree.
    WriteBytes(Spare + QStringLiteral("/Reports/one.txt"), "x");
    WriteBytes(Home + QStringLiteral("/letter.txt"), "mine");

    // The numbers refer to the list as it stands before the call: 2 is Night Desk, 0 is Home.
    // Keep, at 1, must survive whichever of the two goes first.
    const QStringList Kept = Manager.Remove_Profiles({2, 0}, true, Guard);
    // The refused folder comes back as the profile stored it, closing slash included; its entry
    // leaves the list all the same.
    EXPECT_EQ(Kept, QStringList{Home + QLatin1Char('/')});
    EXPECT_FALSE(QFileInfo::exists(Spare));
    EXPECT_EQ(ReadBytes(Home + QStringLiteral("/letter.txt")), QByteArray("mine"));
    ASSERT_EQ(Manager.Data_Profiles.Count(), 1);
    EXPECT_EQ(Manager.Data_Profiles.Items(0)->ID(), QStringLiteral("Keep"));
}

TEST_F(ProfilerTest, StartUpMakesOnlyTheDefaultDataFolder)
{
    const QString AppData = Root.filePath(QStringLiteral("fresh")) + QLatin1Char('/');
    // A plain file in the place of a folder makes every mkpath below it fail, whatever the user's
    // rights.
    const QString Blocked = Root.filePath(QStringLiteral("blocked"));
    WriteBytes(Blocked, "a file where the folders would go");
    // Of the missing folders just the default one, "Data" below FolderAppData, is made. A missing
    // folder elsewhere gives dsMissing and stays missing, and the profile switch gives dsManager
    // even though the folder exists.
    const struct
    {
        bool ProfileSwitch;
        QString FolderData, FolderAppData;
        TDataFolderState State;
        bool ExistsAfter;
    } Cases[] = {
        {false, Running + QLatin1Char('/'), ProgramData + QLatin1Char('/'),
         TDataFolderState::dsReady, true},
        {true, Running + QLatin1Char('/'), ProgramData + QLatin1Char('/'),
         TDataFolderState::dsManager, true},
        // First start on a clean machine, the letter case of the path aside.
        {false, AppData + QStringLiteral("data/"), AppData, TDataFolderState::dsCreated, true},
        {false, Root.filePath(QStringLiteral("elsewhere/")), AppData, TDataFolderState::dsMissing,
         false},
        {false, Blocked + QStringLiteral("/Data/"), Blocked + QLatin1Char('/'),
         TDataFolderState::dsMissing, false},
    };
    for (const auto &Case : Cases) {
        EXPECT_EQ(TProfileManagerSettings::CheckDataFolder(Case.ProfileSwitch, Case.FolderData,
                                                           Case.FolderAppData),
                  Case.State)
            << Case.FolderData.toStdString();
        // Looked at after the call above, because that call is what may make the folder.
        EXPECT_EQ(QFileInfo(Case.FolderData).isDir(), Case.ExistsAfter)
            << Case.FolderData.toStdString();
    }
}

TEST_F(ProfilerTest, NewProfileFolderFollowsTheName)
{
    EXPECT_EQ(TProfileManagerSettings::AutoFolder(ProgramData + QLatin1Char('/'),
                                                  QStringLiteral("Night Desk")),
              ProgramData + QStringLiteral("/Night Desk/"));
}

TEST_F(ProfilerTest, StartHandsExactlyOneDataArgument)
{
    // A fake program that writes its arguments one per line.
    const QString Fake = Root.filePath(QStringLiteral("fake program"));
    const QString Out = Root.filePath(QStringLiteral("args.txt"));
    // The arguments go to a .tmp file that is then renamed, so the waiting loop below cannot find
    // a half-written args.txt.
    WriteBytes(Fake, QStringLiteral(
                         "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\n"
                         "mv '%1.tmp' '%1'\n")
                         .arg(Out)
                         .toUtf8());
    QFile::setPermissions(Fake,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A space, quotes and $HOME: a command line passed through a shell or split at spaces would
    // change this name.
    const QString Folder = Root.filePath(QStringLiteral("odd \"name\" $HOME/"));
    ASSERT_TRUE(ProfileLaunch::StartProfile(Fake, Folder));
    // The start does not wait for the program, so its output is awaited here for up to 500 times
    // 10 ms, five seconds.
    for (int I = 0; I < 500 && !QFileInfo::exists(Out); ++I)
        QThread::msleep(10);
    // The script prints a line for each argument, so a split folder or a second argument would
    // show as an extra line.
    EXPECT_EQ(ReadBytes(Out), (QStringLiteral("/Data=") + Folder + QLatin1Char('\n')).toUtf8());
}

// The Exec line of a launcher split back into arguments as a desktop
// environment does: the value's own escapes first, then the quoting.
QStringList ExecArguments(const QString &Exec)
{
    QString Value;
    for (qsizetype I = 0; I < Exec.size(); ++I)
        Value += (Exec[I] == u'\\' && I + 1 < Exec.size()) ? Exec[++I] : Exec[I];
    Value.replace(QStringLiteral("%%"), QStringLiteral("%"));
    QStringList Result;
    QString Current;
    // Started marks that an argument has begun, even an empty one written as "", so that several
    // spaces in a row do not yield empty arguments.
    bool Quoted = false, Started = false;
    for (qsizetype I = 0; I < Value.size(); ++I) {
        const QChar C = Value[I];
        // A backslash escapes within quotes only; outside them it is an ordinary character.
        if (Quoted && C == u'\\' && I + 1 < Value.size())
            Current += Value[++I];
        else if (C == u'"')
            Quoted = !Quoted, Started = true;
        else if (!Quoted && C == u' ') {
            if (Started)
                Result << Current;
            Current.clear();
            Started = false;
        } else
            Current += C, Started = true;
    }
    // The last argument has no space after it to close it.
    if (Started)
        Result << Current;
    return Result;
}

TEST_F(ProfilerTest, ShortcutStartsTheProgramOnTheFolder)
{
    const QString Desktop = Root.filePath(QStringLiteral("Desktop"));
    const QString Program = Root.filePath(QStringLiteral("bin/Tallyvox"));
    // Holds the characters that need care in an Exec line: space, percent, double quote, dollar,
    // backtick and a single backslash.
    const QString Folder = Root.filePath(QStringLiteral("Night Desk 100% \"$x\" `y` back\\slash/"));
    const QString Name = TProfileManagerSettings::ShortcutName(QStringLiteral("Night Desk"),
                                                               QStringLiteral("Tallyvox Pro"));
    EXPECT_EQ(Name, QStringLiteral("Night Desk - Tallyvox Pro"));
    ProfileLaunch::CreateShortcut(Program, Folder, Desktop, Name);

    const QString File = Desktop + QStringLiteral("/Night Desk - Tallyvox Pro.desktop");
    QString Exec;
    for (const QString &Line : QString::fromUtf8(ReadBytes(File)).split(u'\n'))
        if (Line.startsWith(QStringLiteral("Exec=")))
            Exec = Line.mid(5);
    // Exactly two arguments, the program and the folder, with the spaces in the folder's name
    // intact.
    EXPECT_EQ(ExecArguments(Exec), (QStringList{Program, QStringLiteral("/Data=") + Folder}));

    const QString Validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The checks above have run by now, so a machine without the validator loses just the check of
    // the file's format.
    if (Validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QProcess Validate;
    Validate.start(Validator, {File});
    // An exit code means something only once the process has ended, hence the ASSERT before it is
    // read.
    ASSERT_TRUE(Validate.waitForFinished(30000));
    EXPECT_EQ(Validate.exitCode(), 0) << Validate.readAll().toStdString();
}

} // namespace
