// Tag values, the stored keys of a tag and the report variables of a tag set.
#include "tags/Class_TagData.h"

#include "data/Class_BasicPropList.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

namespace {

using enum TTagValueType;

// NUL characters go wherever they stand, even between letters, while blanks and control characters
// go only from the two ends. "\t\r\n a b \x01" becomes "a b": the inner blank stays, and the trim
// at the end passes both the control character and the blank before it.
TEST(TagValue, TextSetterDropsNulAndTrimsBlanksAndControls)
{
    struct TCase
    {
        QString In;
        QString Out;
    };
    // The texts with a NUL are put together from QString pieces, because a conversion from a plain
    // C string literal would end at the NUL and the case would test nothing.
    const TCase Cases[] = {
        {QString("abc") + QChar(0) + "  ", "abc"},
        {"   ", ""},
        {"\t\r\n a b \x01", "a b"},
        {QString("a") + QChar(0) + "b", "ab"},
        {QString(QChar(0)), ""},
        {QString::fromUtf8(" Привет "), QString::fromUtf8("Привет")},
    };
    TTagID32 Tag;
    for (const TCase &Case : Cases) {
        Tag.SetStrValue(tvComment, Case.In);
        EXPECT_EQ(Tag.GetStrValue(tvComment), Case.Out) << Case.In.toStdString();
    }
}

// The values of a tag share one block: every sequence of writes must read
// back as separate values would.
TEST(TagValues, BlockBehavesAsSeparateValuesUnderRandomWrites)
{
    // The fixed seed makes the same sequence of writes in each run, so a failing step can be
    // reproduced.
    QRandomGenerator Random(28);
    TTagValues Values;
    Values.AddTypes(TTagTypeHelper::ValueTypes(TTagType::tagID32));
    // Works as the reference model. operator[] makes an empty text for a type not yet written or
    // dropped by a cleaning, which is what the block must answer for it too.
    std::map<int, QString> Expected;
    // The lengths differ so that writes make a value's text longer, shorter or empty in the middle
    // of the block. The empty text stands twice, which makes about a third of the writes remove a
    // text.
    const QStringList Texts{"", "x", "Long text with blanks", QString::fromUtf8("Ёж"), "", "42"};
    for (int Step = 0; Step < 2000; ++Step) {
        const int Type = int(Random.bounded(TagValueTypeCount));
        const QString Text = Texts[int(Random.bounded(Texts.size()))];
        Values.SetText(TTagValueType(Type), Text);
        Expected[Type] = Text;
        // Runs at steps 0, 97, 194 and so on, after the write of that step, so that write is lost
        // as well. Cleaning must empty the texts but keep the types, which the count after the
        // loop confirms.
        if (Step % 97 == 0) {
            Values.CleanValues();
            Expected.clear();
        }
        // Compares all values after each write, not just the one written: a wrong offset in the
        // shared block would show up in a neighbour's text.
        for (int I = 0; I < TagValueTypeCount; ++I)
            ASSERT_EQ(Values.Text(TTagValueType(I)), Expected[I])
                << "step " << Step << " value " << I;
    }
    // A value keeps its place when its text is empty, so neither the empty writes nor the
    // cleanings may lower the count.
    EXPECT_EQ(Values.Count(), TagValueTypeCount);
}

TEST(TagValues, AddRefusesASecondValueOfAType)
{
    TTagValues Values;
    Values.Add(tvTitle);
    EXPECT_THROW(Values.Add(tvTitle), Exception);
    // Asking for a type that was not added does not throw. The answer tests false and can still be
    // asked for its text, which is empty, so callers need no check before reading.
    EXPECT_FALSE(Values.GetTagValue(tvArtist));
    EXPECT_EQ(Values.GetTagValue(tvArtist).Text(), "");
}

// The source has the fade before the title, and a genre without text. The copy must keep that
// order and also take the empty genre, since a value's presence is separate from its text.
TEST(TagValues, AssignCopyTakesExactlyTheSourceValuesInItsOrder)
{
    TTagValues Source;
    Source.Add(tvFade).SetText("F");
    Source.Add(tvTitle).SetText("T");
    Source.Add(tvGenre);
    TTagID32 Target;
    Target.SetStrValue(tvArtist, "old");
    Target.TagValues.AssignCopy(Source);
    ASSERT_EQ(Target.TagValues.Count(), 3);
    EXPECT_EQ(Target.TagValues.TypeAt(0), tvFade);
    EXPECT_EQ(Target.TagValues.TypeAt(1), tvTitle);
    EXPECT_EQ(Target.TagValues.TypeAt(2), tvGenre);
    EXPECT_EQ(Target.GetStrValue(tvFade), "F");
    EXPECT_EQ(Target.GetStrValue(tvTitle), "T");
    // An ID3v2 tag starts out with an artist value, but AssignCopy replaces the whole set of types
    // and does not merge. Reading the artist afterwards still works and gives an empty text.
    EXPECT_FALSE(Target.HasValue(tvArtist));
    EXPECT_EQ(Target.GetStrValue(tvArtist), "");
}

TEST(TagTypes, FormatsCarryTheirValueSets)
{
    struct TCase
    {
        TTagType Type;
        const char *IniName;
        const char *Caption;
        quint16 Bits;
    };
    // Bits holds one bit for each value type a format carries. 0x007F has the lowest 7 set, 0x7FFF
    // all 15, and 0x4093 has bits 0, 1, 4, 7 and 14, which is 5 values. ReportFields yields the
    // same numbers of names for the formats, so a new value type changes both expectations.
    const TCase Cases[] = {
        {TTagType::tagID31, "ID31", "ID3 v.1", 0x007F},
        {TTagType::tagID32, "ID32", "ID3 v.2", 0x7FFF},
        {TTagType::tagOgg, "OGG", "OGG", 0x7FFF},
        {TTagType::tagWMA, "WMA", "WMA", 0x007F},
        {TTagType::tagFlac, "FLAC", "FLAC", 0x7FFF},
        {TTagType::tagAPE, "APE", "APE", 0x7FFF},
        {TTagType::tagDigiton, "DIG", "Digiton", 0x4093},
    };
    // The name "*.*" makes a tag of all seven formats, so one set serves all cases.
    TTagData All;
    All.CreateTags("*.*");
    for (const TCase &Case : Cases) {
        EXPECT_EQ(TTagTypeHelper::ToString(Case.Type), Case.IniName);
        EXPECT_EQ(TTagTypeHelper::ToCaption(Case.Type), Case.Caption);
        const TTag *Tag = nullptr;
        for (TTag *Each : All.Tags())
            if (Each->TagType() == Case.Type)
                Tag = Each;
        // Must stop the test here, because the next line reads through the pointer.
        ASSERT_TRUE(Tag) << Case.IniName;
        EXPECT_EQ(TTagValueTypeHelper::ToBits(Tag->TagValues.Types()), Case.Bits) << Case.IniName;
    }
    // This name is part of the stored keys, as in Tag_ID32_Publisher, and differs from the name of
    // the enumerator. Changing it would make keys already written unreadable.
    EXPECT_EQ(TTagValueTypeHelper::ToString(tvProducer), "Publisher");
    // A number outside the enumeration gives an empty name.
    EXPECT_EQ(TTagTypeHelper::ToString(TTagType(99)), "");
}

// --- stored keys -------------------------------------------------------------------

QStringList Written(TTag &Tag)
{
    QStringList Lines;
    Tag.Write(Lines, true);
    return Lines;
}

TEST(TagKeys, WrittenOnlyForAnExistingTag)
{
    TTagID32 Tag;
    // Setting a value on a single tag leaves TagExists alone, unlike TTagData::SetStrValue, which
    // marks the tags it writes to.
    Tag.SetStrValue(tvTitle, "T");
    EXPECT_TRUE(Written(Tag).isEmpty()) << "a tag the file lacks writes nothing";
    Tag.SetStrValue(tvTitle, "");
    Tag.TagExists = true;
    // Values with an empty text get no line, so an existing tag without texts is stored as its
    // True line alone.
    EXPECT_EQ(Written(Tag), QStringList{"Tag_ID32=True"});
    // The fade is set first but expected last: the lines follow the tag's own order of values, not
    // the order of setting. Its text holds an equals sign itself, so in "Tag_ID32_Fade=Intro=1"
    // only the first one separates key from value.
    Tag.SetStrValue(tvFade, "Intro=1");
    Tag.SetStrValue(tvTitle, "T");
    Tag.SetStrValue(tvProducer, "P");
    EXPECT_EQ(Written(Tag), (QStringList{"Tag_ID32=True", "Tag_ID32_Title=T",
                                         "Tag_ID32_Publisher=P", "Tag_ID32_Fade=Intro=1"}));
}

TEST(TagKeys, ReadIgnoringCase)
{
    struct TCase
    {
        const char *Key;
        const char *Value;
        bool Consumed;
        bool Exists;
    };
    // Keys match in any case, but as a whole: one letter more or less, or a value the format
    // lacks, is refused. For the existence key just "true" in any case means yes. "yes", "1" and "
    // True" with its leading blank are still consumed and set the flag to false.
    const TCase Cases[] = {
        {"TAG_DIG", "true", true, true},    {"tag_dig", "TRUE", true, true},
        {"Tag_DIG", "yes", true, false},    {"Tag_DIG", "1", true, false},
        {"Tag_DIG", " True", true, false},  {"Tag_DIG_Album", "x", false, false},
        {"Tag_DIGX", "True", false, false}, {"Tag_DI", "True", false, false},
    };
    for (const TCase &Case : Cases) {
        TTagDigiton Tag;
        Tag.TagExists = !Case.Exists; // the read must set it either way
        EXPECT_EQ(Tag.Read(Case.Key, Case.Value), Case.Consumed) << Case.Key << "=" << Case.Value;
        // For a refused key the flag is not checked, since it then holds just the value set above.
        if (Case.Consumed) {
            EXPECT_EQ(Tag.TagExists, Case.Exists) << Case.Key << "=" << Case.Value;
        }
    }
    TTagID32 Tag;
    // A value read from a key passes through the same trimming as one that is set.
    EXPECT_TRUE(Tag.Read("tag_id32_title", "  lower  "));
    EXPECT_EQ(Tag.GetStrValue(tvTitle), "lower");
}

TEST(TagKeys, TagSetOffersAKeyToItsTagsAndNoOtherFormatTakesIt)
{
    TTagData Data;
    Data.CreateTags("song.mp3");
    EXPECT_FALSE(Data.Read("Tag_ID31_Composer", "C")) << "ID3v1 carries no composer";
    EXPECT_FALSE(Data.Read("Tag_DIG_Album", "A")) << "the sidecar carries no album";
    EXPECT_FALSE(Data.Read("Tag_OGG_Title", "O")) << "an MP3 has no Ogg tag";
    EXPECT_TRUE(Data.Read("Tag_ID31", "True"));
    EXPECT_TRUE(Data.Read("Tag_ID31_Title", "B"));
    EXPECT_TRUE(Data.Read("Tag_APE_Title", "C"));
    // ID32 comes before ID31 in the set but holds no title, so the title of ID31 is answered. The
    // one given to APE comes later in the order and belongs to a tag that does not exist.
    EXPECT_EQ(Data.GetStrValue(tvTitle), "B");

    QStringList Lines;
    Data.Write(Lines);
    EXPECT_EQ(Lines, (QStringList{"Tag_ID31=True", "Tag_ID31_Title=B"}))
        << "the APE tag does not exist, so its value is not written";
}

// A list of items keyed by "Path", each with a tag set: what a play log is.
class TItem : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TItem)

