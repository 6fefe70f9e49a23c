/*
 * Checks a fade record that keeps times in milliseconds and volumes in thousandths of a percent,
 * and that is stored as "Key=Value" text in seconds and percent. Most tests run a table of inputs,
 * build a fresh record per row, apply one operation and compare one value or the whole record. A
 * shared fixture with its matching text serves the round trip, the group copies, the envelopes and
 * the report variables. Out, stop and automatic values have two forms: stored, counted back from
 * the end of the track, and absolute, counted from its start. ToAbsolute has to run before the
 * envelopes are built, and FromAbsolute leads back to the stored form.
 */
#include "audio/Audio_SimpleFade.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using enum TWaveMarkType;

namespace {

// Stands for a missing duration. Adding to it or subtracting with it must give it back rather than
// a wrapped number, which is why many expectations below name it.
const TDurationMs Unknown = TDurationMsTypeHelper::Unknown();

TDurationMs V(const TSimpleFade &Fade, TWaveMarkType Kind)
{
    return Fade.GetValue(Kind);
}

// A fade that sets every stored key once to a value that is not its default,
// and its text: the value keys in kind order, then the six switches.
TSimpleFade EveryKeyFade()
{
    TSimpleFade fade;
    // The three ends and wmStopStart are left out because they have no place in the text. Sixteen
    // values and six switches make the 22 entries counted further down. Since none equals its
    // default, a key that is lost while writing, reading or copying shows up as a difference.
    const std::pair<TWaveMarkType, TDurationMs> values[] = {
        {wmVolume, 80000},    {wmInStart, 1000},    {wmInLength, 2500},    {wmInVolume, 10000},
        {wmInMix, 500},       {wmOutStart, 4000},   {wmOutLength, 3000},   {wmOutMix, -1001},
        {wmOutVolume, 20000}, {wmStopLength, 2000}, {wmStopMix, 250},      {wmStopVolume, 5000},
        {wmAutoDelay, 6000},  {wmAutoDelayOn, 1},   {wmAutoLength, 12000}, {wmAutoVolume, 20000},
    };
    for (const auto &[kind, value] : values)
        fade.SetValue(kind, value);
    // Member and key names differ here: UseTagFade is written as UseFileSettings, and UseAutoFade
    // as AutoFade.
    fade.UseTagFade = true;
    fade.DoNotUsePlugins = true;
    fade.DeviceIndex = 3;
    fade.DeleteFromPlayer = true;
    fade.DeleteFromDisk = true;
    fade.UseAutoFade = true;
    return fade;
}
// Numbers are thousandths written with a decimal comma and no trailing zeros: 2500 becomes "2,5",
// -1001 becomes "-1,001" and 80000 becomes "80". Some keys do not follow the kind: wmOutMix is
// "Mix" and wmAutoLength is "AFadeStart". The order matters, because the text is compared as a
// whole.
const char EveryKeyText[] =
    "Volume=80;InStart=1;InLength=2,5;InVolume=10;InMix=0,5;OutStart=4;OutLength=3;Mix=-1,001;"
    "OutVolume=20;StopLength=2;StopMix=0,25;StopVolume=5;AFadeDelay=6;AFadeDelayOn=0,001;"
    "AFadeStart=12;AFadeVolume=20;UseFileSettings=True;DoNotUsePlugins=True;DeviceIndex=3;"
    "DeleteFromPlayer=True;DeleteFromDisk=True;AutoFade=True";

// Flattens a list into tuples of position, value and kind, so that a whole envelope can be
// compared in one expectation, order included.
QList<std::tuple<TDurationMs, TDurationMs, TWaveMarkType>> Marks(const TWaveMarkList &List)
{
    QList<std::tuple<TDurationMs, TDurationMs, TWaveMarkType>> marks;
    for (int i = 0; i < List.Count(); ++i)
        marks.append({List.Items(i)->Position(), List.Items(i)->Value(), List.Items(i)->MarkType});
    return marks;
}

} // namespace

TEST(SimpleFade, ANewRecordHoldsTheDefaultsAndWritesNothing)
{
    TSimpleFade fade;
    EXPECT_EQ(V(fade, wmVolume), 100000);
    EXPECT_EQ(V(fade, wmAutoDelay), 5000);
    EXPECT_EQ(V(fade, wmAutoDelayOn), 0);
    EXPECT_EQ(V(fade, wmAutoLength), 10000);
    EXPECT_EQ(V(fade, wmAutoVolume), 15000);
    EXPECT_EQ(V(fade, wmInStart), 0);
    EXPECT_EQ(fade.ToString(), "");

    // Starting from a record in which all written keys differ from their defaults shows that Clear
    // resets the switches as well as the values.
    TSimpleFade edited = EveryKeyFade();
    edited.Clear();
    EXPECT_EQ(edited, fade);
    EXPECT_EQ(edited.ToString(), "");
}

