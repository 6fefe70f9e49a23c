// The preview player against fake back ends and a hand-driven clock: the
// ticks are run by the test, one 20 ms step at a time.
#include "audio/AudioTestUtil.h"
#include "audio/UniPlayerFake.h"
#include "core/Hooks.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>

using namespace audiotest;
using enum TWaveMarkType;
using enum TUniMixerVersion;

namespace {

// The duration the fakes report for sources without an end, such as the stream and the volume
// mixer below; the player is expected to answer IsMaxDuration() for it.
constexpr TDurationMs Unknown = std::numeric_limits<TDurationMs>::max();

// Counts the player's events.
struct TEvents
{
    // Each counter starts at 0 and only goes up, so a test can check for exactly one event, or add
    // several counters and compare the sum with 0.
    int Play = 0, Pause = 0, UnPause = 0, Stop = 0, Mix = 0, Preload = 0, PauseOnEnd = 0,
        Silence = 0, StatusChanged = 0;
    // Positions at which the preload and mix events came.
    TDurationMs PreloadAt = -1, MixAt = -1;

    // The handlers hold a pointer to this object, not a copy of the counters, so the object must
    // stay where it is while the player can raise events. Attaching again replaces the earlier
    // handlers and does not count twice.
    void Attach(TUniPlayer &Player)
    {
        Player.OnPlay = [this](TUniPlayer *) { ++Play; };
        Player.OnPause = [this](TUniPlayer *) { ++Pause; };
        Player.OnUnPause = [this](TUniPlayer *) { ++UnPause; };
        Player.OnStop = [this](TUniPlayer *) { ++Stop; };
        // The position is read inside the handler, which gives the point at which the player
        // raised the event and not where the test's tick loop ended.
        Player.OnMix = [this](TUniPlayer *P) {
            ++Mix;
            MixAt = P->PositionMs();
        };
        Player.OnPreloadNext = [this](TUniPlayer *P) {
            ++Preload;
            PreloadAt = P->PositionMs();
        };
        Player.OnPauseOnEnd = [this](TUniPlayer *) { ++PauseOnEnd; };
        Player.OnSilenceDetector = [this](TUniPlayer *) { ++Silence; };
        Player.OnStatusChanged = [this](TUniPlayer *) { ++StatusChanged; };
    }
};

// A fade in over FadeInMs from 0, out over the last FadeOutMs to 0.
TSimpleFade Fade(TDurationMs FadeInMs, TDurationMs FadeOutMs)
{
    TSimpleFade Result;
    Result.SetValue(wmInLength, FadeInMs);
    // Out marks are given as distances back from the end of the item. With FadeOutMs = 2000 on a
    // 6000 ms file the fade starts at 6000 - 2000 = 4000 and ends at 6000.
    Result.SetValue(wmOutStart, FadeOutMs);
    Result.SetValue(wmOutLength, FadeOutMs);
    return Result;
}

// Members are built in the order they are declared, and the player is built from World.Env(), so
// World has to stand before Player. The same order destroys the player first, while the back ends
// and the clock still exist.
class UniPlayer : public ::testing::Test
{
protected:
    // A player on the fakes with a loaded 6 s file through DirectShow.
    void Load(TDurationMs Duration = 6000, TUniMixerVersion Kind = uniDirectShow)
    {
        // Both settings must be in place before LoadMedia: BassFile takes part in the choice of
        // back end, and Setup runs once when a back end is made, so a later change would not reach
        // it.
        World.BassFile = Kind == uniBass;
        World.Setup = [Duration](TFakeMixer &M) { M.Duration = Duration; };
        Player.LoadMedia(File);
        // A borrowed pointer; the world keeps the back end alive, even after the player has
        // switched to another one.
        Mixer = World.Made(Kind);
        ASSERT_NE(Mixer, nullptr);
        ASSERT_TRUE(Player.IsLoaded());
        // Attached last, so that events raised while loading are not counted.
        Events.Attach(Player);
    }

    TFakeWorld World;
    TUniPlayer Player{World.Env()};
    TFakeMixer *Mixer = nullptr;
    TEvents Events;
    // The size must not be 0, because the player refuses an empty file before it asks the back
    // end.
    QString File = FileOfSize("item.mp3", 100);
};

} // namespace

// The media type comes from the start of the name alone, compared without regard to case; a name
// that matches no prefix, the empty one included, counts as a file.
TEST(UniPlayerMediaType, ByTheNamesStartInAnyCase)
{
    const std::pair<QString, TUniPlayerMediaType> Cases[] = {
        {"", TUniPlayerMediaType::dsmFile},
        {"/music/a.mp3", TUniPlayerMediaType::dsmFile},
        {"mixer://in/In", TUniPlayerMediaType::dsmMixer},
        {"MIXER://in/In", TUniPlayerMediaType::dsmMixer},
        {"Relay://in/In", TUniPlayerMediaType::dsmRelay},
        {"http://radio/stream", TUniPlayerMediaType::dsmURL},
        {"HTTPS://radio/stream", TUniPlayerMediaType::dsmURL},
        // Only the start counts, and "http" is all it takes.
        {"httpfile.mp3", TUniPlayerMediaType::dsmURL},
        {"/music/http.mp3", TUniPlayerMediaType::dsmFile},
    };
    // The name is added to the message because a failure inside the loop would not otherwise tell
    // which case it was.
    for (const auto &[Name, Type] : Cases)
        EXPECT_EQ(TUniPlayerMediaTypeHelper::FromMediaName(Name), Type) << Name.toStdString();
}

