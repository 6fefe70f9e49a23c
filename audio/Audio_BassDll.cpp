/*
 * Loads the BASS library and its plug-ins at run time, binds their functions into a table and
 * builds device lists, streams and format descriptions on top of it. One static module state holds
 * the library handles, the table and the lists; the Active pointer in it decides whether BASS
 * counts as loaded, and the public functions reach the table through it. Loading picks a folder,
 * binds the core and then adds the plug-ins found beside it. Unloading runs the other way round,
 * because the table points into the libraries.
 */
#include "audio/Audio_BassDll.h"

#include "core/Extension_Functions.h"
#include "core/File_Functions.h"
#include "core/Sys_Functions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// Every function of the core library that must be there.
#define TALLYVOX_BASS_CORE_FUNCTIONS(X)                                                            \
    X(BASS_Init)                                                                                   \
    X(BASS_Free)                                                                                   \
    X(BASS_SetConfig)                                                                              \
    X(BASS_SetConfigPtr)                                                                           \
    X(BASS_GetDeviceInfo)                                                                          \
    X(BASS_SetDevice)                                                                              \
    X(BASS_PluginLoad)                                                                             \
    X(BASS_StreamCreateFile)                                                                       \
    X(BASS_StreamCreateURL)                                                                        \
    X(BASS_StreamCreate)                                                                           \
    X(BASS_StreamFree)                                                                             \
    X(BASS_StreamPutData)                                                                          \
    X(BASS_StreamGetFilePosition)                                                                  \
    X(BASS_ChannelPlay)                                                                            \
    X(BASS_ChannelPause)                                                                           \
    X(BASS_ChannelStop)                                                                            \
    X(BASS_ChannelGetPosition)                                                                     \
    X(BASS_ChannelSetPosition)                                                                     \
    X(BASS_ChannelGetLength)                                                                       \
    X(BASS_ChannelBytes2Seconds)                                                                   \
    X(BASS_ChannelSeconds2Bytes)                                                                   \
    X(BASS_ChannelGetLevel)                                                                        \
    X(BASS_ChannelGetData)                                                                         \
    X(BASS_ChannelGetAttribute)                                                                    \
    X(BASS_ChannelSetAttribute)                                                                    \
    X(BASS_ChannelSetDSP)                                                                          \
    X(BASS_ChannelRemoveDSP)                                                                       \
    X(BASS_ChannelSetSync)                                                                         \
    X(BASS_ChannelRemoveSync)                                                                      \
    X(BASS_ChannelIsActive)                                                                        \
    X(BASS_ChannelGetInfo)                                                                         \
    X(BASS_ChannelGetTags)                                                                         \
    X(BASS_ChannelLock)                                                                            \
    X(BASS_ChannelUpdate)                                                                          \
    X(BASS_ChannelSetDevice)                                                                       \
    X(BASS_RecordGetDeviceInfo)                                                                    \
    X(BASS_RecordInit)                                                                             \
    X(BASS_RecordSetDevice)                                                                        \
    X(BASS_RecordStart)                                                                            \
    X(BASS_ErrorGetCode)

// The plug-ins bound directly: file, function prefix, extension, whether
// they open addresses. In the order the extension test tries them.
struct TPluginInfo
{
    const char *File;
    const char *Prefix;
    const char *Extension;
    bool OpensURL;
};
// The index of an entry is also its slot in PluginHandles and in the Plugins of the table, and its
// value as TBassPlugin, so the order must change in all of them together.
constexpr std::array<TPluginInfo, BassPluginCount> Plugins = {{
    {"libbassflac.so", "BASS_FLAC_", "flac", true},
    {"libbass_aac.so", "BASS_AAC_", "aac", true},
    {"libbass_ac3.so", "BASS_AC3_", "ac3", true},
    {"libbassape.so", "BASS_APE_", "ape", false},
    {"libbasswma.so", "BASS_WMA_", "wma", false},
}};