TEST(SimpleFade, WritesOnlyWhatDiffersFromTheDefaults)
{
    // An entry is left out when it equals the default of its own key, not when it is 0. Volume
    // 100000 therefore gives no text, while volume 0 and automatic delay 0 must be written, or
    // reading back would restore 100000 and 5000.
    const struct
    {
        const char *Name;
        std::function<void(TSimpleFade &)> Edit;
        const char *Text;
    } cases[] = {
        {"fade-in and automatic fade",
         [](TSimpleFade &f) {
             f.SetValue(wmInLength, 2500);
             f.UseAutoFade = true;
         },
         "InLength=2,5;AutoFade=True"},
        {"volume in percent", [](TSimpleFade &f) { f.SetValue(wmVolume, 80000); }, "Volume=80"},
        {"end mix point", [](TSimpleFade &f) { f.SetValue(wmOutMix, 1500); }, "Mix=1,5"},
        {"volume back to full", [](TSimpleFade &f) { f.SetValue(wmVolume, 100000); }, ""},
        {"silent", [](TSimpleFade &f) { f.SetValue(wmVolume, 0); }, "Volume=0"},
        {"automatic delay 0", [](TSimpleFade &f) { f.SetValue(wmAutoDelay, 0); }, "AFadeDelay=0"},
        {"negative", [](TSimpleFade &f) { f.SetValue(wmInMix, -2000); }, "InMix=-2"},
        {"device only", [](TSimpleFade &f) { f.DeviceIndex = -1; }, "DeviceIndex=-1"},
        {"ends and stop start are never written",
         [](TSimpleFade &f) {
             // The slots are written directly because SetValue on an end changes the length
             // instead: with a start of 0, SetValue(wmInEnd, 1000) would store a length of 1000,
             // and "InLength=1" would appear in the text.
             f.FValues[std::size_t(wmInEnd)] = 1000;
             f.FValues[std::size_t(wmOutEnd)] = 1000;
             f.FValues[std::size_t(wmStopEnd)] = 1000;
             f.SetValue(wmStopStart, 1000);
             f.FValues[std::size_t(wmNone)] = 1000;
         },
         ""},
    };
    for (const auto &c : cases) {
        TSimpleFade fade;
        c.Edit(fade);
        EXPECT_EQ(fade.ToString(), c.Text) << c.Name;
    }
}

TEST(SimpleFade, EveryKeyOnceMakesTheGoldenTextAndReadsBackEqual)
{
    const TSimpleFade fade = EveryKeyFade();
    EXPECT_EQ(fade.ToString(), EveryKeyText);
    QStringList lines;
    // Write yields one list line per entry, where ToString joins the same entries with semicolons.
    fade.Write(lines);
    EXPECT_EQ(lines.size(), 22);

    TSimpleFade back;
    back.FromString(EveryKeyText);
    EXPECT_EQ(back, fade);

    // Reading over a record changes only the keys of the text.
    TSimpleFade over = EveryKeyFade();
    // FromString does not clear the record first. A caller who wants only what the text holds has
    // to start from a new or cleared record.
    over.FromString("Volume=50;AutoFade=False");
    EXPECT_EQ(V(over, wmVolume), 50000);
    EXPECT_FALSE(over.UseAutoFade);
    EXPECT_EQ(V(over, wmOutMix), -1001);
}

