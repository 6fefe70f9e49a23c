/*
 * Opens real modal message boxes and answers them from inside their own event loop. A TMessageBox
 * call blocks until its box closes, so each test first arms OnBox with an action and then makes
 * the call; the action inspects the box and normally ends it with a click, a key or a close. What
 * the action saw is kept in locals captured by reference and checked after the call returns. The
 * fixture replaces the text lookup with a small table for the length of each test.
 */
#include "core/Hooks.h"
#include "core/Thread_Functions.h"
#include "framework/Dialog_Message.h"
#include "framework/MessageBox_Functions.h"
#include "framework/OVSpin.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

// A small language table behind the text lookup, switchable between two languages.
const QHash<QString, QString> Russian = {
    {"Ok", "ОК"},
    {"Yes", "Да"},
    {"No", "Нет"},
    {"Cancel", "Отмена"},
    {"Warning", "Внимание"},
    {"Error", "Ошибка"},
    {"Question", "Вопрос"},
    {"Information", "Информация"},
};
// Has the same keys as the Russian table, so redirecting gLanguage changes all these texts
// together.
const QHash<QString, QString> English = {
    {"Ok", "OK"},
    {"Yes", "Yes"},
    {"No", "No"},
    {"Cancel", "Cancel"},
    {"Warning", "Warning"},
    {"Error", "Error"},
    {"Question", "Question"},
    {"Information", "Information"},
};
const QHash<QString, QString> *gLanguage = &Russian;

// Reads gLanguage at each call, so a redirected pointer takes effect at the next lookup. A key the
// table lacks comes back unchanged.
QString Lookup(const QString &key)
{
    return gLanguage->value(key, key);
}

class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pointer is global and a test may leave it on English, so each test starts by setting
        // it back to Russian.
        gLanguage = &Russian;
        Hooks::SetTextLookup(&Lookup);
    }
    void TearDown() override { Hooks::SetTextLookup(FLookupBefore); }
    // Initialised when the fixture object is built, which GoogleTest does before SetUp. It
    // therefore holds the lookup from before the replacement, and TearDown can restore it.
    const Hooks::TTextLookup FLookupBefore = Hooks::TextLookup();

    // Runs Act on the box once it is shown (polled from the main thread's event loop).
    static void OnBox(std::function<void(TDialogMessage &)> Act)
    {
        // The timer has to outlive this function, which returns before the box exists. It has no
        // parent and deletes itself after its one use.
        auto *poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, Act] {
            auto *box = qobject_cast<TDialogMessage *>(QApplication::activeModalWidget());
            // The box is not up yet, or another modal widget is active, for which the cast gives
            // null. The next tick tries again.
            if (!box || !box->isVisible())
                return;
            // Stopped before Act runs, because Act may process events itself, as the title bar
            // test does, and another tick would then run it a second time.
            poll->stop();
            poll->deleteLater();
            Act(*box);
        });
        poll->start();
    }

    // The texts are in the order of ButtonList, which the tests also rely on when they click the
    // front or back button.
    static QStringList Captions(const TDialogMessage &box)
    {
        QStringList captions;
        for (const QPushButton *button : box.ButtonList())
            captions << button->text();
        return captions;
    }

    static QLabel *Message(TDialogMessage &box)
    {
        return box.findChild<QLabel *>(QStringLiteral("Label_Message"));
    }
};

} // namespace

