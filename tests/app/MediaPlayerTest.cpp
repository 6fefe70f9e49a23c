// The preview window: one window at a time, its state, the missing and the
// unreadable file, a stored level curve, and (through the test sound
// server's default sink, fixture "pulseaudio") what the user hears.
#include "app/Class_Data.h"
#include "app/Form_MediaPlayer.h"
#include "app/Form_MediaPlayerWidgets.h"
#include "app/Form_TallyvoxWidgets.h"
#include "audio/Audio_MixerDevice.h"
#include "audio/Control_WaveFormViewWidgets.h"
#include "framework/Dialog_Message.h"
#include "framework/Lang.h"
#include "framework/Language_Functions.h"
#include "framework/OVListView.h"
#include "media/Class_MediaList.h"

#include "AppTestUtil.h"
#include "SettingsWindowFixture.h"
#include "SoundServerUse.h"
#include "audio/SoundRecorder.h"
#include "audio/TestSoundServer.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <vector>

namespace {

using audiotest::TRecorder;
using enum TWaveMarkType;

constexpr int ToneMs = 2000;
// Serves both as the amplitude written to the file and as the divisor that turns a recorded peak
// into a share of full level, where 1.0 is the tone unweakened.
constexpr double ToneLevel = 0.5 * 32767;

// A stereo 16-bit WAV file of a 1 kHz tone at half scale.
void WriteTone(const QString &Path, int Ms)
{
    constexpr int Rate = 44100;
    // The product is taken in 64 bits because 44100 * Ms leaves the 32-bit range at about 48.7
    // seconds. For 2000 ms it gives 88200 frames.
    const qint32 Frames = qint32(qint64(Rate) * Ms / 1000);
    QByteArray Bytes;
    QDataStream Out(&Bytes, QIODevice::WriteOnly);
    Out.setByteOrder(QDataStream::LittleEndian);
    // Writes exactly four raw characters. Streaming the text with << would put a length before it
    // and a zero byte after it, which breaks the header.
    const auto Tag = [&Out](const char *Text) { Out.writeRawData(Text, 4); };
    Tag("RIFF");
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8
    // of the data header, then 4 per frame. For 88200 frames that is 352836.
    Out << qint32(36 + Frames * 4);
    Tag("WAVE");
    Tag("fmt ");
    // Order and widths are fixed by the format: chunk size, PCM, two channels, frame rate, bytes
    // per second, bytes per frame and bits per sample.
    Out << qint32(16) << qint16(1) << qint16(2) << qint32(Rate) << qint32(Rate * 4) << qint16(4)
        << qint16(16);
    Tag("data");
    Out << qint32(Frames * 4);
    for (qint32 I = 0; I < Frames; ++I) {
        const auto Value = qint16(std::lround(ToneLevel * std::sin(2 * M_PI * 1000 * I / Rate)));
        Out << Value << Value;
    }
    testutil::WriteBytes(Path, Bytes);
}

// A short curve that no file read would give.
TAudioSamples StoredCurve()
{
    // Five samples at 10 per second give the 500 ms. The right channel is half the left, so
    // swapped channels would show in a comparison.
    TAudioSamples Curve;
    Curve.SamplesPerSecond = 10;
    Curve.DurationMs = 500;
    for (qint16 Level : {100, 9000, 30000, 9000, 100})
        Curve.Samples.push_back(TAudioSample{{Level, qint16(Level / 2)}});
    Curve.LastSampleIndex = Curve.Count() - 1;
    return Curve;
}

// Makes items over files in the settings fixture's folder and opens windows on them. Tests that
// need a silent start must switch AutoPlay off before calling Execute.
class MediaPlayerTest : public apptest::TSettingsWindowTest
{
protected:
    void TearDown() override
    {
        // A closing window writes its state to the user settings, so the windows go before the
        // base class takes its fixture down.
        TFormMediaPlayer::ClosePlayers();
        apptest::TSettingsWindowTest::TearDown();
    }
    QString Path(const QString &Name) const { return Folder.filePath(Name); }
    // An item of a file of this folder, with a fade-in and a fade-out of its own.
    std::unique_ptr<TMedia> Item(const QString &Name, const QString &Title = {})
    {
        auto Media = std::make_unique<TMedia>();
        Media->SetFileName(Path(Name));
        Media->SetTitle(Title);
        Media->SetDurationMs(ToneMs);
        // The two fades together cover the whole 2000 ms tone, one up to 1000 ms and one from
        // there on. If a preview applied them, the edges of the tone would be nearly silent, which
        // the listening test would notice.
        Media->Fade.Simple.SetValue(wmInLength, 1000);
        Media->Fade.Simple.SetValue(wmOutStart, 1000);
        Media->Fade.Simple.SetValue(wmOutLength, 1000);
        return Media;
    }
    // A window opened silent over an item of a small file with a stored curve.
    QPointer<TFormMediaPlayer> OpenStored(const QString &Name)
    {
        testutil::WriteBytes(Path(Name), "stands for a sound file");
        SetAutoPlay(false);
        // The item is stored before the window opens because the window keeps its address. Growing
        // the vector moves only the owning pointers, so windows opened earlier still point at
        // valid items.
        FItems.push_back(Item(Name, Name));
        FItems.back()->Fade.AudioSamples = StoredCurve();
        return TFormMediaPlayer::Execute(nullptr, *FItems.back(), {});
    }
    // Without this entry the window opens with the box checked and plays at once.
    void SetAutoPlay(bool Value) { User().BooleanWrite("MediaPlayer", "AutoPlay", Value); }
    static int OpenWindows()
    {
        // Hidden windows count too, as does one that is closed but still waits for its deferred
        // deletion.
        int Count = 0;
        for (QWidget *Window : QApplication::topLevelWidgets())
            Count += qobject_cast<TFormMediaPlayer *>(Window) != nullptr;
        return Count;
    }

private:
    // The callers' items outlive their windows.
    std::vector<std::unique_ptr<TMedia>> FItems;
};

TEST_F(MediaPlayerTest, CaptionIsTheTitleElseTheFileName)
{
    WriteTone(Path("tone.wav"), 100);
    EXPECT_EQ(MediaPlayerCaption(*Item("tone.wav", "Artist - Song")), "Artist - Song");
    const QString Untitled = MediaPlayerCaption(*Item("tone.wav"));
    EXPECT_TRUE(Untitled.contains("tone")) << Untitled.toStdString();
    // A slash would mean that the folder had slipped into the caption.
    EXPECT_FALSE(Untitled.contains('/')) << Untitled.toStdString();
}

TEST_F(MediaPlayerTest, AStoredCurveShowsAtOnceWithoutReadingTheFile)
{
    // Not audio at all: reading it would leave no curve and an error.
    testutil::WriteBytes(Path("stored.wav"), "not a sound file");
    SetAutoPlay(false);
    auto Media = Item("stored.wav", "Stored");
    Media->Fade.AudioSamples = StoredCurve();
    // Differs from the curve's own 500 ms, so 61000 in the view can only have come from the item.
    Media->SetDurationMs(61000);
    int Loaded = 0;
    TFormMediaPlayer *Form =
        TFormMediaPlayer::Execute(nullptr, *Media, [&](QObject *) { ++Loaded; });
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->AudioSamples(), StoredCurve());
    EXPECT_EQ(Form->WaveFormView->FileDurationMs(), 61000);
    EXPECT_TRUE(Form->WaveFormView->LastError().isEmpty());
    // The callback reports a curve read from the file; a stored one is already known to the caller
    // and must not trigger it.
    EXPECT_EQ(Loaded, 0);
    EXPECT_EQ(Form->windowTitle(), "Stored");
    // A modeless window on top of the others that frees itself, over a copy.
    EXPECT_TRUE(Form->isVisible());
    EXPECT_FALSE(Form->isModal());
    EXPECT_TRUE(Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(Form->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(Form->size(), QSize(600, 250));
    EXPECT_EQ(Form->OriginalMedia(), Media.get());
    EXPECT_NE(&Form->Media(), Media.get());
    EXPECT_EQ(Form->Media().Title(), "Stored");
    // Opening silently does not load the player; loading waits until playing is asked for.
    EXPECT_FALSE(Form->WaveFormView->UniPlayer().IsLoaded());
    EXPECT_FALSE(Form->ToolButton_Play->icon().isNull());
    EXPECT_FALSE(Form->ToolButton_Stop->icon().isNull());
}

TEST_F(MediaPlayerTest, ACurveReadFromTheFileIsAnnouncedToTheCaller)
{
    WriteTone(Path("tone.wav"), ToneMs);
    SetAutoPlay(false);
    auto Media = Item("tone.wav", "Tone");
    QList<QObject *> Senders;
    TFormMediaPlayer *Form =
        TFormMediaPlayer::Execute(nullptr, *Media, [&](QObject *Sender) { Senders << Sender; });
    ASSERT_NE(Form, nullptr);
    // Checked without serving events first, so the callback must have run inside Execute, exactly
    // once and with the window as sender.
    EXPECT_EQ(Senders, QList<QObject *>{Form});
    EXPECT_FALSE(Form->AudioSamples().IsEmpty());
    EXPECT_NEAR(double(Form->WaveFormView->FileDurationMs()), ToneMs, 50);
    // The caller's item keeps its own fade and gains no curve.
    EXPECT_TRUE(Media->Fade.AudioSamples.IsEmpty());
    EXPECT_EQ(Media->Fade.Simple.GetValue(wmInLength), 1000);
}

TEST_F(MediaPlayerTest, OpeningASecondPreviewClosesTheFirst)
{
    QPointer<TFormMediaPlayer> First = OpenStored("a.wav");
    ASSERT_FALSE(First.isNull());
    // A place picked by hand, so that finding the second window there shows it was handed over.
    First->move(40, 30);
    QPointer<TFormMediaPlayer> Second = OpenStored("b.wav");
    ASSERT_FALSE(Second.isNull());
    // No events are served in between: the first window must be gone, not merely closed, by the
    // time Execute returns.
    EXPECT_TRUE(First.isNull());
    EXPECT_EQ(OpenWindows(), 1);
    // The first left its place for the second.
    EXPECT_EQ(Second->pos(), QPoint(40, 30));
    EXPECT_TRUE(TFormMediaPlayer::HasPlayers());
    TFormMediaPlayer::ClosePlayers();
    EXPECT_TRUE(Second.isNull());
    EXPECT_FALSE(TFormMediaPlayer::HasPlayers());
}

TEST_F(MediaPlayerTest, ADeletedFileShowsTheErrorAndNoWindow)
{
    QPointer<TFormMediaPlayer> Existing = OpenStored("open.wav");
    ASSERT_FALSE(Existing.isNull());

    auto Gone = Item("gone.wav", "Gone");
    QString Shown;
    // Set up before Execute, because the message box is modal and holds Execute until the handler
    // rejects it. The text is copied first, while the box still exists.
    apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
        Shown = apptest::MessageText(Box);
        Box.reject();
    });
    EXPECT_EQ(TFormMediaPlayer::Execute(nullptr, *Gone, {}), nullptr);
    EXPECT_TRUE(Shown.startsWith("Error.FileNotFound")) << Shown.toStdString();
    EXPECT_TRUE(Shown.endsWith(Path("gone.wav"))) << Shown.toStdString();
    EXPECT_EQ(MediaPlayerMissingFileText(*Gone), "Error.FileNotFound\r\n" + Path("gone.wav"));
    // Nothing was opened, and the window already open stays.
    EXPECT_FALSE(Existing.isNull());
    EXPECT_EQ(OpenWindows(), 1);
}

