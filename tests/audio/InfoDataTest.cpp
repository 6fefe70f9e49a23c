/*
 * Pins down the parts of TInfoData that need no audio file: the key lines it writes and reads
 * back, the texts it shows, the type taken from a file name, the enumeration helpers and the
 * values it offers to reports. Records are built by hand, some of them through Mp3Info, and Keys
 * and ReadKeys carry them to text lines and back. Reading depends on the order of those lines,
 * because the type decides which later keys are accepted.
 */
#include "audio/Class_InfoData.h"

#include "framework/LanguageTestUtil.h"
#include "framework/Language_Functions.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using enum TInfoType;
using enum TChannelType;

namespace {

// A 3-minute 128 kbit/s joint-stereo MP3 as the header reader leaves it.
TInfoData Mp3Info()
{
    TInfoData Info;
    // The upper-case extension sets InfoType to infoMP3; the type is not assigned anywhere else in
    // this function.
    Info.SetFileName("/music/Song.MP3");
    Info.FileSize = 2883584;
    Info.Common.DurationSec = 180.0004;
    Info.Common.BitRate = 128;
    Info.Common.SampleRate = 44100;
    Info.Common.ChannelType = ctJointStereo;
    Info.MP3.Exists = true;
    Info.MP3.Version = "MPEG 1";
    Info.MP3.Layer = "Layer III";
    Info.MP3.Encoder = "LAME3.100";
    return Info;
}

QStringList Keys(const TInfoData &Info)
{
    QStringList SL;
    Info.Write(SL);
    return SL;
}

TInfoData ReadKeys(const QStringList &Lines)
{
    TInfoData Info;
    // Only the first '=' separates: section 0 is the key and everything from section 1 on is the
    // value, so a value may hold '=' itself. The lines go in as listed, so the type has to stand
    // before the fields that depend on it.
    for (const QString &Line : Lines)
        EXPECT_TRUE(Info.Read(Line.section('=', 0, 0), Line.section('=', 1))) << Line.toStdString();
    return Info;
}

} // namespace

// Write leaves out what is empty: a size of 0, an unknown channel type or a false VBR flag gives
// no line. The golden lists also fix the order of lines and the decimal comma, 12.3456 s becoming
// "12,346".
TEST(InfoData, WritesGoldenKeysAndReadsThemBack)
{
    struct TCase
    {
        const char *Name;
        TInfoData Info;
        QStringList Golden;
    } Cases[] = {
        {"MP3",
         Mp3Info(),
         {"Info_FileSize=2883584", "Info_Type=mp3", "Info_Duration=180",
          "Info_Channels=Joint Stereo", "Info_SampleRate=44100", "Info_Bitrate=128",
          "Info_Version=MPEG 1", "Info_Layer=Layer III", "Info_Encoder=LAME3.100"}},
        {"unknown type",
         [] {
             // The duration yields no line, because without a known type only the size is written.
             TInfoData Info;
             Info.FileSize = 12345;
             Info.Common.DurationSec = 3;
             return Info;
         }(),
         {"Info_FileSize=12345"}},
        {"Ogg",
         [] {
             TInfoData Info;
             Info.SetFileName("a.ogg");
             Info.Common.DurationSec = 12.3456;
             Info.Common.ChannelType = ctMono;
             Info.OGG.Exists = true;
             Info.OGG.Vendor = "Xiph.Org libVorbis I 20200704";
             return Info;
         }(),
         {"Info_Type=ogg", "Info_Duration=12,346", "Info_Channels=Mono",
          "Info_Vendor=Xiph.Org libVorbis I 20200704"}},
        {"VBR MP3",
         [] {
             TInfoData Info;
             Info.InfoType = infoMP3;
             Info.MP3.Exists = true;
             Info.MP3.VBR = true;
             return Info;
         }(),
         {"Info_Type=mp3", "Info_VBR=True"}},
    };
    for (TCase &Case : Cases) {
        EXPECT_EQ(Keys(Case.Info), Case.Golden) << Case.Name;
        TInfoData Expected = Case.Info;
        Expected.FFileName.clear();
        // Reading gives back the rounded value, 180 for 180.0004 and 12.346 for 12.3456, so the
        // expected record is rounded too before the exact comparison.
        TDoubleTypeHelper::RoundDigits(Expected.Common.DurationSec, 3);
        if (Expected.InfoType == infoUnknown)
            Expected.Common = TInfoCommon{};
        EXPECT_EQ(ReadKeys(Case.Golden), Expected) << Case.Name;
    }
}