// Walks the choice of back end through its inputs: the kind of name, the DirectShow type list,
// whether the BASS library is loaded, whether it accepts the file, and whether relays may use it.
TEST(UniPlayerBackEnd, ChosenByNameTypesAndLibrary)
{
    // Real files are needed here, since a missing or empty one makes LoadMedia raise before the
    // choice can be checked.
    const QString Mp3 = FileOfSize("song.mp3", 10);
    const QString Wav = FileOfSize("song.wav", 10);
    struct Case
    {
        QString Name;
        // A semicolon-separated list of masks, matched without regard to case: "*.WAV" catches
        // song.wav.
        QString DirectShowTypes;
        bool BassLoaded;
        bool BassFile;
        bool BassRelay;
        TUniMixerVersion Expected;
    };
    const Case Cases[] = {
        {Mp3, "", true, true, true, uniBass},
        // The DirectShow list wins over BASS.
        {Wav, "*.mp3;*.WAV", true, true, true, uniDirectShow},
        {Mp3, "", true, false, true, uniDirectShow},
        {Mp3, "", false, true, true, uniDirectShow},
        {"mixer://in/In/out/Speakers/100/False", "", true, true, true, uniVolumeMixer},
        {"relay://in/In", "", true, true, true, uniBassRelay},
        {"relay://in/In", "", true, true, false, uniDirectShow},
        {"relay://in/In", "", false, true, true, uniDirectShow},
        {"https://radio/stream", "", true, true, true, uniStream},
        // A stream needs the library; without it nothing is loaded.
        {"http://radio/stream", "", false, true, true, uniNone},
        {"", "", true, true, true, uniNone},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name.toStdString() + " " + C.DirectShowTypes.toStdString());
        // Each case gets its own world, because a world keeps the back ends it has made and a
        // later case could find one from an earlier case.
        TFakeWorld World;
        World.BassLoaded = C.BassLoaded;
        World.BassFile = C.BassFile;
        TUniPlayer Player(World.Env());
        Player.BassRelay = C.BassRelay;
        Player.SetDirectShowTypes(C.DirectShowTypes);
        // Finding no back end is not an error: LoadMedia returns quietly, the player stays
        // unloaded with its timers off, and the name is still kept.
        EXPECT_NO_THROW(Player.LoadMedia(C.Name));
        EXPECT_EQ(Player.MixerVersion(), C.Expected);
        EXPECT_EQ(Player.IsLoaded(), C.Expected != uniNone);
        EXPECT_EQ(Player.TimersEnabled(), C.Expected != uniNone);
        EXPECT_EQ(Player.MediaName(), C.Name);
        // MixerVersion() says uniStream while the back end is made and looked up as uniBass, so
        // World.Made(uniBass) is the way to reach a stream's fake.
        if (C.Expected == uniStream) {
            // The stream shares the BASS object.
            EXPECT_NE(World.Made(uniBass), nullptr);
        }
    }
}

// With no name there is nothing to choose a back end for, so neither call makes one and the status
// stays at stopped.
TEST(UniPlayerBackEnd, EmptyNameLoadsNothingAndPlayDoesNothing)
{
    TFakeWorld World;
    TUniPlayer Player(World.Env());
    EXPECT_NO_THROW(Player.LoadMedia(""));
    EXPECT_NO_THROW(Player.Play(-1));
    EXPECT_EQ(Player.Status(), TPlayStatus::psStop);
    EXPECT_EQ(World.MadeCount(), 0);
}

// A file BASS refuses is given to DirectShow once. If that fails too, the caller sees the second
// error and the first one is dropped.
TEST(UniPlayerBackEnd, ABassFailureRetriesOnceUnderDirectShow)
{
    const QString File = FileOfSize("song.mp3", 10);
    for (const bool DirectShowFails : {false, true}) {
        SCOPED_TRACE(DirectShowFails);
        TFakeWorld World;
        World.BassFile = true;
        // Setup runs for both back ends, so the error is chosen by Kind: BASS fails in both
        // rounds, DirectShow only in the second.
        World.Setup = [DirectShowFails](TFakeMixer &M) {
            if (M.Kind == uniBass || DirectShowFails)
                M.LoadError = M.Kind == uniBass ? "bass cannot" : "directshow cannot";
        };
        TUniPlayer Player(World.Env());
        if (DirectShowFails) {
            try {
                Player.LoadMedia(File);
                // Reached only when LoadMedia returns normally; without it a missing exception
                // would pass unnoticed.
                ADD_FAILURE() << "no exception";
            } catch (const Exception &E) {
                EXPECT_EQ(E.Message(), "directshow cannot");
            }
            EXPECT_FALSE(Player.IsLoaded());
            EXPECT_FALSE(Player.TimersEnabled());
        } else {
            Player.LoadMedia(File);
            EXPECT_TRUE(Player.IsLoaded());
            EXPECT_EQ(Player.MixerVersion(), uniDirectShow);
        }
        // The fake records the call before it raises, so failed attempts count as well. One entry
        // on each side shows that the retry does not go round again.
        EXPECT_EQ(World.Made(uniBass)->Calls().filter("LoadMedia").size(), 1);
        EXPECT_EQ(World.Made(uniDirectShow)->Calls().filter("LoadMedia").size(), 1);
    }
}

// The second try under DirectShow belongs to files. A relay that cannot be opened raises at once,
// and a count of one back end shows that no other was even made.
TEST(UniPlayerBackEnd, OtherFailuresAreNotRetried)
{
    TFakeWorld World;
    World.Setup = [](TFakeMixer &M) { M.LoadError = "no line"; };
    TUniPlayer Player(World.Env());
    EXPECT_THROW(Player.LoadMedia("relay://in/In"), Exception);
    EXPECT_EQ(World.MadeCount(), 1);
    EXPECT_EQ(World.Made(uniBassRelay)->Calls().filter("LoadMedia").size(), 1);
}

