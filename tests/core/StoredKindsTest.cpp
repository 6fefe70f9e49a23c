/*
 * Pins the stored text forms of booleans, day kinds, colours, font styles and alignments, together
 * with the captions shown for them and the set type. The table-driven tests feed each text to a
 * reader and compare the outcome with the expected value. The ReadParam functions report whether
 * the key matched, not whether the text was valid, so an unreadable text still returns true and
 * leaves a fallback value. The caption test replaces the caption texts and the HTML colour test
 * replaces the application palette, so code that runs later in the same process sees those
 * changes.
 */
#include "core/Hooks.h"
#include "core/Type_Functions.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

TEST(StoredBoolean, TextAndDigitForms)
{
    // Each text goes through both readers: Named is the result of the True/False reader, Digit
    // that of the 1/0 reader. "1" is false to the first and "True" is false to the second, so the
    // two forms are not interchangeable.
    struct Case
    {
        const char *Text;
        bool Named, Digit;
    } cases[] = {
        {"True", true, false}, {"TRUE", true, false},   {"true", true, false},
        {"1", false, true},    {"False", false, false}, {"yes", false, false},
        {"", false, false},    {" True", false, false}, {"01", false, false},
    };
    for (const Case &c : cases) {
        // Starting from the opposite of the expected value makes a reader that leaves the variable
        // alone fail.
        bool b = !c.Named;
        EXPECT_TRUE(TBooleanTypeHelper::ReadParam(b, "On", "on", c.Text));
        EXPECT_EQ(b, c.Named) << c.Text;
        b = !c.Digit;
        EXPECT_TRUE(TBooleanTypeHelper::ReadParam01(b, "On", "ON", c.Text));
        EXPECT_EQ(b, c.Digit) << c.Text;
    }
    // The key "Off" does not match "On", so the reader returns false and the text "False" must not
    // reach the variable.
    bool untouched = true;
    EXPECT_FALSE(TBooleanTypeHelper::ReadParam(untouched, "On", "Off", "False"));
    EXPECT_TRUE(untouched);

    QStringList sl;
    TBooleanTypeHelper::WriteParam(true, sl, "A");
    TBooleanTypeHelper::WriteParam(false, sl, "B");
    // The fourth argument is a default, and a value equal to it is not written. That is why C and
    // F are missing from the list below, while E, false against a default of true, appears as
    // "E=0".
    TBooleanTypeHelper::WriteParam(true, sl, "C", true);
    TBooleanTypeHelper::WriteParam01(true, sl, "D");
    TBooleanTypeHelper::WriteParam01(false, sl, "E", true);
    TBooleanTypeHelper::WriteParam01(false, sl, "F", false);
    EXPECT_EQ(sl, (QStringList{"A=True", "B=False", "D=1", "E=0"}));
}

TEST(StoredDayType, NamesNumbersAndFallback)
{
    // An empty text means dtUnknown, but a text that cannot be recognised means dtEvery. Numbers
    // run from 1 for Monday to 7 for Sunday; a leading zero is accepted, as in "03", a leading
    // blank is not.
    struct Case
    {
        const char *Text;
        TDayType Kind;
    } cases[] = {
        {"", TDayType::dtUnknown},      {"Holiday", TDayType::dtEvery},
        {"7", TDayType::dtSunday},      {"3", TDayType::dtWednesday},
        {"sunday", TDayType::dtSunday}, {"MONDAY", TDayType::dtMonday},
        {"Every", TDayType::dtEvery},   {"0", TDayType::dtEvery},
        {"8", TDayType::dtEvery},       {"-1", TDayType::dtEvery},
        {" 3", TDayType::dtEvery},      {"03", TDayType::dtWednesday},
    };
    for (const Case &c : cases) {
        // No row expects dtFriday, so a variable that was never assigned shows up.
        TDayType d = TDayType::dtFriday;
        EXPECT_TRUE(TDayTypeHelper::ReadParam(d, "Day", "day", c.Text));
        EXPECT_EQ(d, c.Kind) << c.Text;
    }

    // Every kind is written by name and reads back, dtUnknown as the key and "=" alone.
    for (int i = 0; i <= static_cast<int>(TDayType::dtUnknown); ++i) {
        const TDayType kind = static_cast<TDayType>(i);
        QStringList sl;
        TDayTypeHelper::WriteParam(kind, sl, "Day");
        QString key, value;
        // The written line is cut at "=" into key and value. For dtUnknown the line is "Day=",
        // whose empty value has to come back as dtUnknown and not as the dtEvery fallback.
        TStringTypeHelper::SplitAt(sl.value(0), "=", key, value);
        TDayType back = TDayType::dtFriday;
        TDayTypeHelper::ReadParam(back, "Day", key, value);
        EXPECT_EQ(back, kind) << sl.value(0).toStdString();
    }
    QStringList sl;
    TDayTypeHelper::WriteParam(TDayType::dtUnknown, sl, "Day");
    EXPECT_EQ(sl, QStringList{"Day="});
}

