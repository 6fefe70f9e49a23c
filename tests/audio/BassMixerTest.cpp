// The BASS back end against a fake function table: files, network streams
// with their metadata, the buffering wait and the reconnect watchdog.
#include "audio/Audio_BassMixer.h"
#include "audio/FakeBassTable.h"
#include "core/Hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

using namespace fakebass;

namespace {

const QString Url = QStringLiteral("http://radio.example/stream");

// Time passes only when a test assigns Clock, and the watchdog acts only when a test calls
// CheckReconnect, so the ten-second rules run without real waiting.
class BassMixer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Mixer = std::make_unique<TBassMixer>();
        // Clock is atomic because Play may run on a second thread while the test thread goes on,
        // as in PlayWaitsForTheBufferUntilStopped.
        Mixer->SetClock([this] { return Clock.load(); });
        // The tests look through the watchdog themselves, at the clock
        // times they choose.
        Mixer->ReconnectTimer().SetInterval(24 * 3600 * 1000);
    }
    void TearDown() override { Mixer.reset(); }

    // The library hands over a block of data, as its mixing thread does.
    void Deliver(Bass::DWORD Length)
    {
        // Length is passed on as the size of this block, so callers must keep it within 16 bytes.
        unsigned char Block[16] = {};
        // The callback and its user pointer come from the fake's state, so the mixer must have
        // registered them before this call.
        State().Dsp(1, UrlHandle, Block, Length, State().DspUser);
    }
    int Count(const std::vector<Bass::DWORD> &List, Bass::DWORD Handle)
    {
        // The fake's lists can grow on a player thread while the test counts, hence the lock.
        const std::lock_guard Guard(State().Lock);
        return int(std::count(List.begin(), List.end(), Handle));
    }
    // Plays a stream whose last data came at the clock's 1000.
    void PlayStalledStream()
    {
        Clock = 1000;
        Mixer->LoadMedia(Url);
        Mixer->Play();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(Mixer->GetStatus(), TPlayStatus::psPlay);
        Deliver(16);
    }

    // Declared before Mixer, so the function table exists when SetUp builds the mixer and still
    // exists when it is destroyed.
    TFakeBass Fake;
    std::atomic<qint64> Clock{1};
    std::unique_ptr<TBassMixer> Mixer;
};

} // namespace

TEST_F(BassMixer, FilePlaysWithItsLengthVolumeAndPosition)
{
    EXPECT_EQ(State().Agent, "WinampMPEG/5.60");
    struct Case
    {
        qint32 Asked, Kept;
    };
    // The buffer is held within 100 to 10000 ms. The case inside the range comes last because its
    // 1500 is expected in the library's configuration below.
    for (const Case &C : {Case{50, 100}, Case{20000, 10000}, Case{1500, 1500}}) {
        Mixer->SetBufferMs(C.Asked);
        EXPECT_EQ(Mixer->GetBufferMs(), C.Kept);
    }
    Mixer->LoadMedia("/music/song.mp3");
    EXPECT_EQ(State().FileOpens, 1);
    using TConfig = std::pair<Bass::DWORD, Bass::DWORD>;
    EXPECT_EQ(State().Config, (std::vector<TConfig>{{0, 1500}, {60, 1}}));
    EXPECT_EQ(Mixer->GetMediaName(), "/music/song.mp3");
    EXPECT_EQ(Mixer->GetDurationMs(), 3000);
    EXPECT_EQ(Mixer->GetBufferPercent(), 100);
    EXPECT_EQ(Mixer->Meta().Info_Codec(), "MP3 44100Hz Stereo 16 bps");
    EXPECT_EQ(Mixer->GetWaveFormat().nSamplesPerSec, 44100u);

    Mixer->SetVolume(50000);
    // The mixer's 50000 reaches the library as 0.5, so at this point 100000 mixer units correspond
    // to 1.0.
    EXPECT_FLOAT_EQ(State().Volume, 0.5f);
    EXPECT_EQ(Mixer->GetVolume(), 50000);

    Mixer->Play();
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psPlay);
    Mixer->SetPositionMs(1500);
    // 44100 Hz in stereo with 2 bytes a sample gives 176400 bytes a second, or 1764 in 10 ms, so
    // 1500 ms lie at byte 264600.
    EXPECT_EQ(State().PositionBytes, 1500u * 1764 / 10);
    EXPECT_EQ(Mixer->GetPositionMs(), 1500);
    // Past the end the library refuses and the position stays.
    Mixer->SetPositionMs(60000);
    EXPECT_EQ(Mixer->GetPositionMs(), 1500);

    // One word carries both channels: the low 16 bits are the left level, the high 16 bits the
    // right one.
    State().Level = 0x20001000;
    qint32 Left = 0;
    qint32 Right = 0;
    Mixer->GetMeter(Left, Right);
    EXPECT_EQ(Left, 0x1000);
    EXPECT_EQ(Right, 0x2000);

    // A paused file reports a stop.
    Mixer->Pause();
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psStop);
    Mixer->CloseMedia();
    EXPECT_EQ(Mixer->GetMediaName(), "");
    EXPECT_EQ(Count(State().Freed, FileHandle), 1);
}