public:
    TItem() { Ini.Setup("Files", "Path", false); }
    QString Path;
    TTagData Tags;

    using TBasicProp::Read;
    // The path must be read before the tag keys, because it decides which formats the set has. Tag
    // keys that came earlier would meet a set without the tags to take them.
    bool Read(const QString &AParam, const QString &AValue) override
    {
        if (TStringTypeHelper::ReadParam(Path, "Path", AParam, AValue)) {
            Tags.CreateTags(Path);
            return true;
        }
        return Tags.Read(AParam, AValue);
    }
    // Writes the path ahead of the tag keys, in the order that Read needs.
    void Write(QStringList &AStrings, bool AddSection) override
    {
        TBasicProp::Write(AStrings, AddSection);
        TStringTypeHelper::WriteParam(Path, AStrings, "Path");
        Tags.Write(AStrings);
    }
};

TEST(TagKeys, LineBreaksInAValueCannotStartAFakeItem)
{
    TBasicPropList<TItem> List;
    auto Item = std::make_unique<TItem>();
    Item->Path = "/music/a.mp3";
    Item->Tags.CreateTags(Item->Path);
    // Holds the three kinds of line break: CR LF, a lone CR and a lone LF. Each must come back as
    // one blank. If one survived in the stored text, "Path=x" would stand on a line of its own and
    // be read as the start of a second item.
    Item->Tags.SetStrValue(tvComment, "first\r\nPath=x\rthird\nend");
    List.Add(std::move(Item), false, -1);

    const QString Text = List.ToString();
    TBasicPropList<TItem> Back;
    Back.FromString(Text);
    ASSERT_EQ(Back.Count(), 1) << Text.toStdString();
    EXPECT_EQ(Back.Items(0)->Path, "/music/a.mp3");
    EXPECT_EQ(Back.Items(0)->Tags.Tag_ID32->GetStrValue(tvComment), "first Path=x third end");
    EXPECT_TRUE(Back.Items(0)->Tags.Tag_ID32->TagExists);
}