TEST(StoredDayType, DatesCompareAndSet)
{
    TDayType d;
    // Values from 0 to 7 are day kinds with any fraction cut off, so 3.9 gives kind 3, Wednesday,
    // although as a date it would fall on Tuesday, 2 January 1900. Above 7 and below 0 the value
    // is a date counted in days from 30 December 1899, and the weekday is taken from it.
    struct Case
    {
        double Date;
        TDayType Kind;
    } cases[] = {
        {0, TDayType::dtEvery},         {3.9, TDayType::dtWednesday},
        {7, TDayType::dtSunday},        {7.5, TDayType::dtSaturday}, // a date: 6 January 1900
        {45657, TDayType::dtTuesday},                                // 31 December 2024
        {45662.75, TDayType::dtSunday},                              // 5 January 2025, evening
        {-1, TDayType::dtFriday},                                    // 29 December 1899
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TDayTypeHelper::FromDate(d, c.Date), c.Kind) << c.Date;
        // The result is both returned and stored in the variable passed in, and callers may use
        // either.
        EXPECT_EQ(d, c.Kind);
    }

    // dtEvery equals any day on either side; other days order from Monday to Sunday. Monday and
    // Sunday both equal dtEvery yet differ from each other, so this comparison cannot sort a list
    // that contains dtEvery.
    EXPECT_EQ(TDayTypeHelper::Compare(TDayType::dtEvery, TDayType::dtSunday), 0);
    EXPECT_EQ(TDayTypeHelper::Compare(TDayType::dtMonday, TDayType::dtEvery), 0);
    EXPECT_EQ(TDayTypeHelper::Compare(TDayType::dtMonday, TDayType::dtSunday), -1);
    EXPECT_EQ(TDayTypeHelper::Compare(TDayType::dtSunday, TDayType::dtMonday), 1);
    EXPECT_EQ(TDayTypeHelper::Compare(TDayType::dtUnknown, TDayType::dtUnknown), 0);

    const TDayTypeSet all = TDayTypeSetHelper::All();
    // Seven weekdays plus dtEvery, which is a member of its own; dtUnknown stays out.
    EXPECT_EQ(all.Count(), 8);
    EXPECT_TRUE(all.Contains(TDayType::dtEvery));
    EXPECT_TRUE(all.Contains(TDayType::dtSunday));
    EXPECT_FALSE(all.Contains(TDayType::dtUnknown));
}

// Text lookup for the caption test. It returns the key in angle brackets, so a caption shows both
// that the lookup was used and which key it was asked for.
QString Translated(const QString &key)
{
    return "<" + key + ">";
}

TEST(Captions, EnglishDefaultsUntilTranslated)
{
    // These checks rely on no translation having been made yet in this process, so they must stay
    // ahead of the Translate call below.
    EXPECT_EQ(TBooleanTypeHelper::ToCaption(true), "Yes");
    EXPECT_EQ(TBooleanTypeHelper::ToCaption(false), "No");
    EXPECT_EQ(TDayTypeHelper::ToCaption(TDayType::dtEvery), "Every Day");
    EXPECT_EQ(TDayTypeHelper::ToCaption(TDayType::dtWednesday), "Wednesday");
    EXPECT_EQ(TDayTypeHelper::ToCaption(TDayType::dtUnknown), "None");
    EXPECT_EQ(Captions::Text(TCaption::EveryDay_Short), "All");
    EXPECT_EQ(Captions::Text(TCaption::Sunday_Short), "Sun");
    EXPECT_EQ(Captions::Key(TCaption::Sunday_Short), "Sunday_Short");

    // The lookup is needed only while Translate runs. The captions keep the texts they got then,
    // which is why the checks after the reset to nullptr still see them. "<EveryDay>" rather than
    // "<Every Day>" shows that the key is looked up, not the English text.
    Hooks::SetTextLookup(&Translated);
    Captions::Translate();
    Hooks::SetTextLookup(nullptr);
    EXPECT_EQ(TBooleanTypeHelper::ToCaption(true), "<Yes>");
    EXPECT_EQ(TDayTypeHelper::ToCaption(TDayType::dtEvery), "<EveryDay>");
    EXPECT_EQ(Captions::Text(TCaption::Monday_Short), "<Monday_Short>");
}

