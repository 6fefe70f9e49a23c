// The program's start and stop: the headless backup run in this process,
// and the program itself stopped by the system and started by cron.
#include "app/Class_Data.h"
#include "app/Class_Settings.h"
#include "app/Tallyvox_Program.h"
#include "framework/Class_Debug.h"
#include "framework/Exception_Functions.h"

#include "framework/Dialog_Message.h"
#include "framework/Form_Exception.h"
#include "framework/VCL_FunctionsWidgets.h"

#include "AppTestUtil.h"
#include "common/TempHome.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using testutil::TTempHome;

QByteArray ReadAll(const QString &FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// The backup run of this process on a temporary data folder; the hooks and
// the debug log are put back afterwards.
class BackupRunTest : public ::testing::Test
{
protected:
    TTempHome Home;
    const QString DataFolder = Home.Path("data/");
    const QStringList Args{"/Data=" + DataFolder, "/Backup"};

    void TearDown() override
    {
        StartupHooks() = TStartupHooks();
        TDebug::Finalize();
    }
};

TEST_F(BackupRunTest, TheBackupRunsWithEverythingLoadedAndNothingIsSavedAfterwards)
{
    testutil::WriteBytes(DataFolder + "Ini/MyFirm.ini", QByteArray());
    int Firms = -1;
    bool SettingsAlive = false;
    StartupHooks().Backup = [&] {
        Firms = Data ? Data->MyFirms()->Count() : -1;
        SettingsAlive = Settings != nullptr && Settings->IsAlive;
        return true;
    };
    EXPECT_EQ(RunBackup(Args), 0);
    EXPECT_EQ(Firms, 1);
    EXPECT_TRUE(SettingsAlive);
    EXPECT_EQ(Settings, nullptr);
    EXPECT_EQ(Data, nullptr);
    // The version record is written only when the program saves on its way out.
    EXPECT_FALSE(QFileInfo::exists(DataFolder + "Version.ini"));
    EXPECT_EQ(ReadAll(DataFolder + "Ini/MyFirm.ini"), QByteArray());
}

TEST_F(BackupRunTest, WithoutAnArchiveTheRunFailsAndLogsWhy)
{
    struct TCase
    {
        const char *Name;
        std::function<bool()> Backup;
        QString Reason;
    };
    const TCase Cases[] = {
        {"no backup step", {}, "This build makes no configuration backups"},
        {"nothing written", [] { return false; }, "No backup archive was written"},
        {"raised", []() -> bool { throw Exception("The disk is full"); }, "The disk is full"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        StartupHooks().Backup = Case.Backup;
        EXPECT_EQ(RunBackup(Args), 1);
        EXPECT_TRUE(ReadAll(ExceptionUtil().GetLogFileName()).contains(Case.Reason.toUtf8()));
    }
}

TEST_F(BackupRunTest, DataWaitingForAnUpgradeAreBackedUpAsTheyAre)
{
    const QByteArray Template = "<TfrxReport><TfrxMemoView DataField=\"FileTitle\"/></TfrxReport>";
    // Older, newer and older than the major version: nobody is there to answer.
    for (const QByteArray Saved : {"1.3.0", "1.10.0", "0.9.0"}) {
        SCOPED_TRACE(Saved.constData());
        const QByteArray Version = "[Version]\r\nApplication=1.0.0\r\nData=" + Saved + "\r\n";
        testutil::WriteBytes(DataFolder + "Version.ini", Version);
        testutil::WriteBytes(DataFolder + "Reports/Day.fr3", Template);
        int Backups = 0;
        StartupHooks().Backup = [&] {
            ++Backups;
            return true;
        };
        EXPECT_EQ(RunBackup(Args), 0);
        EXPECT_EQ(Backups, 1);
        EXPECT_EQ(ReadAll(DataFolder + "Version.ini"), Version);
        EXPECT_EQ(ReadAll(DataFolder + "Reports/Day.fr3"), Template);
        EXPECT_FALSE(QFileInfo::exists(DataFolder + "Ini/TallyvoxSettings.ini"));
    }
}

// The interactive start on data of version 1.3.0: the upgrade question comes
// before any window shows; closing there ends the program with nothing
// written, skipping the backup upgrades the data and starts as usual.
TEST(ProgramRun, TheUpgradeQuestionComesBeforeTheMainWindow)
{
    struct TCase
    {
        const char *Name;
        int Button; // of "Back up and update", "Update without a backup", "Close the program"
        QByteArray DataVersion;
        bool SettingsWritten;
    } Cases[] = {
        {"closed at the question", 2, "1.3.0", false},
        {"upgraded without a backup", 1, "1.4.0", true},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTempHome Home;
        const QString DataFolder = Home.Path("data/");
        testutil::WriteBytes(DataFolder + "Version.ini", "[Version]\r\nData=1.3.0\r\n");
        // The main window is closed as soon as it shows.
        QTimer Poll;
        QObject::connect(&Poll, &QTimer::timeout, [&Poll] {
            if (QWidget *Main = ApplicationMainForm(); Main && Main->isVisible()) {
                Poll.stop();
                Main->close();
            }
        });
        bool WindowShown = true;
        apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
            WindowShown = false;
            for (QWidget *Window : QApplication::topLevelWidgets())
                WindowShown |= qobject_cast<QMainWindow *>(Window) && Window->isVisible();
            Box.ButtonList().at(Case.Button)->click();
        });
        Poll.start(20);
        EXPECT_EQ(RunProgram({"/Data=" + DataFolder}), 0);
        EXPECT_FALSE(WindowShown);
        EXPECT_TRUE(ReadAll(DataFolder + "Version.ini").contains("Data=" + Case.DataVersion));
        EXPECT_EQ(QFileInfo::exists(DataFolder + "Ini/TallyvoxSettings.ini"), Case.SettingsWritten);
        EXPECT_EQ(QFileInfo::exists(DataFolder + "Ini/Tallyvox.ini"), Case.SettingsWritten);
    }
}

