/*
 * Keeps the registry of data lists: each list is registered under its data type with a file or
 * folder name, and loading, saving and swapping find it by that type. InitData builds and
 * registers the lists, and must run before Load, which refuses otherwise. Loading may run on
 * another thread, but its notifications go through Synchronize. Saving pauses the disk monitor.
 * The media registry adds fades, playlists and their settings, and serves the media model through
 * hooks that look up the current registry on each call.
 */
#include "media/Class_CommonData.h"

#include "audio/Class_Fade.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Thread_Functions.h"
#include "framework/Class_Debug.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"
#include "media/Class_PlayListSettings.h"
#include "media/Class_PlayLists.h"
#include "media/Class_PlayType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

// Not an owner: the last registry constructed puts itself here, and its destructor takes it out.
std::atomic<TCommonData *> CurrentRegistry{nullptr};

// The registry's event mask: create, delete, item rename, folder removal and
// folder and item updates.
constexpr quint32 RegistryEventMask = 0x358030;

// Pauses the monitor for the life of the object and leaves it as it found
// it: a monitor that was paused before stays paused.
class TMonitorPause
{
public:
    // The earlier state is read before Pause changes it. This lets pauses nest: when Save runs
    // inside DoDiskMonitorChange, the inner object finds the monitor paused and leaves it so, and
    // the outer one resumes it.
    explicit TMonitorPause(TDiskMonitor &AMonitor)
        : FMonitor(AMonitor), FWasPaused(AMonitor.Paused())
    {
        FMonitor.Pause();
    }
    ~TMonitorPause()
    {
        if (!FWasPaused)
            FMonitor.Resume();
    }
    // A copy would resume the monitor a second time, perhaps while another pause still needs it.
    TMonitorPause(const TMonitorPause &) = delete;
    TMonitorPause &operator=(const TMonitorPause &) = delete;

private:
    TDiskMonitor &FMonitor;
    bool FWasPaused;
};

// A name that ends in "/" names a folder of item files.
bool NamesFolder(const QString &FileName)
{
    return FileName.endsWith(u'/');
}

} // namespace

TCommonData *CommonData()
{
    return CurrentRegistry.load();
}

TCommonData::TCommonData()
{
    DiskMonitor.SetRecursive(true);
    DiskMonitor.OnChange = [this](QObject *Sender, const TChangeEvent &Event) {
        DoDiskMonitorChange(Sender, Event);
    };
    DiskMonitor.SetEventTypes(ChangeEventTypesFromMask(RegistryEventMask));
    DiskMonitor.SetInterval(30000);
    DiskMonitor.SetIntervalAuto(2000);
    DiskMonitor.SetFilter(TChangeEventFilter::cefPreferFolder);
    // A new registry starts with the monitor paused, and TMonitorPause keeps it that way, so it
    // has to be resumed explicitly before changes are watched.
    DiskMonitor.Pause();
    CurrentRegistry.store(this);
}

TCommonData::~TCommonData()
{
    // Clears the pointer only if it still names this registry. If A is built, then B, destroying A
    // leaves B current.
    TCommonData *Expected = this;
    CurrentRegistry.compare_exchange_strong(Expected, nullptr);
    ClearData();
}

const TCommonSettings *TCommonData::Settings() const
{
    // May be null when neither source has settings, so callers check the result.
    return FSettings ? FSettings : MediaSettings();
}

// To be called before a settings object given to this registry goes away; Settings then falls back
// to MediaSettings.
void TCommonData::ForgetSettings(const TCommonSettings *ASettings)
{
    if (FSettings == ASettings)
        FSettings = nullptr;
}

// --- registration ------------------------------------------------------------

TDataList &TCommonData::AddDataList(TDataType DataType, std::unique_ptr<TDataListAccess> Access,
                                    bool ThreadLoad, const QString &FileName)
{
    if (IsRegistered(DataType))
        throw ECommonDataError(QStringLiteral("Duplicate data type: ") + DataTypeName(DataType));
    auto Data = std::make_unique<TDataList>();
    Data->DataType = DataType;
    // Must come before Access is moved into the entry below, which leaves the parameter null.
    Data->List = &Access->List();
    Data->FileName = FileName;
    Data->ThreadLoad = ThreadLoad;
    Data->Access = std::move(Access);
    // The entry lives on the heap, so this pointer and the returned reference stay valid as FData
    // grows, until ClearData drops the entries.
    TDataList *Raw = Data.get();
    FData.push_back(std::move(Data));
    FHash.emplace(DataType, Raw);
    return *Raw;
}

TDataList &TCommonData::Get(TDataType ADataType) const
{
    const auto Found = FHash.find(ADataType);
    if (Found == FHash.end())
        throw ECommonDataError(QStringLiteral("Data not found. DataType = ") +
                               DataTypeName(ADataType));
    return *Found->second;
}