TEST(StoredColor, NamesAndIntegerTexts)
{
    // Red sits in the lowest byte, so $000000FF and 255 are both clRed. Names ignore case, and
    // numbers may be decimal, "$" or "0x" hexadecimal, with -1 standing for all 32 bits set. HTML
    // notation, unknown names, empty text and a number of more than 32 bits are refused.
    struct Case
    {
        const char *Text;
        TColor Color;
    } cases[] = {
        {"clRed", clRed},          {"CLRED", clRed},
        {"$000000FF", clRed},      {"255", clRed},
        {"0xFF", clRed},           {"clBtnFace", 0xFF00000F},
        {"$FF00000F", clBtnFace},  {"clNone", 0x1FFFFFFF},
        {"clDefault", 0x20000000}, {"$FF000019", 0xFF000019},
        {"-1", 0xFFFFFFFF},        {"#FF0000", clLime /*kept*/},
        {"red", clLime},           {"", clLime},
        {"$1FFFFFFFF", clLime},
    };
    for (const Case &c : cases) {
        // Unreadable texts leave the variable as it was, so the rows for them expect this starting
        // colour.
        TColor color = clLime;
        EXPECT_TRUE(TColorTypeHelper::ReadParam(color, "Color", "color", c.Text));
        EXPECT_EQ(color, c.Color) << c.Text;
    }
    TColor color = clLime;
    // With a default given, an unreadable text yields the default and not the earlier colour.
    EXPECT_EQ(TColorTypeHelper::FromString(color, "nope", clAqua), clAqua);
    // A list of keys is accepted too; the key matches its second entry, ignoring case.
    EXPECT_TRUE(TColorTypeHelper::ReadParam(color, QStringList{"Font", "FontColor"}, "fontcolor",
                                            "clBlue"));
    EXPECT_EQ(color, clBlue);
}

TEST(StoredColor, WritesNamesElseEightHexDigits)
{
    // A colour without a name is written as "$" and eight upper-case digits with leading zeros, so
    // 0x123456 becomes "$00123456".
    struct Case
    {
        TColor Color;
        const char *Text;
    } cases[] = {
        {clRed, "clRed"},          {clBtnFace, "clBtnFace"},
        {0xFF00000F, "clBtnFace"}, {clSilver, "clSilver"},
        {clGray, "clGray"},        {clNone, "clNone"},
        {0x123456, "$00123456"},   {0xFF000019, "$FF000019"},
        {0xabcdef, "$00ABCDEF"},   {cl3DDkShadow, "cl3DDkShadow"},
        {clMenuBar, "clMenuBar"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TColorTypeHelper::ToString(c.Color), c.Text);
        // ... and reads back.
        TColor back = 0;
        EXPECT_EQ(TColorTypeHelper::FromString(back, c.Text), c.Color) << c.Text;
    }
    // Every named constant has one name that reads back to it.
    for (const TColorConstant &c : ColorConstants()) {
        TColor back = 0;
        EXPECT_EQ(TColorTypeHelper::FromString(back, TColorTypeHelper::ToString(c.Value)), c.Value)
            << c.Name;
    }
    // The loop above would pass with a constant added or dropped; the fixed count does not.
    EXPECT_EQ(ColorConstants().size(), 52u);

    QStringList sl;
    TColorTypeHelper::WriteParam(clRed, sl, "A");
    TColorTypeHelper::WriteParam(clRed, sl, "B", clRed);
    TColorTypeHelper::WriteParam(clWindow, sl, "C", clRed);
    EXPECT_EQ(sl, (QStringList{"A=clRed", "C=clWindow"}));
}

TEST(StoredColor, HtmlFormResolvesSystemColours)
{
    // TColor holds blue, green, red from high to low byte and HTML the reverse, so 0x563412 is
    // written as "#123456".
    EXPECT_EQ(TColorTypeHelper::ToHTML(clRed), "#FF0000");
    EXPECT_EQ(TColorTypeHelper::ToHTML(clBlue), "#0000FF");
    EXPECT_EQ(TColorTypeHelper::ToHTML(0x563412), "#123456");
    EXPECT_EQ(TColorTypeHelper::ToHTML(0xabcdef), "#EFCDAB");

    // clWindow is taken from the Base role and clBtnFace from the Button role of the active group.
    // The two get different colours, so that a mixed-up role is noticed.
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Active, QPalette::Base, QColor(0x12, 0x34, 0x56));
    palette.setColor(QPalette::Active, QPalette::Button, QColor(0xF0, 0xE0, 0xD0));
    QGuiApplication::setPalette(palette);
    EXPECT_EQ(TColorTypeHelper::ToHTML(clWindow), "#123456");
    // The result is in TColor order: the button colour F0 E0 D0 comes back as 0xD0E0F0.
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xD0E0F0u);
    EXPECT_EQ(ColorToRGB(clSystemColor + 25), clBlack); // an unused index
    EXPECT_EQ(ColorToRGB(clNone), clNone);
}

