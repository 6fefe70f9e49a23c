/*
 * Checks the kinds of wave marks, single marks and the lists that hold them, from the stored ini
 * text up to cropped views of a volume envelope. Marks hold whole milliseconds, while the ini text
 * and the double accessors speak in seconds. A list is built either as an owner, which takes marks
 * through unique_ptr, or as a view, which takes raw pointers and frees none of the marks added
 * that way. KindTable drives the naming tests, and the helpers turn a list into lines or point
 * pairs so that whole results are compared at once. Many tests change one object step by step, so
 * later expectations depend on the lines before them.
 */
#include "audio/Class_WaveMarks.h"

#include "framework/LanguageTestUtil.h"
#include "framework/Language_Functions.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <limits>

using enum TWaveMarkType;

namespace {

// Stands for a missing position or duration. The interpolation cases below need it to sort after
// real positions, since a mark placed at it serves as the far end of an envelope.
const TDurationMs Unknown = TDurationMsTypeHelper::Unknown();

struct TKindRow
{
    TWaveMarkType Kind;
    // Spelled out instead of derived from the enumerator, because the two differ for some kinds:
    // wmOutMix is stored as "Mix" and wmAutoLength as "AFadeStart".
    const char *IniName;
    const char *CaptionKey;
};
// The stored contract: ordinal, ini name and caption key of every kind.
const TKindRow KindTable[] = {
    {wmNone, "", ""},
    {wmVolume, "Volume", "WaveMark_Volume"},
    {wmInStart, "InStart", "WaveMark_InStart"},
    {wmInLength, "InLength", "WaveMark_InLength"},
    {wmInEnd, "InEnd", "WaveMark_InEnd"},
    {wmInVolume, "InVolume", "WaveMark_InVolume"},
    {wmInMix, "InMix", "WaveMark_InMix"},
    {wmOutStart, "OutStart", "WaveMark_OutStart"},
    {wmOutLength, "OutLength", "WaveMark_OutLength"},
    {wmOutEnd, "OutEnd", "WaveMark_OutEnd"},
    {wmOutMix, "Mix", "WaveMark_OutMix"},
    {wmOutVolume, "OutVolume", "WaveMark_OutVolume"},
    {wmStopStart, "StopStart", "WaveMark_StopStart"},
    {wmStopLength, "StopLength", "WaveMark_StopLength"},
    {wmStopEnd, "StopEnd", "WaveMark_StopEnd"},
    {wmStopMix, "StopMix", "WaveMark_StopMix"},
    {wmStopVolume, "StopVolume", "WaveMark_StopVolume"},
    {wmAutoDelay, "AFadeDelay", "WaveMark_AutoDelay"},
    {wmAutoDelayOn, "AFadeDelayOn", "WaveMark_AutoDelayOn"},
    {wmAutoLength, "AFadeStart", "WaveMark_AutoLength"},
    {wmAutoVolume, "AFadeVolume", "WaveMark_AutoVolume"},
    {wmTrimStart, "TrimStart", "WaveMark_TrimStart"},
    {wmTrimEnd, "TrimEnd", "WaveMark_TrimEnd"},
    {wmIntro, "Intro", "WaveMark_Intro"},
    {wmOutro, "Outro", "WaveMark_Outro"},
};

// Catches only the framework's Exception. Another exception type passes through and fails the
// calling test instead of being mistaken for a message.
QString ExceptionText(const std::function<void()> &Call)
{
    try {
        Call();
    } catch (const Exception &e) {
        return e.Message();
    }
    // A visible marker instead of an empty string, so a call that fails to throw shows up plainly
    // in the comparison.
    return QStringLiteral("<no exception>");
}

QStringList Written(const TSimpleWaveMarkList &List)
{
    // Starts empty, so the result holds exactly what Write appended and in that order.
    QStringList lines;
    List.Write(lines);
    return lines;
}

// An owning envelope of (position, value) points.
void Fill(TWaveMarkList &List, std::initializer_list<std::pair<TDurationMs, TDurationMs>> Points)
{
    // The list must be an owner, because a view refuses to create marks. This Add clamps values to
    // 0..100000, so points inside that range are stored as given.
    for (const auto &[position, value] : Points)
        List.Add(position, value, wmNone);
}

QList<std::pair<TDurationMs, TDurationMs>> Points(const TWaveMarkList &List)
{
    // Keeps the list's own order and leaves out the kinds, so it shows both sorting and values but
    // not whether a mark changed its kind.
    QList<std::pair<TDurationMs, TDurationMs>> points;
    for (int i = 0; i < List.Count(); ++i)
        points.append({List.Items(i)->Position(), List.Items(i)->Value()});
    return points;
}

} // namespace

TEST(WaveMarkType, IniNamesAndCaptionKeysFollowTheOrdinals)
{
    // Stops the test on a mismatch, because the loop below indexes KindTable up to
    // WaveMarkTypeCount and would run past the end of a shorter table.
    ASSERT_EQ(std::size(KindTable), std::size_t(WaveMarkTypeCount));
    for (int i = 0; i < WaveMarkTypeCount; ++i) {
        const TKindRow &row = KindTable[i];
        EXPECT_EQ(int(row.Kind), i);
        EXPECT_EQ(TWaveMarkTypeHelper::ToString(row.Kind), row.IniName);
        EXPECT_EQ(TWaveMarkTypeHelper::CaptionKey(row.Kind), row.CaptionKey);
        // Closes the round trip from kind to text and back. The wmNone row takes part too: its
        // empty ini name reads back as wmNone.
        EXPECT_EQ(TWaveMarkTypeHelper::FromString(QString::fromLatin1(row.IniName)), row.Kind);
    }
    // Bit n of a kind set is ordinal n, so a set fits the stored 32-bit form.
    EXPECT_TRUE(TWaveMarkTypes{wmOutro}.Contains(static_cast<TWaveMarkType>(24)));
    // Ordinal 32 is the first one beyond 32 bits. It has to raise, not answer false.
    EXPECT_THROW(TWaveMarkTypes{}.Contains(static_cast<TWaveMarkType>(32)), std::out_of_range);
}

