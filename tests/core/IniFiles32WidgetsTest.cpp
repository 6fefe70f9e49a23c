/*
 * Checks how TIniFile32 carries window placement and widget values into ini sections and back.
 * Most tests load a short ini text or write a control first, call the matching read or write
 * method, then compare the widget or the stored string. Scaling, centring and screen checks go
 * through services set by a free function rather than on the ini object, so the fixture resets
 * them around each test and the tests that need them install FakeServices first. The counters in
 * FakeServices lie outside that reset, so a test that reads one zeroes it beforehand.
 */
#include "core/IniFiles32Widgets.h"
#include "core/OVCrypt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

namespace {

// A monitor of 120 DPI and a record of the window helpers the settings file calls.
struct FakeServices
{
    // The helpers are static functions with no object to write to, so the record lives in static
    // members and keeps its values from one test to the next.
    static inline int Centred = 0;
    static inline QWidget *CentredPinPanel = nullptr;
    static inline int OnScreenChecks = 0;

    // The factor is 1.25, applied with rounding: 800 becomes 1000, and 26 gives 32.5, which rounds
    // to 33. Unscale goes the other way, 1000 back to 800.
    static int Scale(const QWidget *, int Value) { return qRound(Value * 120 / 96.0); }
    static int Unscale(const QWidget *, int Value) { return qRound(Value * 96 / 120.0); }
    static void Center(QWidget *, QObject *, QWidget *PinPanel)
    {
        ++Centred;
        CentredPinPanel = PinPanel;
    }
    static void OnScreen(QWidget *) { ++OnScreenChecks; }

    static void Install()
    {
        TControlStateServices services;
        services.ScaleByDPI = &Scale;
        services.UnscaleByDPI = &Unscale;
        services.CenterFormOnOwner = &Center;
        services.EnsureFormOnScreen = &OnScreen;
        SetControlStateServices(services);
    }
};

class ControlStateTest : public ::testing::Test
{
protected:
    // Empty services mean sizes pass through unscaled, which tests without FakeServices rely on: a
    // stored width of 320 has to arrive as 320, not 400.
    void SetUp() override { SetControlStateServices({}); }
    void TearDown() override { SetControlStateServices({}); }