TEST(InfoData, ReadingRefusesKeysBeforeTheType)
{
    TInfoData Info;
    // Duration and version are refused while the type is unknown, whereas the size is accepted
    // before it. Key names and the type's text match regardless of upper or lower case.
    EXPECT_FALSE(Info.Read("Info_Duration", "180"));
    EXPECT_FALSE(Info.Read("Info_Version", "MPEG 1"));
    EXPECT_TRUE(Info.Read("info_filesize", "77"));
    EXPECT_TRUE(Info.Read("INFO_TYPE", "MP3"));
    EXPECT_EQ(Info.InfoType, infoMP3);
    EXPECT_TRUE(Info.MP3.Exists);
    EXPECT_FALSE(Info.OGG.Exists);
    EXPECT_TRUE(Info.Read("Info_Duration", "180.5"));
    // The result tells whether the key belongs to the record, not whether its value made sense:
    // "lots" is accepted and stored as 0.
    EXPECT_TRUE(Info.Read("Info_Bitrate", "lots"));
    EXPECT_TRUE(Info.Read("Info_Channels", "dual channel"));
    EXPECT_FALSE(Info.Read("Info_Vendor", "x")) << "an Ogg key of an MP3 item";
    EXPECT_FALSE(Info.Read("Title", "x"));
    EXPECT_EQ(Info.FileSize, 77);
    EXPECT_DOUBLE_EQ(Info.Common.DurationSec, 180.5);
    EXPECT_EQ(Info.Common.BitRate, 0) << "a malformed number reads as 0";
    EXPECT_EQ(Info.Common.ChannelType, ctDualChannel);
    EXPECT_FALSE(Info.IsLoaded);

    TInfoData Unknown;
    // An unknown type text is accepted but leaves the type at infoUnknown, so the duration after
    // it is refused again.
    EXPECT_TRUE(Unknown.Read("Info_Type", "flac"));
    EXPECT_EQ(Unknown.InfoType, infoUnknown);
    EXPECT_FALSE(Unknown.Read("Info_Duration", "1"));
}

TEST(InfoData, DisplayTexts)
{
    // The VBR and CBR prefixes belong to MP3 alone, which is why WMA with the flag set shows a
    // bare "64 Kbit/s". A rate of 0 or an unknown type gives an empty text.
    struct TCase
    {
        TInfoType Type;
        bool VBR;
        qint32 BitRate;
        const char *Expected;
    } Cases[] = {
        {infoMP3, true, 192, "VBR 192 Kbit/s"}, {infoMP3, false, 128, "CBR 128 Kbit/s"},
        {infoWav, false, 1411, "1411 Kbit/s"},  {infoOGG, false, 96, "96 Kbit/s"},
        {infoWMA, true, 64, "64 Kbit/s"},       {infoMP3, true, 0, ""},
        {infoUnknown, false, 128, ""},
    };
    for (const TCase &Case : Cases) {
        TInfoData Info;
        Info.InfoType = Case.Type;
        Info.MP3.VBR = Case.VBR;
        Info.Common.BitRate = Case.BitRate;
        EXPECT_EQ(Info.GetBitRate(), Case.Expected) << Case.Expected;
    }

    const TInfoData Mp3 = Mp3Info();
    EXPECT_EQ(Mp3.GetSampleRate(), "44100 Hz");
    EXPECT_EQ(TInfoData().GetSampleRate(), "");
    EXPECT_EQ(Mp3.GetChannelsString(), "Joint Stereo");
    // Channel_JointStereo is the untranslated caption key, since this test loads no language;
    // GetChannelsString gives the fixed text of the key lines instead.
    EXPECT_EQ(Mp3.GetHint(), "/music/Song.MP3\r\n44100 Hz, Channel_JointStereo, CBR 128 Kbit/s\r\n"
                             "MPEG 1 Layer III (LAME3.100)");
    TInfoData Unknown;
    Unknown.SetFileName("/music/notes.txt");
    EXPECT_EQ(Unknown.GetHint(), "/music/notes.txt");
    EXPECT_DOUBLE_EQ(Mp3.GetTime() * 86400, 180.0004);
}

// Case does not matter, and just the suffix after the last dot of the file's own name counts:
// "f.mp3.bak" ends in bak, "mp3" has no dot, and the dot in "/x.mp3/track" belongs to a folder.
TEST(InfoData, TheFileNameSetsTheTypeOfKnownExtensions)
{
    struct TCase
    {
        const char *Name;
        TInfoType Expected;
    } Cases[] = {
        {"a.mp3", infoMP3},  {"B.OGG", infoOGG}, {"c.Wma", infoWMA},     {"d.wav", infoWav},
        {"e.flac", infoWav}, {"mp3", infoWav},   {"f.mp3.bak", infoWav}, {"/x.mp3/track", infoWav},
    };
    // Each name after a WAV: an unknown extension keeps the type it had.
    for (const TCase &Case : Cases) {
        TInfoData Info;
        Info.InfoType = infoWav;
        Info.SetFileName(Case.Name);
        EXPECT_EQ(Info.InfoType, Case.Expected) << Case.Name;
        EXPECT_EQ(Info.FileName(), Case.Name);
    }
}

