// The fade kept in a file's tags: fade texts, the older codes of ID3v2
// tags, and the marks of a Digiton sidecar.
#include "tags/Class_TagData.h"

#include "audio/Class_Fade.h"
#include "tags/TagFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using enum TTagValueType;
using enum TWaveMarkType;

void Mp3Tags(TTagData &Data, const QString &Copyright, const QString &Comment,
             const QString &FadeText = {})
{
    Data.CreateTags("a.mp3");
    Data.Tag_ID32->TagExists = true;
    Data.Tag_ID32->SetStrValue(tvCopyright, Copyright);
    Data.Tag_ID32->SetStrValue(tvComment, Comment);
    Data.Tag_ID32->SetStrValue(tvFade, FadeText);
}

// Each row is decoded into a new TTagData and compared mark by mark with an untouched TFade, so a
// code that is ignored must leave its mark at the default.
TEST(TagDataFade, OlderCodesOfAnID3v2Tag)
{
    const TFade Fresh;
    struct TCase
    {
        const char *Copyright;
        const char *Comment;
        bool HasFade;
        std::vector<std::pair<TWaveMarkType, TDurationMs>> Marks;
        // 1 expects UseAutoFade on, 0 expects it off.
        int AutoFade; // -1: as a new fade
    };
    const TCase Cases[] = {
        {"DATA TV1000 IS20 IT50",
         "",
         true,
         {{wmVolume, 100000}, {wmInStart, 2000}, {wmInMix, 2000}, {wmIntro, 5000}},
         -1},
        {"data tv1000 is20 it50", "", true, {}, -1},
        {"DATA TV500 OS30", "DATA", true, {}, -1},
        {"DATA TV500", "DATA OL20", true, {{wmOutLength, 2000}}, -1},
        {"DATA AS5 AV200 AD30 AO40 OT1234",
         "",
         true,
         {{wmAutoLength, 500},
          {wmAutoVolume, 20000},
          {wmAutoDelay, 3000},
          {wmAutoDelayOn, 4000},
          {wmOutro, 123400}},
         1},
        {"DATA AS0", "", true, {{wmAutoLength, 0}}, 0},
        {"DATA XX10 TVx T 1000 OV-5 SL7 SV8 SM9 OM3",
         "",
         true,
         {{wmOutVolume, -500},
          {wmStopLength, 700},
          {wmStopVolume, 800},
          {wmStopMix, 900},
          {wmOutMix, 300}},
         -1},
        {"Copyright 2001", "Nice song", false, {}, -1},
        {"", "DATAIS10", true, {}, -1},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(std::string(Case.Copyright) + " / " + Case.Comment);
        TTagData Data;
        Mp3Tags(Data, Case.Copyright, Case.Comment);
        Data.DecodeFade();
        EXPECT_EQ(Data.HasFade, Case.HasFade);
        if (!Case.HasFade)
            continue;
        const TFade &Fade = Data.Fade();
        // Walks the whole enum, not just the listed marks, so a code that spills into another mark
        // fails too.
        for (int I = 0; I < WaveMarkTypeCount; ++I) {
            const auto Mark = TWaveMarkType(I);
            // Intro and outro live in ExtraMarks; the other compared marks are read from Simple.
            // The default holds unless the row lists the mark.
            TDurationMs Expected = Mark == wmIntro || Mark == wmOutro
                                       ? Fresh.ExtraMarks.GetValue(Mark)
                                       : Fresh.Simple.GetValue(Mark);
            for (const auto &[Set, Value] : Case.Marks)
                if (Set == Mark)
                    Expected = Value;
            const TDurationMs Actual = Mark == wmIntro || Mark == wmOutro
                                           ? Fade.ExtraMarks.GetValue(Mark)
                                           : Fade.Simple.GetValue(Mark);
            // These six are not compared, so rows need not list them.
            if (Mark == wmInEnd || Mark == wmOutEnd || Mark == wmStopEnd || Mark == wmStopStart ||
                Mark == wmTrimStart || Mark == wmTrimEnd)
                continue;
            EXPECT_EQ(Actual, Expected) << TWaveMarkTypeHelper::ToString(Mark).toStdString();
        }
        EXPECT_EQ(Fade.Simple.UseAutoFade,
                  Case.AutoFade < 0 ? Fresh.Simple.UseAutoFade : Case.AutoFade == 1);
    }
}