const QString CoreFile = QStringLiteral("libbass.so");
const QString BassMask =
    QStringLiteral("*.wav;*.mp3;*.ape;*.flac;*.ac3;*.aac;*.wma;*.aac;*.ogg;*.aiff");

// CoreHandle is set only for a library opened here. Active points to Loaded in that case, or to a
// table passed to BassUseApi, which is not owned and must outlive its use.
struct TBassModule
{
    void *CoreHandle = nullptr;
    std::array<void *, BassPluginCount> PluginHandles{};
    TBassApi Loaded;
    const TBassApi *Active = nullptr;
    // The versions of the core and of each bound plug-in, for the debug output.
    QStringList Versions;
    std::unique_ptr<TMixerDevices> Play;
    std::unique_ptr<TMixerDevices> Record;
};

TBassModule &Module()
{
    static TBassModule Instance;
    return Instance;
}

// Looks a function up by name and stores it with the type of the slot. A missing name leaves the
// slot null and answers false.
template <class F> bool Bind(void *Library, const char *Name, F &Slot)
{
    Slot = reinterpret_cast<F>(dlsym(Library, Name));
    return Slot != nullptr;
}

bool BindCore(void *Library, TBassCoreApi &Api)
{
    bool Complete = true;
// Bind stands left of the &&, so the remaining names are still looked up after one is missing.
#define TALLYVOX_BASS_BIND(Name) Complete = Bind(Library, #Name, Api.Name) && Complete;
    TALLYVOX_BASS_CORE_FUNCTIONS(TALLYVOX_BASS_BIND)
#undef TALLYVOX_BASS_BIND
    return Complete;
}

// Names are built from the prefix, as in BASS_FLAC_StreamCreateFile. Opening files is required;
// opening addresses is required only where the table says so, and otherwise the slot stays null,
// which BassStreamCreateURL tests.
bool BindPlugin(void *Library, const TPluginInfo &Info, TBassPluginApi &Api)
{
    const QByteArray Prefix(Info.Prefix);
    bool Complete = Bind(Library, (Prefix + "StreamCreateFile").constData(), Api.StreamCreateFile);
    Api.StreamCreateURL = nullptr;
    if (Info.OpensURL)
        Complete = Bind(Library, (Prefix + "StreamCreateURL").constData(), Api.StreamCreateURL) &&
                   Complete;
    return Complete;
}

void *OpenLibrary(const QString &FileName)
{
    // RTLD_NOW resolves the functions at once, so a missing dependency shows up here as null and
    // not at a later call. RTLD_LOCAL keeps the library's symbols from serving other libraries.
    return dlopen(QFile::encodeName(FileName).constData(), RTLD_NOW | RTLD_LOCAL);
}

void ReportVersion(const QString &FileName)
{
    const QString Text =
        QFileInfo(FileName).fileName() + QStringLiteral(": v") + TSysUtil::GetDLLVersion(FileName);
    Module().Versions << Text;
    DebugOutput(Text);
}

bool Usable(const QString &FileName)
{
    if (BassIsTrustedFile(FileName))
        return true;
    DebugOutput(QStringLiteral("Skip bass module (not a regular file that only its owner may "
                               "write): ") +
                FileName);
    return false;
}

// Compares the bare file name without regard to case; -1 means that the plug-in is not among those
// bound directly.
int DirectPlugin(const QString &FileName)
{
    const QString Name = QFileInfo(FileName).fileName().toLower();
    for (int I = 0; I < BassPluginCount; ++I)
        if (Name == QLatin1String(Plugins[static_cast<size_t>(I)].File))
            return I;
    return -1;
}

