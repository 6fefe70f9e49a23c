#include "reports/Class_TallyvoxLoader.h"

#include "core/File_Functions.h"
#include "core/FormatSettings.h"
#include "core/Hooks.h"
#include "core/Thread_Functions.h"
#include "data/Class_ListFiles.h"
#include "media/Class_CommonData.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_PlayLists.h"
#include "reports/Class_PlayListsLoader.h"
#include "reports/Class_TallyvoxSettings.h"
#include "reports/Class_TallyvoxSource.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Month names as folder names carry them: the standalone form ("Январь", not
// the genitive "января"), with a capital first letter.
std::array<QString, 12> FolderMonthNames()
{
    const QLocale Locale = UserLocale();
    std::array<QString, 12> Names;
    for (int I = 0; I < 12; ++I) {
        QString Name = Locale.standaloneMonthName(I + 1, QLocale::LongFormat);
        if (!Name.isEmpty())
            Name = Locale.toUpper(Name.left(1)) + Name.mid(1);
        Names[size_t(I)] = Name;
    }
    return Names;
}

// Logs written on Windows may differ from the probed names in letter case.
// A month folder is listed once and then answers every name in it.
class TCaseInsensitiveFinder
{
public:
    // The existing file Path names, exactly or ignoring case; empty when none.
    QString Find(const QString &Path)
    {
        if (QFileInfo::exists(Path))
            return Path;
        const qsizetype Slash = Path.lastIndexOf(u'/');
        const QString Folder = Path.left(Slash + 1);
        const TFolder &Listing = FolderOf(Folder);
        const auto It = Listing.Names.constFind(Path.mid(Slash + 1).toCaseFolded());
        return It == Listing.Names.constEnd() ? QString() : Listing.Path + It.value();
    }

private:
    struct TFolder
    {
        QString Path;
        // Case-folded name -> name on disk.
        QHash<QString, QString> Names;
    };
    QHash<QString, TFolder> FFolders;

    const TFolder &FolderOf(const QString &Folder)
    {
        const auto Known = FFolders.constFind(Folder);
        if (Known != FFolders.constEnd())
            return Known.value();
        TFolder Listing;
        Listing.Path = TFileUtil::AddSlash(TFileUtil::FindPathIgnoreCase(Folder));
        if (QFileInfo(Listing.Path).isDir()) {
            const QStringList Names = QDir(Listing.Path).entryList(QDir::Files | QDir::Hidden);
            for (const QString &Name : Names) {
                const QString Key = Name.toCaseFolded();
                // An exact-case name wins over its look-alikes; else the first.
                if (!Listing.Names.contains(Key))
                    Listing.Names.insert(Key, Name);
            }
        }
        return FFolders.insert(Folder, Listing).value();
    }
};

// Keeps the items Keep accepts, in order, in one pass over the list.
template <class Pred> void KeepOnly(TMediaList &List, Pred Keep)
{
    std::vector<TMedia *> Items(List.begin(), List.end());
    List.ExtractAll();
    for (TMedia *Item : Items) {
        if (Keep(Item))
            List.Add(Item);
        else
            delete Item;
    }
}

bool PassLowered(const QString &LowerPath, const QStringList &Include, const QStringList &Exclude)
{
    const auto InPath = [&LowerPath](const QString &Line) { return LowerPath.contains(Line); };
    if (std::any_of(Exclude.begin(), Exclude.end(), InPath))
        return false;
    return Include.isEmpty() || std::any_of(Include.begin(), Include.end(), InPath);
}

// The name of the file without its folder, whichever slash the path uses.
QString FileNameOnly(const QString &Path)
{
    const qsizetype Slash = std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
    return Path.mid(Slash + 1);
}

const TMediaReadMode &MediaLoadMode()
{
    static const TMediaReadMode Defaults;
    const TCommonSettingsMedia *Settings = MediaSettings();
    return Settings ? Settings->Mode_MediaLoad : Defaults;
}

// One day file read on its own, for the reads in parallel.
struct TDayRead
{
    bool Canceled = false;
    TMediaList Items{true};
};

} // namespace

TTallyvoxLoader::TTallyvoxLoader(ITallyvoxLoaderHost &AHost)
    : FHost(AHost), FProcessDisplay(&FNoDisplay)
{
}

TTallyvoxLoader::~TTallyvoxLoader() = default;

