// The optional BASS library: behaviour over fake function tables, and the
// search, plug-in and binding rules through real dlopen of the stand-in
// libraries that the test build makes (tests/audio/fakebass).
#include "audio/Audio_BassDll.h"
#include "audio/BassFileReader.h"
#include "common/TestUtil.h"
#include "core/File_Functions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// --- a fake library as a table ----------------------------------------------------

struct TFakeDevice
{
    const char *Name;
    const char *Driver;
    Bass::DWORD Flags;
};

// What the fake functions answer from and record into. It is global because the table holds plain
// function pointers, which have no object to carry state.
struct TFakeState
{
    std::vector<TFakeDevice> Play;
    std::vector<TFakeDevice> Record;
    // Each playback device number asked for, including the one past the end that is refused.
    std::vector<Bass::DWORD> Asked;
    std::vector<int> Initialised;
    std::vector<int> RecordInitialised;
    QString LastCall;
    QByteArray LastName;
    Bass::DWORD LastFlags = 0;
    Bass::CHANNELINFO Info{};
    const char *MFTag = nullptr;
    qint64 DataLeft = 0;
} Fake;

// Playback devices count from 1 here, so device 1 is Play[0]. The 0 returned past the end is what
// stops a caller's enumeration.
Bass::BOOL GetDeviceInfo(Bass::DWORD Device, Bass::DEVICEINFO *Info)
{
    Fake.Asked.push_back(Device);
    if (Device < 1 || Device > Fake.Play.size())
        return 0;
    const TFakeDevice &Entry = Fake.Play[Device - 1];
    *Info = {Entry.Name, Entry.Driver, Entry.Flags};
    return 1;
}

// Recording devices count from 0, unlike the playback ones, so the number is the index itself.
Bass::BOOL RecordGetDeviceInfo(Bass::DWORD Device, Bass::DEVICEINFO *Info)
{
    if (Device >= Fake.Record.size())
        return 0;
    const TFakeDevice &Entry = Fake.Record[Device];
    *Info = {Entry.Name, Entry.Driver, Entry.Flags};
    return 1;
}

Bass::BOOL Init(int Device, Bass::DWORD Freq, Bass::DWORD Flags, void *, const void *)
{
    // Only the expected rate and flags are recorded. A call with others still succeeds, but its
    // device is then absent from Initialised and the test's comparison fails.
    if (Freq == 44100 && Flags == 0)
        Fake.Initialised.push_back(Device);
    return 1;
}

Bass::BOOL RecordInit(int Device)
{
    Fake.RecordInitialised.push_back(Device);
    return 1;
}

// Each Handle value makes a separate function that returns its own number, so the handle a test
// gets back tells which table entry was called.
template <int Handle>
Bass::HSTREAM CreateFile(Bass::BOOL Mem, const void *File, Bass::QWORD Offset, Bass::QWORD Length,
                         Bass::DWORD Flags)
{
    Fake.LastCall = QStringLiteral("file %1").arg(Handle);
    // Copies the bytes, so the name can still be compared after the caller's buffer is gone.
    Fake.LastName = static_cast<const char *>(File);
    Fake.LastFlags = Flags;
    // Only a plain open of a whole file from disk succeeds. A name containing "missing" plays the
    // file that cannot be opened; the call is recorded before it is refused.
    if (Mem || Offset || Length || Fake.LastName.contains("missing"))
        return 0;
    return Handle;
}

template <int Handle>
Bass::HSTREAM CreateURL(const char *Url, Bass::DWORD Offset, Bass::DWORD Flags,
                        Bass::DOWNLOADPROC *Proc, void *User)
{
    Fake.LastCall = QStringLiteral("url %1").arg(Handle);
    Fake.LastName = Url;
    Fake.LastFlags = Flags;
    // Succeeds only if the user pointer arrives as &Fake, which shows that the wrapper passes it
    // on. A caller that gives another pointer gets 0.
    return Offset == 0 && !Proc && User == &Fake ? Handle : 0;
}

