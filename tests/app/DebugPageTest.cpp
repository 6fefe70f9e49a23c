/*
 * Tests the debug settings page and the mailing of the error log. The page tests tick boxes on a
 * TFrameDebug, call SettingsApply, SettingsLoad or press the shortcut, then read the outcome from
 * the shared ExceptionUtil() or from an error recorder. The mail tests put a shell script named
 * xdg-email first on PATH. ExitWith writes the code that the script will return, so it has to run
 * before a send, and Arguments reads back what the script was given.
 */
#include "app/Form_Settings.h"
#include "app/Frame_DebugWidgets.h"
#include "core/ThreadTimer.h"
#include "framework/Dialog_Message.h"

#include "AppTestUtil.h"
#include "SettingsWindowFixture.h"
#include "common/ErrorRecorder.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using apptest::TSettingsWindowTest;

class DebugPage : public TSettingsWindowTest
{
};

TEST_F(DebugPage, ApplySwitchesTheErrorReportingAsTheBoxesSay)
{
    TFrameDebug Page;
    EXPECT_FALSE(Page.Check_Debug_Timers->isEnabled());
    Page.Check_Debug->setChecked(true);
    EXPECT_TRUE(Page.Check_Debug_Timers->isEnabled() && Page.Check_Debug_Threads->isEnabled());
    Page.Check_Debug_Timers->setChecked(true);
    {
        // The guard is made before the variable is removed, and the block ends its life before the
        // next guard sets the variable to 1.
        testutil::ScopedEnv Unset("QUORVANE_DEBUG", QByteArray());
        qunsetenv("QUORVANE_DEBUG");
        Page.SettingsApply();
        EXPECT_TRUE(ExceptionUtil().IsActive());
        EXPECT_FALSE(ExceptionUtil().IsForceLog());
        // Only the timer box was ticked besides the main one, so the set holds exactly one level:
        // the main box adds none of its own.
        EXPECT_EQ(ExceptionUtil().DebugLevel(), TExceptionDebugLevelSet{TExceptionDebugLevel::edlTimer});

        Page.Check_Debug->setChecked(false);
        Page.SettingsApply();
        EXPECT_FALSE(ExceptionUtil().IsActive());
        // With debugging off, errors are only logged unless the variable asks for windows.
        EXPECT_TRUE(ExceptionUtil().IsForceLog());
    }
    // The main box is still clear here, so it is the variable and not the box that turns the
    // forced logging off.
    testutil::ScopedEnv Set("QUORVANE_DEBUG", "1");
    Page.SettingsApply();
    EXPECT_FALSE(ExceptionUtil().IsForceLog());
}

TEST_F(DebugPage, SwitchesFromTheCommandLineShowChecked)
{
    // The state goes straight into ExceptionUtil and the test writes nothing to the settings, so
    // the boxes have to be filled from the running state.
    ExceptionUtil().Enable(true);
    ExceptionUtil().SetDebugLevel({TExceptionDebugLevel::edlThread});
    TFrameDebug Page;
    Page.SettingsLoad(User(), "Settings");
    EXPECT_TRUE(Page.Check_Debug->isChecked());
    EXPECT_TRUE(Page.Check_Debug_Threads->isChecked());
    EXPECT_FALSE(Page.Check_Debug_Timers->isChecked());
    EXPECT_FALSE(Page.Check_Debug_Load->isChecked());
}

TEST_F(DebugPage, CtrlShiftEOnEachSwitchRaisesATestErrorFromItsPlace)
{
    testutil::ErrorRecorder Errors;
    TFrameDebug Page;
    Page.Check_Debug->setChecked(true);
    const struct
    {
        QCheckBox *Box;
        const char *Message;
        bool OnMainThread;
    } Cases[] = {
        {Page.Check_Debug, "Test Error Message", true},
        {Page.Check_Debug_Timers, "Timer Test Error Message", false},
        {Page.Check_Debug_Threads, "Thread Test Error Message", false},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Message);
        // The recorder keeps its reports across the cases, so each case waits for the count to
        // rise above its own starting value.
        const qsizetype Before = Errors.Count();
        QTest::keyClick(Case.Box, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        // Applied first: debugging is on.
        EXPECT_TRUE(ExceptionUtil().IsActive());
        // The timer and thread errors arrive some time after the key press, hence the wait of up
        // to five seconds. It is an ASSERT because taking the last report of an empty list is not
        // allowed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Errors.Count() > Before; }, 5000));
        const testutil::TReportedError Report = Errors.Reports().last();
        EXPECT_EQ(Report.Message, Case.Message);
        EXPECT_EQ(Report.OnMainThread, Case.OnMainThread);
    }
    // The timer raised once and switched itself off.
    EXPECT_FALSE(Page.ErrTimer()->Enabled());
    // Three intervals are long enough for a timer still running to raise again. The count must
    // stay at 3, one report for each case.
    QTest::qWait(3 * TFrameDebug::ErrTimerInterval);
    EXPECT_EQ(Errors.Count(), 3);
    // A plain E types nothing special.
    QTest::keyClick(Page.Check_Debug, Qt::Key_E, Qt::ControlModifier);
    // A wrongly raised error could come late, so events are processed for a moment before the
    // count is compared.
    QTest::qWait(50);
    EXPECT_EQ(Errors.Count(), 3);
}

