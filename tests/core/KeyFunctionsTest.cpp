/*
 * Checks the queries for held modifier keys and mouse buttons by simulating input with QTest. The
 * fixture shows a small window and waits until it is exposed; the tests then send it presses and
 * releases and ask functions that take no window. Each press is paired with a release, since held
 * state belongs to the application and could carry over into the next test.
 */
#include "core/Key_Functions.h"

#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

// The state comes from the event queue, so the tests feed real (spontaneous)
// input events to a window and read the state back.
class KeyState : public testing::Test
{
protected:
    void SetUp() override
    {
        FWindow.resize(100, 100);
        FWindow.show();
        // A fatal failure in SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
    }
    QWindow FWindow;
};

TEST_F(KeyState, NothingIsHeldAtRest)
{
    EXPECT_FALSE(IsCtrlDown());
    EXPECT_FALSE(IsShiftDown());
    EXPECT_FALSE(IsMouseButtonDown());
}

TEST_F(KeyState, ModifierKeysAreSeenWhileDown)
{
    QTest::keyPress(&FWindow, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(IsCtrlDown());
    EXPECT_FALSE(IsShiftDown());
    QTest::keyPress(&FWindow, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(IsShiftDown());
    // The modifier argument gives the state after the event, so releasing Ctrl passes only the
    // Shift that remains.
    QTest::keyRelease(&FWindow, Qt::Key_Control, Qt::ShiftModifier);
    EXPECT_FALSE(IsCtrlDown());
    EXPECT_TRUE(IsShiftDown());
    QTest::keyRelease(&FWindow, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_FALSE(IsShiftDown());
}

TEST_F(KeyState, EitherMouseButtonCounts)
{
    const QPoint at(10, 10);
    QTest::mousePress(&FWindow, Qt::RightButton, Qt::NoModifier, at);
    EXPECT_TRUE(IsRightButtonDown());
    EXPECT_FALSE(IsLeftButtonDown());
    EXPECT_TRUE(IsMouseButtonDown());
    QTest::mouseRelease(&FWindow, Qt::RightButton, Qt::NoModifier, at);
    EXPECT_FALSE(IsMouseButtonDown());

    QTest::mousePress(&FWindow, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(IsLeftButtonDown());
    EXPECT_TRUE(IsMouseButtonDown());
    QTest::mouseRelease(&FWindow, Qt::LeftButton, Qt::NoModifier, at);

    QTest::mousePress(&FWindow, Qt::MiddleButton, Qt::NoModifier, at);
    // The middle button does not count as a held button.
    EXPECT_FALSE(IsMouseButtonDown());
    QTest::mouseRelease(&FWindow, Qt::MiddleButton, Qt::NoModifier, at);
}
