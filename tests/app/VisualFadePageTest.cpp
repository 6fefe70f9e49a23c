// The fade page and the fade dialog as windows: an item's preset and
// personal fade, the clear question, the dialog's buttons and keys, and
// what the page says of a file it cannot play or read.
#include "app/Form_FadeWidgets.h"
#include "app/Frame_VisualFadeWidgets.h"

#include "app/Class_Settings.h"
#include "audio/Audio_MixerDevice.h"

#include "AppTestUtil.h"
#include "SettingsWindowFixture.h"
#include "common/TestUtil.h"

#include "audio/Control_WaveFormViewWidgets.h"
#include "framework/DataComboBox.h"
#include "framework/Dialog_Message.h"
#include "framework/OVSpin.h"
#include "framework/Shape.h"
#include "media/Class_Media.h"
#include "tags/Class_TagData.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using enum TWaveMarkType;

// Two presets beside the default one: "Soft" fades in over 2 s, "Hard" cuts
// in at once and fades out over 1 s.
class VisualFadePage : public apptest::TSettingsWindowTest
{
protected:
    void SetUp() override
    {
        apptest::TSettingsWindowTest::SetUp();
        AddPreset(QStringLiteral("Soft"), 2000, 4000, 0x00AA00);
        AddPreset(QStringLiteral("Hard"), 0, 1000, 0x0000AA);
        // Pages and dialogs get the address of this fixture's own list, so TearDown takes the hook
        // away while the list still exists.
        FadeHooks::SetPresets([this] { return &Presets; });
    }
    void TearDown() override
    {
        FadeHooks::SetPresets({});
        apptest::TSettingsWindowTest::TearDown();
    }
    void AddPreset(const QString &ID, TDurationMs InLength, TDurationMs OutLength, TColor Color)
    {
        auto Preset = std::make_unique<TFade>();
        Preset->SetID(ID);
        Preset->Color = Color;
        // Lengths are in milliseconds, while the page's editors show seconds: 2000 here reads 2.0
        // there.
        Preset->Simple.SetValue(wmInLength, InLength);
        Preset->Simple.SetValue(wmOutLength, OutLength);
        Presets.Add(std::move(Preset), true, -1);
    }
    // An item page over a 30-second "file" showing an item that follows Preset.
    std::unique_ptr<TFrameVisualFade> ItemPage(const QString &PresetID)
    {
        auto Page = std::make_unique<TFrameVisualFade>(nullptr);
        Page->resize(900, 600);
        Page->SetDuration(30000);
        TFade Item;
        // Only the preset's name is given here. The lengths come from the list behind the hook, so
        // "Soft" puts 2.0 in the fade-in editor.
        Item.AssignFadeID(PresetID);
        Page->SetFade(Item);
        return Page;
    }
    // What a drag of a mark on the view does: the view's fade changes and it says so.
    static void DragMark(TFrameVisualFade &Page, TWaveMarkType Kind, TDurationMs Value)
    {
        TSimpleFade Moved = Page.WaveFormView->SimpleFade();
        Moved.SetValue(Kind, Value);
        // Changes the view alone. The call after it tells the page which marks moved, and the page
        // decides by their kind whether the item becomes personal.
        Page.WaveFormView->SetSimpleFade(Moved);
        Page.WaveFormView->DoOnFadeChange(TWaveMarkTypes{Kind});
    }
    QString NewFile(const QString &Name, const QByteArray &Bytes)
    {
        const QString Path = Folder.filePath(Name);
        testutil::WriteBytes(Path, Bytes);
        return Path;
    }

    // The one list that the page, the dialog and the tests all look at, so a preset renamed or
    // changed through one is changed for the others.
    TFadeIDList Presets;
};