// A zero frequency stands for failure, so a freshly reset Fake describes no channel.
Bass::BOOL GetInfo(Bass::DWORD, Bass::CHANNELINFO *Info)
{
    *Info = Fake.Info;
    return Fake.Info.freq != 0;
}

const char *GetTags(Bass::DWORD, Bass::DWORD Tags)
{
    return Tags == Bass::TAG_MF ? Fake.MFTag : nullptr;
}

// 16-bit stereo at 8000 Hz: 32000 bytes a second.
Bass::QWORD GetLength(Bass::DWORD, Bass::DWORD)
{
    // At 32000 bytes a second this is 1.5 seconds.
    return 48000;
}
double Bytes2Seconds(Bass::DWORD, Bass::QWORD Bytes)
{
    return static_cast<double>(Bytes) / 32000.0;
}
Bass::QWORD Seconds2Bytes(Bass::DWORD, double Seconds)
{
    return static_cast<Bass::QWORD>(Seconds * 32000.0);
}
// The play position in bytes, shared by all handles. Seeking sets it and reading advances it, so a
// test can check either effect directly.
Bass::QWORD Position = 0;
Bass::QWORD GetPosition(Bass::DWORD, Bass::DWORD)
{
    return Position;
}
Bass::BOOL SetPosition(Bass::DWORD, Bass::QWORD Bytes, Bass::DWORD)
{
    Position = Bytes;
    return 1;
}
Bass::DWORD GetData(Bass::DWORD, void *Buffer, Bass::DWORD Length)
{
    // BASS reports an error as a DWORD of -1. The reader under test has to turn this into a
    // negative count rather than a huge one.
    if (Fake.DataLeft <= 0)
        return 0xFFFFFFFF;
    // A request larger than what is left gets a short read; the next one then fails.
    const Bass::DWORD Count =
        std::min<Bass::DWORD>(Length, static_cast<Bass::DWORD>(Fake.DataLeft));
    std::memset(Buffer, 1, Count);
    Fake.DataLeft -= Count;
    Position += Count;
    return Count;
}
int Freed = 0;
Bass::BOOL StreamFree(Bass::HSTREAM)
{
    ++Freed;
    return 1;
}

// The handles encode the source: 1 and 2 are the core's file and address functions, while the
// plug-in in slot n returns 101+n for files and 201+n for addresses.
TBassApi FakeApi(bool WithPlugins)
{
    TBassApi Api;
    Api.Core.BASS_GetDeviceInfo = GetDeviceInfo;
    Api.Core.BASS_RecordGetDeviceInfo = RecordGetDeviceInfo;
    Api.Core.BASS_Init = Init;
    Api.Core.BASS_RecordInit = RecordInit;
    Api.Core.BASS_StreamCreateFile = CreateFile<1>;
    Api.Core.BASS_StreamCreateURL = CreateURL<2>;
    Api.Core.BASS_ChannelGetInfo = GetInfo;
    Api.Core.BASS_ChannelGetTags = GetTags;
    Api.Core.BASS_ChannelGetLength = GetLength;
    Api.Core.BASS_ChannelBytes2Seconds = Bytes2Seconds;
    Api.Core.BASS_ChannelSeconds2Bytes = Seconds2Bytes;
    Api.Core.BASS_ChannelGetPosition = GetPosition;
    Api.Core.BASS_ChannelSetPosition = SetPosition;
    Api.Core.BASS_ChannelGetData = GetData;
    Api.Core.BASS_StreamFree = StreamFree;
    if (WithPlugins) {
        // WMA is not bound; APE opens no addresses.
        Api.Plugins[0] = TBassPluginApi{CreateFile<101>, CreateURL<201>};
        Api.Plugins[1] = TBassPluginApi{CreateFile<102>, CreateURL<202>};
        Api.Plugins[2] = TBassPluginApi{CreateFile<103>, CreateURL<203>};
        Api.Plugins[3] = TBassPluginApi{CreateFile<104>, nullptr};
    }
    return Api;
}