TEST_F(MediaPlayerTest, OnlyTheAudioFileItselfIsPreviewed)
{
    // A missing audio file beside an existing text file is still missing.
    auto WithText = Item("missing.wav", "With text");
    // The text file does exist, so a check content with either file of the item would wrongly let
    // this one through.
    WithText->TextFileName = Path("announce.txt");
    testutil::WriteBytes(WithText->TextFileName, "text");
    QString Shown;
    apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
        Shown = apptest::MessageText(Box);
        Box.reject();
    });
    EXPECT_EQ(TFormMediaPlayer::Execute(nullptr, *WithText, {}), nullptr);
    EXPECT_TRUE(Shown.startsWith("Error.FileNotFound")) << Shown.toStdString();
    EXPECT_FALSE(TFormMediaPlayer::HasPlayers());
    // A stream is no file to preview; a name written in other letter case
    // finds the file.
    TMedia Stream;
    Stream.SetFileName("http://radio.example/stream");
    EXPECT_EQ(MediaPlayerFile(Stream), "");
    WriteTone(Path("Jingle.wav"), 300);
    auto OtherCase = Item("JINGLE.WAV", "Jingle");
    // The answer carries the spelling on disk, not the item's, since a case-sensitive file system
    // opens only that one.
    EXPECT_EQ(MediaPlayerFile(*OtherCase), Path("Jingle.wav"));
    SetAutoPlay(false);
    TFormMediaPlayer *Form = TFormMediaPlayer::Execute(nullptr, *OtherCase, {});
    ASSERT_NE(Form, nullptr);
    EXPECT_FALSE(Form->AudioSamples().IsEmpty());
}