TEST_F(VisualFadePage, DraggingAPresetItemsMarkMakesItPersonalUncheckingBringsThePresetBack)
{
    auto Page = ItemPage(QStringLiteral("Soft"));
    EXPECT_EQ(Page->Combo_Fade->SelectedDataID(), QStringLiteral("Soft"));
    EXPECT_FALSE(Page->Check_Personal->isChecked());
    EXPECT_EQ(Page->Editor(wmInLength)->Value(), 2.0);

    DragMark(*Page, wmInLength, 5000);
    EXPECT_TRUE(Page->Check_Personal->isChecked());
    const TFade &Personal = Page->GetFade(false);
    EXPECT_TRUE(Personal.IsPersonal);
    // A personal fade keeps the name of the preset it came from, which is how unchecking the box
    // can find the way back.
    EXPECT_EQ(Personal.ID(), QStringLiteral("Soft"));
    EXPECT_EQ(Personal.Simple.GetValue(wmInLength), 5000);
    EXPECT_EQ(Page->Editor(wmInLength)->Value(), 5.0);

    // A click also sends the signal that setChecked alone would not send, so the page sees it as
    // the user's doing.
    Page->Check_Personal->click(); // unchecked by the user
    const TFade &Back = Page->GetFade(false);
    EXPECT_FALSE(Back.IsPersonal);
    // The dragged 5000 is dropped and the preset's own length is back.
    EXPECT_EQ(Back.Simple.GetValue(wmInLength), 2000);
    EXPECT_EQ(Page->Editor(wmInLength)->Value(), 2.0);
}

TEST_F(VisualFadePage, AMarkThatIsNoFadeMarkLeavesThePresetItemAsItIs)
{
    auto Page = ItemPage(QStringLiteral("Soft"));
    // The intro is kept among the extra marks, apart from the fade's own. The item can therefore
    // store 7000 here and still follow "Soft" for its lengths.
    Page->WaveFormView->ExtraMarks().SetValue(wmIntro, 7000);
    Page->WaveFormView->DoOnFadeChange(TWaveMarkTypes{wmIntro});
    EXPECT_FALSE(Page->Check_Personal->isChecked());
    const TFade &Fade = Page->GetFade(false);
    EXPECT_FALSE(Fade.IsPersonal);
    EXPECT_EQ(Fade.ExtraMarks.GetValue(wmIntro), 7000);
    EXPECT_EQ(Fade.Simple.GetValue(wmInLength), 2000);
}

TEST_F(VisualFadePage, ChoosingAnotherPresetReplacesThePersonalMarks)
{
    auto Page = ItemPage(QStringLiteral("Soft"));
    DragMark(*Page, wmOutLength, 9000);
    ASSERT_TRUE(Page->Check_Personal->isChecked());

    Page->Combo_Fade->SetSelectedDataID(QStringLiteral("Hard"));
    EXPECT_FALSE(Page->Check_Personal->isChecked());
    const TFade &Fade = Page->GetFade(false);
    EXPECT_EQ(Fade.ID(), QStringLiteral("Hard"));
    EXPECT_FALSE(Fade.IsPersonal);
    // The whole preset replaces the personal fade: the dragged 9000 becomes 1000, and the fade-in
    // length and colour change as well, though neither was dragged.
    EXPECT_EQ(Fade.Simple.GetValue(wmInLength), 0);
    EXPECT_EQ(Fade.Simple.GetValue(wmOutLength), 1000);
    EXPECT_EQ(Fade.Color, 0x0000AA);
    EXPECT_EQ(Page->Editor(wmOutLength)->Value(), 1.0);
}