// --- the tag set ---------------------------------------------------------------------

TEST(TagData, CreatesTheFormatsOfAFileNameInPriorityOrder)
{
    struct TCase
    {
        const char *Name;
        QStringList Formats;
    };
    // The extension is matched in any case, and a WAV gets the same four formats as an MP3. An
    // unknown or missing extension gives an empty set, not an error.
    const TCase Cases[] = {
        {"a.mp3", {"ID32", "ID31", "APE", "DIG"}},
        {"a.WAV", {"ID32", "ID31", "APE", "DIG"}},
        {"a.wma", {"WMA"}},
        {"a.ogg", {"OGG"}},
        {"a.Flac", {"FLAC"}},
        {"a.ape", {"APE"}},
        {"a.mp2", {}},
        {"noext", {}},
        {"*.*", {"ID32", "ID31", "APE", "WMA", "OGG", "FLAC", "DIG"}},
    };
    // One set is used for all names, so CreateTags must also drop the tags of the name before.
    TTagData Data;
    for (const TCase &Case : Cases) {
        Data.CreateTags(Case.Name);
        QStringList Formats;
        for (TTag *Tag : Data.Tags())
            Formats << TTagTypeHelper::ToString(Tag->TagType());
        EXPECT_EQ(Formats, Case.Formats) << Case.Name;
    }
    // The last case left all seven formats in the set. Creating it anew for an MP3 must point the
    // named references at the new objects and put the references of absent formats back to null.
    Data.CreateTags("a.mp3");
    EXPECT_EQ(Data.Tag_ID32, Data.Tags().Items(0));
    EXPECT_EQ(Data.Tag_Digiton, Data.Tags().Items(3));
    EXPECT_EQ(Data.Tag_OGG, nullptr);
}

