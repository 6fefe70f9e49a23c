#pragma once
// A BASS function table for the back-end tests: every function answers from
// one shared state that the test sets, records what it was asked, and keeps
// the callbacks the back ends install so that the test can play the
// library's threads. Installed for the life of a TFakeBass.
#include "audio/Audio_BassDll.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace fakebass {

inline constexpr Bass::DWORD FileHandle = 11;
inline constexpr Bass::DWORD UrlHandle = 12;
inline constexpr Bass::DWORD RecordHandle = 21;
inline constexpr Bass::DWORD PushHandle = 22;

struct TLayout
{
    Bass::DWORD Rate = 44100;
    Bass::DWORD Channels = 2;
    bool EightBit = false;
};

struct TState
{
    std::recursive_mutex Lock;
    // What the library answers.
    bool OpensFile = true;
    bool OpensUrl = true;
    Bass::QWORD LengthBytes = 3 * 176400;
    Bass::QWORD PositionBytes = 0;
    Bass::DWORD Active = Bass::ACTIVE_STOPPED;
    bool PlaySucceeds = true;
    int ErrorCode = 0;
    Bass::QWORD FileEnd = 1000;
    Bass::QWORD FileDownload = 1000;
    std::string Tags;
    float Volume = 1;
    float Pan = 0;
    Bass::DWORD Level = 0;
    TLayout Layout;
    // The relay: what the input records in, what the push stream takes,
    // what it holds and whether it plays.
    TLayout RecordLayout;
    TLayout PushLayout;
    bool PushTakesRecordLayout = true;
    Bass::QWORD Queue = 0;
    Bass::DWORD PushActive = Bass::ACTIVE_STOPPED;
    // Runs inside the stream opening (on the opening thread).
    std::function<void()> OnOpen;
    // What was asked.
    int FileOpens = 0;
    int UrlOpens = 0;
    std::vector<Bass::DWORD> Freed;
    std::vector<Bass::DWORD> Stopped;
    std::vector<Bass::DWORD> Played;
    std::vector<Bass::DWORD> Paused;
    std::vector<std::pair<Bass::DWORD, Bass::DWORD>> Config;
    std::string Agent;
    Bass::DWORD RecordFlags = 0;
    Bass::DSPPROC *Dsp = nullptr;
    void *DspUser = nullptr;
    Bass::SYNCPROC *Sync = nullptr;
    void *SyncUser = nullptr;
    Bass::RECORDPROC *Record = nullptr;
    void *RecordUser = nullptr;
};

TState &State();

// Installs the table with a fresh state; the previous table comes back
// when it goes.
class TFakeBass
{
public:
    TFakeBass();
    ~TFakeBass();
    TFakeBass(const TFakeBass &) = delete;
    TFakeBass &operator=(const TFakeBass &) = delete;

private:
    const TBassApi *FPrevious;
};

} // namespace fakebass