TEST(StoredFontStyles, BracketedNames)
{
    // Brackets, blanks around names, letter case and empty entries do not matter. An unknown name
    // is skipped while the names around it still count.
    struct Case
    {
        const char *Text;
        TFontStyles Styles;
    } cases[] = {
        {"[ fsItalic , fsBold ]", {TFontStyle::fsBold, TFontStyle::fsItalic}},
        {"[fsWide]", {}},
        {"[]", {}},
        {"", {}},
        {"fsUnderline", {TFontStyle::fsUnderline}},
        {"[FSSTRIKEOUT,,fsWide,fsBold]", {TFontStyle::fsStrikeOut, TFontStyle::fsBold}},
    };
    for (const Case &c : cases) {
        // The starting style must not carry over into the result, as the rows that expect an empty
        // set show.
        TFontStyles s{TFontStyle::fsUnderline};
        EXPECT_EQ(TFontStylesTypeHelper::FromString(s, c.Text), c.Styles) << c.Text;
    }
    // The names come out in a fixed order, whatever order the set was built in.
    EXPECT_EQ(TFontStylesTypeHelper::ToString({TFontStyle::fsItalic, TFontStyle::fsBold}),
              "[fsBold, fsItalic]");
    EXPECT_EQ(TFontStylesTypeHelper::ToString({}), "[]");
    EXPECT_EQ(TFontStylesTypeHelper::ToString({TFontStyle::fsBold, TFontStyle::fsItalic,
                                               TFontStyle::fsUnderline, TFontStyle::fsStrikeOut}),
              "[fsBold, fsItalic, fsUnderline, fsStrikeOut]");
}

TEST(StoredAlign, NamesIgnoreCaseAndUnknownGivesNone)
{
    // The loop treats alCustom as the last alignment; one added behind it is tested only if this
    // bound moves too.
    for (int i = 0; i <= static_cast<int>(TAlign::alCustom); ++i) {
        const TAlign a = static_cast<TAlign>(i);
        TAlign back = TAlign::alTop;
        EXPECT_EQ(TAlignTypeHelper::FromString(back, TAlignTypeHelper::ToString(a)), a);
    }
    TAlign a = TAlign::alTop;
    EXPECT_EQ(TAlignTypeHelper::ToString(TAlign::alClient), "alClient");
    EXPECT_EQ(TAlignTypeHelper::FromString(a, "ALCLIENT"), TAlign::alClient);
    // An unknown name gives alNone and does not keep the earlier alignment.
    EXPECT_EQ(TAlignTypeHelper::FromString(a, "Middle"), TAlign::alNone);
}

TEST(Sets, UnionDifferenceIntersection)
{
    using S = TSet<TFontStyle>;
    // The two sets share only fsItalic, so union, difference and intersection each have a
    // different result.
    const S a{TFontStyle::fsBold, TFontStyle::fsItalic};
    const S b{TFontStyle::fsItalic, TFontStyle::fsStrikeOut};
    EXPECT_EQ(a + b, (S{TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsStrikeOut}));
    EXPECT_EQ(a - b, S{TFontStyle::fsBold});
    EXPECT_EQ(a * b, S{TFontStyle::fsItalic});
    EXPECT_TRUE((a * b).IsSubsetOf(a));
    EXPECT_FALSE(a.IsSubsetOf(b));
    EXPECT_TRUE(S().IsEmpty());
    S c = a;
    // Exclude and Include return the set, which allows chaining.
    c.Exclude(TFontStyle::fsBold).Include(TFontStyle::fsUnderline);
    EXPECT_EQ(c, (S{TFontStyle::fsItalic, TFontStyle::fsUnderline}));

    // Ordinals beyond one 64-bit word.
    enum class E
    {
        e0 = 0,
        e70 = 70,
        e99 = 99
    };
    // The second template argument is the number of ordinals the set can hold, so 100 is just
    // enough for e99. Ordinal 70 lies in the second word, at bit 70 - 64 = 6.
    TSet<E, 100> big{E::e70, E::e99};
    EXPECT_TRUE(big.Contains(E::e70));
    EXPECT_FALSE(big.Contains(E::e0));
    EXPECT_EQ(big.Count(), 2);
    // An ordinal beyond the size throws instead of being dropped. The extra parentheses keep the
    // macro from splitting its argument at the comma in the template list.
    EXPECT_THROW((TSet<E, 64>{E::e70}), std::out_of_range);
}

} // namespace