TEST(TagData, WritableFormatsFollowTheLowerCaseExtension)
{
    struct TCase
    {
        const char *Name;
        QStringList Writable;
    };
    // Having a tag and being able to write it are different things: a WAV set holds four formats,
    // of which only ID32 is writable, and a WMA tag is not writable at all. Only the last
    // extension counts, so "a.mp3.bak" has none.
    const TCase Cases[] = {
        {"A.MP3", {"ID32", "ID31"}}, {"a.mp2", {}},      {"a.WAV", {"ID32"}}, {"a.OGG", {"OGG"}},
        {"a.flac", {"FLAC"}},        {"a.ape", {"APE"}}, {"a.wma", {}},       {"a.mp3.bak", {}},
    };
    // All formats are present, so the answer depends on the file name passed in and not on the
    // name the set was made for.
    TTagData All;
    All.CreateTags("*.*");
    for (const TCase &Case : Cases) {
        QStringList Writable;
        for (TTag *Tag : All.Tags())
            if (Tag->IsWritable(Case.Name))
                Writable << TTagTypeHelper::ToString(Tag->TagType());
        EXPECT_EQ(Writable, Case.Writable) << Case.Name;
        EXPECT_EQ(All.HasWritableTags(Case.Name), !Case.Writable.isEmpty()) << Case.Name;
    }
}