TEST(WaveMarkType, FromStringIgnoresCaseAndKnowsOnlyIniNames)
{
    // The whole text has to match apart from case. Surrounding spaces are not trimmed, and
    // "OutMix" and "AutoLength" fail because they are enumerator names without their prefix, not
    // ini names.
    const struct
    {
        const char *Text;
        TWaveMarkType Kind;
    } cases[] = {
        {"mix", wmOutMix},
        {"MIX", wmOutMix},
        {"Mix", wmOutMix},
        {"OutMix", wmNone},
        {"afadestart", wmAutoLength},
        {"AutoLength", wmNone},
        {"", wmNone},
        {" Volume", wmNone},
        {"Volume ", wmNone},
        {"inend", wmInEnd},
        {"STOPSTART", wmStopStart},
        {"intro", wmIntro},
    };
    for (const auto &c : cases) {
        // Starts as a kind that none of the cases expects, so the test sees that unknown text
        // overwrites the argument with wmNone instead of leaving it alone.
        TWaveMarkType kind = wmVolume;
        EXPECT_EQ(TWaveMarkTypeHelper::FromString(kind, c.Text), c.Kind) << c.Text;
        EXPECT_EQ(kind, c.Kind) << c.Text;
    }
}

TEST(WaveMarkType, ValuesOutsideTheEnumerationRaise)
{
    // 25 is the first ordinal after wmOutro, -1 lies below the range and 1000 far above it. The
    // message must carry the number itself, as there is no name to print.
    for (int ordinal : {25, -1, 1000}) {
        const auto kind = static_cast<TWaveMarkType>(ordinal);
        EXPECT_EQ(ExceptionText([&] { TWaveMarkTypeHelper::ToString(kind); }),
                  QStringLiteral("No ToString for TWaveMarkType = %1").arg(ordinal));
        EXPECT_EQ(ExceptionText([&] { TWaveMarkTypeHelper::ToCaption(kind); }),
                  QStringLiteral("No ToCaption for TWaveMarkType = %1").arg(ordinal));
    }
}

TEST(WaveMarkType, CaptionsAreTranslatedInEnglishAndRussian)
{
    // Without a language the lookup answers the key; wmNone has no caption.
    EXPECT_EQ(TWaveMarkTypeHelper::ToCaption(wmOutMix), "WaveMark_OutMix");
    EXPECT_EQ(TWaveMarkTypeHelper::ToCaption(wmNone), "");

    QStringList englishCaptions;
    for (const char *locale : {"ENG", "RUS"}) {
        QTemporaryDir data;
        // The choice has to be in the folder before InitLanguage is given that folder. The Locale
        // check below confirms that it was picked up.
        langtest::TLanguageFolder::WriteChoice(data.path(), locale);
        // Lives for one pass of the loop. ToCaption is handed no manager, so its answer depends on
        // which one is alive, and each locale needs a fresh manager after the previous one is
        // gone.
        TLanguageManager manager;
        manager.SetArguments({});
        manager.InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                             "Tallyvox", data.path(), nullptr);
        ASSERT_EQ(manager.Locale(), locale);
        QStringList captions;
        for (const TKindRow &row : KindTable) {
            if (row.Kind == wmNone)
                continue;
            const QString caption = TWaveMarkTypeHelper::ToCaption(row.Kind);
            // A missing translation does not raise: the lookup answers the key, so getting the key
            // back is the sign of a gap.
            EXPECT_NE(caption, row.CaptionKey) << locale << " lacks " << row.CaptionKey;
            EXPECT_FALSE(caption.isEmpty()) << row.CaptionKey;
            // The captions collected so far belong to this locale only. Two kinds with the same
            // caption could not be told apart by a user.
            EXPECT_FALSE(captions.contains(caption)) << "two kinds read " << caption.toStdString();
            captions << caption;
        }
        // Relies on ENG being first in the loop, so the English captions are filled in before the
        // Russian ones are compared with them. A single differing caption is enough to pass.
        if (QLatin1String(locale) == QLatin1String("ENG"))
            englishCaptions = captions;
        else
            EXPECT_NE(captions, englishCaptions);
    }
    // The manager is gone: the lookup answers keys again.
    EXPECT_EQ(TWaveMarkTypeHelper::ToCaption(wmIntro), "WaveMark_Intro");
}

TEST(WaveMarkTypes, IntersectionAndContainment)
{
    const TWaveMarkTypes in{wmInStart, wmInLength};
    const TWaveMarkTypes fade{wmInStart, wmInLength, wmOutStart};
    const TWaveMarkTypes trim{wmTrimStart, wmTrimEnd};
    EXPECT_TRUE(TWaveMarkTypesHelper::Intersects(in, fade));
    EXPECT_FALSE(TWaveMarkTypesHelper::Intersects(in, trim));
    // An empty set shares nothing with another set, yet below it counts as a subset.
    EXPECT_FALSE(TWaveMarkTypesHelper::Intersects(TWaveMarkTypes{}, fade));
    EXPECT_TRUE(in.IsSubsetOf(fade));
    EXPECT_FALSE(fade.IsSubsetOf(in));
    EXPECT_TRUE(TWaveMarkTypes{}.IsSubsetOf(in));
}

