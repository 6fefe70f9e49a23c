/*
 * Checks identifiers and the property objects built on them: text goes in through Read,
 * LoadFromString or a file, comes out through Write, ToString or a report value, and the tests
 * compare the fields and lines that result. They build their own objects and change public fields
 * and the Ini format directly, so no object passes from one test to the next. The text lookup hook
 * is the one state they share, and the test that sets it has to put it back.
 */
#include "common/TestUtil.h"
#include "core/Hooks.h"
#include "data/Class_BasicProp.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

// Marks a key instead of translating it, so that a caption shows which key was looked up. In "[
// <All> ]" the angle brackets come from here, the outer brackets and blanks from ToCaption.
QString Translated(const QString &Key)
{
    return QStringLiteral("<") + Key + QStringLiteral(">");
}

// The list starts empty, so the result holds exactly what this one Write added, with the section
// line asked for.
QStringList Written(TAbstractData &Data)
{
    QStringList SL;
    Data.Write(SL, true);
    return SL;
}

// Turns the outcome of a call into a text that one EXPECT_EQ can compare. E has to be named by the
// caller, F is deduced. An exception that is not an E passes through and fails the test.
template <class E, class F> QString MessageOf(F &&Call)
{
    try {
        Call();
    } catch (const E &Error) {
        return Error.Message();
    }
    return QStringLiteral("no exception");
}

} // namespace

// --- Identifiers ----------------------------------------------------------------

TEST(DataID, SpecialValuesAndReplace)
{
    // The special values match exactly: another letter case or a single blank makes an ordinary
    // identifier.
    EXPECT_TRUE(TDataIDHelper::IsAll("[ALL]"));
    EXPECT_FALSE(TDataIDHelper::IsAll("[all]"));
    EXPECT_TRUE(TDataIDHelper::IsNone(""));
    EXPECT_FALSE(TDataIDHelper::IsNone(" "));

    TDataID Id = "x";
    EXPECT_EQ(TDataIDHelper::SetAll(Id), "[ALL]");
    EXPECT_EQ(TDataIDHelper::SetNone(Id), "");
    Id = "Main";
    // The result tells whether the old value matched. This call differs in letter case, so Id is
    // still "Main" when the next one runs.
    EXPECT_FALSE(TDataIDHelper::Replace(Id, "main", "Other"));
    EXPECT_TRUE(TDataIDHelper::Replace(Id, "Main", "Other"));
    EXPECT_EQ(Id, "Other");
}

TEST(DataID, CaptionsOfTheSpecialValuesAreTranslated)
{
    Hooks::SetTextLookup(&Translated);
    EXPECT_EQ(TDataIDHelper::ToCaption("[ALL]"), "[ <All> ]");
    EXPECT_EQ(TDataIDHelper::ToCaption(""), "[ <None> ]");
    // An ordinary identifier is its own caption; had it been looked up, it would read "<Firm>".
    EXPECT_EQ(TDataIDHelper::ToCaption("Firm"), "Firm");
    // Left in place, the hook would put angle brackets into texts that later tests compare.
    Hooks::SetTextLookup(nullptr);
}

TEST(DataID, ReadAndWriteLines)
{
    TDataID Id;
    // The wanted name comes before the key met in the text, and the two compare without regard to
    // case. With a list of names one match is enough, so "NAME" is taken by the second entry.
    EXPECT_TRUE(TDataIDHelper::ReadParam(Id, "Id", "iD", "v1"));
    EXPECT_FALSE(TDataIDHelper::ReadParam(Id, "Id", "", "v2"));
    EXPECT_TRUE(TDataIDHelper::ReadParam(Id, QStringList{"ID", "Name"}, "NAME", "v3"));
    EXPECT_EQ(Id, "v3");
    QStringList SL;
    // A fourth argument is a default, and a value equal to it writes no line. Id is "v3": the
    // first call has no default and writes, the second is skipped, and the third writes because
    // "V3" differs in case.
    TDataIDHelper::WriteParam(Id, SL, "ID");
    TDataIDHelper::WriteParam(Id, SL, "ID", "v3");
    TDataIDHelper::WriteParam(Id, SL, "ID", "V3");
    EXPECT_THAT(SL, ElementsAre("ID=v3", "ID=v3"));
}

// --- Property objects -----------------------------------------------------------