TEST(SimpleFade, ReadsAnyTextWithoutThrowing)
{
    // Volume is used for the empty and missing value because its default is 100000, so the
    // expected 0 proves that the key was read and not skipped. "Mix=1=2" is expected to give 0,
    // not 1. Names match in any case but not with a space before the equals sign, so "InStart = 1"
    // changes nothing. A decimal point works here as the comma does in the golden text.
    const struct
    {
        const char *Text;
        std::function<void(TSimpleFade &)> Expect; // applied to a new record
    } cases[] = {
        {"Volume=80", [](TSimpleFade &f) { f.SetValue(wmVolume, 80000); }},
        {"volume=80.5", [](TSimpleFade &f) { f.SetValue(wmVolume, 80500); }},
        {"InLength=abc", [](TSimpleFade &f) { f.SetValue(wmInLength, 0); }},
        {"Volume=", [](TSimpleFade &f) { f.SetValue(wmVolume, 0); }},
        {"Volume", [](TSimpleFade &f) { f.SetValue(wmVolume, 0); }},
        {"Mix=1=2", [](TSimpleFade &f) { f.SetValue(wmOutMix, 0); }},
        {"Foo=1;;InStart=1;", [](TSimpleFade &f) { f.SetValue(wmInStart, 1000); }},
        {"InStart = 1;OutMix=3;TrimStart=4;Intro=5", [](TSimpleFade &) {}},
        {"A=Volume=3", [](TSimpleFade &) {}},
        {"=;=;;;==;;", [](TSimpleFade &) {}},
        {"AutoFade=true;UseFileSettings=yes;DELETEFROMDISK=TRUE",
         [](TSimpleFade &f) {
             // Only "true", in any case, turns a switch on; "yes" leaves UseTagFade off.
             f.UseAutoFade = true;
             f.DeleteFromDisk = true;
         }},
        {"DeviceIndex=x", [](TSimpleFade &) {}},
        {"DeviceIndex=7", [](TSimpleFade &f) { f.DeviceIndex = 7; }},
        {"InStart=1E300", [](TSimpleFade &f) { f.SetValue(wmInStart, Unknown); }},
        {"InStart=-1E300",
         [](TSimpleFade &f) { f.SetValue(wmInStart, std::numeric_limits<TDurationMs>::min()); }},
        {"InStart=nan", [](TSimpleFade &) {}},
        // Ends and the stop start keep what they read in their own slots.
        {"InEnd=5;InStart=1",
         [](TSimpleFade &f) {
             // The raw slot has to be compared here, since GetValue(wmInEnd) would give start plus
             // length, 1000, and not the 5000 that was read.
             f.FValues[std::size_t(wmInEnd)] = 5000;
             f.SetValue(wmInStart, 1000);
         }},
        {"StopStart=3", [](TSimpleFade &f) { f.SetValue(wmStopStart, 3000); }},
    };
    for (const auto &c : cases) {
        // Comparing whole records also catches a key that changes a field other than its own.
        TSimpleFade fade, expected;
        EXPECT_NO_THROW(fade.FromString(c.Text)) << c.Text;
        c.Expect(expected);
        EXPECT_EQ(fade, expected) << c.Text;
    }

    TSimpleFade fade;
    // Read returns whether the key is known, not whether the value had a visible effect: "InEnd"
    // is accepted although the end read back is still 0 + 0.
    EXPECT_TRUE(fade.Read("InEnd", "1"));
    EXPECT_EQ(V(fade, wmInEnd), 0) << "the end is computed";
    EXPECT_TRUE(fade.Read("usefilesettings", "True"));
    EXPECT_TRUE(fade.UseTagFade);
    // The member name is no text key; only UseFileSettings reaches this switch.
    EXPECT_FALSE(fade.Read("UseTagFade", "True"));
    EXPECT_FALSE(fade.Read("TrimStart", "1"));
    EXPECT_FALSE(fade.Read("", "1"));
    EXPECT_FALSE(fade.Read("ID", "Default"));
}

