#pragma once
// The owning list of media items: a playlist's items, a list file's items and
// the loaded archive. Reports stand on it: the archive loader fills it with a
// period of play logs, sorts it by log time and sums its durations.
#include "data/Class_BasicPropList.h"
#include "media/Class_Media.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The most items one list file (".m3u", ".pls", ".pro") may give an import:
// each item costs far more memory than its line, so a huge or hostile file
// must not take the machine's. Past it the import stops with
// EListImportLimit and keeps the items read so far.
constexpr qsizetype DefaultListImportLimit = 1000000;
qsizetype ListImportLimit();
// Items <= 0 sets the default.
void SetListImportLimit(qsizetype Items);

TALLYVOX_DECLARE_EXCEPTION(EListImportLimit, Exception)

class TMediaList : public TBasicPropList<TMedia>
{
    using Base = TBasicPropList<TMedia>;

public:
    explicit TMediaList(bool AOwnsObjects = true);
    ~TMediaList() override;

    QString ClassName() const override { return QStringLiteral("TMediaList"); }

    // The template of new items; a cleared item unless a caller changes it.
    TMedia &DefaultMedia() { return *FDefaultMedia; }

    // A read list keeps the order of its file: a media list has no default
    // order. Items without a play type become plain files, fades from tags
    // are taken in and every item without a title gets one.
    void OnCheckAfterRead() override;
    // A media list is never kept as one file per item.
    bool LoadFromFolder(const QString &AFolder, bool Recurse, bool Append) override;
    // The list text with every path written in full, so the text means the
    // same wherever it is pasted.
    QString ToString() override;

    // --- import ---------------------------------------------------------------
    // A read into this list (of a ".pro" file) raises EListImportLimit at the
    // item after the first Items; 0 for no limit.
    void SetItemLimit(qsizetype Items) { FItemLimit = Items; }
    std::unique_ptr<TMedia> NewItem() override;
    // Appends FileName (else the template's file or text file) as a copy of
    // Media (else DefaultMedia); a list file is expanded into its items when
    // ImportMode says so or the user answers so. Answers whether the list
    // holds any item afterwards.
    bool ImportFile(const TMedia *Media, QString FileName, TMediaImportMode ImportMode);
    void ImportFiles(const QStringList &Files, TMediaImportMode ImportMode);
    // Appends the media files of Folder. Given an owner window, the user
    // first chooses between the subfolders too, the folder alone, or
    // skipping it.
    void ImportFolder(QWidget *AOwner, const QString &Folder, bool Recurse,
                      TMediaImportMode ImportMode);
    // Replaces every item that names an existing folder by the media files
    // of that folder and its subfolders, appended at the end.
    void ExpandFolders(QWidget *AOwner);
    // Imports every item again with itself as template, so list files among
    // the items are expanded (or kept) as ImportMode says.
    void ReImport(TMediaImportMode ImportMode);
    // Appends a plain item for every media file of Folder, in the finder's
    // order; FadeID (when not empty) is set on each, and the duration read
    // from the file when LoadDuration is set.
    void LoadFromFolder(const QString &Folder, bool Recurse, bool LoadDuration,
                        const QString &FadeID);

    // --- list files -----------------------------------------------------------
    // Appends the items of an ".m3u" or ".pls" file, each a copy of
    // DefaultMedia; what cannot be read adds nothing and raises nothing.
    void ImportWinampList(const QString &FileName);
    // Writes the list as the extension of ListFileName asks (".pro" or
    // ".m3u"); any
    // other extension writes nothing.
    void ExportPlayList(const QString &ListFileName);

    // --- file-name index ------------------------------------------------------
    // Not kept up to date when items come or go: callers rebuild it.
    void UpdateFileNameHash();
    // The first item with that file name, whatever its letter case; null when
    // there is none.
    TMedia *MediaByFileName(const QString &FileName) const;

    // --- whole-list setters ---------------------------------------------------
    void SetPlayType(TPlayType APlayType);
    void SetReserve(bool IsReserve);
    void SetSpotCount(int ASpotsCount);
    // Items that follow the preset "Default" (not a personal fade) move to FadeID.
    void SetDefaultFade(const QString &FadeID);
    // True when any item changed; every item is visited.
    bool ReplaceFadeID(const QString &FromID, const QString &ToID);
    void UpdateDuration(bool ForceReload);
    void UpdateTitle(bool EmptyOnly);
    void DetectTrimStartEnd(bool EmptyOnly);
    void LoadMediaInfo(const TMediaReadMode &ReadMode, bool UseBasoranLookup);
    void ValidatePlayType();
    void ValidateFade();

    // --- removal --------------------------------------------------------------
    void RemoveNotExistingFiles();
    // Keeps the items logged from FromTime to ToTime, both bounds included.
    void CropByLogTime(TDateTime FromTime, TDateTime ToTime);

    // --- durations ------------------------------------------------------------
    TDateTime GetDuration() const;
    TDateTime GetMixDuration() const;
    TDateTime GetAverageDuration() const;
    TDateTime GetAverageMixDuration() const;
    // Lays the items out back to back from FirstStartTime; log times stay.
    void CalcStartStopTime(TDateTime FirstStartTime);

    // --- sorting --------------------------------------------------------------
    // The tie-break of the other orders: sort index, then title, then file
    // name, both compared by code units.
    static int DefaultCompare(TMedia *Left, TMedia *Right);
    void SortAlpha(bool Reverse);
    void SortDuration(bool Reverse);
    // Items logged at the same time keep their order.
    void SortLogTime(bool Reverse);
    // By the value shown in the media column ColumnTag, then log time. Each
    // item's column key is taken once before sorting.
    void SortByTag(int ColumnTag, bool ReverseSort);
    // SortBy: report variable names separated by ";", a leading "-" sorting
    // that name descending. GroupSpots merges runs of equal items into one
    // item whose spot count is their sum. The list's own variant with a
    // prefix stays reachable through a QString second argument.
    using Base::SortByReportValue;
    void SortByReportValue(const QString &SortBy, bool GroupSpots);
    void SortRandom();

private:
    std::unique_ptr<TMedia> FDefaultMedia;
    QHash<QString, TMedia *> FFileNameHash;

    // Reverse negates the whole comparison, tie-breaks included.
    void SortWith(const TComparison &Compare, bool Reverse);
    void GroupEqualSpots(const QStringList &Names);
    // The template of the import under way.
    const TMedia *FDefMedia = nullptr;
    qsizetype FItemLimit = 0;

    void ImportOne(const QString &FileName);
    void ExpandListFile(const QString &FileName);
    // The items of a playlist of the playout program.
    void ExpandPlayList(const QString &FileName);
    TMedia *AddFromTemplate(const QString &FileName, TDateTime Duration, const QString &Title);
    void ReadM3U(const QStringList &Lines, const QString &FileName);
    void ReadPLS(const QStringList &Lines, const QString &FileName);
    void WriteM3U(const QString &ListFileName);
    void RemoveWhere(const std::function<bool(const TMedia &)> &Doomed);
};