TEST(BasicIDProp, ColoursAndIdentifierLifecycle)
{
    TBasicIDProp Prop;
    EXPECT_EQ(Prop.Color, clWindow);
    EXPECT_EQ(Prop.ColorFont, clWindowText);
    EXPECT_EQ(Prop.GetColor(), clNone); // empty ID
    Prop.SetID("a");
    // SetID moves the identifier it replaces into OldID, so "a" followed by "b" leaves "a" there.
    Prop.SetID("b");
    EXPECT_EQ(Prop.OldID, "a");
    EXPECT_EQ(Prop.GetColor(), clWindow);
    EXPECT_EQ(Prop.GetCaption(), "b");

    // Reading and Clear leave OldID alone.
    Prop.Read("ID", "c");
    EXPECT_EQ(Prop.ID(), "c");
    EXPECT_EQ(Prop.OldID, "a");
    Prop.Selected = true;
    // Clear does not bring back the constructed state: the colours become white and black, not the
    // window colours. Writing depends on this, since white and black are the values it leaves out.
    Prop.Clear();
    EXPECT_EQ(Prop.ID(), "");
    EXPECT_EQ(Prop.OldID, "a");
    EXPECT_EQ(Prop.Color, clWhite);
    EXPECT_EQ(Prop.ColorFont, clBlack);
    EXPECT_FALSE(Prop.Selected);
}

TEST(BasicIDProp, IgnoreIDSkipsTheIdentifierLineButNotWriteID)
{
    TColorProp Prop;
    Prop.SetID("a");
    Prop.Ini.IgnoreID = true;
    // The object was never cleared, so its window colours differ from white and black and both
    // lines appear.
    EXPECT_THAT(Written(Prop), ElementsAre("[Colors]", "Color=clWindow", "FontColor=clWindowText"));
    EXPECT_FALSE(Prop.Read("ID", "b"));
    EXPECT_EQ(Prop.ID(), "a");
    QStringList SL;
    // WriteID does not look at IgnoreID, so the identifier line can still be had on its own.
    Prop.WriteID(SL, true);
    EXPECT_THAT(SL, ElementsAre("ID=a"));
}

TEST(ColorProp, WritesOnlyColoursThatDifferFromWhiteAndBlack)
{
    TColorProp Prop;
    Prop.Clear();
    Prop.SetID("Music");
    EXPECT_THAT(Written(Prop), ElementsAre("[Colors]", "ID=Music"));
    Prop.Color = clRed;
    // A colour without a name is written as "$" and eight hexadecimal digits, padded with zeros.
    Prop.ColorFont = 0x123456;
    EXPECT_THAT(Written(Prop),
                ElementsAre("[Colors]", "ID=Music", "Color=clRed", "FontColor=$00123456"));
    // Renames the key of Color alone; FontColor keeps its own.
    Prop.ColorIDParamName = "Back";
    EXPECT_THAT(Written(Prop),
                ElementsAre("[Colors]", "ID=Music", "Back=clRed", "FontColor=$00123456"));
}

TEST(ColorProp, ReadsColoursInAnyOrder)
{
    // Both texts mean the same: clRed is 255, which is $000000FF. They differ in line order, in
    // the letter case of the keys and in the form of the number.
    for (const char *Text : {"[Colors]\nID=a\nFontColor=clBlue\ncolor=255",
                             "[Colors]\ncolor=$000000FF\nID=a\nfontcolor=clBlue"}) {
        TColorProp Prop;
        ASSERT_TRUE(Prop.LoadFromString(Text));
        EXPECT_EQ(Prop.ID(), "a");
        EXPECT_EQ(Prop.Color, clRed) << Text;
        EXPECT_EQ(Prop.ColorFont, clBlue) << Text;
    }
    // A text without the section line: a lone colour line is taken.
    TColorProp Prop;
    Prop.LoadFromString("Color=clLime");
    EXPECT_EQ(Prop.Color, clLime);
}

TEST(ColorProp, ReportValuesWithAndWithoutPrefix)
{
    TColorProp Prop;
    Prop.SetID("Jingle");
    Prop.Color = clRed;
    Prop.ColorFont = clBlue;
    const struct
    {
        // With a prefix, the name has to begin with it in any letter case, and the dot between
        // them may belong to the prefix or be left out. "fade.Color" with "Fade" is cut to "Color"
        // and then answered.
        QString Name, Prefix;
        QVariant Value; // invalid: not answered
    } Cases[] = {
        {"ID", "", "Jingle"},
        {"id", "", "Jingle"},
        {"Color", "", qint32(clRed)},
        {"FONTCOLOR", "", qint32(clBlue)},
        {"Fade.ID", "Fade", "Jingle"},
        {"fade.Color", "Fade", qint32(clRed)},
        {"Fade.FontColor", "Fade.", qint32(clBlue)},
        {"ID", "Fade", {}},
        {"Other.ID", "Fade", {}},
        {"Fade", "Fade", {}},         // the empty name
        {"Fade.Fade.ID", "Fade", {}}, // the prefix is removed once
        {"Caption", "", {}},
    };
    // Both forms are checked on each row. For a name that is not answered, the first returns false
    // and leaves Value invalid, and the second returns an invalid QVariant.
    for (const auto &C : Cases) {
        QVariant Value;
        EXPECT_EQ(Prop.ReportValue(C.Name, Value, C.Prefix), C.Value.isValid())
            << C.Name.toStdString() << " / " << C.Prefix.toStdString();
        EXPECT_EQ(Value, C.Value) << C.Name.toStdString();
        EXPECT_EQ(Prop.ReportValue(C.Name, C.Prefix), C.Value);
    }
    QVariant Value;
    EXPECT_TRUE(Prop.GetReportValue("color", Value));

    // The item keys of the parser answer the identifier too, unless ignored.
    Prop.Ini.Setup("Colors", QStringList{"ID", "Key"}, false);
    EXPECT_EQ(Prop.ReportValue("key", ""), "Jingle");
    Prop.Ini.IgnoreID = true;
    EXPECT_FALSE(Prop.ReportValue("Key", "").isValid());
    // IgnoreID silences only the extra item key; "ID" is still answered.
    EXPECT_EQ(Prop.ReportValue("ID", ""), "Jingle");
    // The new name replaces "Color" in reports as it does in written lines, so the old one is no
    // longer answered.
    Prop.ColorIDParamName = "Back";
    EXPECT_EQ(Prop.ReportValue("back", ""), qint32(clRed));
    EXPECT_FALSE(Prop.ReportValue("Color", "").isValid());
}