TEST(SimpleFade, EndsAreStartPlusLengthAndOtherKindsAreNotHeld)
{
    // An end has no value of its own for callers. Setting it stores end minus start as the length,
    // and getting it adds the two again.
    const struct
    {
        TWaveMarkType End, Start, Length;
    } ends[] = {{wmInEnd, wmInStart, wmInLength},
                {wmOutEnd, wmOutStart, wmOutLength},
                {wmStopEnd, wmStopStart, wmStopLength}};
    for (const auto &e : ends) {
        TSimpleFade fade;
        // The start must be set before the end, because the length is worked out from the start
        // held at that moment: 9000 - 7000 = 2000, then 6000 - 7000 = -1000, then 10500 - 7000 =
        // 3500.
        fade.SetValue(e.Start, 7000);
        fade.SetValue(e.End, 9000);
        EXPECT_EQ(V(fade, e.Length), 2000);
        EXPECT_EQ(V(fade, e.End), 9000);
        fade.SetValue(e.End, 6000);
        EXPECT_EQ(V(fade, e.Length), -1000) << "no clamping";
        fade.SetValueSec(e.End, 10.5);
        EXPECT_EQ(V(fade, e.Length), 3500);
        EXPECT_DOUBLE_EQ(fade.GetValueSec(e.End), 10.5);
        // An end of an unknown start is unknown, never a wrapped number.
        fade.SetValue(e.Start, Unknown);
        EXPECT_EQ(V(fade, e.End), Unknown);
        fade.SetValue(e.Start, 10);
        fade.SetValue(e.Length, Unknown);
        EXPECT_EQ(V(fade, e.End), Unknown);
        // The lower limit holds as well: the smallest value plus -10 stays at the smallest value
        // instead of wrapping to a large positive one.
        fade.SetValue(e.Length, std::numeric_limits<TDurationMs>::min());
        fade.SetValue(e.Start, -10);
        EXPECT_EQ(V(fade, e.End), std::numeric_limits<TDurationMs>::min());
    }

    TSimpleFade fade;
    // Kinds the record does not hold are ignored by both setters and read as 0, so callers can
    // pass them without a check. The comparison with a new record below shows that nothing was
    // stored on the way.
    for (TWaveMarkType kind : {wmTrimStart, wmTrimEnd, wmIntro, wmOutro}) {
        fade.SetValue(kind, 5000);
        fade.SetValueSec(kind, 5);
        EXPECT_EQ(V(fade, kind), 0);
        EXPECT_EQ(fade.GetValueSec(kind), 0);
    }
    EXPECT_EQ(fade, TSimpleFade());
    // Contains needs just one held kind in the set, while IsValid fails as soon as one kind is not
    // held. wmNone does not make a set invalid.
    EXPECT_TRUE(TSimpleFade::Contains({wmTrimStart, wmInStart}));
    EXPECT_FALSE(TSimpleFade::Contains({wmIntro, wmOutro}));
    EXPECT_TRUE(TSimpleFade::IsValid({wmNone, wmInStart, wmAutoVolume}));
    EXPECT_FALSE(TSimpleFade::IsValid({wmInStart, wmTrimEnd}));
}

TEST(SimpleFade, AssignCopiesItsGroupOnly)
{
    const TSimpleFade source = EveryKeyFade();
    const struct
    {
        const char *Name;
        void (TSimpleFade::*Assign)(const TSimpleFade &);
        TWaveMarkTypes Copied;
    } cases[] = {
        {"in", &TSimpleFade::AssignIn, {wmInStart, wmInLength, wmInVolume, wmInMix}},
        {"out", &TSimpleFade::AssignOut, {wmOutStart, wmOutLength, wmOutMix, wmOutVolume}},
        {"stop", &TSimpleFade::AssignStop, {wmStopLength, wmStopMix, wmStopVolume}},
        {"out and stop",
         &TSimpleFade::AssignOutStop,
         {wmOutStart, wmOutLength, wmOutMix, wmOutVolume, wmStopLength, wmStopMix, wmStopVolume}},
    };
    for (const auto &c : cases) {
        TSimpleFade fade;
        // The source has 0 here, the same as a new record, so a copy would go unnoticed without
        // this marker. 42 must survive all four group copies, the stop group included.
        fade.SetValue(wmStopStart, 42);
        (fade.*c.Assign)(source);
        TSimpleFade::HeldTypes.ForEach([&](TWaveMarkType kind) {
            // Ends follow from start and length, so they change with a copied group without being
            // copied themselves.
            if (kind == wmInEnd || kind == wmOutEnd || kind == wmStopEnd)
                return;
            // A copied kind must match the source, the marker must stay 42, and the rest must
            // still hold the defaults.
            const TDurationMs expected = c.Copied.Contains(kind) ? V(source, kind)
                                         : kind == wmStopStart   ? 42
                                                                 : V(TSimpleFade(), kind);
            EXPECT_EQ(V(fade, kind), expected) << c.Name << " " << int(kind);
        });
        // The source has this switch on and device 3, so the values here show that group copies
        // leave the switches alone. Only Assign takes the whole record.
        EXPECT_FALSE(fade.UseAutoFade) << c.Name;
        EXPECT_EQ(fade.DeviceIndex, 0) << c.Name;
    }
    TSimpleFade whole;
    whole.Assign(source);
    EXPECT_EQ(whole, source);
}

