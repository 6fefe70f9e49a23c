/*
 * Exercises a header label and the settings tree that uses it. The geometry tests check stripe
 * colours, stripe spans and cut captions as pure functions, and the label tests look for the same
 * colours in rendered pixels before turning to sizes and mouse input. The tree tests build a
 * window in which choosing a node shows its page and puts the page's caption into the header.
 * Captions come from the tab texts, so a new language has to reach the tabs first and
 * UpdateCaptions afterwards.
 */
#include "framework/APHeadLabel.h"
#include "framework/Class_SettingsTree.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// The lowest byte of a TColor is red, so 0x0000FF is pure red, the reverse of Qt's RRGGBB order.
int Red(TColor c)
{
    return c & 0xFF;
}

TEST(HeadLabelGeometry, StripesRunFromTheStartSideAndStopOneStepShortOfTheEnd)
{
    // Stripe i gets the start colour plus i steps, cut to a whole number: 63 x 3.984 = 251.02
    // gives 251, or 0xFB. The end colour itself is not reached.
    const TGradientArray left =
        THeadLabelGeometry::GradientBand(clBlack, clWhite, TGradientStyle::gsLeft, 64);
    EXPECT_EQ(left[0], clBlack);
    EXPECT_EQ(left[1], 0x030303u); // 255 / 64 = 3.98..., cut
    EXPECT_EQ(left[63], 0xFBFBFBu);

    // From the right the band begins with the end colour and runs down towards the start colour.
    const TGradientArray right =
        THeadLabelGeometry::GradientBand(clBlack, clWhite, TGradientStyle::gsRight, 64);
    EXPECT_EQ(right[0], clWhite);
    EXPECT_EQ(Red(right[63]), 3); // 255 - 3.98... x 63 = 3.98, cut

    // Each channel moves on its own with a step of 127.5: red falls from 255 to 127.5, blue rises
    // from 0 to 127.5, and both are cut to 0x7F.
    const TGradientArray mixed =
        THeadLabelGeometry::GradientBand(0x0000FF, 0xFF0000, TGradientStyle::gsTop, 2);
    EXPECT_EQ(mixed[0], 0x0000FFu);
    EXPECT_EQ(mixed[1], 0x7F007Fu);
}

TEST(HeadLabelGeometry, StripesCoverTheLengthWithoutGaps)
{
    // With 10 pixels for 64 stripes some spans must be empty, and 333 does not divide evenly. The
    // end of a span is exclusive, so each one starts where the last one stopped.
    for (const int length : {10, 63, 64, 65, 333}) {
        int next = 0;
        for (int i = 0; i < 64; ++i) {
            const auto [from, to] = THeadLabelGeometry::StripeSpan(i, 64, length);
            EXPECT_EQ(from, next) << length << " " << i;
            next = to;
        }
        EXPECT_EQ(next, length);
    }
}

TEST(HeadLabelGeometry, CaptionIsCutWithAnEllipsisOrDroppedWhenNothingFits)
{
    const QFontMetrics metrics(QApplication::font());
    const QString caption = "Settings of the station";
    EXPECT_EQ(THeadLabelGeometry::FitCaption(caption, 10000, metrics), caption);
    // The room is that of "Settings" alone, yet the dots are appended as well. They are not
    // counted in the width, so a caller needs spare room for them.
    const QString cut =
        THeadLabelGeometry::FitCaption(caption, metrics.horizontalAdvance("Settings"), metrics);
    EXPECT_EQ(cut, "Settings...");
    // With no room at all the result is empty, not a lone ellipsis.
    EXPECT_EQ(THeadLabelGeometry::FitCaption(caption, 0, metrics), "");
}

