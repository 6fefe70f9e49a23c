/*
 * Checks a time picker made of single-digit edits grouped into fields such as hours, minutes and
 * seconds. A time is a fraction of a day; writing it fills the digits of the current style, and
 * reading goes back through what was written or typed. Keys are sent to the digit that has the
 * focus, and the focus moves round the digits as a ring. The last part measures and draws the
 * digits to prove that they fit their edits with different fonts and screen resolutions.
 */
#include "framework/OVTimeEdit.h"
#include "core/FormatSettings.h"
#include "framework/OVSpinButtons.h"

#include "DpiTestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QWheelEvent>

#include <functional>

namespace {

// Builds a time as a fraction of a day: 01:30:00 is 5400000 ms of 86400000, or 0.0625. The parts
// are not checked, so 25 hours give a value above 1, which the duration tests need.
TDateTime HMS(int h, int m, int s, int ms = 0)
{
    return (((h * 60 + m) * 60 + s) * 1000 + ms) / 86400000.0;
}

// The values of the fields, "01:30:00" style, joined by ":".
QString Shown(const TOVTimePickerCustom &picker)
{
    // A group is one field and holds one edit for each of its digits, so the digits are joined
    // first and the fields after.
    QStringList parts;
    for (const auto &group : picker.Groups()) {
        QString digits;
        for (const QLineEdit *edit : group->Edits())
            digits += edit->text();
        parts.append(digits);
    }
    return parts.join(':');
}

class TimePickerTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUserLocale(QLocale::c()); }
    void TearDown() override { ResetUserLocale(); }

    // A shown and active window, so that focus moves between the digits.
    void Show(TOVTimePickerCustom &picker)
    {
        picker.show();
        QApplication::setActiveWindow(&picker);
        // A failed ASSERT in a helper leaves just the helper; the test that called Show goes on
        // and fails at its own checks.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
        picker.FocusFirstEdit();
    }

    // Group counts the fields of the current style and Index the digits from the left, so in
    // hours, minutes and seconds (2, 1) is the last digit.
    static QLineEdit *Digit(const TOVTimePickerCustom &picker, int Group, int Index)
    {
        return picker.Groups()[Group]->Edits()[Index];
    }
};

TEST_F(TimePickerTest, WrittenTimesShowPerStyleWithFractionsCut)
{
    struct Case
    {
        TTimePickerStyle Style;
        TDateTime Written;
        const char *Shown;
        qint64 ReadMs;
    };
    // As a time of day, whole days are dropped, and so are hours if the style has none: 1:04:05
    // shows 04:05. Fractions are cut, never rounded: 456 ms with one digit shows 4. A negative
    // time or NaN gives zero.
    const Case cases[] = {
        {TTimePickerStyle::tpsHMS, 1 + HMS(1, 30, 0), "01:30:00", 5400000},
        {TTimePickerStyle::tpsHMSZ, HMS(1, 2, 3, 456), "01:02:03:4", 3723400},
        {TTimePickerStyle::tpsHMSZZ, HMS(1, 2, 3, 456), "01:02:03:45", 3723450},
        {TTimePickerStyle::tpsHMSZZZ, HMS(1, 2, 3, 456), "01:02:03:456", 3723456},
        {TTimePickerStyle::tpsHM, HMS(12, 34, 56), "12:34", 45240000},
        {TTimePickerStyle::tpsMS, HMS(1, 4, 5), "04:05", 245000},
        {TTimePickerStyle::tpsHMS, -0.5, "00:00:00", 0},
        {TTimePickerStyle::tpsHMS, std::nan(""), "00:00:00", 0},
    };
    for (const Case &c : cases) {
        TOVTimePickerCustom picker(nullptr, c.Style);
        picker.SetTime(c.Written);
        EXPECT_EQ(Shown(picker), c.Shown) << c.Shown;
        // The picker reads back what its fields show: 01:02:03 is 3723 s, and the single digit 4
        // adds 400 ms, not the 456 written.
        EXPECT_EQ(picker.TimeMs(), c.ReadMs) << c.Shown;
    }
}