// An error window still open when the main window closes (a failed play in
// a closed dialog) does not keep the program running.
TEST(ProgramRun, AnOpenErrorWindowDoesNotOutliveTheMainWindow)
{
    TTempHome Home;
    const QString DataFolder = Home.Path("data/");
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&Poll] {
        if (QWidget *Main = ApplicationMainForm(); Main && Main->isVisible()) {
            if (TFormSmartException::OpenWindowCount() == 0) {
                TFormSmartException::Execute(nullptr, QStringLiteral("No sound devices"), QString(),
                                             false);
                return;
            }
            Poll.stop();
            Main->close();
        }
    });
    // Should the program wait for it, the error window is closed late, so
    // the test fails instead of hanging.
    bool ClosedLate = false;
    QTimer Rescue;
    Rescue.setSingleShot(true);
    QObject::connect(&Rescue, &QTimer::timeout, [&ClosedLate] {
        for (TFormSmartException *Window : TFormSmartException::OpenWindows()) {
            ClosedLate = true;
            Window->close();
        }
    });
    Poll.start(20);
    Rescue.start(30000);
    EXPECT_EQ(RunProgram({"/Data=" + DataFolder}), 0);
    EXPECT_FALSE(ClosedLate);
    for (TFormSmartException *Window : TFormSmartException::OpenWindows())
        Window->close();
    QTRY_COMPARE(TFormSmartException::OpenWindowCount(), 0);
}

// Every file of the data folder with its bytes, leaving out what a start
// writes before anything else (the error log, the emptied temporary folder).
QMap<QString, QByteArray> DataFiles(const QString &Folder)
{
    QMap<QString, QByteArray> Files;
    QDirIterator It(Folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString Path = It.next();
        const QString Relative = QDir(Folder).relativeFilePath(Path);
        if (Relative.endsWith("-error.log") || Relative.startsWith("Temp"))
            continue;
        Files.insert(Relative, It.fileInfo().isDir() ? QByteArray("<folder>") : ReadAll(Path));
    }
    return Files;
}

