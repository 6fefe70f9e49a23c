#pragma once
// The optional BASS audio library: found and opened at start-up, bound into
// tables of function pointers (a library that lacks one function is not used
// at all), its plug-ins loaded beside it, and the two BASS device lists.
// Without the library every audio task decodes through FFmpeg.
#include "audio/Audio_MixerDevice.h"
#include "core/Type_Functions.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// The library's own types, as its programming interface defines them.
namespace Bass {
using BOOL = int;
using DWORD = std::uint32_t;
using QWORD = std::uint64_t;
using HSTREAM = DWORD;
using HPLUGIN = DWORD;
using HDSP = DWORD;
using HSYNC = DWORD;
using HRECORD = DWORD;

struct DEVICEINFO
{
    const char *name;
    const char *driver;
    DWORD flags;
};

struct CHANNELINFO
{
    DWORD freq;
    DWORD chans;
    DWORD flags;
    DWORD ctype;
    DWORD origres;
    HPLUGIN plugin;
    DWORD sample;
    const char *filename;
};

using DOWNLOADPROC = void(const void *buffer, DWORD length, void *user);
using DSPPROC = void(HDSP handle, DWORD channel, void *buffer, DWORD length, void *user);
using SYNCPROC = void(HSYNC handle, DWORD channel, DWORD data, void *user);
using RECORDPROC = BOOL(HRECORD handle, const void *buffer, DWORD length, void *user);
using STREAMPROC = DWORD(HSTREAM handle, void *buffer, DWORD length, void *user);

inline constexpr DWORD DEVICE_ENABLED = 1;
inline constexpr DWORD DEVICE_DEFAULT = 2;
inline constexpr DWORD SAMPLE_8BITS = 1;
inline constexpr DWORD STREAM_DECODE = 0x200000;
inline constexpr DWORD UNICODE_NAMES = 0x80000000;
inline constexpr DWORD POS_BYTE = 0;
inline constexpr DWORD TAG_MF = 13;
inline constexpr DWORD CTYPE_STREAM_MF = 0x10008;
// A stream fed with BASS_StreamPutData instead of a procedure.
inline STREAMPROC *const STREAMPROC_PUSH = reinterpret_cast<STREAMPROC *>(-1);
inline constexpr DWORD CONFIG_BUFFER = 0;
inline constexpr DWORD CONFIG_NET_AGENT = 16;
inline constexpr DWORD CONFIG_REC_BUFFER = 19;
inline constexpr DWORD CONFIG_NET_PREBUF_WAIT = 60;
inline constexpr DWORD STREAM_STATUS_BLOCK = 0x900000;
inline constexpr DWORD RECORD_PAUSE = 0x8000;
inline constexpr DWORD SYNC_META = 4;
inline constexpr DWORD TAG_META = 5;
inline constexpr DWORD ATTRIB_VOL = 2;
inline constexpr DWORD ATTRIB_PAN = 3;
inline constexpr DWORD FILEPOS_END = 2;
inline constexpr DWORD FILEPOS_DOWNLOAD = 5;
inline constexpr DWORD DATA_AVAILABLE = 0;
inline constexpr DWORD ACTIVE_STOPPED = 0;
inline constexpr DWORD ACTIVE_PLAYING = 1;
inline constexpr DWORD ACTIVE_STALLED = 2;
inline constexpr DWORD ACTIVE_PAUSED = 3;
} // namespace Bass

