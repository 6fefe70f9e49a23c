#pragma once
// Loading a period of the archive: for one report setting the play logs or
// playlists of the sibling programs are read into the loaded list, filtered,
// ordered by time, clipped, maybe folded into statistics and given fresh media
// information. The work runs on a worker while the main thread keeps serving
// its events; every call into the main window goes through the host below.
#include "core/Class_ProcessDisplay.h"
#include "core/Type_Functions.h"
#include "media/Class_MediaList.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

class TTallyvoxSettings;

// What the loader needs from the main window. Every call is made on the main
// thread (the worker waits for it).
class ITallyvoxLoaderHost
{
public:
    virtual ~ITallyvoxLoaderHost() = default;
    // Opens the progress window, or renames the one open, and answers it.
    virtual IProcessDisplay *InitProgress(const QString &ATitle) = 0;
    // Stops and frees the progress window.
    virtual void ClearProgress() = 0;
    // Row count, panels and selection totals of the loaded list.
    virtual void UpdateMediaView() = 0;
    // Rebuilds the fade list from the loaded items.
    virtual void UpdateFadeList() = 0;
    // Sorts the loaded list by the view's sort column.
    virtual void SortMedias() = 0;
    // The same order as work for the loader's worker, which sorts the list
    // before handing it over: sorting a year on the main thread would freeze
    // the window. Empty: the loader asks SortMedias instead.
    virtual std::function<void(TMediaList &)> MediaSorter() { return {}; }
    // Whether an item stops where the next one starts (the mix-time mode).
    virtual bool UseMixTime() const = 0;
};

class TTallyvoxLoader
{
public:
    explicit TTallyvoxLoader(ITallyvoxLoaderHost &AHost);
    ~TTallyvoxLoader();
    TTallyvoxLoader(const TTallyvoxLoader &) = delete;
    TTallyvoxLoader &operator=(const TTallyvoxLoader &) = delete;

    // The loaded list. While a load runs only its worker touches it.
    TMediaList Medias;
    // The setting of the last load; owned by the setting list.
    TTallyvoxSettings *RepSettings = nullptr;

    // Loads the archive of the setting into Medias and returns when the work
    // is over, finished, cancelled or failed. Call it on the main thread.
    void LoadReport(TTallyvoxSettings *ATallyvoxSettings);

    // The play-log names probed for the days from FromTime to ToTime, two a
    // day: the one with the month names of the user's locale, then the
    // settings object's one. Folder ends with "/".
    static QStringList LogFileNames(const QString &Folder, TDateTime FromTime, TDateTime ToTime);
    // Filter lines as the filters use them: lower-cased, trimmed, no blanks.
    static QStringList PrepareFilterLines(const QStringList &Lines);
    // Whether a path passes prepared include and exclude lines (an exclude
    // line in the lower-cased path rejects it; a non-empty include list needs
    // one of its lines in it).
    static bool PassFileFilter(const QString &FilePath, const QStringList &Include,
                               const QStringList &Exclude);

private:
    ITallyvoxLoaderHost &FHost;
    IProcessDisplay *FProcessDisplay = nullptr;
    // Stands in when the host shows no progress window.
    TProcessDisplayBase FNoDisplay;
    // The filters of the load under way.
    QStringList FInclude;
    QStringList FExclude;
    bool FUseMixTime = false;
    // The user's locale of the load under way, for lower-casing paths.
    QLocale FLocale;

    void Work();
    // Sorts the list as the view shows it: on the worker when the host gives
    // its order, else through the host.
    void SortLikeTheView();
    bool IsCanceled() const;
    void SetProcessDisplay(IProcessDisplay *ADisplay);
    // Runs a host call on the main thread; the worker waits for it.
    void OnMainThread(const std::function<void()> &Call);
    bool LoadSource();
    bool LoadHistory();
    bool LoadPlayLists();
    void FilterMedias(TMediaList &List) const;
    void UpdateStopTime();
    void MakeStatistic();
    void UpdateMediaInfo();
};
