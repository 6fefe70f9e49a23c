#pragma once
// The media item of playlists, list files and play logs, and what is read of
// its file when its information is loaded.
//
// An item is one line of what went (or was to go) on air: every report row,
// statistic and HTML table is built from items. A year of play logs hands
// Read about four million key lines, so Read dispatches through one static
// key table instead of a ladder of comparisons.
#include "audio/Class_Fade.h"
#include "audio/Class_InfoData.h"
#include "data/Class_BasicProp.h"
#include "media/Class_CardInfo.h"
#include "media/Class_PlayType.h"
#include "tags/Class_TagData.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

class TCommonSettingsMedia;
class TMedia;

// Where an item came from. The ordinals are report values: never reorder.
enum class TMediaOrigin : std::uint8_t
{
    foNone,
    foCard,
    foJingle,
    foAddOn
};

// The cycle, stop and lock mark of an item. The ordinals are report values
// and image numbers: never reorder.
enum class TMediaMark : std::uint8_t
{
    fmNone,
    fmCycle,
    fmCycleStart,
    fmCycleStop,
    fmStopPause,
    fmStopBreak,
    fmLock
};

// How a playlist file met among imported files is taken in (the media list
// decides; it is never stored).
enum class TMediaImportMode
{
    mimAsk,
    mimDoNotExpand,
    mimExpand
};

namespace TMediaOriginHelper {
// The stored name (empty for foNone); a value outside the type raises
// "No ToString for TMediaOrigin = " and its ordinal.
QString ToString(const TMediaOrigin &self);
// The first origin whose stored name equals Text ignoring case; foNone for
// an unknown or empty text.
TMediaOrigin FromString(TMediaOrigin &self, const QString &Text);
} // namespace TMediaOriginHelper

namespace TMediaMarkHelper {
// The stored name (empty for fmNone); a value outside the type raises
// "No ToString for TMediaMark = " and its ordinal.
QString ToString(const TMediaMark &self);
// The first mark whose stored name equals Text ignoring case; fmNone for an
// unknown or empty text.
TMediaMark FromString(TMediaMark &self, const QString &Text);
// The list views' image of the mark: its ordinal, -1 for fmNone.
int ImageIndex(const TMediaMark &self);
} // namespace TMediaMarkHelper

struct TMediaFlag
{
    bool IsAutoJingle = false;
    // The file does not exist.
    bool IsDead = false;
    bool IsFocused = false;
    bool IsMarkToRemove = false;
    bool IsPlayed = false;
    bool IsReserve = false;
    bool IsSelected = false;
    bool IsLocked = false;
    bool IsNewHour = false;

    friend bool operator==(const TMediaFlag &, const TMediaFlag &) = default;

    void Clear() { *this = TMediaFlag(); }
    // "Selected", "Focused", "AutoJingle" and "Reserve".
    bool Read(const QString &Param, const QString &Value);
    // The four stored flags that are set, each as "True".
    void Write(QStringList &SL) const;
};

// The descriptive fields of an item; "Style" is the stored and reported
// name of the genre.
struct TMediaInfo
{
    QString Album;
    QString Artist;
    QString Composer;
    QString Copyright;
    QString Genre;
    QString Info;
    QString Link;
    QString Partition;
    QString Producer;
    QString Song;
    QString TextAuthor;
    QString Year;

    friend bool operator==(const TMediaInfo &, const TMediaInfo &) = default;

    void Assign(const TMediaInfo &Value) { *this = Value; }
    void Clear() { *this = TMediaInfo(); }
    bool Read(const QString &Param, const QString &Value);
    // The non-empty fields in stored order.
    void Write(QStringList &SL) const;
    void ReportFields(QStringList &Fields, const QString &Prefix) const;
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) const;
    // Nothing when the tag data holds no tag. With EmptyOnly a field that
    // holds text keeps it. Info and Partition never come from tags.
    void FillFromTag(const TTagData &ATagData, bool EmptyOnly);
    // "Artist - Song", or the one that is not empty.
    QString GetArtistTitle() const;
    void WriteToTag(TTagData &ATagData) const;

    struct TField
    {
        const char *Key;
        QString TMediaInfo::*Field;
    };
    // The stored and reported names in stored order.
    static const TField Fields[12];
};