void TCommonData::ClearData()
{
    // The hash holds bare pointers into FData, so it is emptied first.
    FHash.clear();
    FData.clear();
}

// Empties the one list but keeps it registered, unlike the overload without a type.
void TCommonData::ClearData(TDataType DataType)
{
    Get(DataType).Access->Clear();
}

void TCommonData::InitData()
{
    // The old entries refer to the old lists, so they go before FUsers is replaced.
    ClearData();
    FUsers = std::make_unique<TUserPropList>(true);
    const TCommonSettings *S = Settings();
    // Without settings the name is empty, and Load and Save then pass the list over.
    AddDataList(TDataType::dtUser, *FUsers, false, S ? S->Ini_Users : QString());
}

// --- loading and saving -------------------------------------------------------

bool TCommonData::Load(TDataType DataType)
{
    if (!IsDataInited())
        return false;
    TDataList &Data = Get(DataType);
    if (Data.FileName.isEmpty())
        return false;
    // Users already in memory are never replaced by a reload.
    if (DataType == TDataType::dtUser && Data.List->Count() > 0)
        return false;
    // The background job holds a reference to the entry, so the registry must not be cleared while
    // it runs.
    if (Data.ThreadLoad)
        TThreadUtil::Run([this, &Data] { LoadList(Data); });
    else
        LoadList(Data);
    // True means the load was run or started, not that it succeeded: LoadList catches read errors
    // itself.
    return true;
}

void TCommonData::LoadList(TDataList &Data)
{
    Data.Access->Clear();
    Data.Access->SetLoading(true);
    try {
        Data.List->LoadFromPath(Data.FileName, false);
        TDebug::Log(QStringLiteral("CommonData.Load"), {DataTypeName(Data.DataType)},
                    QString::number(Data.List->Count()));
    } catch (...) {
        // What was read stays; the program goes on with it.
        Hooks::ExceptionDetails(QStringLiteral("File: ") + Data.FileName);
        Hooks::ExceptionThrow(std::current_exception());
    }
    Data.Access->SetLoading(false);
    const TDataType DataType = Data.DataType;
    // This may be a background thread, so the notifications are handed over. Only the type is
    // captured, not the entry, and DoLoaded comes before Update.
    TThreadUtil::Synchronize([this, DataType] {
        DoLoaded(DataType);
        Update(DataType);
    });
}

void TCommonData::LoadAll()
{
    LoadDefaultData();
    // Lists load in the order they were registered, after missing default files have been put in
    // place.
    for (const auto &Data : FData)
        Load(Data->DataType);
}

void TCommonData::LoadDefaultData()
{
    const TCommonSettings *S = Settings();
    if (!S || S->Folder_Data.isEmpty() || !TFileUtil::IsFolder(S->Folder_Data) ||
        S->Folder_Default_Ini.isEmpty() || S->Folder_Ini.isEmpty())
        return;
    const QFileInfoList Defaults =
        QDir(S->Folder_Default_Ini).entryInfoList({QStringLiteral("*.ini")}, QDir::Files);
    // Leaves before mkpath, so an empty defaults folder does not create the target folder.
    if (Defaults.isEmpty())
        return;
    QDir().mkpath(S->Folder_Ini);
    for (const QFileInfo &Default : Defaults) {
        const QString Target = TFileUtil::AddSlash(S->Folder_Ini) + Default.fileName();
        // QFile::copy never replaces an existing file.
        if (!QFileInfo::exists(Target))
            QFile::copy(Default.absoluteFilePath(), Target);
    }
}

void TCommonData::Save(TDataType DataType)
{
    const TMonitorPause Paused(DiskMonitor);
    TDataList &Data = Get(DataType);
    if (Data.FileName.isEmpty())
        return;
    // A name such as "Lists/" gets its folder created first; a name without the final slash is
    // passed on as it is.
    if (NamesFolder(Data.FileName))
        QDir().mkpath(Data.FileName);
    Data.List->SaveToPath(Data.FileName);
}

void TCommonData::SaveAll()
{
    for (const auto &Data : FData)
        Save(Data->DataType);
}

void TCommonData::Swap(TDataType DataType, int FromIndex, int ToIndex)
{
    Get(DataType).Access->Exchange(FromIndex, ToIndex);
    Save(DataType);
}

// Call this after the users are loaded: an administrator added earlier would make the list
// non-empty, and Load would then refuse to read the stored users. The new user is not saved here.
void TCommonData::CheckAdmin()
{
    const TCommonSettings *S = Settings();
    if (!FUsers || !S || FUsers->FindAdmin())
        return;
    auto Admin = std::make_unique<TUserProp>();
    Admin->Assign(*S->UserAdmin);
    FUsers->Add(std::move(Admin), true, -1);
}

