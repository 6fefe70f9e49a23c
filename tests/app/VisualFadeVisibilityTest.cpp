#include "app/Frame_VisualFade.h"

#include <gtest/gtest.h>

namespace {

using enum TWaveFormOption;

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
        bool Name_, Type, Device, Values, ItemEdits, FadeBar, CurveFills;
    };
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
        EXPECT_TRUE(v.ToolBar_Tag);
        EXPECT_TRUE(v.PanelsEnabled);
    }
}

TEST(VisualFadeVisibility, ViewOptionsFollowTheModeAndTheStopFadeBox)
{
    const TWaveFormOptions player{wfoProgressBar, wfoPositionLabel, wfoDimPlayed, wfoPositionMark};
    // The stop fade box has no say in player mode.
    EXPECT_EQ(VisualFadeVisibility(Player()).ViewOptions, player);

    TVisualFadeState item = Item();
    EXPECT_EQ(VisualFadeVisibility(item).ViewOptions,
              (AllWaveFormOptions() - TWaveFormOptions{wfoDimPlayed, wfoStopFade}));
    item.ShowStopFade = true;
    EXPECT_EQ(VisualFadeVisibility(item).ViewOptions,
              (AllWaveFormOptions() - TWaveFormOptions{wfoDimPlayed}));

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

    s.HasFile = true;
    s.HasTags = true;
    s.HasWritableTags = false;
    v = VisualFadeVisibility(s);
    EXPECT_TRUE(v.TrimEnabled);
    EXPECT_TRUE(v.Tag_LoadEnabled);
    EXPECT_FALSE(v.Tag_SaveEnabled);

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