TEST(SimpleWaveMark, ReadsSecondsOfItsOwnKeyOnly)
{
    // Point and comma both work as decimal separator, so "2.5" and "2,5" give 2500. Text that is
    // no number still counts as taken and sets 0, whereas a foreign key is refused and leaves the
    // old value. The key must match apart from case, without trimming, and wmNone takes neither an
    // empty key nor "None".
    const struct
    {
        TWaveMarkType Kind;
        const char *Param, *Value;
        bool Taken;
        TDurationMs Ms;
    } cases[] = {
        {wmIntro, "Intro", "2.5", true, 2500},     {wmIntro, "intro", "2,5", true, 2500},
        {wmIntro, "Intro", "abc", true, 0},        {wmIntro, "Intro", "", true, 0},
        {wmIntro, "Intro", "-1,001", true, -1001}, {wmIntro, "Outro", "3", false, 77},
        {wmIntro, "Intro ", "3", false, 77},       {wmOutMix, "Mix", "1,5", true, 1500},
        {wmOutMix, "OutMix", "1,5", false, 77},    {wmNone, "", "3", false, 77},
        {wmNone, "None", "3", false, 77},
    };
    for (const auto &c : cases) {
        TSimpleWaveMark mark(c.Kind);
        // A value that no accepted case yields, so 77 afterwards proves that a refused key left
        // the mark untouched.
        mark.SetValue(77);
        EXPECT_EQ(mark.Read(c.Param, c.Value), c.Taken) << c.Param << "=" << c.Value;
        EXPECT_EQ(mark.Value(), c.Ms) << c.Param << "=" << c.Value;
    }
}

TEST(SimpleWaveMark, WritesSecondsWithoutTrailingZerosAndNothingForZero)
{
    // The text always uses a comma: 250 ms becomes "0,25" and -2000 becomes "-2". A kind without
    // ini name writes nothing even when its value is set. Volumes share the division by 1000, so
    // 15000 is written as 15.
    const struct
    {
        TWaveMarkType Kind;
        TDurationMs Ms;
        QStringList Lines;
    } cases[] = {
        {wmIntro, 1500, {"Intro=1,5"}},
        {wmIntro, -2000, {"Intro=-2"}},
        {wmIntro, -1001, {"Intro=-1,001"}},
        {wmIntro, 0, {}},
        {wmOutMix, 250, {"Mix=0,25"}},
        {wmNone, 1500, {}},
        {wmAutoVolume, 15000, {"AFadeVolume=15"}},
    };
    for (const auto &c : cases) {
        TSimpleWaveMark mark(c.Kind);
        mark.SetValue(c.Ms);
        QStringList lines;
        mark.Write(lines);
        EXPECT_EQ(lines, c.Lines) << c.Ms;
    }
}

TEST(SimpleWaveMark, SecondsAssignAndReportValues)
{
    TSimpleWaveMark mark(wmTrimEnd);
    mark.SetDoubleValue(1.25);
    // 1.25 s times 1000 gives 1250 ms.
    EXPECT_EQ(mark.Value(), 1250);
    mark.SetValue(1234);
    EXPECT_DOUBLE_EQ(mark.DoubleValue(), 1.234);

    TSimpleWaveMark copy;
    EXPECT_EQ(&copy.Assign(mark), &copy);
    EXPECT_EQ(copy.MarkType, wmTrimEnd);
    EXPECT_EQ(copy.Value(), 1234);

    // The name asked for is the prefix, a dot and the ini name, compared without regard to case.
    // With an empty prefix the dot goes too. A prefix that is given must be present, so a bare
    // "TrimEnd" is not answered for "Fade".
    const struct
    {
        const char *Name, *Prefix;
        bool Answered;
    } cases[] = {
        {"TrimEnd", "", true},          {"Fade.TrimEnd", "Fade", true},
        {"fade.trimend", "Fade", true}, {"Other.TrimEnd", "Fade", false},
        {"TrimEnd", "Fade", false},     {"TrimStart", "", false},
    };
    for (const auto &c : cases) {
        QVariant value;
        EXPECT_EQ(mark.ReportValue(c.Name, value, c.Prefix), c.Answered) << c.Name;
        if (c.Answered) {
            EXPECT_EQ(value, QVariant(1.234)) << c.Name;
        }
    }
    // A mark without kind answers no name at all.
    TSimpleWaveMark none;
    QVariant value;
    EXPECT_FALSE(none.ReportValue("Anything", value, ""));
    // The ini name of wmNone is empty as well, so a plain comparison would match here. The mark
    // must still refuse.
    EXPECT_FALSE(none.ReportValue("", value, ""));
}

TEST(SimpleWaveMarkList, HoldsOneMarkPerKind)
{
    TSimpleWaveMarkList list;
    // The raw pointer stays usable after further additions, but the list owns the mark, so it is
    // good only until the mark is removed.
    TSimpleWaveMark *intro = list.Add(std::make_unique<TSimpleWaveMark>(wmIntro));
    list.Add(std::make_unique<TSimpleWaveMark>(wmOutro));
    intro->SetValue(500);

    // The refused mark is freed by the owning list (the leak checker watches).
    EXPECT_EQ(ExceptionText([&] { list.Add(std::make_unique<TSimpleWaveMark>(wmIntro)); }),
              "TSimpleWaveMarkList: a mark of the kind \"Intro\" is held already");
    // Ordinal 40 lies outside the enumeration and has no place in a list organised by kind, so it
    // is refused like a duplicate. The count below shows that neither refusal left a trace.
    EXPECT_THROW(list.Add(std::make_unique<TSimpleWaveMark>(static_cast<TWaveMarkType>(40))),
                 EWaveMarkListError);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetMark(wmIntro), intro);
    EXPECT_EQ(list.GetValue(wmIntro), 500);

    // Removing a kind frees its place for a new mark of that kind.
    EXPECT_EQ(list.Remove(intro), 0);
    EXPECT_EQ(list.GetMark(wmIntro), nullptr);
    EXPECT_EQ(list.Count(), 1);
    TSimpleWaveMark stranger(wmOutro);
    // Marks are removed by identity, not by kind: the stranger is a wmOutro like the held one, but
    // a different object, so the answer is -1 and the held mark stays.
    EXPECT_EQ(list.Remove(&stranger), -1);
    EXPECT_NE(list.GetMark(wmOutro), nullptr);
    list.Add(std::make_unique<TSimpleWaveMark>(wmIntro));
    EXPECT_EQ(list.Count(), 2);

    // Has to empty the lookup by kind along with the marks. Otherwise ContainsType would still
    // answer true and the new wmOutro would be refused as a duplicate.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.ContainsType(wmOutro));
    list.Add(std::make_unique<TSimpleWaveMark>(wmOutro));
    EXPECT_TRUE(list.ContainsType(wmOutro));
}