void TTallyvoxLoader::LoadReport(TTallyvoxSettings *ATallyvoxSettings)
{
    RepSettings = ATallyvoxSettings;
    SetProcessDisplay(FHost.InitProgress(Hooks::GetVar(QStringLiteral("InfoLoadingData"))));
    FUseMixTime = FHost.UseMixTime();
    FLocale = UserLocale();
    // The items of the last load leave the list at once but are freed on the
    // worker: a year of them takes the main thread too long.
    auto Old = std::make_shared<std::vector<std::unique_ptr<TMedia>>>();
    Old->reserve(size_t(Medias.Count()));
    for (TMedia *Item : Medias)
        Old->emplace_back(Item);
    Medias.ExtractAll();
    FHost.UpdateMediaView();
    // The thread service reports an exception of the work; the window is
    // closed and the view refreshed all the same.
    TThreadUtil::RunWait([this, Old] {
        Old->clear();
        Work();
    });
    FHost.ClearProgress();
    FProcessDisplay = &FNoDisplay;
    FHost.UpdateMediaView();
}

bool TTallyvoxLoader::IsCanceled() const
{
    return FProcessDisplay->ProcessIsCanceled();
}

void TTallyvoxLoader::SetProcessDisplay(IProcessDisplay *ADisplay)
{
    if (!ADisplay) {
        FNoDisplay.ProcessStart();
        ADisplay = &FNoDisplay;
    }
    FProcessDisplay = ADisplay;
}

void TTallyvoxLoader::OnMainThread(const std::function<void()> &Call)
{
    TThreadUtil::Synchronize(Call);
}

void TTallyvoxLoader::Work()
{
    if (!RepSettings)
        return;
    LoadSource();
    OnMainThread([this] { FHost.UpdateFadeList(); });
    if (Medias.IsEmpty())
        return;
    Medias.SetSpotCount(1);
    UpdateStopTime();
    if (RepSettings->ReportType == TReportType::rtStatistic)
        MakeStatistic();
    UpdateMediaInfo();
    SortLikeTheView();
}

void TTallyvoxLoader::SortLikeTheView()
{
    std::function<void(TMediaList &)> Sorter;
    OnMainThread([this, &Sorter] { Sorter = FHost.MediaSorter(); });
    if (Sorter)
        Sorter(Medias);
    else
        OnMainThread([this] { FHost.SortMedias(); });
}

bool TTallyvoxLoader::LoadSource()
{
    FInclude = RepSettings->UseInclude ? PrepareFilterLines(RepSettings->Include) : QStringList();
    FExclude = RepSettings->UseExclude ? PrepareFilterLines(RepSettings->Exclude) : QStringList();
    if (IsHistorySource(RepSettings->SourceType))
        return LoadHistory();
    if (IsPlaylistSource(RepSettings->SourceType))
        return LoadPlayLists();
    return true;
}

// --- play logs -----------------------------------------------------------------

QStringList TTallyvoxLoader::LogFileNames(const QString &Folder, TDateTime FromTime,
                                          TDateTime ToTime)
{
    const std::array<QString, 12> Months = FolderMonthNames();
    QStringList Names;
    for (TDateTime Day = std::trunc(FromTime); Day <= std::trunc(ToTime); Day += 1) {
        int Year = 0, Month = 0, DayOfMonth = 0;
        DecodeDate(Day, Year, Month, DayOfMonth);
        const QString MonthName = Months[size_t(Month - 1)];
        const QString YearText = QStringLiteral("%1").arg(Year, 4, 10, QChar(u'0'));
        Names << Folder + YearText + u'/' + MonthName + u'/' +
                     QStringLiteral("%1").arg(DayOfMonth, 2, 10, QChar(u'0')) + u'_' + MonthName +
                     u'_' + YearText + QStringLiteral(".log");
        Names << TCommonSettingsMedia::GetLogFileName(Folder, Day);
    }
    return Names;
}