// What to read when the information of a media item is loaded. The settings
// object keeps one for loading the archive and one for playing.
struct TMediaReadMode
{
    bool Info_ReadTag = true;
    bool Info_ReadInfo = true;
    bool Info_ReadWaveForm = false;
    bool Info_TrimFade = false;
    bool Info_FileNameTime = false;
    bool Fade_ReadWaveForm = true;
    bool Tag_Title = true;
    bool Tag_Fade = false;
    bool Tag_PreserveFileTime = false;
    bool Basoran_Pro = false;
    bool Basoran_Mini = false;
    QString Basoran_Name;
    bool Basoran_FullPathOnly = false;
    bool Basoran_Title = false;
    bool Basoran_Fade = false;
    bool Basoran_PreservePersonal = false;

    // Back to the values above.
    void Clear() { *this = TMediaReadMode(); }
    // Whether the media database is to be asked: a database to ask (the mini
    // one, or the full one with a name) and something to take from it.
    bool UseBasoranInfo() const
    {
        return (Basoran_Mini || (Basoran_Pro && !Basoran_Name.isEmpty())) &&
               (Basoran_Title || Basoran_Fade);
    }
};

// The media library's view of the program's settings object; start-up sets
// it (null: every option at its default).
void SetMediaSettings(const TCommonSettingsMedia *Settings);
const TCommonSettingsMedia *MediaSettings();

// The media-database lookup of the data registry: fills Media from the row
// of FilePath. Until the registry installs it, every lookup answers false.
namespace MediaHooks {
using TBasoranLookup = std::function<bool(const QString &FilePath, TMedia &Media)>;
// An empty function removes the hook.
void SetBasoranMedia(TBasoranLookup Lookup);
bool GetBasoranMedia(const QString &FilePath, TMedia &Media);
} // namespace MediaHooks

class TMedia : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TMedia)

