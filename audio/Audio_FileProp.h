#pragma once
// The playback state of the item the preview player has loaded: its fade as
// given and made absolute, the volume envelope built from it, and where
// playback stands. The player guards it with its own lock; the fields that
// the player's timer threads write while the main thread reads are atomic.
#include "audio/Audio_SimpleFade.h"
#include "audio/Class_WaveMarks.h"
#include "core/Sys_Functions.h"

#include <atomic>
#include <limits>

class TAudioFileProp
{
public:
    // StartTime_Stored while no playback is anchored.
    static constexpr qint64 NotAnchored = std::numeric_limits<qint64>::min();

    TAudioFileProp();
    TAudioFileProp(const TAudioFileProp &) = delete;
    TAudioFileProp &operator=(const TAudioFileProp &) = delete;

    // The length the marks are built for: unknown while the item has no end,
    // 0 when the given length is not positive.
    std::atomic<TDurationMs> DurationMs{0};
    // Set while the marks are rebuilt or read by a tick.
    std::atomic<bool> IsUpdating{false};
    // The fade made absolute for this playback.
    TSimpleFade MixFade;
    std::atomic<TDurationMs> MixPositionMs{0};
    // -1 right after a play from the start, until the first tick.
    std::atomic<TDurationMs> PositionMs{0};
    std::atomic<TDateTime> RealStartTime{0};
    // 0 while playing.
    std::atomic<TDateTime> RealStopTime{0};
    // The fade as the owner gave it (out marks counted from the end).
    TSimpleFade SimpleFade;
    // The monotonic clock's milliseconds at position 0 of this playback.
    std::atomic<qint64> StartTime_Stored{NotAnchored};
    std::atomic<TDurationMs> StopPositionMs{0};
    // Position in ms, volume 0..100000.
    TWaveMarkList VolumeMarks;

    void Clear();
    // The envelope of the fade from CurPosition on; nothing at all when
    // SkipOnUpdating finds a rebuild under way.
    void CreatePlayMarks(TDurationMs CurPosition, TDurationMs ADuration, bool SkipOnUpdating);
    // A fade-out by the stop fade from CurPosition, starting at CurrentVolume.
    void CreateFadeOutMarks(TDurationMs CurrentVolume, TDurationMs CurPosition);
    // ClockMs is the monotonic clock's reading at Now.
    void SetRealStartNow(TDateTime Now, qint64 ClockMs);
    // Only the first stop after a start counts.
    void SetRealStopNow(TDateTime Now);

    // Sets IsUpdating for its life and puts back what it was.
    class TUpdating
    {
    public:
        explicit TUpdating(TAudioFileProp &AProp)
            : FFlag(AProp.IsUpdating), FWas(AProp.IsUpdating.exchange(true))
        {
        }
        ~TUpdating() { FFlag = FWas; }
        TUpdating(const TUpdating &) = delete;
        TUpdating &operator=(const TUpdating &) = delete;

    private:
        std::atomic<bool> &FFlag;
        bool FWas;
    };
};