TEST(SimpleFade, CheckClampsVolumesAndTimesButNotTheEndMixPoints)
{
    // Times are held between 0 and the duration, but a duration of 0 means no upper limit: 7000
    // stays 7000, while -3 still becomes 0. Volumes are held between 0 and 100000 whatever the
    // duration, so 50000 passes with a duration of 100. wmOutMix, wmStopMix and wmStopStart pass
    // unchanged, even when negative or beyond the duration.
    const struct
    {
        TWaveMarkType Kind;
        TDurationMs Value, Duration, Result;
    } cases[] = {
        {wmInStart, 7000, 5000, 5000},
        {wmInStart, 7000, 0, 7000},
        {wmInStart, 4999, 5000, 4999},
        {wmInStart, 5000, 5000, 5000},
        {wmInStart, -1, 5000, 0},
        {wmAutoLength, Unknown, 5000, 5000},
        {wmAutoLength, Unknown, 0, Unknown},
        {wmStopLength, -3, 0, 0},
        {wmAutoDelayOn, 9000, 8000, 8000},
        {wmOutMix, -100, 5000, -100},
        {wmOutMix, 9000, 5000, 9000},
        {wmStopStart, 9000, 5000, 9000},
        {wmStopStart, -9000, 5000, -9000},
        {wmStopMix, -20, 5000, -20},
        {wmStopMix, 9000, 5000, 9000},
        {wmVolume, 150000, 0, 100000},
        {wmInVolume, -5, 0, 0},
        {wmStopVolume, 100001, 5000, 100000},
        {wmAutoVolume, 50000, 100, 50000},
    };
    for (const auto &c : cases) {
        TSimpleFade fade;
        fade.SetValue(c.Kind, c.Value);
        fade.Check(c.Duration);
        EXPECT_EQ(V(fade, c.Kind), c.Result)
            << int(c.Kind) << " " << c.Value << " / " << c.Duration;
    }
}

TEST(SimpleFade, CrossMarksKeepTheFadeOutBetweenTheFadeInEndAndTheEnd)
{
    const struct
    {
        // The fade-in ends at 1000 + 2000 = 3000 and the track at 10000, so an earlier fade-out
        // start moves up to 3000 and a later one back to 10000. Both limits themselves are
        // allowed.
        TDurationMs OutStart, Result;
    } cases[] = {{1000, 3000}, {3000, 3000}, {5000, 5000}, {10000, 10000}, {12000, 10000}};
    for (const auto &c : cases) {
        TSimpleFade fade;
        fade.SetValue(wmInStart, 1000);
        fade.SetValue(wmInLength, 2000);
        fade.SetValue(wmOutStart, c.OutStart);
        fade.CheckCrossMarks(10000);
        EXPECT_EQ(V(fade, wmOutStart), c.Result) << c.OutStart;
    }
}

TEST(SimpleFade, AbsoluteFormRoundTrips)
{
    TSimpleFade fade = EveryKeyFade();
    fade.SetValue(wmOutStart, 5000);
    fade.SetValue(wmOutMix, 2000);
    fade.SetValue(wmAutoLength, 10000);
    fade.SetValue(wmStopMix, 500);
    fade.SetValue(wmStopLength, 3000);
    // The copy must be taken before the conversion, which changes the record in place.
    const TSimpleFade stored = fade;

    // Values counted from the end are subtracted from the duration: 60000 - 5000 = 55000 for the
    // fade-out start. The stop start is derived from the stop length, 60000 - 3000 = 57000, so the
    // stop fade ends exactly at the end of the track.
    fade.ToAbsolute(60000);
    EXPECT_EQ(V(fade, wmOutStart), 55000);
    EXPECT_EQ(V(fade, wmOutMix), 58000);
    EXPECT_EQ(V(fade, wmAutoLength), 50000);
    EXPECT_EQ(V(fade, wmStopStart), 57000);
    EXPECT_EQ(V(fade, wmStopEnd), 60000);
    EXPECT_EQ(V(fade, wmStopMix), 59500);
    EXPECT_EQ(V(fade, wmInStart), 1000) << "fade-in values count from the start in both forms";

    fade.FromAbsolute(60000);
    for (TWaveMarkType kind : {wmOutStart, wmOutMix, wmAutoLength, wmStopMix, wmStopLength})
        EXPECT_EQ(V(fade, kind), V(stored, kind)) << int(kind);
    EXPECT_EQ(V(fade, wmStopStart), 57000) << "keeps its absolute position";
    // FromAbsolute leaves the derived stop start behind, so it has to be reset before the whole
    // records can be equal.
    fade.SetValue(wmStopStart, 0);
    EXPECT_EQ(fade, stored);

    // FromAbsolute ends with the clamps of Check(0).
    TSimpleFade edited;
    edited.SetValue(wmInStart, -5);
    edited.SetValue(wmVolume, 120000);
    // 70000 lies beyond the 60000 track, so the stored distance from the end would be -10000.
    edited.SetValue(wmOutStart, 70000);
    edited.FromAbsolute(60000);
    EXPECT_EQ(V(edited, wmInStart), 0);
    EXPECT_EQ(V(edited, wmVolume), 100000);
    EXPECT_EQ(V(edited, wmOutStart), 0) << "past the end is clamped to 0";
}