// A fake mail command first on PATH: it writes its arguments, one a line, and
// exits with the code in the file "exit" beside it.
class DebugMail : public TSettingsWindowTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because Bin() lies inside its Folder.
        TSettingsWindowTest::SetUp();
        QDir().mkpath(Bin());
        testutil::WriteBytes(Bin() + "/xdg-email",
                             "#!/bin/sh\n"
                             "dir=$(dirname \"$0\")\n"
                             "printf '%s\\n' \"$@\" > \"$dir/args\"\n"
                             "exit $(cat \"$dir/exit\")\n");
        // Without the execute permission the script would be passed over in the search of PATH.
        QFile::setPermissions(Bin() + "/xdg-email",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The folder is put before the old PATH instead of replacing it, since the script itself
        // needs dirname and cat.
        FPath = std::make_unique<testutil::ScopedEnv>(
            "PATH", (Bin() + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());
    }
    void TearDown() override
    {
        // PATH is given back before the base fixture is taken down, the reverse of the order in
        // SetUp.
        FPath.reset();
        TSettingsWindowTest::TearDown();
    }
    QString Bin() const { return Folder.filePath("bin"); }
    void ExitWith(int Code) { testutil::WriteBytes(Bin() + "/exit", QByteArray::number(Code)); }
    QStringList Arguments() const
    {
        // The script overwrites its file on each run, so this is the last call only. Empty parts
        // are dropped to lose the final line break, which means an empty argument would not show
        // either.
        return QString::fromLocal8Bit(testutil::ReadBytes(Bin() + "/args")).split('\n', Qt::SkipEmptyParts);
    }

private:
    std::unique_ptr<testutil::ScopedEnv> FPath;
};

TEST_F(DebugMail, EveryExitCodeOfTheMailCommandHasItsName)
{
    const QString Log = Folder.filePath("errors.log");
    // An empty name stands for success. Codes 1, 4 and 9 share the general failure name, while 2,
    // 3 and 5 have their own.
    const std::pair<int, const char *> Cases[] = {
        {0, ""},
        {1, "MAPI_E_FAILURE"},
        {2, "MAPI_E_ATTACHMENT_NOT_FOUND"},
        {3, "MAPI not found!"},
        {4, "MAPI_E_FAILURE"},
        {5, "MAPI_E_ACCESS_DENIED"},
        {9, "MAPI_E_FAILURE"},
    };
    for (const auto &[Code, Name] : Cases) {
        ExitWith(Code);
        EXPECT_EQ(SendLogByMail("Debug: X [ver. 1]", Log, "errors@example.org"), Name) << Code;
    }
    // The subject and the path are arguments of their own, never parsed by a shell.
    EXPECT_EQ(Arguments(), (QStringList{"--subject", "Debug: X [ver. 1]", "--attach", Log,
                                        "errors@example.org"}));
}

TEST_F(DebugMail, NoMailCommandIsMapiNotFound)
{
    // This replaces PATH completely, hiding the fixture's script too, and the folder it names is
    // not created here.
    testutil::ScopedEnv Path("PATH", Folder.filePath("empty").toLocal8Bit());
    EXPECT_EQ(SendLogByMail("Debug", Folder.filePath("errors.log"), "a@b"), "MAPI not found!");
    // The number -1 has a name spelled differently from the text SendLogByMail returns, and a
    // number without a name, such as 7, gives an empty string.
    EXPECT_EQ(MapiResultName(-1), "MAPI_NOT_FOUND");
    EXPECT_EQ(MapiResultName(7), "");
    EXPECT_EQ(MapiResultName(26), "MAPI_E_NOT_SUPPORTED");
}

TEST_F(DebugMail, TheButtonSendsTheErrorLogOrSaysWhatIsMissing)
{
    TFrameDebug Page;
    const QString Log = ExceptionUtil().GetLogFileName();
    QFile::remove(Log);
    QString Shown;
    // The handler is registered before SendLogFile, because a modal box holds that call until
    // something closes it.
    apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
        Shown = apptest::MessageText(Box);
        Box.reject();
    });
    Page.SendLogFile();
    EXPECT_TRUE(Shown.startsWith("FileDoesNotExist")) << Shown.toStdString();
    // No argument file means the script was not started: the missing log is noticed before any
    // mail command runs.
    EXPECT_FALSE(QFile::exists(Bin() + "/args"));

    testutil::WriteBytes(Log, "an error\r\n");
    ExitWith(4);
    Shown.clear();
    apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
        Shown = apptest::MessageText(Box);
        Box.reject();
    });
    Page.SendLogFile();
    // The message has two lines, a heading and then the name that exit code 4 maps to.
    EXPECT_EQ(Shown, "ErroMAPI\nMAPI_E_FAILURE");
    EXPECT_EQ(Arguments(), (QStringList{"--subject", "Debug: Tallyvox Pro [ver. 3.2.1]",
                                        "--attach", Log, "errors@example.org"}));

    // A message handed over says nothing.
    ExitWith(0);
    Page.SendLogFile();
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
