/*
 * Checks a numeric spin edit and the pair of up and down buttons it uses. Values reach the edit by
 * SetValue, by typing, or by steps from buttons, keys and wheel, and are read back both as text
 * and as number. Typed text is left alone until the edit loses the focus, while reading the value
 * already applies the bounds. The button tests cover the timing of a held button and the arrow
 * keys.
 */
#include "framework/OVSpin.h"
#include "core/FormatSettings.h"
#include "framework/OVSpinButtons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

// Fixes the C locale so that "." is the decimal separator on any machine, and takes it back
// afterwards because the setting is shared by the whole program.
class SpinEditTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUserLocale(QLocale::c()); }
    void TearDown() override { ResetUserLocale(); }

    static QString Text(const TOVSpinEdit &edit) { return edit.text(); }

    // Empties the inner line edit first, so the typed keys make up the whole text. The keys go to
    // the spin edit and thus pass through its own filter.
    static void Type(TOVSpinEdit &edit, const QString &text)
    {
        edit.findChild<QLineEdit *>()->clear();
        QTest::keyClicks(&edit, text);
    }

    // Sends the event directly, so the edit need not be shown or really hold the focus.
    static void Leave(TOVSpinEdit &edit)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &out);
    }

    // A delta of 120 is one notch of a usual wheel; a positive one steps up.
    static void Wheel(TOVSpinEdit &edit, int delta)
    {
        QWheelEvent event(QPointF(5, 5), edit.mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&edit, &event);
    }
};

} // namespace

TEST_F(SpinEditTest, WritingRoundsClampsAndFormats)
{
    struct Case
    {
        int Digits;
        double Min, Max, Written;
        const char *Shown;
    };
    // Equal bounds of 0 and 0 mean no bounds, which is why -5 stays. With digits the value is
    // rounded, halves away from zero (-2.25 gives -2.3); with none, or a negative number of
    // digits, the fraction is cut, so 2.7 gives 2 and -0.4 gives "0" without a sign.
    const Case cases[] = {
        {2, 0, 0, 1.236, "1.24"}, {2, 0, 0, 1.234, "1.23"},       {1, 0, 0, -2.25, "-2.3"},
        {0, 1, 99999, 0, "1"},    {0, 1, 99999, 123456, "99999"}, {0, 0, 0, -5, "-5"},
        {0, 0, 0, 2.7, "2"},      {3, 0, 0, 0.5, "0.500"},        {-3, 0, 0, 7.9, "7"},
        {0, -10, 10, -0.4, "0"},
    };
    for (const Case &c : cases) {
        TOVSpinEdit edit;
        edit.SetDecimalDigits(c.Digits);
        edit.SetMinValue(c.Min);
        edit.SetMaxValue(c.Max);
        edit.SetValue(c.Written);
        EXPECT_EQ(Text(edit), QString::fromLatin1(c.Shown)) << c.Written;
    }
}

TEST_F(SpinEditTest, DecimalSeparatorComesFromTheUserLocale)
{
    SetUserLocale(QLocale(QLocale::Russian, QLocale::Russia));
    TOVSpinEdit edit;
    edit.SetDecimalDigits(2);
    edit.SetValue(1.236);
    EXPECT_EQ(Text(edit), QStringLiteral("1,24"));
    // The value reads back as rounded for display, not as the 1.236 that was written.
    EXPECT_DOUBLE_EQ(edit.Value(), 1.24);
    edit.SetValue(12345.5);
    // No thousands separator is put in, though the locale has one.
    EXPECT_EQ(Text(edit), QStringLiteral("12345,50"));
}

TEST_F(SpinEditTest, TypedTextStaysUntilLeftButReadsWithinBounds)
{
    TOVSpinEdit edit;
    edit.SetMinValue(1);
    edit.SetMaxValue(100);
    Type(edit, "150");
    EXPECT_EQ(Text(edit), QStringLiteral("150"));
    EXPECT_DOUBLE_EQ(edit.TypedValue(), 150);
    EXPECT_DOUBLE_EQ(edit.Value(), 100); // a default button cannot commit 150
    Leave(edit);
    EXPECT_EQ(Text(edit), QStringLiteral("100"));

    TOVSpinEdit decimals;
    decimals.SetDecimalDigits(2);
    Type(decimals, "1.234");
    // Before the edit is left the typed third decimal still counts; leaving rounds both text and
    // value.
    EXPECT_DOUBLE_EQ(decimals.Value(), 1.234);
    Leave(decimals);
    EXPECT_EQ(Text(decimals), QStringLiteral("1.23"));

    // A value already in range keeps its text as typed.
    TOVSpinEdit plain;
    plain.SetDecimalDigits(2);
    Type(plain, "+1.5");
    Leave(plain);
    EXPECT_EQ(Text(plain), QStringLiteral("+1.5"));
}

TEST_F(SpinEditTest, TextThatIsNoNumberReadsAsMinimum)
{
    TOVSpinEdit edit;
    edit.SetMinValue(3);
    edit.SetMaxValue(9);
    // setText goes past the key filter and can therefore bring in text that typing could not.
    edit.findChild<QLineEdit *>()->setText(QStringLiteral("--"));
    EXPECT_DOUBLE_EQ(edit.Value(), 3);
    // A comma is read as a decimal separator even though the locale in force uses a point.
    edit.findChild<QLineEdit *>()->setText(QStringLiteral("4,5"));
    EXPECT_DOUBLE_EQ(edit.Value(), 4.5);
}

