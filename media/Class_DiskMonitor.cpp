/*
 * Turns file-system reports about a folder into queued change events and hands them to OnChange
 * one per timer tick. In mmAuto a watcher signal makes FolderChanged compare the stored snapshot
 * with a fresh one; the differences go through Notify, which drops repeats, to the queue, and the
 * timer empties it. In mmInterval nothing is watched and the timer calls the handler with a fixed
 * event. A lock guards the queue, but not the snapshots or the history. Set OnChange, the event
 * types and the recursion before mmAuto is applied, since watching is set up from them at that
 * moment.
 */
#include "media/Class_DiskMonitor.h"

#include "core/File_Functions.h"
#include "core/ThreadTimer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QSessionManager>

#include <sys/stat.h>

#include <algorithm>

namespace {

bool IsExistingFolder(const QString &Path)
{
    return !Path.isEmpty() && QFileInfo(Path).isDir();
}

// One spelling for each folder, used as the snapshot key. The trailing "/" keeps prefix tests
// exact: "/m/a/" does not match "/m/ab/".
QString FolderKey(const QString &Folder)
{
    return TFileUtil::AddSlash(QDir::cleanPath(Folder));
}

// The folder of a path, with "/".
QString FolderOf(const QString &Path)
{
    // The slash has to go first: QFileInfo takes "/m/a/" as a nameless item in "/m/a" and would
    // not give the parent.
    return FolderKey(QFileInfo(TFileUtil::RemoveSlash(Path)).path());
}

// Uses lstat, so a symbolic link gives its own inode and not its target's. A failure gives 0,
// which ReportDifferences does not accept as a match.
quint64 InodeOf(const QString &Path)
{
    struct stat Info
    {
    };
    return ::lstat(QFile::encodeName(Path).constData(), &Info) == 0
               ? static_cast<quint64>(Info.st_ino)
               : 0;
}

bool FoldsIntoFolder(TChangeEventType Type)
{
    return Type == TChangeEventType::ctCreate || Type == TChangeEventType::ctDelete ||
           Type == TChangeEventType::ctRenameItem || Type == TChangeEventType::ctUpdateFile;
}

// Changes that record the item's last-write time in the history.
bool StoresLastWrite(TChangeEventType Type)
{
    return Type == TChangeEventType::ctCreate || Type == TChangeEventType::ctAttributes ||
           Type == TChangeEventType::ctAssocChanged || Type == TChangeEventType::ctUpdateItem;
}

QDateTime LastWriteOf(const QString &Path)
{
    return QFileInfo(TFileUtil::RemoveSlash(Path)).lastModified();
}

} // namespace

TChangeEventTypes ChangeEventTypesFromMask(quint32 Mask)
{
    TChangeEventTypes Result;
    // Mask 0x30 has bits 4 and 5 set and gives ctCreate and ctDelete.
    for (int I = 0; I < ChangeEventTypeCount; ++I)
        if (Mask & (quint32{1} << I))
            Result.Include(static_cast<TChangeEventType>(I));
    return Result;
}

quint32 ChangeEventTypesToMask(const TChangeEventTypes &Types)
{
    quint32 Mask = 0;
    for (int I = 0; I < ChangeEventTypeCount; ++I)
        if (Types.Contains(static_cast<TChangeEventType>(I)))
            Mask |= quint32{1} << I;
    return Mask;
}

TChangeEventTypes AllChangeEventTypes()
{
    return ChangeEventTypesFromMask((quint32{1} << ChangeEventTypeCount) - 1);
}

// The disk is asked when the event is built, so the path of a folder that is already gone gets no
// "/".
TChangeEvent::TChangeEvent(TChangeEventType AEventType, const QString &APath1,
                           const QString &APath2)
    : EventType(AEventType), Path1(IsExistingFolder(APath1) ? TFileUtil::AddSlash(APath1) : APath1),
      Path2(IsExistingFolder(APath2) ? TFileUtil::AddSlash(APath2) : APath2)
{}