// The three checks (devices, existence, size) come after the back end is made but before it is
// asked to load. Each failure leaves the player stopped and unloaded.
TEST(UniPlayerBackEnd, LoadErrorsLeaveThePlayerUnloaded)
{
    struct Case
    {
        QString Name;
        bool RealDevices;
        QString Key;
    };
    const Case Cases[] = {
        {FileOfSize("a.mp3", 10), false, "Error.NoSoundDevices"},
        {NewPath("missing.mp3"), true, "Error.FileNotFound"},
        {FileOfSize("empty.mp3", 0), true, "Error.ZeroFileSize"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Key.toStdString());
        TFakeWorld World;
        World.RealDevices = C.RealDevices;
        TUniPlayer Player(World.Env());
        try {
            // No name has been given yet, so this Play does nothing; the exception expected below
            // has to come from LoadMedia.
            Player.Play(0);
            Player.LoadMedia(C.Name);
            ADD_FAILURE() << "no exception";
        } catch (const Exception &E) {
            // The message is the text looked up under the key, so the test does not depend on its
            // wording.
            EXPECT_EQ(E.Message(), Hooks::GetVar(C.Key));
        }
        EXPECT_FALSE(Player.IsLoaded());
        EXPECT_EQ(Player.Status(), TPlayStatus::psStop);
        // Play tries the name again and meets the same error.
        EXPECT_THROW(Player.Play(0), Exception);
        // The back end exists, but its LoadMedia was not reached, neither by the load nor by the
        // second attempt through Play.
        EXPECT_TRUE(World.Made(uniDirectShow)->Calls().filter("LoadMedia").isEmpty());
    }
}

// Back ends are kept and reused when the player switches, so the one left behind must lose its
// callback; otherwise it could still hand audio blocks to a player that has moved on.
TEST(UniPlayerBackEnd, SwitchingClearsTheCallbackAndCopiesTheDevices)
{
    TFakeWorld World;
    TUniPlayer Player(World.Env());
    Player.SetMixerVersion(uniDirectShow);
    TFakeMixer *DirectShow = World.Made(uniDirectShow);
    Player.SetupMixer();
    Player.SetMixerVersion(uniVolumeMixer);
    EXPECT_EQ(DirectShow->Calls().last(), "SetOnAudioBuffer empty");
    EXPECT_FALSE(DirectShow->GetOnAudioBuffer());
    // The device list is the player's own copy.
    ASSERT_EQ(Player.Devices().Count(), 2);
    // Emptying the back end's own list must not change what the player answers; the player would
    // lose its devices here if it only pointed at that list.
    World.Made(uniVolumeMixer)->Devices.Clear();
    EXPECT_EQ(Player.Devices().Count(), 2);
    // The cached object comes back; uniNone drops the current one.
    Player.SetMixerVersion(uniDirectShow);
    // Three switches but two objects: the return to DirectShow found the one made first.
    EXPECT_EQ(World.MadeCount(), 2);
    Player.SetMixerVersion(uniNone);
    EXPECT_FALSE(Player.IsValidMixer());
    // The BASS kinds only while the library is loaded.
    World.BassLoaded = false;
    // The library flag is looked at when switching, not only when the player is built, so a
    // request for BASS now ends in uniNone.
    Player.SetMixerVersion(uniBass);
    EXPECT_EQ(Player.MixerVersion(), uniNone);
}

// A device is matched against the list of the back end in use, which may know it under another
// entry or not at all.
TEST(UniPlayerBackEnd, TheDeviceIsMappedOntoTheBackEndsList)
{
    TFakeWorld World;
    TUniPlayer Player(World.Env());
    TMixerDevice Wanted;
    Wanted.ID = "out";
    Wanted.Name = "Out";
    // No back end exists yet. The wish is kept and handed on once LoadMedia has made one.
    Player.SetDevice(&Wanted);
    Player.LoadMedia(FileOfSize("a.wav", 10));
    EXPECT_TRUE(World.Made(uniDirectShow)->Calls().contains("SetDevice out"));
    EXPECT_EQ(Player.DeviceIndex(), Player.Devices().IndexOfDevice(&Wanted, true));
    // A device that is gone falls back to the list's default entry.
    TMixerDevice Gone;
    Gone.ID = "gone";
    World.Made(uniDirectShow)->ClearCalls();
    Player.SetDevice(&Gone);
    // Comparing the whole list also shows that changing the device sends nothing else to the back
    // end.
    EXPECT_EQ(World.Made(uniDirectShow)->Calls(), QStringList{"SetDevice "});
}

// With the default fade the mix point and the stop point are both the end of the file, and the
// level is full from the first tick. Volumes are counted from 0 to 100000.
TEST_F(UniPlayer, DefaultFadeOnAThreeMinuteFileStopsAt180000ByTheClock)
{
    Load(180000);
    Player.Play(-1);
    // Absolute positions on the item: the default out marks are resolved against the duration, so
    // a distance of 0 from the end becomes 180000.
    EXPECT_EQ(Player.GetMixPositionMs(), 180000);
    EXPECT_EQ(Player.GetMixFade().GetValue(wmOutMix), 180000);
    Tick(Player, World, Mixer);
    EXPECT_EQ(Player.Volume(), 100000);
    // The back end ends early; the clock goes on to the stop point.
    Mixer->Duration = 170000;
    // The target lies beyond the end on purpose, so the loop ends through the player's stop and
    // not by reaching a position.
    PlayUntil(Player, World, Mixer, 190000);
    EXPECT_EQ(Events.Stop, 1);
    EXPECT_EQ(Events.Preload, 1);
    EXPECT_EQ(Events.Mix, 1);
    EXPECT_EQ(Events.MixAt, 180000);
    EXPECT_EQ(Player.Status(), TPlayStatus::psStop);
    // One call shows that the player stopped the back end once and did not repeat it on later
    // ticks.
    EXPECT_EQ(Mixer->Calls().filter("Stop").size(), 1);
    EXPECT_NE(Player.GetRealStopTime(), 0);
}