bool TTallyvoxLoader::LoadHistory()
{
    const QString Folder = TFileUtil::AddSlash(RepSettings->SourceFolder);
    if (Folder.isEmpty() || !TFileUtil::FolderExists(Folder))
        return true;
    const TDateTime FromTime = RepSettings->StartDateTime();
    const TDateTime ToTime = RepSettings->StopDateTime();

    QStringList Names;
    for (TDateTime Day = std::trunc(FromTime); Day <= std::trunc(ToTime); Day += 1) {
        const QStringList DayNames = LogFileNames(Folder, Day, Day);
        DebugOutput(DayNames.last());
        Names << DayNames;
        if (IsCanceled())
            return false;
    }
    FProcessDisplay->ProcessMax(int(Names.size()));
    FProcessDisplay->ProcessPosition(0);

    // Which files exist is settled first, in order; the existing ones are
    // then read in parallel and taken in the order of the names, so the list
    // is what reading them one by one gives. A cancel seen before a file is
    // read ends the load at that file, as it would one by one.
    TCaseInsensitiveFinder Finder;
    QStringList Files;
    for (const QString &Name : std::as_const(Names)) {
        const QString Found = Finder.Find(Name);
        if (Found.isEmpty())
            FProcessDisplay->ProcessInc(1);
        else
            Files << Found;
    }
    TKeyLineCutters Cutters;
    bool Canceled = false;
    // One core is left to the main thread, which keeps serving the window.
    const int Readers = std::max(1, ListFiles::ThreadCount(0) - 1);
    ReadListFiles<TDayRead>(
        Files, Readers,
        [&](const QString &FileName) {
            auto Day = std::make_unique<TDayRead>();
            FProcessDisplay->ProcessInc(1);
            if (IsCanceled()) {
                Day->Canceled = true;
                return Day;
            }
            const TKeyLineCutters::TLend Lend(Cutters);
            try {
                Day->Items.LoadFromFile(FileName);
            } catch (const Exception &E) {
                // A damaged log gives what could be read of it; the load goes on.
                DebugOutput(FileName + QStringLiteral(": ") + E.Message());
            }
            FilterMedias(Day->Items);
            return Day;
        },
        [&](std::unique_ptr<TDayRead> Day, qsizetype) {
            Canceled = Canceled || Day->Canceled;
            if (Canceled)
                return;
            Medias.AddList(Day->Items);
            Day->Items.ExtractAll();
        });
    FProcessDisplay->ProcessPosition(0);
    return !Canceled;
}

// --- playlists -----------------------------------------------------------------

bool TTallyvoxLoader::LoadPlayLists()
{
    const QString Folder = TFileUtil::AddSlash(RepSettings->SourceFolder);
    if (Folder.isEmpty() || !TFileUtil::FolderExists(Folder))
        return true;
    const TDateTime FromTime = RepSettings->StartDateTime();
    const TDateTime ToTime = RepSettings->StopDateTime();

    TPlayLists AllLists(true);
    if (RepSettings->SourceType == TTallyvoxSourceType::tsAdrivanePlayList) {
        for (TDateTime Day = std::trunc(FromTime); Day <= std::trunc(ToTime); Day += 1) {
            const QString DayFolder = TFileUtil::FindPathIgnoreCase(
                Folder + FormatDateTime(QStringLiteral("yyyy-mm-dd"), Day,
                                        StorageFormatSettings()));
            if (TFileUtil::FolderExists(DayFolder))
                AllLists.LoadFromFolder(TFileUtil::AddSlash(DayFolder), false, true);
        }
    } else {
        AllLists.LoadFromFolder(Folder, true, false);
    }

    TListCriteriaSet Criteria{TListCriteria::lcNotReserve, TListCriteria::lcNotAutoJingle};
    if (!RepSettings->InactivePlaylists)
        Criteria.Include(TListCriteria::lcStart);
    TPlayLists Selected(true);
    TPlayListsLoader(AllLists).LoadForTime(Selected, RepSettings->PlayTypes, FromTime, ToTime,
                                           Criteria);

    FProcessDisplay->ProcessMax(Selected.Count());
    FProcessDisplay->ProcessPosition(0);
    bool Canceled = false;
    for (TPlayList *List : Selected) {
        FProcessDisplay->ProcessInc(1);
        if (IsCanceled()) {
            Canceled = true;
            break;
        }
        if (!List->LoadMedias(QString()))
            continue;
        // Timed from the day the list was selected for: a weekly list has no
        // date of its own, and its start event alone would put its items on
        // day zero, outside every period.
        const TTimeEvent &Start = List->Header.RealStart;
        List->UpdateMediaTimes(Start.Date() + std::max<TDateTime>(Start.Time(), 0));
        FilterMedias(List->Medias());
        Medias.AddList(List->Medias());
        List->Medias().ExtractAll();
    }
    if (!Canceled)
        for (TMedia *Item : Medias) {
            Item->LogStartTime = Item->FileStartTime;
            Item->LogStopTime = Item->FileStopTime;
        }
    FProcessDisplay->ProcessPosition(0);
    return !Canceled;
}

// --- filters -------------------------------------------------------------------

