/*
 * Checks the plain functions behind the fade page without opening a window. A state struct goes in
 * and the visibility, enabled flags and wave view options come out; a set of control values is
 * gathered into a fade, and a fade is turned back into control values. Small builders make the
 * states, and one fixture supplies the control values for both the gathering and the filling
 * tests. The last tests cover the settings section name and the position where playing the end
 * begins.
 */
#include "app/Frame_VisualFade.h"

#include <gtest/gtest.h>

namespace {

using enum TWaveFormOption;

// The base that Create and Player extend. Only the file flag is set here, so the rest of each
// state comes from the struct's defaults, and a changed default can move the expectations of
// several tests at once.
TVisualFadeState Item()
{
    TVisualFadeState s;
    s.HasFile = true;
    return s;
}

TVisualFadeState Create()
{
    TVisualFadeState s = Item();
    s.IsCreateMode = true;
    return s;
}

// The device and stop fade flags are set on purpose: the tests expect neither to show, which
// proves that player mode overrules them.
TVisualFadeState Player()
{
    TVisualFadeState s = Item();
    s.PlayerMode = true;
    s.ShowDevice = true;
    s.ShowStopFade = true;
    return s;
}

TEST(VisualFadeVisibility, EachModeShowsItsOwnPanels)
{
    struct Case
    {
        const char *Name;
        TVisualFadeState State;
        // The rows below are filled by position, so the order here must match them. Name_ is the
        // expected visibility of the name panel, while Name is only the row's label in a failure
        // message.
        bool Name_, Type, Device, Values, ItemEdits, FadeBar, CurveFills;
    };
    // Differs from the first row by ShowDevice alone, so the two rows together show that this flag
    // moves the device panel and nothing else in the table.
    TVisualFadeState itemWithDevice = Item();
    itemWithDevice.ShowDevice = true;
    const Case cases[] = {
        {"item", Item(), false, true, false, true, true, true, true},
        {"item with device", itemWithDevice, false, true, true, true, true, true, true},
        {"create", Create(), true, false, false, true, false, true, true},
        {"player", Player(), false, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TVisualFadeVisibility v = VisualFadeVisibility(c.State);
        EXPECT_EQ(v.Panel_FadeName, c.Name_);
        EXPECT_EQ(v.Panel_FadeType, c.Type);
        EXPECT_EQ(v.Panel_Device, c.Device);
        EXPECT_EQ(v.Panel_Values, c.Values);
        EXPECT_EQ(v.ItemEdits, c.ItemEdits);
        EXPECT_EQ(v.ToolBar_Fade, c.FadeBar);
        EXPECT_EQ(v.CurveFillsPage, c.CurveFills);
        // These two hold in all four rows because no row is read-only; the read-only state is
        // tested further down.
        EXPECT_TRUE(v.ToolBar_Tag);
        EXPECT_TRUE(v.PanelsEnabled);
    }
}

TEST(VisualFadeVisibility, ViewOptionsFollowTheModeAndTheStopFadeBox)
{
    // The complete set is compared, so one option too many fails just as a missing one does.
    const TWaveFormOptions player{wfoProgressBar, wfoPositionLabel, wfoDimPlayed, wfoPositionMark};
    // The stop fade box has no say in player mode.
    EXPECT_EQ(VisualFadeVisibility(Player()).ViewOptions, player);

    TVisualFadeState item = Item();
    // Built by taking options away from the full set, so an option added to AllWaveFormOptions is
    // expected in the item view without a change here.
    EXPECT_EQ(VisualFadeVisibility(item).ViewOptions,
              (AllWaveFormOptions() - TWaveFormOptions{wfoDimPlayed, wfoStopFade}));
    item.ShowStopFade = true;
    EXPECT_EQ(VisualFadeVisibility(item).ViewOptions,
              (AllWaveFormOptions() - TWaveFormOptions{wfoDimPlayed}));

    // With the stop fade box on, create mode keeps wfoStopFade but still loses the intro and trim
    // marks, which belong to an item and not to a preset.
    TVisualFadeState create = Create();
    create.ShowStopFade = true;
    EXPECT_EQ(VisualFadeVisibility(create).ViewOptions,
              (AllWaveFormOptions() - TWaveFormOptions{wfoIntro, wfoDimPlayed, wfoTrimMarks}));
}

TEST(VisualFadeVisibility, FileTagsAndReadOnlyGateTheButtons)
{
    TVisualFadeState s = Item();
    s.HasFile = false;
    s.TagsHoldFade = true; // no tags at all: both tag buttons stay disabled
    s.HasWritableTags = true;
    TVisualFadeVisibility v = VisualFadeVisibility(s);
    EXPECT_FALSE(v.TrimEnabled);
    EXPECT_FALSE(v.Tag_LoadEnabled);
    EXPECT_FALSE(v.Tag_SaveEnabled);

    // TagsHoldFade is still true from the first step. Loading therefore becomes possible as soon
    // as there is a file with tags, while saving also needs the tags to be writable.
    s.HasFile = true;
    s.HasTags = true;
    s.HasWritableTags = false;
    v = VisualFadeVisibility(s);
    EXPECT_TRUE(v.TrimEnabled);
    EXPECT_TRUE(v.Tag_LoadEnabled);
    EXPECT_FALSE(v.Tag_SaveEnabled);

    // Saving stays enabled although the state is read-only: Tag_SaveEnabled follows the tags, and
    // ReadOnly acts through the toolbar and panel flags instead.
    s.TagsHoldFade = false;
    s.HasWritableTags = true;
    s.ReadOnly = true;
    v = VisualFadeVisibility(s);
    EXPECT_FALSE(v.Tag_LoadEnabled);
    EXPECT_TRUE(v.Tag_SaveEnabled);
    EXPECT_FALSE(v.ToolBar_Fade);
    EXPECT_FALSE(v.ToolBar_Tag);
    EXPECT_FALSE(v.PanelsEnabled);
}

} // namespace

namespace {

// A preset and what the page's controls show, differing in every gathered value.
struct GatherFixture
{
    // Controls keeps pointers to the Preset and ViewMarks members, so a fixture must be used where
    // it was built; a copy would still point into the first object. UseAutoFade is set only in the
    // preset and UseTagFade only in the controls, so a value taken from the wrong side shows.
    GatherFixture()
    {
        Preset.SetID(QStringLiteral("Soft"));
        Preset.Color = 0x00FF00;
        Preset.Simple.SetValue(TWaveMarkType::wmInStart, 500);
        Preset.Simple.DeviceIndex = 2;
        Preset.Simple.UseAutoFade = true;
        Controls.Preset = &Preset;
        Controls.ViewSimple.SetValue(TWaveMarkType::wmInStart, 1500);
        Controls.DeviceIndex = 3;
        Controls.UseTagFade = true;
        Controls.ShapeColor = 0x0000FF;
        Controls.Name = QStringLiteral("Morning");
        ViewMarks.SetIntroSec(4);
        Controls.ViewExtraMarks = &ViewMarks;
    }
    TFade Preset;
    TExtraMarks ViewMarks;
    TVisualFadeControls Controls;
};

TEST(GatherVisualFade, APresetItemKeepsThePresetsValuesAPersonalOneTakesTheControls)
{
    struct Case
    {
        const char *Name;
        bool Personal;
        TDurationMs InStart;
        qint32 Device;
        bool AutoFade, TagFade;
    };
    for (const Case c : {Case{"preset", false, 500, 2, true, false},
                         Case{"personal", true, 1500, 3, false, true}}) {
        SCOPED_TRACE(c.Name);
        GatherFixture f;
        f.Controls.Personal = c.Personal;
        TFade fade;
        // 9000 occurs in neither the preset nor the controls, so a start that was not overwritten
        // cannot pass for a gathered one.
        fade.Simple.SetValue(TWaveMarkType::wmInStart, 9000); // the item's old value
        GatherVisualFade(fade, f.Controls);
        EXPECT_EQ(fade.IsPersonal, c.Personal);
        EXPECT_EQ(fade.Simple.GetValue(TWaveMarkType::wmInStart), c.InStart);
        EXPECT_EQ(fade.Simple.DeviceIndex, c.Device);
        EXPECT_EQ(fade.Simple.UseAutoFade, c.AutoFade);
        EXPECT_EQ(fade.Simple.UseTagFade, c.TagFade);
        EXPECT_EQ(fade.Color, f.Preset.Color); // never the swatch's in item mode
        // The intro and trim marks are the item's own either way.
        EXPECT_EQ(fade.ExtraMarks.IntroSec(), 4);
    }
}

TEST(GatherVisualFade, CreateModeNamesThePresetAndTakesEverything)
{
    GatherFixture f;
    f.Controls.IsCreateMode = true;
    // Create mode has to work without a preset to refer to: name, colour and values all come from
    // the controls.
    f.Controls.Preset = nullptr;
    TFade fade;
    GatherVisualFade(fade, f.Controls);
    EXPECT_EQ(fade.ID(), QStringLiteral("Morning"));
    EXPECT_EQ(fade.Color, f.Controls.ShapeColor);
    EXPECT_EQ(fade.Simple.GetValue(TWaveMarkType::wmInStart), 1500);
    EXPECT_EQ(fade.Simple.DeviceIndex, 3);
    EXPECT_TRUE(fade.Simple.UseTagFade);

    // A name that would break the presets file is refused, the fade unchanged.
    for (const char *bad : {"Morning;Evening", "Two\nlines"}) {
        // The colour changes along with the bad name. If gathering stored anything before checking
        // the name, the fade would end up with 0x00FFFF instead of the 0x0000FF from the first
        // call.
        f.Controls.Name = QString::fromUtf8(bad);
        f.Controls.ShapeColor = 0x00FFFF;
        EXPECT_THROW(GatherVisualFade(fade, f.Controls), EFadeIDError) << bad;
        EXPECT_EQ(fade.ID(), QStringLiteral("Morning"));
        EXPECT_EQ(fade.Color, 0x0000FF);
    }

    // A read-only name stands for the default preset, whatever it shows.
    f.Controls.NameReadOnly = true;
    f.Controls.Name = QStringLiteral("Default text in the user's language");
    GatherVisualFade(fade, f.Controls);
    EXPECT_TRUE(fade.IsDefault());
}

} // namespace

namespace {

TEST(FillVisualFade, ShowsTheFadeAndWhatGatheringTakesBack)
{
    // Gathers first and then fills from the result, so the values must survive the round trip. The
    // fixture's preset has device 2 and auto fade on, so 3 and false can only come from the
    // controls.
    GatherFixture f;
    f.Controls.Personal = true;
    TFade fade;
    GatherVisualFade(fade, f.Controls);
    const TVisualFadeFill fill = FillVisualFade(fade, false, QStringLiteral("По умолчанию"), 60000);
    EXPECT_TRUE(fill.Personal);
    EXPECT_EQ(fill.DeviceIndex, 3);
    EXPECT_TRUE(fill.UseTagFade);
    EXPECT_FALSE(fill.UseAutoFade);
    EXPECT_EQ(fill.PresetID, fade.ID());
    EXPECT_EQ(fill.MixDurationMs, fade.GetMixDurationMs(60000));

    // An item without a preset ID selects the default preset.
    TFade bare;
    // An empty default name and a zero duration are accepted as well.
    EXPECT_EQ(FillVisualFade(bare, false, {}, 0).PresetID, TFade::DefaultID);
}

TEST(FillVisualFade, TheDefaultPresetsNameIsFixedInCreateMode)
{
    TFade preset;
    preset.SetIsDefault(true);
    preset.Color = 0x123456;
    TVisualFadeFill fill = FillVisualFade(preset, true, QStringLiteral("По умолчанию"), 0);
    EXPECT_TRUE(fill.NameReadOnly);
    EXPECT_EQ(fill.Name, QStringLiteral("По умолчанию"));
    EXPECT_EQ(fill.ShapeColor, 0x123456);

    // The same object is reused without clearing its default flag by hand, so giving it an ID of
    // its own must be enough to end its being the default preset.
    preset.SetID(QStringLiteral("Morning"));
    fill = FillVisualFade(preset, true, QStringLiteral("По умолчанию"), 0);
    EXPECT_FALSE(fill.NameReadOnly);
    EXPECT_EQ(fill.Name, QStringLiteral("Morning"));
}

TEST(VisualFadeSettingsSection, EmptyPartsAreLeftOut)
{
    // The dot is put in only when there is a window name to stand before it.
    EXPECT_EQ(VisualFadeSettingsSection({}), QStringLiteral("FadeEditor"));
    EXPECT_EQ(VisualFadeSettingsSection(QStringLiteral("FormFade")),
              QStringLiteral("FormFade.FadeEditor"));
}

} // namespace

namespace {

// The stored fade-out start counts back from the end of the file. 180000 - 5000 - 1000 gives
// 174000, and with nothing stored 180000 - 1000 gives 179000. For the short file 3000 - 2500 -
// 1000 is -500, which is raised to 0, as is the -1000 of a zero duration.
TEST(VisualFadePlayEnd, StartsOneSecondBeforeTheFadeOutAndNeverBeforeTheStart)
{
    struct Case
    {
        TDurationMs Duration, StoredOutStart, Expected;
    };
    for (const Case c : {Case{180000, 5000, 174000}, Case{180000, 0, 179000}, Case{3000, 2500, 0},
                         Case{0, 0, 0}}) {
        TSimpleFade fade;
        fade.SetValue(TWaveMarkType::wmOutStart, c.StoredOutStart);
        EXPECT_EQ(VisualFadePlayEndMs(c.Duration, fade), c.Expected)
            << c.Duration << " " << c.StoredOutStart;
    }
}

} // namespace