    TIniFile32 Ini;
};

TEST_F(ControlStateTest, OlderUnderscoreKeysRestoreTheWindowAndWritingUsesTheDotForm)
{
    // Top is the one key given in both spellings, so 35 rather than 30 shows which is preferred.
    // Left, Width and Height exist with the underscore alone and exercise the fallback.
    Ini.LoadFromString("[Form]\r\nMain_Left=40\r\nMain_Top=30\r\nMain_Width=320\r\n"
                       "Main_Height=210\r\nMain.Top=35\r\n");
    QWidget form;
    form.setGeometry(0, 0, 100, 100);
    Ini.StateRead("Form", "Main", &form, {TStateOption::soAll});
    EXPECT_EQ(form.pos(), QPoint(40, 35)); // the "." form wins over the "_" form
    EXPECT_EQ(form.size(), QSize(320, 210));

    // The loaded text had no Main.Left, Main.Width or Main.Height, so finding them shows that the
    // write added them. State is stored too, as 0 for a normal window.
    Ini.StateWrite("Form", "Main", &form, {TStateOption::soAll});
    EXPECT_EQ(Ini.StringRead("Form", "Main.Left"), "40");
    EXPECT_EQ(Ini.StringRead("Form", "Main.Width"), "320");
    EXPECT_EQ(Ini.StringRead("Form", "Main.Height"), "210");
    EXPECT_EQ(Ini.StringRead("Form", "Main.State"), "0");
}

TEST_F(ControlStateTest, EmptyIdentUsesTheSuffixAlone)
{
    QWidget form;
    form.setGeometry(5, 6, 70, 80);
    // With soPosition alone no Width or Height may appear, while State is written regardless. The
    // comparison of the key list also fixes the order Left, Top, State.
    Ini.StateWrite("Dlg", &form, {TStateOption::soPosition});
    QStringList keys;
    Ini.ReadSectionNames("Dlg", keys);
    EXPECT_EQ(keys, QStringList({"Left", "Top", "State"}));

    QWidget other;
    other.setGeometry(0, 0, 70, 80);
    Ini.StateRead("Dlg", &other, {TStateOption::soPosition});
    EXPECT_EQ(other.pos(), QPoint(5, 6));
}

TEST_F(ControlStateTest, SizesAreStoredAt96DPIAndScaledToTheMonitor)
{
    FakeServices::Install();
    Ini.LoadFromString("[Form]\r\nW.Width=800\r\nW.Height=400\r\n");
    QWidget form;
    form.resize(10, 10);
    Ini.StateRead("Form", "W", &form, {TStateOption::soSize});
    EXPECT_EQ(form.size(), QSize(1000, 500));

    // The window is now 1000 by 500 pixels, so getting 800 and 400 back proves that repeated
    // reading and writing does not make the stored size grow.
    Ini.StateWrite("Form", "W", &form, {TStateOption::soSize});
    EXPECT_EQ(Ini.StringRead("Form", "W.Width"), "800");
    EXPECT_EQ(Ini.StringRead("Form", "W.Height"), "400");
    // The default is a 96 DPI value as well: with the key missing, 80 is scaled to 100.
    EXPECT_EQ(Ini.IntegerReadDPI("Form", "Missing", &form, 80), 100);
}

TEST_F(ControlStateTest, OnlySizeKeepsThePositionAndChecksTheScreen)
{
    FakeServices::Install();
    FakeServices::OnScreenChecks = 0;
    // Left and Top are present on purpose: with soSize they must be ignored, so the window stays
    // at 12, 13. The width of 96 becomes 120.
    Ini.LoadFromString("[Form]\r\nLeft=500\r\nTop=500\r\nWidth=96\r\n");
    QWidget form;
    form.setGeometry(12, 13, 50, 50);
    Ini.StateRead("Form", &form, {TStateOption::soSize});
    EXPECT_EQ(form.pos(), QPoint(12, 13));
    EXPECT_EQ(form.width(), 120);
    EXPECT_EQ(FakeServices::OnScreenChecks, 1);
}

TEST_F(ControlStateTest, PinPanelGetsItsButtonAndTheWindowIsCentredThroughIt)
{
    FakeServices::Install();
    FakeServices::Centred = 0;
    QWidget form;
    // The panel belongs to the form, and its layout and pin button belong to the panel, so
    // everything is released when the form goes out of scope.
    auto *panel = new QWidget(&form);
    new QHBoxLayout(panel);
    Ini.LoadFromString("[Form]\r\nPinPosition=True\r\n");

    // PinPosition is stored without Left or Top. The read has to create the button in the panel,
    // check it, and pass the window to the centring service once, together with that panel.
    Ini.StateRead("Form", &form, {TStateOption::soPosition}, panel);
    QToolButton *pin = panel->findChild<QToolButton *>("Button_PinButton");
    // A fatal check, because the lines below dereference the pointer.
    ASSERT_NE(pin, nullptr);
    EXPECT_TRUE(pin->isCheckable());
    EXPECT_TRUE(pin->isChecked());
    EXPECT_EQ(pin->toolTip(), "Form.PinPosition");
    EXPECT_EQ(pin->width(), 33); // 26 at 96 DPI
    EXPECT_EQ(FakeServices::Centred, 1);
    EXPECT_EQ(FakeServices::CentredPinPanel, panel);

    // The same button is found again, whatever the case of its name.
    pin->setObjectName("button_pinbutton");
    EXPECT_EQ(TIniFile32::FindPinButton(panel), pin);
    pin->setChecked(false);
    Ini.StateWrite("Form", &form, {TStateOption::soPosition}, panel);
    EXPECT_EQ(Ini.StringRead("Form", "PinPosition"), "False");
    // Still one button after the write: the renamed one was reused and no second one was added
    // beside it.
    EXPECT_EQ(panel->findChildren<QToolButton *>().size(), 1);
}

TEST_F(ControlStateTest, PinButtonOfAnotherClassIsAnInvalidCast)
{
    // The name matches but the class is not QToolButton. The lookup must raise instead of
    // returning null, which would look like a panel without a button.
    QWidget panel;
    (new QPushButton(&panel))->setObjectName("Button_PinButton");
    EXPECT_THROW(TIniFile32::FindPinButton(&panel), EInvalidCast);
}

TEST_F(ControlStateTest, WindowStateIsRestoredAndUnknownStatesAreIgnored)
{
    QWidget form;
    // B is read first, while the window is still normal, so an ignored 7 is visible as an
    // unchanged state. Reading A afterwards maximizes the window, and writing it gives 2 again.
    Ini.LoadFromString("[A]\r\nState=2\r\n[B]\r\nState=7\r\n");
    Ini.StateRead("B", &form, {TStateOption::soSize});
    EXPECT_EQ(form.windowState(), Qt::WindowNoState);
    Ini.StateRead("A", &form, {TStateOption::soSize});
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    Ini.StateWrite("C", &form, {TStateOption::soSize});
    // The default of -1 keeps a missing key from passing as a stored state.
    EXPECT_EQ(Ini.IntegerRead("C", "State", -1), 2);
}

TEST_F(ControlStateTest, MissingKeysLeaveEveryControlAsDesigned)
{
    QCheckBox check;
    // Nothing is loaded into the ini here. Each control starts away from its empty state, so a
    // read that fell back to unchecked, 0 or the first item would be noticed.
    check.setChecked(true);
    QRadioButton radio;
    radio.setChecked(true);
    QSlider slider;
    slider.setRange(0, 100);
    slider.setValue(42);
    QComboBox combo;
    combo.addItems({"a", "b", "c"});
    combo.setCurrentIndex(2);
    QLineEdit edit("kept");

    Ini.CheckRead("S", "Check", &check);
    Ini.RadioRead("S", "Radio", &radio);
    Ini.TrackBarRead("S", "Track", &slider);
    Ini.ComboReadIndex("S", "Index", &combo);
    Ini.ComboReadText("S", "Text", &combo);
    // EditRead takes its default from the caller, so passing the current text is what keeps the
    // edit unchanged.
    Ini.EditRead("S", "Edit", &edit, edit.text());
    EXPECT_TRUE(check.isChecked());
    EXPECT_TRUE(radio.isChecked());
    EXPECT_EQ(slider.value(), 42);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(edit.text(), "kept");
}

TEST_F(ControlStateTest, ControlsRoundTripThroughTheirStoredTexts)
{
    QCheckBox check;
    QSlider slider;
    slider.setRange(0, 100);
    slider.setValue(17);
    QToolButton down;
    // Qt ignores setChecked on a button that is not checkable, so this call has to come first.
    down.setCheckable(true);
    down.setChecked(true);
    check.setChecked(true);
    Ini.CheckWrite("S", "Check", &check);
    Ini.TrackBarWrite("S", "Track", &slider);
    Ini.SpeedDownWrite("S", "Down", &down);
    EXPECT_EQ(Ini.StringRead("S", "Check"), "True");
    EXPECT_EQ(Ini.StringRead("S", "Track"), "17");
    EXPECT_EQ(Ini.StringRead("S", "Down"), "True");

    // The controls are moved away from the stored values, so what is checked below can only come
    // from the ini.
    check.setChecked(false);
    slider.setValue(0);
    down.setChecked(false);
    Ini.CheckRead("S", "Check", &check);
    Ini.TrackBarRead("S", "Track", &slider);
    Ini.SpeedDownRead("S", "Down", &down);
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(slider.value(), 17);
    EXPECT_TRUE(down.isChecked());
}

TEST_F(ControlStateTest, ComboTextSelectsOnlyAnExistingItemOfADropDownList)
{
    QComboBox list;
    list.addItems({"Red", "Green"});
    Ini.LoadFromString("[S]\r\nFound=Green\r\nMissing=Blue\r\nCase=green\r\n");
    Ini.ComboReadText("S", "Found", &list);
    EXPECT_EQ(list.currentIndex(), 1);
    // Matching is case-sensitive: "green" does not find "Green", and the selection is cleared
    // instead of staying on the item chosen before.
    Ini.ComboReadText("S", "Case", &list);
    EXPECT_EQ(list.currentIndex(), -1);
    // The previous read left -1, so a valid index is selected again; otherwise the next -1 would
    // prove nothing.
    list.setCurrentIndex(0);
    Ini.ComboReadText("S", "Missing", &list);
    EXPECT_EQ(list.currentIndex(), -1);

    QComboBox editable;
    editable.setEditable(true);
    editable.addItems({"Red"});
    // An editable box accepts a text that is not among its items, so "Blue" is shown here although
    // the drop-down list above rejected it.
    Ini.ComboReadText("S", "Missing", &editable);
    EXPECT_EQ(editable.currentText(), "Blue");
    Ini.ComboWriteText("S", "Written", &editable);
    EXPECT_EQ(Ini.StringRead("S", "Written"), "Blue");
}

TEST_F(ControlStateTest, PageIndexFallsBackToTheOlderKeyThenToTheDefaultAndIsClamped)
{
    QTabWidget pages;
    // The tab widget takes ownership of the pages.
    for (int i = 0; i < 3; ++i)
        pages.addTab(new QWidget, QString::number(i));
    struct Case
    {
        const char *Text;
        int Default;
        int Expected;
    };
    // The first row holds both keys and the newer one wins with 1. With three pages, 9 is cut to
    // the last index, 2. The value -4 becomes 0 and not the default 1, so a negative number counts
    // as stored, not as missing.
    const Case cases[] = {
        {"[P]\r\nPages.ActivePageIndex=1\r\nPages.PageIndex=2\r\n", 0, 1},
        {"[P]\r\nPages_PageIndex=2\r\n", 0, 2},
        {"[P]\r\n", 1, 1},
        {"[P]\r\nPages.ActivePageIndex=9\r\n", 0, 2},
        {"[P]\r\nPages.ActivePageIndex=-4\r\n", 1, 0},
    };
    for (const Case &c : cases) {
        Ini.LoadFromString(c.Text);
        pages.setCurrentIndex(0);
        Ini.ActivePageRead("P", "Pages", &pages, c.Default);
        EXPECT_EQ(pages.currentIndex(), c.Expected) << c.Text;
    }
    // The last case left page 0 active while the ini still holds -4, so "0" is the newly written
    // value.
    Ini.ActivePageWrite("P", "Pages", &pages);
    EXPECT_EQ(Ini.StringRead("P", "Pages.ActivePageIndex"), "0");
}

TEST_F(ControlStateTest, RadioGroupIndexChecksOneButtonOrNone)
{
    // The group only refers to the buttons; the box owns them.
    QWidget box;
    QButtonGroup group;
    for (int i = 0; i < 3; ++i)
        group.addButton(new QRadioButton(&box));
    group.buttons()[0]->setChecked(true);
    Ini.LoadFromString("[G]\r\nTwo=2\r\nNone=-1\r\n");
    Ini.GroupRead("G", "Two", &group);
    EXPECT_EQ(group.checkedButton(), group.buttons()[2]);
    // Qt does not let the checked button of an exclusive group be unchecked, so clearing the
    // choice requires exclusivity to be off for a moment. The check of exclusive() makes sure it
    // is on again afterwards.
    Ini.GroupRead("G", "None", &group);
    EXPECT_EQ(group.checkedButton(), nullptr);
    EXPECT_TRUE(group.exclusive());
    // The stored number is the position within buttons(), with -1 for no choice, and not Qt's
    // automatic id, which is negative for every button.
    Ini.GroupWrite("G", "Out", &group);
    EXPECT_EQ(Ini.StringRead("G", "Out"), "-1");
}

TEST_F(ControlStateTest, MenuItemReadRunsItsHandlerOnceWithTheStoredState)
{
    QAction item;
    item.setCheckable(true);
    QList<bool> calls;
    // QAction emits triggered when it is activated, not on a plain setChecked. One entry in the
    // list therefore shows that the read ran the handler, and its value shows the state passed on.
    QObject::connect(&item, &QAction::triggered, [&](bool checked) { calls.append(checked); });
    Ini.LoadFromString("[M]\r\nOption=True\r\n");
    Ini.MenuItemRead("M", "Option", &item);
    EXPECT_TRUE(item.isChecked());
    EXPECT_EQ(calls, QList<bool>({true}));
}

TEST_F(ControlStateTest, StringListsUseTheLineBreakMarker)
{
    Ini.StringsWrite("L", "Lines", {"first", "second"});
    // The marker is a backslash followed by "n", and it comes after every line, the last one
    // included: two lines give two markers.
    EXPECT_EQ(Ini.StringRead("L", "Lines"), "first\\nsecond\\n");

    QStringList lines = {"untouched"};
    Ini.StringsRead("L", "Missing", lines);
    EXPECT_EQ(lines, QStringList({"untouched"}));
    // Reading replaces the list rather than appending to it, so "untouched" is gone.
    Ini.StringsRead("L", "Lines", lines);
    EXPECT_EQ(lines, QStringList({"first", "second"}));

    // The stored form cannot tell a written backslash and "n" from a line break.
    Ini.StringsWrite("L", "Path", {"C:\\new"});
    Ini.StringsRead("L", "Path", lines);
    EXPECT_EQ(lines, QStringList({"C:", "ew"}));
}

TEST_F(ControlStateTest, ScrambledEditsNeverStoreThePlainTextAndBadValuesReadEmpty)
{
    QLineEdit edit("s3cret");
    Ini.EditWriteCrypt("E", "Password", &edit);
    const QString stored = Ini.StringRead("E", "Password");
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("s3cret"));