// Runs the wrapper over the fake table with plug-ins. FApi is a member because BassUseApi gets its
// address: TearDown calls BassFinalize while the table still exists.
class BassFake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The globals outlive a test, so they are reset here before the table is put in use;
        // otherwise calls recorded by one test would show up in the next.
        Fake = TFakeState();
        Position = 0;
        Freed = 0;
        FApi = FakeApi(true);
        BassUseApi(&FApi);
    }
    void TearDown() override { BassFinalize(); }

    TBassApi FApi;
};

// Turns each device into "ID|Name|Tag|*", with the star only for the system default, so that a
// whole list, its order included, is compared at once.
QStringList Rows(const TMixerDevices &List)
{
    QStringList Result;
    for (TMixerDevice *Device : List)
        Result << QStringLiteral("%1|%2|%3|%4")
                      .arg(Device->ID, Device->Name)
                      .arg(Device->Tag)
                      .arg(Device->SystemDefault ? "*" : "");
    return Result;
}

// --- the stand-in libraries on disk ------------------------------------------------

QString Built(const char *Name)
{
    return QStringLiteral(TALLYVOX_FAKEBASS_DIR "/") + QLatin1String(Name);
}

// Copies rather than links, since the tests change the file's mode and tell libraries apart by
// path. The function returns void so that ASSERT can be used in it.
void Place(const QString &Built, const QString &Target)
{
    QDir().mkpath(QFileInfo(Target).absolutePath());
    ASSERT_TRUE(QFile::copy(Built, Target)) << Target.toStdString();
    // Whatever the umask of the build: only the owner may write.
    ASSERT_EQ(chmod(QFile::encodeName(Target).constData(), 0755), 0);
}

// The file the bound core library was loaded from.
QString LoadedCoreFile()
{
    const TBassApi *Api = BassApi();
    if (!Api)
        return QStringLiteral("<not loaded>");
    // dladdr names the shared object that contains the address of BASS_Init, so the answer comes
    // from the dynamic loader and not from what the wrapper believes it loaded. Symbolic links are
    // resolved in the result.
    Dl_info Info{};
    if (!dladdr(reinterpret_cast<const void *>(Api->Core.BASS_Init), &Info))
        return QStringLiteral("<unknown>");
    return QFileInfo(QString::fromLocal8Bit(Info.dli_fname)).canonicalFilePath();
}

// What the loaded stand-in core was asked to load as plug-ins.
QString PluginLoads(const QString &Core)
{
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so this reads the
    // record of the very instance the wrapper loaded and never loads a second one.
    void *Library = dlopen(QFile::encodeName(Core).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!Library)
        return QStringLiteral("<not loaded>");
    auto Loads = reinterpret_cast<const char *(*)()>(dlsym(Library, "FakeBass_PluginLoads"));
    // The text is copied before dlclose, which gives back the reference taken above. Without that
    // dlclose the library would stay mapped after the wrapper unloads it.
    const QString Result = Loads ? QString::fromUtf8(Loads()) : QString();
    dlclose(Library);
    return Result;
}

// Works on real shared libraries in a temporary folder. TearDown also runs after a failed ASSERT,
// so a library left loaded by one test does not reach the next.
class BassLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FRoot.isValid());
        // Overrides a QUORVANE_BASS set in the calling shell, which would otherwise add a folder
        // to the search.
        FNamed = std::make_unique<testutil::ScopedEnv>("QUORVANE_BASS", QByteArray());
    }
    void TearDown() override { BassFinalize(); }

    // The trailing slash is needed because file names are appended directly to the result.
    QString Folder(const QString &Name) const { return FRoot.filePath(Name) + "/"; }

    QTemporaryDir FRoot;
    std::unique_ptr<testutil::ScopedEnv> FNamed;
};

} // namespace

// --- over fake tables -------------------------------------------------------------

