/*
 * Drives the error window through a live event loop, both by opening it directly and by letting
 * TExceptionUtil report errors. Tests pump events with WaitUntil until the expected number of
 * windows is open, or with Settle when no window is supposed to appear. The fixture gives each
 * test its own TExceptionUtil with a scratch log folder. Open windows are counted for the whole
 * process, so TearDown closes those that are left.
 */
#include "core/Exception.h"
#include "core/Thread_Functions.h"
#include "framework/Exception_Functions.h"
#include "framework/Form_Exception.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

// Pumps events until done() holds, and answers false once timeoutMs has passed. The condition is
// asked before the first round, so one that already holds returns at once.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Objects released with deleteLater() can stay pending through processEvents when no outer
        // loop is running; this call destroys them.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

// Its condition never holds, so events are pumped for the whole time. That gives an unwanted
// window the chance to show up before a test asserts that there is none.
void Settle(int ms = 200)
{
    WaitUntil([] { return false; }, ms);
}

// Throws and catches on the spot, because an exception_ptr to a thrown object is what
// TExceptionUtil takes.
std::exception_ptr Raise(const QString &message)
{
    try {
        throw Exception(message);
    } catch (...) {
        return std::current_exception();
    }
}

class ErrorWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FUtil = std::make_unique<TExceptionUtil>(QApplication::applicationFilePath(), FArgs);
        FUtil->SetLogFolder(FDir.path());
    }
    void TearDown() override
    {
        for (TFormSmartException *form : TFormSmartException::OpenWindows())
            form->close();
        // Lets the closed windows be destroyed before FUtil and the log folder go.
        Settle(50);
    }
    // Opens a window the way the error handler does and waits for it.
    TFormSmartException *Open(const QString &message, const QString &details,
                              bool showDetails = false)
    {
        // A test may already have windows open, so Open waits for one more than before, not for a
        // fixed number. It answers null if none comes in time.
        const int before = TFormSmartException::OpenWindowCount();
        TFormSmartException::Execute(nullptr, message, details, showDetails);
        if (!WaitUntil([&] { return TFormSmartException::OpenWindowCount() > before; }))
            return nullptr;
        return TFormSmartException::OpenWindows().last();
    }
    static QWidget *Child(QWidget *form, const char *name)
    {
        return form->findChild<QWidget *>(QLatin1String(name));
    }
    // The name must belong to a push button of the form, since the cast result is used directly.
    static void Click(QWidget *form, const char *name)
    {
        qobject_cast<QPushButton *>(Child(form, name))->click();
    }

    QStringList FArgs;
    QTemporaryDir FDir;
    std::unique_ptr<TExceptionUtil> FUtil;
};

TEST_F(ErrorWindowFixture, WorkerErrorOpensTheWindowOnTheMainThread)
{
    // A handler that does nothing is enough: the debug panel depends on one being set.
    FUtil->OnDebugSettings = [](QObject *) {};
    TThreadUtil::Run([] { throw Exception(QStringLiteral("worker failed")); });
    ASSERT_TRUE(WaitUntil([] { return TFormSmartException::OpenWindowCount() == 1; }));
    TFormSmartException *form = TFormSmartException::OpenWindows().first();
    // The error was raised on a worker, but widgets may only live on the main thread.
    EXPECT_EQ(form->thread(), QApplication::instance()->thread());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(qobject_cast<QLabel *>(Child(form, "Label_Error"))->text(), "worker failed");
    const QString report = form->DetailsData();
    EXPECT_TRUE(report.contains("DETAILS:\r\nDebugThread: TThreadUtil.PerformThread"));
    EXPECT_TRUE(report.endsWith("\r\n\r\nLOG FILE: " + FUtil->GetLogFileName()));
    // The text box gives its lines back with \n alone, so the report's \r\n is converted before
    // comparing.
    EXPECT_EQ(qobject_cast<QPlainTextEdit *>(Child(form, "Memo_Details"))->toPlainText(),
              QString(report).replace("\r\n", "\n"));
    EXPECT_TRUE(form->IsThreadException());
    // The component is off: switching debugging on would tell more.
    EXPECT_TRUE(Child(form, "Panel_Debug")->isVisible());
    EXPECT_TRUE(
        qobject_cast<QLabel *>(Child(form, "Label_Debug"))->text().endsWith(" Debug_EnableThread"));
    EXPECT_TRUE(form->windowTitle().endsWith(" - Error"));
}

TEST_F(ErrorWindowFixture, DebugPanelShowsOnlyWhenDebuggingWouldTellMore)
{
    // Without a settings handler the panel stays hidden. With one, it shows while the component is
    // off, or when the report names a thread or timer whose level is not enabled: "DebugTimer: t"
    // shows it under edlThread but not under edlTimer. The marker is found in lower case too.
    const struct
    {
        bool HasSettings;
        bool Active;
        TExceptionDebugLevelSet Level;
        const char *Details;
        bool Visible;
    } cases[] = {
        {false, false, {}, "DebugThread: x", false},
        {true, false, {}, "plain", true},
        {true, true, {}, "plain", false},
        {true, true, {}, "debugthread: x", true},
        {true, true, {TExceptionDebugLevel::edlThread}, "DebugThread: x", false},
        {true, true, {TExceptionDebugLevel::edlThread}, "DebugTimer: t", true},
        {true, true, {TExceptionDebugLevel::edlTimer}, "DebugTimer: t", false},
    };
    for (const auto &c : cases) {
        FUtil->OnDebugSettings =
            c.HasSettings ? [](QObject *) {} : std::function<void(QObject *)>();
        FUtil->Enable(c.Active);
        FUtil->SetDebugLevel(c.Level);
        TFormSmartException *form = Open("message", c.Details);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Child(form, "Panel_Debug")->isVisible(), c.Visible) << c.Details;
        form->close();
        // Each case has to start without windows; if they piled up, the fourth would be modal and
        // hold up the loop.
        ASSERT_TRUE(WaitUntil([] { return TFormSmartException::OpenWindowCount() == 0; }));
    }
}