// The player works out one level and converts it for each back end. DirectShow takes hundredths of
// a decibel: half is 20 * log10(0.5) = -6.02 dB, sent as -602, and silence is -10000. BASS takes
// the 0 to 100000 value as it is.
TEST_F(UniPlayer, EnvelopeFollowsTheFadeAndVolumeIsSentInEachBackEndsUnits)
{
    struct Case
    {
        TUniMixerVersion Kind;
        double MaxVolumePercent;
        bool Muted;
        qint32 Sent;
    };
    // Full level, half level (-6.02 dB), silence.
    const Case Cases[] = {
        {uniDirectShow, 1.0, false, 0},      {uniDirectShow, 0.5, false, -602},
        {uniDirectShow, 0.5, true, -10000},  {uniBass, 0.5, false, 50000},
        {uniBass, 1.0, true, 0},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(int(C.Kind));
        TFakeWorld W;
        W.BassFile = C.Kind == uniBass;
        TUniPlayer P(W.Env());
        P.LoadMedia(File);
        TFakeMixer *M = W.Made(C.Kind);
        ASSERT_NE(M, nullptr);
        P.SetMaxVolumePercent(C.MaxVolumePercent);
        // Muting wins over the maximum volume: 0.5 muted is sent as silence, not as half.
        P.SetMuted(C.Muted);
        P.Play(0);
        Tick(P, W, M, 10);
        EXPECT_EQ(M->GetVolume(), C.Sent);
    }

    // Fade in over 1 s from 0, out over the last 2 s to 0: the envelope at
    // points along the item (on the BASS back end, which takes V itself).
    Load(6000, uniBass);
    // On 6000 ms the fade in covers 0 to 1000 and the fade out 4000 to 6000. At 500 half of the
    // rise is done, giving 50000; at 5500 a quarter of the fall is left, giving 25000.
    Player.SetSimpleFade(Fade(1000, 2000));
    Player.Play(0);
    const std::pair<TDurationMs, qint32> Points[] = {
        {500, 50000}, {1000, 100000}, {3000, 100000}, {4000, 100000}, {5000, 50000}, {5500, 25000}};
    // PlayUntil only moves forward, so the points must ascend. They must also be multiples of the
    // 20 ms step, or the position would overshoot them and the equality would fail.
    for (const auto &[At, Volume] : Points) {
        PlayUntil(Player, World, Mixer, At);
        EXPECT_EQ(Player.PositionMs(), At);
        EXPECT_EQ(Player.Volume(), Volume) << At;
        EXPECT_EQ(Mixer->GetVolume(), Volume) << At;
    }
    PlayUntil(Player, World, Mixer, 7000);
    EXPECT_EQ(Events.Stop, 1);
}

// The position comes from the player's clock, corrected by the back end within limits: a large
// jump of the clock is not counted, and a back end that runs ahead pulls the position on by 250 ms
// at most.
TEST_F(UniPlayer, ClockIsReanchoredAfterAJumpAndTheBackEndMayLeadBy250)
{
    Load(60000);
    Player.Play(0);
    Tick(Player, World, Mixer, 10);
    ASSERT_EQ(Player.PositionMs(), 200);
    // A leap of 1.5 s: the clock carries on from the last accepted position.
    World.Clock += 1500;
    // A step of 0 leaves both clock and back end alone, so this tick sees nothing but the 1500 ms
    // leap. The next tick adds its normal 20 ms to 200.
    Tick(Player, World, Mixer, 1, 0);
    EXPECT_EQ(Player.PositionMs(), 200);
    Tick(Player, World, Mixer, 1, 20);
    EXPECT_EQ(Player.PositionMs(), 220);
    // A back end 400 ms ahead counts as 250 ahead, then the clock runs from there.
    Mixer->SetPositionMs(Player.PositionMs() + 20 + 400);
    // Passing no back end keeps Tick from moving it on, so it still reports the position set
    // above.
    Tick(Player, World, nullptr);
    EXPECT_EQ(Player.PositionMs(), 220 + 20 + 250);
    // A back end behind the clock does not hold it back.
    Mixer->SetPositionMs(0);
    Tick(Player, World, nullptr);
    // 490 + 20: the back end's 0 is ignored.
    EXPECT_EQ(Player.PositionMs(), 510);
    // A back end that cannot tell leaves the clock as it is.
    Mixer->PositionRaises = true;
    Tick(Player, World, nullptr);
    EXPECT_EQ(Player.PositionMs(), 530);
    EXPECT_TRUE(Player.IsPlayed);
}

// Each event belongs to a point on the item and comes once per playback, though many ticks follow
// the point. Here they are 4500, 5000 and 6000.
TEST_F(UniPlayer, PreloadMixAndStopEachFireOnceAtTheirPoints)
{
    Load(6000);
    TSimpleFade F = Fade(0, 2000);
    // The mix point 1 s before the end: absolute 5000.
    F.SetValue(wmOutMix, 1000);
    Player.SetSimpleFade(F);
    // Counted back from the mix point, not from the end of the file: 5000 - 500 = 4500.
    Player.SetPreloadMs(500);
    Player.Play(0);
    PlayUntil(Player, World, Mixer, 8000);
    EXPECT_EQ(Events.Preload, 1);
    EXPECT_EQ(Events.PreloadAt, 4500);
    EXPECT_EQ(Events.Mix, 1);
    EXPECT_EQ(Events.MixAt, 5000);
    EXPECT_EQ(Events.Stop, 1);
    EXPECT_EQ(Player.Status(), TPlayStatus::psStop);

    // DisableOnMix: neither event fires for that playback, the stop does.
    Events = TEvents();
    Events.Attach(Player);
    Player.Play(0);
    Player.DisableOnMix();
    PlayUntil(Player, World, Mixer, 8000);
    EXPECT_EQ(Events.Preload, 0);
    EXPECT_EQ(Events.Mix, 0);
    EXPECT_EQ(Events.Stop, 1);
}

