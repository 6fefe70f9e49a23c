/*
 * Checks how a fade is stored and read back in three forms: one line of text for audio tags,
 * key=value lines of a media item, and a presets file. A fade refers to a preset by its ID, and
 * the preset list is reached through process-wide hooks, which THooks installs for one test and
 * clears afterwards. Reading a key may only store the ID; ValidateFade or AssignFadeID then
 * fetches the preset. A personal fade keeps its own values and takes at most the preset's colours.
 * Lengths are milliseconds in memory and seconds in text.
 */
#include "audio/Class_Fade.h"

#include "common/TestUtil.h"
#include "framework/LanguageTestUtil.h"
#include "framework/Language_Functions.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using enum TWaveMarkType;

namespace {

// Installs a preset list (and optionally the other fade hooks) for one test
// and takes them away again.
class THooks
{
public:
    // The list is neither copied nor owned, so it must be declared before this guard and outlive
    // it. Null is allowed and stands for no preset list.
    explicit THooks(TFadeIDList *Presets)
    {
        FadeHooks::SetPresets([Presets] { return Presets; });
    }
    // A copy would clear the hooks in its own destructor while the first guard was still in use.
    THooks(const THooks &) = delete;
    THooks &operator=(const THooks &) = delete;
    ~THooks()
    {
        // All three hooks are cleared whichever were set, so a test may install colours or the
        // curve switch directly and leave the cleaning to this guard.
        FadeHooks::SetPresets({});
        FadeHooks::SetPersonalColors({});
        FadeHooks::SetReadWaveForm({});
    }
};

// The list takes ownership; the returned pointer is for further setup and is valid only while the
// preset stays in the list.
TFade *AddPreset(TFadeIDList &List, const QString &ID)
{
    auto Fade = std::make_unique<TFade>();
    Fade->SetID(ID);
    return List.Add(std::move(Fade), true, -1);
}

// A list holding "Jingle": a red preset with a fade-in of 2 s and a fade-out of 3 s.
void AddJingle(TFadeIDList &List)
{
    TFade *Jingle = AddPreset(List, QStringLiteral("Jingle"));
    Jingle->Color = clRed;
    Jingle->Simple.SetValue(wmInLength, 2000);
    Jingle->Simple.SetValue(wmOutLength, 3000);
}

// Version 1 writes the older FilePropType keys; 0 and 2 write the FadeID keys.
QStringList Lines(TFade &Fade, int Version = 0)
{
    QStringList SL;
    Fade.WriteVersion(SL, false, Version);
    return SL;
}

QStringList Ids(const TFadeIDList &List)
{
    QStringList Result;
    for (TFade *Item : List)
        Result << Item->ID();
    return Result;
}

// Returns a fixed text when nothing is raised, so a comparison fails with a readable message
// instead of an empty string.
QString ExceptionText(const std::function<void()> &Call)
{
    try {
        Call();
    } catch (const Exception &E) {
        return E.Message();
    }
    return QStringLiteral("(nothing raised)");
}

} // namespace

// --- fade text -------------------------------------------------------------------

TEST(FadeText, WritesTheIDTheExtraMarksAndTheValuesThatDifferFromTheDefaults)
{
    // The text has a fixed order: the ID unless it is the default, the extra marks, the changed
    // values, then the switches. Times are seconds with a decimal comma, so 1500 ms become 1,5 and
    // -1000 ms become -1.
    struct TCase
    {
        const char *Name;
        std::function<void(TFade &)> Setup;
        const char *Text;
    } Cases[] = {
        {"default fade of defaults", [](TFade &) {}, ""},
        {"personal Jingle",
         [](TFade &F) {
             F.SetID("Jingle");
             F.IsPersonal = true;
             F.Simple.SetValue(wmInLength, 1500);
             F.ExtraMarks.SetValue(wmIntro, 12000);
         },
         "FadeID=Jingle;Intro=12;InLength=1,5"},
        {"the default ID is left out, switches follow the values",
         [](TFade &F) {
             F.Simple.UseAutoFade = true;
             F.Simple.SetValue(wmOutMix, -1000);
         },
         "Mix=-1;AutoFade=True"},
        {"extra marks in their fixed order",
         [](TFade &F) {
             // The marks are set in reverse, which shows that the order comes from the writer and
             // not from the calls.
             for (auto [Kind, Value] :
                  {std::pair{wmTrimEnd, 4}, {wmTrimStart, 3}, {wmOutro, 2}, {wmIntro, 1}})
                 F.ExtraMarks.SetValue(Kind, Value * 1000);
         },
         "Intro=1;Outro=2;TrimStart=3;TrimEnd=4"},
        {"neither the colour nor the personal flag nor the curve",
         [](TFade &F) {
             F.SetID("Ad");
             F.Color = clRed;
             F.IsPersonal = true;
             F.AudioSamples.FromString("1,20,/wA=");
         },
         "FadeID=Ad"},
    };
    for (const TCase &Case : Cases) {
        TFade Fade;
        Case.Setup(Fade);
        EXPECT_EQ(Fade.ToTagString(), QString::fromUtf8(Case.Text)) << Case.Name;
    }
}