// Every function the program calls in the core library.
struct TBassCoreApi
{
    Bass::BOOL (*BASS_Init)(int device, Bass::DWORD freq, Bass::DWORD flags, void *win,
                            const void *clsid);
    Bass::BOOL (*BASS_Free)();
    Bass::BOOL (*BASS_SetConfig)(Bass::DWORD option, Bass::DWORD value);
    Bass::BOOL (*BASS_SetConfigPtr)(Bass::DWORD option, const void *value);
    Bass::BOOL (*BASS_GetDeviceInfo)(Bass::DWORD device, Bass::DEVICEINFO *info);
    Bass::BOOL (*BASS_SetDevice)(Bass::DWORD device);
    Bass::HPLUGIN (*BASS_PluginLoad)(const char *file, Bass::DWORD flags);
    Bass::HSTREAM (*BASS_StreamCreateFile)(Bass::BOOL mem, const void *file, Bass::QWORD offset,
                                           Bass::QWORD length, Bass::DWORD flags);
    Bass::HSTREAM (*BASS_StreamCreateURL)(const char *url, Bass::DWORD offset, Bass::DWORD flags,
                                          Bass::DOWNLOADPROC *proc, void *user);
    Bass::HSTREAM (*BASS_StreamCreate)(Bass::DWORD freq, Bass::DWORD chans, Bass::DWORD flags,
                                       Bass::STREAMPROC *proc, void *user);
    Bass::BOOL (*BASS_StreamFree)(Bass::HSTREAM handle);
    Bass::DWORD (*BASS_StreamPutData)(Bass::HSTREAM handle, const void *buffer, Bass::DWORD length);
    Bass::QWORD (*BASS_StreamGetFilePosition)(Bass::HSTREAM handle, Bass::DWORD mode);
    Bass::BOOL (*BASS_ChannelPlay)(Bass::DWORD handle, Bass::BOOL restart);
    Bass::BOOL (*BASS_ChannelPause)(Bass::DWORD handle);
    Bass::BOOL (*BASS_ChannelStop)(Bass::DWORD handle);
    Bass::QWORD (*BASS_ChannelGetPosition)(Bass::DWORD handle, Bass::DWORD mode);
    Bass::BOOL (*BASS_ChannelSetPosition)(Bass::DWORD handle, Bass::QWORD pos, Bass::DWORD mode);
    Bass::QWORD (*BASS_ChannelGetLength)(Bass::DWORD handle, Bass::DWORD mode);
    double (*BASS_ChannelBytes2Seconds)(Bass::DWORD handle, Bass::QWORD pos);
    Bass::QWORD (*BASS_ChannelSeconds2Bytes)(Bass::DWORD handle, double pos);
    Bass::DWORD (*BASS_ChannelGetLevel)(Bass::DWORD handle);
    Bass::DWORD (*BASS_ChannelGetData)(Bass::DWORD handle, void *buffer, Bass::DWORD length);
    Bass::BOOL (*BASS_ChannelGetAttribute)(Bass::DWORD handle, Bass::DWORD attrib, float *value);
    Bass::BOOL (*BASS_ChannelSetAttribute)(Bass::DWORD handle, Bass::DWORD attrib, float value);
    Bass::HDSP (*BASS_ChannelSetDSP)(Bass::DWORD handle, Bass::DSPPROC *proc, void *user,
                                     int priority);
    Bass::BOOL (*BASS_ChannelRemoveDSP)(Bass::DWORD handle, Bass::HDSP dsp);
    Bass::HSYNC (*BASS_ChannelSetSync)(Bass::DWORD handle, Bass::DWORD type, Bass::QWORD param,
                                       Bass::SYNCPROC *proc, void *user);
    Bass::BOOL (*BASS_ChannelRemoveSync)(Bass::DWORD handle, Bass::HSYNC sync);
    Bass::DWORD (*BASS_ChannelIsActive)(Bass::DWORD handle);
    Bass::BOOL (*BASS_ChannelGetInfo)(Bass::DWORD handle, Bass::CHANNELINFO *info);
    const char *(*BASS_ChannelGetTags)(Bass::DWORD handle, Bass::DWORD tags);
    Bass::BOOL (*BASS_ChannelLock)(Bass::DWORD handle, Bass::BOOL lock);
    Bass::BOOL (*BASS_ChannelUpdate)(Bass::DWORD handle, Bass::DWORD length);
    Bass::BOOL (*BASS_ChannelSetDevice)(Bass::DWORD handle, Bass::DWORD device);
    Bass::BOOL (*BASS_RecordGetDeviceInfo)(Bass::DWORD device, Bass::DEVICEINFO *info);
    Bass::BOOL (*BASS_RecordInit)(int device);
    Bass::BOOL (*BASS_RecordSetDevice)(Bass::DWORD device);
    Bass::HRECORD (*BASS_RecordStart)(Bass::DWORD freq, Bass::DWORD chans, Bass::DWORD flags,
                                      Bass::RECORDPROC *proc, void *user);
    int (*BASS_ErrorGetCode)();
};

// The stream functions of a plug-in bound directly; the APE and WMA plug-ins
// open no addresses (StreamCreateURL stays null).
struct TBassPluginApi
{
    Bass::HSTREAM (*StreamCreateFile)(Bass::BOOL mem, const void *file, Bass::QWORD offset,
                                      Bass::QWORD length, Bass::DWORD flags);
    Bass::HSTREAM (*StreamCreateURL)(const char *url, Bass::DWORD offset, Bass::DWORD flags,
                                     Bass::DOWNLOADPROC *proc, void *user);
};

enum class TBassPlugin
{
    bpFlac,
    bpAac,
    bpAc3,
    bpApe,
    bpWma
};
inline constexpr int BassPluginCount = 5;

struct TBassApi
{
    TBassCoreApi Core{};
    std::array<std::optional<TBassPluginApi>, BassPluginCount> Plugins{};
};

// The bound library, or null while BASS is not loaded.
const TBassApi *BassApi();
// Puts a table in place of a loaded library (null: none); the caller keeps
// it alive while it is in use. A library loaded before is unloaded first.
void BassUseApi(const TBassApi *Api);

// Where the library is looked for, in this order: the program folder, its
// "lib/" folder, the folder named by QUORVANE_BASS (when set) and the common
// program-files folder plus "bass/". Each ends with "/".
QStringList BassLibraryFolders(const QString &ProgramFolder, const QString &CommonFolder);
QStringList BassLibraryFolders();
// Loads "libbass.so" from the first folder that holds a usable one, then
// its plug-ins; answers IsBassLoaded. Nothing happens when already loaded.
bool BassLoadLibrary(const QStringList &Folders);
void BassUnloadLibrary();
// A library file the program may run: a regular file (links followed)
// owned by root or by the user running the program that no other user can
// write. A folder the environment names must not slip in foreign code.
bool BassIsTrustedFile(const QString &FileName);

// Start-up: loads the library and fills both device lists. Shutdown frees
// the library and the lists.
void BassInitialize();
void BassFinalize();

bool IsBassLoaded();
bool IsBassFile(const QString &FileName);
TMixerDevices &BassPlayDevices();
TMixerDevices &BassRecordDevices();
// Refills both lists from the bound library (only the default entries
// without it).
void BassFillDevices();
// "{0.0.0.00000000}." and "{0.0.1.00000000}." removed, upper-cased.
QString BassDeviceID(const char *Driver);

// The plug-in that opens a file or address by its extension (".flac" or
// "#flac"), when that plug-in is bound.
std::optional<TBassPlugin> BassChoosePlugin(const QString &FileName);
Bass::HSTREAM BassStreamCreateFile(const QString &FileName, Bass::DWORD Flags);
Bass::HSTREAM BassStreamCreateURL(const QString &Url, Bass::DWORD Flags, void *User);
WAVEFORMATEX BassChannelWaveFormat(Bass::DWORD Channel);
// "MP3 44100Hz Stereo 16 bps".
QString BassChannelInfoText(Bass::DWORD Channel);