TEST_F(BassFake, DeviceListsSkipDisabledDevicesAndCleanTheDriverText)
{
    // The second device lacks the enabled flag. It is left out of the list but keeps its number,
    // so Hdmi is still device 3.
    Fake.Play = {
        {"Speakers", "{0.0.0.00000000}.{ab-cd}", Bass::DEVICE_ENABLED | Bass::DEVICE_DEFAULT},
        {"Unplugged", "{0.0.0.00000000}.{ef}", 0},
        {"Hdmi", "hw:1,3", Bass::DEVICE_ENABLED},
    };
    Fake.Record = {
        {"Line in", "{0.0.1.00000000}.{line}", Bass::DEVICE_ENABLED},
        {"Off", "x", 0},
        {"Mic", "{0.0.1.00000000}.mic", Bass::DEVICE_ENABLED | Bass::DEVICE_DEFAULT},
    };
    BassFillDevices();
    // The tag is the BASS device number. The ID is the driver text in upper case without its
    // leading "{...}." part: "{0.0.0.00000000}.{ab-cd}" becomes "{AB-CD}", while "hw:1,3" has no
    // such part and stays whole.
    EXPECT_EQ(Rows(BassPlayDevices()),
              QStringList({"|Default|0|*", "{AB-CD}|Speakers|1|*", "HW:1,3|Hdmi|3|"}));
    // Three devices take four questions: the refusal of number 4 ends the loop.
    EXPECT_EQ(Fake.Asked, std::vector<Bass::DWORD>({1, 2, 3, 4}));
    EXPECT_EQ(Fake.Initialised, std::vector<int>({1, 3}));
    // Device 2 is listed before device 0, although the devices are initialised in ascending order,
    // as the check below shows.
    EXPECT_EQ(Rows(BassRecordDevices()),
              QStringList({"|Default|0|*", "MIC|Mic|2|*", "{LINE}|Line in|0|"}));
    EXPECT_EQ(Fake.RecordInitialised, std::vector<int>({0, 2}));

    // Refilling starts over; without the library only the default entries stay.
    BassUseApi(nullptr);
    BassFillDevices();
    EXPECT_EQ(Rows(BassPlayDevices()), QStringList({"|Default|0|*"}));
    EXPECT_EQ(Rows(BassRecordDevices()), QStringList({"|Default|0|*"}));
}

TEST_F(BassFake, StreamsOpenThroughThePluginTheNameChooses)
{
    struct TCase
    {
        // Call is the expected "kind handle" text of the fake, and Passed the name as it must
        // reach the library.
        QString Name;
        bool URL;
        QString Call;
        QByteArray Passed;
    };
    const TCase Cases[] = {
        {"/music/Song.FLAC", false, "file 101", "/music/Song.FLAC"},
        {"/music/a.aac", false, "file 102", "/music/a.aac"},
        {"/music/a.ac3", false, "file 103", "/music/a.ac3"},
        {"/music/a.ape", false, "file 104", "/music/a.ape"},
        {"/music/a.wma", false, "file 1", "/music/a.wma"},
        {"/music/a.mp3", false, "file 1", "/music/a.mp3"},
        {"/music/aflac", false, "file 1", "/music/aflac"},
        {"/music/Песня.flac", false, "file 101", "/music/Песня.flac"},
        {"http://radio/stream#flac", true, "url 201", "http://radio/stream"},
        {"http://radio/live.aac", true, "url 202", "http://radio/live.aac"},
        {"http://radio/a#b#AC3", true, "url 203", "http://radio/a"},
        {"http://radio/x.ape", true, "url 2", "http://radio/x.ape"},
        {"http://radio/x#", true, "url 2", "http://radio/x"},
        {"http://radio/x.mp3", true, "url 2", "http://radio/x.mp3"},
    };
    for (const TCase &Case : Cases) {
        const QString What = Case.Name;
        const Bass::HSTREAM Handle =
            Case.URL ? BassStreamCreateURL(Case.Name, 0x1234, &Fake)
                     : BassStreamCreateFile(Case.Name, Bass::UNICODE_NAMES | Bass::STREAM_DECODE);
        EXPECT_EQ(Fake.LastCall, Case.Call) << What.toStdString();
        EXPECT_EQ(Fake.LastName, Case.Passed) << What.toStdString();
        // Flags must arrive unchanged. For files, 0x80200000 is the Unicode flag 0x80000000
        // combined with the decode flag 0x200000.
        EXPECT_EQ(Fake.LastFlags, Case.URL ? 0x1234u : 0x80200000u) << What.toStdString();
        // The number in "file 101" is also the handle, so the result must come from the function
        // that was called.
        EXPECT_EQ(Handle, Case.Call.section(' ', 1).toUInt()) << What.toStdString();
    }
}

