#pragma once
// One block of the playout program's broadcast day as its playlist file
// holds it: a header that says when and how the block starts and stops and
// what it carries, a retransmission source, folder lists and the media
// items. Both file versions are read; each is written back as it was.
#include "data/Class_BasicProp.h"
#include "media/Class_AutoJingle.h"
#include "media/Class_FolderList.h"
#include "media/Class_MediaList.h"
#include "media/Class_PlayType.h"
#include "media/Class_RetransmitSource.h"
#include "media/Class_TimeEvent.h"
#include "media/Class_Undo.h"
#include "media/Period.h"

#include <array>
#include <memory>

enum class TListStartType
{
    lstartAddPriority,
    lstartNowPriority,
    lstartNow,
    lstartNote,
    lstartDetector
};

enum class TListStopType
{
    lstopAfterCurrent,
    lstopNow,
    lstopNote,
    lstopDetector
};

enum class TDetectorStopType
{
    chkStopDelay,
    chkStopLastFile,
    chkStopLastLockFile,
    chkStopAtTime
};

enum class TContentType
{
    ctFiles,
    ctFolders
};

enum class TSortType
{
    sortNone,
    sortRandom,
    sortAlpha
};

// Stored names are read without regard to case, an unknown name giving the
// first value; writing a value outside the enumeration raises
// "No ToString for <type> = <ordinal>".
namespace TListStartTypeHelper {
QString ToString(TListStartType Value);
TListStartType FromString(const QString &Text);
// The first value for a number outside the enumeration.
TListStartType FromNumber(int Value);
QString ToCaption(TListStartType Value);
} // namespace TListStartTypeHelper

namespace TListStopTypeHelper {
QString ToString(TListStopType Value);
// The older name "Checker" (exact case) is the detector.
TListStopType FromString(const QString &Text);
TListStopType FromNumber(int Value);
QString ToCaption(TListStopType Value);
} // namespace TListStopTypeHelper

namespace TDetectorStopTypeHelper {
QString ToString(TDetectorStopType Value);
TDetectorStopType FromString(const QString &Text);
} // namespace TDetectorStopTypeHelper

namespace TContentTypeHelper {
QString ToString(TContentType Value);
TContentType FromString(const QString &Text);
} // namespace TContentTypeHelper

// The level detector that starts or stops a block.
struct TDetectorEvent
{
    bool Auto = false;
    qint32 DelaySec = 0;
    // Numbered 1 to 5 in the file.
    std::array<qint32, 5> Samples{};
    qint32 TimeSec = 0;
    double WaitSec = 0;

    friend bool operator==(const TDetectorEvent &, const TDetectorEvent &) = default;
};

// The note that starts or stops a block.
struct TNoteEvent
{
    bool Auto = false;
    qint32 DelaySec = 0;
    qint32 TimeSec = 0;

    friend bool operator==(const TNoteEvent &, const TNoteEvent &) = default;
};

// The file forms of the header: the current one and the older version 1.
enum class TPlayListVersion
{
    plvCurrent,
    plvVersion1
};

struct TPlayListHeader
{
    bool AutoDeleteStart = false;
    bool AutoDeleteStop = false;
    TAutoJingleSettings AutoJingleSettings;
    bool AutoStart = true;
    // The block stops at its stop time.
    bool AutoStop = false;
    TContentType ContentType = TContentType::ctFiles;
    TDataID DefaultFadeID = QStringLiteral("Default");
    bool DeleteListFilesOnStop = false;
    bool DeletePlayedFiles = false;
    bool DeleteSameType = false;
    bool DeleteSameType_Lists = false;
    TDetectorEvent DetectorStart;
    TDetectorEvent DetectorStop;
    TDetectorStopType DetectorStopType = TDetectorStopType::chkStopDelay;
    bool DisableDelete = false;
    TDateTime Duration = 0;
    TDateTime DurationMax = 0;
    bool FileRepeat = false;
    qint32 FileRepeatHours = 24;
    qint32 FilesCount = 0;
    bool IsAutoJingles = false;
    bool IsReserve = false;
    qint32 ReserveLevel = -1;
    TNoteEvent NoteStart;
    TNoteEvent NoteStop;
    bool PlayLockedFilesOnStop = false;
    TPlayType PlayType = TPlayType::ptNone;
    qint32 PreloadTime = 0;
    qint32 RandomCount = 0;
    bool RandomDelete = true;
    TDateTime RandomTime = 0;
    // Computed for a given day by the playlist's timing operations.
    TTimeEvent RealStart;
    TTimeEvent RealStop;
    QString SortInfo;
    TSortType SortType = TSortType::sortNone;
    TTimeEvent Start;
    bool StartLastFileOnStop = false;
    bool StartSplitSameType = false;
    TListStartType StartType = TListStartType::lstartAddPriority;
    TTimeEvent Stop;
    TListStopType StopType = TListStopType::lstopAfterCurrent;
    QString Title;
    bool UsePreload = false;

