/*
 * Pins down the texts, colours and conversions that belong to each TPlayType value, and the
 * helpers that carry them to and from ini lines, comma-separated sets, report fields, property
 * lists and an image list. Rows is the shared table of expected data: the per-kind test and the
 * image test both walk it, so a changed name or colour is entered there once. The other tests
 * cover what a table of valid kinds can't: values outside the enumeration, odd spelling in the
 * input, keys that belong to something else, and the order and lookup rules of lists and sets.
 */
#include "media/Class_PlayType.h"
#include "media/Class_PlayTypeWidgets.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>

namespace {

struct TRow
{
    TPlayType PlayType;
    int Ordinal;
    const char *CaptionKey;
    // Not derivable from the enumerator: ptAdvertise is stored as "Jin" and ptJingle as "Hot",
    // while "Adv" and "Jingle" are unknown names. ptNone has the empty name.
    const char *IniName;
    const char *Ext;
    // Red sits in the low byte, the reverse of the HTML texts below. ptMusic shows it: 0xAAAAFF
    // here is "#ffaaaa" there.
    TColor Color;
    TColor Light;
    const char *Html;
    const char *HtmlLight;
};

// The stored texts and colours every playlist, play log and report setting
// of the suite relies on.
const TRow Rows[] = {
    {TPlayType::ptNone, 0, "None", "", ".fpl", 0xFFFFFF, 0xFFFFFF, "#ffffff", "#ffffff"},
    {TPlayType::ptFile, 1, "ListType_File", "File", ".fpl", 0xDDDDDD, 0xEEEEEE, "#dddddd",
     "#eeeeee"},
    {TPlayType::ptMusic, 2, "ListType_Music", "Mus", ".mpl", 0xAAAAFF, 0xDDDDFF, "#ffaaaa",
     "#ffdddd"},
    {TPlayType::ptProgram, 3, "ListType_Program", "Prg", ".ppl", 0xAAFFAA, 0xDDFFDD, "#aaffaa",
     "#ddffdd"},
    {TPlayType::ptAdvertise, 4, "ListType_Advertise", "Jin", ".jpl", 0xFFAAAA, 0xFFDDDD, "#aaaaff",
     "#ddddff"},
    {TPlayType::ptNews, 5, "ListType_News", "News", ".npl", 0xFFFFAA, 0xFFFFDD, "#aaffff",
     "#ddffff"},
    {TPlayType::ptJingle, 6, "ListType_Jingle", "Hot", ".hpl", 0xFFAAFF, 0xFFDDFF, "#ffaaff",
     "#ffddff"},
    {TPlayType::ptSource, 7, "ListType_Source", "Src", ".spl", 0xAAFFFF, 0xDDFFFF, "#ffffaa",
     "#ffffdd"},
};

// One past ptSource, the highest ordinal in Rows. It serves as invalid input and also as a start
// value that no successful read may leave behind.
const auto OutOfRange = static_cast<TPlayType>(8);

QString Text(const QVariant &Value)
{
    return Value.toString();
}

} // namespace