TEST(SimpleWaveMarkList, OwnershipIsChosenAtConstruction)
{
    // Declared outside the block so that both marks outlive the view that points at them.
    TSimpleWaveMark intro(wmIntro), outro(wmOutro);
    {
        TSimpleWaveMarkList view(false);
        view.Add(&intro);
        view.Add(&outro);
        EXPECT_THROW(view.Add(std::make_unique<TSimpleWaveMark>(wmTrimEnd)), EWaveMarkListError);
        // Copies would belong to nobody.
        TExtraMarks other;
        // The refusal must come before the view drops its marks, which is why the count is still 2
        // afterwards.
        EXPECT_THROW(view.Assign(other), EWaveMarkListError);
        EXPECT_EQ(view.Count(), 2);
    }
    // The view freed neither mark.
    EXPECT_EQ(intro.MarkType, wmIntro);

    TSimpleWaveMarkList owner;
    // An owning list accepts marks only through unique_ptr. Taking this address would make it free
    // a local variable.
    EXPECT_THROW(owner.Add(&intro), EWaveMarkListError);
    EXPECT_EQ(owner.Count(), 0);
}

TEST(SimpleWaveMarkList, ValuesByKind)
{
    TSimpleWaveMarkList list;
    list.Add(std::make_unique<TSimpleWaveMark>(wmTrimStart));
    list.Add(std::make_unique<TSimpleWaveMark>(wmIntro));

    // Kinds the list does not hold read 0 and ignore writes.
    list.SetValue(wmOutro, 900);
    list.SetDoubleValue(wmOutro, 0.9);
    EXPECT_EQ(list.GetValue(wmOutro), 0);
    EXPECT_EQ(list.GetDoubleValue(wmOutro), 0);
    EXPECT_EQ(list.Count(), 2);

    list.SetDoubleValue(wmIntro, 2.5);
    EXPECT_EQ(list.GetValue(wmIntro), 2500);
    // One held kind among those asked for is enough, so the absent wmOutro does no harm. An empty
    // set names no held kind and gives false.
    EXPECT_TRUE(list.IsValid({wmOutro, wmIntro}));
    EXPECT_FALSE(list.IsValid({wmOutro, wmTrimEnd}));
    EXPECT_FALSE(list.IsValid({}));

    TExtraMarks extra;
    extra.SetValue(wmIntro, 100);
    extra.SetValue(wmOutro, 200);
    // Copies values kind by kind into the marks already held and adds none. Trim start receives
    // the 0 from extra, and the outro value 200 has nowhere to go.
    list.AssignValues(extra);
    EXPECT_EQ(Written(list), (QStringList{"Intro=0,1"})) << "trim start 0, outro not held";

    TSimpleWaveMarkList copy;
    copy.Add(std::make_unique<TSimpleWaveMark>(wmVolume));
    // Unlike AssignValues this replaces the contents: the wmVolume mark goes and copies of the
    // four marks of extra come in.
    copy.Assign(extra);
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_FALSE(copy.ContainsType(wmVolume));
    EXPECT_NE(copy.GetMark(wmOutro), extra.GetMark(wmOutro)) << "copies, not the same marks";
    EXPECT_EQ(Written(copy), Written(extra));

    // Sets each mark to the given value instead of zero. The result is not clamped, so -3000 comes
    // out as "-3".
    copy.ClearValues(-3000);
    EXPECT_EQ(Written(copy), (QStringList{"Intro=-3", "Outro=-3", "TrimStart=-3", "TrimEnd=-3"}));

    QVariant value;
    EXPECT_TRUE(extra.ReportValue("Tag.Outro", value, "Tag"));
    EXPECT_EQ(value, QVariant(0.2));
    EXPECT_FALSE(extra.ReportValue("Tag.Volume", value, "Tag"));
}