// The text says 9 s and the code IT50 says 5 s, so the decoded intro shows which source won.
TEST(TagDataFade, OlderCodesWinOverOtherFormatsButNotOverTheirOwnFadeText)
{
    TFade Intro9;
    Intro9.ExtraMarks.SetIntroSec(9);
    const QString Text9 = Intro9.ToTagString();

    // The code sits in ID3v2 and the text in APE: the code wins with 5000.
    TTagData Legacy;
    Mp3Tags(Legacy, "DATA IT50", "");
    Legacy.Tag_APE->TagExists = true;
    Legacy.Tag_APE->SetStrValue(tvFade, Text9);
    Legacy.DecodeFade();
    EXPECT_TRUE(Legacy.HasFade);
    EXPECT_EQ(Legacy.Fade().ExtraMarks.GetValue(wmIntro), 5000);

    // Both sit in the same ID3v2 tag: the text wins with 9000.
    TTagData Own;
    Mp3Tags(Own, "DATA IT50", "", Text9);
    Own.DecodeFade();
    EXPECT_TRUE(Own.HasFade);
    EXPECT_EQ(Own.Fade().ExtraMarks.GetValue(wmIntro), 9000);

    TTagData Flac;
    Flac.CreateTags("a.flac");
    Flac.Tag_Flac->SetStrValue(tvFade, Text9);
    Flac.DecodeFade();
    EXPECT_TRUE(Flac.HasFade);
    EXPECT_EQ(Flac.Fade().ExtraMarks.GetValue(wmIntro), 9000);
}

TEST(TagDataFade, ApplyAndClear)
{
    TTagData Data;
    Data.CreateTags("a.mp3");
    // Edits the fade in place; ApplyFade then writes it to the tags as text.
    Data.Fade().ExtraMarks.SetIntroSec(1.5);
    Data.ApplyFade();
    const QString Text = Data.Fade().ToTagString();
    // Without this, empty text would let the tag comparisons below pass with nothing written.
    ASSERT_FALSE(Text.isEmpty());
    EXPECT_TRUE(Data.HasFade);
    for (TTag *Tag : {Data.Tag_ID32, Data.Tag_APE, Data.Tag_Digiton}) {
        EXPECT_EQ(Tag->GetStrValue(tvFade), Text) << Tag->ClassName().toStdString();
        EXPECT_TRUE(Tag->TagExists) << Tag->ClassName().toStdString();
    }
    EXPECT_FALSE(Data.Tag_ID31->TagExists) << "ID3v1 carries no fade";
    EXPECT_EQ(Data.GetStateIndex(), 2);
    QVariant Value;
    EXPECT_TRUE(Data.ReportValue("Tag.Fade", Value, "Tag"));
    EXPECT_EQ(Value, Text);

    // Copied before ClearFade, while Data still holds the fade.
    TTagData Copy;
    Copy.Assign(Data);
    EXPECT_TRUE(Copy.HasFade);
    EXPECT_EQ(Copy.Fade().ToTagString(), Text);

    Data.ClearFade();
    EXPECT_FALSE(Data.HasFade);
    EXPECT_EQ(Data.GetStrValue(tvFade), "");
    // The index drops from 2 to 1, not to 0, once the fade is gone.
    EXPECT_EQ(Data.GetStateIndex(), 1);
}

TEST(TagDataFade, DigitonSidecarMarks)
{
    QTemporaryDir Dir;
    const QString Mp3 = Dir.filePath("d.mp3");
    testutil::WriteBytes(Mp3, tagfiles::MpegAudio());
    TFade Expected;
    Expected.ExtraMarks.SetIntroSec(1.5);
    // msOutro counts back from the end: 180000 - 5000 = 175000 ms, hence 175 s.
    Expected.ExtraMarks.SetOutroSec(175);
    struct TCase
    {
        QByteArray Sidecar;
        QString FadeText;
    };
    const TCase Cases[] = {
        {"[Audio]\r\nTitle=D\r\nmsIntro=1500\r\nmsDuration=180000\r\nmsOutro=5000\r\n",
         Expected.ToTagString()},
        {"[Audio]\r\nTitle=D\r\n", TFade().ToTagString()},
    };
    for (const TCase &Case : Cases) {
        // The sidecar is named after the full audio file name, d.mp3_dig. Each case overwrites it,
        // while the audio stays the same.
        testutil::WriteBytes(Mp3 + "_dig", Case.Sidecar);
        TTagData Data;
        Data.LoadFromFile(Mp3, true);
        ASSERT_TRUE(Data.Tag_Digiton->TagExists);
        EXPECT_EQ(Data.Tag_Digiton->GetStrValue(tvFade), Case.FadeText);
        EXPECT_EQ(Data.HasFade, !Case.FadeText.isEmpty());
    }
}

} // namespace