TEST_F(MediaPlayerTest, AnExternalPlayerTakesTheFileAndNoWindowOpens)
{
    QPointer<TFormMediaPlayer> Existing = OpenStored("x.wav");
    ASSERT_FALSE(Existing.isNull());
    // The player writes down the file it was handed.
    const QString Player = Path("player.sh");
    // The script prints without a line end, so the file it leaves holds the path and nothing else
    // and can be compared byte for byte.
    testutil::WriteBytes(Player, "#!/bin/sh\nprintf '%s' \"$1\" > \"$1.handed\"\n");
    QFile::setPermissions(Player, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set only after the first window is open, because with an external player chosen Execute
    // opens no window.
    Own->Exe_MediaPlayer = Player;
    auto Media = Item("X.WAV", "X");
    EXPECT_EQ(TFormMediaPlayer::Execute(nullptr, *Media, {}), nullptr);
    // The open preview closes although no window takes its place.
    EXPECT_TRUE(Existing.isNull());
    EXPECT_FALSE(TFormMediaPlayer::HasPlayers());
    QElapsedTimer Timer;
    Timer.start();
    // The player is a process of its own, so the test waits for its result, for up to 10 seconds.
    while (!QFile::exists(Path("x.wav.handed")) && Timer.elapsed() < 10000)
        testutil::ServeEvents(20);
    // The shell creates the output file before printf fills it, so existence alone does not mean
    // the path is already inside.
    testutil::ServeEvents(100);
    EXPECT_EQ(testutil::ReadBytes(Path("x.wav.handed")), Path("x.wav").toUtf8());
}

TEST_F(MediaPlayerTest, EscapeClosesAndTheWindowKeepsItsState)
{
    QPointer<TFormMediaPlayer> Form = OpenStored("x.wav");
    ASSERT_FALSE(Form.isNull());
    EXPECT_FALSE(Form->Check_AutoPlay->isChecked());
    Form->Check_AutoPlay->setChecked(true);
    Form->resize(640, 300);
    // The key goes to the view inside the window, so this also shows that the view does not keep
    // Escape to itself.
    QTest::keyClick(Form->WaveFormView, Qt::Key_Escape);
    // A window that deletes itself on close does so through a deferred delete. No event loop runs
    // here, so it has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Form.isNull());
    EXPECT_FALSE(TFormMediaPlayer::HasPlayers());
    EXPECT_TRUE(User().BooleanRead("MediaPlayer", "AutoPlay", false));
    // The window opens at 600 by 250, so 640 and 300 can only be the resized values.
    EXPECT_EQ(User().IntegerRead("MediaPlayer", "Width", 0), 640);
    EXPECT_EQ(User().IntegerRead("MediaPlayer", "Height", 0), 300);
}

TEST_F(MediaPlayerTest, ALanguageChangeKeepsTheItemsCaption)
{
    qint64 Clock = 1'000'000;
    // The function holds a reference to the local Clock, so adding to Clock moves the time it
    // reports. It must be taken out again before this test returns.
    TLanguage::SetClock([&Clock] { return Clock; });
    QTemporaryDir LanguageFolder;
    apptest::UseLocale(LanguageFolder, "ENG");
    QPointer<TFormMediaPlayer> Form = OpenStored("song.wav");
    ASSERT_FALSE(Form.isNull());
    Clock += 5000;
    apptest::UseLocale(LanguageFolder, "RUS");
    LanguageManager().TranslateOpenForms();
    // The open window is translated in place, while its title, which comes from the item, must
    // stay as it is.
    EXPECT_EQ(Form->Button_Cancel->text(), QStringLiteral("Закрыть"));
    EXPECT_EQ(Form->windowTitle(), "song.wav");
    TLanguage::SetClock(nullptr);
    LanguageManager().Reset();
}

TEST_F(MediaPlayerTest, TheMainWindowsHeadphonesOpenTheSelectedItemOverIt)
{
    // OwnData is declared outside the inner block so that the main window is destroyed while Data
    // still points at a live object; the old pointer returns only afterwards.
    TData OwnData;
    TData *DataBefore = Data;
    Data = &OwnData;
    {
        TTallyvoxForm Main;
        // Fills the hook through which MediaPreview reaches the preview window; without it the
        // main window has nothing to open.
        BindPreviewPlayer(Main);
        testutil::WriteBytes(Path("song.wav"), "stands for a sound file");
        SetAutoPlay(false);
        auto Media = Item("song.wav", "Song");
        Media->Fade.AudioSamples = StoredCurve();
        Main.Medias().Add(std::move(Media));
        Main.UpdateViews();
        Main.ListView_Media->SelectSingleItem(0, false);
        Main.MediaPreview();
        ASSERT_TRUE(TFormMediaPlayer::HasPlayers());
        QPointer<TFormMediaPlayer> Form = nullptr;
        for (QWidget *Window : QApplication::topLevelWidgets())
            if (auto *Player = qobject_cast<TFormMediaPlayer *>(Window))
                Form = Player;
        ASSERT_FALSE(Form.isNull());
        EXPECT_EQ(Form->parentWidget(), &Main);
        // The list took over the item, so its address is now asked from the list; the local
        // pointer is empty after the move.
        EXPECT_EQ(Form->OriginalMedia(), Main.Medias().Items(0));
        // Unbinding closes the window and empties the hook.
        UnbindPreviewPlayer();
        EXPECT_TRUE(Form.isNull());
        EXPECT_FALSE(TallyvoxFormHooks().Preview);
    }
    Data = DataBefore;
}

// Through the sound server: the window plays on its default sink, which the
// recorder listens to.
class SoundServerMediaPlayer : public MediaPlayerTest
{
protected:
    void SetUp() override
    {
        MediaPlayerTest::SetUp();
        ASSERT_TRUE(FSound.Start()) << "no test sound server (fixture \"pulseaudio\")";
        // The device is asked for only after the server has started, as its ID names the sink to
        // record.
        const TMixerDevice *Device = Own->Device_Play(TMixerDeviceID::midHeadphones);
        ASSERT_NE(Device, nullptr);
        ASSERT_FALSE(Device->ID.isEmpty());
        // PulseAudio gives each sink a source named after it with ".monitor" added, which carries
        // what is played there.
        FRecorder = std::make_unique<TRecorder>(Device->ID + ".monitor", Path("sink.raw"));
        WriteTone(Path("tone.wav"), ToneMs);
    }
    void TearDown() override
    {
        // The windows stop using the sink first, then the recorder lets go, and only then does the
        // server end. This also runs when SetUp failed halfway, with FRecorder still empty.
        TFormMediaPlayer::ClosePlayers();
        FRecorder.reset();
        FSound.Stop();
        MediaPlayerTest::TearDown();
    }
    // Where the sound begins from Origin on, or -1: the first 5 ms that are not silent.
    qint64 Onset(qint64 Origin) const
    {
        // Five milliseconds hold five periods of the 1 kHz tone, so a step inside it always meets
        // a peak. The threshold of 200 is about 1.2 percent of ToneLevel.
        for (qint64 From = Origin; From < FRecorder->Mark(); From = TRecorder::MarkAfter(From, 5))
            if (FRecorder->Peak(From, TRecorder::MarkAfter(From, 5)) > 200)
                return From;
        return -1;
    }
    // The end of the last 5 ms from Onset on that are not silent.
    qint64 Offset(qint64 Onset) const
    {
        qint64 Result = Onset;
        // Searches to the end of the recording and does not stop at the first silence, so a gap
        // inside the tone counts into its length. Onset must be a found position, not -1.
        for (qint64 From = Onset; From < FRecorder->Mark(); From = TRecorder::MarkAfter(From, 5))
            if (FRecorder->Peak(From, TRecorder::MarkAfter(From, 5)) > 200)
                Result = TRecorder::MarkAfter(From, 5);
        return Result;
    }
    double Level(qint64 From, qint64 To) const { return FRecorder->Peak(From, To) / ToneLevel; }

    apptest::TSoundServerUse FSound;
    std::unique_ptr<TRecorder> FRecorder;
};

TEST_F(SoundServerMediaPlayer, TheWholeFileIsHeardAtFullLevelWithoutTheItemsFade)
{
    SetAutoPlay(false);
    auto Media = Item("tone.wav", "Tone");
    TFormMediaPlayer *Form = TFormMediaPlayer::Execute(nullptr, *Media, {});
    ASSERT_NE(Form, nullptr);
    TUniPlayer &Player = Form->WaveFormView->UniPlayer();
    // Taken before the click, so no sound of this playback can lie ahead of the place where the
    // search begins.
    const qint64 Origin = FRecorder->Now();
    Form->ToolButton_Play->click();
    ASSERT_TRUE(Player.IsLoaded());
    EXPECT_EQ(Player.Device().ID, Own->Device_Play(TMixerDeviceID::midHeadphones)->ID);
    EXPECT_EQ(Player.MaxVolumePercent(), Own->Device_VolumePercent(TMixerDeviceID::midHeadphones));
    // The player's own reading of its level, every few milliseconds while a
    // sample of the file is under its position (past the end it falls silent).
    qint32 Lowest = 100000;
    TDurationMs First = ToneMs;
    // First and Last start at values that fail the checks below, so a playback that was never
    // caught in progress cannot pass.
    TDurationMs Last = -1;
    QElapsedTimer Timer;
    Timer.start();
    // The limit of four times the tone, 8 seconds, keeps a player that never stops from hanging
    // the test.
    while (Player.Status() != TPlayStatus::psStop && Timer.elapsed() < ToneMs * 4) {
        const TDurationMs Position = Player.PositionMs();
        const qint32 Volume = Player.Volume();
        if (Player.Status() == TPlayStatus::psPlay && Position >= 0 && Position < ToneMs) {
            Lowest = std::min(Lowest, Volume);
            First = std::min(First, Position);
            Last = std::max(Last, Position);
        }
        testutil::ServeEvents(5);
    }
    // Gives sound still on its way through the server time to reach the recorder after the player
    // has stopped.
    testutil::ServeEvents(400);
    ASSERT_EQ(Player.Status(), TPlayStatus::psStop);
    EXPECT_LT(First, 300);
    EXPECT_GT(Last, ToneMs - 150);
    EXPECT_EQ(Lowest, 100000);
    // What the sink received: the tone at full level from its first to its
    // last milliseconds, and all of it.
    ASSERT_TRUE(FRecorder->WaitFor(FRecorder->Now()));
    const qint64 Start = Onset(Origin);
    ASSERT_GE(Start, 0) << "nothing was heard";
    const qint64 End = Offset(Start);
    EXPECT_NEAR(TRecorder::MsBetween(Start, End), ToneMs, 60);
    // Thirty milliseconds into a fade-in of 1000 the tone would still be near silence, so 0.9 here
    // rules the fade out. The check at the end does the same for the fade-out.
    EXPECT_GT(Level(Start, TRecorder::MarkAfter(Start, 30)), 0.9);
    EXPECT_GT(Level(TRecorder::MarkAfter(End, -30), End), 0.9);
    // The item's own fade is left as it was.
    EXPECT_EQ(Form->Media().Fade.Simple.GetValue(wmInLength), 1000);
    EXPECT_EQ(Media->Fade.Simple.GetValue(wmOutLength), 1000);
}

TEST_F(SoundServerMediaPlayer, WithoutAutoPlayTheWindowOpensSilentAndRemembersIt)
{
    auto Media = Item("tone.wav", "Tone");
    // AutoPlay was not written in this test, so the window follows the default and plays at once.
    TFormMediaPlayer *Form = TFormMediaPlayer::Execute(nullptr, *Media, {});
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->Check_AutoPlay->isChecked());
    EXPECT_NE(Form->WaveFormView->UniPlayer().Status(), TPlayStatus::psStop);
    Form->Check_AutoPlay->setChecked(false);
    QTest::mouseClick(Form->Button_Cancel, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TFormMediaPlayer::HasPlayers());
    // Lets the rest of the first playback fade from the sink, since the silence of the second
    // window is measured next.
    testutil::ServeEvents(300);

    QPointer<TFormMediaPlayer> Again = TFormMediaPlayer::Execute(nullptr, *Media, {});
    ASSERT_FALSE(Again.isNull());
    EXPECT_FALSE(Again->Check_AutoPlay->isChecked());
    EXPECT_EQ(Again->WaveFormView->UniPlayer().Status(), TPlayStatus::psStop);
    EXPECT_LT(FRecorder->PeakOfNext(400), 50);
    // The space bar reaches the view, which plays; the stop button stops it.
    QTest::keyClick(Again->WaveFormView, Qt::Key_Space);
    testutil::ServeEvents(400);
    // The playback gets 400 ms to start before the peak is taken, so the delay before the first
    // sound does not count against it.
    EXPECT_GT(FRecorder->PeakOfNext(200) / ToneLevel, 0.9);
    QTest::mouseClick(Again->ToolButton_Stop, Qt::LeftButton);
    testutil::ServeEvents(300);
    EXPECT_EQ(Again->WaveFormView->UniPlayer().Status(), TPlayStatus::psStop);
    EXPECT_LT(FRecorder->PeakOfNext(300), 50);
}