    void Clear() { *this = TPlayListHeader(); }

    // --- timing and kind ---
    // A retransmission block (play type ptSource).
    bool IsRetransmit() const { return PlayType == TPlayType::ptSource; }
    // A start or stop waits for a note or the level detector.
    bool IsDelayStartStop() const;
    // The level detector stops the block, not at a fixed time.
    bool IsDetectorTimedStop() const;
    // What is left of DurationMax; 0 without a maximum or when over it.
    TDateTime DurationFree() const;
    // How long a note or detector start waits after the start time; never negative.
    TDateTime StartWait() const;
    // RealStart and RealStop for the day ADay (see the implementation).
    void SetRealTime(TDateTime ADay);
    // The start, stop, deletion, repeat, random, preload and detector
    // settings of Source; AutoStart and AutoStop only when asked.
    void CopySettings(const TPlayListHeader &Source, bool WithAutoStartStop);
    // Whole days from a dated start to today; 0 for an undated start.
    int DaysFromStart() const;

    // One line of the header section; true when the key is the header's
    // (current names first, then the version-1 names).
    bool Read(const QString &Key, const QString &Value);
    // The header's lines after its section line.
    void Write(QStringList &Lines, TPlayListVersion Version) const;

    friend bool operator==(const TPlayListHeader &, const TPlayListHeader &) = default;
};

class QWidget;

class TPlayList : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TPlayList)

public:
    TPlayList();
    ~TPlayList() override;

    TPlayListHeader Header;
    // The identifier given to the items of this list.
    QString ListID;
    // Kept for the file format's users; nothing here reads it.
    bool SkipUndo = false;

    TFolderLists &FolderLists() { return *FFolderLists; }
    const TFolderLists &FolderLists() const { return *FFolderLists; }
    TMediaList &Medias() { return *FMedias; }
    const TMediaList &Medias() const { return *FMedias; }
    TRetransmitSource &RetransmitSource() { return *FRetransmitSource; }
    const TRetransmitSource &RetransmitSource() const { return *FRetransmitSource; }

    using TBasicProp::Assign;
    using TBasicProp::Read;
    void Clear() override;
    void Assign(const TBasicProp &Value) override;
    void Read(const QStringList &SL) override;
    // The current form; the header section is always written.
    void Write(QStringList &SL, bool AddSection) override;

    // UTF-8. The items are written without their playlist fields and get them
    // back afterwards, also when the write fails.
    void SaveToFile(const QString &AFileName) override;
    // The version-1 form in the ANSI code page, whose limit it shares: a
    // character the code page lacks is written as "?". The object keeps its
    // own file name.
    void SaveVersion1(const QString &AFileName);
    // Also the items' and folder lists' file, so relative paths resolve
    // against the playlist's folder.
    void SetDataFileName(const QString &AFileName) override;
    // The header with its retransmission source and folder lists only.
    bool LoadHeader(const QString &FileName);
    // The items only; an empty name reads the list's own file.
    bool LoadMedias(const QString &AFileName);

    // The items back to back from FirstDateTime; the header's duration and
    // item count follow them.
    void UpdateMediaTimes(TDateTime FirstDateTime);
    // No folder list may be the playlist itself; a retransmission block
    // starts and stops at once.
    void TestHeader();
    // Reset strips the items' playlist fields (so they are not stored);
    // otherwise every item takes them from this playlist.
    void TestMedias(bool Reset);
    void TestPlayList();

    QString GetListTitle() const;
    QString GetListTitleMultiLine() const;
    QString GetListTitleNoType() const;

    static QString DefaultFileName(const QString &ListFolder, TDateTime ADate, TDateTime ATime,
                                   TDayType ADay, TPlayType AType, bool IsReserve,
                                   qint32 ReserveLevel);
    static QString DefaultFileName_Version1(const QString &ListFolder, TDateTime ADate,
                                            TDateTime ATime, TDayType ADay, TPlayType AType,
                                            bool UseDayFolders, bool LocalizeFolder);
    QString GetDefaultFileName(const QString &AFolder) const override;
    bool ListExists() const;

    // --- operations on top of the file ---
    // The items' media information, then their times from 0.
    void LoadMediaInfo(const TMediaReadMode &ReadMode);
    // ListID: the file name when empty, else the title when still empty;
    // every item takes it.
    void UpdateListID();
    // Saves the list under its default name in ListFolder. Replacing another
    // list's file needs the user's Yes (No: false, nothing changed). AUndo,
    // when given, records the save; a save that fails is undone at once, so
    // the old file is never lost to it.
    using TBasicProp::SaveToDefaultFile;
    bool SaveToDefaultFile(QWidget *AOwner, const QString &ListFolder, bool IsCreate,
                           TUndoOperations *AUndo);
    // Writes the list's own file again, reading its items first when it has none.
    void RewriteHeader();
    // Replaces a fade ID in the items, the default fade and the
    // retransmission source; saves the list's own file when anything changed.
    bool ReplaceFadeID(const QString &FromID, const QString &ToID);
    // Becomes a copy of the default template of the play type, keeping its file name.
    void SetDefaultType(TPlayType APlayType);
    // Drops the items that came from auto-jingles and from add-ons, as asked.
    void FilterMedias(bool RemoveJingles, bool RemoveAddons);
    // Minus the whole-day date of a dated start, else minus the weekday number.
    int SortPriority() const;
    // Duration as a percentage of DurationMax, within 0..MaxRange; 0 without a maximum.
    int GetDurationPercent(int MaxRange) const;
    void ReportFields(QStringList &Fields, const QString &Prefix) const;
    using TBasicProp::ReportValue;
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) override;