TEST(ExtraMarks, FourMarksThatWriteOnlyWhatIsSet)
{
    TExtraMarks marks;
    ASSERT_EQ(marks.Count(), 4);
    // This order is also the order in which the lines are written and the fields reported,
    // whatever the order of the setters.
    const TWaveMarkType order[] = {wmIntro, wmOutro, wmTrimStart, wmTrimEnd};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(marks.Items(i)->MarkType, order[i]);
    EXPECT_TRUE(Written(marks).isEmpty());
    EXPECT_FALSE(marks.HasTrimFade());

    // One millisecond at either end is enough for a trim fade.
    marks.SetValue(wmTrimEnd, 1);
    EXPECT_TRUE(marks.HasTrimFade());
    // Back to zero, so that the next true answer can come only from the trim start, where 0.001 s
    // is 1 ms.
    marks.SetValue(wmTrimEnd, 0);
    marks.SetTrimStartSec(0.001);
    EXPECT_TRUE(marks.HasTrimFade());

    marks.SetOutroSec(12.5);
    marks.SetIntroSec(3);
    marks.SetTrimEndSec(-0.25);
    EXPECT_EQ(Written(marks),
              (QStringList{"Intro=3", "Outro=12,5", "TrimStart=0,001", "TrimEnd=-0,25"}));
    EXPECT_DOUBLE_EQ(marks.IntroSec(), 3);
    EXPECT_DOUBLE_EQ(marks.OutroSec(), 12.5);
    EXPECT_DOUBLE_EQ(marks.TrimStartSec(), 0.001);
    EXPECT_DOUBLE_EQ(marks.TrimEndSec(), -0.25);

    const struct
    {
        const char *Param, *Value;
        bool Taken;
        TDurationMs Intro;
    } reads[] = {{"Intro", "2.5", true, 2500},
                 {"INTRO", "2,5", true, 2500},
                 {"Intro", "two", true, 0},
                 {"Volume", "2", false, 3000},
                 {"", "", false, 3000}};
    for (const auto &c : reads) {
        // Resets the intro before each read, so 3000 afterwards means that the parameter was not
        // taken.
        marks.SetIntroSec(3);
        EXPECT_EQ(marks.Read(c.Param, c.Value), c.Taken) << c.Param;
        EXPECT_EQ(marks.GetValue(wmIntro), c.Intro) << c.Param << "=" << c.Value;
    }

    QStringList fields;
    // ReportFields appends, so the two calls leave four prefixed names followed by four bare ones.
    marks.ReportFields(fields, "Fade");
    marks.ReportFields(fields, "");
    EXPECT_EQ(fields, (QStringList{"Fade.Intro", "Fade.Outro", "Fade.TrimStart", "Fade.TrimEnd",
                                   "Intro", "Outro", "TrimStart", "TrimEnd"}));
}

// The four marks live inside the list itself: taking one out or clearing the
// list never frees them (the address checker watches), while a mark added
// afterwards is owned and freed like any other (the leak checker watches).
TEST(ExtraMarks, OwnMarksAreNeverFreedButAddedOnesAre)
{
    TExtraMarks marks;
    marks.SetValue(wmTrimStart, 70);
    EXPECT_EQ(marks.Remove(marks.GetMark(wmOutro)), 1);
    EXPECT_EQ(marks.GetMark(wmOutro), nullptr);
    EXPECT_EQ(marks.GetValue(wmTrimStart), 70) << "the marks after the removed one are found";
    // The marks behind the removed one move up by one, so trim start is now at index 1. The lookup
    // by kind has to follow that shift.
    EXPECT_EQ(marks.Items(1)->MarkType, wmTrimStart);
    marks.Add(std::make_unique<TSimpleWaveMark>(wmVolume));
    EXPECT_EQ(marks.Count(), 4);
    EXPECT_TRUE(marks.ContainsType(wmVolume));

    marks.Clear();
    EXPECT_EQ(marks.Count(), 0);
    EXPECT_FALSE(marks.ContainsType(wmIntro));
    marks.Add(std::make_unique<TSimpleWaveMark>(wmOutro));
    EXPECT_EQ(marks.GetMark(wmOutro), marks.Items(0));
}

TEST(WaveMark, VolumeIsClampedExceptBySetupAndAssign)
{
    TWaveMark mark(wmInStart);
    // SetValue keeps volumes within 0..100000 and leaves both limits unchanged.
    const struct
    {
        TDurationMs Written, Stored;
    } cases[] = {{150000, 100000}, {-1, 0}, {100000, 100000}, {0, 0}, {42, 42}};
    for (const auto &c : cases) {
        mark.SetValue(c.Written);
        EXPECT_EQ(mark.Value(), c.Stored) << c.Written;
    }
    // Setup stores its value as given, so 150000 survives here although SetValue would have cut it
    // to 100000.
    mark.Setup(2500, 150000, wmOutEnd);
    EXPECT_EQ(mark.Position(), 2500);
    EXPECT_EQ(mark.Value(), 150000);
    EXPECT_EQ(mark.MarkType, wmOutEnd);
    EXPECT_DOUBLE_EQ(mark.PositionDouble(), 2.5);
    mark.SetPositionDouble(1.0015);
    // 1.0015 s is 1001.5 ms, which is rounded to 1002 and not cut off to 1001.
    EXPECT_EQ(mark.Position(), 1002);

    TWaveMark copy;
    copy.Assign(mark);
    EXPECT_EQ(copy.Value(), 150000);
    EXPECT_EQ(copy.Position(), 1002);
    EXPECT_EQ(copy.MarkType, wmOutEnd);
    // A plain mark brings no position.
    TSimpleWaveMark plain(wmVolume);
    plain.SetValue(-5);
    copy.Assign(plain);
    EXPECT_EQ(copy.Value(), -5);
    EXPECT_EQ(copy.Position(), 1002);

    copy.Clear();
    EXPECT_EQ(copy.Position(), 0);
    EXPECT_EQ(copy.Value(), 0);
    EXPECT_EQ(copy.MarkType, wmNone);

    mark.Point = QPoint(10, 20);
    // The margin reaches out on each side of the point: 10 - 3 = 7 and 10 + 3 = 13. QRect includes
    // both corners, so the square is 7 pixels wide.
    EXPECT_EQ(mark.PointRect(3), QRect(QPoint(7, 17), QPoint(13, 23)));

    // The result is duration minus position, so 1000 in 60000 gives 59000, and a position of -500
    // gives 60500. If either input is Unknown the result is Unknown, because calculating with it
    // would give a meaningless position.
    const struct
    {
        TDurationMs Position, Duration, Result;
    } absolute[] = {{1000, 60000, 59000},
                    {60000, 60000, 0},
                    {-500, 60000, 60500},
                    {Unknown, 60000, Unknown},
                    {1000, Unknown, Unknown}};
    for (const auto &c : absolute) {
        mark.SetPosition(c.Position);
        EXPECT_EQ(mark.ToAbsolute(c.Duration), &mark);
        EXPECT_EQ(mark.Position(), c.Result) << c.Position << " in " << c.Duration;
    }
}