// A start-up step that raises ends the start: its error reaches the error
// window and the error log, the run answers a non-zero exit code once the
// window is closed, and nothing in the data folder has changed.
TEST(ProgramRun, AStartUpStepThatRaisesEndsTheRunWithTheErrorAndNothingWritten)
{
    struct TCase
    {
        const char *Name;
        QByteArray DataVersion;
        std::function<void(const QString &DataFolder)> Spoil;
    } Cases[] = {
        // The 1.4.0 step rewrites the report settings: a folder stands in
        // the way of its new file.
        {"an upgrade step raises", "1.3.0",
         [](const QString &DataFolder) {
             ASSERT_TRUE(QDir().mkpath(DataFolder + "Ini/TallyvoxSettings.ini/inside"));
         }},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTempHome Home;
        const QString DataFolder = Home.Path("data/");
        testutil::WriteBytes(DataFolder + "Version.ini",
                             "[Version]\r\nData=" + Case.DataVersion + "\r\n");
        testutil::WriteBytes(DataFolder + "Ini/Tallyvox.ini", "[Settings]\r\nKept=1\r\n");
        Case.Spoil(DataFolder);
        const QMap<QString, QByteArray> Before = DataFiles(DataFolder);
        // "Update without a backup" at the upgrade question.
        apptest::OnModal<TDialogMessage>(
            [](TDialogMessage &Box) { Box.ButtonList().at(1)->click(); });
        QString Shown;
        bool MainShown = false;
        QTimer Poll;
        QObject::connect(&Poll, &QTimer::timeout, [&] {
            if (QWidget *Main = ApplicationMainForm(); Main && Main->isVisible()) {
                MainShown = true;
                Main->close();
            }
            for (TFormSmartException *Window : TFormSmartException::OpenWindows()) {
                if (!Window->isVisible())
                    continue;
                Shown = Window->findChild<QLabel *>("Label_Error")->text();
                Window->close();
            }
        });
        Poll.start(20);
        const int Result = RunProgram({"/Data=" + DataFolder});
        Poll.stop();
        EXPECT_NE(Result, 0);
        EXPECT_FALSE(MainShown);
        ASSERT_FALSE(Shown.isEmpty());
        const QString Log = QString::fromUtf8(ReadAll(ExceptionUtil().GetLogFileName()));
        EXPECT_TRUE(Log.contains(Shown)) << Shown.toStdString() << "\n" << Log.toStdString();
        EXPECT_EQ(DataFiles(DataFolder), Before);
        EXPECT_EQ(Settings, nullptr);
        EXPECT_EQ(Data, nullptr);
    }
}

// Once the main window has closed the shutdown has begun: what still runs
// while the windows go (a list view painting) finds the settings not alive.
TEST(ProgramRun, TheSettingsAreNotAliveWhileTheWindowsGo)
{
    TTempHome Home;
    const QString DataFolder = Home.Path("data/");
    bool AliveWhileShown = false;
    bool AliveAsTheWindowWent = true;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        QWidget *Main = ApplicationMainForm();
        if (!Main || !Main->isVisible())
            return;
        Poll.stop();
        AliveWhileShown = Settings && Settings->IsAlive;
        QObject::connect(Main, &QObject::destroyed,
                         [&] { AliveAsTheWindowWent = Settings && Settings->IsAlive; });
        Main->close();
    });
    Poll.start(20);
    EXPECT_EQ(RunProgram({"/Data=" + DataFolder}), 0);
    EXPECT_TRUE(AliveWhileShown);
    EXPECT_FALSE(AliveAsTheWindowWent);
}

// ---- the program itself ----------------------------------------------------------

// Serves events until Done answers true or a minute has passed.
bool WaitUntil(const std::function<bool()> &Done)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done()) {
        if (Clock.elapsed() > 60000)
            return false;
        QTest::qWait(50);
    }
    return true;
}

QProcessEnvironment ProgramEnvironment()
{
    // The temporary home of the test is in this process's environment already.
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QT_QPA_PLATFORM", "offscreen");
    return Env;
}

