/*
 * Checks the progress window from both sides: a worker that reports steps and polls for
 * cancellation, and a user who presses Cancel, closes the window or switches language. Reported
 * values are stored first and reach the widgets on a timer, on ProcessUpdate, or at once when an
 * increment lands exactly on the maximum. The tests therefore call ProcessUpdate before reading a
 * widget, unless the moment of the redraw is itself under test. Each run is bracketed by
 * ProcessStart and ProcessStop.
 */
#include "core/Hooks.h"
#include "core/Thread_Functions.h"
#include "framework/Form_ProcessDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

const QHash<QString, QString> Russian = {{"Cancel", "Отмена"},
                                         {"OperationInProgress", "Выполняется операция..."}};
const QHash<QString, QString> English = {{"Cancel", "Cancel"},
                                         {"OperationInProgress", "Operation in progress..."}};
// Lookup reads through this pointer on each call, so a test changes the language by pointing it at
// the other table.
const QHash<QString, QString> *gLanguage = &Russian;
QString Lookup(const QString &key)
{
    // An unknown key comes back unchanged, so a missing translation shows up as its key.
    return gLanguage->value(key, key);
}

// Installs the text lookup before each test and removes it afterwards. The language is reset too,
// because one test leaves it on English.
class ProcessDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLanguage = &Russian;
        Hooks::SetTextLookup(&Lookup);
    }
    void TearDown() override { Hooks::SetTextLookup(nullptr); }

    static bool HasButtonRow(const TFormProcessDisplay &form)
    {
        // The panel is found by its object name, which must match the form's. isVisible() also
        // needs the form on screen, so call this after ProcessStart.
        return form.findChild<QWidget *>(QStringLiteral("Panel_Buttons"))->isVisible();
    }
};

} // namespace

// The worker runs in RunWait while the main thread keeps handling events, so the timer below can
// watch the bar and press Cancel. The worker halts at the half-way mark until that happens, which
// makes the final count exact.
TEST_F(ProcessDisplayTest, WorkerStopsWhenCancelIsPressedHalfWayAndTheWindowCloses)
{
    int callbacks = 0;
    TFormProcessDisplay form(nullptr, QStringLiteral("Loading"), false, true, [&](QObject *sender) {
        EXPECT_EQ(sender, &form);
        ++callbacks;
    });
    constexpr int Steps = 100000;
    form.ProcessMax(Steps);
    form.ProcessStart();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.IsUpdating());

    // The main thread presses Cancel once the window shows the worker half way: only a
    // window that the timer keeps redrawing during the wait gets there.
    int shownPosition = -1;
    int barAfterCancel = -1;
    QString shownStatus;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        // Below 50000 the timer simply tries again 5 ms later.
        if (form.Progress()->value() < Steps / 2)
            return;
        press.stop();
        // Position and status are read before the click because cancelling sets the bar back to 0,
        // as the value read after it confirms.
        shownPosition = form.Progress()->value();
        shownStatus = form.StatusLabel()->text();
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
        barAfterCancel = form.Progress()->value();
    });
    press.start(5);

    std::atomic<int> done{0};
    TThreadUtil::RunWait([&] {
        for (int i = 0; i < Steps; ++i) {
            // The step with i = 49999 brings done to 50000 and then waits for the cancel. The next
            // pass breaks here before counting, so done stays at exactly Steps / 2.
            if (form.ProcessIsCanceled())
                break;
            if (i % 1000 == 0)
                form.ProcessName(QStringLiteral("Item %1").arg(i));
            form.ProcessInc(1);
            ++done;
            // Half way the worker gives the window time to be redrawn and pressed.
            if (i + 1 == Steps / 2)
                while (!form.ProcessIsCanceled() && QThread::currentThread())
                    QThread::msleep(5);
        }
    });
    form.ProcessStop();

    EXPECT_EQ(done.load(), Steps / 2);
    EXPECT_EQ(callbacks, 1);
    // Stopping hides the window but keeps the cancel flag, so a caller can still ask afterwards
    // how the run ended.
    EXPECT_TRUE(form.ProcessIsCanceled());
    EXPECT_TRUE(form.ProcessIsFinished());
    EXPECT_FALSE(form.CancelButton()->isEnabled());
    EXPECT_EQ(barAfterCancel, 0);
    EXPECT_EQ(shownPosition, Steps / 2);
    EXPECT_TRUE(shownStatus.startsWith(QStringLiteral("Item ")));
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.IsUpdating());

    // A new run clears the cancel request and the position but keeps Max and Name.
    form.ProcessStart();
    EXPECT_FALSE(form.ProcessIsCanceled());
    EXPECT_TRUE(form.CancelButton()->isEnabled());
    EXPECT_EQ(form.ProcessParams().Pos, 0);
    EXPECT_EQ(form.ProcessParams().Max, Steps);
    form.ProcessStop();
}