TEST_F(ErrorWindowFixture, FourthWindowIsModalAndLaterOnesModelessAgain)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Open(QStringLiteral("error %1").arg(i), "report"), nullptr);
    bool sawModal = false;
    // Context of the timer below: if the test returns early, destroying it cancels the callback,
    // which refers to sawModal on this stack frame.
    QObject scope;
    // Armed before the fourth window is asked for, because a modal window can hold up the code
    // below until it is closed. The callback runs inside whichever loop is active, takes its
    // reading and closes the window.
    QTimer::singleShot(300, &scope, [&] {
        auto *modal = qobject_cast<TFormSmartException *>(QApplication::activeModalWidget());
        sawModal = modal && modal->isModal() && TFormSmartException::OpenWindowCount() == 4;
        if (modal)
            modal->close();
    });
    TFormSmartException::Execute(nullptr, "fourth", "report", false);
    ASSERT_TRUE(WaitUntil([&] { return sawModal; }, 5000));
    ASSERT_TRUE(WaitUntil([] { return TFormSmartException::OpenWindowCount() == 3; }));

    // Closing one of the three leaves two, so the next window is a third again and may be
    // modeless.
    TFormSmartException::OpenWindows().first()->close();
    ASSERT_TRUE(WaitUntil([] { return TFormSmartException::OpenWindowCount() == 2; }));
    TFormSmartException *form = Open("again", "report");
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ErrorWindowFixture, ThrowWhileAWindowIsOpenOnlyLogs)
{
    FUtil->Throw(Raise("first"));
    ASSERT_TRUE(WaitUntil([] { return TFormSmartException::OpenWindowCount() == 1; }));
    FUtil->Throw(Raise("second"));
    // The second error is expected to open nothing, so there is no event to wait for.
    Settle();
    EXPECT_EQ(TFormSmartException::OpenWindowCount(), 1);
    // A log that cannot be opened reads as empty, which makes the check below fail.
    const QString log = QString::fromUtf8([&] {
        QFile file(FUtil->GetLogFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    EXPECT_TRUE(log.contains("first") && log.contains("second"));
}

TEST_F(ErrorWindowFixture, ForceLogOpensNoWindow)
{
    FUtil->SetIsForceLog(true);
    FUtil->Show(nullptr, Raise("logged only"), true);
    Settle();
    EXPECT_EQ(TFormSmartException::OpenWindowCount(), 0);
}

TEST_F(ErrorWindowFixture, CopyTakesTheWholeReportAndCloses)
{
    TFormSmartException *form = Open("short", "the whole\r\nreport");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(Child(form, "Label_Error")->isVisible());
    EXPECT_FALSE(Child(form, "Memo_Details")->isVisible());
    Click(form, "Button_Copy");
    // The clipboard gets the details text, not the short message, although the details were
    // hidden.
    EXPECT_EQ(QApplication::clipboard()->text(), "the whole\r\nreport");
    EXPECT_TRUE(WaitUntil([] { return TFormSmartException::OpenWindowCount() == 0; }));
}

TEST_F(ErrorWindowFixture, DetailsViewAndSize)
{
    TFormSmartException *form = Open("line one\nline two\nline three", "report", true);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(Child(form, "Memo_Details")->isVisible());
    Click(form, "Button_Details");
    EXPECT_FALSE(Child(form, "Memo_Details")->isVisible());
    EXPECT_TRUE(Child(form, "Label_Error")->isVisible());
    // Taken after switching back to the message view, the view in which the next window opens, so
    // the two heights can be compared.
    const int threeLines = form->height();

    TFormSmartException *tall = Open(QStringList(30, "line").join('\n'), "report");
    ASSERT_NE(tall, nullptr);
    EXPECT_GT(tall->height(), threeLines);
    // 5000 letters without a space offer no place to wrap between words, so the width has to be
    // held to the screen in some other way.
    TFormSmartException *wide = Open(QString(5000, 'W'), "report");
    ASSERT_NE(wide, nullptr);
    EXPECT_LE(wide->width(), QApplication::primaryScreen()->availableGeometry().width());
}

TEST_F(ErrorWindowFixture, SettingsClosesThenOpensTheDebugSettings)
{
    int calls = 0;
    // A non-null marker that is not dereferenced. The check for null at the end then proves that
    // the handler really received null.
    QObject *sender = reinterpret_cast<QObject *>(1);
    FUtil->OnDebugSettings = [&](QObject *s) {
        ++calls;
        sender = s;
        // Runs inside the handler: the error window must be gone by the time the settings open.
        EXPECT_EQ(TFormSmartException::OpenWindowCount(), 0);
    };
    TFormSmartException *form = Open("message", "report");
    ASSERT_NE(form, nullptr);
    Click(form, "Button_Settings");
    ASSERT_TRUE(WaitUntil([&] { return calls == 1; }));
    EXPECT_EQ(sender, nullptr);
}

TEST_F(ErrorWindowFixture, TerminateEndsTheProgramWithExitCodeOne)
{
    // This style starts the program afresh for the child instead of only forking, so the child has
    // a complete Qt application in which to open a window.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // If no window opens or the button does not end the process, the block runs to its end, and
    // that counts as a failure.
    EXPECT_EXIT(
        {
            TFormSmartException *form = Open("message", "report");
            if (form)
                Click(form, "Button_Terminate");
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
