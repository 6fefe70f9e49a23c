// The media property page's rules without a window: what the controls show,
// how they go back into the item, reading the file again, the tag buttons'
// writes and what the dialog hands back to its caller.
#include "app/Frame_MediaProperty.h"

#include "MediaPropertyFiles.h"
#include "SettingsWindowFixture.h"
#include "common/TestUtil.h"
#include "tags/ID3v2Tag.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

// Tests the functions behind the media property page on plain items, without any widgets. An item
// is turned into texts and fields, the fields are gathered back into it, its file is read or
// refreshed, tags are saved or cleared, and a dialog's result is applied to the caller's item. The
// play mode settings in Own steer the reading and the file-time rule, so a test sets them before
// the call. Separate tag programs change or list the tags on disk, so the code's own reader is not
// the only witness.
class MediaProperty : public apptest::TSettingsWindowTest
{
protected:
    // Returns a pointer, so TMedia itself is not copied or moved. A test that binds a reference to
    // the item must keep the pointer in a variable, or the item dies at the end of the statement.
    static std::unique_ptr<TMedia> ItemOf(const QString &FileName)
    {
        auto Media = std::make_unique<TMedia>();
        Media->SetFileName(FileName);
        return Media;
    }
};

// A file time well in the past, so that a write within the same second shows.
const QDateTime OldTime = QDateTime(QDate(2020, 3, 4), QTime(5, 6, 7), Qt::UTC);

void SetModified(const QString &File, const QDateTime &Time)
{
    QFile Handle(File);
    // An ASSERT in a helper leaves only the helper: the failure is recorded, but the calling test
    // goes on.
    ASSERT_TRUE(Handle.open(QIODevice::ReadWrite));
    ASSERT_TRUE(Handle.setFileTime(Time, QFileDevice::FileModificationTime));
}

QDateTime Modified(const QString &File)
{
    // QFileInfo caches what it has read, so each call makes a new one to get the time as it is
    // now.
    return QFileInfo(File).fileTime(QFileDevice::FileModificationTime).toUTC();
}

TEST_F(MediaProperty, TechnicalInformationTexts)
{
    TInfoData Empty;
    EXPECT_EQ(MediaPropertyInfoTexts(Empty), TMediaPropertyInfoTexts{QStringLiteral("0")})
        << "an unknown kind shows the size alone";

    TInfoData Mp3;
    Mp3.InfoType = TInfoType::infoMP3;
    Mp3.FileSize = 1234567;
    Mp3.Common.DurationSec = 3723.25;
    Mp3.Common.ChannelType = TChannelType::ctJointStereo;
    Mp3.Common.SampleRate = 44100;
    Mp3.Common.BitRate = 128;
    Mp3.MP3.Version = QStringLiteral("MPEG 1");
    Mp3.MP3.Layer = QStringLiteral("Layer III");
    Mp3.MP3.Encoder = QStringLiteral("LAME3.100");
    const TMediaPropertyInfoTexts Texts = MediaPropertyInfoTexts(Mp3);
    // The separator comes from the user's format settings and may be null, in which case the
    // digits run together: 1234567 instead of 1,234,567.
    const QChar Group = UserFormatSettings().ThousandSeparator;
    EXPECT_EQ(Texts.FileSize, Group.isNull() ? QStringLiteral("1234567")
                                             : "1" + QString(Group) + "234" + Group + "567");
    // 3723.25 seconds are 3600 + 120 + 3.25, hence 01:02:03.250. The colons are swapped for the
    // user's own time separator.
    EXPECT_EQ(Texts.Duration,
              QStringLiteral("01:02:03.250").replace(u':', UserFormatSettings().TimeSeparator));
    EXPECT_EQ(Texts.Channel, QStringLiteral("Channel_JointStereo"));
    EXPECT_EQ(Texts.SampleRate, QStringLiteral("44100 Hz"));
    EXPECT_EQ(Texts.BitRate, QStringLiteral("CBR 128 Kbit/s"));
    EXPECT_EQ(Texts.MP3Type, QStringLiteral("MPEG 1 Layer III"));
    EXPECT_EQ(Texts.MP3Encoder, QStringLiteral("LAME3.100"));

    // The copy keeps its MP3 version, layer and encoder, so the blank texts below show that the
    // kind decides what is shown, not whether data is there. The CBR prefix disappears for the
    // same reason.
    TInfoData Wav = Mp3;
    Wav.InfoType = TInfoType::infoWav;
    const TMediaPropertyInfoTexts WavTexts = MediaPropertyInfoTexts(Wav);
    EXPECT_TRUE(WavTexts.MP3Type.isEmpty());
    EXPECT_TRUE(WavTexts.MP3Encoder.isEmpty());
    EXPECT_EQ(WavTexts.BitRate, QStringLiteral("128 Kbit/s"));
}