TEST(TagData, SetStrValueMarksOnlyTheFormatsThatCarryTheValue)
{
    TTagData Data;
    Data.CreateTags("a.mp3");
    Data.SetStrValue(tvComposer, "C");
    EXPECT_TRUE(Data.Tag_ID32->TagExists);
    EXPECT_TRUE(Data.Tag_APE->TagExists);
    EXPECT_TRUE(Data.Tag_Digiton->TagExists);
    EXPECT_FALSE(Data.Tag_ID31->TagExists) << "ID3v1 has no composer";
    EXPECT_EQ(Data.Tag_ID31->GetStrValue(tvComposer), "");
    EXPECT_EQ(Data.GetStrValue(tvComposer), "C");
    // The blanks are trimmed to an empty text, yet the state stays 1: emptying a value is not the
    // same as Clear, which brings the state back to 0.
    Data.SetStrValue(tvComposer, "  ");
    EXPECT_EQ(Data.GetStrValue(tvComposer), "");
    EXPECT_EQ(Data.GetStateIndex(), 1);
    Data.Clear();
    EXPECT_EQ(Data.GetStateIndex(), 0);
    EXPECT_EQ(Data.Tags().Count(), 4) << "clearing keeps the tag objects";
}

TEST(TagData, ArtistTitle)
{
    struct TCase
    {
        const char *Artist;
        const char *Title;
        const char *Result;
    };
    // The separator appears only when both parts have text, so a lone artist or title stands
    // without a dash.
    const TCase Cases[] = {{"", "", ""}, {"A", "", "A"}, {"", "T", "T"}, {"A", "T", "A - T"}};
    for (const TCase &Case : Cases) {
        TTagData Data;
        Data.CreateTags("a.ogg");
        Data.SetStrValue(tvArtist, Case.Artist);
        Data.SetStrValue(tvTitle, Case.Title);
        EXPECT_EQ(Data.GetArtistTitle(), Case.Result);
    }
}

TEST(TagData, AssignCopiesTagsAndFormatReferences)
{
    TTagData Source;
    Source.CreateTags("a.mp3");
    Source.SetStrValue(tvTitle, "T");
    Source.Tag_ID31->ReadOnly = true;
    Source.IsLoaded = true;
    TTagData Copy;
    // Gives the copy another format beforehand, to show that Assign removes what the target held.
    Copy.CreateTags("b.flac");
    Copy.Assign(Source);
    ASSERT_EQ(Copy.Tags().Count(), 4);
    EXPECT_EQ(Copy.Tag_Flac, nullptr);
    ASSERT_NE(Copy.Tag_ID32, nullptr);
    // The references of the copy must point to its own tag objects. Had the pointers merely been
    // copied, changes to one set would show in the other, and they would dangle once the source is
    // gone.
    EXPECT_NE(Copy.Tag_ID32, Source.Tag_ID32);
    EXPECT_EQ(Copy.Tag_ID32->ClassName(), "TTagID32");
    EXPECT_EQ(Copy.Tag_ID32->GetStrValue(tvTitle), "T");
    EXPECT_TRUE(Copy.Tag_ID31->ReadOnly);
    // ReadOnly is copied with the tag, but IsLoaded is not: the copy does not count as loaded from
    // a file.
    EXPECT_FALSE(Copy.IsLoaded);
    Source.SetStrValue(tvTitle, "changed");
    EXPECT_EQ(Copy.GetStrValue(tvTitle), "T");
}