// Matching takes the whole extension and ignores case: "a.WAV" passes, while "b.mp3x" and a bare
// "flac" do not. The list is exact, so ".aiff" is known but ".aif" is not.
TEST_F(BassFake, FileMaskNeedsTheLibrary)
{
    for (const char *Name :
         {"a.WAV", "b.mp3", "c.ape", "d.flac", "e.ac3", "f.aac", "g.wma", "h.ogg", "i.aiff"})
        EXPECT_TRUE(IsBassFile(Name)) << Name;
    for (const char *Name : {"a.m4a", "b.mp3x", "flac", "c.aif"})
        EXPECT_FALSE(IsBassFile(Name)) << Name;
    // With no table even a known extension is refused, and the wrappers answer 0 or an empty text
    // instead of calling through a null pointer.
    BassUseApi(nullptr);
    EXPECT_FALSE(IsBassLoaded());
    EXPECT_FALSE(IsBassFile("b.mp3"));
    EXPECT_EQ(BassStreamCreateFile("b.mp3", 0), 0u);
    EXPECT_EQ(BassChannelInfoText(1), "");
}

TEST_F(BassFake, ChannelDescriptions)
{
    struct TCase
    {
        Bass::CHANNELINFO Info;
        QString Text;
        quint16 Bits;
    };
    // The text takes its bit depth from the low 16 bits of the last field: 0x10020 gives 32. The
    // wave format ignores that field and uses 8 bits with SAMPLE_8BITS, otherwise 16. A depth of 0
    // leaves a trailing space, and an unknown type leaves a leading one; both are expected as they
    // stand.
    const TCase Cases[] = {
        {{44100, 2, 0, 0x10005, 16}, "MP3 44100Hz Stereo 16 bps", 16},
        {{48000, 1, Bass::SAMPLE_8BITS, 0x50001, 8}, "WAV PCM 48000Hz Mono 8 bps", 8},
        {{22050, 6, 0, 0x10901, 0x10020}, "FLAC OGG 22050Hz 6 Channels 32 bps", 16},
        {{8000, 2, 0, 0x40000, 0}, "WAV 8000Hz Stereo ", 16},
        {{32000, 2, 0, 0x10008, 16}, "AAC LC 32000Hz Stereo 16 bps", 16},
        {{11025, 1, 0, 0x12345, 16}, " 11025Hz Mono 16 bps", 16},
    };
    // The "AAC LC" case takes its format name from this tag rather than from a fixed table.
    Fake.MFTag = "AAC LC";
    for (const TCase &Case : Cases) {
        Fake.Info = Case.Info;
        EXPECT_EQ(BassChannelInfoText(7), Case.Text);
        const WAVEFORMATEX Format = BassChannelWaveFormat(7);
        EXPECT_EQ(Format.nChannels, Case.Info.chans);
        EXPECT_EQ(Format.nSamplesPerSec, Case.Info.freq);
        EXPECT_EQ(Format.wBitsPerSample, Case.Bits);
        // Bytes in one sample frame: six channels of 16 bits make 6 * 16 / 8 = 12.
        EXPECT_EQ(Format.nBlockAlign, Case.Info.chans * Case.Bits / 8);
    }
    // Frequency 0 makes the fake GetInfo fail; the text must then be empty and the format zeroed.
    Fake.Info = {};
    EXPECT_EQ(BassChannelInfoText(7), "");
    EXPECT_EQ(BassChannelWaveFormat(7).nChannels, 0);
}