TEST(FadeText, ReadingTakesThePresetAtTheFadeIDItemAndEndsPersonal)
{
    TFadeIDList Presets;
    AddJingle(Presets);
    THooks Hooks(&Presets);
    // Items apply from left to right. In the first row FadeID brings in 2000 and 3000, then
    // InLength=1,5 replaces the 2000 with 1500. Keys match in any case, and both comma and point
    // are read as the decimal sign.
    struct TCase
    {
        const char *Text;
        const char *ID;
        TDurationMs InLength, OutLength, Intro;
        TColor Color;
    } Cases[] = {
        // Items after "FadeID" overwrite the preset's values, the rest stay the preset's.
        {"FadeID=Jingle;InLength=1,5", "Jingle", 1500, 3000, 0, clRed},
        // An item before "FadeID" is overwritten by the preset.
        {"InLength=1,5;FadeID=Jingle", "Jingle", 2000, 3000, 0, clRed},
        {"fadeid=Jingle", "Jingle", 2000, 3000, 0, clRed},
        // No "FadeID": the ID stays; empty items and unknown keys are skipped.
        {";;Foo=1;Intro=2.5;;InLength=1", "Default", 1000, 0, 2500, TFade::DefaultColor},
        // An ID no preset has keeps the values read.
        {"FadeID=Other;OutLength=4", "Other", 0, 4000, 0, TFade::DefaultColor},
        {"", "Default", 0, 0, 0, TFade::DefaultColor},
    };
    for (const TCase &Case : Cases) {
        TFade Fade;
        Fade.FromTagString(QString::fromUtf8(Case.Text));
        EXPECT_EQ(Fade.ID(), Case.ID) << Case.Text;
        EXPECT_EQ(Fade.Simple.GetValue(wmInLength), Case.InLength) << Case.Text;
        EXPECT_EQ(Fade.Simple.GetValue(wmOutLength), Case.OutLength) << Case.Text;
        EXPECT_EQ(Fade.ExtraMarks.GetValue(wmIntro), Case.Intro) << Case.Text;
        EXPECT_EQ(Fade.Color, Case.Color) << Case.Text;
        // The fade becomes personal in every case, even for the empty text, so that a later
        // validation does not replace the values just read.
        EXPECT_TRUE(Fade.IsPersonal) << Case.Text;
    }
}

TEST(FadeText, ReadsBackWhatItWrote)
{
    TFade Fade;
    // No preset list is installed, so this ID cannot bring in other values while the text is read.
    Fade.SetID("Morning show");
    Fade.IsPersonal = true;
    Fade.Simple.SetValue(wmInStart, 250);
    // 7001 ms need all three decimals of a second, so a rounded text would not read back equal.
    Fade.Simple.SetValue(wmOutStart, 7001);
    Fade.Simple.SetValue(wmStopVolume, 12345);
    Fade.Simple.DeviceIndex = 2;
    Fade.Simple.UseTagFade = true;
    Fade.ExtraMarks.SetValue(wmTrimEnd, 1500);
    Fade.ExtraMarks.SetValue(wmOutro, 61000);

    TFade Again;
    Again.FromTagString(Fade.ToTagString());
    EXPECT_EQ(Again.ID(), Fade.ID());
    EXPECT_EQ(Again.Simple, Fade.Simple);
    for (TWaveMarkType Kind : {wmIntro, wmOutro, wmTrimStart, wmTrimEnd})
        EXPECT_EQ(Again.ExtraMarks.GetValue(Kind), Fade.ExtraMarks.GetValue(Kind));
}

