// The BASS relay back end against a fake function table: the test plays the
// library's recording thread and drains the push stream's queue itself.
#include "audio/Audio_BassRelayMixer.h"
#include "audio/FakeBassTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace fakebass;

namespace {

const QString Line = QStringLiteral("relay://IN/Line In/100");

class BassRelayMixer : public ::testing::Test
{
protected:
    void SetUp() override { Mixer = std::make_unique<TBassRelayMixer>(); }
    void TearDown() override { Mixer.reset(); }

    // One recorded block of Ms milliseconds, as the recording thread hands it.
    bool Record(int Ms)
    {
        // The block is sized from the mixer's current format: 10 ms of 16-bit stereo at 44100 Hz
        // are 1764 bytes.
        const WAVEFORMATEX Format = Mixer->GetWaveFormat();
        std::vector<unsigned char> Block(size_t(TWaveFormatTypeHelper::MsToBytes(Format, Ms)));
        return State().Record(RecordHandle, Block.data(), Bass::DWORD(Block.size()),
                              State().RecordUser);
    }
    // The queue at Ms milliseconds, then one recorded frame on top.
    bool RecordOnTop(int Ms)
    {
        // The queue is overwritten, not added to. The single frame that follows is the smallest
        // block that still runs the callback and makes the mixer look at the queue level.
        State().Queue = Bass::QWORD(Bytes(Ms));
        const WAVEFORMATEX Format = Mixer->GetWaveFormat();
        std::vector<unsigned char> Frame(Format.nBlockAlign);
        return State().Record(RecordHandle, Frame.data(), Bass::DWORD(Frame.size()),
                              State().RecordUser);
    }
    qint64 Bytes(int Ms) { return TWaveFormatTypeHelper::MsToBytes(Mixer->GetWaveFormat(), Ms); }
    int Count(const std::vector<Bass::DWORD> &List, Bass::DWORD Handle)
    {
        return int(std::count(List.begin(), List.end(), Handle));
    }

    // Declared before Mixer so that the fake table outlives the mixer using it.
    TFakeBass Fake;
    std::unique_ptr<TBassRelayMixer> Mixer;
};

} // namespace

TEST_F(BassRelayMixer, LoadsRecordingAndOutputInOneLayout)
{
    Mixer->SetBufferMs(800);
    Mixer->LoadMedia(Line);
    using TConfig = std::pair<Bass::DWORD, Bass::DWORD>;
    // The one buffer setting has to arrive in both options, for the output and for the recording.
    EXPECT_EQ(State().Config, (std::vector<TConfig>{{0, 800}, {19, 800}}));
    EXPECT_EQ(State().RecordFlags, 0x8000u);
    EXPECT_EQ(State().RecordLayout.Rate, 44100u);
    EXPECT_TRUE(Mixer->IsValid());
    EXPECT_EQ(Mixer->GetMediaName(), Line);
    EXPECT_EQ(Mixer->GetDurationMs(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psStop);
    Mixer->Play();
    // Play starts only the recording. The push stream follows once enough data is queued.
    EXPECT_EQ(Count(State().Played, RecordHandle), 1);
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psPlay);
    Mixer->CloseMedia();
    // The two channels are ended differently: the push stream is freed and the recording is
    // stopped.
    EXPECT_EQ(Count(State().Freed, PushHandle), 1);
    EXPECT_EQ(Count(State().Stopped, RecordHandle), 1);
    EXPECT_FALSE(Mixer->IsValid());
}

TEST_F(BassRelayMixer, OutputStartsNearlyFullAndPausesToRefill)
{
    struct Case
    {
        quint16 Channels, Bits;
        quint32 Rate;
    };
    // The levels are times, so their byte counts change with the format: 950 ms are 167580 bytes
    // at 44100 Hz in 16-bit stereo, but 182400 at 48000 Hz.
    for (const Case &C : {Case{2, 16, 44100}, Case{1, 8, 22050}, Case{2, 16, 48000}}) {
        WAVEFORMATEX Format;
        TWaveFormatTypeHelper::Init(Format, C.Channels, C.Bits, C.Rate);
        // The format has to be set before the load, which creates both channels in it.
        Mixer->SetWaveFormat(Format);
        State().RecordLayout.EightBit = C.Bits == 8;
        Mixer->LoadMedia(Line);
        Mixer->Play();
        // All cases share one fake, so the output state and the counts start afresh here.
        State().PushActive = Bass::ACTIVE_STOPPED;
        State().Played.clear();
        State().Paused.clear();
        // Short of 950 ms queued: not yet; at 950 ms: the output starts.
        ASSERT_TRUE(RecordOnTop(940));
        EXPECT_EQ(Count(State().Played, PushHandle), 0) << C.Rate;
        RecordOnTop(950);
        EXPECT_EQ(Count(State().Played, PushHandle), 1) << C.Rate;
        // Played down to 800 ms: goes on; below: pauses to refill.
        RecordOnTop(800);
        EXPECT_EQ(Count(State().Paused, PushHandle), 0) << C.Rate;
        // One frame on top of 799 ms still stays below 800 ms, since a millisecond holds many
        // frames.
        RecordOnTop(799);
        EXPECT_EQ(Count(State().Paused, PushHandle), 1) << C.Rate;
        // Paused, it starts again once nearly full.
        RecordOnTop(900);
        // 900 ms lies between the two levels and changes nothing. This gap keeps the output from
        // switching on and off around a single limit.
        EXPECT_EQ(Count(State().Played, PushHandle), 1) << C.Rate;
        RecordOnTop(950);
        EXPECT_EQ(Count(State().Played, PushHandle), 2) << C.Rate;
        Mixer->Stop();
    }
}