private:
    bool FLoadHeader = true;
    bool FLoadMedias = true;
    std::unique_ptr<TFolderLists> FFolderLists;
    std::unique_ptr<TMediaList> FMedias;
    std::unique_ptr<TRetransmitSource> FRetransmitSource;

    enum class TTitleForm
    {
        tfLine,
        tfMultiLine,
        tfNoType
    };
    QString ListTitle(TTitleForm Form) const;
    bool IsOwnFile(const QString &FileName) const;
    void ReadHeader(const QStringList &SL);
    void RestoreFileName(const QString &AFileName);
    void WriteVersion1(QStringList &SL);
};

enum class TPlayListsSortOrder
{
    psoTimeDate,
    psoDateTime
};

// Playlists with the orders and filters that pick the playlists of a period.
// Its folder holds the files of the seven playlist extensions.
class TPlayLists : public TBasicPropList<TPlayList>
{
public:
    explicit TPlayLists(bool AOwnsObjects = true);
    ~TPlayLists() override;

    QString ClassName() const override { return QStringLiteral("TPlayLists"); }

    TPlayListsSortOrder SortOrder() const { return FSortOrder; }
    void SetSortOrder(TPlayListsSortOrder Value) { FSortOrder = Value; }

    // Start time, weekday, date or weekday priority, play type, and the
    // non-reserve list first; the time goes first or fourth by the sort order.
    int DefaultCompare(TPlayList *PlayList1, TPlayList *PlayList2) const;
    using TBasicPropList<TPlayList>::Sort;
    void Sort() override;
    void SortByRealStartTime();
    // Removes every list of that file (letter case ignored).
    void DeleteByFileName(const QString &AFileName);
    // Removes the lists of other play types (a set of only ptNone keeps
    // every type) and the lists that do not start on the days or in the period.
    void FilterLists(const TPlayTypeSet &Types, const TDayTypeSet &ADays, const TPeriod &APeriod,
                     bool UsePeriod);
    void FilterMedias(bool RemoveJingles, bool RemoveAddons);
    // Reloads every list's items; AMedias gets copies of the items whose file
    // is missing. A list whose own file is missing counts all its items as
    // missing. True when any was found.
    bool FindDeadMedias(TMediaList &AMedias);
    void LoadMedias();
    bool ReloadItem(TPlayList *Data, const QString &FileName) override;
    bool ReplaceFadeID(const QString &FromID, const QString &ToID);
    void UpdateMediaTimes();
    void OnCheckAfterRead() override;

private:
    TPlayListsSortOrder FSortOrder = TPlayListsSortOrder::psoTimeDate;
};