TEST(SimpleFade, TheMissingDurationTravelsWithoutWrapping)
{
    TSimpleFade fade = EveryKeyFade();
    // Without a duration, positions counted from the end cannot be worked out and become unknown.
    // The stop mix point is the exception and keeps its stored 250.
    fade.ToAbsolute(Unknown);
    for (TWaveMarkType kind : {wmOutStart, wmOutMix, wmAutoLength, wmStopStart})
        EXPECT_EQ(V(fade, kind), Unknown) << int(kind);
    EXPECT_EQ(V(fade, wmOutEnd), Unknown);
    EXPECT_EQ(V(fade, wmStopEnd), Unknown);
    EXPECT_EQ(V(fade, wmStopMix), 250);

    TWaveMarkList envelope;
    fade.FadeToMarkList(envelope, Unknown);
    EXPECT_EQ(Marks(envelope), (QList<std::tuple<TDurationMs, TDurationMs, TWaveMarkType>>{
                                   {1000, 0, wmNone},
                                   {1000, 10000, wmInStart},
                                   {3500, 80000, wmInEnd},
                                   {Unknown, 80000, wmOutStart},
                                   {Unknown, 20000, wmOutEnd},
                                   {Unknown, 0, wmNone}}));
    // The fade-out starts at an unknown position, so even this position, too large for 32 bits,
    // still has the full volume of the fade.
    EXPECT_EQ(envelope.GetMarkValue(3600000000, 0), 80000);
    TWaveMarkList stop;
    fade.StopFadeToMarkList(stop, Unknown);
    // Index 2 is the wmStopEnd mark.
    EXPECT_EQ(stop.Items(2)->Position(), Unknown);
    EXPECT_EQ(fade.GetMixDurationMs(Unknown), Unknown);

    // With no duration to count back from, these positions become 0. That includes the stop start,
    // which a known duration leaves as it was.
    fade.FromAbsolute(Unknown);
    for (TWaveMarkType kind : {wmOutStart, wmOutMix, wmAutoLength, wmStopStart})
        EXPECT_EQ(V(fade, kind), 0) << int(kind);

    // A stored value that is itself the missing duration stays so.
    TSimpleFade read;
    read.FromString("OutStart=1E300;Mix=1E300;InStart=1E300");
    // Here the duration is known and the values are not. Plain subtraction would turn them into
    // ordinary-looking positions, so they have to stay unknown.
    read.ToAbsolute(60000);
    EXPECT_EQ(V(read, wmOutStart), Unknown);
    EXPECT_EQ(V(read, wmOutMix), Unknown);
    EXPECT_EQ(V(read, wmOutEnd), Unknown);
    EXPECT_EQ(V(read, wmInEnd), Unknown);
    EXPECT_EQ(read.GetMixDurationMs(60000), Unknown);
    TExtraMarks trim;
    trim.SetValue(wmTrimStart, 100);
    // The smallest value is the hardest trim to apply, since subtracting it from an unknown
    // position would overflow.
    trim.SetValue(wmTrimEnd, std::numeric_limits<TDurationMs>::min());
    read.ApplyTrimMarks(trim, true);
    EXPECT_EQ(V(read, wmInStart), Unknown);
    EXPECT_EQ(V(read, wmOutStart), Unknown);
    // Unlike the conversion with an unknown duration above, a known one keeps the unknown start
    // and does not turn it into 0.
    read.FromAbsolute(60000);
    EXPECT_EQ(V(read, wmOutStart), Unknown);
}