TEST(FadeText, AnIDWithASemicolonOrALineBreakIsRefused)
{
    for (const char *ID : {"Rock;Pop", "Rock\nPop", "Rock\r\nPop", ";"}) {
        EXPECT_FALSE(TFade::IsValidFadeID(QString::fromUtf8(ID))) << ID;
        EXPECT_THROW(TFade::CheckFadeID(QString::fromUtf8(ID)), EFadeIDError) << ID;
        TFade Fade;
        // SetID accepts any name. The refusal comes only when the tag text is written, where a
        // semicolon would split the name into two items.
        Fade.SetID(QString::fromUtf8(ID));
        EXPECT_THROW(Fade.ToTagString(), EFadeIDError) << ID;
    }
    for (const char *ID : {"Rock & Pop", "a=b", "Ретрансляционный", ""})
        EXPECT_NO_THROW(TFade::CheckFadeID(QString::fromUtf8(ID))) << ID;

    // Reading never refuses a stored ID: a presets file may hold one.
    TFade Stored;
    EXPECT_TRUE(Stored.Read("FadeID", "Rock;Pop"));
    EXPECT_EQ(Stored.ID(), "Rock;Pop");
}

TEST(FadeText, TheRefusalNamesTheFadeInTheUsersLanguage)
{
    QTemporaryDir Data;
    // The choice must be on disk before InitLanguage reads it from the same folder.
    langtest::TLanguageFolder::WriteChoice(Data.path(), "ENG");
    TLanguageManager Manager;
    Manager.SetArguments({});
    Manager.InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language", "Tallyvox",
                         Data.path(), nullptr);
    // The wording below depends on the language, so the test ends here if English was not loaded.
    ASSERT_EQ(Manager.Locale(), "ENG");
    EXPECT_EQ(ExceptionText([] { TFade::CheckFadeID("Rock;Pop"); }),
              "The fade name \"Rock;Pop\" holds \";\" or a line break, which the fade text of "
              "audio files cannot carry. Choose another name.");
    // A line break is shown as a blank, so the message stays one line.
    EXPECT_TRUE(ExceptionText([] { TFade::CheckFadeID("Rock\r\nPop"); }).contains("\"Rock  Pop\""));
    // With a language loaded the caption is translated; without one
    // CaptionAndColoursOfPersonalFades sees the key Fade_Default itself.
    EXPECT_EQ(TFade().GetCaption(), "Default");
}

// --- key=value lines of a media item ---------------------------------------------

TEST(FadeLines, AMediaItemWritesItsValuesAndPersonalOnlyWhenPersonal)
{
    // The extra marks and the colour belong to the media item and are written for any fade under
    // the newer keys. InLength is set in every case but written only for a personal fade, since
    // the others get it from their preset.
    struct TCase
    {
        bool Personal;
        int Version;
        const char *ID;
        QStringList Expected;
    } Cases[] = {
        {false, 0, "Jingle", {"FadeID=Jingle", "FadeColor=clRed", "Intro=2"}},
        {true,
         0,
         "Jingle",
         {"FadeID=Jingle", "FadeColor=clRed", "Personal=True", "InLength=1,5", "Intro=2"}},
        {false, 2, "", {"FadeID=Default", "FadeColor=clRed", "Intro=2"}},
        // The older keys carry neither the extra marks nor the curve.
        {false, 1, "Jingle", {"FilePropType=Jingle", "FilePropColor=clRed"}},
        {false, 1, "Default", {"FilePropType=", "FilePropColor=clRed"}},
        {true, 1, "Jingle", {"FilePropType=*", "FilePropColor=clRed", "InLength=1,5"}},
        // Named "*" so that it reads back personal with its own values.
        {true, 1, "Default", {"FilePropType=*", "FilePropColor=clRed", "InLength=1,5"}},
    };
    // In the old keys the type field carries either the name or the personal mark, so a personal
    // Jingle is written as a star and its name is lost.
    for (const TCase &Case : Cases) {
        TFade Fade;
        Fade.SetID(QString::fromUtf8(Case.ID));
        Fade.Color = clRed;
        Fade.IsPersonal = Case.Personal;
        Fade.Simple.SetValue(wmInLength, 1500);
        Fade.ExtraMarks.SetValue(wmIntro, 2000);
        EXPECT_EQ(Lines(Fade, Case.Version), Case.Expected)
            << Case.ID << " personal " << Case.Personal << " version " << Case.Version;
    }
}