// The correction is taken off the mix point: by default that is the end, so 6000 - 300 = 5700.
TEST_F(UniPlayer, MixCorrectionBringsThePointsForward)
{
    Load(6000);
    Player.SetMixCorrectionMs(300);
    Player.Play(0);
    PlayUntil(Player, World, Mixer, 8000);
    EXPECT_EQ(Events.MixAt, 5700);
}

// A fade set during a fade-out is dropped, so the mixing state has to be cleared on every way to a
// stop; if it stayed set, the fade meant for the next item would be lost without notice.
TEST_F(UniPlayer, AFadeHandedOverAfterAStopIsUsedByTheNextPlay)
{
    Load(6000);
    Player.Play(0);
    PlayUntil(Player, World, Mixer, 1000);
    Player.FadeOut(false);
    EXPECT_TRUE(Player.IsMixing);
    // During the fade-out the new fade is ignored.
    const TSimpleFade NewFade = Fade(2000, 0);
    Player.SetSimpleFade(NewFade);
    EXPECT_EQ(Player.GetSimpleFade(), TSimpleFade());
    Player.Stop();
    EXPECT_FALSE(Player.IsMixing);
    Player.SetSimpleFade(NewFade);
    EXPECT_EQ(Player.GetSimpleFade(), NewFade);
    Player.Play(0);
    PlayUntil(Player, World, Mixer, 1000);
    // The new 2000 ms fade in is half done at 1000. The default fade would give 100000 here.
    EXPECT_EQ(Player.Volume(), 50000);

    // The same after a playback the mix timer mixed and stopped by itself.
    PlayUntil(Player, World, Mixer, 8000);
    ASSERT_EQ(Player.Status(), TPlayStatus::psStop);
    Player.SetSimpleFade(Fade(4000, 0));
    Player.Play(0);
    PlayUntil(Player, World, Mixer, 1000);
    // 1000 of 4000 ms gives 25000. A reading of 50000 would mean that the earlier 2000 ms fade was
    // still in use.
    EXPECT_EQ(Player.Volume(), 25000);
}

// FadeOut places a new out end at the current position plus the stop length, 2000 + 1000 = 3000,
// far from the end of the 60 s item. The mix event and the stop follow that new end.
TEST_F(UniPlayer, FadeOutRampsFromTheCurrentVolumeByTheStopFade)
{
    Load(60000);
    TSimpleFade F;
    F.SetValue(wmStopLength, 1000);
    Player.SetSimpleFade(F);
    Player.Play(0);
    PlayUntil(Player, World, Mixer, 2000);
    Player.FadeOut(true);
    EXPECT_EQ(Player.GetMixFade().GetValue(wmOutEnd), 3000);
    PlayUntil(Player, World, Mixer, 2500);
    // Half of the 1000 ms ramp has passed, so half of the starting 100000 is left.
    EXPECT_EQ(Player.Volume(), 50000);
    PlayUntil(Player, World, Mixer, 10000);
    EXPECT_EQ(Events.Stop, 1);
    EXPECT_EQ(Events.Mix, 1);
    EXPECT_EQ(Events.MixAt, 3000);
}

// Before the out end, Pause reaches the back end. After it, only the player's own status changes
// and the back end plays on.
TEST_F(UniPlayer, PauseAfterTheOutEndLeavesTheBackEndRunning)
{
    Load(6000);
    Player.SetSimpleFade(Fade(0, 2000));
    // Without this the player would stop at 6000 and could not be paused at 6100.
    Player.SetStopOnFadeOut(false);
    Player.Play(0);
    PlayUntil(Player, World, Mixer, 3000);
    Player.Pause();
    EXPECT_EQ(Player.Status(), TPlayStatus::psPause);
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psPause);
    // Paused, the position holds while the clock runs.
    Tick(Player, World, Mixer, 50);
    EXPECT_EQ(Player.PositionMs(), 3000);
    Player.UnPause();
    Tick(Player, World, Mixer, 5);
    // Five steps of 20 ms after 3000: the second that passed while paused is not made up.
    EXPECT_EQ(Player.PositionMs(), 3100);
    EXPECT_EQ(Events.Pause, 1);
    EXPECT_EQ(Events.UnPause, 1);

    PlayUntil(Player, World, Mixer, 6100);
    ASSERT_EQ(Player.Status(), TPlayStatus::psPlay);
    // Drops the "Pause" recorded at 3000, which would make the check below fail.
    Mixer->ClearCalls();
    Player.Pause();
    EXPECT_EQ(Player.Status(), TPlayStatus::psPause);
    EXPECT_FALSE(Mixer->Calls().contains("Pause"));
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psPlay);
}

// The request is used up when it takes effect: the flag is off again afterwards, and the end of
// the item gives OnPauseOnEnd in place of the mix and status events.
TEST_F(UniPlayer, PauseOnEndPausesWhenTheStopPointIsReached)
{
    Load(6000);
    Player.SetSimpleFade(Fade(0, 2000));
    Player.SetPauseOnEnd(true);
    Player.Play(0);
    // Taken after Play, so that only changes made at the end of the item are compared.
    const int StatusChangesBefore = Events.StatusChanged;
    // Positions move in steps of 20, so this ends at 6000. The extra ticks give the timers room to
    // act and would show an event raised twice.
    PlayUntil(Player, World, Mixer, 5990);
    Tick(Player, World, Mixer, 3);
    EXPECT_EQ(Events.PauseOnEnd, 1);
    EXPECT_EQ(Player.Status(), TPlayStatus::psPause);
    EXPECT_FALSE(Player.PauseOnEnd());
    // No mix and no status event; the back end itself is not paused.
    EXPECT_EQ(Events.Mix, 0);
    EXPECT_EQ(Events.StatusChanged, StatusChangesBefore);
    EXPECT_FALSE(Mixer->Calls().contains("Pause"));
}