TEST(WaveMark, FollowsTheListThatAddedItLast)
{
    TWaveMarkList list;
    Fill(list, {{0, 0}, {1000, 50}, {2000, 100}});
    TWaveMark *first = list.Items(0), *middle = list.Items(1), *last = list.Items(2);
    EXPECT_EQ(middle->Owner(), &list);
    EXPECT_EQ(middle->Index(), 1);
    EXPECT_TRUE(first->IsFirst());
    EXPECT_FALSE(first->IsLast());
    EXPECT_TRUE(last->IsLast());
    EXPECT_EQ(first->Previous(), nullptr);
    EXPECT_EQ(first->Next(), middle);
    EXPECT_EQ(last->Previous(), middle);
    EXPECT_EQ(last->Next(), nullptr);

    {
        TWaveMarkList view(false);
        // Adds the marks in reverse. Index, neighbours and IsLast now answer for the view, where
        // first sits at index 1 behind last.
        view.Add(last);
        view.Add(first);
        EXPECT_EQ(first->Owner(), &view);
        EXPECT_EQ(first->Index(), 1);
        EXPECT_EQ(first->Previous(), last);
        EXPECT_TRUE(first->IsLast());
        EXPECT_EQ(middle->Owner(), &list);
    }
    // Once the view is gone the marks follow their list again.
    EXPECT_EQ(first->Owner(), &list);
    EXPECT_EQ(first->Index(), 0);

    // A mark outside a list has no owner and index -1, and must answer the neighbour questions
    // without reaching for a list.
    TWaveMark alone;
    EXPECT_EQ(alone.Owner(), nullptr);
    EXPECT_EQ(alone.Index(), -1);
    EXPECT_FALSE(alone.IsFirst());
    EXPECT_EQ(alone.Next(), nullptr);

    TWaveMarkList single;
    TWaveMark *only = single.Add(5, 5, wmNone);
    EXPECT_TRUE(only->IsFirst());
    EXPECT_TRUE(only->IsLast());
    EXPECT_EQ(only->Next(), nullptr);
    EXPECT_EQ(only->Previous(), nullptr);
}

TEST(WaveMarkList, NoMarkIsOwnedTwiceOrLeftBehindWhenFreed)
{
    TWaveMarkList owner;
    auto fresh = std::make_unique<TWaveMark>(wmInStart);
    TWaveMark *mark = owner.Add(std::move(fresh));
    EXPECT_EQ(mark->Owner(), &owner);

    // A second owning list refuses the mark without freeing it.
    TWaveMarkList other;
    EXPECT_THROW(other.Add(std::unique_ptr<TWaveMark>(mark)), EWaveMarkListError);
    EXPECT_EQ(other.Count(), 0);
    EXPECT_EQ(mark->Owner(), &owner);
    EXPECT_THROW(owner.Add(mark), EWaveMarkListError) << "owning lists take owned marks";

    TWaveMarkList view(false);
    EXPECT_THROW(view.Add(std::make_unique<TWaveMark>()), EWaveMarkListError);
    // A view cannot create a mark, as nobody would free it. That also rules out SetMark here,
    // since the view is empty and the call would have to append.
    EXPECT_THROW(view.Add(0, 0, wmNone), EWaveMarkListError);
    EXPECT_THROW(view.Assign(owner), EWaveMarkListError);
    EXPECT_THROW(view.SetMark(1, 1, wmOutro), EWaveMarkListError);
    EXPECT_THROW(owner.CropMarks(owner, 0, 10), EWaveMarkListError);
    // Still one mark: none of the refused calls above changed the owner.
    EXPECT_EQ(owner.Count(), 1);

    // Freeing the mark takes it out of the view that still showed it.
    view.Add(mark);
    // A view may show the same mark twice. Both entries must go when the mark is freed, or one
    // would be left pointing at freed memory.
    view.Add(mark);
    ASSERT_EQ(view.Count(), 2);
    owner.Delete(0);
    EXPECT_EQ(view.Count(), 0);

    // A stand-alone mark shown by a view leaves it when freed.
    auto standalone = std::make_unique<TWaveMark>();
    view.Add(standalone.get());
    standalone.reset();
    EXPECT_EQ(view.Count(), 0);
    // An index outside the list raises instead of reading past its end.
    EXPECT_THROW(view.Items(0), EWaveMarkListError);
}