void BindDirectPlugin(const QString &FileName, int Index)
{
    TBassModule &State = Module();
    void *Library = OpenLibrary(FileName);
    if (!Library)
        return;
    TBassPluginApi Api{};
    // An incomplete plug-in is closed again and its slot stays empty, so a filled slot has the
    // functions its table entry requires.
    if (!BindPlugin(Library, Plugins[static_cast<size_t>(Index)], Api)) {
        dlclose(Library);
        return;
    }
    State.PluginHandles[static_cast<size_t>(Index)] = Library;
    State.Loaded.Plugins[static_cast<size_t>(Index)] = Api;
    ReportVersion(FileName);
}

// Needs the core functions already bound, since it registers each accepted file through
// BASS_PluginLoad. The result of that call is not used: a plug-in that fails does not stop the
// others.
void LoadPlugins(const QString &Folder)
{
    const QFileInfoList Found =
        QDir(Folder).entryInfoList({QStringLiteral("libbass*.so")}, QDir::Files, QDir::Name);
    for (const QFileInfo &File : Found) {
        // The mask libbass*.so also matches the core library, which is no plug-in.
        if (File.fileName().compare(CoreFile, Qt::CaseInsensitive) == 0)
            continue;
        const QString Path = File.absoluteFilePath();
        if (!Usable(Path))
            continue;
        DebugOutput(QStringLiteral("Load bass module: ") + Path);
        Module().Loaded.Core.BASS_PluginLoad(QFile::encodeName(Path).constData(),
                                             Bass::UNICODE_NAMES);
        // Files known by name are bound a second way, so that their own stream functions can be
        // called directly.
        const int Index = DirectPlugin(Path);
        if (Index >= 0)
            BindDirectPlugin(Path, Index);
    }
}

// The first folder with a usable core library, empty when none.
QString FindLibraryFolder(const QStringList &Folders)
{
    for (const QString &Folder : Folders) {
        const QString FileName = Folder + CoreFile;
        if (!Folder.isEmpty() && QFileInfo::exists(FileName) && Usable(FileName))
            return Folder;
    }
    return QString();
}

// Created on first use with the default entry, so callers get a list even before BassFillDevices
// has run or when no library was found.
TMixerDevices &DeviceList(std::unique_ptr<TMixerDevices> &List)
{
    if (!List) {
        List = std::make_unique<TMixerDevices>(true);
        List->AddDefault();
    }
    return *List;
}

using TDeviceInfoFunc = Bass::BOOL (*)(Bass::DWORD, Bass::DEVICEINFO *);

// Rebuilds a list by asking for device numbers from First upwards until one is refused. Without a
// GetInfo function only the default entry remains.
template <class Init>
void FillList(TMixerDevices &List, TDeviceInfoFunc GetInfo, Bass::DWORD First, Init &&InitDevice)
{
    List.Clear();
    List.AddDefault();
    if (!GetInfo)
        return;
    Bass::DEVICEINFO Info{};
    for (Bass::DWORD Number = First; GetInfo(Number, &Info); ++Number) {
        // Disabled devices are left out but still use up their number.
        if (!(Info.flags & Bass::DEVICE_ENABLED))
            continue;
        InitDevice(static_cast<int>(Number));
        auto Device = std::make_unique<TMixerDevice>();
        Device->ID = BassDeviceID(Info.driver);
        Device->Name = QString::fromUtf8(Info.name ? Info.name : "");
        // Tag keeps the BASS number and not the place in the list: with devices 1 and 3 enabled
        // and 2 disabled, the tags are 1 and 3.
        Device->Tag = static_cast<qint32>(Number);
        Device->SystemDefault = (Info.flags & Bass::DEVICE_DEFAULT) != 0;
        List.Add(std::move(Device), true, -1);
    }
}

bool ChannelInfo(Bass::DWORD Channel, Bass::CHANNELINFO &Info)
{
    const TBassApi *Api = BassApi();
    // Zeroed first, so a failed query leaves no stale values behind.
    Info = {};
    return Api && Api->Core.BASS_ChannelGetInfo(Channel, &Info);
}