TEST_F(BassMixer, FileTheLibraryCannotOpenRaisesTheFileText)
{
    State().OpensFile = false;
    const QString Name = QStringLiteral("/music/odd.xyz");
    try {
        // A file that cannot be opened throws out of the load, whereas a stream only stores its
        // error text and waits for a retry.
        Mixer->LoadMedia(Name);
        FAIL() << "no error raised";
    } catch (const Exception &Error) {
        EXPECT_EQ(Error.Message(),
                  Hooks::GetVarFormat(QStringLiteral("Error.FileIsNotSupported"), {Name}));
    }
    EXPECT_EQ(Mixer->GetDurationMs(), 0);
    Mixer->CloseMedia();
    EXPECT_EQ(Mixer->GetMediaName(), "");
}

TEST_F(BassMixer, RefusedStartStopsWithTheLibraryCode)
{
    State().PlaySucceeds = false;
    State().ErrorCode = 5;
    Mixer->LoadMedia("/music/song.mp3");
    // A refused start raises nothing. The library's code goes to stderr, so the capture has to
    // surround Play.
    testing::internal::CaptureStderr();
    Mixer->Play();
    const std::string Output = testing::internal::GetCapturedStderr();
    EXPECT_NE(Output.find("TBassMixer.InternalPlay.Error: 5"), std::string::npos) << Output;
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psStop);
    EXPECT_EQ(Mixer->GetPositionMs(), 0);
}

TEST(BassMixerMeta, AnnouncementLines)
{
    struct Case
    {
        const char *Text;
        const char *Key;
        const char *Value;
    };
    // A value ends at the first semicolon, even between quotes, so 'Rock; Roll' yields Rock.
    // Without a semicolon the value is empty. Quotes are optional, and the key ends at the first
    // equals sign, which keeps x=y whole.
    const Case Cases[] = {
        {"StreamTitle='A - B';StreamUrl='';", "StreamTitle", "A - B"},
        {"StreamTitle='Rock; Roll';", "StreamTitle", "Rock"},
        {"StreamTitle='No end'", "StreamTitle", ""},
        {"StreamTitle=Plain;", "StreamTitle", "Plain"},
        {"StreamTitle='';", "StreamTitle", ""},
        {"Key='x=y';", "Key", "x=y"},
        {"StreamTitle='\xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f';", "StreamTitle",
         "\xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f"},
    };
    for (const Case &C : Cases) {
        TMixerMeta Meta;
        TBassMixer::ParseMeta(C.Text, Meta);
        EXPECT_EQ(Meta.GetParam(C.Key), QString::fromUtf8(C.Value)) << C.Text;
    }
    TMixerMeta Meta;
    // Line breaks after a semicolon must not become part of the next key, or looking up C would
    // find nothing.
    TBassMixer::ParseMeta("A='1';\r\nB='2';\nC='3';", Meta);
    EXPECT_EQ(Meta.Count(), 3);
    EXPECT_EQ(Meta.GetParam("C"), "3");
    // An empty announcement adds nothing and also leaves the three earlier values in place.
    TBassMixer::ParseMeta("", Meta);
    EXPECT_EQ(Meta.Count(), 3);
}

TEST_F(BassMixer, StreamKeepsItsAnnouncedTitle)
{
    // The tags are set before the load because the title is expected right after it, without any
    // sync call.
    State().Tags = "StreamTitle='A - B';StreamUrl='';";
    Mixer->LoadMedia(Url);
    EXPECT_EQ(State().UrlOpens, 1);
    // A live stream has no end, so its length is reported as the largest qint64.
    EXPECT_EQ(Mixer->GetDurationMs(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Mixer->Meta().Info_StreamTitle(), "A - B");
    // A new announcement arrives on the library's thread.
    State().Tags = "StreamTitle='C - D';";
    // The join completes the callback before the title is read.
    std::thread([] { State().Sync(7, UrlHandle, 0, State().SyncUser); }).join();
    EXPECT_EQ(Mixer->Meta().Info_StreamTitle(), "C - D");
    State().FileEnd = 200;
    State().FileDownload = 50;
    EXPECT_EQ(Mixer->GetBufferPercent(), 25);
    Mixer->CloseMedia();
    EXPECT_EQ(Mixer->Meta().Count(), 0);
}

TEST_F(BassMixer, StreamThatCannotOpenIsReportedAndRetried)
{
    State().OpensUrl = false;
    Clock = 1000;
    EXPECT_NO_THROW(Mixer->LoadMedia(Url));
    EXPECT_EQ(Mixer->Meta().Info_Error(),
              Hooks::GetVarFormat(QStringLiteral("Error.StreamIsNotSupported"), {Url}));
    // Play after the failed open records the wish to play, which the later reopen then carries
    // out.
    Mixer->Play();
    // This is 10001 ms after the load at 1000, just past the ten-second limit.
    Clock = 11001;
    State().OpensUrl = true;
    Mixer->CheckReconnect();
    EXPECT_EQ(State().UrlOpens, 2);
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psPlay);
}