TEST(HeadLabel, PaintsSixtyFourStripesFromBlackToTheLastStep)
{
    TAPHeadLabel label;
    label.Gradient().SetStartColor(clBlack);
    label.Gradient().SetEndColor(clWhite);
    // 640 pixels make each stripe 10 wide: x = 2 lies in the first, 15 in the second and 637 in
    // the last.
    label.resize(640, 20);
    QImage image(label.size(), QImage::Format_RGB32);
    label.render(&image);
    EXPECT_EQ(QColor(image.pixel(2, 1)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(image.pixel(637, 1)), QColor(251, 251, 251));
    EXPECT_EQ(QColor(image.pixel(15, 1)), QColor(3, 3, 3)); // the second stripe
    EXPECT_EQ(label.GradientBand()[63], 0xFBFBFBu);
}

TEST(HeadLabel, RefusesSettingsThatDoNotFit)
{
    TAPHeadLabel label;
    // Without a caption there is nothing to shorten, so the setting is refused and not kept for
    // later.
    label.SubCaption().SetEllipsis(true);
    EXPECT_FALSE(label.SubCaption().Ellipsis());

    label.SubCaption().SetCaption("file missing");
    EXPECT_EQ(label.Alignment(), Qt::AlignLeft);
    // A sub caption holds the label to left alignment, so this call must have no effect.
    label.SetAlignment(Qt::AlignRight);
    EXPECT_EQ(label.Alignment(), Qt::AlignLeft);
    // The same call as before is accepted now that a caption exists. The dots appear in Text().
    label.SubCaption().SetEllipsis(true);
    EXPECT_EQ(label.SubCaption().Text(), "file missing...");

    // Filling the parent and sizing itself exclude each other: this setting turns automatic bounds
    // off and blocks turning them on again.
    label.SetAlign(TAlign::alClient);
    EXPECT_FALSE(label.AutoBounds());
    label.SetAutoBounds(true);
    EXPECT_FALSE(label.AutoBounds());
}

TEST(HeadLabel, SubCaptionIsDrawnOnlyWhenItLeavesRoom)
{
    TAPHeadLabel label;
    // Automatic bounds could change the width, and the test depends on exact widths.
    label.SetAutoBounds(false);
    label.SubCaption().SetCaption("sub");
    const int width = QFontMetrics(label.font()).horizontalAdvance("sub");
    // Probes the limit from both sides: 8 spare pixels are too few, 9 are enough.
    label.resize(width + 8, 20);
    EXPECT_FALSE(label.SubCaptionShown());
    label.resize(width + 9, 20);
    EXPECT_TRUE(label.SubCaptionShown());
}

TEST(HeadLabel, AutoBoundsFitsCaptionPictureAndLines)
{
    TAPHeadLabel label;
    label.SetCaption("Caption");
    const QFontMetrics metrics(label.font());
    const int plain = label.width();
    // The last term keeps room for an ellipsis even though the caption fits.
    EXPECT_EQ(plain,
              metrics.horizontalAdvance("Caption") + 2 * 5 + 8 + metrics.horizontalAdvance("... "));
    QPixmap glyph(16, 40);
    glyph.fill(Qt::red);
    label.SetGlyph(glyph);
    label.SetBoundLines({TBoundLine::blTop, TBoundLine::blBottom});
    label.UpdateBounds();
    // The picture adds just its 16 pixels of width. Its 40 pixels of height and one for each of
    // the two lines give 42.
    EXPECT_EQ(label.width(), plain + 16);
    EXPECT_EQ(label.height(), 42);
}

TEST(HeadLabel, PressOverThePictureFiresTheGlyphClickElseTheClick)
{
    TAPHeadLabel label;
    label.SetAutoBounds(false);
    label.resize(200, 30);
    QPixmap glyph(16, 16);
    glyph.fill(Qt::red);
    label.SetGlyph(glyph);
    int clicks = 0, glyphClicks = 0;
    label.OnClick = [&](QObject *) { ++clicks; };
    // The point lies on the picture, but without a glyph handler the press falls back to OnClick.
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(clicks, 1);
    label.OnGlyphClick = [&](QObject *) { ++glyphClicks; };
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(100, 5));
    // Of the last two presses one hits the picture and one lies beside it. A press on the picture
    // must not fire OnClick as well, so clicks grows only from 1 to 2.
    EXPECT_EQ(glyphClicks, 1);
    EXPECT_EQ(clicks, 2);
}

TEST(HeadLabel, FormMoveDragsTheWindowAndClicksOnce)
{
    QWidget form;
    form.setGeometry(100, 100, 300, 100);
    auto *label = new TAPHeadLabel(&form);
    label->SetAutoBounds(false);
    label->setGeometry(0, 0, 300, 30);
    label->SetFormMove(true);
    int clicks = 0;
    label->OnClick = [&](QObject *) { ++clicks; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Read after the window is exposed, because a window manager may have moved it away from 100,
    // 100.
    const QPoint start = form.pos();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseMove(label, QPoint(80, 30));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(80, 30));
    // The mouse goes from 50, 10 to 80, 30, and the window must follow by the same 30 and 20.
    EXPECT_EQ(form.pos(), start + QPoint(30, 20));
    EXPECT_EQ(clicks, 1);
}