TEST(ProgramRun, TheSystemsStopClosesTheWindowAndSavesItsState)
{
    TTempHome Home;
    const QString DataFolder = Home.Path("data/");
    // The settings empty the temporary folder as they start.
    testutil::WriteBytes(DataFolder + "Temp/left.tmp", "x");
    QProcess Program;
    Program.setProcessEnvironment(ProgramEnvironment());
    Program.start(TALLYVOX_PROGRAM_FILE, {"/Data=" + DataFolder});
    ASSERT_TRUE(Program.waitForStarted(30000));
    // The stop is caught from before that on; one that comes before the
    // window shows closes it once it is shown.
    ASSERT_TRUE(WaitUntil([&] { return !QFileInfo::exists(DataFolder + "Temp/left.tmp"); }))
        << Program.readAllStandardError().toStdString();
    ::kill(pid_t(Program.processId()), SIGTERM);
    ASSERT_TRUE(Program.waitForFinished(60000)) << Program.readAllStandardError().toStdString();
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Program.exitCode(), 0) << Program.readAllStandardError().toStdString();

    QByteArray Saved;
    for (const QFileInfo &File : QDir(DataFolder + "Ini").entryInfoList({"*.ini"}, QDir::Files))
        Saved += ReadAll(File.filePath());
    // The main window's state and the settings window's settings.
    EXPECT_TRUE(Saved.contains("[Tallyvox]")) << Saved.toStdString();
    EXPECT_TRUE(Saved.contains("[Settings]")) << Saved.toStdString();
    EXPECT_TRUE(QFileInfo::exists(DataFolder + "Version.ini"));
}

// The environment cron gives a job: nothing but a home, a login name and the
// system's PATH; no display and no language.
QProcessEnvironment CronEnvironment(const TTempHome &Home, const QString &Path)
{
    QProcessEnvironment Env;
    Env.insert("HOME", Home.Path("home"));
    Env.insert("LOGNAME", "tester");
    Env.insert("PATH", Path);
    return Env;
}

TEST(ProgramRun, TheBackupRunWritesOneArchiveAsCronRunsIt)
{
    TTempHome Home;
    const QString DataFolder = Home.Path("data/");
    const QByteArray Main = "[Settings]\r\nBackup_Folder=Saves\\\r\n";
    testutil::WriteBytes(DataFolder + "Version.ini", "[Version]\r\nData=1.4.0\r\n");
    testutil::WriteBytes(DataFolder + "Ini/Tallyvox.ini", Main);
    testutil::WriteBytes(DataFolder + "Reports/Day.frf", "<report/>");
    QProcess Program;
    Program.setProcessEnvironment(CronEnvironment(Home, "/usr/bin:/bin"));
    Program.start(TALLYVOX_PROGRAM_FILE, {"/Data=" + DataFolder, "/Backup"});
    ASSERT_TRUE(Program.waitForFinished(120000));
    const QString Errors = QString::fromLocal8Bit(Program.readAllStandardError());
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit) << Errors.toStdString();
    EXPECT_EQ(Program.exitCode(), 0) << Errors.toStdString();

    const QFileInfoList Archives = QDir(DataFolder + "Saves").entryInfoList(QDir::Files);
    ASSERT_EQ(Archives.size(), 1) << Errors.toStdString();
    QProcess List;
    List.start("7z", {"l", "-slt", "--", Archives.first().filePath()});
    ASSERT_TRUE(List.waitForFinished());
    const QString Listing = QString::fromUtf8(List.readAllStandardOutput());
    for (const char *Entry :
         {"Path = Version.ini\n", "Path = Ini/Tallyvox.ini\n", "Path = Reports/Day.frf\n"})
        EXPECT_TRUE(Listing.contains(Entry)) << Entry;
    EXPECT_EQ(ReadAll(DataFolder + "Ini/Tallyvox.ini"), Main);
}

TEST(ProgramRun, TheBackupRunWithout7zFailsAndSaysWhy)
{
    TTempHome Home;
    const QString DataFolder = Home.Path("data/");
    testutil::WriteBytes(DataFolder + "Ini/Tallyvox.ini", "[Settings]\r\n");
    QProcess Program;
    Program.setProcessEnvironment(CronEnvironment(Home, Home.Path("nowhere")));
    Program.start(TALLYVOX_PROGRAM_FILE, {"/Data=" + DataFolder, "/Backup"});
    ASSERT_TRUE(Program.waitForFinished(120000));
    const QString Errors = QString::fromLocal8Bit(Program.readAllStandardError());
    EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit) << Errors.toStdString();
    EXPECT_NE(Program.exitCode(), 0);
    // The reason in the interface language, which names the package in both.
    EXPECT_TRUE(Errors.contains("p7zip-full")) << Errors.toStdString();
    EXPECT_FALSE(QDir(DataFolder + "Backup").exists());
}

} // namespace