TEST(SimpleFade, MixDurationAndStopMixDelay)
{
    // The result is the duration minus both mix points, not below 0: 1000 - 400 - 700 gives 0 and
    // 10000 - 400 - 700 gives 8900. A negative mix point lengthens it: 10000 + 500 = 10500.
    const struct
    {
        TDurationMs Duration, InMix, OutMix, Mix;
    } mixes[] = {{1000, 400, 700, 0},
                 {1100, 400, 700, 0},
                 {10000, 400, 700, 8900},
                 {10000, -500, 0, 10500},
                 {0, 0, 0, 0}};
    for (const auto &c : mixes) {
        TSimpleFade fade;
        fade.SetValue(wmInMix, c.InMix);
        fade.SetValue(wmOutMix, c.OutMix);
        EXPECT_EQ(fade.GetMixDurationMs(c.Duration), c.Mix) << c.Duration;
    }
    TSimpleFade fade;
    fade.SetValue(wmStopLength, 3000);
    fade.SetValue(wmStopMix, 500);
    // The delay is stop length minus stop mix, 3000 - 500 = 2500. A mix point longer than the fade
    // gives 0, not -500.
    EXPECT_EQ(fade.GetStopMixDelayMs(), 2500);
    fade.SetValue(wmStopMix, 3500);
    EXPECT_EQ(fade.GetStopMixDelayMs(), 0);
}

TEST(SimpleFade, TrimMarksMoveTheFadeInside)
{
    TExtraMarks trim;
    trim.SetValue(wmTrimStart, 300);
    trim.SetValue(wmTrimEnd, 700);
    // The flag tells which form the record is in, and the record cannot tell by itself. Fade-in
    // values move by +300 in both forms. Fade-out values grow by 700 when they count from the end,
    // but shrink by 700 when they are absolute positions. Lengths do not move.
    for (bool absolute : {false, true}) {
        TSimpleFade fade;
        fade.SetValue(wmInStart, 1000);
        fade.SetValue(wmInMix, 2000);
        fade.SetValue(wmOutStart, 5000);
        fade.SetValue(wmOutMix, 6000);
        fade.SetValue(wmInLength, 111);
        fade.ApplyTrimMarks(trim, absolute);
        EXPECT_EQ(V(fade, wmInStart), 1300);
        EXPECT_EQ(V(fade, wmInMix), 2300);
        EXPECT_EQ(V(fade, wmOutStart), absolute ? 4300 : 5700);
        EXPECT_EQ(V(fade, wmOutMix), absolute ? 5300 : 6700);
        EXPECT_EQ(V(fade, wmInLength), 111);
    }
}

TEST(SimpleFade, EnvelopesFillTheirMarksAndLeaveTheRest)
{
    TSimpleFade fade = EveryKeyFade();
    // The envelopes take their positions from the absolute form: the fade-out runs from 60000 -
    // 4000 = 56000 to 59000, and the stop fade from 60000 - 2000 = 58000 to 60000.
    fade.ToAbsolute(60000);
    using TMarks = QList<std::tuple<TDurationMs, TDurationMs, TWaveMarkType>>;
    // Two marks at one position make a jump in volume: from 0 to 10000 at 1000, and from 20000 to
    // 0 at 59000.
    const TMarks fadeMarks{{1000, 0, wmNone},        {1000, 10000, wmInStart},
                           {3500, 80000, wmInEnd},   {56000, 80000, wmOutStart},
                           {59000, 20000, wmOutEnd}, {59000, 0, wmNone}};
    const TMarks stopMarks{{58000, 0, wmNone},
                           {58000, 80000, wmStopStart},
                           {60000, 5000, wmStopEnd},
                           {60000, 0, wmNone}};

    TWaveMarkList list;
    fade.FadeToMarkList(list, 60000);
    EXPECT_EQ(Marks(list), fadeMarks);

    // Marks beyond the envelope's own stay as they were.
    TWaveMarkList longer;
    // wmIntro belongs to neither envelope, so a mark that was overwritten can be told from one
    // left alone.
    for (int i = 0; i < 8; ++i)
        longer.Add(i, i, wmIntro);
    fade.FadeToMarkList(longer, 60000);
    EXPECT_EQ(Marks(longer).mid(0, 6), fadeMarks);
    EXPECT_EQ(Marks(longer).mid(6), (TMarks{{6, 6, wmIntro}, {7, 7, wmIntro}}));
    // The stop envelope has four marks and the list is not shortened, so marks 4 and 5 still come
    // from the fade written before. Callers who reuse a list have to expect such leftovers.
    fade.StopFadeToMarkList(longer, 60000);
    EXPECT_EQ(Marks(longer).mid(0, 4), stopMarks);
    EXPECT_EQ(Marks(longer).mid(4, 2), fadeMarks.mid(4, 2));

    // A zero duration silences every mark at position 0, keeping the kinds.
    fade.StopFadeToMarkList(longer, 0);
    EXPECT_EQ(longer.Count(), 8);
    EXPECT_EQ(Marks(longer)[2],
              (std::tuple<TDurationMs, TDurationMs, TWaveMarkType>{0, 0, wmStopEnd}));
    // The last mark lies beyond the four of the stop envelope and is silenced too. Its position
    // and value were 7.
    EXPECT_EQ(Marks(longer)[7],
              (std::tuple<TDurationMs, TDurationMs, TWaveMarkType>{0, 0, wmIntro}));
    TWaveMarkList none;
    // A zero duration only changes marks that exist; it adds none to an empty list.
    fade.FadeToMarkList(none, 0);
    EXPECT_EQ(none.Count(), 0);

    // A list that shows another's marks cannot grow marks of its own.
    TWaveMarkList view(false);
    EXPECT_THROW(fade.FadeToMarkList(view, 60000), EWaveMarkListError);
    view.CropMarks(list, 0, 60000);
    // With eight marks present, the stop envelope finds its four and need not add any, so the same
    // kind of list that threw above can now be filled. The check stops the test here if that
    // condition fails.
    ASSERT_EQ(view.Count(), 8);
    fade.StopFadeToMarkList(view, 60000);
    EXPECT_EQ(Marks(view).mid(0, 4), stopMarks);
}