TEST_F(UniPlayer, SetPositionRightAfterPlayFromTheStartIsIgnored)
{
    Load(6000);
    Player.Play(-1);
    // -1 marks a playback that has not had its first tick, although the back end was already sent
    // to 0.
    EXPECT_EQ(Player.PositionMs(), -1);
    EXPECT_EQ(Mixer->Calls().filter("SetPositionMs").last(), "SetPositionMs 0");
    Player.SetPositionMs(3000);
    // Still the one call made by Play: the jump to 3000 was ignored and is not carried out later
    // either.
    EXPECT_EQ(Mixer->Calls().filter("SetPositionMs").size(), 1);
    Tick(Player, World, Mixer);
    Player.SetPositionMs(3000);
    EXPECT_EQ(Mixer->Calls().filter("SetPositionMs").last(), "SetPositionMs 3000");
    // An accepted jump shows at once, before the next tick, and the clock then runs on from there
    // to 3020.
    EXPECT_EQ(Player.PositionMs(), 3000);
    Tick(Player, World, Mixer);
    EXPECT_EQ(Player.PositionMs(), 3020);
    // A back end that stopped on its own is started again.
    Mixer->Stop();
    Player.SetPositionMs(1000);
    EXPECT_EQ(Mixer->GetStatus(), TPlayStatus::psPlay);
}

// Without a known end there is nothing to measure out marks from, so only the fade in works and
// the player runs until it is told to stop.
TEST_F(UniPlayer, AStreamHasOnlyFadeInMarksAndNeverStopsItself)
{
    World.Setup = [](TFakeMixer &M) { M.Duration = Unknown; };
    TSimpleFade F = Fade(1000, 2000);
    Player.SetSimpleFade(F);
    Player.LoadMedia("http://radio/stream");
    Mixer = World.Made(uniBass);
    Events.Attach(Player);
    ASSERT_TRUE(Player.IsStream());
    ASSERT_TRUE(Player.IsMaxDuration());
    Player.Play(0);
    EXPECT_EQ(Player.DurationMs(), Unknown);
    Tick(Player, World, Mixer, 25);
    // 25 ticks are 500 ms, half of the 1000 ms fade in.
    EXPECT_EQ(Player.Volume(), 50000);
    // Hours of clock in steps the clock accepts: no stop, no mix.
    for (int I = 0; I < 200; ++I)
        Tick(Player, World, Mixer, 1, 900);
    // Full level shows that the 2000 ms fade out set above has no effect on a stream.
    EXPECT_EQ(Player.Volume(), 100000);
    EXPECT_EQ(Player.Status(), TPlayStatus::psPlay);
    EXPECT_EQ(Events.Mix + Events.Preload + Events.Stop, 0);
}

// Detection needs the quiet to last 5 s by default, and the way back uses the fade's
// wmAutoDelayOn, 1 s here. The percent value tells how much of the running delay has passed.
TEST_F(UniPlayer, SilenceDetectorTogglesAfterItsDelay)
{
    Load(600000);
    TSimpleFade F;
    F.SetValue(wmAutoDelayOn, 1000);
    Player.SetSimpleFade(F);
    Player.Play(0);
    // Quiet: below 15 % of full scale (4915).
    Mixer->MeterLeft = 4000;
    // One channel may lie above the limit: 4000 and 5000 together still count as quiet.
    Mixer->MeterRight = 5000;
    // 126 ticks are 2520 ms, about half of the 5000 ms delay. The next 126 bring it to 5040 and
    // over the limit.
    Tick(Player, World, Mixer, 126);
    EXPECT_NEAR(Player.SilenceDetectorPercent(), 0.5, 0.01);
    EXPECT_FALSE(Player.IsSilenceDetected());
    Tick(Player, World, Mixer, 126);
    EXPECT_TRUE(Player.IsSilenceDetected());
    EXPECT_EQ(Events.Silence, 1);
    // Loud again: back after the shorter delay while silence was detected.
    Mixer->MeterLeft = Mixer->MeterRight = 20000;
    // 26 ticks are 520 ms, about half of the 1000 ms delay for the way back.
    Tick(Player, World, Mixer, 26);
    EXPECT_NEAR(Player.SilenceDetectorPercent(), 0.5, 0.03);
    Tick(Player, World, Mixer, 26);
    EXPECT_FALSE(Player.IsSilenceDetected());
    EXPECT_EQ(Events.Silence, 2);
    // A short burst of sound winds a running timer back at twice its length.
    Mixer->MeterLeft = Mixer->MeterRight = 100;
    Tick(Player, World, Mixer, 100);
    Mixer->MeterLeft = Mixer->MeterRight = 20000;
    Tick(Player, World, Mixer, 25);
    // The quiet counts as 1980 ms, since its first tick starts the timer. The 500 ms of sound pass
    // and take off 1000, leaving 1480 of 5000, about 0.296.
    EXPECT_NEAR(Player.SilenceDetectorPercent(), (1980 - 500) / 5000.0, 0.01);
    EXPECT_EQ(Events.Silence, 2);
    EXPECT_EQ(Player.GetMaxMeter(0, false), 20000);
    EXPECT_EQ(Player.GetMeter(1, false), 20000);
}