QString ChannelTypeText(Bass::DWORD Channel, Bass::DWORD Type)
{
    struct TTypeName
    {
        Bass::DWORD Code;
        const char *Name;
    };
    static constexpr TTypeName Names[] = {
        {0x10002, "OGG"},       {0x10003, "MP1"},       {0x10004, "MP2"},      {0x10005, "MP3"},
        {0x10006, "AIFF"},      {0x10007, "CoreAudio"}, {0x10300, "WMA"},      {0x10301, "WMA MP3"},
        {0x10700, "APE"},       {0x10900, "FLAC"},      {0x10901, "FLAC OGG"}, {0x10B00, "AAC"},
        {0x10B01, "MP4"},       {0x11000, "AC3"},       {0x40000, "WAV"},      {0x50001, "WAV PCM"},
        {0x50003, "WAV FLOAT"},
    };
    // The codec is not in the code for this type, so its text comes from the channel's tags.
    // BassApi is not null here, as the caller has already queried the channel through it.
    if (Type == Bass::CTYPE_STREAM_MF) {
        const char *Tag = BassApi()->Core.BASS_ChannelGetTags(Channel, Bass::TAG_MF);
        return Tag ? QString::fromUtf8(Tag) : QString();
    }
    for (const TTypeName &Entry : Names)
        if (Entry.Code == Type)
            return QLatin1String(Entry.Name);
    return QString();
}

QString ChannelsText(Bass::DWORD Channels)
{
    if (Channels == 1)
        return QStringLiteral("Mono");
    if (Channels == 2)
        return QStringLiteral("Stereo");
    return QString::number(Channels) + QStringLiteral(" Channels");
}

} // namespace

const TBassApi *BassApi()
{
    return Module().Active;
}

// Releases a library loaded earlier before switching over. The pointer is kept without copying the
// table, and null leaves BASS unloaded.
void BassUseApi(const TBassApi *Api)
{
    BassUnloadLibrary();
    Module().Active = Api;
}

// The order is the order of preference: program folder, its lib folder, the folder from the
// environment variable, then the common one. With /opt/app as program folder the list starts with
// /opt/app/ and /opt/app/lib/.
QStringList BassLibraryFolders(const QString &ProgramFolder, const QString &CommonFolder)
{
    const QString Program = TFileUtil::AddSlash(ProgramFolder);
    QStringList Result{Program, Program.isEmpty() ? QString() : Program + QStringLiteral("lib/")};
    const QString Named = TSysUtil::EnvironmentVariable(QStringLiteral("QUORVANE_BASS"));
    if (!Named.isEmpty())
        Result << TFileUtil::AddSlash(Named);
    if (!CommonFolder.isEmpty())
        Result << TFileUtil::AddSlash(CommonFolder) + QStringLiteral("bass/");
    // Missing folders have left empty strings, which are taken out here.
    Result.removeAll(QString());
    return Result;
}

QStringList BassLibraryFolders()
{
    // The program folder is known only once an application object exists; without one the search
    // uses the other places.
    const QString Program =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return BassLibraryFolders(Program, TFileUtil::GetSystemFolder(43));
}