TEST_F(TimePickerTest, DurationsPastWhatTheFieldsShowAreClampedNotWrapped)
{
    struct Case
    {
        TTimePickerStyle Style;
        TDateTime Written;
        const char *Shown;
    };
    // A duration too long for the fields shows their largest value: 25:30 becomes 23:59:59, where
    // a time of day would wrap to 01:30. In minutes and seconds the limit is 59:59, which
    // 59:59.999 also shows because the fraction is cut.
    const Case cases[] = {
        {TTimePickerStyle::tpsHMS, HMS(25, 30, 0), "23:59:59"},
        {TTimePickerStyle::tpsHMS, HMS(24, 0, 0), "23:59:59"},
        {TTimePickerStyle::tpsHMS, HMS(23, 59, 59, 900), "23:59:59"},
        {TTimePickerStyle::tpsHMSZ, 3.0, "23:59:59:9"},
        {TTimePickerStyle::tpsMS, HMS(1, 5, 0), "59:59"},
        {TTimePickerStyle::tpsMS, HMS(0, 59, 59, 999), "59:59"},
        {TTimePickerStyle::tpsHM, HMS(10, 5, 0), "10:05"},
    };
    for (const Case &c : cases) {
        TOVTimePickerCustom picker(nullptr, c.Style);
        // Set before the time is written, since it decides how that time is fitted into the
        // fields.
        picker.SetIsDuration(true);
        picker.SetTime(c.Written);
        EXPECT_EQ(Shown(picker), c.Shown) << c.Shown;
    }
}

TEST_F(TimePickerTest, SteppingStopsAtTheBoundsAndNeverCarries)
{
    TOVHMSTimePicker picker;
    picker.SetTime(HMS(23, 0, 59));
    picker.Buttons()->UpButton()->ClickMe(); // no field entered yet: the hours
    EXPECT_EQ(Shown(picker), "23:00:59");

    // Entering a field makes it the one that the buttons and the wheel step. The handler is called
    // directly, so the picker need not be shown or focused.
    picker.Groups()[1]->OnEnter(nullptr);
    picker.Buttons()->DownButton()->ClickMe();
    // The minutes stand at 0 and do not borrow from the hours.
    EXPECT_EQ(Shown(picker), "23:00:59");

    picker.Groups()[2]->OnEnter(nullptr);
    picker.Buttons()->UpButton()->ClickMe();
    // The seconds stand at 59 and do not carry into the minutes.
    EXPECT_EQ(Shown(picker), "23:00:59");

    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The wheel steps the seconds, the field entered last.
    QApplication::sendEvent(&picker, &wheel);
    EXPECT_EQ(Shown(picker), "23:00:58");
}

TEST_F(TimePickerTest, TypingClampsTheFieldAndMovesAlongTheRing)
{
    TOVHMSTimePicker picker;
    int changes = 0;
    picker.OnChange = [&](QObject *) { ++changes; };
    Show(picker);
    ASSERT_EQ(QApplication::focusWidget(), Digit(picker, 0, 0));

    // A 9 in the first digit makes the hours 90, which is clamped to 23. The focus still moves on
    // to the second digit, and the correction is not reported as a second change.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_9);
    EXPECT_EQ(Shown(picker), "23:00:00");
    EXPECT_EQ(QApplication::focusWidget(), Digit(picker, 0, 1));
    EXPECT_EQ(changes, 1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A); // dropped
    // Delete is ignored too: a digit edit never becomes empty, so a field can always be read as a
    // number.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(Shown(picker), "23:00:00");
    EXPECT_EQ(QApplication::focusWidget(), Digit(picker, 0, 1));

    picker.FocusEdit(Digit(picker, 2, 1));
    // The last digit of the ring is followed by the first one, so typing goes on at the hours.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    EXPECT_EQ(Shown(picker), "23:00:07");
    EXPECT_EQ(QApplication::focusWidget(), Digit(picker, 0, 0));
    // 23 hours and 7 seconds are 82807 s.
    EXPECT_EQ(picker.TimeMs(), 82807000);
}