TEST(PlayTypeTest, EveryKindHasItsStoredTextsAndColours)
{
    for (const TRow &Row : Rows) {
        SCOPED_TRACE(Row.CaptionKey);
        // The number itself matters: the image list is indexed by it and the plain "PlayType"
        // report value returns it, so reordering the enumeration would shift both.
        EXPECT_EQ(static_cast<int>(Row.PlayType), Row.Ordinal);
        // Without a loaded language a key answers itself.
        EXPECT_EQ(GetPlayTypeCaption(Row.PlayType), Row.CaptionKey);
        EXPECT_EQ(PlayTypeToString(Row.PlayType), Row.IniName);
        EXPECT_EQ(GetPlayTypeExt(Row.PlayType), Row.Ext);
        EXPECT_EQ(GetPlayTypeColor(Row.PlayType, false), Row.Color);
        EXPECT_EQ(GetPlayTypeColor(Row.PlayType, true), Row.Light);

        QVariant Value;
        // ASSERT rather than EXPECT, because a refused call would leave Value empty here and
        // holding the previous colour in the second check. It ends the whole test, so later rows
        // are then not checked.
        ASSERT_TRUE(PlayTypeReportValue(Row.PlayType, "PlayType.ColorWWW", Value, "PlayType"));
        EXPECT_EQ(Text(Value), Row.Html);
        ASSERT_TRUE(PlayTypeReportValue(Row.PlayType, "PlayType.ColorLightWWW", Value, "PlayType"));
        EXPECT_EQ(Text(Value), Row.HtmlLight);

        // Starting outside the enumeration exposes a reader that returns true without storing
        // anything, also for ptNone, whose empty name must be read like the others.
        TPlayType Read = OutOfRange;
        EXPECT_TRUE(PlayTypeFromString(Row.IniName, Read));
        EXPECT_EQ(Read, Row.PlayType);

        const TPlayTypeProp Prop(Row.PlayType);
        EXPECT_EQ(Prop.ID(), Row.IniName);
        EXPECT_EQ(Prop.Color, Row.Color);
        EXPECT_EQ(Prop.GetCaption(), Row.CaptionKey);
    }
}

TEST(PlayTypeTest, ValuesOutsideTheEnumerationFallBackOrRaise)
{
    EXPECT_EQ(GetPlayTypeCaption(OutOfRange), "");
    EXPECT_EQ(GetPlayTypeExt(OutOfRange), ".fpl");
    EXPECT_EQ(GetPlayTypeColor(OutOfRange, false), 0xFFFFFFu);
    EXPECT_EQ(GetPlayTypeColor(OutOfRange, true), 0xFFFFFFu);
    // Caught by hand instead of with EXPECT_THROW because the message, which carries the ordinal,
    // is compared too.
    try {
        PlayTypeToString(OutOfRange);
        FAIL() << "no exception";
    } catch (const Exception &Error) {
        EXPECT_EQ(Error.Message(), "No ToString for TPlayType = 8");
    }
    QStringList Lines;
    EXPECT_THROW(WritePlayType(OutOfRange, Lines, "Type"), Exception);
    // The exception has to come before anything is appended, or a half-made line would stay in the
    // caller's list.
    EXPECT_TRUE(Lines.isEmpty());
}

TEST(PlayTypeTest, IniNamesAreReadIgnoringCase)
{
    const struct
    {
        const char *Text;
        TPlayType Expected;
        // The return value is the only thing that tells an unknown name from an empty one: "Adv"
        // gives false and "" gives true, yet both store ptNone.
        bool Known;
    } Cases[] = {
        {"jin", TPlayType::ptAdvertise, true}, {"HOT", TPlayType::ptJingle, true},
        {"mUs", TPlayType::ptMusic, true},     {"Adv", TPlayType::ptNone, false},
        {"Jingle", TPlayType::ptNone, false},  {" Mus", TPlayType::ptNone, false},
        {"", TPlayType::ptNone, true},
    };
    for (const auto &Case : Cases) {
        // No case expects ptSource, so a result left unwritten can't pass as a correct one.
        TPlayType Read = TPlayType::ptSource;
        EXPECT_EQ(PlayTypeFromString(Case.Text, Read), Case.Known) << Case.Text;
        EXPECT_EQ(Read, Case.Expected) << Case.Text;
    }
}

TEST(PlayTypeTest, ReadAndWriteOneKind)
{
    TPlayType PlayType = TPlayType::ptMusic;
    // The key "Type" isn't the wanted name "PlayType", so the line is declined and the variable
    // keeps its value.
    EXPECT_FALSE(ReadPlayType(PlayType, "PlayType", "Type", "Hot"));
    EXPECT_EQ(PlayType, TPlayType::ptMusic);
    EXPECT_TRUE(ReadPlayType(PlayType, "PlayType", "playtype", "hot"));
    EXPECT_EQ(PlayType, TPlayType::ptJingle);
    // True means that the key matched, not that the value was valid: "Advertise" is no ini name,
    // and the earlier ptJingle is replaced by ptNone.
    EXPECT_TRUE(ReadPlayType(PlayType, "PlayType", "PlayType", "Advertise"));
    EXPECT_EQ(PlayType, TPlayType::ptNone);

    QStringList Lines;
    WritePlayType(TPlayType::ptAdvertise, Lines, "PlayType");
    // ptNone still gets a line of its own. Its empty value reads back as ptNone.
    WritePlayType(TPlayType::ptNone, Lines, "PlayType");
    EXPECT_EQ(Lines, QStringList({"PlayType=Jin", "PlayType="}));
}