TEST(TagData, ReportVariables)
{
    TTagData Data;
    Data.CreateTags("a.mp3");
    // The title is put only in ID31 and the artist only in ID32. "Tag.ArtistTitle" must therefore
    // combine two tags to give "Art - One", while "Tag.ID32.Title" stays empty, because a name
    // with a format asks that format alone.
    Data.Tag_ID31->TagExists = true;
    Data.Tag_ID31->SetStrValue(tvTitle, "One");
    Data.Tag_ID32->TagExists = true;
    Data.Tag_ID32->SetStrValue(tvArtist, "Art");

    struct TCase
    {
        const char *Name;
        QVariant Value;
    };
    const TCase Cases[] = {
        {"Tag.Title", "One"},      {"tag.ARTISTTITLE", "Art - One"},
        {"Tag.Exists", true},      {"Tag.ID31.Title", "One"},
        {"Tag.ID32.Title", ""},    {"Tag.id32.exists", true},
        {"Tag.APE.Exists", false}, {"Tag.Fade", ""},
        {"Tag.Publisher", ""},
    };
    for (const TCase &Case : Cases) {
        QVariant Value;
        EXPECT_TRUE(Data.ReportValue(Case.Name, Value, "Tag")) << Case.Name;
        EXPECT_EQ(Value, Case.Value) << Case.Name;
    }
    QVariant Value;
    // False means the name is unknown to this set: another prefix, a format the file lacks, or a
    // value the format does not carry. A known variable without text answers true with an empty
    // value.
    EXPECT_FALSE(Data.ReportValue("Other.Title", Value, "Tag"));
    EXPECT_FALSE(Data.ReportValue("Tag.OGG.Title", Value, "Tag")) << "an MP3 has no Ogg tag";
    EXPECT_FALSE(Data.ReportValue("Tag.ID31.Composer", Value, "Tag"));
    EXPECT_TRUE(Data.ReportValue("ExistsStr", Value, ""));
    EXPECT_EQ(Value, TBooleanTypeHelper::ToCaption(true));

    QStringList Fields;
    TTagData::ReportFields(Fields, "Tag");
    EXPECT_EQ(Fields.mid(0, 4),
              (QStringList{"Tag.ExistsStr", "Tag.Exists", "Tag.ArtistTitle", "Tag.Title"}));
    EXPECT_TRUE(Fields.contains("Tag.ID32.Title"));
    EXPECT_TRUE(Fields.contains("Tag.DIG.Fade"));
    EXPECT_FALSE(Fields.contains("Tag.DIG.Album"));
    EXPECT_FALSE(Fields.contains("Tag.Fade")) << "the combined names end with the copyright";
    // The combined names are ExistsStr, Exists, ArtistTitle and 14 values, all but the fade, which
    // makes 17. Then come the values of the seven formats, 7, 15, 15, 7, 15, 15 and 5, for a total
    // of 96.
    EXPECT_EQ(Fields.size(), 17 + 7 + 15 + 15 + 7 + 15 + 15 + 5);
}

TEST(TagID31, GenreNamesOutsideTheListAreEmpty)
{
    // Valid indexes run from 0 to 125, so 126 is the first one outside. A name that is not found
    // gives -1, which GetGenreName in turn answers with an empty name.
    EXPECT_EQ(TTagID31::GetGenreCount(), 126);
    EXPECT_EQ(TTagID31::GetGenreName(-1), "");
    EXPECT_EQ(TTagID31::GetGenreName(126), "");
    EXPECT_EQ(TTagID31::GetGenreName(0), "Blues");
    EXPECT_EQ(TTagID31::GetGenreIndex("bLuEs"), 0);
    EXPECT_EQ(TTagID31::GetGenreIndex("No such genre"), -1);
}

} // namespace

namespace {

// What the methods of a set answer: its text, its stored keys, every report
// variable, the tag state and the formats it shows and writes for a few files.
QStringList Answers(TTagData &Data)
{
    QStringList Result{Data.ToString()};
    Data.Write(Result);
    QStringList Names;
    TTagData::ReportFields(Names, "Tag");
    for (const QString &Name : Names) {
        QVariant Value;
        // A refused name is marked " ?" and a known one "=" with its value, so that an unknown
        // variable and an empty one do not look alike in the comparison. ReportFields names all
        // formats, so a set for one file has refused names too.
        Result << Name + (Data.ReportValue(Name, Value, "Tag") ? "=" + Value.toString() : " ?");
    }
    Result << QString::number(Data.GetStateIndex()) << QString::number(Data.HasFade);
    for (const char *File : {"x.mp3", "x.ogg", "x.txt"})
        Result << QString::number(Data.HasVisibleTags(File)) +
                      QString::number(Data.HasWritableTags(File));
    return Result;
}

} // namespace