TEST_F(SpinEditTest, ButtonsKeysAndWheelStepUnlessReadOnly)
{
    TOVSpinEdit edit;
    edit.SetIncrement(2.5);
    edit.SetDecimalDigits(1);
    edit.SetMinValue(0);
    edit.SetMaxValue(10);
    edit.SetValue(5);
    edit.Buttons()->UpButton()->ClickMe();
    EXPECT_DOUBLE_EQ(edit.Value(), 7.5);
    QTest::keyClick(&edit, Qt::Key_Down);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(edit.Value(), 2.5);
    // Three notches of 2.5 take the value from 2.5 over 5 and 7.5 to 10.
    Wheel(edit, 120);
    Wheel(edit, 120);
    Wheel(edit, 120);
    EXPECT_DOUBLE_EQ(edit.Value(), 10); // clamped at the maximum
    Wheel(edit, -120);
    EXPECT_DOUBLE_EQ(edit.Value(), 7.5);

    // Read-only has to block all three ways of stepping, so each is tried once.
    edit.setReadOnly(true);
    edit.Buttons()->UpButton()->ClickMe();
    QTest::keyClick(&edit, Qt::Key_Up);
    Wheel(edit, -120);
    EXPECT_DOUBLE_EQ(edit.Value(), 7.5);
}

TEST_F(SpinEditTest, OnlyNumberCharactersPass)
{
    TOVSpinEdit edit;
    // The letters are dropped one by one as they arrive, which leaves "-12.5". Even "e" is
    // refused, so no exponent can be typed.
    Type(edit, "a-1x2.5e");
    EXPECT_EQ(Text(edit), QStringLiteral("-12.5"));
}

TEST_F(SpinEditTest, EditorDisabledRefusesTypingAndPasteButStepsWork)
{
    TOVSpinEdit edit;
    edit.SetValue(4);
    edit.SetEditorEnabled(false);
    // Puts the cursor behind the 4, where a typed 7 would give "47" and Backspace would remove the
    // digit.
    edit.findChild<QLineEdit *>()->end(false);
    QTest::keyClicks(&edit, "7a");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(Text(edit), QStringLiteral("4"));
    QApplication::clipboard()->setText(QStringLiteral("99"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(edit), QStringLiteral("4"));
    edit.Buttons()->UpButton()->ClickMe();
    EXPECT_EQ(Text(edit), QStringLiteral("5"));

    edit.SetEditorEnabled(true);
    edit.findChild<QLineEdit *>()->end(false);
    // The same paste works once the editor is enabled: the clipboard's 99 goes behind the 5 at the
    // cursor.
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(edit), QStringLiteral("599"));
}

TEST_F(SpinEditTest, ChangeEventFollowsTheText)
{
    TOVSpinEdit edit;
    int changes = 0;
    edit.OnChange = [&](QObject *sender) {
        EXPECT_EQ(sender, &edit);
        ++changes;
    };
    edit.SetValue(3);
    // Writing the same value leaves the text as it was, so no second event is sent.
    edit.SetValue(3);
    EXPECT_EQ(changes, 1);
}

TEST(SpinButtons, HeldButtonRepeatsAfter300ThenEvery100Ms)
{
    QWidget owner;
    owner.resize(120, 24);
    TOVSpinButtons buttons(&owner);
    buttons.UpdateSize();
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    int ups = 0;
    int downs = 0;
    buttons.OnUpClick = [&](QObject *sender) {
        EXPECT_EQ(sender, &buttons);
        ++ups;
    };
    buttons.OnDownClick = [&](QObject *) { ++downs; };
    TTimerSpeedButton *up = buttons.UpButton();

    QElapsedTimer clock;
    // Started before the press, so the measured time cannot be shorter than the timer's own.
    clock.start();
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(ups, 1); // one step at the press
    ASSERT_NE(up->RepeatTimer(), nullptr);
    EXPECT_EQ(up->RepeatTimer()->interval(), TTimerSpeedButton::FirstRepeatMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ups >= 2; }, 5000));
    // The second step is due 300 ms after the press; 10 ms are allowed for timer tolerance.
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_EQ(up->RepeatTimer()->interval(), TTimerSpeedButton::RepeatMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ups >= 4; }, 5000));
    // Steps 3 and 4 follow at 400 and 500 ms, again less 10 ms.
    EXPECT_GE(clock.elapsed(), 490);

    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_EQ(up->RepeatTimer(), nullptr);
    const int released = ups;
    // 250 ms is longer than two repeat intervals, so a timer still running would have added steps.
    QTest::qWait(250);
    EXPECT_EQ(ups, released);
    EXPECT_EQ(downs, 0);

    // Losing the mouse (the buttons disabled while held) stops the repeat as well.
    QTest::mousePress(buttons.DownButton(), Qt::LeftButton);
    EXPECT_EQ(downs, 1);
    buttons.setEnabled(false);
    // 450 ms is well past the first repeat at 300 ms; the count stays at the one step made by the
    // press.
    QTest::qWait(450);
    EXPECT_EQ(downs, 1);
    QTest::mouseRelease(buttons.DownButton(), Qt::LeftButton);
}

TEST(SpinButtons, ArrowKeysPressTheButtonsAndSizeFollowsOwner)
{
    QWidget owner;
    owner.resize(100, 30);
    TOVSpinButtons buttons(&owner);
    buttons.UpdateSize();
    EXPECT_EQ(buttons.UpButton()->width(), 20);
    // Two buttons of 20 pixels each and 2 pixels more.
    EXPECT_EQ(buttons.width(), 2 + 40);
    int ups = 0;
    int downs = 0;
    buttons.OnUpClick = [&](QObject *) { ++ups; };
    buttons.OnDownClick = [&](QObject *) { ++downs; };
    QTest::keyClick(&buttons, Qt::Key_Up);
    QTest::keyClick(&buttons, Qt::Key_Down);
    QTest::keyClick(&buttons, Qt::Key_Down);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 2);
}