TEST_F(BassRelayMixer, PauseKeepsRecording)
{
    Mixer->LoadMedia(Line);
    Mixer->Play();
    // 95 blocks of 10 ms bring the queue to 950 ms, the level at which the output starts.
    for (int I = 0; I < 95; ++I)
        Record(10);
    ASSERT_EQ(Mixer->GetRealStatus(), TPlayStatus::psPlay);
    Mixer->Pause();
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psPause);
    // GetStatus gives what the user asked for, GetRealStatus what the output is doing. They agree
    // here but can differ while the queue fills.
    EXPECT_EQ(Mixer->GetRealStatus(), TPlayStatus::psPause);
    const qint64 Before = qint64(State().Queue);
    for (int I = 0; I < 50; ++I)
        Record(10);
    EXPECT_EQ(qint64(State().Queue), Before + Bytes(500));
    // The queue is now far above the starting level, yet the output was not started again: a
    // user's pause outranks the refill rule.
    EXPECT_EQ(Count(State().Played, PushHandle), 1);
    Mixer->Play();
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psPlay);
    // Play alone does not resume the output; the next recorded block does, from inside the
    // recording callback.
    Record(10);
    EXPECT_EQ(Count(State().Played, PushHandle), 2);
    EXPECT_EQ(Mixer->GetRealStatus(), TPlayStatus::psPlay);
}

TEST_F(BassRelayMixer, BufferPercentIsTheQueueShare)
{
    Mixer->LoadMedia(Line);
    struct Case
    {
        int QueueMs, Percent;
    };
    // The share is taken of 1000 ms and rounded to the nearest percent: 494 ms give 49 and 506 ms
    // give 51. More than a full buffer stays at 100.
    for (const Case &C : {Case{0, 0}, Case{250, 25}, Case{494, 49}, Case{506, 51}, Case{1000, 100},
                          Case{2500, 100}}) {
        State().Queue = Bytes(C.QueueMs);
        EXPECT_EQ(Mixer->GetBufferPercent(), C.Percent) << C.QueueMs;
    }
    Mixer->CloseMedia();
    // The fake's queue still holds 2500 ms, so the zero comes from the closed mixer.
    EXPECT_EQ(Mixer->GetBufferPercent(), 0);
}

TEST_F(BassRelayMixer, FormatMismatchFreesBothChannels)
{
    // The push stream reports its own 48000 Hz instead of the recording's 44100, which makes the
    // load fail after both channels exist.
    State().PushTakesRecordLayout = false;
    State().PushLayout = {48000, 2, false};
    try {
        Mixer->LoadMedia(Line);
        FAIL() << "no error raised";
    } catch (const Exception &Error) {
        EXPECT_EQ(Error.Message(), "Play format mismatch!\r\n"
                                   "Play format: Channels: 2, Bitrate: 16, SampleRate: 48000\r\n"
                                   "Record format: = Channels: 2, Bitrate: 16, SampleRate: 44100");
    }
    EXPECT_EQ(Count(State().Freed, PushHandle), 1);
    EXPECT_EQ(Count(State().Stopped, RecordHandle), 1);
    EXPECT_FALSE(Mixer->IsValid());
    // After the failed load Play must find no channel to start.
    Mixer->Play();
    EXPECT_TRUE(State().Played.empty());
}

TEST_F(BassRelayMixer, CallbackSeesEveryRecordedBlock)
{
    qint64 Seen = 0;
    // Seen is captured by reference, so no block may be delivered after the test body ends.
    Mixer->SetOnAudioBuffer([&Seen](void *Data, quint32 Size, WAVEFORMATEX &Format) {
        Seen += Data ? Size : 0;
        return Format.nChannels;
    });
    Mixer->LoadMedia(Line);
    Record(10);
    Record(20);
    EXPECT_EQ(Seen, Bytes(30));
    // Handing a block to the callback does not consume it: the same 30 ms also reach the output
    // queue.
    EXPECT_EQ(qint64(State().Queue), Bytes(30));
    // Without its back end the recording stops.
    EXPECT_FALSE(State().Record(RecordHandle, nullptr, 0, nullptr));
}
