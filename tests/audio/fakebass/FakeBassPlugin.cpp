// A stand-in for the plug-ins of the optional audio library that the program
// binds directly: each stream function answers its own handle, so a test
// sees which one opened a stream. Built without the address functions when
// FAKEBASS_WITHOUT_URL is set.
#include <cstdint>

using DWORD = std::uint32_t;
using QWORD = std::uint64_t;
// The exact types of the real functions: a call through a pointer of another
// type is undefined, and the checked build stops on it.
using DOWNLOADPROC = void(const void *, DWORD, void *);

#define FAKEBASS_EXPORT extern "C" __attribute__((visibility("default")))

#define FAKEBASS_FILE(Prefix, Handle)                                                              \
    FAKEBASS_EXPORT DWORD Prefix##StreamCreateFile(int, const void *, QWORD, QWORD, DWORD)         \
    {                                                                                              \
        return Handle;                                                                             \
    }
#define FAKEBASS_URL(Prefix, Handle)                                                               \
    FAKEBASS_EXPORT DWORD Prefix##StreamCreateURL(const char *, DWORD, DWORD, DOWNLOADPROC *, void *) \
    {                                                                                              \
        return Handle;                                                                             \
    }

FAKEBASS_FILE(BASS_FLAC_, 101)
FAKEBASS_FILE(BASS_AAC_, 102)
FAKEBASS_FILE(BASS_AC3_, 103)
FAKEBASS_FILE(BASS_APE_, 104)
FAKEBASS_FILE(BASS_WMA_, 105)
#ifndef FAKEBASS_WITHOUT_URL
FAKEBASS_URL(BASS_FLAC_, 201)
FAKEBASS_URL(BASS_AAC_, 202)
FAKEBASS_URL(BASS_AC3_, 203)
#endif
