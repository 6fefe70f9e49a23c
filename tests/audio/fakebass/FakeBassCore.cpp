// A stand-in for the core of the optional audio library: every function the
// program binds, answering "nothing there", and a record of the plug-ins it
// was asked to load (FakeBass_PluginLoads). Built without
// BASS_RecordStart when FAKEBASS_WITHOUT_RECORD_START is set.
#include <cstdint>
#include <string>

using DWORD = std::uint32_t;
using QWORD = std::uint64_t;

// C linkage keeps each name unmangled, so a lookup by the plain name finds it, and default
// visibility keeps it exported even in a build that hides symbols.
#define FAKEBASS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Grows for as long as the library stays loaded, since nothing here clears it. No lock guards it
// or LastHandle, so plug-in loads and reads of the record must not overlap between threads.
std::string PluginLoads;
DWORD LastHandle = 0;
} // namespace

FAKEBASS_EXPORT const char *FakeBass_PluginLoads()
{
    // The pointer reaches into PluginLoads and may dangle once another BASS_PluginLoad appends, so
    // a caller must copy the text before loading more.
    return PluginLoads.c_str();
}

FAKEBASS_EXPORT DWORD BASS_PluginLoad(const char *file, DWORD flags)
{
    // One line per call, repeats included: loading "a.so" with flags 0 adds "a.so|0" and a
    // newline. A null file is not allowed, as std::string cannot be built from it.
    PluginLoads += std::string(file) + "|" + std::to_string(flags) + "\n";
    // Incremented before it is returned, so the first load answers 1; 0 would mean failure in
    // BASS.
    return ++LastHandle;
}

// One line each: they only answer.
// clang-format off
FAKEBASS_EXPORT int BASS_Init(int, DWORD, DWORD, void *, const void *) { return 1; }
FAKEBASS_EXPORT int BASS_Free() { return 1; }
FAKEBASS_EXPORT int BASS_SetConfig(DWORD, DWORD) { return 1; }
FAKEBASS_EXPORT int BASS_SetConfigPtr(DWORD, const void *) { return 1; }
// Failing at index 0 ends a caller's device enumeration at once, with the structure left
// unwritten.
FAKEBASS_EXPORT int BASS_GetDeviceInfo(DWORD, void *) { return 0; }
FAKEBASS_EXPORT int BASS_SetDevice(DWORD) { return 1; }
// The fixed handles 1, 2 and 3 show which of the three calls opened a stream. They don't come from
// LastHandle, so a plug-in handle can have the same number.
FAKEBASS_EXPORT DWORD BASS_StreamCreateFile(int, const void *, QWORD, QWORD, DWORD) { return 1; }
FAKEBASS_EXPORT DWORD BASS_StreamCreateURL(const char *, DWORD, DWORD, void *, void *) { return 2; }
FAKEBASS_EXPORT DWORD BASS_StreamCreate(DWORD, DWORD, DWORD, void *, void *) { return 3; }
FAKEBASS_EXPORT int BASS_StreamFree(DWORD) { return 1; }
FAKEBASS_EXPORT DWORD BASS_StreamPutData(DWORD, const void *, DWORD) { return 0; }
FAKEBASS_EXPORT QWORD BASS_StreamGetFilePosition(DWORD, DWORD) { return 0; }
FAKEBASS_EXPORT int BASS_ChannelPlay(DWORD, int) { return 0; }
FAKEBASS_EXPORT int BASS_ChannelPause(DWORD) { return 0; }
FAKEBASS_EXPORT int BASS_ChannelStop(DWORD) { return 0; }
FAKEBASS_EXPORT QWORD BASS_ChannelGetPosition(DWORD, DWORD) { return 0; }
FAKEBASS_EXPORT int BASS_ChannelSetPosition(DWORD, QWORD, DWORD) { return 0; }
// Zero reads as an empty stream; BASS reports an error here as all bits set.
FAKEBASS_EXPORT QWORD BASS_ChannelGetLength(DWORD, DWORD) { return 0; }
FAKEBASS_EXPORT double BASS_ChannelBytes2Seconds(DWORD, QWORD) { return 0; }
FAKEBASS_EXPORT QWORD BASS_ChannelSeconds2Bytes(DWORD, double) { return 0; }
FAKEBASS_EXPORT DWORD BASS_ChannelGetLevel(DWORD) { return 0; }
// This is -1 as a DWORD, BASS's error value; 0 would read as a successful call that delivered no
// data.
FAKEBASS_EXPORT DWORD BASS_ChannelGetData(DWORD, void *, DWORD) { return 0xFFFFFFFF; }
FAKEBASS_EXPORT int BASS_ChannelGetAttribute(DWORD, DWORD, float *) { return 0; }
FAKEBASS_EXPORT int BASS_ChannelSetAttribute(DWORD, DWORD, float) { return 0; }
FAKEBASS_EXPORT DWORD BASS_ChannelSetDSP(DWORD, void *, void *, int) { return 0; }
FAKEBASS_EXPORT int BASS_ChannelRemoveDSP(DWORD, DWORD) { return 0; }
FAKEBASS_EXPORT DWORD BASS_ChannelSetSync(DWORD, DWORD, QWORD, void *, void *) { return 0; }
FAKEBASS_EXPORT int BASS_ChannelRemoveSync(DWORD, DWORD) { return 0; }
FAKEBASS_EXPORT DWORD BASS_ChannelIsActive(DWORD) { return 0; }
FAKEBASS_EXPORT int BASS_ChannelGetInfo(DWORD, void *) { return 0; }
FAKEBASS_EXPORT const char *BASS_ChannelGetTags(DWORD, DWORD) { return nullptr; }
FAKEBASS_EXPORT int BASS_ChannelLock(DWORD, int) { return 0; }
FAKEBASS_EXPORT int BASS_ChannelUpdate(DWORD, DWORD) { return 0; }
FAKEBASS_EXPORT int BASS_ChannelSetDevice(DWORD, DWORD) { return 0; }
FAKEBASS_EXPORT int BASS_RecordGetDeviceInfo(DWORD, void *) { return 0; }
FAKEBASS_EXPORT int BASS_RecordInit(int) { return 1; }
FAKEBASS_EXPORT int BASS_RecordSetDevice(DWORD) { return 1; }
#ifndef FAKEBASS_WITHOUT_RECORD_START
// Returning 0 means that no recording started. Leaving the function out instead makes its lookup
// by name fail.
FAKEBASS_EXPORT DWORD BASS_RecordStart(DWORD, DWORD, DWORD, void *, void *) { return 0; }
#endif
FAKEBASS_EXPORT int BASS_ErrorGetCode() { return 0; }
// clang-format on
