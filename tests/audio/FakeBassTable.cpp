/*
 * Builds one table of captureless lambdas that stand in for the BASS functions and answer from a
 * replaceable TState. Constructing a TFakeBass swaps in a new state and then installs the table;
 * destroying it puts the earlier table back. The lambdas look the state up through State() at each
 * use, so the one static table serves successive states. Those that touch more than the opening
 * settings hold the state's lock while they do so, and the opening functions go through OpenWith,
 * which releases it before running the test's hook.
 */
#include "audio/FakeBassTable.h"

#include <memory>

namespace fakebass {

namespace {

using Bass::BOOL;
using Bass::DWORD;
using Bass::QWORD;

// The holder outlives each TFakeBass, so a test can still read the records after the table is
// gone; the next TFakeBass replaces the object.
std::unique_ptr<TState> &StatePtr()
{
    static std::unique_ptr<TState> Instance = std::make_unique<TState>();
    return Instance;
}

using TGuard = std::lock_guard<std::recursive_mutex>;

// Takes no lock itself: the lambdas that call it, directly or through BytesPerSecond, already hold
// it. Handles other than the recording and push ones share Layout.
TLayout LayoutOf(DWORD Handle)
{
    TState &S = State();
    if (Handle == RecordHandle)
        return S.RecordLayout;
    if (Handle == PushHandle)
        return S.PushTakesRecordLayout ? S.RecordLayout : S.PushLayout;
    return S.Layout;
}

// The default layout gives 44100 * 2 * 2 = 176400 bytes per second, so the default LengthBytes of
// 529200 lasts 3 seconds.
double BytesPerSecond(DWORD Handle)
{
    const TLayout L = LayoutOf(Handle);
    return double(L.Rate) * L.Channels * (L.EightBit ? 1 : 2);
}

// Opens is copied before the hook runs, so a hook that changes OpensFile or OpensUrl affects the
// next opening, not this one.
DWORD OpenWith(bool Opens, int &Count, DWORD Handle)
{
    // The hook is copied under the lock but called without it, so it can wait for another thread
    // that uses the table without a deadlock.
    std::function<void()> Hook;
    {
        const TGuard Guard(State().Lock);
        ++Count;
        Hook = State().OnOpen;
    }
    if (Hook)
        Hook();
    return Opens ? Handle : 0;
}

TBassApi MakeApi()
{
    TBassApi Api;
    TBassCoreApi &C = Api.Core;
    C.BASS_Init = [](int, DWORD, DWORD, void *, const void *) -> BOOL { return 1; };
    C.BASS_Free = []() -> BOOL { return 1; };
    C.BASS_SetConfig = [](DWORD Option, DWORD Value) -> BOOL {
        const TGuard Guard(State().Lock);
        State().Config.emplace_back(Option, Value);
        return 1;
    };
    // The agent is copied into a string, so the caller's buffer need not outlive the call. Other
    // options succeed and leave no record.
    C.BASS_SetConfigPtr = [](DWORD Option, const void *Value) -> BOOL {
        const TGuard Guard(State().Lock);
        if (Option == Bass::CONFIG_NET_AGENT)
            State().Agent = static_cast<const char *>(Value);
        return 1;
    };
    C.BASS_GetDeviceInfo = [](DWORD, Bass::DEVICEINFO *) -> BOOL { return 0; };
    C.BASS_SetDevice = [](DWORD) -> BOOL { return 1; };
    C.BASS_PluginLoad = [](const char *, DWORD) -> Bass::HPLUGIN { return 0; };
    C.BASS_StreamCreateFile = [](BOOL, const void *, QWORD, QWORD, DWORD) -> Bass::HSTREAM {
        return OpenWith(State().OpensFile, State().FileOpens, FileHandle);
    };
    C.BASS_StreamCreateURL = [](const char *, DWORD, DWORD, Bass::DOWNLOADPROC *,
                                void *) -> Bass::HSTREAM {
        return OpenWith(State().OpensUrl, State().UrlOpens, UrlHandle);
    };
    // The requested rate and channels are ignored: LayoutOf decides what the push stream reports.
    C.BASS_StreamCreate = [](DWORD, DWORD, DWORD, Bass::STREAMPROC *, void *) -> Bass::HSTREAM {
        return PushHandle;
    };
    C.BASS_StreamFree = [](Bass::HSTREAM Handle) -> BOOL {
        const TGuard Guard(State().Lock);
        State().Freed.push_back(Handle);
        return 1;
    };
    // Nothing in the table drains Queue; it grows until the test lowers it. The result is the
    // total queued, not the bytes just added.
    C.BASS_StreamPutData = [](Bass::HSTREAM, const void *, DWORD Length) -> DWORD {
        const TGuard Guard(State().Lock);
        State().Queue += Length;
        return DWORD(State().Queue);
    };
    C.BASS_StreamGetFilePosition = [](Bass::HSTREAM, DWORD Mode) -> QWORD {
        const TGuard Guard(State().Lock);
        return Mode == Bass::FILEPOS_END ? State().FileEnd : State().FileDownload;
    };
    C.BASS_ChannelPlay = [](DWORD Handle, BOOL) -> BOOL {
        const TGuard Guard(State().Lock);
        TState &S = State();
        // Recorded before the success check, so a refused start also appears in Played.
        S.Played.push_back(Handle);
        if (!S.PlaySucceeds)
            return 0;
        // Starting the recording handle changes neither activity value.
        if (Handle == PushHandle)
            S.PushActive = Bass::ACTIVE_PLAYING;
        else if (Handle != RecordHandle)
            S.Active = Bass::ACTIVE_PLAYING;
        return 1;
    };
    C.BASS_ChannelPause = [](DWORD Handle) -> BOOL {
        const TGuard Guard(State().Lock);
        TState &S = State();
        S.Paused.push_back(Handle);
        (Handle == PushHandle ? S.PushActive : S.Active) = Bass::ACTIVE_PAUSED;
        return 1;
    };
    C.BASS_ChannelStop = [](DWORD Handle) -> BOOL {
        const TGuard Guard(State().Lock);
        TState &S = State();
        S.Stopped.push_back(Handle);
        if (Handle == PushHandle)
            S.PushActive = Bass::ACTIVE_STOPPED;
        else if (Handle != RecordHandle)
            S.Active = Bass::ACTIVE_STOPPED;
        return 1;
    };
    C.BASS_ChannelGetPosition = [](DWORD, DWORD) -> QWORD {
        const TGuard Guard(State().Lock);
        return State().PositionBytes;
    };
    C.BASS_ChannelSetPosition = [](DWORD, QWORD Position, DWORD) -> BOOL {
        const TGuard Guard(State().Lock);
        // The end itself is a valid position: with the default length 529200 is accepted, while
        // 529201 fails and leaves the position alone.
        if (Position > State().LengthBytes)
            return 0;
        State().PositionBytes = Position;
        return 1;
    };
    C.BASS_ChannelGetLength = [](DWORD, DWORD) -> QWORD {
        const TGuard Guard(State().Lock);
        return State().LengthBytes;
    };
    C.BASS_ChannelBytes2Seconds = [](DWORD Handle, QWORD Bytes) -> double {
        const TGuard Guard(State().Lock);
        return double(Bytes) / BytesPerSecond(Handle);
    };
    C.BASS_ChannelSeconds2Bytes = [](DWORD Handle, double Seconds) -> QWORD {
        const TGuard Guard(State().Lock);
        // The cast drops the fraction: 0.00001 seconds at 176400 bytes per second is 1.764, which
        // gives 1. The result is not aligned to a whole sample frame.
        return QWORD(Seconds * BytesPerSecond(Handle));
    };
    C.BASS_ChannelGetLevel = [](DWORD) -> DWORD {
        const TGuard Guard(State().Lock);
        return State().Level;
    };
    // Reports the queued byte count whatever length is asked for, and leaves the caller's buffer
    // untouched.
    C.BASS_ChannelGetData = [](DWORD, void *, DWORD) -> DWORD {
        const TGuard Guard(State().Lock);
        return DWORD(State().Queue);
    };
    C.BASS_ChannelGetAttribute = [](DWORD, DWORD Attribute, float *Value) -> BOOL {
        const TGuard Guard(State().Lock);
        *Value = Attribute == Bass::ATTRIB_VOL ? State().Volume : State().Pan;
        return 1;
    };
    C.BASS_ChannelSetAttribute = [](DWORD, DWORD Attribute, float Value) -> BOOL {
        const TGuard Guard(State().Lock);
        (Attribute == Bass::ATTRIB_VOL ? State().Volume : State().Pan) = Value;
        return 1;
    };
    // There is one slot for all channels, so a later callback replaces the earlier one. Removing
    // it does not clear the slot.
    C.BASS_ChannelSetDSP = [](DWORD, Bass::DSPPROC *Proc, void *User, int) -> Bass::HDSP {
        const TGuard Guard(State().Lock);
        State().Dsp = Proc;
        State().DspUser = User;
        return 1;
    };
    C.BASS_ChannelRemoveDSP = [](DWORD, Bass::HDSP) -> BOOL { return 1; };
    C.BASS_ChannelSetSync = [](DWORD, DWORD, QWORD, Bass::SYNCPROC *Proc,
                               void *User) -> Bass::HSYNC {
        const TGuard Guard(State().Lock);
        State().Sync = Proc;
        State().SyncUser = User;
        // Any nonzero handle means success to the caller.
        return 7;
    };
    C.BASS_ChannelRemoveSync = [](DWORD, Bass::HSYNC) -> BOOL { return 1; };
    C.BASS_ChannelIsActive = [](DWORD Handle) -> DWORD {
        const TGuard Guard(State().Lock);
        return Handle == PushHandle ? State().PushActive : State().Active;
    };
    C.BASS_ChannelGetInfo = [](DWORD Handle, Bass::CHANNELINFO *Info) -> BOOL {
        const TGuard Guard(State().Lock);
        const TLayout L = LayoutOf(Handle);
        *Info = {};
        Info->freq = L.Rate;
        Info->chans = L.Channels;
        Info->flags = L.EightBit ? Bass::SAMPLE_8BITS : 0;
        Info->ctype = 0x10005;
        Info->origres = 16;
        return 1;
    };
    C.BASS_ChannelGetTags = [](DWORD, DWORD) -> const char * {
        const TGuard Guard(State().Lock);
        // The pointer stays valid only until Tags changes or the state is replaced; the lock does
        // not cover its later use.
        return State().Tags.empty() ? nullptr : State().Tags.c_str();
    };
    C.BASS_ChannelLock = [](DWORD, BOOL) -> BOOL { return 1; };
    C.BASS_ChannelUpdate = [](DWORD, DWORD) -> BOOL { return 1; };
    C.BASS_ChannelSetDevice = [](DWORD, DWORD) -> BOOL { return 1; };
    C.BASS_RecordGetDeviceInfo = [](DWORD, Bass::DEVICEINFO *) -> BOOL { return 0; };
    C.BASS_RecordInit = [](int) -> BOOL { return 1; };
    C.BASS_RecordSetDevice = [](DWORD) -> BOOL { return 1; };
    // Stores the requested format in RecordLayout, which the push handle also reports while
    // PushTakesRecordLayout is set. EightBit keeps the test's value, whatever Flags says.
    C.BASS_RecordStart = [](DWORD Rate, DWORD Channels, DWORD Flags, Bass::RECORDPROC *Proc,
                            void *User) -> Bass::HRECORD {
        const TGuard Guard(State().Lock);
        TState &S = State();
        S.RecordLayout.Rate = Rate;
        S.RecordLayout.Channels = Channels;
        S.RecordFlags = Flags;
        S.Record = Proc;
        S.RecordUser = User;
        return RecordHandle;
    };
    C.BASS_ErrorGetCode = []() -> int {
        const TGuard Guard(State().Lock);
        return State().ErrorCode;
    };
    return Api;
}

} // namespace

// The reference is good until the next TFakeBass is constructed, so don't keep it across one.
TState &State()
{
    return *StatePtr();
}

// FPrevious is read before the new table goes in, and the state is replaced first so that the
// installed table starts with empty records. The static Api keeps the installed pointer valid.
TFakeBass::TFakeBass() : FPrevious(BassApi())
{
    static const TBassApi Api = MakeApi();
    StatePtr() = std::make_unique<TState>();
    BassUseApi(&Api);
}

// With nested instances, the last one made must go first for the right table to return.
TFakeBass::~TFakeBass()
{
    BassUseApi(FPrevious);
}

} // namespace fakebass