TEST(FadeLines, ThePersonalDefaultFadeOfOldFilesReadsBackWithItsValues)
{
    TFadeIDList Presets;
    THooks Hooks(&Presets);
    TFade Fade;
    Fade.IsPersonal = true;
    Fade.Simple.SetValue(wmOutLength, 4500);
    TFade Again;
    // The value is everything after the first equals sign, so further ones in it would survive.
    for (const QString &Line : Lines(Fade, 1))
        Again.Read(Line.section('=', 0, 0), Line.section('=', 1));
    // The star brings in the default preset's values and the personal flag, then the OutLength
    // line sets 4500. Validation must leave that alone; for a fade that is not personal it would
    // put the preset's value back.
    Again.ValidateFade();
    EXPECT_TRUE(Again.IsDefault());
    EXPECT_TRUE(Again.IsPersonal);
    EXPECT_EQ(Again.Simple.GetValue(wmOutLength), 4500);
}

TEST(FadeLines, ReadingTheFadeKeys)
{
    TFadeIDList Presets;
    // The default preset gets a length of its own, so 3000 in a fade shows that the preset's
    // values were copied and 0 that they were not.
    Presets.DefaultFade()->Simple.SetValue(wmOutLength, 3000);
    AddJingle(Presets);
    THooks Hooks(&Presets);
    struct TCase
    {
        const char *Key, *Value;
        const char *ID;
        bool Personal;
        TDurationMs OutLength;
    } Cases[] = {
        // "*" is the default fade made personal; the empty name the default
        // preset; any other name stays unvalidated.
        {"FilePropType", "*", "Default", true, 3000},
        {"FilePropType", "", "Default", false, 3000},
        {"FADEID", "", "Default", false, 3000},
        {"FadeID", "Jingle", "Jingle", false, 0},
    };
    for (const TCase &Case : Cases) {
        TFade Fade;
        // The ID starts as a name no case uses, which proves that every row replaces it.
        Fade.SetID("Before");
        // A named preset is only remembered here, so Jingle still has 0 and gets its values from
        // ValidateFade. This differs from the tag text, where FadeID applies the preset at once.
        EXPECT_TRUE(Fade.Read(Case.Key, Case.Value));
        EXPECT_EQ(Fade.ID(), Case.ID) << Case.Key << "=" << Case.Value;
        EXPECT_EQ(Fade.IsPersonal, Case.Personal) << Case.Key << "=" << Case.Value;
        EXPECT_EQ(Fade.Simple.GetValue(wmOutLength), Case.OutLength)
            << Case.Key << "=" << Case.Value;
    }

    TFade Fade;
    EXPECT_TRUE(Fade.Read("personal", "True"));
    EXPECT_TRUE(Fade.Read("FilePropColor", "clLime"));
    EXPECT_TRUE(Fade.Read("Mix", "-2"));
    EXPECT_TRUE(Fade.Read("TrimStart", "0,5"));
    // False means that the key is not one of the fade's: the colour is read under FadeColor or
    // FilePropColor, never as plain Color.
    EXPECT_FALSE(Fade.Read("Color", "clRed"));
    EXPECT_FALSE(Fade.Read("Title", "x"));
    EXPECT_TRUE(Fade.IsPersonal);
    EXPECT_EQ(Fade.Color, clLime);
    EXPECT_EQ(Fade.Simple.GetValue(wmOutMix), -2000);
    EXPECT_EQ(Fade.ExtraMarks.GetValue(wmTrimStart), 500);
}