TEST_F(BassFake, FileReader)
{
    TBassFileReader Reader;
    try {
        Reader.SetFileName("/music/missing.mp3");
        ADD_FAILURE() << "no error";
    } catch (const Exception &Error) {
        EXPECT_EQ(Error.Message(), "Unable to load file: /music/missing.mp3");
    }
    // After a failed open the reader behaves as closed: position 0, and reads return a negative
    // count.
    EXPECT_EQ(Reader.PositionMs(), 0);
    char Byte;
    EXPECT_LT(Reader.ReadBuffer(&Byte, 1), 0);

    // 8000 Hz, 2 channels and 16 bits match the 32000 bytes a second that the fake conversions
    // assume.
    Fake.Info = {8000, 2, 0, 0x10005, 16};
    Fake.DataLeft = 48000;
    Reader.SetFileName("/music/tone.mp3");
    // The test passes no flags, so the reader itself must ask for a Unicode name and a decoding
    // stream.
    EXPECT_EQ(Fake.LastFlags, 0x80200000u);
    EXPECT_EQ(Reader.WaveFormat().nBlockAlign, 4);
    EXPECT_EQ(Reader.SizeBytes(), 48000);
    // 48000 bytes / 32000 = 1.5 seconds.
    EXPECT_EQ(Reader.DurationMs(), 1500);
    TWaveDataArray Data;
    // 100 frames of two channels give 200 values, or 400 bytes. That is 12.5 ms, which the
    // position below rounds up to 13.
    EXPECT_EQ(Reader.ReadData(Data, 100), 200);
    EXPECT_EQ(Reader.PositionMs(), 13);
    Reader.SetPositionMs(1000);
    EXPECT_EQ(Position, 32000u);
    EXPECT_EQ(Reader.PositionMs(), 1000);
    // The fake read now returns 0xFFFFFFFF, which must come out negative.
    Fake.DataLeft = 0;
    EXPECT_LT(Reader.ReadBuffer(&Byte, 1), 0);
    Reader.Close();
    // One stream was opened, so one is freed; the failed open adds none.
    EXPECT_EQ(Freed, 1);
    // The fake's own position is still 32000, so this 0 must come from the reader knowing it is
    // closed.
    EXPECT_EQ(Reader.PositionMs(), 0);

    // Without the library nothing opens.
    BassUseApi(nullptr);
    EXPECT_THROW(Reader.SetFileName("/music/tone.mp3"), Exception);
}

// --- through dlopen ------------------------------------------------------------------

TEST_F(BassLibrary, SearchOrder)
{
    struct TCase
    {
        const char *What;
        QStringList With;
        bool Named;
        QString Expected;
    };
    // The expected order is the program folder, its lib folder, the folder named by QUORVANE_BASS,
    // then bass in the common folder. Each case puts copies in several places and expects the
    // earliest one. The fourth leaves the variable without a folder, so the copy in "named" must
    // be ignored.
    const TCase Cases[] = {
        {"the program folder before its lib folder",
         {"program", "program/lib", "common/bass"},
         true,
         "program"},
        {"the lib folder", {"program/lib", "named", "common/bass"}, true, "program/lib"},
        {"the named folder", {"named", "common/bass"}, true, "named"},
        {"the common folder", {"named", "common/bass"}, false, "common/bass"},
        {"nowhere", {"elsewhere"}, true, ""},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.What);
        // A new root for each case keeps copies from earlier cases out of the search.
        QTemporaryDir Root;
        for (const QString &Where : Case.With)
            Place(Built("libfakebass_core.so"), Root.filePath(Where + "/libbass.so"));
        // Must be set before the folder list is built below, and covers this case only.
        testutil::ScopedEnv Named("QUORVANE_BASS",
                                  Case.Named ? Root.filePath("named").toLocal8Bit() : QByteArray());
        const QStringList Folders =
            BassLibraryFolders(Root.filePath("program"), Root.filePath("common"));
        EXPECT_EQ(BassLoadLibrary(Folders), !Case.Expected.isEmpty());
        EXPECT_EQ(LoadedCoreFile(), Case.Expected.isEmpty()
                                        ? QStringLiteral("<not loaded>")
                                        : Root.filePath(Case.Expected + "/libbass.so"));
        // Unloaded inside the loop so that the next case cannot pass on the library already bound.
        BassUnloadLibrary();
        EXPECT_FALSE(IsBassLoaded());
    }
    // The start-up search: the program folder, then the common folder of
    // program files.
    EXPECT_EQ(TFileUtil::GetSystemFolder(43), "/usr/local/lib/");
    const QStringList Folders = BassLibraryFolders();
    ASSERT_FALSE(Folders.isEmpty());
    EXPECT_EQ(Folders.last(), "/usr/local/lib/bass/");
}