TEST_F(MediaProperty, FieldsGoBackIntoTheItem)
{
    TMedia Media;
    Media.SetFileName(QStringLiteral("/music/a.mp3"));
    Media.BasoranID = 0;
    Media.Mark = TMediaMark::fmStopBreak;
    Media.Info.Artist = QStringLiteral("A");
    TMediaPropertyFields Fields = MediaPropertyFields(Media);
    EXPECT_TRUE(Fields.DBID.isEmpty()) << "no media-database row";
    EXPECT_EQ(Fields.MarkIndex, 5);
    Media.BasoranID = 42;
    // This asks for new fields; the Fields taken earlier keep their blank ID until it is
    // overwritten below.
    EXPECT_EQ(MediaPropertyFields(Media).DBID, QStringLiteral("42"));

    Fields.FileName = QStringLiteral("/music/b.ogg");
    Fields.TextFileName = QStringLiteral("/music/b.txt");
    Fields.Title = QStringLiteral("Typed title");
    Fields.FixedDuration = true;
    Fields.CDLabel = QStringLiteral("CD 7");
    // The duration is a fraction of a day: 90 seconds out of 86400, which must come back as 90000
    // ms.
    Fields.Duration = 90.0 / 86400;
    Fields.Info.Partition = QStringLiteral("Jazz");
    Fields.MarkIndex = static_cast<int>(TMediaMark::fmLock);
    // A different ID is put into the fields on purpose; gathering has to ignore it and leave the
    // item's 42 alone.
    Fields.DBID = QStringLiteral("999");
    GatherMediaPropertyFields(Media, Fields);
    EXPECT_EQ(Media.FileName(), Fields.FileName);
    // The technical data carries a file name of its own, which has to change together with the
    // item's.
    EXPECT_EQ(Media.InfoData.FileName(), Fields.FileName);
    EXPECT_EQ(Media.TextFileName, Fields.TextFileName);
    EXPECT_EQ(Media.Title(), Fields.Title);
    EXPECT_TRUE(Media.FixedDuration);
    EXPECT_EQ(Media.CDLabel, Fields.CDLabel);
    EXPECT_EQ(Media.GetDurationMs(), 90000);
    EXPECT_EQ(Media.Info, Fields.Info);
    EXPECT_EQ(Media.Mark, TMediaMark::fmLock);
    EXPECT_EQ(Media.BasoranID, 42) << "the database ID is not edited";

    // A combo box with nothing selected reports -1, and 7 is one past the last of the seven marks.
    // Both give fmNone instead of being cast to a mark that does not exist.
    for (const int Outside : {-1, 7}) {
        Fields.MarkIndex = Outside;
        GatherMediaPropertyFields(Media, Fields);
        EXPECT_EQ(Media.Mark, TMediaMark::fmNone) << Outside;
    }
}

TEST_F(MediaProperty, ReadingAgainUsesThePlayModeAndNeverTheMediaDatabase)
{
    Own->Mode_MediaPlay.Basoran_Mini = true;
    Own->Mode_MediaPlay.Basoran_Title = true;
    // Makes sure the settings do ask for database information, since otherwise zero lookups would
    // prove nothing.
    ASSERT_TRUE(Own->Mode_MediaPlay.UseBasoranInfo());
    int Lookups = 0;
    // Counts the call and reports a hit in one expression, because the raised counter is above
    // zero each time.
    MediaHooks::SetBasoranMedia([&Lookups](const QString &, TMedia &) { return ++Lookups > 0; });

    const auto MediaPtr = ItemOf(mediaproptest::TaggedMp3());
    TMedia &Media = *MediaPtr;
    Media.SetTitle(QStringLiteral("Kept title"));
    EXPECT_TRUE(MediaPropertyReadInfo(Media));
    // The hook refers to the local counter, so it is removed before that variable goes out of
    // scope.
    MediaHooks::SetBasoranMedia({});
    EXPECT_EQ(Lookups, 0);
    EXPECT_EQ(Media.InfoData.InfoType, TInfoType::infoMP3);
    EXPECT_NEAR(Media.GetDurationMs(), 2000, 60);
    EXPECT_EQ(Media.TagData.GetStrValue(TTagValueType::tvTitle), QStringLiteral("Evening Song"));
    EXPECT_EQ(Media.Info.Artist, QStringLiteral("The Band"));
    EXPECT_EQ(Media.Title(), QStringLiteral("Kept title")) << "the title is not forced";

    // Without reading tags in the play mode the tags stay unread.
    Own->Mode_MediaPlay.Info_ReadTag = false;
    // A second item is needed because the first already holds its tags. Reading still succeeds
    // here; only the tag values stay empty.
    const auto UntaggedPtr = ItemOf(mediaproptest::TaggedMp3());
    TMedia &Untagged = *UntaggedPtr;
    EXPECT_TRUE(MediaPropertyReadInfo(Untagged));
    EXPECT_TRUE(Untagged.TagData.GetStrValue(TTagValueType::tvTitle).isEmpty());
}