TEST(InfoData, EnumerationTexts)
{
    TInfoType Type = infoWav;
    EXPECT_EQ(TInfoTypeHelper::FromString(Type, "WMA"), infoWMA);
    EXPECT_EQ(TInfoTypeHelper::FromString(Type, ""), infoUnknown);
    EXPECT_EQ(TInfoTypeHelper::ToString(infoUnknown), "");
    TChannelType Channel = ctMono;
    EXPECT_EQ(TChannelTypeHelper::FromString(Channel, "JOINT STEREO"), ctJointStereo);
    EXPECT_EQ(TChannelTypeHelper::FromString(Channel, "JointStereo"), ctUnknown);
    EXPECT_EQ(TChannelTypeHelper::FromString(Channel, ""), ctUnknown);
    EXPECT_EQ(TChannelTypeHelper::ToCaption(ctUnknown), "");

    // Both returns must have the same type for the lambda's return type to be deduced, hence
    // QStringLiteral. The marker text makes a missing exception show up as an ordinary mismatch.
    auto Text = [](const std::function<void()> &Call) {
        try {
            Call();
        } catch (const Exception &E) {
            return E.Message();
        }
        return QStringLiteral("(nothing raised)");
    };
    EXPECT_EQ(Text([] { TInfoTypeHelper::ToString(static_cast<TInfoType>(5)); }),
              "No ToString for TInfoType = 5");
    EXPECT_EQ(Text([] { TChannelTypeHelper::ToString(static_cast<TChannelType>(-1)); }),
              "No ToString for TChannelType = -1");
}

TEST(InfoData, ChannelCaptionsAreTranslated)
{
    QStringList English;
    // ENG has to come first: its captions are kept and the RUS pass is compared with them.
    for (const char *Locale : {"ENG", "RUS"}) {
        QTemporaryDir Data;
        langtest::TLanguageFolder::WriteChoice(Data.path(), Locale);
        TLanguageManager Manager;
        Manager.SetArguments({});
        Manager.InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                             "Tallyvox", Data.path(), nullptr);
        ASSERT_EQ(Manager.Locale(), Locale);
        QStringList Captions;
        for (TChannelType Type : {ctStereo, ctJointStereo, ctDualChannel, ctMono}) {
            const QString Caption = TChannelTypeHelper::ToCaption(Type);
            EXPECT_NE(Caption, TChannelTypeHelper::CaptionKey(Type)) << Locale;
            EXPECT_FALSE(Captions.contains(Caption)) << Caption.toStdString();
            Captions << Caption;
        }
        if (QLatin1String(Locale) == QLatin1String("ENG"))
            English = Captions;
        else
            EXPECT_NE(Captions, English);
    }
}

TEST(InfoData, ReportVariables)
{
    TInfoData Info = Mp3Info();
    Info.MP3.VBR = true;
    // Names match regardless of case, as filesizestr and mp3.vbr show. 2883584 bytes are 2.75 x
    // 1048576, shown as "2,75 MB".
    struct TCase
    {
        const char *Name;
        QVariant Value;
    } Cases[] = {
        {"FileSize", qint64(2883584)},
        {"filesizestr", "2,75 MB"},
        {"BitRate", 128},
        {"DurationSec", 180.0004},
        {"Channels", "Joint Stereo"},
        {"SampleRate", 44100},
        {"MP3.Exists", true},
        {"mp3.vbr", true},
        {"MP3.Version", "MPEG 1"},
        {"MP3.Layer", "Layer III"},
        {"MP3.Encoder", "LAME3.100"},
        {"OGG.Exists", false},
        {"OGG.Vendor", ""},
    };
    for (const TCase &Case : Cases) {
        QVariant Value;
        EXPECT_TRUE(Info.ReportValue(QStringLiteral("File.") + Case.Name, Value, "File"))
            << Case.Name;
        EXPECT_EQ(Value, Case.Value) << Case.Name;
    }
    QVariant Value;
    // A name is refused if its prefix differs from the one passed in, if the group has no such
    // field, or if the field is named without its group.
    EXPECT_FALSE(Info.ReportValue("Tag.BitRate", Value, "File"));
    EXPECT_FALSE(Info.ReportValue("File.MP3.Vendor", Value, "File"));
    EXPECT_FALSE(Info.ReportValue("File.Version", Value, "File"));

    QStringList Fields;
    Info.ReportFields(Fields, "File");
    EXPECT_EQ(Fields, (QStringList{"File.FileSize", "File.BitRate", "File.DurationSec",
                                   "File.Channels", "File.SampleRate", "File.MP3.Exists",
                                   "File.MP3.Version", "File.MP3.Layer", "File.MP3.VBR",
                                   "File.MP3.Encoder", "File.OGG.Exists", "File.OGG.Vendor"}));
}