// The back end may answer with a differently spelled name than it was given. The player must still
// regard the item as loaded and keep the caller's spelling.
TEST_F(UniPlayer, MixerNameInCapitalsPlaysThroughTheVolumeMixer)
{
    World.Setup = [](TFakeMixer &M) {
        M.Duration = Unknown;
        M.Canonical = [](const QString &Name) { return QString(Name).replace("MIXER://", "mixer://"); };
    };
    Player.LoadMedia("MIXER://in/Line In/out/Speakers/100/False");
    Mixer = World.Made(uniVolumeMixer);
    ASSERT_NE(Mixer, nullptr);
    EXPECT_TRUE(Player.IsLoaded());
    EXPECT_EQ(Player.MediaName(), "MIXER://in/Line In/out/Speakers/100/False");
    Player.Play(0);
    Tick(Player, World, Mixer, 5);
    // Play did not load the item again, although the back end's name differs from the requested
    // one.
    EXPECT_EQ(Mixer->Calls().filter("LoadMedia").size(), 1);
    EXPECT_EQ(Player.PositionMs(), 100);
    // The volume mixer takes V itself.
    EXPECT_EQ(Mixer->GetVolume(), 100000);
    EXPECT_EQ(Player.MixerStatus(), TPlayStatus::psPlay);
}

// The two timers treat an exception differently: the position timer writes it to the debug log and
// goes on, while the mix timer also reports it and ends the playback.
TEST_F(UniPlayer, TickFailuresAreLoggedAndDealtWith)
{
    Load(6000);
    Player.SetUseDebugLog(true);
    Player.Play(0);
    // The position timer logs and carries on.
    Mixer->VolumeRaises = true;
    Tick(Player, World, Mixer, 2);
    EXPECT_EQ(Player.DebugList().filter("ERROR: SetPositionAndPlayMarks: volume refused").size(), 2);
    // Two ticks moved the position by 40 although sending the volume failed both times.
    EXPECT_EQ(Player.PositionMs(), 40);
    Mixer->VolumeRaises = false;
    // The mix timer logs with the media name and stops playback.
    Player.OnPreloadNext = [](TUniPlayer *) { throw Exception("preload refused"); };
    PlayUntil(Player, World, Mixer, 8000);
    EXPECT_EQ(Player.Status(), TPlayStatus::psStop);
    EXPECT_EQ(World.LoggedErrors(), QStringList{File + ": preload refused"});
    EXPECT_EQ(Player.DebugList().filter("ERROR: StopFadeMix: preload refused").size(), 1);
    // The stop forced by the error still raises OnStop, and only once.
    EXPECT_EQ(Events.Stop, 1);
}

TEST_F(UniPlayer, BufferCallbackFailureIsLoggedAndTheBlockPassesOn)
{
    Load(6000);
    Player.SetUseDebugLog(true);
    // What the player installed in the back end. It is fetched once, before any handler is set,
    // and still follows the later changes, so it looks up the current handler on each call.
    const TAudioBufferCallBack Forwarder = Mixer->GetOnAudioBuffer();
    ASSERT_TRUE(Forwarder);
    WAVEFORMATEX Format{};
    char Block[16] = {};
    // With no handler the full length comes back, which passes the block on; with one, the
    // handler's answer is returned as it is. When the handler raises, the full length is used
    // again.
    EXPECT_EQ(Forwarder(Block, 16, Format), 16);
    Player.SetOnAudioBuffer([](void *, quint32, WAVEFORMATEX &) -> qint32 { return 7; });
    EXPECT_EQ(Forwarder(Block, 16, Format), 7);
    Player.SetOnAudioBuffer(
        [](void *, quint32, WAVEFORMATEX &) -> qint32 { throw Exception("dsp failed"); });
    EXPECT_EQ(Forwarder(Block, 16, Format), 16);
    EXPECT_EQ(Player.DebugList().last(), "10:11:12.345 | ERROR: OnInternalAudioBuffer: dsp failed");
}

// The preload, mix and stop points all fall on 6000 here, so this also fixes the order in which
// they are handled and logged.
TEST_F(UniPlayer, DebugLogLines)
{
    // Switched on before loading, since the LoadMedia lines are part of what is expected.
    Player.SetUseDebugLog(true);
    Load(6000);
    Player.SetSimpleFade(Fade(0, 2000));
    Player.Play(0);
    PlayUntil(Player, World, Mixer, 8000);
    const QString T = "10:11:12.345 | ";
    // Continuation lines carry blanks as wide as the time, which keeps the bars in one column.
    const QString C = "             | ";
    const QStringList Expected = {
        QString(50, '='),
        T + "LoadMedia: " + File,
        T + "Duration: 6000",
        T + "Play: " + File,
        T + "Duration: 6000",
        T + "[Preload]: " + File,
        C + "  PlayPos=6000",
        C + "  MixPos=6000",
        C + "  DeltaPos=0",
        C + "  MixPosition=6000",
        C + "  StopPosition=6000",
        C + "  Status=Play",
        C + "  Fade=OutStart=2;OutLength=2",
        // The fake's meter is silent: detected after 5 s.
        C + "  Silence=True",
        C + "  MixerStatus=Play",
        C + "  MixerPos=6000",
        T + "DoPreload: ",
    };
    const QStringList Lines = Player.DebugList();
    ASSERT_GE(Lines.size(), Expected.size());
    // Joined into one text, so that a failure prints both logs line by line.
    EXPECT_EQ(Lines.mid(0, Expected.size()).join('\n').toStdString(),
              Expected.join('\n').toStdString());
    // Of the remaining lines only the event headings are compared: the mix has to come before the
    // stop, and nothing else may follow.
    EXPECT_EQ(Lines.mid(Expected.size()).filter("| [").join('\n').toStdString(),
              (T + "[Mix]: " + File + "\n" + T + "[Stop]: " + File).toStdString());
    EXPECT_TRUE(Lines.contains(T + "Stop: "));
    Player.ClearDebugLog();
    EXPECT_TRUE(Player.DebugList().isEmpty());
}