// Items read from play logs make their tags only when something needs them:
// whatever is done first, the set answers as one made at once.
TEST(TagData, TagsMadeLaterAnswerAsTagsMadeAtOnce)
{
    using TStep = std::function<void(TTagData &)>;
    const std::pair<const char *, TStep> Steps[] = {
        {"nothing", [](TTagData &) {}},
        {"tag key read", [](TTagData &D) { D.Read("tag_id32_Title", "Read"); }},
        {"fade key read", [](TTagData &D) { D.Read("Tag_APE_Fade", "FadeID=Default;Intro=1,5"); }},
        {"other key read", [](TTagData &D) { EXPECT_FALSE(D.Read("Title", "Not a tag")); }},
        {"value set", [](TTagData &D) { D.SetStrValue(tvArtist, "Band"); }},
        {"fade decoded", [](TTagData &D) { D.DecodeFade(); }},
        {"fade applied", [](TTagData &D) { D.ApplyFade(); }},
        {"fade cleared", [](TTagData &D) { D.ClearFade(); }},
        {"cleared", [](TTagData &D) { D.Clear(); }},
        {"copied",
         [](TTagData &D) {
             // Copies out and back again, so tags still to be made must survive two assignments.
             TTagData Copy;
             Copy.Assign(D);
             D.Assign(Copy);
         }},
    };
    for (const char *File : {"D:/Music/a.mp3", "a.OGG", "news.txt", "", "*.*"})
        for (const auto &[Name, Step] : Steps) {
            // Both sets are new for each step, because the first access may make the tags and
            // would spoil the next step.
            TTagData AtOnce, Later;
            AtOnce.CreateTags(File);
            // Fills the set with a FLAC tag first. CreateTagsLater must get rid of it, or the
            // answers would come from the wrong format.
            Later.CreateTags("b.flac");
            Later.CreateTagsLater(File);
            Step(AtOnce);
            Step(Later);
            EXPECT_EQ(Answers(Later).join("|").toStdString(),
                      Answers(AtOnce).join("|").toStdString())
                << File << ", " << Name;
        }
}

// A copy of a set whose tags are still to be made makes the tags of the
// source's file, not of whatever the copy held.
TEST(TagData, ACopyMadeBeforeTheTagsKeepsTheSourcesFormats)
{
    TTagData Source;
    Source.CreateTagsLater("a.mp3");
    TTagData Copy;
    Copy.CreateTags("b.ogg");
    Copy.Assign(Source);
    Copy.MakeTags();
    ASSERT_EQ(Copy.Tags().Count(), 4);
    EXPECT_NE(Copy.Tag_ID32, nullptr);
    EXPECT_EQ(Copy.Tag_OGG, nullptr);
    // Setting a value in the source after the copy must not reach the copy, although neither had
    // its tags when the copy was taken.
    Source.SetStrValue(tvTitle, "Source only");
    EXPECT_EQ(Copy.GetStrValue(tvTitle), "");
    Copy.CreateTags("c.wma");
    // With the tags already there, this call must change nothing: the one WMA tag stays and the
    // four MP3 formats do not return.
    Copy.MakeTags();
    EXPECT_EQ(Copy.Tags().Count(), 1) << "tags made at once are not replaced by ones put off before";
}

namespace {

// Keys of a play log as other programs write them: in any case, of formats
// the file may not carry, of values a format lacks, repeated, and one that
// only looks like a tag key.
const std::pair<const char *, const char *> PlayLogTagKeys[] = {
    {"Tag_ID32", "True"},
    {"TAG_id32_artist", "Band"},
    {"Tag_ID32_Title", "First"},
    {"Tag_ID32_Title", "Second"},
    {"Tag_ID31", "true"},
    {"Tag_ID31_Title", "Short"},
    {"Tag_ID31_Fade", "not carried"},
    {"Tag_ID32x", "not a key"},
    {"Tag_ID32_Nothing", "no such value"},
    {"Tag_OGG", "True"},
    {"Tag_OGG_Genre", "Rock"},
    {"Tag_FLAC_Title", "Flac"},
    {"Tag_DIG_Fade", "Intro=1,5"},
    {"Tag_APE", "False"},
    {"Tag_APE_Comment", "DATA IT15"},
    {"Tag_", "empty format"},
};

} // namespace