TEST(FadeLines, TheLevelCurveIsReadUnderItsExactKeyAndWrittenUncompressed)
{
    THooks Hooks(nullptr);
    TFade Fade;
    // The other keys match in any case; this one must be spelled exactly, and a miss leaves
    // HasWaveForm unset.
    EXPECT_FALSE(Fade.Read("waveform", "1,20,/wA="));
    EXPECT_FALSE(Fade.HasWaveForm);
    EXPECT_TRUE(Fade.Read("WaveForm", "Z,1,20,eJz7zwAAAgABAA=="));
    EXPECT_TRUE(Fade.HasWaveForm);
    // The count is asserted because the next line indexes the first sample.
    ASSERT_EQ(Fade.AudioSamples.Count(), 1);
    EXPECT_EQ(Fade.AudioSamples.Samples[0].Channel[0], 32640);
    EXPECT_EQ(Lines(Fade), (QStringList{"FadeID=Default", "WaveForm=1,20,/wA="}));

    // Media loads that do not want curves still learn that there was one.
    FadeHooks::SetReadWaveForm([] { return false; });
    TFade Skipped;
    EXPECT_TRUE(Skipped.Read("WaveForm", "1,20,/wA="));
    EXPECT_TRUE(Skipped.HasWaveForm);
    EXPECT_TRUE(Skipped.AudioSamples.IsEmpty());

    // A malformed curve stays empty and raises nothing.
    TFade Bad;
    // The switch is set back first; otherwise the curve would be skipped and an empty result would
    // say nothing about malformed text.
    FadeHooks::SetReadWaveForm({});
    // The return value tells that the key was recognised, not that its value could be used.
    EXPECT_TRUE(Bad.Read("WaveForm", "3,20,@@@"));
    EXPECT_TRUE(Bad.AudioSamples.IsEmpty());
}

TEST(FadeLines, APersonalFadeReadsBackEqual)
{
    TFade Fade;
    Fade.SetID("Jingle");
    // Without this flag the simple values would not be written, and the comparison below would
    // fail.
    Fade.IsPersonal = true;
    Fade.Color = 0x00123456;
    Fade.Simple.SetValue(wmStopLength, 2500);
    Fade.Simple.DoNotUsePlugins = true;
    Fade.ExtraMarks.SetValue(wmTrimStart, 120);
    Fade.AudioSamples.FromString("2,20,/wCAgA==");

    TFade Again;
    ASSERT_TRUE(Again.LoadFromString(Fade.ToString()));
    EXPECT_EQ(Again.ID(), "Jingle");
    EXPECT_TRUE(Again.IsPersonal);
    EXPECT_EQ(Again.Color, Fade.Color);
    EXPECT_EQ(Again.Simple, Fade.Simple);
    EXPECT_EQ(Again.ExtraMarks.GetValue(wmTrimStart), 120);
    EXPECT_EQ(Again.AudioSamples.Samples, Fade.AudioSamples.Samples);
}

// --- presets -------------------------------------------------------------------

TEST(FadeValidation, APersonalFadeTakesOnlyThePresetsColours)
{
    TFadeIDList Presets;
    AddJingle(Presets);
    TFade Fade;
    Fade.IsPersonal = true;
    Fade.Simple.SetValue(wmInLength, 500);
    // With no list installed the ID is stored, the values stay and the fade counts as not valid.
    Fade.AssignFadeID("Jingle");
    EXPECT_EQ(Fade.Simple.GetValue(wmInLength), 500) << "no preset list installed yet";
    EXPECT_FALSE(Fade.IsValidFade());

    THooks Hooks(&Presets);
    Fade.AssignFadeID("Jingle");
    EXPECT_TRUE(Fade.IsValidFade());
    EXPECT_EQ(Fade.Color, clRed);
    // The preset's 2000 is not taken over while the fade is personal, although its colour was.
    EXPECT_EQ(Fade.Simple.GetValue(wmInLength), 500);
    EXPECT_TRUE(Fade.IsPersonal);

    Fade.IsPersonal = false;
    // Once the flag is gone, validation copies the whole preset, so the fade's own 500 is replaced
    // by 2000.
    Fade.ValidateFade();
    EXPECT_EQ(Fade.Simple.GetValue(wmInLength), 2000);

    TFade Unknown;
    Unknown.Simple.SetValue(wmInLength, 700);
    Unknown.AssignFadeID("jingle");
    EXPECT_FALSE(Unknown.IsValidFade()) << "preset IDs match in exact case";
    EXPECT_EQ(Unknown.Simple.GetValue(wmInLength), 700);
}