void FilterChangeEvents(TChangeEvents &Events, TChangeEventFilter Filter)
{
    // Sorting puts a folder just ahead of its contents, which the pass over neighbours below
    // relies on. Being stable, it keeps events of the same path in order of arrival.
    std::stable_sort(Events.begin(), Events.end(),
                     [](const TChangeEvent &Left, const TChangeEvent &Right) {
                         return Left.Path1.compare(Right.Path1, Qt::CaseInsensitive) < 0;
                     });
    if (Filter == TChangeEventFilter::cefPreferFolder)
        for (TChangeEvent &Event : Events)
            if (FoldsIntoFolder(Event.EventType) && !IsExistingFolder(Event.Path1)) {
                Event.EventType = TChangeEventType::ctUpdateDir;
                Event.Path1 = FolderOf(Event.Path1);
                Event.Path2.clear();
            }
    // Creates of "/m/a" and "/m/b" have become two updates of "/m/"; the first is dropped because
    // the next path starts with it. Going backwards keeps the indices still to be visited valid
    // after an erase. The cast to int makes an empty list start at -2 and skip the loop.
    for (int I = static_cast<int>(Events.size()) - 2; I >= 0; --I) {
        const auto At = Events.begin() + I;
        if (At->EventType == TChangeEventType::ctUpdateDir &&
            (At + 1)->Path1.startsWith(At->Path1, Qt::CaseSensitive))
            Events.erase(At);
    }
}

// --- the monitor ---------------------------------------------------------------

TDiskMonitor::TDiskMonitor(QObject *AOwner)
    : QObject(AOwner),
      FUpdateTimer(std::make_unique<TThreadTimer>(QStringLiteral("TDiskMonitor.FUpdateTimer"), true,
                                                  FIntervalMs, [this](QObject *) { TimerTick(); }))
{}

TDiskMonitor::~TDiskMonitor()
{
    // Watching ends first so that no signal can restart the timer. The timer is then freed while
    // the members its callback uses still exist.
    StopWatching();
    FUpdateTimer->SetEnabled(false);
    FUpdateTimer.reset();
}

// The watches stay in place: FolderChanged goes on refreshing snapshots but reports nothing.
// Events already queued stay there.
void TDiskMonitor::Pause()
{
    FPaused = true;
}

void TDiskMonitor::Resume()
{
    // Without this check, a call while not paused would take new snapshots and swallow changes not
    // yet reported.
    if (!FPaused)
        return;
    // What changed meanwhile becomes the new state; the file system's late
    // reports of it then find nothing new.
    Resnapshot();
    FPaused = false;
}

void TDiskMonitor::SetFolder(const QString &Value)
{
    // An empty value stays empty; made absolute, it would name the current folder.
    FFolder = Value.isEmpty()
                  ? QString()
                  : TFileUtil::AddSlash(QDir::cleanPath(QDir::current().absoluteFilePath(Value)));
    SetMonitorMode(FMonitorMode);
}

// SetInterval and SetIntervalAuto just store their values; they reach the timer here, raised to at
// least 1000 ms and 100 ms.
void TDiskMonitor::SetMonitorMode(TDiskMonitorMode Value)
{
    FMonitorMode = Value;
    switch (Value) {
    case TDiskMonitorMode::mmNone:
        StopWatching();
        FUpdateTimer->SetEnabled(false);
        break;
    case TDiskMonitorMode::mmAuto:
        // The timer is not enabled here, because Enqueue starts it when there is something to
        // deliver.
        FUpdateTimer->SetInterval(std::max(FIntervalAutoMs, 100));
        StartWatching();
        break;
    case TDiskMonitorMode::mmInterval:
        StopWatching();
        FUpdateTimer->SetInterval(std::max(FIntervalMs, 1000));
        FUpdateTimer->SetEnabled(true);
        break;
    }
}

bool TDiskMonitor::IsWatching() const
{
    return FWatcher && !FWatcher->directories().isEmpty();
}

QStringList TDiskMonitor::WatchedFolders() const
{
    QStringList Result = FSnapshots.keys();
    Result.sort();
    return Result;
}

int TDiskMonitor::QueuedCount() const
{
    const std::lock_guard Guard(FEventsLock);
    return static_cast<int>(FEvents.size());
}