// A settings window: a header, a tree and pages whose tabs are hidden.
struct SettingsWindow
{
    // Members are initialised in the order they are declared, and each group needs the ones above:
    // children need Form, AddPage needs Pages, Settings needs header, tree and tabs, and the nodes
    // need Settings and their pages.
    QWidget Form;
    TAPHeadLabel *Header = new TAPHeadLabel(&Form);
    QTreeWidget *Tree = new QTreeWidget(&Form);
    QTabWidget *Pages = new QTabWidget(&Form);
    QWidget *General = AddPage("Settings_General", "General");
    QWidget *Debug = AddPage("Settings_Debug", "Debug");
    QWidget *Colors = AddPage("Settings_Colors", "Colours");
    TSettingTree Settings{Header, Tree, Pages};
    // The given text loses to the tab caption when a node has a page. GroupNode has none and keeps
    // its own text.
    QTreeWidgetItem *GeneralNode = Settings.NewSetting(General, nullptr, 0, "ignored");
    QTreeWidgetItem *GroupNode = Settings.NewSetting(nullptr, nullptr, 1, "Advanced");
    QTreeWidgetItem *DebugNode = Settings.NewSetting(Debug, GroupNode, 2, "");
    QTreeWidgetItem *ColorsNode = Settings.NewSetting(Colors, GroupNode, 3, "");

    QWidget *AddPage(const QString &Name, const QString &Caption)
    {
        auto *page = new QWidget;
        // The object name is the key for ActivateByControlName, while the tab text supplies the
        // caption.
        page->setObjectName(Name);
        Pages->addTab(page, Caption);
        return page;
    }
};

TEST(SettingsTree, NodesTakeTheirTextFromThePagesAndShowOnePageAtATime)
{
    SettingsWindow w;
    EXPECT_FALSE(w.Pages->tabBar()->isVisible());
    EXPECT_EQ(w.GeneralNode->text(0), "General");
    EXPECT_EQ(w.GroupNode->text(0), "Advanced");

    w.Settings.ActivateControl(w.General);
    EXPECT_EQ(w.Header->Caption(), "General");
    EXPECT_EQ(w.Settings.GetActiveNodeName(), "Settings_General");

    // A group without a page opens its first child with one.
    w.Tree->setCurrentItem(w.GroupNode);
    EXPECT_EQ(w.Tree->currentItem(), w.DebugNode);
    EXPECT_EQ(w.Header->Caption(), "Debug");
    EXPECT_EQ(w.Pages->currentWidget(), w.Debug);
    // The form is never shown, so isVisible would be false for every page. isVisibleTo asks
    // whether the page would appear together with the form.
    EXPECT_TRUE(w.Debug->isVisibleTo(&w.Form));
    EXPECT_FALSE(w.General->isVisibleTo(&w.Form));
}

TEST(SettingsTree, ActivatingByNameIsCaseSensitiveAndUnknownNamesChangeNothing)
{
    SettingsWindow w;
    w.Settings.ActivateByControlName("Settings_Colors");
    EXPECT_EQ(w.Settings.GetActiveControl(), w.Colors);
    // A name in the wrong case, an unknown one and an empty one must each leave the Colours page
    // active.
    for (const char *name : {"settings_general", "Nothing", ""}) {
        w.Settings.ActivateByControlName(name);
        EXPECT_EQ(w.Settings.GetActiveControl(), w.Colors) << name;
    }
    w.Settings.ActivateControl(nullptr);
    EXPECT_EQ(w.Settings.GetActiveControl(), w.Colors);

    // A null node, unlike a null control, does clear the selection: the header empties and the
    // page is hidden.
    w.Settings.ActivateNode(nullptr);
    EXPECT_EQ(w.Header->Caption(), "");
    EXPECT_FALSE(w.Colors->isVisibleTo(&w.Form));
}

TEST(SettingsTree, UpdateCaptionsShowsTheNewLanguageInTreeAndHeader)
{
    SettingsWindow w;
    w.Settings.ActivateControl(w.Debug);
    // Changing the tab alone does not carry the text over to node and header; UpdateCaptions has
    // to follow.
    w.Pages->setTabText(w.Pages->indexOf(w.Debug), "Отладка");
    w.Settings.UpdateCaptions();
    EXPECT_EQ(w.DebugNode->text(0), "Отладка");
    EXPECT_EQ(w.Header->Caption(), "Отладка");

    w.Settings.Clear();
    EXPECT_EQ(w.Tree->topLevelItemCount(), 0);
    // The tree items are gone after Clear, so the active node must be null and not point at one of
    // them.
    EXPECT_EQ(w.Settings.GetActiveNode(), nullptr);
}

} // namespace