QStringList TTallyvoxLoader::PrepareFilterLines(const QStringList &Lines)
{
    const QLocale Locale = UserLocale();
    QStringList Prepared;
    for (const QString &Line : Lines) {
        const QString Text = Locale.toLower(Line).trimmed();
        if (!Text.isEmpty())
            Prepared << Text;
    }
    return Prepared;
}

bool TTallyvoxLoader::PassFileFilter(const QString &FilePath, const QStringList &Include,
                                     const QStringList &Exclude)
{
    return PassLowered(UserLocale().toLower(FilePath), Include, Exclude);
}

void TTallyvoxLoader::FilterMedias(TMediaList &List) const
{
    const TDateTime FromTime = RepSettings->StartDateTime();
    const TDateTime ToTime = RepSettings->StopDateTime();
    const bool Filtered = !FInclude.isEmpty() || !FExclude.isEmpty();
    KeepOnly(List, [&](const TMedia *Item) {
        return Item->GetStartTime() <= ToTime && Item->GetStopTime() >= FromTime &&
               RepSettings->PlayTypes.Contains(Item->PlayType) &&
               (!Filtered || PassLowered(FLocale.toLower(Item->FileName()), FInclude, FExclude));
    });
}

// --- ordering and statistics -----------------------------------------------------

void TTallyvoxLoader::UpdateStopTime()
{
    if (Medias.IsEmpty())
        return;
    Medias.Sort([](TMedia *Left, TMedia *Right) {
        return Left->LogStartTime < Right->LogStartTime   ? -1
               : Left->LogStartTime > Right->LogStartTime ? 1
                                                          : 0;
    });
    if (FUseMixTime)
        for (int I = 0; I + 1 < Medias.Count(); ++I) {
            TMedia *Item = Medias[I];
            const TDateTime NextStart = Medias[I + 1]->LogStartTime;
            if (Item->LogStopTime > NextStart)
                Item->LogStopTime = NextStart;
        }
    for (TMedia *Item : Medias)
        if (Item->ListTitle.isEmpty())
            Item->ListTitle = GetPlayTypeCaption(Item->PlayType);
}

void TTallyvoxLoader::MakeStatistic()
{
    if (Medias.IsEmpty())
        return;
    // Each item's key is made once; the comparison is by character codes.
    QHash<const TMedia *, QString> Keys;
    Keys.reserve(Medias.Count());
    for (TMedia *Item : Medias)
        Keys.insert(Item, FLocale.toLower(RepSettings->UseStatFullPath
                                              ? Item->FileName()
                                              : FileNameOnly(Item->FileName())));
    Medias.Sort([&Keys](TMedia *Left, TMedia *Right) {
        return Keys.value(Left).compare(Keys.value(Right), Qt::CaseSensitive);
    });
    // Absorbed items leave in one pass at the end, also after a cancel.
    QSet<const TMedia *> Absorbed;
    for (int I = Medias.Count() - 1; I >= 1; --I) {
        TMedia *Earlier = Medias[I - 1];
        TMedia *Later = Medias[I];
        if (Keys.value(Earlier) == Keys.value(Later)) {
            const TDateTime LaterTotal = Later->GetLogDuration() * Later->SpotsCount;
            Earlier->SpotsCount += Later->SpotsCount;
            if (Earlier->PlayType != Later->PlayType)
                Earlier->PlayType = TPlayType::ptNone;
            Earlier->SetLogDuration((LaterTotal + Earlier->GetLogDuration()) /
                                    Earlier->SpotsCount);
            Absorbed.insert(Later);
        }
        if (IsCanceled())
            break;
    }
    KeepOnly(Medias, [&Absorbed](const TMedia *Item) { return !Absorbed.contains(Item); });
}

void TTallyvoxLoader::UpdateMediaInfo()
{
    OnMainThread([this] {
        SetProcessDisplay(
            FHost.InitProgress(Hooks::GetVar(QStringLiteral("InfoUpdateMediaInfo"))));
    });
    FProcessDisplay->ProcessMax(Medias.Count());
    FProcessDisplay->ProcessPosition(0);
    const TMediaReadMode &Mode = MediaLoadMode();
    // One connection to the media database serves every item of the load.
    const TBasoranLookups Lookups;
    for (TMedia *Item : Medias) {
        FProcessDisplay->ProcessInc(1);
        if (IsCanceled())
            return;
        Item->LoadMediaInfo(Mode, true, false, false);
    }
}