TEST_F(BassLibrary, ALibraryThatLacksAFunctionIsNotUsed)
{
    Place(Built("libfakebass_core_incomplete.so"), Folder("program") + "libbass.so");
    Place(Built("libfakebass_core.so"), Folder("program/lib") + "libbass.so");
    // The first library found decides: being incomplete, it fails the whole load, and the complete
    // one in the next folder is not tried. A file refused for its permissions is treated
    // differently, being passed over.
    EXPECT_FALSE(BassLoadLibrary({Folder("program"), Folder("program/lib")}));
    EXPECT_FALSE(IsBassLoaded());
}

TEST_F(BassLibrary, PluginsBesideTheLibrary)
{
    const QString Dir = Folder("bass");
    Place(Built("libfakebass_core.so"), Dir + "libbass.so.2.4");
    // The link target is relative, so it resolves within Dir. This gives the usual layout of a
    // versioned file behind a plain name, and the versioned name must not be taken for a plug-in.
    ASSERT_TRUE(QFile::link("libbass.so.2.4", Dir + "libbass.so"));
    Place(Built("libfakebass_plugin.so"), Dir + "libbassflac.so");
    Place(Built("libfakebass_plugin_incomplete.so"), Dir + "libbass_aac.so");
    Place(Built("libfakebass_plugin.so"), Dir + "libbassmidi.so");
    // Neither this upper-case name nor other.so below may appear among the plug-ins.
    Place(Built("libfakebass_plugin.so"), Dir + "LIBBASS.SO");
    Place(Built("libfakebass_plugin.so"), Dir + "other.so");

    testing::internal::CaptureStderr();
    const bool Loaded = BassLoadLibrary({Dir});
    // The capture is ended before the ASSERT, which could otherwise leave the test with stderr
    // still redirected.
    const QString Debug = QString::fromStdString(testing::internal::GetCapturedStderr());
    ASSERT_TRUE(Loaded) << Debug.toStdString();

    // Every other libbass*.so is a plug-in, loaded by its full path with the
    // Unicode flag; the complete FLAC plug-in alone is also bound directly.
    EXPECT_EQ(PluginLoads(Dir + "libbass.so"), Dir + "libbass_aac.so|2147483648\n" + Dir +
                                                   "libbassflac.so|2147483648\n" + Dir +
                                                   "libbassmidi.so|2147483648\n");
    const TBassApi *Api = BassApi();
    EXPECT_TRUE(Api->Plugins[static_cast<int>(TBassPlugin::bpFlac)].has_value());
    // The incomplete AAC plug-in is still given to the core, but its slot stays empty, so "a.aac"
    // below opens through the core with handle 1.
    EXPECT_FALSE(Api->Plugins[static_cast<int>(TBassPlugin::bpAac)].has_value());
    EXPECT_EQ(BassStreamCreateFile("a.flac", 0), 101u);
    EXPECT_EQ(BassStreamCreateURL("http://x/a#flac", 0, nullptr), 201u);
    EXPECT_EQ(BassStreamCreateFile("a.aac", 0), 1u);

    // A version line follows only the plug-in that was bound directly; the AAC and MIDI ones get
    // just their load line.
    EXPECT_EQ(Debug, "libbass.so: v2.4.0.0\n"
                     "Load bass module: " +
                         Dir +
                         "libbass_aac.so\n"
                         "Load bass module: " +
                         Dir +
                         "libbassflac.so\n"
                         "libbassflac.so: vUnknown\n"
                         "Load bass module: " +
                         Dir + "libbassmidi.so\n");
    BassUnloadLibrary();
    EXPECT_FALSE(IsBassLoaded());
}