TEST(WaveMarkList, EditsSearchesAndSorting)
{
    TWaveMarkList list;
    TWaveMark *added = list.Add(500, 150000, wmInStart);
    EXPECT_EQ(added->Value(), 100000) << "Add clamps the volume";
    // The negative volume is stored as 0, as the sorted points below show. Marks stay in the order
    // they were added, so position 3000 comes before 1500 until SortMarks runs.
    list.Add(3000, -7, wmOutStart);
    list.Add(1500, 50000, wmInEnd);
    list.Add(1500, 60000, wmNone);

    EXPECT_EQ(list.Find(wmInEnd), list.Items(2));
    EXPECT_EQ(list.Find(wmOutro), nullptr);
    // Two marks lie at 1500. This search runs from the front and finds index 2, while
    // FindMarkIndex_Previous runs from the end and finds index 3.
    EXPECT_EQ(list.FindMarkIndex(1500), 2);
    EXPECT_EQ(list.FindMarkIndex(1501), -1);
    EXPECT_EQ(list.FindMark(3000), list.Items(1));
    EXPECT_EQ(list.FindMark(1), nullptr);
    // From the end: the last mark not after the position.
    EXPECT_EQ(list.FindMarkIndex_Previous(2000), 3);
    EXPECT_EQ(list.FindMarkIndex_Previous(499), -1);
    EXPECT_EQ(list.FindMark_Previous(499), nullptr);
    EXPECT_EQ(list.FindMark_Previous(1000000), list.Items(3));
    // Both the position and the value must lie in their ranges. Indexes 2 and 3 fit 1400..1600,
    // but only the value 60000 lies in 55000..70000. The next call, with 50000 as both limits,
    // shows that the limits belong to the range.
    EXPECT_EQ(list.FindMarkIndex_Delta(1400, 1600, 55000, 70000), 3);
    EXPECT_EQ(list.FindMarkIndex_Delta(1400, 1600, 50000, 50000), 2);
    EXPECT_EQ(list.FindMarkIndex_Delta(0, 499, 0, 100000), -1);
    EXPECT_EQ(list.MaxPosition(), 3000);

    list.SortMarks();
    EXPECT_EQ(Points(list), (QList<std::pair<TDurationMs, TDurationMs>>{
                                {500, 100000}, {1500, 50000}, {1500, 60000}, {3000, 0}}));

    list.UpdateMark(0, 700, 120000);
    EXPECT_EQ(list.Items(0)->Position(), 700);
    EXPECT_EQ(list.Items(0)->Value(), 100000);
    // The list holds four marks, so index 4 is the first one that is out of range.
    EXPECT_THROW(list.UpdateMark(4, 0, 0), EWaveMarkListError);

    // SetMark sets the first mark of the kind or appends one, without clamping.
    list.SetMark(900, 110000, wmInStart);
    list.SetMark(4000, 5, wmOutro);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Items(0)->Position(), 900);
    EXPECT_EQ(list.Items(0)->Value(), 110000);
    EXPECT_EQ(list.Last()->MarkType, wmOutro);

    TWaveMarkList other;
    other.Add(10, 20, wmOutro);
    other.Add(30, 40, wmStopEnd);
    // Merges by kind: wmOutro is already held and takes over position 10 and value 20, while
    // wmStopEnd is new and appended, so the count goes from 5 to 6.
    list.SetList(other);
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Find(wmOutro)->Position(), 10);
    EXPECT_EQ(list.Find(wmStopEnd)->Value(), 40);

    list.DeleteMark(1500);
    EXPECT_EQ(list.FindMarkIndex(1500), 1) << "only the first mark at the position goes";
    EXPECT_EQ(list.Count(), 5);
    list.DeleteMark(123456);
    EXPECT_EQ(list.Count(), 5);

    // Moves the marks to the given position and sets their values to 0, but deletes none.
    list.ClearMarks(-1);
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Items(i)->Position(), -1);
        EXPECT_EQ(list.Items(i)->Value(), 0);
    }
    EXPECT_EQ(list.Items(0)->MarkType, wmInStart) << "kinds stay";
    // The search for the maximum starts at 0, so an empty list and one with only negative
    // positions both give 0.
    EXPECT_EQ(list.MaxPosition(), 0) << "all negative";

    TWaveMarkList copy;
    copy.Add(1, 1, wmNone);
    copy.Assign(other);
    EXPECT_EQ(Points(copy), Points(other));
    EXPECT_NE(copy.Items(0), other.Items(0));
    EXPECT_EQ(copy.Items(1)->MarkType, wmStopEnd);

    TWaveMarkList empty;
    EXPECT_EQ(empty.MaxPosition(), 0);
    EXPECT_THROW(empty.First(), EWaveMarkListError);
}

TEST(WaveMarkList, DeleteMarksAfterStopsAtTheFirstMarkThatIsNotAfter)
{
    TWaveMarkList list;
    Fill(list, {{1000, 1}, {5000, 2}, {2000, 3}, {6000, 4}, {7000, 5}});
    // Works backwards from the end: 7000 and 6000 go, then 2000 is not after 3000 and ends the
    // walk. The mark at 5000 stays although it lies after the limit, so an unsorted list is not
    // fully cut.
    list.DeleteMarks_After(3000);
    EXPECT_EQ(Points(list),
              (QList<std::pair<TDurationMs, TDurationMs>>{{1000, 1}, {5000, 2}, {2000, 3}}));
    list.DeleteMarks_After(0);
    EXPECT_TRUE(list.IsEmpty());
    list.DeleteMarks_After(0);
}

TEST(WaveMarkList, MarkValueInterpolatesBetweenTheMarksAroundAPosition)
{
    const TDurationMs day = 86400000;
    const struct
    {
        // Between two marks the value follows a straight line: from 100000 at 0 to 40000 at 3000,
        // position 1000 gives 100000 - 60000 / 3 = 80000. From the last mark on, its value holds.
        const char *Name;
        std::initializer_list<std::pair<TDurationMs, TDurationMs>> Marks;
        // Where marks share a position the later one counts: "step: at" gives 100000, and the line
        // to 3000 starts from there, so 2000 gives 75000. In "from the lowest" the distance
        // between the two marks is larger than TDurationMs can hold, so subtracting them in that
        // type would overflow.
        TDurationMs Position, Expected;
    } cases[] = {
        {"before the first", {{1000, 0}, {3000, 100000}}, 999, -7},
        {"at the first", {{1000, 0}, {3000, 100000}}, 1000, 0},
        {"between", {{1000, 0}, {3000, 100000}}, 2000, 50000},
        {"rounded", {{1000, 0}, {3000, 100000}}, 1001, 50},
        {"falling", {{0, 100000}, {3000, 40000}}, 1000, 80000},
        {"at the last", {{1000, 0}, {3000, 100000}}, 3000, 100000},
        {"after the last", {{1000, 0}, {3000, 100000}}, 9000, 100000},
        {"empty", {}, 5, -7},
        {"step: before", {{1000, 0}, {1000, 100000}, {3000, 50000}}, 999, -7},
        {"step: at", {{1000, 0}, {1000, 100000}, {3000, 50000}}, 1000, 100000},
        {"step: after", {{1000, 0}, {1000, 100000}, {3000, 50000}}, 2000, 75000},
        // Past 24.8 days positions no longer fit 32 bits.
        {"30 days", {{30 * day, 0}, {31 * day, 100000}}, 30 * day + day / 4, 25000},
        {"to the missing end", {{0, 100000}, {Unknown, 0}}, 1000, 100000},
        {"at the missing end", {{0, 100000}, {Unknown, 0}}, Unknown, 0},
        {"from the lowest",
         {{std::numeric_limits<TDurationMs>::min(), 0}, {Unknown, 100000}},
         0,
         50000},
    };
    for (const auto &c : cases) {
        TWaveMarkList list;
        for (const auto &[position, value] : c.Marks)
            list.Add(position, value, wmNone);
        // The second argument is the answer for a position before the first mark and for an empty
        // list. It is -7 because no envelope here produces that value.
        EXPECT_EQ(list.GetMarkValue(c.Position, -7), c.Expected) << c.Name;
    }
}