TEST_F(MessageBoxTest, EscapePressesTheLastButton)
{
    QStringList captions;
    OnBox([&](TDialogMessage &box) {
        captions = Captions(box);
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    // The last of the two buttons is No, so Escape gives false. With three buttons, as below, the
    // last one is Cancel.
    EXPECT_FALSE(TMessageBox::YesNo(nullptr, QStringLiteral("Delete?")));
    EXPECT_EQ(captions, QStringList({"Да", "Нет"}));

    OnBox([](TDialogMessage &box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(TMessageBox::YesNoCancel(nullptr, QStringLiteral("Save?")), mrCancel);
}

TEST_F(MessageBoxTest, EnterPressesTheDefaultButton)
{
    OnBox([](TDialogMessage &box) {
        EXPECT_EQ(box.DefaultButton()->text(), QStringLiteral("Later"));
        QTest::keyClick(&box, Qt::Key_Return);
    });
    // The list pairs each caption with the result it returns. The final 11 names the default
    // button, so Enter presses "Later" although "Now" comes first.
    EXPECT_EQ(TMessageBox::Custom(nullptr, QStringLiteral("Now?"), {"Now", 10, "Later", 11},
                                  TMessageBoxIcon::mbiQuestion, {}, QString(), 11),
              11);
}

TEST_F(MessageBoxTest, TitleBarCloseFollowsTheButtons)
{
    // Yes/No: no Cancel and two buttons, so closing by the title bar is refused.
    bool stayed = false;
    OnBox([&](TDialogMessage &box) {
        box.close();
        // Lets a pending close take effect before the visibility is read, so that stayed is not
        // true merely because events were still waiting.
        QApplication::processEvents();
        stayed = box.isVisible();
        // The refused close leaves the box open, and without this click YesNo would not return.
        box.ButtonList().front()->click();
    });
    EXPECT_TRUE(TMessageBox::YesNo(nullptr, QStringLiteral("Go on?")));
    EXPECT_TRUE(stayed);

    struct Case
    {
        // The call is wrapped in a function so that the loop can arm OnBox before the box opens.
        std::function<int()> Show;
        int Expected;
    };
    const Case cases[] = {
        {[] { return int(TMessageBox::OkCancel(nullptr, QStringLiteral("x"))); }, 0},
        {[] { return TMessageBox::YesNoCancel(nullptr, QStringLiteral("x")); }, mrCancel},
        {[] {
             // A single button is enough to allow closing by the title bar. The result is mrCancel
             // even though that button is Yes.
             return TMessageBox::Custom(nullptr, QStringLiteral("x"), QStringLiteral("t"),
                                        {TMessageBoxButton::mbxYes}, TMessageBoxIcon::mbiNone);
         },
         mrCancel},
    };
    for (const Case &c : cases) {
        OnBox([](TDialogMessage &box) { box.close(); });
        EXPECT_EQ(c.Show(), c.Expected);
    }
}

TEST_F(MessageBoxTest, EmptyButtonListShowsLiteralOk)
{
    QStringList captions;
    OnBox([&](TDialogMessage &box) {
        captions = Captions(box);
        box.ButtonList().front()->click();
    });
    EXPECT_EQ(TMessageBox::Custom(nullptr, QStringLiteral("Done"), TMessageBoxButtons(),
                                  TMessageBoxIcon::mbiInformation),
              mrOk);
    // "Ok" is the literal caption and not the Russian table's text for that key, so the default
    // button of an empty list bypasses the lookup.
    EXPECT_EQ(captions, QStringList({"Ok"}));
}

TEST_F(MessageBoxTest, ButtonWithIdZeroClosesNothing)
{
    int clicks = 0;
    OnBox([&](TDialogMessage &box) {
        box.ButtonList().front()->click();
        // Counts 1 if the box is still visible after "Stay", whose id is 0. The click on "Go" then
        // ends it with 5.
        clicks += box.isVisible() ? 1 : 0;
        box.ButtonList().back()->click();
    });
    EXPECT_EQ(TMessageBox::Question(nullptr, QStringLiteral("?"), {"Stay", 0, "Go", 5}), 5);
    EXPECT_EQ(clicks, 1);
}

TEST_F(MessageBoxTest, IconsAndDefaultTitles)
{
    // Shows one box with the given icon and returns its picture and title. Both are copied inside
    // the action, while the box is still open.
    const auto image = [](TMessageBoxIcon icon) {
        QImage shown;
        QString title;
        OnBox([&](TDialogMessage &box) {
            shown = box.findChild<QLabel *>(QStringLiteral("MessageImage"))->pixmap().toImage();
            title = box.windowTitle();
            box.ButtonList().front()->click();
        });
        TMessageBox::Ok(nullptr, QStringLiteral("m"), icon);
        return std::make_pair(shown, title);
    };
    const auto warning = image(TMessageBoxIcon::mbiWarning);
    const auto error = image(TMessageBoxIcon::mbiError);
    const auto critical = image(TMessageBoxIcon::mbiCriticalError);
    const auto none = image(TMessageBoxIcon::mbiNone);
    EXPECT_FALSE(warning.first.isNull());
    EXPECT_EQ(error.first, warning.first); // an error shows the exclamation mark
    EXPECT_NE(critical.first, warning.first);
    // Without an icon the label has a null pixmap, which converts to a null image.
    EXPECT_TRUE(none.first.isNull());
    EXPECT_EQ(warning.second, QStringLiteral("Внимание"));
    EXPECT_EQ(error.second, QStringLiteral("Ошибка"));
    EXPECT_EQ(critical.second, QStringLiteral("Ошибка"));
    EXPECT_EQ(none.second, QGuiApplication::applicationDisplayName());
}

TEST_F(MessageBoxTest, LongMessageWrapsAndEmptyMessageTakesNoRoom)
{
    // 400 times five characters makes 2000, too many for one line within the width limit of 1024
    // checked below.
    const QString longText = QString(QStringLiteral("word ")).repeated(400);
    int wrappedHeight = 0;
    int lineHeight = 0;
    int width = 0;
    OnBox([&](TDialogMessage &box) {
        wrappedHeight = Message(box)->height();
        lineHeight = Message(box)->fontMetrics().height();
        width = box.width();
        box.ButtonList().front()->click();
    });
    TMessageBox::Info(nullptr, longText);
    // The label's height is compared with its own font, so the check for more than three lines
    // holds for whatever font is in use.
    EXPECT_GT(wrappedHeight, 3 * lineHeight);
    EXPECT_LE(width, 1024);

    // Starts as true, so the later false can come only from the action having read a hidden label.
    bool labelShown = true;
    int height = 0;
    OnBox([&](TDialogMessage &box) {
        labelShown = Message(box)->isVisible();
        height = box.height();
        box.ButtonList().front()->click();
    });
    TMessageBox::Ok(nullptr, QString(), TMessageBoxIcon::mbiNone);
    EXPECT_FALSE(labelShown);
    EXPECT_EQ(height, 100); // two margins and the bottom row, held at the minimum
}

TEST_F(MessageBoxTest, TextAndSpinWriteBackEvenAfterCancel)
{
    // The string is both the initial text of the edit and the place the result is written to.
    QString text = QStringLiteral("old");
    OnBox([](TDialogMessage &box) {
        auto *edit = box.findChild<QLineEdit *>(QStringLiteral("Edit_String"));
        EXPECT_EQ(edit->text(), QStringLiteral("old"));
        edit->setText(QStringLiteral("new name"));
        // Escape presses Cancel, the last button. The call returns mrCancel, yet the edited text
        // is still written back.
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(TMessageBox::Text(nullptr, QStringLiteral("Name?"), TMessageBoxIcon::mbiQuestion,
                                text, {"OK", mrOk, "Cancel", mrCancel}),
              mrCancel);
    EXPECT_EQ(text, QStringLiteral("new name"));

    // 150 lies above the range 1 to 100 passed below, so the spin box opens showing 100.
    double value = 150;
    QString shown;
    bool imageShown = true;
    OnBox([&](TDialogMessage &box) {
        auto *spin = box.findChild<TOVSpinEdit *>(QStringLiteral("Edit_Spin"));
        shown = spin->text();
        // The call passes the question icon, but a box with a spin edit keeps its image hidden.
        imageShown = box.findChild<QLabel *>(QStringLiteral("MessageImage"))->isVisible();
        spin->SetValue(42);
        box.ButtonList().back()->click();
    });
    EXPECT_EQ(TMessageBox::Spin(nullptr, QStringLiteral("Count?"), TMessageBoxIcon::mbiQuestion,
                                value, 1, 100, 1, {"OK", mrOk, "Cancel", mrCancel}),
              mrCancel);
    EXPECT_EQ(shown, QStringLiteral("100"));
    EXPECT_FALSE(imageShown);
    EXPECT_DOUBLE_EQ(value, 42);
}

TEST_F(MessageBoxTest, CountDownShowsSecondsAndEndsWithTheTimersResult)
{
    QStringList seen;
    OnBox([&](TDialogMessage &box) {
        QPushButton *def = box.DefaultButton();
        seen << def->text();
        // The box is the parent, so the timer goes with it and cannot touch the button afterwards.
        auto *watch = new QTimer(&box);
        QObject::connect(watch, &QTimer::timeout, [def, &seen] {
            // Records a caption only when it differs from the last one. Polling every 20 ms is
            // frequent enough to catch captions that change once a second.
            if (seen.back() != def->text())
                seen << def->text();
        });
        watch->start(20);
    });
    // mrYes selects the default button, which carries the countdown. 42 is the result when the 2
    // seconds run out, so it also proves that no button was pressed.
    EXPECT_EQ(TMessageBox::Timer(nullptr, QStringLiteral("Restart?"), {"Yes", mrYes, "No", mrNo},
                                 TMessageBoxIcon::mbiQuestion, mrYes, 42, 2),
              42);
    EXPECT_EQ(seen, QStringList({"Yes - 2", "Yes - 1"}));

    // The action only reads the caption and leaves the box alone, so the countdown itself has to
    // end it.
    OnBox([&](TDialogMessage &box) { seen = {box.DefaultButton()->text()}; });
    EXPECT_EQ(TMessageBox::InfoTimer(nullptr, QStringLiteral("Saved"), 1), mrOk);
    EXPECT_EQ(seen, QStringList({"ОК - 1"}));
}

TEST_F(MessageBoxTest, CtrlClickCopiesTheMessageAndStillAnswers)
{
    // Clears earlier content so that the text found at the end must come from this click.
    QApplication::clipboard()->clear();
    OnBox([](TDialogMessage &box) {
        QTest::mouseClick(box.ButtonList().back(), Qt::LeftButton, Qt::ControlModifier);
    });
    EXPECT_EQ(TMessageBox::YesNoCancel(nullptr, QStringLiteral("Copy me")), mrCancel);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Copy me"));
}

TEST_F(MessageBoxTest, CheckBoxCopiesWriteBackAndTaggedOneGetsALargerGap)
{
    QCheckBox first(QStringLiteral("Split by playlists"));
    QCheckBox second(QStringLiteral("Open the page"));
    second.setChecked(true);
    // The tag on the second box is what widens the gap above it: 10 pixels, against 3 above the
    // untagged first one.
    SetControlTag(&second, 1);
    int gapFirst = 0;
    int gapSecond = 0;
    OnBox([&](TDialogMessage &box) {
        // The dialog shows copies named by their index in the list. The originals stay with the
        // test and get the state back when the box is answered.
        auto *a = box.findChild<QCheckBox *>(QStringLiteral("CheckBox0"));
        auto *b = box.findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        gapFirst = a->y();
        // The distance from the bottom edge of the first copy to the top edge of the second.
        gapSecond = b->y() - (a->y() + a->height());
        EXPECT_TRUE(b->isChecked());
        // The clicks flip both copies, first from off to on and second from on to off, so
        // write-back is seen in both directions.
        a->click();
        b->click();
        box.ButtonList().front()->click();
    });
    TMessageBox::Ok(nullptr, QStringLiteral("Export"), TMessageBoxIcon::mbiQuestion,
                    TMessageBox::Checks({&first, &second}));
    EXPECT_TRUE(first.isChecked());
    EXPECT_FALSE(second.isChecked());
    EXPECT_EQ(gapFirst, 3);
    EXPECT_EQ(gapSecond, 10);

    EXPECT_TRUE(TMessageBox::Checks({}).isEmpty());
    // A null ahead of a valid box leaves the whole list empty; the valid one is not picked up.
    EXPECT_TRUE(TMessageBox::Checks({nullptr, &first}).isEmpty());
    EXPECT_EQ(TMessageBox::Checks({&first, &second}).size(), 2);
}

TEST_F(MessageBoxTest, WorkerThreadHandsTheBoxToTheMainThread)
{
    QThread *boxThread = nullptr;
    OnBox([&](TDialogMessage &box) {
        boxThread = box.thread();
        box.ButtonList().front()->click();
    });
    bool answer = false;
    // The box and the poll timer both run on the main thread, so RunWait has to keep that thread's
    // events going while it waits for the worker. The worker's answer is read only after it
    // returns.
    TThreadUtil::RunWait([&] { answer = TMessageBox::YesNo(nullptr, QStringLiteral("Stop?")); });
    EXPECT_TRUE(answer);
    EXPECT_EQ(boxThread, QApplication::instance()->thread());
}

TEST_F(MessageBoxTest, TextsFollowTheLanguage)
{
    QStringList captions;
    OnBox([&](TDialogMessage &box) {
        // The window title is appended as a fourth entry, so one comparison covers buttons and
        // title.
        captions = Captions(box) << box.windowTitle();
        box.ButtonList().front()->click();
    });
    TMessageBox::YesNoCancel(nullptr, QStringLiteral("m"));
    EXPECT_EQ(captions, QStringList({"Да", "Нет", "Отмена", "Вопрос"}));

    // Changed between two boxes: the second must fetch its texts anew instead of reusing those of
    // the first.
    gLanguage = &English;
    OnBox([&](TDialogMessage &box) {
        captions = Captions(box) << box.windowTitle();
        box.ButtonList().front()->click();
    });
    TMessageBox::YesNoCancel(nullptr, QStringLiteral("m"));
    EXPECT_EQ(captions, QStringList({"Yes", "No", "Cancel", "Question"}));
}

// Uses no fixture, since Fill stores the plain keys and the text lookup plays no part.
TEST(MessageBoxButtons, FillFromSetsAndPairs)
{
    TMessageBoxButtons buttons;
    buttons.Fill({TMessageBoxButton::mbxCancel, TMessageBoxButton::mbxOK});
    // The set named Cancel first, yet OK leads: the order of the buttons does not depend on the
    // order in which they were listed.
    EXPECT_EQ(buttons.IDs, QList<int>({mrOk, mrCancel}));
    EXPECT_EQ(buttons.Captions, QStringList({"Ok", "Cancel"}));
    buttons.DefaultID = mrOk;
    // The values are read in pairs of caption and id. "odd" has no id after it and is dropped. The
    // call also replaces the earlier buttons and resets DefaultID from mrOk to -1.
    buttons.Fill(QVariantList{"A", 3, "B", 4, "odd"});
    EXPECT_EQ(buttons.IDs, QList<int>({3, 4}));
    EXPECT_EQ(buttons.Captions, QStringList({"A", "B"}));
    EXPECT_EQ(buttons.DefaultID, -1);
}
