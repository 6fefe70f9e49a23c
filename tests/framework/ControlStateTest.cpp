/*
 * Checks that a window's placement and its controls' values survive a trip through the settings
 * file. SmallWindow bundles a form with its controls, and its Load and Save use the same section
 * and names, so what one instance writes another can read back. The fixture fixes the user locale,
 * because values are compared as text. One test loads, changes, saves and reloads; the other looks
 * at where an unpinned window lands relative to its owner.
 */
#include "core/FormatSettings.h"
#include "core/IniFiles32.h"
#include "framework/OVSpin.h"
#include "framework/OVTimeEdit.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

// A small settings window: a time, a number, an option and a pin panel.
struct SmallWindow
{
    // Declared first because the initialisers below pass its address as parent; as the parent it
    // also deletes these controls.
    QWidget Form;
    TOVHMSTimePicker *Time = new TOVHMSTimePicker(&Form);
    TOVSpinEdit *Spin = new TOVSpinEdit(&Form);
    QCheckBox *Check = new QCheckBox(&Form);
    QWidget *PinPanel = new QWidget(&Form);

    SmallWindow()
    {
        new QHBoxLayout(PinPanel);
        // One decimal is enough to hold 12.5, while 3 is still expected in the file as "3",
        // without a trailing zero.
        Spin->SetDecimalDigits(1);
        Spin->SetMaxValue(1000);
    }

    void Load(TIniFile32 &Ini, QWidget *Owner)
    {
        Ini.StateRead("Dlg", "Window", &Form, {TStateOption::soAll}, PinPanel, Owner);
        Ini.EditTimeRead("Dlg", "Time", Time);
        Ini.SpinRead("Dlg", "Spin", Spin);
        Ini.CheckRead("Dlg", "Check", Check);
    }

    void Save(TIniFile32 &Ini)
    {
        Ini.StateWrite("Dlg", "Window", &Form, {TStateOption::soAll}, PinPanel);
        Ini.EditTimeWrite("Dlg", "Time", Time);
        Ini.SpinWrite("Dlg", "Spin", Spin);
        Ini.CheckWrite("Dlg", "Check", Check);
    }
};

class ControlStateWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUserLocale(QLocale::c()); }
    void TearDown() override { ResetUserLocale(); }
};

TEST_F(ControlStateWindowTest, PinnedWindowRoundTripsItsStateIncludingOlderKeys)
{
    TIniFile32 ini;
    // The placement keys are spelt with an underscore here, but Save is expected to write them
    // with a dot, as in Window.Left.
    ini.LoadFromString("[Dlg]\r\nWindow_Left=60\r\nWindow_Top=70\r\nWindow_Width=300\r\n"
                       "Window_Height=200\r\nWindow_PinPosition=True\r\nTime=01:02:03\r\n"
                       "Spin=12.5\r\nCheck=True\r\n");
    SmallWindow first;
    first.Load(ini, nullptr);
    EXPECT_EQ(first.Form.pos(), QPoint(60, 70)); // pinned: not centred
    EXPECT_EQ(first.Form.size(), QSize(300, 200));
    EXPECT_EQ(first.Time->TimeStr(), "01:02:03");
    EXPECT_DOUBLE_EQ(first.Spin->Value(), 12.5);
    EXPECT_TRUE(first.Check->isChecked());

    // The time is a fraction of a day: 0.5 is 12 hours, so 12:00:00 in the file and 12 * 3600000 =
    // 43200000 ms after reloading.
    first.Time->SetTime(0.5);
    first.Spin->SetValue(3);
    first.Save(ini);
    EXPECT_EQ(ini.StringRead("Dlg", "Window.Left"), "60");
    EXPECT_EQ(ini.StringRead("Dlg", "Window.PinPosition"), "True");
    EXPECT_EQ(ini.StringRead("Dlg", "Time"), "12:00:00");
    EXPECT_EQ(ini.StringRead("Dlg", "Spin"), "3");

    SmallWindow second;
    second.Load(ini, nullptr);
    EXPECT_EQ(second.Form.pos(), QPoint(60, 70));
    EXPECT_EQ(second.Time->TimeMs(), 43200000);
    EXPECT_DOUBLE_EQ(second.Spin->Value(), 3);
}

TEST_F(ControlStateWindowTest, UnpinnedWindowIsCentredOnItsOwner)
{
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    TIniFile32 ini;
    // A 200 by 100 window centred on this owner belongs near (300, 250), far from the stored (5,
    // 5).
    ini.LoadFromString("[Dlg]\r\nWindow.Left=5\r\nWindow.Top=5\r\nWindow.Width=200\r\n"
                       "Window.Height=100\r\nWindow.PinPosition=False\r\n");
    SmallWindow window;
    window.Load(ini, &owner);
    EXPECT_NE(window.Form.pos(), QPoint(5, 5));
    const QPoint centre = window.Form.frameGeometry().center();
    EXPECT_NEAR(centre.x(), owner.frameGeometry().center().x(), 2);
    EXPECT_NEAR(centre.y(), owner.frameGeometry().center().y(), 2);

    // The pin button read by the window helpers is the one the settings made.
    QToolButton *pin = window.PinPanel->findChild<QToolButton *>("Button_PinButton");
    ASSERT_NE(pin, nullptr);
    EXPECT_FALSE(pin->icon().isNull());
    pin->setChecked(true);
    // With the pin checked, the centring call must leave the window where this move puts it.
    window.Form.move(5, 5);
    CenterFormOnOwner(&window.Form, &owner, window.PinPanel);
    EXPECT_EQ(window.Form.pos(), QPoint(5, 5));
}

} // namespace