TEST(SimpleFade, ReportVariables)
{
    const TSimpleFade fade = EveryKeyFade();
    QStringList fields;
    fade.ReportFields(fields, "Fade");
    // The order is part of the expectation: five switches, then an entry with an empty name, then
    // the values in kind order. Ends and the stop start are listed although the text leaves them
    // out, while UseAutoFade is not listed.
    EXPECT_EQ(fields, (QStringList{"Fade.DoNotUsePlugins", "Fade.DeleteFromPlayer",
                                   "Fade.DeleteFromDisk",  "Fade.UseTagFade",
                                   "Fade.DeviceIndex",     "Fade.",
                                   "Fade.Volume",          "Fade.InStart",
                                   "Fade.InLength",        "Fade.InEnd",
                                   "Fade.InVolume",        "Fade.InMix",
                                   "Fade.OutStart",        "Fade.OutLength",
                                   "Fade.OutEnd",          "Fade.Mix",
                                   "Fade.OutVolume",       "Fade.StopStart",
                                   "Fade.StopLength",      "Fade.StopEnd",
                                   "Fade.StopMix",         "Fade.StopVolume",
                                   "Fade.AFadeDelay",      "Fade.AFadeDelayOn",
                                   "Fade.AFadeStart",      "Fade.AFadeVolume"}));
    fields.clear();
    fade.ReportFields(fields, "");
    // An empty prefix also drops the dot, so the entry with the empty name becomes an empty
    // string.
    EXPECT_EQ(fields.at(5), "");

    // Report names use the member name UseTagFade, not the text key UseFileSettings, and match in
    // any case. Values come in seconds or percent: wmInEnd is (1000 + 2500) / 1000 = 3.5. Being
    // listed and being answered differ: "Fade." is listed but not answered, while "Fade.TrimStart"
    // is answered with 0 without being listed.
    const struct
    {
        const char *Name;
        bool Answered;
        QVariant Value;
    } cases[] = {
        {"Fade.UseTagFade", true, true},
        {"fade.usetagfade", true, true},
        {"Fade.DeleteFromDisk", true, true},
        {"Fade.DeviceIndex", true, 3},
        {"Fade.Mix", true, -1.001},
        {"Fade.InEnd", true, 3.5},
        {"Fade.AFadeVolume", true, 20.0},
        {"Fade.TrimStart", true, 0.0},
        {"Fade.UseFileSettings", false, {}},
        {"Fade.AutoFade", false, {}},
        {"Fade.", false, {}},
        {"Fade", false, {}},
        {"Other.Volume", false, {}},
        {"Volume", false, {}},
    };
    for (const auto &c : cases) {
        QVariant value;
        EXPECT_EQ(fade.ReportValue(c.Name, value, "Fade"), c.Answered) << c.Name;
        // The value is compared only for answered names; what an unanswered call leaves in it is
        // not fixed here.
        if (c.Answered) {
            EXPECT_EQ(value, c.Value) << c.Name;
        }
    }
}