void TDiskMonitor::StartWatching()
{
    StopWatching();
    // A missing handler, folder or event type ends here without an exception, and the mode stays
    // mmAuto.
    if (!OnChange || !IsExistingFolder(FFolder) || FEventTypes.IsEmpty())
        return;
    FWatcher = std::make_unique<QFileSystemWatcher>();
    connect(FWatcher.get(), &QFileSystemWatcher::directoryChanged, this,
            [this](const QString &Path) { FolderChanged(Path); });
    // Only a GUI application has the session signal; under a plain QCoreApplication the session
    // end is not asked about.
    if (auto *App = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        FSessionHook = connect(App, &QGuiApplication::commitDataRequest, this,
                               [this](QSessionManager &Manager) {
                                   if (!QueryEndSession())
                                       Manager.cancel();
                               });
    try {
        // A failure deep in the tree undoes the watches already made, so no half-watched tree
        // remains.
        WatchFolder(FFolder);
    } catch (...) {
        StopWatching();
        throw;
    }
}

// Can be called repeatedly, also when nothing is watched. Queued events are not cleared.
void TDiskMonitor::StopWatching()
{
    disconnect(FSessionHook);
    FSessionHook = {};
    FWatcher.reset();
    FSnapshots.clear();
    FileHistory.clear();
}

void TDiskMonitor::WatchFolder(const QString &Folder)
{
    const QString Key = FolderKey(Folder);
    if (!FWatcher->addPath(TFileUtil::RemoveSlash(Key)))
        throw EDiskMonitorError(QStringLiteral("Could not register SHChangeNotify"));
    // Taken after the watch is added, so a change in between is either in the snapshot or
    // signalled later. The loop below walks this local copy because the recursive calls insert
    // into FSnapshots.
    const TSnapshot Snapshot = TakeSnapshot(Key);
    FSnapshots.insert(Key, Snapshot);
    if (!FRecursive)
        return;
    for (auto It = Snapshot.constBegin(); It != Snapshot.constEnd(); ++It)
        if (It.value().IsDir)
            WatchFolder(Key + It.key());
}

void TDiskMonitor::UnwatchFolder(const QString &Folder)
{
    const QString Key = FolderKey(Folder);
    // keys() returns a separate list, so entries can be removed during the loop.
    for (const QString &Watched : FSnapshots.keys())
        if (Watched.startsWith(Key)) {
            FSnapshots.remove(Watched);
            if (FWatcher)
                FWatcher->removePath(TFileUtil::RemoveSlash(Watched));
        }
}

void TDiskMonitor::Resnapshot()
{
    for (auto It = FSnapshots.begin(); It != FSnapshots.end(); ++It)
        It.value() = TakeSnapshot(It.key());
}

TDiskMonitor::TSnapshot TDiskMonitor::TakeSnapshot(const QString &Folder)
{
    TSnapshot Result;
    const QFileInfoList Entries = QDir(Folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    // A link to a folder counts as a plain item, which keeps recursion from following links into a
    // cycle.
    for (const QFileInfo &Info : Entries)
        Result.insert(Info.fileName(),
                      TEntry{Info.isDir() && !Info.isSymLink(), Info.lastModified(),
                             InodeOf(Info.absoluteFilePath())});
    return Result;
}

void TDiskMonitor::FolderChanged(const QString &Path)
{
    const QString Key = FolderKey(Path);
    // A late signal for a folder no longer watched is ignored.
    const auto Known = FSnapshots.constFind(Key);
    if (Known == FSnapshots.constEnd())
        return;
    // Checked before the comparison, since a vanished folder would give an empty snapshot and
    // report each of its items as deleted.
    if (!QFileInfo(Key).isDir()) {
        // The folder went away under the watch: its watches go with it.
        UnwatchFolder(Key);
        if (!FPaused)
            Notify(TChangeEventType::ctRmDir, TFileUtil::RemoveSlash(Key));
        return;
    }
    // Copied before the insert below replaces the stored value. ReportDifferences may also change
    // FSnapshots, so it works on these local copies.
    const TSnapshot Old = Known.value();
    const TSnapshot New = TakeSnapshot(Key);
    FSnapshots.insert(Key, New);
    if (!FPaused)
        ReportDifferences(Key, Old, New);
}

void TDiskMonitor::ReportDifferences(const QString &Folder, const TSnapshot &Old,
                                     const TSnapshot &New)
{
    QStringList Gone;
    for (auto It = Old.constBegin(); It != Old.constEnd(); ++It)
        if (!New.contains(It.key()))
            Gone.append(It.key());
    QStringList Came;
    // New names are collected first and not reported at once, so that a rename can still be
    // recognised. A subfolder's changed write time is ignored.
    for (auto It = New.constBegin(); It != New.constEnd(); ++It) {
        const auto Before = Old.constFind(It.key());
        if (Before == Old.constEnd())
            Came.append(It.key());
        else if (!It.value().IsDir && Before.value().LastWrite != It.value().LastWrite)
            Notify(TChangeEventType::ctUpdateItem, Folder + It.key());
    }
    // One name gone and one come with the same file behind them is a rename;
    // any other mix cannot be paired and is reported as deletes and creates.
    if (Gone.size() == 1 && Came.size() == 1 &&
        Old.value(Gone.first()).Inode == New.value(Came.first()).Inode &&
        Old.value(Gone.first()).Inode != 0) {
        const bool IsDir = New.value(Came.first()).IsDir;
        // Watches are kept by path, so the renamed folder's tree is dropped under the old name and
        // watched again under the new one.
        if (IsDir && FRecursive) {
            UnwatchFolder(Folder + Gone.first());
            WatchFolder(Folder + Came.first());
        }
        Notify(IsDir ? TChangeEventType::ctRenameFolder : TChangeEventType::ctRenameItem,
               Folder + Gone.first(), Folder + Came.first());
        return;
    }
    for (const QString &Name : std::as_const(Gone)) {
        const bool IsDir = Old.value(Name).IsDir;
        if (IsDir)
            UnwatchFolder(Folder + Name);
        Notify(IsDir ? TChangeEventType::ctRmDir : TChangeEventType::ctDelete, Folder + Name);
    }
    for (const QString &Name : std::as_const(Came)) {
        const bool IsDir = New.value(Name).IsDir;
        if (IsDir && FRecursive)
            WatchFolder(Folder + Name);
        Notify(IsDir ? TChangeEventType::ctMkDir : TChangeEventType::ctCreate, Folder + Name);
    }
}

void TDiskMonitor::Notify(TChangeEventType EventType, const QString &Path1, const QString &Path2)
{
    // The type is tested as passed in, before an item update is narrowed below, so ctUpdateItem in
    // the set is what lets file updates through.
    if (FPaused || !OnChange || !FEventTypes.Contains(EventType))
        return;
    TChangeEvent Event(EventType, Path1, Path2);
    const QString Item = TFileUtil::RemoveSlash(Event.Path1);
    // Two reports of one write carry the same write time, and the second is dropped here. This
    // must come before the history is updated, or each update would match itself.
    if (EventType == TChangeEventType::ctUpdateItem) {
        const auto Seen = FileHistory.constFind(Item);
        if (Seen != FileHistory.constEnd() && Seen.value() == LastWriteOf(Item))
            return;
    }
    if (StoresLastWrite(EventType))
        FileHistory.insert(Item, LastWriteOf(Item));
    else if (EventType == TChangeEventType::ctDelete)
        FileHistory.remove(Item);
    else if (EventType == TChangeEventType::ctRenameItem) {
        FileHistory.remove(Item);
        const QString NewItem = TFileUtil::RemoveSlash(Event.Path2);
        FileHistory.insert(NewItem, LastWriteOf(NewItem));
    }
    // Paths starting with "//" keep the general type, as does an item that no longer exists.
    if (EventType == TChangeEventType::ctUpdateItem && !Item.startsWith(QLatin1String("//"))) {
        const QFileInfo Info(Item);
        if (Info.isDir())
            Event.EventType = TChangeEventType::ctUpdateDir;
        else if (Info.isFile())
            Event.EventType = TChangeEventType::ctUpdateFile;
    }
    Enqueue(std::move(Event));
}

void TDiskMonitor::Enqueue(TChangeEvent Event)
{
    {
        const std::lock_guard Guard(FEventsLock);
        FEvents.push_back(std::move(Event));
    }
    // Outside the lock, so the timer is not called while the queue is held.
    FUpdateTimer->Restart();
}

bool TDiskMonitor::TakeFirst(TChangeEvent &Event)
{
    const std::lock_guard Guard(FEventsLock);
    if (FEvents.empty())
        return false;
    // Folds the whole queue at each take, including events added since the last tick. The last
    // event is not removed by the filter, so front() stays valid. With a filter events leave in
    // path order, without one in order of arrival.
    if (FFilter != TChangeEventFilter::cefNone)
        FilterChangeEvents(FEvents, FFilter);
    Event = std::move(FEvents.front());
    FEvents.erase(FEvents.begin());
    return true;
}

void TDiskMonitor::TimerTick()
{
    // Returns before the timer is switched off, so queued events are left for a later tick.
    if (FPaused)
        return;
    if (FMonitorMode == TDiskMonitorMode::mmInterval) {
        if (OnChange)
            OnChange(this, FEmptyEvent);
        return;
    }
    FUpdateTimer->SetEnabled(false);
    TChangeEvent Event;
    if (!TakeFirst(Event))
        return;
    // One event a tick; the rest follow on the next ticks.
    if (QueuedCount() > 0)
        FUpdateTimer->SetEnabled(true);
    // Called last, with no lock held and the timer already set, so a handler may change the mode
    // or the folder and its choice stands.
    if (OnChange)
        OnChange(this, Event);
}

bool TDiskMonitor::QueryEndSession()
{
    if (FPaused)
        return true;
    bool CanEnd = true;
    if (OnEndSessionQuery)
        OnEndSessionQuery(this, CanEnd);
    // An allowed session end stops the watching but leaves the mode as it was; a refusal leaves
    // the watches in place.
    if (CanEnd)
        StopWatching();
    return CanEnd;
}