TEST_F(TimePickerTest, ArrowKeysWalkTheRingAndStepTheField)
{
    TOVHMSTimePicker picker;
    Show(picker);
    QTest::keyClick(Digit(picker, 0, 0), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), Digit(picker, 2, 1));
    QTest::keyClick(Digit(picker, 2, 1), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), Digit(picker, 0, 0));

    // The second digit of the minutes has the focus, but a step changes the field as a whole.
    picker.FocusEdit(Digit(picker, 1, 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus); // only the keypad's steps
    EXPECT_EQ(Shown(picker), "00:02:00");
    // The digit is selected again after a step, so the next typed key replaces it instead of being
    // added to it.
    EXPECT_EQ(Digit(picker, 1, 1)->selectedText(), "2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(Shown(picker), "00:01:00");
}

TEST_F(TimePickerTest, BackspaceClearsTheTimeAndGoesToTheFirstDigit)
{
    TOVFullTimePicker picker;
    picker.SetTime(HMS(5, 6, 7, 800));
    Show(picker);
    picker.FocusEdit(Digit(picker, 2, 1));
    // Backspace works on the whole time and not on the digit under the cursor, even from the
    // middle of the picker.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(Shown(picker), "00:00:00:0");
    EXPECT_EQ(QApplication::focusWidget(), Digit(picker, 0, 0));
}

TEST_F(TimePickerTest, AccuracyChangesTheStyleAndKeepsTheTime)
{
    TOVHMSTimePicker picker;
    picker.SetTime(HMS(3, 4, 5, 678));
    EXPECT_EQ(picker.Accuracy(), TTimeAccuracy::taSec);
    picker.SetAccuracy(TTimeAccuracy::taMSec);
    EXPECT_EQ(picker.Style(), TTimePickerStyle::tpsHMSZZZ);
    // The milliseconds were not visible in the first style, yet they come back. The picker keeps
    // the written time besides the shown digits, so a change of style loses nothing.
    EXPECT_EQ(Shown(picker), "03:04:05:678");

    // Both two-field styles count as accurate to the second, although hours and minutes show no
    // seconds.
    const std::pair<TTimePickerStyle, TTimeAccuracy> pairs[] = {
        {TTimePickerStyle::tpsHMSZ, TTimeAccuracy::taDSec},
        {TTimePickerStyle::tpsHMSZZ, TTimeAccuracy::taSSec},
        {TTimePickerStyle::tpsHM, TTimeAccuracy::taSec},
        {TTimePickerStyle::tpsMS, TTimeAccuracy::taSec},
    };
    for (const auto &[style, accuracy] : pairs) {
        picker.SetStyle(style);
        EXPECT_EQ(picker.Accuracy(), accuracy);
    }
    // The style is minutes and seconds here, which already has this accuracy; asking for it still
    // brings back all three fields.
    picker.SetAccuracy(TTimeAccuracy::taSec);
    EXPECT_EQ(picker.Style(), TTimePickerStyle::tpsHMS);
}

TEST_F(TimePickerTest, TypedDigitsSurviveARebuild)
{
    TOVHMSTimePicker picker;
    picker.SetTime(HMS(1, 0, 0));
    Show(picker);
    picker.FocusEdit(Digit(picker, 1, 0));
    // The 4 is only in the digits so far. Changing the buttons must take it over into the rebuilt
    // fields: 00 minutes became 40.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_4);
    picker.SetShowButtons(false);
    EXPECT_EQ(Shown(picker), "01:40:00");
    EXPECT_FALSE(picker.Buttons()->isVisibleTo(&picker));
}

// The digits typed under one layout are read with that layout, not the one that replaces it.
TEST_F(TimePickerTest, TypedDigitsSurviveAChangeOfLayout)
{
    // The time 01:02:03 is shown in style From, Key is typed at the given digit, and Change then
    // switches the layout. Shown and Time are what must come out.
    struct Case
    {
        TTimePickerStyle From;
        int Group, Index;
        Qt::Key Key;
        std::function<void(TOVTimePickerCustom &)> Change;
        QString Shown;
        TDateTime Time;
    };
    const auto style = [](TTimePickerStyle Style) {
        // Style is captured by value because the inner function runs long after the outer call has
        // returned.
        return [Style](TOVTimePickerCustom &picker) { picker.SetStyle(Style); };
    };
    const auto accuracy = [](TTimeAccuracy Accuracy) {
        return [Accuracy](TOVTimePickerCustom &picker) { picker.SetAccuracy(Accuracy); };
    };
    // A typed 4 as the single fraction digit means 400 ms, so three digits must show 400 and not
    // 004. In the last case the hour is gone: minutes and seconds cannot show it, so the typed
    // 52:03 is read as the whole time.
    const Case cases[] = {
        {TTimePickerStyle::tpsHMSZ, 3, 0, Qt::Key_4, style(TTimePickerStyle::tpsHMSZZZ),
         "01:02:03:400", HMS(1, 2, 3, 400)},
        {TTimePickerStyle::tpsHMSZ, 3, 0, Qt::Key_4, accuracy(TTimeAccuracy::taSSec), "01:02:03:40",
         HMS(1, 2, 3, 400)},
        {TTimePickerStyle::tpsHMS, 1, 0, Qt::Key_4, style(TTimePickerStyle::tpsMS), "42:03",
         HMS(0, 42, 3)},
        {TTimePickerStyle::tpsMS, 0, 0, Qt::Key_5, style(TTimePickerStyle::tpsHMS), "00:52:03",
         HMS(0, 52, 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.From));
        TOVTimePickerCustom picker(nullptr, c.From);
        picker.SetTime(HMS(1, 2, 3));
        Show(picker);
        picker.FocusEdit(Digit(picker, c.Group, c.Index));
        QTest::keyClick(QApplication::focusWidget(), c.Key);
        c.Change(picker);
        EXPECT_EQ(Shown(picker), c.Shown);
        // Compared in whole milliseconds, because fractions of a day are rarely exact as
        // floating-point numbers.
        EXPECT_EQ(picker.TimeMs(), TimeUtil().ToMSecInt(c.Time));
    }
}

TEST_F(TimePickerTest, TimeTextsPerStyleAndTheClipboard)
{
    TOVTimePickerCustom hm(nullptr, TTimePickerStyle::tpsHM);
    hm.SetTimeStr("12:30");
    EXPECT_EQ(hm.TimeMs(), 45000000);
    EXPECT_EQ(hm.TimeStr(), "12:30");

    TOVTimePickerCustom ms(nullptr, TTimePickerStyle::tpsMS);
    // The style decides what two numbers mean: here 4 minutes and 5 seconds, 245 s, whereas the
    // style above reads 12:30 as hours and minutes.
    ms.SetTimeStr("04:05");
    EXPECT_EQ(ms.TimeMs(), 245000);
    EXPECT_EQ(ms.TimeStr(), "04:05");

    TOVHMSTimePicker picker;
    picker.SetTime(HMS(7, 8, 9));
    Show(picker);
    // The key goes to a single digit, but the whole time is copied.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), picker.TimeStr());
    EXPECT_EQ(picker.TimeStr(), "07:08:09");

    QApplication::clipboard()->setText("12:34:56");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Shown(picker), "12:34:56");

    // Text that is no time sets the picker to zero; the previous time is not kept.
    QApplication::clipboard()->setText("no time");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Shown(picker), "00:00:00");
}