TEST(PlayTypeTest, SetsAreCommaSeparatedIniNames)
{
    using enum TPlayType;
    // Listed out of order on purpose: the text follows the ordinals 2, 4, 6 and so becomes
    // "Mus,Jin,Hot".
    const TPlayTypeSet MusicAdsJingles{ptJingle, ptMusic, ptAdvertise};
    EXPECT_EQ(PlayTypeSetToString(MusicAdsJingles), "Mus,Jin,Hot");
    // An empty set doesn't survive a round trip. It is written as "", which is read as one empty
    // item and gives {ptNone}.
    EXPECT_EQ(PlayTypeSetToString({}), "");
    EXPECT_EQ(PlayTypeSetToString(AllPlayTypes), "File,Mus,Prg,Jin,News,Hot,Src");
    EXPECT_FALSE(AllPlayTypes.Contains(ptNone));
    EXPECT_EQ(AllPlayTypes.Count(), 7);

    const struct
    {
        const char *Text;
        TPlayTypeSet Expected;
    } Cases[] = {
        {"Mus,Jin,Hot", MusicAdsJingles},
        {"hot,MUS,jin", MusicAdsJingles},
        // Items are not trimmed: the blank makes "Jin" unknown.
        {"Mus, Jin", {ptMusic}},
        // An empty item names ptNone, whose ini name is empty.
        {"Mus,,Hot", {ptNone, ptMusic, ptJingle}},
        {"Mus,Adv,Src", {ptMusic, ptSource}},
        {"", {ptNone}},
    };
    // Unknown items are skipped without stopping the read: "Mus,Adv,Src" loses only "Adv" and
    // still reaches ptSource.
    for (const auto &Case : Cases)
        EXPECT_EQ(PlayTypeSetFromString(Case.Text), Case.Expected) << Case.Text;

    TPlayTypeSet Set{ptNews};
    EXPECT_FALSE(ReadPlayTypeSet(Set, "Types", "Type", "Mus"));
    EXPECT_EQ(Set, TPlayTypeSet{ptNews});
    // A matching key, compared without case, replaces the whole set: ptNews is gone afterwards
    // rather than joined by the new kinds.
    EXPECT_TRUE(ReadPlayTypeSet(Set, "Types", "TYPES", "Mus,Hot"));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(Set, (TPlayTypeSet{ptMusic, ptJingle}));

    QStringList Lines;
    WritePlayTypeSet(Set, Lines, "Types");
    EXPECT_EQ(Lines, QStringList({"Types=Mus,Hot"}));
}

TEST(PlayTypeTest, ReportFieldsAndValues)
{
    QStringList Fields;
    PlayTypeReportFields(Fields, "PlayType");
    // The bare "PlayType" isn't among the listed fields, although PlayTypeReportValue answers it
    // with the ordinal.
    EXPECT_EQ(Fields, QStringList({"PlayType.Name", "PlayType.Color", "PlayType.ColorLight",
                                   "PlayType.ColorWWW", "PlayType.ColorLightWWW"}));

    const struct
    {
        const char *Name;
        QVariant Expected;
    } Cases[] = {
        {"PlayType", 2},
        {"PlayType.ColorWWW", "#ffaaaa"},
        {"playtype.colorlightwww", "#ffdddd"},
        {"PlayType.Color", 0xAAAAFF},
        {"PlayType.ColorLight", 0xDDDDFF},
        {"PlayType.NAME", "ListType_Music"},
    };
    for (const auto &Case : Cases) {
        QVariant Value;
        EXPECT_TRUE(PlayTypeReportValue(TPlayType::ptMusic, Case.Name, Value, "PlayType"))
            << Case.Name;
        EXPECT_EQ(Value, Case.Expected) << Case.Name;
    }
    // Each name misses in its own way: unknown suffix, other prefix, no dot, no prefix. The value
    // "kept" shows that a declined call leaves the output alone.
    for (const char *Foreign : {"PlayType.Colour", "Fade.Color", "PlayTypeColor", "Color"}) {
        QVariant Value = "kept";
        EXPECT_FALSE(PlayTypeReportValue(TPlayType::ptMusic, Foreign, Value, "PlayType"))
            << Foreign;
        EXPECT_EQ(Value, "kept");
    }
}