TEST_F(SoundServerMediaPlayer, AnUnreadableFileRaisesAndLeavesNoWindow)
{
    // The bytes begin like a WAV file but no valid header follows. The item has no stored curve,
    // so opening has to read them and fails.
    testutil::WriteBytes(Path("broken.wav"), QByteArray("RIFF") + QByteArray(400, '\x7f'));
    auto Media = Item("broken.wav", "Broken");
    EXPECT_THROW(TFormMediaPlayer::Execute(nullptr, *Media, {}), std::exception);
    // A window given up halfway may still wait for its deferred deletion and would otherwise be
    // counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TFormMediaPlayer::HasPlayers());
    EXPECT_EQ(OpenWindows(), 0);
}

TEST_F(SoundServerMediaPlayer, APlayFailureAfterOpeningGoesToTheErrorHandler)
{
    ExceptionUtil().SetIsForceLog(true);
    QFile::copy(Path("tone.wav"), Path("soon-gone.wav"));
    SetAutoPlay(false);
    auto Media = Item("soon-gone.wav", "Soon gone");
    QPointer<TFormMediaPlayer> Form = TFormMediaPlayer::Execute(nullptr, *Media, {});
    ASSERT_FALSE(Form.isNull());
    // The file is exchanged only after the window has read its curve, so opening succeeds and the
    // failure comes with the click. The removal is asserted because the real tone would simply
    // play.
    ASSERT_TRUE(QFile::remove(Path("soon-gone.wav")));
    testutil::WriteBytes(Path("soon-gone.wav"), "no longer audio");
    QTest::mouseClick(Form->ToolButton_Play, Qt::LeftButton);
    // The failure must end in the handler: the window stays open, and the log file is the trace
    // that the error got there.
    EXPECT_FALSE(Form.isNull());
    EXPECT_TRUE(QFile::exists(ExceptionUtil().GetLogFileName()));
}

} // namespace