TEST(FadeValidation, CaptionAndColoursOfPersonalFades)
{
    THooks Hooks(nullptr);
    TFade Fade;
    Fade.Color = clRed;
    Fade.ColorFont = clGreen;
    EXPECT_EQ(Fade.GetCaption(), "Fade_Default");
    Fade.IsPersonal = true;
    EXPECT_EQ(Fade.GetCaption(), "Fade_Default*");
    Fade.SetID("Jingle");
    EXPECT_EQ(Fade.GetCaption(), "Jingle*");
    // No settings yet: a personal fade shows its own colours.
    EXPECT_EQ(Fade.GetColor(), clRed);
    EXPECT_EQ(Fade.GetFontColor(), clGreen);

    // The configured colours replace both of the fade's own, but only while it is personal, as the
    // last lines of this test show.
    FadeHooks::SetPersonalColors([] { return FadeHooks::TPersonalColors{clYellow, clNavy}; });
    EXPECT_EQ(Fade.GetColor(), clYellow);
    EXPECT_EQ(Fade.GetFontColor(), clNavy);
    // clNone keeps the fade's colour; the font colour is taken as it is.
    FadeHooks::SetPersonalColors([] { return FadeHooks::TPersonalColors{clNone, clNone}; });
    EXPECT_EQ(Fade.GetColor(), clRed);
    EXPECT_EQ(Fade.GetFontColor(), clNone);
    Fade.IsPersonal = false;
    EXPECT_EQ(Fade.GetColor(), clRed);
    EXPECT_EQ(Fade.GetFontColor(), clGreen);
}

TEST(FadeValidation, TrimValuesComeFromACopyForPresetsOnly)
{
    TFade Fade;
    Fade.Simple.SetValue(wmInStart, 0);
    Fade.ExtraMarks.SetValue(wmTrimStart, 1000);
    // The trim mark at 1000 ms is worked into a copy, so asking for the value does not move the
    // stored start.
    const TDurationMs Trimmed = Fade.GetTrimValue(wmInStart);
    EXPECT_EQ(Fade.Simple.GetValue(wmInStart), 0) << "the fade itself is not changed";
    TSimpleFade Expected = Fade.Simple;
    Expected.ApplyTrimMarks(Fade.ExtraMarks, false);
    EXPECT_EQ(Trimmed, Expected.GetValue(wmInStart));
    // Guards the comparison above: without it, a trim that did nothing on both sides would also
    // pass.
    EXPECT_NE(Trimmed, 0);

    Fade.IsPersonal = true;
    // A personal fade is taken as the user set it, so neither the query nor ApplyTrimMarks shifts
    // its start.
    EXPECT_EQ(Fade.GetTrimValue(wmInStart), 0);
    Fade.ApplyTrimMarks();
    EXPECT_EQ(Fade.Simple.GetValue(wmInStart), 0);
    Fade.IsPersonal = false;
    Fade.ApplyTrimMarks();
    EXPECT_EQ(Fade.Simple.GetValue(wmInStart), Trimmed);
}

TEST(FadeValidation, CheckMendsAnEmptyColourAndTheValues)
{
    TFade Fade;
    Fade.Color = 0;
    Fade.Simple.SetValue(wmInStart, 90000);
    // Durations are passed as fractions of a day, so 60 seconds are 60/86400. The start at 90000
    // ms lies behind that end and is pulled back to 60000.
    Fade.Check(60.0 / 86400); // one minute
    EXPECT_EQ(Fade.Color, TFade::DefaultColor);
    EXPECT_EQ(Fade.Simple.GetValue(wmInStart), 60000);
    // The result is in days too; multiplying by 86400 turns it into seconds.
    EXPECT_DOUBLE_EQ(Fade.GetMixDuration(60.0 / 86400) * 86400, 60.0);
}