TEST_F(VisualFadePage, EditorsShowTimesAtTheEditingAccuracyAndVolumesInWholePercent)
{
    // Tenths of a second need one decimal and milliseconds three.
    for (const auto &[Accuracy, Digits] :
         {std::pair{TTimeAccuracy::taDSec, 1}, std::pair{TTimeAccuracy::taMSec, 3}}) {
        // Set before the page is built, so each round gets a new page whose editors are made for
        // this accuracy.
        TimeUtil().AccuracyEdit = Accuracy;
        TFrameVisualFade Page(nullptr);
        int Times = 0;
        int Volumes = 0;
        for (TWaveFormEdit *Edit : Page.Editors()) {
            // These five kinds are volumes, and every other editor counts as a time. A new volume
            // kind has to be added here, or it will be checked for the decimals of a time.
            const bool Volume =
                TWaveMarkTypes{wmVolume, wmInVolume, wmOutVolume, wmStopVolume, wmAutoVolume}
                    .Contains(Edit->MarkType());
            SCOPED_TRACE(Edit->objectName().toStdString());
            EXPECT_EQ(Edit->DecimalDigits(), Volume ? 0 : Digits);
            EXPECT_TRUE(Edit->ShowClearButton());
            // Times can be set from the view by a button. Among the volumes only wmAutoVolume has
            // one.
            EXPECT_EQ(Edit->ShowSetButton(), !Volume || Edit->MarkType() == wmAutoVolume);
            ++(Volume ? Volumes : Times);
        }
        // The counts also catch an empty editor list, which would pass the loop without a single
        // check.
        EXPECT_EQ(Times, 15);
        EXPECT_EQ(Volumes, 5);
        EXPECT_EQ(Page.Editor(wmVolume)->DefaultValue(), 100);
    }
}

TEST_F(VisualFadePage, TheClearQuestionRemembersItsBoxesAlsoAfterARestart)
{
    auto Page = ItemPage(QStringLiteral("Soft"));
    // Moves the start away from 0, so that clearing the fade has a visible effect.
    DragMark(*Page, wmInStart, 3000);
    bool FirstBoth = false;
    // The question is modal and holds up the key press that opens it, so its answer is arranged
    // first.
    apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
        // The first box stands for the curve and the second for the fade's settings.
        auto *WaveForm = Box.findChild<QCheckBox *>(QStringLiteral("CheckBox0"));
        auto *Settings = Box.findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        FirstBoth = WaveForm->isChecked() && Settings->isChecked();
        WaveForm->click(); // keep the curve, clear the fade
        Box.ButtonList().front()->click();
    });
    QTest::keyClick(Page->WaveFormView, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(FirstBoth);
    EXPECT_FALSE(Page->ClearWaveFormAnswer());
    EXPECT_TRUE(Page->ClearFadeAnswer());
    // The fade was cleared, so its start is back at 0. The curve's answer above is false because
    // its box was unchecked in the dialog.
    EXPECT_EQ(Page->GetFade(false).Simple.GetValue(wmInStart), 0);
    // The page adds its own ".FadeEditor" to the window's name, so each window that holds such a
    // page keeps its own answers. They are stored as words, not as 0 and 1.
    Page->SettingsSave(QStringLiteral("FormMediaProperty"));
    EXPECT_EQ(User().StringRead(QStringLiteral("FormMediaProperty.FadeEditor"),
                                QStringLiteral("Option_ClearWaveForm"), {}),
              QStringLiteral("False"));

    // The next page, as after a restart, asks with the same boxes; Cancel changes nothing.
    auto Next = ItemPage(QStringLiteral("Soft"));
    // This page shares nothing with the first but the stored settings, so its boxes can only come
    // from there.
    Next->SettingsLoad(QStringLiteral("FormMediaProperty"));
    // Both start as false, the opposite of what is expected, so a question that did not appear
    // fails the test.
    bool Unchecked = false;
    bool Checked = false;
    apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
        Unchecked = !Box.findChild<QCheckBox *>(QStringLiteral("CheckBox0"))->isChecked();
        Checked = Box.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isChecked();
        // The last button cancels, while the first one, used above, confirms.
        Box.ButtonList().back()->click();
    });
    DragMark(*Next, wmInStart, 3000);
    Next->ToolButton_ClearClick();
    EXPECT_TRUE(Unchecked);
    EXPECT_TRUE(Checked);
    // Had Cancel cleared the fade, this would be 0.
    EXPECT_EQ(Next->GetFade(false).Simple.GetValue(wmInStart), 3000);
}