TEST(PlayTypeTest, PropertyListHoldsOneItemPerMemberInOrdinalOrder)
{
    using enum TPlayType;
    const TPlayTypeProps All;
    ASSERT_EQ(All.Count(), 7);
    // The default list leaves out ptNone, so position and ordinal differ by one: Items(3) is
    // ordinal 4, ptAdvertise, with the ID "Jin".
    for (int i = 0; i < All.Count(); ++i)
        EXPECT_EQ(static_cast<int>(All.Items(i)->PlayType), i + 1);
    EXPECT_EQ(All.Items(3)->ID(), "Jin");

    // Not owning its items, the list still frees the ones it made.
    TPlayTypeProps Some(false, {ptJingle, ptNone, ptMusic});
    // ptNone is included when asked for by name, and the items come in ordinal order 0, 2, 6
    // whatever the order of the request.
    ASSERT_EQ(Some.Count(), 3);
    EXPECT_EQ(Some.Items(0)->PlayType, ptNone);
    EXPECT_EQ(Some.Items(1)->PlayType, ptMusic);
    EXPECT_EQ(Some.Items(2)->PlayType, ptJingle);
    // Unlike PlayTypeFromString, which accepts "hot" for ptJingle.
    EXPECT_EQ(Some.FindByID("hot"), nullptr) << "IDs are looked up with their case";
    EXPECT_EQ(Some.FindByID("Hot"), Some.Items(2));

    TPlayTypeProp Copy;
    Copy.Assign(*Some.Items(2));
    EXPECT_EQ(Copy.PlayType, ptJingle);
    EXPECT_EQ(Copy.ID(), "Hot");
    EXPECT_EQ(Copy.Color, 0xFFAAFFu);
    EXPECT_EQ(Copy.GetCaption(), "ListType_Jingle");
}

TEST(PlayTypeTest, ImageListHoldsALightColourBoxPerKind)
{
    const TImageList &Images = PlayTypeImageList();
    EXPECT_EQ(&Images, &TPlayTypeProps::CreateImages()) << "one list for the process";
    ASSERT_EQ(Images.Count(), PlayTypeCount);
    for (const TRow &Row : Rows) {
        const QImage Image = Images.Image(Row.Ordinal).toImage();
        ASSERT_EQ(Image.size(), QSize(16, 16)) << Row.IniName;
        const QColor Centre = Image.pixelColor(8, 8);
        const TColor Light = Row.Light;
        // Unpacks the low byte as red: ptMusic's 0xDDDDFF becomes red 0xFF, green 0xDD, blue 0xDD.
        // This QColor is opaque, so the centre must be fully painted as well.
        EXPECT_EQ(Centre, QColor(Light & 0xFF, (Light >> 8) & 0xFF, (Light >> 16) & 0xFF))
            << Row.CaptionKey;
        // A box, not a filled square: the corner stays transparent.
        EXPECT_EQ(Image.pixelColor(0, 15).alpha(), 0) << Row.CaptionKey;
    }
    // Index 5 is the ordinal of ptNews.
    EXPECT_EQ(TPlayTypeProp(TPlayType::ptNews).PlayTypeImage().toImage(),
              Images.Image(5).toImage());
}