void TCommonData::Refresh(TDataList &Data)
{
    Data.List->Sort();
    Data.Access->Update();
    const TDataType DataType = Data.DataType;
    TThreadUtil::Synchronize([this, DataType] { Update(DataType); });
}

void TCommonData::DoDiskMonitorChange(QObject *Sender, const TChangeEvent &Event)
{
    const TMonitorPause Paused(DiskMonitor);
    DoDiskChange(Sender, Event);
}

void TCommonData::Update(TDataType DataType)
{
    Q_UNUSED(DataType);
}

// --- hooks -----------------------------------------------------------------------

bool TCommonData::DoDialog(QWidget *AOwner, TDataType DataType, bool AllowSave, TBasicProp *Value)
{
    Q_UNUSED(AOwner);
    Q_UNUSED(AllowSave);
    Q_UNUSED(Value);
    throw ECommonDataError(QStringLiteral("Data.Dialog(") + DataTypeName(DataType) +
                           QStringLiteral(") is not implemented!"));
}

// These notifications do nothing by default, while DoDialog throws, so a registry that shows
// dialogs has to supply its own.
void TCommonData::DoAdded(TDataType, TBasicProp *) {}
void TCommonData::DoChanged(TDataType, TBasicProp *) {}
void TCommonData::DoEdited(TDataType, TBasicProp *) {}
void TCommonData::DoLoaded(TDataType) {}
void TCommonData::DoNewItem(TDataType, TBasicProp *) {}
void TCommonData::DoBeforeEdit(TDataType, TBasicProp *) {}
void TCommonData::DoBeforeDelete(TDataType, TBasicProp *) {}
void TCommonData::DoDiskChange(QObject *, const TChangeEvent &) {}
void TCommonData::DoIDChanged(TDataType, const TDataID &, const TDataID &) {}

// --- the media model's lists -------------------------------------------------------

namespace {

// Null when there is no registry or the current one is not a media registry; the hooks then answer
// with null or false.
TCommonDataMedia *CurrentMediaRegistry()
{
    return dynamic_cast<TCommonDataMedia *>(CommonData());
}

} // namespace

TCommonDataMedia::TCommonDataMedia() : PlayTypes(std::make_unique<TPlayTypeProps>(true))
{
    // The hooks capture no registry, so they keep working when a newer one takes over.
    FadeHooks::SetPresets([] {
        TCommonDataMedia *Registry = CurrentMediaRegistry();
        return Registry ? Registry->Fades() : nullptr;
    });
    MediaHooks::SetBasoranMedia([](const QString &FilePath, TMedia &Media) {
        TCommonDataMedia *Registry = CurrentMediaRegistry();
        return Registry && Registry->GetBasoranMedia(FilePath, Media);
    });
    SetPlayListSettingsHook([] {
        TCommonDataMedia *Registry = CurrentMediaRegistry();
        return Registry ? Registry->ListSettings() : nullptr;
    });
}

TCommonDataMedia::~TCommonDataMedia()
{
    // Nobody reaches the lists through the hooks once this registry goes; a
    // newer registry keeps them.
    TCommonData *Expected = this;
    if (CurrentRegistry.compare_exchange_strong(Expected, nullptr)) {
        FadeHooks::SetPresets({});
        MediaHooks::SetBasoranMedia({});
        SetPlayListSettingsHook({});
    }
    // The entries must go now: the lists owned by this class are destroyed before the base
    // destructor runs.
    ClearData();
}

void TCommonDataMedia::InitData()
{
    TCommonData::InitData();
    FFades = std::make_unique<TFadeIDList>(true);
    // Settings of another type give null here, so these lists get empty names and are neither
    // loaded nor saved.
    const auto *S = dynamic_cast<const TCommonSettingsMedia *>(Settings());
    AddDataList(TDataType::dtFade, *FFades, false, S ? S->Ini_Fades : QString());
    FListSettings = std::make_unique<TPlayListSettingsList>(true);
    FPlaylists = std::make_unique<TPlayLists>(true);
    AddDataList(TDataType::dtPlaylist, *FPlaylists, false, S ? S->Folder_List : QString());
    AddDataList(TDataType::dtPlaylistSettings, *FListSettings, false,
                S ? S->Folder_ListSettings : QString());
}

// The default knows no file and leaves Media untouched.
bool TCommonDataMedia::GetBasoranMedia(const QString &FilePath, TMedia &Media)
{
    Q_UNUSED(FilePath);
    Q_UNUSED(Media);
    return false;
}

// Brackets a run of lookups with Begin and End. The registry found here is kept, so End reaches
// the same one even if the current registry changes; it must outlive this object.
TBasoranLookups::TBasoranLookups() : FRegistry(CurrentMediaRegistry())
{
    if (FRegistry)
        FRegistry->BeginBasoranLookups();
}

TBasoranLookups::~TBasoranLookups()
{
    if (FRegistry)
        FRegistry->EndBasoranLookups();
}