TEST_F(TimePickerTest, EmptyPickerIsDisabledHidesItsDigitsAndIgnoresWrites)
{
    TOVHMSTimePicker picker;
    picker.SetTime(HMS(1, 2, 3));
    picker.SetIsEmpty(true);
    EXPECT_FALSE(picker.isEnabled());
    // An empty picker reads as 0, while its digits keep 01:02:03 behind the scenes, as the check
    // after the ignored write shows.
    EXPECT_EQ(picker.Time(), 0);
    picker.SetTime(HMS(4, 5, 6));
    EXPECT_EQ(Shown(picker), "01:02:03");
    // The digits are hidden by giving the text the colour of its background, so their contents
    // need not be touched.
    const QPalette p = Digit(picker, 0, 0)->palette();
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text),
              p.color(QPalette::Disabled, QPalette::Base));

    picker.SetIsEmpty(false);
    EXPECT_TRUE(picker.isEnabled());
    EXPECT_NE(Digit(picker, 0, 0)->palette().color(QPalette::Active, QPalette::Text),
              Digit(picker, 0, 0)->palette().color(QPalette::Active, QPalette::Base));
}

TEST_F(TimePickerTest, TabEntersAtTheFirstDigitAndLeavesToTheNeighbours)
{
    QWidget form;
    auto *layout = new QHBoxLayout(&form);
    auto *before = new QLineEdit(&form);
    // The form is the parent of the three widgets and deletes them; their order of creation also
    // sets the tab order.
    auto *picker = new TOVHMSTimePicker(&form);
    auto *after = new QLineEdit(&form);
    for (QWidget *w : {static_cast<QWidget *>(before), static_cast<QWidget *>(picker),
                       static_cast<QWidget *>(after)})
        layout->addWidget(w);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Digit(*picker, 0, 0));
    // One Tab leaves the picker from its first digit: the six digits are a single stop, and moving
    // between them is left to the arrow keys.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    // Coming from behind also enters at the first digit, not at the last.
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Digit(*picker, 0, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

// Where a digit edit lays out its text: the style's contents rectangle less the
// text margins and the 2 pixels QLineEdit keeps on each side of its text. A
// text that needs more than this, with one pixel for the cursor, is scrolled
// and clipped.
int TextRoom(const QLineEdit *Edit)
{
    QStyleOptionFrame option;
    option.initFrom(Edit);
    // An edit without a frame still goes through the style, with a line width of 0, so both kinds
    // are measured in the same way.
    option.lineWidth = Edit->hasFrame()
                           ? Edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, Edit)
                           : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents =
        Edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, Edit);
    return contents.marginsRemoved(Edit->textMargins()).width() - 2 * 2;
}