TEST(ColorProp, CloneCopiesEverything)
{
    TColorProp Prop;
    Prop.SetID("a");
    // The second call fills OldID, so a copy that took over only the current identifier would be
    // noticed.
    Prop.SetID("b");
    Prop.Color = clRed;
    Prop.ColorFont = clLime;
    Prop.Selected = true;
    Prop.DataFile.SetFileName("/d/colors.ini");
    Prop.DataFile.FileCreateTime = 3;

    // Clone returns the base type, and the cast shows that the real class was kept. Copy stays the
    // owner, so Same is valid only as long as Copy lives.
    std::unique_ptr<TBasicProp> Copy = Prop.Clone();
    auto *Same = dynamic_cast<TColorProp *>(Copy.get());
    ASSERT_NE(Same, nullptr);
    EXPECT_EQ(Same->ClassName(), "TColorProp");
    EXPECT_EQ(Same->ID(), "b");
    EXPECT_EQ(Same->OldID, "a");
    EXPECT_EQ(Same->Color, clRed);
    EXPECT_EQ(Same->ColorFont, clLime);
    EXPECT_TRUE(Same->Selected);
    EXPECT_TRUE(Same->SameData(Prop));
    EXPECT_EQ(Same->Ini.Section, "[Colors]");
}

TEST(BasicProp, MisuseRaisesWithTheClassName)
{
    TBasicProp Plain;
    TColorProp Color;
    EXPECT_EQ(MessageOf<Exception>([&] { Plain.SaveToDefaultFile("/tmp/"); }),
              "GetDefaultFileName in not defined for TBasicProp");
    EXPECT_EQ(MessageOf<Exception>([&] { Color.GetDefaultFileName("/tmp/"); }),
              "GetDefaultFileName in not defined for TColorProp");
    // AsIDProp is a checked cast: it raises for an object without an identifier and otherwise
    // returns the same object. Assign likewise refuses a source of the plain base class.
    EXPECT_THROW(Plain.AsIDProp(), EInvalidCast);
    EXPECT_EQ(Color.AsIDProp(), &Color);
    EXPECT_THROW(Color.Assign(Plain), EInvalidCast);

    // Without item keys the identifier line has no name, so Write and WriteID both raise.
    Color.Ini.ItemIDs.clear();
    EXPECT_EQ(MessageOf<Exception>([&] { Written(Color); }),
              "TColorPropIni ItemIDs paramters is not set");
    QStringList SL;
    EXPECT_EQ(MessageOf<Exception>([&] { Color.WriteID(SL, false); }),
              "TColorPropIni ItemIDs paramters is not set");
}

TEST(BasicProp, FileRoundTripKeepsTheFile)
{
    QTemporaryDir Dir;
    TColorProp Prop;
    Prop.SetID("a");
    Prop.Color = clRed;
    // Saving under a name makes it the object's own file, which the save with an empty name below
    // relies on.
    Prop.SaveToFile(Dir.filePath("c.ini"));
    Prop.Color = clLime;
    // An empty name saves to the object's own file.
    Prop.SaveToFile(QString());
    TColorProp Back;
    EXPECT_TRUE(Back.LoadFromFile(Dir.filePath("c.ini")));
    EXPECT_EQ(Back.Color, clLime);
    EXPECT_EQ(Back.GetDataFile().FileNameOnly, "c.ini");
    // FromString returns the object itself and reads on top of what it holds: ID changes, while
    // the colour loaded from the file stays.
    EXPECT_EQ(Back.FromString("ID=z"), &Back);
    EXPECT_EQ(Back.ID(), "z");
    EXPECT_EQ(Back.ToString(), "[Colors]\r\nID=z\r\nColor=clLime\r\nFontColor=clWindowText\r\n");
}