bool BassIsTrustedFile(const QString &FileName)
{
    struct stat Info
    {
    };
    // stat follows links, so a link is judged by the file it points to. A missing file fails here
    // as well.
    if (stat(QFile::encodeName(FileName).constData(), &Info) != 0 || !S_ISREG(Info.st_mode))
        return false;
    // The owner must be root or the user the process runs as.
    if (Info.st_uid != 0 && Info.st_uid != geteuid())
        return false;
    // Mode 0755 passes, while 0775 fails because the group may write.
    return (Info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool BassLoadLibrary(const QStringList &Folders)
{
    // With a table already active the folders are not looked at, and this includes a table set
    // through BassUseApi.
    if (IsBassLoaded())
        return true;
    // Only the first usable folder is tried; if its library does not open or lacks a function, the
    // search does not go on to the next.
    const QString Folder = FindLibraryFolder(Folders);
    if (Folder.isEmpty())
        return false;
    const QString FileName = Folder + CoreFile;
    void *Library = OpenLibrary(FileName);
    if (!Library)
        return false;
    TBassModule &State = Module();
    State.Loaded = TBassApi{};
    // Active is still null at this point, so a partly filled table is not seen through BassApi.
    if (!BindCore(Library, State.Loaded.Core)) {
        dlclose(Library);
        return false;
    }
    State.CoreHandle = Library;
    // Set before the plug-ins are loaded: BASS counts as loaded with the core alone, whatever
    // becomes of the plug-ins.
    State.Active = &State.Loaded;
    ReportVersion(FileName);
    LoadPlugins(Folder);
    return true;
}

// May be called repeatedly and without a loaded library. A table set through BassUseApi is only
// let go, without a call to BASS_Free. The device lists stay until BassFinalize.
void BassUnloadLibrary()
{
    TBassModule &State = Module();
    State.Active = nullptr;
    if (!State.CoreHandle)
        return;
    // Must come before the libraries are closed, since the function lives in the core library.
    State.Loaded.Core.BASS_Free();
    for (void *&Handle : State.PluginHandles) {
        if (Handle)
            dlclose(Handle);
        Handle = nullptr;
    }
    dlclose(State.CoreHandle);
    State.CoreHandle = nullptr;
    // The old function pointers lead into closed libraries, so the table is emptied.
    State.Loaded = TBassApi{};
    State.Versions.clear();
}

// The result of loading is not needed: without a library the lists are still built, with the
// default entry alone.
void BassInitialize()
{
    BassLoadLibrary(BassLibraryFolders());
    BassFillDevices();
}

void BassFinalize()
{
    BassUnloadLibrary();
    // References handed out by BassPlayDevices and BassRecordDevices end here; a later call builds
    // a new list.
    Module().Play.reset();
    Module().Record.reset();
}

bool IsBassLoaded()
{
    return BassApi() != nullptr;
}

// Goes by the extension and does not open the file. Without a library the answer is false, which
// sends the analyser to its other reader.
bool IsBassFile(const QString &FileName)
{
    return IsBassLoaded() && TExtension::FileIn(FileName, BassMask);
}

TMixerDevices &BassPlayDevices()
{
    return DeviceList(Module().Play);
}

TMixerDevices &BassRecordDevices()
{
    return DeviceList(Module().Record);
}

void BassFillDevices()
{
    const TBassApi *Api = BassApi();
    // Playback starts at 1 because BASS keeps device 0 for no sound, while recording starts at 0.
    // The lambdas use Api unchecked, as FillList calls them only when it was given a function, and
    // that implies a table.
    FillList(BassPlayDevices(), Api ? Api->Core.BASS_GetDeviceInfo : nullptr, 1,
             [Api](int Number) { Api->Core.BASS_Init(Number, 44100, 0, nullptr, nullptr); });
    FillList(BassRecordDevices(), Api ? Api->Core.BASS_RecordGetDeviceInfo : nullptr, 0,
             [Api](int Number) { Api->Core.BASS_RecordInit(Number); });
}

// Brings an ID to upper case and strips the two known prefixes, so {0.0.0.00000000}.{ab12} becomes
// {AB12}. A null driver gives an empty ID.
QString BassDeviceID(const char *Driver)
{
    QString Result = QString::fromUtf8(Driver ? Driver : "").toUpper();
    Result.remove(QStringLiteral("{0.0.0.00000000}."));
    Result.remove(QStringLiteral("{0.0.1.00000000}."));
    return Result;
}

// Matches an extension only behind a dot or a hash sign. For song.flac the character at 9 - 4 - 1
// = 4 is the dot, so it matches; myflac has a y there and does not. The hash form lets an address
// name its format, as in stream#aac.
std::optional<TBassPlugin> BassChoosePlugin(const QString &FileName)
{
    const TBassApi *Api = BassApi();
    if (!Api)
        return std::nullopt;
    const QString Name = FileName.toLower();
    for (int I = 0; I < BassPluginCount; ++I) {
        const QLatin1String Extension(Plugins[static_cast<size_t>(I)].Extension);
        const qsizetype At = Name.size() - Extension.size() - 1;
        if (At < 0 || !Name.endsWith(Extension) || (Name.at(At) != u'.' && Name.at(At) != u'#'))
            continue;
        // A matching plug-in that was not bound is passed over, and the caller falls back to the
        // core function.
        if (Api->Plugins[static_cast<size_t>(I)])
            return static_cast<TBassPlugin>(I);
    }
    return std::nullopt;
}

Bass::HSTREAM BassStreamCreateFile(const QString &FileName, Bass::DWORD Flags)
{
    const TBassApi *Api = BassApi();
    if (!Api)
        return 0;
    const QByteArray Path = QFile::encodeName(FileName);
    const std::optional<TBassPlugin> Plugin = BassChoosePlugin(FileName);
    // The choice is final: if the plug-in cannot open the file, the core is not tried after it.
    if (Plugin)
        return Api->Plugins[static_cast<size_t>(*Plugin)]->StreamCreateFile(false, Path.constData(),
                                                                            0, 0, Flags);
    return Api->Core.BASS_StreamCreateFile(false, Path.constData(), 0, 0, Flags);
}

Bass::HSTREAM BassStreamCreateURL(const QString &Url, Bass::DWORD Flags, void *User)
{
    const TBassApi *Api = BassApi();
    if (!Api)
        return 0;
    const qsizetype Hash = Url.indexOf(u'#');
    // The part from the hash sign on is only a hint for choosing the plug-in and is cut from the
    // address. The choice below still uses the full text.
    const QByteArray Address = (Hash >= 0 ? Url.left(Hash) : Url).toUtf8();
    const std::optional<TBassPlugin> Plugin = BassChoosePlugin(Url);
    if (Plugin) {
        const TBassPluginApi &Functions = *Api->Plugins[static_cast<size_t>(*Plugin)];
        // A plug-in bound without this function, such as the one for ape, leaves the address to
        // the core.
        if (Functions.StreamCreateURL)
            return Functions.StreamCreateURL(Address.constData(), 0, Flags, nullptr, User);
    }
    return Api->Core.BASS_StreamCreateURL(Address.constData(), 0, Flags, nullptr, User);
}

// An unknown channel, or no library, gives an all-zero format, which callers can tell by its zero
// block size.
WAVEFORMATEX BassChannelWaveFormat(Bass::DWORD Channel)
{
    WAVEFORMATEX Result{};
    Bass::CHANNELINFO Info;
    if (ChannelInfo(Channel, Info))
        TWaveFormatTypeHelper::Init(Result, static_cast<quint16>(Info.chans),
                                    (Info.flags & Bass::SAMPLE_8BITS) ? 8 : 16, Info.freq);
    return Result;
}

QString BassChannelInfoText(Bass::DWORD Channel)
{
    Bass::CHANNELINFO Info;
    if (!ChannelInfo(Channel, Info))
        return QString();
    // Only the low 16 bits hold the resolution; a value of 0x10020 gives 32.
    const Bass::DWORD Resolution = Info.origres & 0xFFFF;
    const QString Bits =
        Resolution ? QString::number(Resolution) + QStringLiteral(" bps") : QString();
    // Gives text such as FLAC 44100Hz Stereo 16 bps. With an unknown resolution the text ends in a
    // space after the channels.
    return ChannelTypeText(Channel, Info.ctype) + u' ' + QString::number(Info.freq) +
           QStringLiteral("Hz ") + ChannelsText(Info.chans) + u' ' + Bits;
}