// Every digit of every field of the picker fits inside its edit.
void ExpectDigitsFit(const TOVTimePickerCustom &Picker, const char *How)
{
    for (const auto &group : Picker.Groups())
        for (const QLineEdit *edit : group->Edits()) {
            // Made with the edit as the paint device, so the widths are those at the edit's
            // resolution and not at a general one.
            const QFontMetricsF metrics(edit->font(), edit);
            for (char digit = '0'; digit <= '9'; ++digit)
                EXPECT_LE(qRound(metrics.horizontalAdvance(QLatin1Char(digit))) + 1, TextRoom(edit))
                    << How << ": digit " << digit << " in a field " << edit->width()
                    << " wide, font " << edit->font().toString().toStdString();
        }
}

// The columns of Image that hold anything but the colour of its top left corner.
int InkWidth(const QImage &Image)
{
    // The corner is taken as background, so no ink may reach it.
    const QRgb background = Image.pixel(0, 0);
    int first = -1, last = -1;
    for (int x = 0; x < Image.width(); ++x)
        for (int y = 0; y < Image.height(); ++y)
            if (Image.pixel(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                // One pixel is enough to count the column.
                break;
            }
    // Gaps between the first and last inked column count too. With columns 3 to 9 inked the result
    // is 7; an image of one colour gives 0.
    return first < 0 ? 0 : last - first + 1;
}

// Every digit drawn in a field shows as much ink as in an edit with room to spare.
void ExpectDigitsDrawnWhole(QLineEdit *Edit, const char *How)
{
    // The reference edit has the same font and no frame, which would otherwise count as ink. It is
    // never shown, as grab() also draws hidden widgets.
    QLineEdit roomy;
    roomy.setFrame(false);
    roomy.setFont(Edit->font());
    roomy.setFixedWidth(Edit->width() * 4);
    // The digits are written into the picker's own edit, so its text is put back at the end.
    const QString kept = Edit->text();
    for (char digit = '0'; digit <= '9'; ++digit) {
        Edit->setText(QString(QLatin1Char(digit)));
        roomy.setText(QString(QLatin1Char(digit)));
        EXPECT_EQ(InkWidth(Edit->grab().toImage()), InkWidth(roomy.grab().toImage()))
            << How << ": digit " << digit;
    }
    Edit->setText(kept);
}

TEST_F(TimePickerTest, EveryDigitFitsInsideItsField)
{
    // The test below runs this one at set resolutions; without this check a run at the wrong one
    // would pass and prove nothing.
    ASSERT_TRUE(dpitest::RunsAtTheDpiAskedFor());
    QWidget form;
    auto *layout = new QHBoxLayout(&form);
    std::vector<TOVTimePickerCustom *> pickers;
    for (const TTimePickerStyle style :
         {TTimePickerStyle::tpsHMSZZZ, TTimePickerStyle::tpsHMS, TTimePickerStyle::tpsMS}) {
        pickers.push_back(new TOVTimePickerCustom(&form, style));
        pickers.back()->SetTime(HMS(13, 4, 56, 789));
        layout->addWidget(pickers.back());
    }
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const TOVTimePickerCustom *picker : pickers)
        ExpectDigitsFit(*picker, "default font");
    // A cursor or a selected digit would be drawn as ink and spoil the comparison with the
    // unfocused reference edit.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    ExpectDigitsDrawnWhole(Digit(*pickers[0], 0, 0), "default font");

    // A larger font, given to the form or to the picker itself, widens the fields again.
    QFont large = form.font();
    large.setPointSize(large.pointSize() * 2);
    // A font set on the form passes down to children that have none of their own, so this reaches
    // the picker without a call to it.
    form.setFont(large);
    ExpectDigitsFit(*pickers[0], "form's font doubled");
    QFont wide(QStringLiteral("DejaVu Sans Mono"));
    // large is already doubled, so this font has four times the size the form started with.
    wide.setPointSize(large.pointSize() * 2);
    pickers[1]->setFont(wide);
    // Checked without running events first: the field widths must follow the font at once.
    ExpectDigitsFit(*pickers[1], "own font");
    // The heights follow when the layouts run.
    QTest::qWait(50);
    ExpectDigitsDrawnWhole(Digit(*pickers[1], 2, 1), "own font");
}

// Runs the test above once for each resolution. It is named by a string, so renaming that test
// means changing the string too.
TEST_F(TimePickerTest, EveryDigitFitsInsideItsFieldAt96And144Dpi)
{
    for (const int dpi : {96, 144})
        EXPECT_TRUE(
            dpitest::RunAtDpi(QStringLiteral("TimePickerTest.EveryDigitFitsInsideItsField"), dpi));
}

} // namespace