TEST_F(BassLibrary, OnlyFilesNoOtherUserCanWriteAreLoaded)
{
    struct TCase
    {
        const char *What;
        mode_t Mode;
        uid_t Owner;
        bool Trusted;
    };
    // Files made by the test belong to the effective user, so that is the owner to compare with.
    const uid_t Me = geteuid();
    // What decides is the write bit of group (020) or others (002): 0775 has the first and 0757
    // the second. Read-only 0444 passes, so the owner's own write bit is not required.
    std::vector<TCase> Cases = {
        {"owner only", 0755, Me, true},
        {"read-only", 0444, Me, true},
        {"group may write", 0775, Me, false},
        {"anyone may write", 0757, Me, false},
    };
    // Only root can hand a file to another user (ctest runs as root here).
    if (Me == 0)
        Cases.push_back({"another user's file", 0755, 65534, false});
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.What);
        QTemporaryDir Root;
        const QString File = Root.filePath("libbass.so");
        Place(Built("libfakebass_core.so"), File);
        const QByteArray Path = QFile::encodeName(File);
        ASSERT_EQ(chmod(Path.constData(), Case.Mode), 0);
        if (Case.Owner != Me) {
            // A group of -1 leaves the group as it is, so the owner is the only thing that differs
            // in this case.
            ASSERT_EQ(chown(Path.constData(), Case.Owner, static_cast<gid_t>(-1)), 0);
        }
        EXPECT_EQ(BassIsTrustedFile(File), Case.Trusted);
        // A library that is not trusted is passed over for the next folder.
        Place(Built("libfakebass_core.so"), Root.filePath("next/libbass.so"));
        testing::internal::CaptureStderr();
        // The load succeeds in every case, since the second folder holds an acceptable copy; which
        // file was bound shows whether the first was refused.
        ASSERT_TRUE(BassLoadLibrary({Root.path() + "/", Root.filePath("next") + "/"}));
        const QString Debug = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(LoadedCoreFile(), Case.Trusted ? File : Root.filePath("next/libbass.so"));
        EXPECT_EQ(Debug.contains("Skip bass module"), !Case.Trusted) << Debug.toStdString();
        // Must come before the next round, where LoadedCoreFile has to report a new load.
        BassUnloadLibrary();
    }
    // Not a regular file, or nothing there.
    QTemporaryDir Root;
    // A folder bearing the library's name must be refused, as must a missing file and, with
    // /dev/null, a device.
    QDir(Root.path()).mkpath("libbass.so");
    EXPECT_FALSE(BassIsTrustedFile(Root.filePath("libbass.so")));
    EXPECT_FALSE(BassIsTrustedFile(Root.filePath("missing.so")));
    EXPECT_FALSE(BassIsTrustedFile("/dev/null"));

    // A plug-in that others may write is not loaded at all.
    const QString Dir = Folder("bass");
    Place(Built("libfakebass_core.so"), Dir + "libbass.so");
    Place(Built("libfakebass_plugin.so"), Dir + "libbassflac.so");
    // Mode 0666 lets group and others write. Only the plug-in is affected, so loading the core
    // below still succeeds.
    ASSERT_EQ(chmod(QFile::encodeName(Dir + "libbassflac.so").constData(), 0666), 0);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(BassLoadLibrary({Dir}));
    const QString Debug = QString::fromStdString(testing::internal::GetCapturedStderr());
    // An empty text, unlike "<not loaded>", means the core is in the process but recorded no
    // plug-in request, so the file was refused before reaching it.
    EXPECT_EQ(PluginLoads(Dir + "libbass.so"), "");
    EXPECT_FALSE(BassApi()->Plugins[0].has_value());
    EXPECT_TRUE(Debug.contains("Skip bass module") && Debug.contains("libbassflac.so"))
        << Debug.toStdString();
}

// Uses the start-up search instead of a given folder list, so the result depends on the machine: a
// usable libbass.so in a searched folder would make this test fail.
TEST_F(BassLibrary, StartUpWithoutTheLibraryLeavesTheDefaultEntries)
{
    BassInitialize();
    // Nothing is installed on this machine.
    EXPECT_FALSE(IsBassLoaded());
    EXPECT_EQ(Rows(BassPlayDevices()), QStringList({"|Default|0|*"}));
    EXPECT_EQ(Rows(BassRecordDevices()), QStringList({"|Default|0|*"}));
}