TEST_F(UniPlayer, CloseMediaStopsAndUnloads)
{
    Load(6000);
    Player.Play(0);
    Player.CloseMedia();
    EXPECT_EQ(Events.Stop, 1);
    EXPECT_FALSE(Player.IsLoaded());
    EXPECT_TRUE(Player.MediaName().isEmpty());
    EXPECT_FALSE(Player.TimersEnabled());
    // The order matters: the back end is stopped before its media is closed.
    EXPECT_EQ(Mixer->Calls().mid(Mixer->Calls().size() - 2),
              (QStringList{"Stop", "CloseMedia"}));
    // Nothing loaded: the ticks do nothing.
    const QStringList Before = Mixer->Calls();
    Tick(Player, World, Mixer, 5);
    EXPECT_EQ(Mixer->Calls(), Before);
}

// The timers tick on their own threads here; the main thread serves their
// hand-overs while it changes the fade and reads the position.
TEST(UniPlayerThreads, EventsOfTheTicksRunOnTheMainThread)
{
    // Runs the player on its own timers and real time, so the exact positions of the other tests
    // cannot be checked here; the test counts events and the threads they came on.
    TFakeWorld World;
    World.Clock = 0;
    // Kept short because each round takes real time.
    World.Setup = [](TFakeMixer &M) { M.Duration = 400; };
    TUniPlayerEnvironment Env = World.Env(true);
    // Without this function the world's hand-driven clock is out of use. Nobody moves the fake on
    // either, and a back end that lags does not hold the position back.
    Env.ClockMs = {};
    TUniPlayer Player(Env);
    // Atomic because a handler that ran on a timer thread, the very case being looked for, would
    // write it beside the main thread.
    std::atomic<int> OffMain{0};
    std::atomic<int> Stops{0}, Mixes{0}, Preloads{0};
    const auto Count = [&OffMain](std::atomic<int> &Counter) {
        // Counter is itself a reference, so the handler refers to the caller's atomic and not to
        // this function's parameter.
        return [&OffMain, &Counter](TUniPlayer *) {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                ++OffMain;
            ++Counter;
        };
    };
    Player.OnStop = Count(Stops);
    Player.OnMix = Count(Mixes);
    Player.OnPreloadNext = Count(Preloads);
    // The log is written from both timer threads and the main thread.
    Player.SetUseDebugLog(true);
    Player.LoadMedia(FileOfSize("short.wav", 10));
    TFakeMixer *Mixer = World.Made(uniDirectShow);
    ASSERT_NE(Mixer, nullptr);
    // The second round shows that the once-only events are armed again by a new Play.
    for (int Round = 0; Round < 2; ++Round) {
        Player.Play(0);
        // The pass limit keeps the test from hanging if the stop never comes.
        for (int I = 0; I < 400 && Player.Status() != TPlayStatus::psStop; ++I) {
            // Set on each pass to make the main thread write the fade while the timer threads use
            // it.
            Player.SetSimpleFade(Fade(100, 100));
            (void)Player.PositionMs();
            (void)Player.GetMixFade();
            // The timer threads hand their events over to this thread, which has to process them;
            // without this call the handlers would not run.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        EXPECT_EQ(Player.Status(), TPlayStatus::psStop);
    }
    EXPECT_EQ(Stops, 2);
    EXPECT_EQ(Mixes, 2);
    EXPECT_EQ(Preloads, 2);
    EXPECT_EQ(OffMain, 0);
    EXPECT_EQ(Player.DebugList().filter("| [Stop]: ").size(), 2);
    EXPECT_EQ(Player.Timers().Count(), 2);
    EXPECT_EQ(Player.Timers().Items(0)->TimerName(), "TUniPlayer.FMixTimer");
    EXPECT_EQ(Player.Timers().Items(1)->TimerName(), "TUniPlayer.FPositionTimer");
}

// The intro counts down from the start and the outro runs over the last seconds. On a 6 s item at
// 0.5 s, 2 - 0.5 = 1.5 s of intro is left, and the 3 s outro begins only at 3 s.
TEST_F(UniPlayer, IntroOutroCountersAndMetersInDecibels)
{
    Load(6000);
    Player.SetIntroSec(2);
    Player.SetOutroSec(3);
    EXPECT_EQ(Player.IntroLeftSec(), 0) << "stopped";
    Player.Play(0);
    Mixer->MeterLeft = 16384;
    Mixer->MeterRight = 9;
    PlayUntil(Player, World, Mixer, 500);
    EXPECT_DOUBLE_EQ(Player.IntroLeftSec(), 1.5);
    EXPECT_EQ(Player.OutroLeftSec(), 0);
    // 16384 is half of full scale, 20 * log10(0.5) = -6.02 dB. The right channel's 9 is so low
    // that the answer is the floor of -91 and not the computed value.
    EXPECT_NEAR(Player.GetMeterDb(0, false), -6.02, 0.01);
    EXPECT_EQ(Player.GetMeterDb(1, false), -91);
    Player.SetMaxVolumePercent(0.5);
    // The new maximum reaches the level on the next tick, so the meter is read after it.
    Tick(Player, World, Mixer);
    // With true the reading is scaled by the current level, 16384 * 0.5 = 8192; with false it
    // stays as the back end gave it.
    EXPECT_EQ(Player.GetMeter(0, true), 8192);
    EXPECT_EQ(Player.GetMaxMeter(0, false), 16384);
    PlayUntil(Player, World, Mixer, 4000);
    EXPECT_EQ(Player.IntroLeftSec(), 0);
    // At 4 s the item has 6 - 4 = 2 s to go, which is both the outro left and the position counted
    // from the end.
    EXPECT_DOUBLE_EQ(Player.OutroLeftSec(), 2.0);
    EXPECT_DOUBLE_EQ(Player.BackPositionSec(), 2.0);
}