TEST_F(MediaProperty, RefreshingFromTheFileReadsEverythingAndRebuildsTheTitle)
{
    const QString File = mediaproptest::TaggedMp3();
    const auto MediaPtr = ItemOf(File);
    TMedia &Media = *MediaPtr;
    Media.SetTitle(QStringLiteral("Old title"));
    Media.Info.Artist = QStringLiteral("Old artist");
    Media.Info.Partition = QStringLiteral("Kept partition");
    // Loads both parts once, so that the item already holds data for this very file name when the
    // refresh comes.
    Media.InfoData.LoadFromFile(File);
    Media.TagData.LoadFromFile(File, false);
    // The file changes behind the item's back: a plain load would skip it.
    audiotest::Run("id3v2", {"-t", "Morning Song", File});

    ASSERT_TRUE(MediaPropertyRefreshFromFile(Media));
    EXPECT_EQ(Media.TagData.GetStrValue(TTagValueType::tvTitle), QStringLiteral("Morning Song"));
    EXPECT_EQ(Media.Info.Song, QStringLiteral("Morning Song"));
    EXPECT_EQ(Media.Info.Artist, QStringLiteral("The Band"));
    // The artist is replaced from the tag, but the partition stays as it was.
    EXPECT_EQ(Media.Info.Partition, QStringLiteral("Kept partition"));
    EXPECT_EQ(Media.Title(), QStringLiteral("The Band - Morning Song"));
    EXPECT_EQ(Media.InfoData.InfoType, TInfoType::infoMP3);
    // Compared with the size on disk now, after the outside program has written to the file.
    EXPECT_EQ(Media.InfoData.FileSize, QFileInfo(File).size());
}

TEST_F(MediaProperty, AMissingFileReadsNothingAndKeepsTheStoredValues)
{
    const auto MediaPtr = ItemOf(Folder.filePath("gone.mp3"));
    TMedia &Media = *MediaPtr;
    Media.SetDurationMs(61000);
    Media.SetTitle(QStringLiteral("Stored"));
    Media.Info.Artist = QStringLiteral("Stored artist");
    // The kind, bit rate and tag are filled although no file exists, so that a failed read which
    // reset them would be noticed.
    Media.InfoData.InfoType = TInfoType::infoMP3;
    Media.InfoData.Common.BitRate = 192;
    Media.TagData.CreateTags(Media.FileName());
    Media.TagData.SetStrValue(TTagValueType::tvTitle, QStringLiteral("Stored tag"));
    // Comparing the item's whole written form before and after catches a change in any value that
    // Write puts out, without naming each one.
    const QStringList Before = [&] {
        QStringList SL;
        Media.Write(SL, false);
        return SL;
    }();

    EXPECT_FALSE(MediaPropertyReadInfo(Media));
    EXPECT_FALSE(MediaPropertyRefreshFromFile(Media));
    QStringList After;
    Media.Write(After, false);
    EXPECT_EQ(After, Before);
    // Saving tags for a missing file is a silent no-op: it must not throw, and it must not create
    // the file.
    EXPECT_NO_THROW(MediaPropertySaveTags(Media));
    EXPECT_FALSE(QFileInfo::exists(Media.FileName()));
}

TEST_F(MediaProperty, TagWritesKeepTheFileTimeOnlyWhenAsked)
{
    for (const bool Preserve : {true, false}) {
        SCOPED_TRACE(Preserve);
        Own->Mode_MediaPlay.Tag_PreserveFileTime = Preserve;
        const QString File = audiotest::CopyOf(mediaproptest::Ogg());
        SetModified(File, OldTime);
        const auto MediaPtr = ItemOf(File);
        TMedia &Media = *MediaPtr;
        ASSERT_TRUE(MediaPropertyReadInfo(Media));
        Media.TagData.SetStrValue(TTagValueType::tvTitle, QStringLiteral("Timed"));
        MediaPropertySaveTags(Media);
        EXPECT_EQ(Modified(File) == OldTime, Preserve);
        EXPECT_TRUE(audiotest::Run("vorbiscomment", {"-l", File}).contains("TITLE=Timed"));

        // Saving may have moved the time, so it is set back to give the clearing step the same
        // known start.
        SetModified(File, OldTime);
        MediaPropertyClearTags(Media, File);
        EXPECT_EQ(Modified(File) == OldTime, Preserve);
        EXPECT_FALSE(audiotest::Run("vorbiscomment", {"-l", File}).contains("TITLE="));
    }
}