TEST(FadeReport, NamesAndValues)
{
    TFade Fade;
    Fade.SetID("Jingle");
    Fade.Color = clRed;
    Fade.IsPersonal = true;
    Fade.Simple.SetValue(wmInLength, 1500);
    Fade.ExtraMarks.SetValue(wmIntro, 12000);
    // Names are matched in any case after the given prefix. Times are reported in seconds, so 1500
    // ms become 1.5, and the web colour is written red first.
    struct TCase
    {
        const char *Name;
        QVariant Value;
    } Cases[] = {
        {"Fade.Name", "Jingle"},
        {"Fade.ColorWWW", "#FF0000"},
        {"fade.personal", true},
        {"Fade.Color", int(clRed)},
        {"Fade.PersonalStr", TBooleanTypeHelper::ToCaption(true)},
        {"Fade.InLength", 1.5},
        {"Fade.Intro", 12.0},
        {"Fade.UseTagFade", false},
        {"Fade.FadeID", "Jingle"},
    };
    for (const TCase &Case : Cases) {
        QVariant Value;
        EXPECT_TRUE(Fade.ReportValue(Case.Name, Value, "Fade")) << Case.Name;
        // Compared as text, so a number may arrive in another numeric type than the one in the
        // table.
        EXPECT_EQ(Value.toString(), Case.Value.toString()) << Case.Name;
    }
    QVariant Value;
    // Neither a foreign prefix nor an unknown name after the right prefix may be answered.
    EXPECT_FALSE(Fade.ReportValue("Tag.Name", Value, "Fade"));
    EXPECT_FALSE(Fade.ReportValue("Fade.Nothing", Value, "Fade"));

    QStringList Fields;
    Fade.ReportFields(Fields, "Fade");
    // Only the first six and the last four names are fixed here, so a value added in between does
    // not break the test.
    EXPECT_EQ(Fields.mid(0, 6),
              (QStringList{"Fade.Name", "Fade.Color", "Fade.ColorWWW", "Fade.Personal",
                           "Fade.PersonalStr", "Fade.DoNotUsePlugins"}));
    EXPECT_EQ(Fields.mid(Fields.size() - 4),
              (QStringList{"Fade.Intro", "Fade.Outro", "Fade.TrimStart", "Fade.TrimEnd"}));
}

// --- preset list ---------------------------------------------------------------

TEST(FadeIDList, ReadsSortsAndWritesThePresetsFile)
{
    // The golden text is compared byte for byte: a UTF-8 mark, the section line, CRLF line ends
    // and one empty line between presets but none after the last.
    struct TCase
    {
        const char *Fixture;
        QStringList Order;
        QByteArray Golden;
    } Cases[] = {
        {"fades/DefFades.ini",
         {"Default", "Ad", "Jingle"},
         "\xEF\xBB\xBF[Fades]\r\n"
         "FadeID=Default\r\nOutLength=3\r\nAutoFade=True\r\n\r\n"
         "FadeID=Ad\r\nFadeColor=$00C0FFC0\r\nInStart=0,25\r\nDeleteFromPlayer=True\r\nIntro="
         "2\r\n\r\n"
         "FadeID=Jingle\r\nFadeColor=clRed\r\nInLength=0,5\r\nOutLength=1,5\r\n"
         "UseFileSettings=True\r\n"},
        // The older keys, and no "Default": one is made, sorted first; the
        // others follow in ordinal order, capitals first.
        {"fades/DefFadesOld.ini",
         {"Default", "Ad", "Music", "bed"},
         "\xEF\xBB\xBF[Fades]\r\n"
         "FadeID=Default\r\n\r\n"
         "FadeID=Ad\r\nFadeColor=clYellow\r\nStopLength=0,5\r\n\r\n"
         "FadeID=Music\r\nFadeColor=clLime\r\nOutLength=2\r\n\r\n"
         "FadeID=bed\r\nInLength=1\r\n"},
    };
    for (const TCase &Case : Cases) {
        TFadeIDList List;
        ASSERT_TRUE(List.LoadFromFile(testutil::Fixture(Case.Fixture))) << Case.Fixture;
        EXPECT_EQ(Ids(List), Case.Order) << Case.Fixture;
        ASSERT_TRUE(List.DefaultFade());
        EXPECT_EQ(List.GetDefault(), List.DefaultFade());
        // Default leads whatever its place in the file; code that takes item 0 as the default
        // relies on this.
        EXPECT_EQ(List.Items(0), List.DefaultFade());

        QTemporaryDir Dir;
        const QString Path = Dir.filePath("DefFades.ini");
        List.SaveToFile(Path);
        EXPECT_EQ(testutil::ReadBytes(Path), Case.Golden) << Case.Fixture;
        // Writing marks the items for a while, and a mark left behind would change how they are
        // written later.
        for (TFade *Item : List)
            EXPECT_FALSE(Item->IsFade) << "only while the list is written";
    }
}

TEST(FadeIDList, ANewListHoldsTheBlueDefaultPreset)
{
    TFadeIDList List;
    ASSERT_EQ(List.Count(), 1);
    TFade *Default = List.DefaultFade();
    ASSERT_TRUE(Default);
    EXPECT_EQ(Default->ID(), "Default");
    EXPECT_EQ(Default->ColorFont, clBlue);
    EXPECT_EQ(Default->Color, TFade::DefaultColor);
    // The second argument decides about a missing name: true gives the default preset, false gives
    // null. Even the default is found only in its exact spelling.
    EXPECT_EQ(List.FindFade("Nothing", true), Default);
    EXPECT_EQ(List.FindFade("Nothing", false), nullptr);
    EXPECT_EQ(List.FindFade("default", false), nullptr);
    // A preset the user adds is named with the translated "Data_Fade".
    EXPECT_EQ(List.NewItem()->ID(), "Data_Fade");

    // A list created with false as its argument builds its default preset all the same.
    TFadeIDList Unowned(false);
    EXPECT_EQ(Unowned.DefaultFade()->ID(), "Default");
}