TEST_F(BassMixer, PlayWaitsForTheBufferUntilStopped)
{
    Mixer->LoadMedia(Url);
    // 100 of 1000 bytes are 10 percent, too little to start, so Play blocks and needs its own
    // thread.
    State().FileEnd = 1000;
    State().FileDownload = 100;
    std::thread Player([this] { Mixer->Play(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Count(State().Played, UrlHandle), 0);
    // Stop must come before the join, since it is what releases the waiting Play.
    Mixer->Stop();
    Player.join();
    EXPECT_EQ(Count(State().Played, UrlHandle), 0);
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psStop);

    // A full buffer starts at once; a failing download ends the wait.
    State().FileDownload = 950;
    Mixer->Play();
    EXPECT_EQ(Count(State().Played, UrlHandle), 1);
    Mixer->Stop();
    // The largest QWORD has all bits set, which is how the library reports a failed position
    // query, not a huge amount of data.
    State().FileDownload = std::numeric_limits<Bass::QWORD>::max();
    Mixer->Play();
    EXPECT_EQ(Count(State().Played, UrlHandle), 1);
}

TEST_F(BassMixer, StalledStreamIsReopenedAfterTenSecondsWithoutData)
{
    PlayStalledStream();
    // The watchdog looks once a second: the restart comes between 10 and
    // 11 s after the last data.
    for (qint64 At = 1500; At <= 11500; At += 1000) {
        Clock = At;
        Mixer->CheckReconnect();
        // At 10500 the data is 9500 ms old and nothing happens; at 11500 it is 10500 ms old and
        // the stream is opened again.
        EXPECT_EQ(State().UrlOpens, At < 11500 ? 1 : 2) << At;
    }
    // Both opens return the same handle, so the counts cover the old and the new stream together.
    EXPECT_EQ(Count(State().Freed, UrlHandle), 1);
    EXPECT_EQ(Count(State().Played, UrlHandle), 2);
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psPlay);
    EXPECT_EQ(Mixer->GetMediaName(), Url);
    EXPECT_TRUE(Mixer->ReconnectTimer().Enabled());
}

TEST_F(BassMixer, StoppedStreamIsNotReopened)
{
    PlayStalledStream();
    Mixer->Stop();
    EXPECT_FALSE(Mixer->ReconnectTimer().Enabled());
    Clock = 30000;
    // Called directly although the timer is off and the data is 29 s old: the stop alone must
    // prevent the reopening.
    Mixer->CheckReconnect();
    EXPECT_EQ(State().UrlOpens, 1);
}

TEST_F(BassMixer, ReopenGivesWayToTheCloseAndStopOfThePlayer)
{
    // The player closes while the stream is being reopened: the new stream
    // is freed at once and nothing plays.
    PlayStalledStream();
    State().OnOpen = [this] { Mixer->CloseMedia(); };
    Clock = 20000;
    Mixer->CheckReconnect();
    EXPECT_EQ(State().UrlOpens, 2);
    EXPECT_EQ(Count(State().Freed, UrlHandle), 2);
    EXPECT_EQ(Count(State().Played, UrlHandle), 1);
    EXPECT_EQ(Mixer->GetMediaName(), "");
    EXPECT_FALSE(Mixer->ReconnectTimer().Enabled());

    // The player stops meanwhile: the stream stays loaded, silent.
    State().OnOpen = nullptr;
    // OnOpen is cleared first because this helper opens a stream too, and the earlier hook would
    // close it at once.
    PlayStalledStream();
    State().OnOpen = [this] { Mixer->Stop(); };
    Clock = 20000;
    Mixer->CheckReconnect();
    // Each half of the test opens twice, once in PlayStalledStream and once in CheckReconnect.
    EXPECT_EQ(State().UrlOpens, 4);
    EXPECT_EQ(Count(State().Played, UrlHandle), 2);
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psStop);
    EXPECT_EQ(Mixer->GetMediaName(), Url);
}