public:
    TMedia();
    ~TMedia() override;

    qint32 BasoranID = 0;
    QString CDLabel;
    QString Error;
    TFade Fade;
    TDateTime FileStartTime = 0;
    // The start inside the file, used before FileStartTime when above 0.
    TDateTime FileInternalStartTime = 0;
    TDateTime FileStopTime = 0;
    // Set by hand: never read again from the file.
    bool FixedDuration = false;
    TMediaFlag Flag;
    TMediaInfo Info;
    TInfoData InfoData;
    QString ListFileName;
    QString ListID;
    TDateTime ListStartTime = 0;
    QString ListTitle;
    TDateTime LogStartTime = 0;
    TDateTime LogStopTime = 0;
    TMediaMark Mark = TMediaMark::fmNone;
    qint32 MarkIndex = -1;
    TMediaOrigin Origin = TMediaOrigin::foNone;
    TPlayType PlayType = TPlayType::ptFile;
    QString PreloadFileName;
    QString PreloadId;
    qint32 SortIndex = 0;
    qint32 SpotsCount = 1;
    TTagData TagData;
    QString TextFileName;

    // The commercial card of the item; an item without one reads the blank
    // card (the other is made when first asked for).
    const TCardInfo &CardInfo() const;
    TCardInfo &CardInfo();

    // The process-wide blank item, for callers that need an item where none
    // is chosen.
    static TMedia &Empty();

    // --- properties ----------------------------------------------------------
    TDateTime Duration() const { return FDuration; }
    // Also forgets the cached mix duration.
    void SetDuration(TDateTime Value);
    void SetDurationMs(TDurationMs Value);
    QString FileName() const { return FFileName; }
    // Also the technical information's file.
    void SetFileName(const QString &Value);
    // The own title, else a fallback built once from the fields.
    QString Title() const;
    void SetTitle(const QString &Value) { FTitle = Value; }
    bool WriteFullPath() const { return FWriteFullPath; }
    void SetWriteFullPath(bool Value) { FWriteFullPath = Value; }

    // --- life cycle and text -------------------------------------------------
    using TBasicProp::Assign;
    using TBasicProp::Read;
    using TBasicProp::ReportValue;
    void Clear() override;
    void Assign(const TBasicProp &Value) override;
    bool Read(const QString &AParam, const QString &AValue) override;
    void Write(QStringList &SL, bool AddSection) override;
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) override;
    virtual void ReportFields(QStringList &Fields, const QString &Prefix) const;
    // Version 1 writes the fade's older key set.
    virtual void WriteVersion(QStringList &SL, bool AddSection, int Version);

    // --- durations and times -------------------------------------------------
    TDurationMs GetDurationMs() const;
    TDateTime GetDurationTotal() const { return FDuration * SpotsCount; }
    TDateTime GetMixDuration();
    TDurationMs GetMixDurationMs();
    TDateTime GetMixDurationTotal() { return GetMixDuration() * SpotsCount; }
    void ClearMixDuration() { FMixDuration = 0; }
    void ZeroDuration();
    // 0 when the mix duration and the duration differ by less than 1 ms.
    TDateTime GetDurationDelta();
    TDateTime GetLogDuration();
    TDateTime GetLogDurationTotal() { return GetLogDuration() * SpotsCount; }
    void SetLogDuration(TDateTime ADuration) { FLogDuration = ADuration; }
    TDateTime GetStartTime() const { return LogStartTime == 0 ? FileStartTime : LogStartTime; }
    TDateTime GetStopTime() const { return LogStopTime == 0 ? FileStopTime : LogStopTime; }
    TDateTime CalcFileStartTime() const;
    TDateTime CalcFileStopTime() const { return CalcFileStartTime() + FDuration; }
    // Reads the duration from the file (or its name) unless it is fixed, or
    // known and not forced.
    void UpdateDuration(bool ForceReload);
    // Days; 0 when nothing knows it. A playlist file gives the sum over the
    // files of its items, each list counted once however often it is reached.
    static TDateTime DurationFromFile(const QString &AFileName);
    // The duration a bracketed "m.ss" group of the name gives ("[3.45]" is
    // 3 min 45 s); 0 without one.
    static TDateTime DurationFromFileName(const QString &AFileName);

    // --- titles and texts ------------------------------------------------------
    void UpdateTitle(bool EmptyOnly);
    // Split at the first " - " when there is one, else at the first "-";
    // without a dash the whole title is the song.
    static void SplitArtistSong(const QString &ATitle, QString &Artist, QString &Song);
    QString GetArtist() const;
    QString GetSong() const;
    QString GetErrorText() const;
    bool HasError() const { return Flag.IsDead || !Error.isEmpty(); }
    void ClearError();
    void SetFileNotExists() { Flag.IsDead = true; }
    // The file name shortened for progress displays.
    QString ProcessName() const;

    // --- files ---------------------------------------------------------------
    bool MediaExists() const;
    bool TextFileExists() const;
    bool PlayListExists() const;
    bool IsPreloaded() const { return PreloadFileName == FFileName; }

    // --- fades and level curve -----------------------------------------------
    void AssignFade(const TFade &AFade);
    void SetFadeID(const QString &FadeID);
    void ValidateFade();
    bool ReplaceFadeID(const QString &FromID, const QString &ToID);
    void ClearTrimMarks();
    void DetectTrimStartEnd(bool ForceReload);
    void LoadWaveForm(bool ForceReload);

    // --- media information ---------------------------------------------------
    // Runs on the loader's worker: touches no widget.
    void LoadMediaInfo(const TMediaReadMode &Mode, bool UseBasoranLookup, bool ZeroNonExisting,
                       bool ForceUpdateTitle);

private:
    // Only commercials carry a card: a year of play logs is mostly songs.
    std::unique_ptr<TCardInfo> FCardInfo;
    TDateTime FDuration = 0;
    mutable QString FEmptyTitle;
    QString FFileName;
    TDateTime FLogDuration = 0;
    TDateTime FMixDuration = 0;
    QString FTitle;
    bool FWriteFullPath = false;
    // The path and the text file's path were read with "\": relative, they
    // are written so again.
    bool FPathBackslashes = false;
    bool FTextBackslashes = false;

    void BuildTitle(QString &Target, bool EmptyOnly) const;
    // The stored path text read against the folder of the file being read.
    QString ReadPath(const QString &Value) const;
    // The path as it is written: relative to the folder of the file being
    // written when it lies under it, unless full paths are wanted; in the
    // form the suite's other programs read (TFileUtil::StoredPathText).
    QString StoredPath(const QString &Path, bool Backslashes) const;
    // The file as it exists here: a name another program wrote is looked up
    // ignoring letter case.
    static QString LocalPath(const QString &Path);
    bool LookupBasoran(const TMediaReadMode &Mode, bool Force);
    void AdoptTagFade();
};