TEST_F(VisualFadePage, PlayingAMissingFileSaysSoAndPlaysNothing)
{
    auto Page = ItemPage(QStringLiteral("Soft"));
    const QString Missing = Folder.filePath(QStringLiteral("gone.mp3"));
    // Naming a missing file raises no message yet; that happens when a play button is clicked.
    Page->SetFileName(Missing);
    for (QToolButton *Button :
         {Page->ToolButton_Play, Page->ToolButton_Play_Start, Page->ToolButton_Play_End}) {
        SCOPED_TRACE(Button->objectName().toStdString());
        // Made anew for each button, so the message from one cannot pass for the next.
        QString Text;
        apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
            Text = apptest::MessageText(Box);
            Box.ButtonList().front()->click();
        });
        Button->click();
        EXPECT_EQ(Text, QStringLiteral("Error.FileNotFound\r\n") + Missing);
        EXPECT_FALSE(Page->WaveFormView->IsPlaying());
    }
}

TEST_F(VisualFadePage, ACurveThatCannotBeReadShowsTheWarningWithTheReason)
{
    auto Page = ItemPage(QStringLiteral("Soft"));
    // A widget only counts as visible when its parents are shown, so without this the warning
    // would read as hidden in any case.
    Page->show();
    // The file exists but holds 4096 equal bytes and no audio, so it is the reading that fails,
    // not the search for the file.
    Page->SetFileName(NewFile(QStringLiteral("broken.mp3"), QByteArray(4096, 'x')));
    // Setting the name does not read the curve, so there is nothing to warn of before
    // LoadWaveForm.
    EXPECT_FALSE(Page->Image_Warning->isVisible());
    Page->LoadWaveForm(false);
    EXPECT_TRUE(Page->Image_Warning->isVisible());
    EXPECT_FALSE(Page->Image_Warning->toolTip().isEmpty());
    EXPECT_EQ(Page->Image_Warning->toolTip(), Page->WaveFormView->LastError());

    // A preset has no file of its own to warn about.
    TFrameVisualFade Preset(nullptr);
    Preset.SetCreateMode();
    Preset.show();
    // The same broken file as above, so the mode is the only difference that matters.
    Preset.SetFileName(Page->FileName());
    Preset.LoadWaveForm(false);
    EXPECT_FALSE(Preset.Image_Warning->isVisible());
}