TEST(FadeIDList, TheRetransmissionPresetPrefersTheRussianName)
{
    // The Russian name wins wherever it stands in the list, then the English one in exact case.
    // With neither, the default preset is returned, so the result is not null in these cases.
    struct TCase
    {
        QStringList Presets;
        const char *Expected;
    } Cases[] = {
        {{"Retransmitting", "Ретрансляционный"}, "Ретрансляционный"},
        {{"Ретрансляционный", "Retransmitting"}, "Ретрансляционный"},
        {{"Retransmitting"}, "Retransmitting"},
        {{"retransmitting"}, "Default"},
        {{}, "Default"},
    };
    for (const TCase &Case : Cases) {
        TFadeIDList List;
        for (const QString &ID : Case.Presets)
            AddPreset(List, ID);
        EXPECT_EQ(List.FindRetransmitFade()->ID(), QString::fromUtf8(Case.Expected))
            << Case.Presets.join(',').toStdString();
    }
}

TEST(FadeIDList, FillFadeAndDeleteFromPlayer)
{
    TFadeIDList List;
    AddJingle(List);
    // One preset with the switch is enough to turn this answer to true.
    EXPECT_FALSE(List.AllowDeleteFromPlayer());
    List.FindFade("Jingle", false)->Simple.DeleteFromPlayer = true;
    EXPECT_TRUE(List.AllowDeleteFromPlayer());

    TFade Fade;
    Fade.SetID("Jingle");
    Fade.IsPersonal = true;
    // FillFade overwrites everything from the preset and clears the personal flag, unlike
    // AssignFadeID, which respects it. An unknown ID returns false.
    ASSERT_TRUE(List.FillFade(Fade));
    EXPECT_FALSE(Fade.IsPersonal);
    EXPECT_EQ(Fade.Color, clRed);
    EXPECT_EQ(Fade.Simple.GetValue(wmOutLength), 3000);
    Fade.SetID("Other");
    EXPECT_FALSE(List.FillFade(Fade));
}

TEST(FadeIDList, WritingTheListGivesPresetsTheirValuesButNoPersonalLine)
{
    TFadeIDList List;
    AddJingle(List);
    // The flag is set on purpose: written as part of a list, a preset shows its values and no
    // Personal line either way.
    List.FindFade("Jingle", false)->IsPersonal = true;
    EXPECT_EQ(List.ToString(), "[Fades]\r\nFadeID=Default\r\n\r\n"
                               "FadeID=Jingle\r\nFadeColor=clRed\r\nInLength=2\r\nOutLength=3\r\n");
    // The same non-personal preset written for a media item has no values.
    TFade *Jingle = List.FindFade("Jingle", false);
    Jingle->IsPersonal = false;
    // Outside the list only the reference and the colour remain, because the reader can fetch the
    // values by the ID.
    EXPECT_EQ(Lines(*Jingle), (QStringList{"FadeID=Jingle", "FadeColor=clRed"}));
}

TEST(FadeIDList, ADeletedDefaultPresetLeavesNoDanglingDefault)
{
    TFadeIDList List;
    AddJingle(List);
    List.Remove(QStringLiteral("Default"));
    // The cached pointer must be cleared together with the removed preset. GetDefault still
    // returns an item, so its callers need no null check here.
    EXPECT_EQ(List.DefaultFade(), nullptr);
    TFade *Default = List.GetDefault();
    ASSERT_TRUE(Default);
    EXPECT_EQ(List.IndexOf(Default), -1) << "the list's blank item, not a preset";
    EXPECT_EQ(List.FindFade("Nothing", true), Default);
    // Reading a text without "Default" brings it back.
    List.LoadFromStrings({"[Fades]", "FadeID=Jingle"});
    EXPECT_EQ(Ids(List), (QStringList{"Default", "Jingle"}));
}