TEST(WaveMarkList, CropShowsTheSourceMarksThemselvesBetweenEdgeMarks)
{
    TWaveMarkList source;
    Fill(source, {{1000, 0}, {3000, 100000}, {5000, 100000}, {7000, 0}});
    using TPoints = QList<std::pair<TDurationMs, TDurationMs>>;
    const struct
    {
        const char *Name;
        TDurationMs Start, Stop;
        TPoints Points;
        // Counts the marks the view makes and owns itself, one for each border where the source
        // has no mark. Cropping 2000..6000 needs two, both at 50000, halfway up the first slope
        // and halfway down the last. Outside the envelope the edges take the value of the nearest
        // mark.
        int Edges;
        QList<int> SourceIndexes; // of the cropped marks that are source marks
    } cases[] = {
        {"inside",
         2000,
         6000,
         {{2000, 50000}, {3000, 100000}, {5000, 100000}, {6000, 50000}},
         2,
         {1, 2}},
        {"exactly the envelope",
         1000,
         7000,
         {{1000, 0}, {3000, 100000}, {5000, 100000}, {7000, 0}},
         0,
         {0, 1, 2, 3}},
        {"starting at the first mark",
         1000,
         4000,
         {{1000, 0}, {3000, 100000}, {4000, 100000}},
         1,
         {0, 1}},
        {"before the envelope", 0, 500, {{0, 0}, {500, 0}}, 2, {}},
        {"after the envelope", 8000, 9000, {{8000, 0}, {9000, 0}}, 2, {}},
    };
    // One view serves all the cases, so each crop must also drop the marks and edges of the one
    // before.
    TWaveMarkList view(false);
    for (const auto &c : cases) {
        view.CropMarks(source, c.Start, c.Stop);
        EXPECT_EQ(Points(view), c.Points) << c.Name;
        EXPECT_EQ(view.EdgeMarkCount(), c.Edges) << c.Name;
        QList<int> indexes;
        for (int i = 0; i < view.Count(); ++i) {
            // Edge marks are unknown to the source and give a negative index, which leaves them
            // out of the comparison.
            const int index = source.IndexOf(view.Items(i));
            if (index >= 0)
                indexes << index;
            EXPECT_EQ(view.Items(i)->Owner(), &view) << c.Name;
            EXPECT_EQ(view.Items(i)->Index(), i) << c.Name;
        }
        EXPECT_EQ(indexes, c.SourceIndexes) << c.Name;
    }
    EXPECT_EQ(source.Count(), 4);

    // Dragging a cropped mark moves the source's own mark.
    view.CropMarks(source, 2000, 6000);
    // The edge at 2000 takes index 0 of the view, so index 1 is the source's mark at 3000, which
    // also has index 1 there.
    view.UpdateMark(1, 3500, 90000);
    EXPECT_EQ(source.Items(1)->Position(), 3500);
    EXPECT_EQ(source.Items(1)->Value(), 90000);
    EXPECT_EQ(view.Items(1)->Next(), source.Items(2));

    TWaveMarkList empty;
    // Without source marks there is no envelope to take edge values from, so the view ends up
    // empty, without edges, and loses its former marks.
    view.CropMarks(empty, 0, 100);
    EXPECT_TRUE(view.IsEmpty());
    EXPECT_EQ(view.EdgeMarkCount(), 0);
}

TEST(WaveMarkList, CroppedViewsAndTheirSourceMayBeFreedInEitherOrder)
{
    // The source goes first: the view keeps only its own edge marks.
    auto source = std::make_unique<TWaveMarkList>();
    Fill(*source, {{1000, 0}, {3000, 100000}});
    TWaveMarkList view(false);
    view.CropMarks(*source, 0, 5000);
    // Two source marks plus an edge at 0 and another at 5000.
    ASSERT_EQ(view.Count(), 4);
    source.reset();
    EXPECT_EQ(Points(view), (QList<std::pair<TDurationMs, TDurationMs>>{{0, 0}, {5000, 100000}}));
    view.Clear();
    EXPECT_EQ(view.EdgeMarkCount(), 0);

    // The view goes first: the source's marks follow the source again.
    TWaveMarkList owner;
    Fill(owner, {{1000, 0}, {3000, 100000}});
    {
        TWaveMarkList shortLived(false);
        shortLived.CropMarks(owner, 2000, 2500);
        // The first crop lies between the two marks and holds only edges. The second replaces them
        // and takes in both source marks, which therefore name shortLived as their owner until it
        // is gone.
        shortLived.CropMarks(owner, 0, 5000);
        EXPECT_EQ(owner.Items(1)->Owner(), &shortLived);
    }
    EXPECT_EQ(owner.Items(1)->Owner(), &owner);
    EXPECT_EQ(owner.Items(1)->Previous(), owner.Items(0));

    // Clearing the source while a view shows it leaves no dangling mark.
    view.CropMarks(owner, 1000, 3000);
    ASSERT_EQ(view.Count(), 2);
    owner.Clear();
    EXPECT_TRUE(view.IsEmpty());
}
