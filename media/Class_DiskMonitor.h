#pragma once
// Watches a folder (and its subfolders when recursive) and hands its changes
// to a handler one at a time on the main thread, or calls the handler on a
// fixed interval. Changes are found by comparing a folder with the snapshot
// taken the last time it was looked at, whenever the file system reports
// that the folder changed; several changes close together are queued,
// optionally folded into updates of their folders, and handed out one per
// timer tick.
#include "core/Exception.h"
#include "core/Sets.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QFileSystemWatcher;
class TThreadTimer;

// The ordinals are the bits of a stored event-type set: never reorder.
enum class TChangeEventType
{
    ctUnknown,
    ctInterval,
    ctAssocChanged,
    ctAttributes,
    ctCreate,
    ctDelete,
    ctDriveAdd,
    ctDriveAddGUI,
    ctDriveRemoved,
    ctMediaInserted,
    ctMediaRemoved,
    ctMkDir,
    ctNetShare,
    ctNetUnshare,
    ctRenameFolder,
    ctRenameItem,
    ctRmDir,
    ctServerDisconnect,
    ctUpdateDir,
    ctUpdateImage,
    ctUpdateItem,
    ctUpdateFile
};
inline constexpr int ChangeEventTypeCount = 22;
using TChangeEventTypes = TSet<TChangeEventType, 32>;

// Bit n of Mask is the type of ordinal n; bits beyond the types are ignored.
TChangeEventTypes ChangeEventTypesFromMask(quint32 Mask);
quint32 ChangeEventTypesToMask(const TChangeEventTypes &Types);
// Every type.
TChangeEventTypes AllChangeEventTypes();

enum class TDiskMonitorMode
{
    mmNone,
    mmAuto,
    mmInterval
};

// How queued events are folded before they are handed out.
enum class TChangeEventFilter
{
    cefNone,
    cefPreferFolder,
    cefPreferFile
};

// A folder that cannot be watched.
TALLYVOX_DECLARE_EXCEPTION(EDiskMonitorError, Exception)

struct TChangeEvent
{
    TChangeEvent() = default;
    // A path naming an existing folder gets a trailing "/".
    TChangeEvent(TChangeEventType AEventType, const QString &APath1, const QString &APath2 = {});

    TChangeEventType EventType = TChangeEventType::ctUnknown;
    QString Path1;
    QString Path2;
};
using TChangeEvents = std::vector<TChangeEvent>;

// Sorts the events by Path1 ignoring case, then, with cefPreferFolder, turns
// every create, delete, rename or file update of a path that is no folder
// into an update of its folder, and drops every folder update that the next
// event (inside that folder) makes redundant.
void FilterChangeEvents(TChangeEvents &Events, TChangeEventFilter Filter);

class TDiskMonitor : public QObject
{
public:
    using TChangeHandler = std::function<void(QObject *Sender, const TChangeEvent &Event)>;
    using TEndSessionQuery = std::function<void(QObject *Sender, bool &CanEndSession)>;

    explicit TDiskMonitor(QObject *AOwner = nullptr);
    ~TDiskMonitor() override;

    // While paused no change is reported and no tick is handled; changes
    // made meanwhile are never reported.
    void Pause();
    void Resume();
    bool Paused() const { return FPaused; }

    TChangeEventTypes EventTypes() const { return FEventTypes; }
    void SetEventTypes(const TChangeEventTypes &Value) { FEventTypes = Value; }
    TChangeEventFilter Filter() const { return FFilter; }
    void SetFilter(TChangeEventFilter Value) { FFilter = Value; }
    QString Folder() const { return FFolder; }
    // Made absolute against the current folder; the mode is applied anew.
    void SetFolder(const QString &Value);
    int Interval() const { return FIntervalMs; }
    void SetInterval(int Value) { FIntervalMs = Value; }
    int IntervalAuto() const { return FIntervalAutoMs; }
    void SetIntervalAuto(int Value) { FIntervalAutoMs = Value; }
    TDiskMonitorMode MonitorMode() const { return FMonitorMode; }
    // mmAuto raises EDiskMonitorError when the folder cannot be watched.
    void SetMonitorMode(TDiskMonitorMode Value);
    bool Recursive() const { return FRecursive; }
    void SetRecursive(bool Value) { FRecursive = Value; }

    TChangeHandler OnChange;
    // Asked when the desktop session wants to end; allowed unless it says no.
    TEndSessionQuery OnEndSessionQuery;

    // Whether any folder is watched.
    bool IsWatching() const;
    QStringList WatchedFolders() const;
    int QueuedCount() const;

    // A change as the file system reports it: kept in the history, dropped
    // when it repeats an update already seen, queued otherwise.
    void Notify(TChangeEventType EventType, const QString &Path1, const QString &Path2 = {});
    // The desktop session asks whether it may end; answers whether it may.
    bool QueryEndSession();
    // One tick of the update timer.
    void TimerTick();

private:
    struct TEntry
    {
        bool IsDir = false;
        QDateTime LastWrite;
        quint64 Inode = 0;
    };
    using TSnapshot = QHash<QString, TEntry>;

    TChangeEvent FEmptyEvent{TChangeEventType::ctInterval, QString()};
    mutable std::mutex FEventsLock;
    TChangeEvents FEvents;
    TChangeEventTypes FEventTypes = AllChangeEventTypes();
    TChangeEventFilter FFilter = TChangeEventFilter::cefNone;
    QString FFolder;
    QHash<QString, QDateTime> FileHistory;
    int FIntervalMs = 30000;
    int FIntervalAutoMs = 1000;
    TDiskMonitorMode FMonitorMode = TDiskMonitorMode::mmNone;
    bool FPaused = false;
    bool FRecursive = false;
    std::unique_ptr<TThreadTimer> FUpdateTimer;
    std::unique_ptr<QFileSystemWatcher> FWatcher;
    QMetaObject::Connection FSessionHook;
    // The last look at every watched folder, by folder path (with "/").
    QHash<QString, TSnapshot> FSnapshots;

    void StartWatching();
    void StopWatching();
    void WatchFolder(const QString &Folder);
    void UnwatchFolder(const QString &Folder);
    void Resnapshot();
    static TSnapshot TakeSnapshot(const QString &Folder);
    void FolderChanged(const QString &Path);
    void ReportDifferences(const QString &Folder, const TSnapshot &Old, const TSnapshot &New);
    void Enqueue(TChangeEvent Event);
    bool TakeFirst(TChangeEvent &Event);
};