// Tag keys read before the tags are made wait as texts; whatever is asked
// first, the set answers (and answered each key) as one made at once.
TEST(TagData, KeysReadBeforeTheTagsAnswerAsKeysReadIntoThem)
{
    using TQuestion = std::function<QString(TTagData &)>;
    const std::pair<const char *, TQuestion> FirstQuestions[] = {
        {"written",
         [](TTagData &D) {
             QStringList SL;
             D.Write(SL);
             return SL.join('|');
         }},
        {"value", [](TTagData &D) { return D.GetStrValue(tvTitle); }},
        {"state", [](TTagData &D) { return QString::number(D.GetStateIndex()); }},
        {"fade decoded",
         [](TTagData &D) {
             D.DecodeFade();
             return QString::number(D.HasFade);
         }},
        {"report value",
         [](TTagData &D) {
             QVariant Value;
             return D.ReportValue("Tag.ID32.Artist", Value, "Tag") ? Value.toString() : "?";
         }},
        {"tag count", [](TTagData &D) { return QString::number(D.Tags().Count()); }},
        {"copied",
         [](TTagData &D) {
             TTagData Copy;
             Copy.Assign(D);
             // The source is cleared between the two assignments, so what it gets back can come
             // only from the copy. A copy that shared the waiting texts would lose them here.
             D.Clear();
             D.Assign(Copy);
             return Copy.GetArtistTitle();
         }},
        {"cleared",
         [](TTagData &D) {
             // Clearing must also drop the keys that still wait. If they were put into the tags
             // later, the artist "Band" would come back.
             D.Clear();
             return D.GetStrValue(tvArtist);
         }},
        {"value set",
         [](TTagData &D) {
             // The keys read before must not be lost when a value is set first: Answers then still
             // compares the title and artist along with the album.
             D.SetStrValue(tvAlbum, "Album");
             return D.GetStrValue(tvAlbum);
         }},
    };
    for (const char *File : {"D:/Music/a.mp3", "a.OGG", "a.wav", "a.flac", "news.txt", "*.*"})
        for (const auto &[Name, Ask] : FirstQuestions) {
            // A new pair for each question, since a question counts as the first only while the
            // tags are not yet made.
            TTagData AtOnce, Later;
            AtOnce.CreateTags(File);
            Later.CreateTagsLater(File);
            // The result of Read must match without any tag object to ask. The waiting set has to
            // know which formats the file carries and which values belong to them: "Tag_OGG_Genre"
            // is taken for a.OGG but refused for an MP3.
            for (const auto &[Key, Value] : PlayLogTagKeys)
                EXPECT_EQ(Later.Read(Key, Value), AtOnce.Read(Key, Value)) << File << ", " << Key;
            // Must come before Answers, which asks many things itself and would make the tags.
            EXPECT_EQ(Ask(Later).toStdString(), Ask(AtOnce).toStdString()) << File << ", " << Name;
            EXPECT_EQ(Answers(Later).join("|").toStdString(),
                      Answers(AtOnce).join("|").toStdString())
                << File << ", " << Name;
        }
}

// Reading the keys makes no tag object; the first question makes the tags
// of the file's formats, once.
TEST(TagData, KeysReadBeforeTheTagsMakeNoTagObject)
{
    // The counter covers the whole process, so the checks below compare with this starting value
    // and not with zero.
    const int Before = TTag::Instances();
    {
        TTagData Later;
        Later.CreateTagsLater("a.mp3");
        for (const auto &[Key, Value] : PlayLogTagKeys)
            Later.Read(Key, Value);
        EXPECT_EQ(TTag::Instances(), Before);
        // "Tag_ID32_Title" was read twice, first with "First" and then with "Second". The waiting
        // texts must be applied in the order read, so that the later one wins as it does in tags
        // made at once.
        EXPECT_EQ(Later.GetStrValue(tvTitle), "Second");
        // The four objects are those of an MP3: ID32, ID31, APE and DIG. The next question must
        // find them there and make no more.
        EXPECT_EQ(TTag::Instances() - Before, 4);
        EXPECT_EQ(Later.GetStrValue(tvArtist), "Band");
        EXPECT_EQ(TTag::Instances() - Before, 4);
    }
    // The set has gone out of scope and must have taken its tags with it.
    EXPECT_EQ(TTag::Instances(), Before);
}
