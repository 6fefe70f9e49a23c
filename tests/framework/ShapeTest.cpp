/*
 * Verifies the colour swatch widget and its storage in ini files. Setting the colour, whether by
 * function, by property or by ShapeRead, has to fill the brush and derive a darker pen from it, so
 * the tests compare the pen with ColorUtil().Dark each time.
 */
#include "core/Color_Functions.h"
#include "core/IniFiles32.h"
#include "framework/Shape.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

TEST(Shape, SettingTheColourOutlinesTheSwatchInADarkerShade)
{
    TShape Shape;
    SetShapeColor(&Shape, 0x40C0F0);
    EXPECT_EQ(GetShapeColor(&Shape), TColor(0x40C0F0));
    EXPECT_EQ(Shape.PenColor(), ColorUtil().Dark(0x40C0F0));
    EXPECT_NE(Shape.PenColor(), Shape.BrushColor());
    // The settings files write the property; it colours the swatch the same way.
    Shape.setProperty("ShapeColor", uint(clRed));
    EXPECT_EQ(GetShapeColor(&Shape), clRed);
    EXPECT_EQ(Shape.PenColor(), ColorUtil().Dark(clRed));
}

TEST(Shape, AClickInsideReportsItself)
{
    TShape Shape;
    Shape.resize(40, 20);
    QSignalSpy Clicked(&Shape, &TShape::clicked);
    QTest::mouseClick(&Shape, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(&Shape, Qt::RightButton, {}, QPoint(10, 10));
    // Only the left click is reported; the right click at the same spot adds nothing.
    EXPECT_EQ(Clicked.count(), 1);
}

TEST(Shape, ColourRoundTripsThroughTheSettingsFile)
{
    TShape Written, Named;
    SetShapeColor(&Written, 0x123456);
    SetShapeColor(&Named, clRed);
    TIniFile32 Ini;
    Ini.ShapeWrite("Firm", "Shape_Color", &Written);
    Ini.ShapeWrite("Firm", "Shape_Named", &Named);
    // A colour with a known name is stored by that name, any other as "$" and eight hex digits.
    EXPECT_EQ(Ini.Buffer().toStdString(), "[Firm]\r\nShape_Color=$00123456\r\nShape_Named=clRed");

    TShape Read;
    Ini.ShapeRead("Firm", "Shape_Color", &Read);
    EXPECT_EQ(GetShapeColor(&Read), TColor(0x123456));
    EXPECT_EQ(Read.PenColor(), ColorUtil().Dark(0x123456));
    // A missing key and a text that is no colour leave the swatch as it was.
    Ini.LoadFromString("[Firm]\r\nShape_Bad=not a colour\r\n");
    // Read still holds 0x123456 from the round trip, which makes an unwanted change visible.
    Ini.ShapeRead("Firm", "Shape_Missing", &Read);
    EXPECT_EQ(GetShapeColor(&Read), TColor(0x123456));
    Ini.ShapeRead("Firm", "Shape_Bad", &Read);
    EXPECT_EQ(GetShapeColor(&Read), TColor(0x123456));
}

} // namespace