    // Cleared so that the text compared next must come from the stored value.
    edit.clear();
    Ini.EditReadCrypt("E", "Password", &edit);
    EXPECT_EQ(edit.text(), "s3cret");

    Ini.StringWrite("E", "Broken", "not scrambled at all");
    // The edit still holds the earlier text, so an empty result shows that an unreadable value
    // clears it, unlike a missing key in the list and combo reads above.
    Ini.EditReadCrypt("E", "Broken", &edit);
    EXPECT_EQ(edit.text(), "");
}

TEST_F(ControlStateTest, PathEditsAreStoredRelativeToTheBaseFolder)
{
    QLineEdit edit("/srv/station/Logs/today.log");
    // The base folder ends with a slash, so the remainder starts without one, and reading joins
    // the two again.
    Ini.EditWritePath("E", "Log", &edit, "/srv/station/");
    EXPECT_EQ(Ini.StringRead("E", "Log"), "Logs/today.log");
    edit.clear();
    Ini.EditReadPath("E", "Log", &edit, "/srv/station/");
    EXPECT_EQ(edit.text(), "/srv/station/Logs/today.log");

    // Controls without an edit text are written empty and left alone on reading.
    QCheckBox other("caption");
    Ini.EditWrite("E", "Other", &other);
    // An empty string would also be returned for a missing key, so the existence of the key is
    // checked separately.
    EXPECT_TRUE(Ini.ValueExists("E", "Other"));
    EXPECT_EQ(Ini.StringRead("E", "Other"), "");
    // The Log key does hold a value, so an unchanged caption shows that the control's type stops
    // the read, not missing data.
    Ini.EditRead("E", "Log", &other, QString());
    EXPECT_EQ(other.text(), "caption");
}

} // namespace