TEST_F(VisualFadePage, TagShortcutsDoNothingWithoutTagsOthersActEvenWithTheirBarHidden)
{
    TFrameVisualFade Page(nullptr);
    Page.SetCreateMode();
    TFade Preset;
    Preset.SetID(QStringLiteral("Morning"));
    Preset.Simple.SetValue(wmInLength, 3000);
    Page.SetFade(Preset);
    Page.SetReadOnly(true); // hides the fade bar; its keys still work
    // Ctrl+L and Ctrl+S load and save the fade in the tags. This page was given no tag data, so
    // the length must stay at 3000.
    QTest::keyClick(Page.WaveFormView, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(Page.WaveFormView, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Page.GetFade(false).Simple.GetValue(wmInLength), 3000);
    // Create mode clears at once, without a question.
    QTest::keyClick(Page.Editor(wmInLength)->Edit(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Page.GetFade(false).Simple.GetValue(wmInLength), 0);
}

TEST_F(VisualFadePage, TagButtonsWriteTakeAndRemoveTheFadeInTheFilesTags)
{
    const QString Song = Folder.filePath(QStringLiteral("song.mp3"));
    // A real three-second MP3, because the tags are written into the file and read back from it.
    ASSERT_TRUE(apptest::MakeAudio(Song, "sine=f=440:d=3", {"-c:a", "libmp3lame"}));
    // Declared before the page, which is given its address, so the page is destroyed first.
    TTagData Tags;
    Tags.CreateTags(Song);
    Tags.LoadFromFile(Song, true);
    int Written = 0;
    auto Page = ItemPage(QStringLiteral("Soft"));
    Page->SetFileName(Song);
    Page->SetTagData(&Tags, [&Written](QObject *) { ++Written; });
    EXPECT_FALSE(Page->ToolButton_Tag_Load->isEnabled()); // no fade in the tags yet
    EXPECT_TRUE(Page->ToolButton_Tag_Save->isEnabled());
    EXPECT_TRUE(Page->ToolButton_Tag_Clear->isEnabled());

    DragMark(*Page, wmInLength, 3000);
    // Saves what the page shows, the dragged 3000, and not the 2000 of the preset.
    QTest::keyClick(Page->WaveFormView, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Written, 1);
    EXPECT_TRUE(Page->ToolButton_Tag_Load->isEnabled());
    // A second object reads the file again, so the check is on what was written to disk and not on
    // what Tags holds in memory.
    TTagData Reread;
    Reread.CreateTags(Song);
    Reread.LoadFromFile(Song, true);
    ASSERT_TRUE(Reread.HasFade);
    EXPECT_EQ(Reread.Fade().Simple.GetValue(wmInLength), 3000);

    // An item that uses the tags' fade shows it; the load button takes it again.
    auto Other = ItemPage(QStringLiteral("Hard"));
    // The tags are handed over before the fade, which asks for them through UseTagFade.
    Other->SetTagData(&Reread, {});
    TFade UsesTags;
    UsesTags.AssignFadeID(QStringLiteral("Hard"));
    UsesTags.Simple.UseTagFade = true;
    Other->SetFade(UsesTags);
    // The tags win over the named preset: 3.0 comes from the file, while "Hard" would show 0.0.
    EXPECT_EQ(Other->Editor(wmInLength)->Value(), 3.0);
    ASSERT_TRUE(Other->Check_Personal->isChecked()); // a fade from tags is the item's own
    // Unchecking drops the fade taken from the tags and returns to "Hard", so the load key below
    // has something to change.
    Other->Check_Personal->click();
    EXPECT_EQ(Other->Editor(wmInLength)->Value(), 0.0);
    QTest::keyClick(Other->WaveFormView, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(Other->Editor(wmInLength)->Value(), 3.0);

    // A read-only page writes no tags, not even through the keys.
    Page->SetReadOnly(true);
    QTest::keyClick(Page->WaveFormView, Qt::Key_D, Qt::ControlModifier);
    // The count from the save above has not moved. The same key raises it to 2 once the page can
    // be edited, so the key itself is known to work.
    EXPECT_EQ(Written, 1);
    Page->SetReadOnly(false);
    QTest::keyClick(Page->WaveFormView, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Written, 2);
    TTagData Cleared;
    Cleared.CreateTags(Song);
    Cleared.LoadFromFile(Song, true);
    EXPECT_FALSE(Cleared.HasFade);
}

TEST_F(VisualFadePage, AnItemCopyGoesInAndComesBackWithTheEditedFade)
{
    TMedia Item;
    Item.SetFileName(Folder.filePath(QStringLiteral("item.mp3")));
    Item.SetDurationMs(60000);
    Item.Fade.AssignFadeID(QStringLiteral("Hard"));
    TFrameVisualFade Page(nullptr);
    Page.LoadFromMedia(Item);
    EXPECT_EQ(Page.FileName(), Item.FileName());
    EXPECT_EQ(Page.Duration(), 60000);
    EXPECT_EQ(Page.Combo_Fade->SelectedDataID(), QStringLiteral("Hard"));
    // Taken before the edit, while the item still follows "Hard"; saving changes it. The last line
    // compares it with the preset's own result for 60 seconds.
    const TDurationMs MixBefore = Item.GetMixDurationMs();

    DragMark(Page, wmOutLength, 6000);
    Page.SaveToMedia(Item, false);
    EXPECT_TRUE(Item.Fade.IsPersonal);
    // Being personal does not cut the tie: the item still names the preset it started from.
    EXPECT_EQ(Item.Fade.ID(), QStringLiteral("Hard"));
    EXPECT_EQ(Item.Fade.Simple.GetValue(wmOutLength), 6000);
    // Saving must also bring the item's mix length up to date with the new fade-out, or the item
    // would go on reporting the old one.
    EXPECT_EQ(Item.GetMixDurationMs(), Item.Fade.GetMixDurationMs(60000));
    EXPECT_EQ(MixBefore, Presets.FindFade(QStringLiteral("Hard"), false)->GetMixDurationMs(60000));
}

// A settings object whose play devices are the test's own: the list's
// default entry, then two devices.
class TDeviceSettings : public TSettings
{
public:
    TDeviceSettings() : TSettings(QStringList{})
    {
        FDevices.AddDefault();
        for (const char *Name : {"Speakers", "Headphones"}) {
            auto Device = std::make_unique<TMixerDevice>();
            Device->ID = QString::fromLatin1(Name).toLower();
            Device->Name = QLatin1String(Name);
            FDevices.Add(std::move(Device), true, -1);
        }
    }
    // The method is const but hands out a list that can be changed, which is why FDevices is
    // mutable.
    TMixerDevices &Devices_Play() const override { return FDevices; }

private:
    mutable TMixerDevices FDevices;
};

// The device list shows "Default" once; a fade keeps the number it stores
// for its device (the place after "Default" in the device list), also one
// that this computer lists no device for.
TEST_F(VisualFadePage, TheDeviceListShowsDefaultOnceAndTheFadeKeepsItsDeviceNumber)
{
    TDeviceSettings Devices;
    // The global setting now points to a local object, so it is put back at the end, before
    // Devices goes.
    SetMediaSettings(&Devices);
    // Headphones is number 2 and Speakers 3, by name and not in the order they were added. Both 0
    // and 1 show "Default", and so does 7, which has no device. A box left alone gives back the
    // number it was given, so 1 stays 1 and 7 stays 7; choosing "Default" by hand stores 0.
    struct TCase
    {
        int Stored;
        const char *Shown;
        const char *Picked;
        int Saved;
    } Cases[] = {
        {0, "Default", nullptr, 0},      {1, "Default", nullptr, 1},
        {3, "Speakers", nullptr, 3},     {7, "Default", nullptr, 7},
        {0, "Default", "Speakers", 3},   {3, "Speakers", "Default", 0},
        {7, "Default", "Headphones", 2},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Stored);
        TMedia Item;
        Item.SetFileName(Folder.filePath(QStringLiteral("item.mp3")));
        Item.SetDurationMs(60000);
        Item.Fade.AssignFadeID(QStringLiteral("Soft"));
        // Makes the device number the item's own instead of one it follows from "Soft".
        Item.Fade.IsPersonal = true;
        Item.Fade.Simple.DeviceIndex = Case.Stored;
        TFrameVisualFade Page(nullptr);
        Page.LoadFromMedia(Item);
        QStringList Shown;
        for (int I = 0; I < Page.Combo_Device->count(); ++I)
            Shown << Page.Combo_Device->itemText(I);
        // The same three rows in each case: a number without a device, such as 7, adds none.
        EXPECT_EQ(Shown, (QStringList{"Default", "Headphones", "Speakers"}));
        EXPECT_EQ(Page.Combo_Device->currentText(), Case.Shown);
        // Without a pick the box is not touched, so the case checks that loading and saving alone
        // do not rewrite the number.
        if (Case.Picked)
            Page.Combo_Device->setCurrentIndex(Page.Combo_Device->findText(Case.Picked));
        Page.SaveToMedia(Item, false);
        EXPECT_EQ(Item.Fade.Simple.DeviceIndex, Case.Saved);
    }
    SetMediaSettings(Own.get());
}

// --- the fade dialog --------------------------------------------------------------------------

class FadeDialog : public VisualFadePage
{
protected:
    // Looks the preset up by name at each call, so it serves only as long as the preset is still
    // called "Soft".
    TFade &Soft() { return *Presets.FindFade(QStringLiteral("Soft"), false); }
    static QStringList Text(TFade &Fade)
    {
        QStringList Lines;
        // The fade's written form with its name added stands for the whole preset. Comparing two
        // such lists shows a changed value as well as a new name.
        Fade.Write(Lines, true);
        return Lines << Fade.ID();
    }
};

TEST_F(FadeDialog, TheDefaultPresetsNameIsFixedAndReadsDefault)
{
    TFormFade Form(nullptr);
    Form.LoadFrom(*Presets.DefaultFade());
    EXPECT_TRUE(Form.Frame_VisualFade->Edit_FadeName->isReadOnly());
    EXPECT_EQ(Form.Frame_VisualFade->Edit_FadeName->text(), QStringLiteral("Default"));
    EXPECT_TRUE(Form.Frame_VisualFade->GetFade(false).IsDefault());

    // The same dialog takes a second preset, so the lock on the name must be lifted again and not
    // carried over from the default one.
    Form.LoadFrom(Soft());
    EXPECT_FALSE(Form.Frame_VisualFade->Edit_FadeName->isReadOnly());
    EXPECT_EQ(Form.Frame_VisualFade->Edit_FadeName->text(), QStringLiteral("Soft"));
    EXPECT_EQ(GetShapeColor(Form.Frame_VisualFade->Shape_Color), 0x00AA00);
}

TEST_F(FadeDialog, WithoutAllowSaveThereIsNoOkEnterDoesNotConfirmAndThePresetStays)
{
    const QStringList Before = Text(Soft());
    // This flag and the next start with the wrong answers, so a handler that did not run cannot
    // pass.
    bool OkShown = true;
    bool StayedAfterEnter = false;
    apptest::OnModal<TFormFade>([&](TFormFade &Form) {
        OkShown = Form.Button_OK->isVisible();
        // Leaves an unsaved change in the dialog; otherwise an unchanged preset at the end would
        // prove little.
        Form.Frame_VisualFade->Edit_FadeName->setText(QStringLiteral("Changed"));
        QTest::keyClick(Form.Frame_VisualFade->Edit_FadeName, Qt::Key_Return);
        StayedAfterEnter = Form.isVisible();
        // Enter leaves the dialog open, so Esc has to close it, or Execute would not return.
        QTest::keyClick(&Form, Qt::Key_Escape);
    });
    EXPECT_FALSE(TFormFade::Execute(nullptr, Soft(), false));
    EXPECT_FALSE(OkShown);
    EXPECT_TRUE(StayedAfterEnter);
    EXPECT_EQ(Text(Soft()), Before);
}

TEST_F(FadeDialog, EnterConfirmsANewNameARefusedOrEmptyNameIsSaidAndTheDialogStays)
{
    QStringList Refusals;
    apptest::OnModal<TFormFade>([&](TFormFade &Form) {
        QLineEdit *Name = Form.Frame_VisualFade->Edit_FadeName;
        // The first name has a semicolon in it and the second is only a space. They are refused
        // with different messages, in the order checked below.
        for (const char *Refused : {"Morning;Evening", " "}) {
            Name->setText(QString::fromUtf8(Refused));
            // The refusal opens a second modal box over the dialog, so its answer is arranged
            // inside the dialog's handler, before Enter is pressed.
            apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
                Refusals << apptest::MessageText(Box);
                Box.ButtonList().front()->click();
            });
            QTest::keyClick(Name, Qt::Key_Return);
            EXPECT_TRUE(Form.isVisible());
        }
        // An accepted name closes the dialog, and Execute then returns true.
        Name->setText(QStringLiteral("Morning"));
        QTest::keyClick(Name, Qt::Key_Return);
    });
    // Kept as a reference because the preset is renamed below, after which Soft() would look for a
    // name that is gone.
    TFade &Preset = Soft();
    // Finer than the editors show: confirming must not round it.
    Preset.Simple.SetValue(wmInLength, 2345);
    EXPECT_TRUE(TFormFade::Execute(nullptr, Preset, true));
    EXPECT_EQ(Refusals, (QStringList{"Fade_InvalidID", "WarningEmpyTitle"}));
    EXPECT_EQ(Preset.ID(), QStringLiteral("Morning"));
    // The preset remembers the name it had before the change.
    EXPECT_EQ(Preset.OldID, QStringLiteral("Soft"));
    // A value taken back from an editor with one decimal would have lost the last digits, for
    // example 2.3 s and so 2300.
    EXPECT_EQ(Preset.Simple.GetValue(wmInLength), 2345);
    // The dialog's place is kept for the next time.
    EXPECT_FALSE(
        User().StringRead(QStringLiteral("FormFade"), QStringLiteral("Width"), {}).isEmpty());
}

} // namespace