// Without a cancel option or a callback there is no button row, and neither close() nor Escape may
// hide the window or set the cancel flag. Only ProcessStop takes it away.
TEST_F(ProcessDisplayTest, WindowWithoutCancelRefusesToClose)
{
    TFormProcessDisplay form(nullptr, QStringLiteral("Backup"), true, false);
    form.ProcessStart();
    EXPECT_FALSE(HasButtonRow(form));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(form.Progress()->isVisible());
    form.close();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.ProcessIsCanceled());
    form.ProcessStop();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ProcessDisplayTest, CancelTwiceCallsBackOnceAndTheWindowStays)
{
    int callbacks = 0;
    TFormProcessDisplay form(nullptr, QString(), false, false, [&](QObject *) { ++callbacks; });
    form.ProcessMax(10);
    form.ProcessStart();
    EXPECT_TRUE(HasButtonRow(form)); // a callback makes the window able to cancel
    form.ProcessPosition(6);
    // Draws the stored position now instead of waiting for the timer.
    form.ProcessUpdate();
    EXPECT_EQ(form.Progress()->value(), 6);
    form.CancelButton()->click();
    // The second request comes by method rather than by button, and must not run the callback
    // again.
    form.ProcessCancel();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(form.Progress()->value(), 0);
    EXPECT_FALSE(form.CancelButton()->isEnabled());
    EXPECT_TRUE(form.isVisible());
    form.ProcessStop();
}

// Closing a window that can be cancelled counts as pressing Cancel, but unlike the button it also
// hides the window. ProcessStop may still follow on the hidden window.
TEST_F(ProcessDisplayTest, ClosingARunningWindowRequestsTheCancelAndHides)
{
    TFormProcessDisplay form(nullptr, QStringLiteral("Loading"), false, true);
    form.ProcessStart();
    form.close();
    EXPECT_TRUE(form.ProcessIsCanceled());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.IsUpdating());
    form.ProcessStop();
}

TEST_F(ProcessDisplayTest, TitleAndCancelCaptionFollowTheLanguage)
{
    // With an empty title the window falls back to the translated "OperationInProgress" text.
    TFormProcessDisplay form(nullptr, QString(), false, true);
    form.ProcessStart();
    form.ProcessUpdate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Выполняется операция..."));
    EXPECT_EQ(form.CancelButton()->text(), QStringLiteral("Отмена"));

    gLanguage = &English;
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QApplication::sendEvent(&form, &change);
    form.ProcessUpdate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Operation in progress..."));
    EXPECT_EQ(form.CancelButton()->text(), QStringLiteral("Cancel"));

    // A title given explicitly replaces the translated fallback.
    form.ProcessTitle(QStringLiteral("Loading data"));
    form.ProcessUpdate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Loading data"));
    form.ProcessStop();
}

TEST_F(ProcessDisplayTest, LongStatusWidensUpToNinetyPercentAndNeverNarrows)
{
    TFormProcessDisplay form(nullptr, QStringLiteral("Scan"), false, true);
    form.ProcessStart();
    EXPECT_EQ(form.width(), 400);
    const int centre = form.geometry().center().x();
    const int screen = form.screen()->availableGeometry().width();

    // 15 characters repeated 200 times make 3000, far wider than the limit.
    form.ProcessName(QString(QStringLiteral("/very/long/path")).repeated(200));
    form.ProcessUpdate();
    // The cast drops the fraction: a screen 1366 wide gives 1229.4 and so a window of 1229.
    EXPECT_EQ(form.width(), static_cast<int>(screen * 0.9));
    // The window grows to both sides around its centre; one pixel of tolerance covers halving an
    // odd width.
    EXPECT_NEAR(form.geometry().center().x(), centre, 1);

    form.ProcessName(QStringLiteral("short"));
    form.ProcessUpdate();
    EXPECT_EQ(form.width(), static_cast<int>(screen * 0.9));
    form.ProcessStop();
}

// No event loop runs between these calls, so the timer cannot redraw and a changed bar can only
// come from ProcessInc itself.
TEST_F(ProcessDisplayTest, IncLandingOnMaxRedrawsAtOnceAndPastMaxWaitsForTheTimer)
{
    TFormProcessDisplay form(nullptr, QStringLiteral("Count"), false, true);
    form.ProcessMax(10);
    form.ProcessStart();
    form.ProcessUpdate();
    form.ProcessPosition(8);
    // 8 + 2 lands exactly on the maximum, so the bar shows 10 without a ProcessUpdate.
    form.ProcessInc(2);
    EXPECT_EQ(form.Progress()->value(), 10);

    TFormProcessDisplay past(nullptr, QStringLiteral("Count"), false, true);
    past.ProcessMax(10);
    past.ProcessStart();
    past.ProcessUpdate();
    past.ProcessPosition(4);
    // 4 + 3 gives 7 and the next 5 gives 12, stepping over 10. The bar stays at the 0 drawn
    // earlier, while the stored position is not cut back to the maximum.
    past.ProcessInc(3);
    past.ProcessInc(5); // 12: past the maximum, no redraw now
    EXPECT_EQ(past.Progress()->value(), 0);
    EXPECT_EQ(past.ProcessParams().Pos, 12);
    form.ProcessStop();
    past.ProcessStop();
}