TEST_F(MediaProperty, AnUnreadableID3v2TagIsNeverWrittenBack)
{
    const QString File = Folder.filePath("damaged.mp3");
    const QByteArray Original = mediaproptest::WriteDamagedID3v2Mp3(File);
    TID3v2Tag Probe;
    // Confirms that the tag reader really rejects this file; otherwise the refusal to save would
    // be tested on a readable tag.
    ASSERT_NE(Probe.ReadFromFile(File), TMP3Error::MP3ERR_None);

    const auto MediaPtr = ItemOf(File);
    TMedia &Media = *MediaPtr;
    // A tag that cannot be read does not make reading the item fail. The refusal comes at saving,
    // before any byte of the file has changed.
    ASSERT_TRUE(MediaPropertyReadInfo(Media));
    Media.TagData.SetStrValue(TTagValueType::tvTitle, QStringLiteral("Overwritten"));
    EXPECT_THROW(MediaPropertySaveTags(Media), Exception);
    EXPECT_EQ(ReadBytes(File), Original);
}

TEST_F(MediaProperty, TheCallerGetsTheCopyOnlyOnOkAndTheCurveAfterPlaying)
{
    TMedia Caller;
    Caller.SetFileName(QStringLiteral("/music/a.mp3"));
    Caller.SetTitle(QStringLiteral("Caller"));
    Caller.Fade.AudioSamples.SamplesPerSecond = 100;
    TMedia Edited;
    Edited.Assign(Caller);
    Edited.SetTitle(QStringLiteral("Edited"));
    Edited.Mark = TMediaMark::fmCycle;
    Edited.Fade.IsPersonal = true;
    Edited.TagData.CreateTags(Edited.FileName());
    Edited.TagData.SetStrValue(TTagValueType::tvArtist, QStringLiteral("Tag artist"));
    TAudioSamples Curve;
    Curve.SamplesPerSecond = 100;
    // Thirty samples at 100 per second make the 300 ms set below. The caller starts with none, so
    // a count of 30 or 0 tells whether the curve was taken.
    Curve.SetCount(30);
    Curve.DurationMs = 300;

    struct TCase
    {
        TMediaPropertyResult Result;
        QString Title;
        bool TakesCurve;
    };
    // OK takes the edited copy without the curve, and Cancel after playing takes the curve alone.
    // Read-only outranks both: even with OK and a started play the caller's item stays as it was.
    const TCase Cases[] = {
        {{true, false, false}, "Edited", false},  {{true, false, true}, "Edited", false},
        {{false, false, false}, "Caller", false}, {{false, false, true}, "Caller", true},
        {{true, true, true}, "Caller", false},    {{false, true, true}, "Caller", false},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(testing::Message()
                     << Case.Result.Ok << Case.Result.ReadOnly << Case.Result.StartedPlay);
        // Each case starts from a new copy of the caller's item, so nothing carries over from the
        // case before.
        TMedia Target;
        Target.Assign(Caller);
        MediaPropertyApplyResult(Target, Edited, Curve, Case.Result);
        EXPECT_EQ(Target.Title(), Case.Title);
        const bool Ok = Case.Title == u"Edited";
        EXPECT_EQ(Target.Mark, Ok ? TMediaMark::fmCycle : TMediaMark::fmNone);
        EXPECT_EQ(Target.Fade.IsPersonal, Ok);
        EXPECT_EQ(Target.TagData.GetStrValue(TTagValueType::tvArtist).isEmpty(), !Ok);
        EXPECT_EQ(Target.Fade.AudioSamples.Count(), Case.TakesCurve ? 30 : 0);
    }

    // A page that holds no curve takes none away.
    TMedia Target;
    Target.Assign(Caller);
    Target.Fade.AudioSamples = Curve;
    // These are the flags of the one case that takes the curve, but with an empty curve, so the
    // caller's 30 samples have to survive.
    MediaPropertyApplyResult(Target, Edited, TAudioSamples(), {false, false, true});
    EXPECT_EQ(Target.Fade.AudioSamples.Count(), 30);
}

TEST_F(MediaProperty, SettingsSectionAndCaption)
{
    // An empty owner name gives the bare frame name, without a leading dot. Otherwise owner and
    // frame are joined by a dot, so each owner has a section of its own.
    EXPECT_EQ(MediaPropertySettingsSection(QString()), QStringLiteral("FrameMediaProperty"));
    EXPECT_EQ(MediaPropertySettingsSection(QStringLiteral("FormMediaProperty")),
              QStringLiteral("FormMediaProperty.FrameMediaProperty"));
    // Only the last part of the path becomes the caption, and the file need not exist for that.
    EXPECT_EQ(MediaPropertyCaption(*ItemOf(QStringLiteral("/music/jazz/Song.mp3"))),
              QStringLiteral("Song.mp3"));
}

} // namespace
