#pragma once
// Report settings: the user's stored recipes for loading an archive (which
// archive, which period, which play types and file-name filters, list or
// statistics), kept in "TallyvoxSettings.ini" of the ini folder. The file is
// shared with earlier versions of the program: its keys, their order and the
// value texts stay as they are.
#include "core/FormatSettings.h"
#include "data/Class_BasicProp.h"
#include "data/Class_BasicPropList.h"
#include "media/Class_PlayType.h"
#include "reports/Class_TallyvoxSource.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The file of the report settings in the ini folder.
inline constexpr char TallyvoxSettingsFileName[] = "TallyvoxSettings.ini";

// The ordinals and ini names are stored: never reorder.
enum class TReportType : std::uint8_t
{
    rtList,
    rtStatistic
};

inline constexpr int ReportTypeCount = 2;

// The language text of the caption key; empty outside the enumeration.
QString ReportTypeCaption(TReportType ReportType);
// "List" or "Statistic"; a value outside the enumeration raises
// "No ToString for TReportType = " and its ordinal.
QString ReportTypeToString(TReportType ReportType);
// The type whose ini name equals Text ignoring case; rtList for any other text.
TReportType ReportTypeFromString(const QString &Text);
bool ReadReportType(TReportType &ReportType, const QString &Key, const QString &Param,
                    const QString &Value);
void WriteReportType(TReportType ReportType, QStringList &Lines, const QString &Key);

class TTallyvoxSettings : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TTallyvoxSettings)

public:
    TTallyvoxSettings();

    // Playlist sources: also playlists that were not started automatically.
    bool InactivePlaylists = false;
    // File-name filters, one text per line.
    QStringList Include;
    QStringList Exclude;
    TPlayTypeSet PlayTypes = AllPlayTypes;
    TReportType ReportType = TReportType::rtList;
    QString SourceFolder;
    TTallyvoxSourceType SourceType = TTallyvoxSourceType::tsPelmaroHistoryPlayed;
    // Only the whole days of the dates and the time of day of the times count.
    TDateTime StartDate = 0;
    TDateTime StartTime = 0;
    TDateTime StopDate = 0;
    TDateTime StopTime = 0;
    // The name in the list; it also opens the setting's lines in the file.
    QString Title;
    bool UseExclude = false;
    bool UseInclude = false;
    bool UseStartTime = false;
    // Statistics group by full path instead of file name.
    bool UseStatFullPath = false;
    bool UseStopTime = false;

    using TBasicProp::Assign;
    using TBasicProp::Read;
    // Every field as a new setting has it: the period from today to tomorrow.
    void Clear() override;
    void Assign(const TBasicProp &Value) override;
    QString GetCaption() const override { return Title; }
    void InitNewItem() override;
    // Keys compare ignoring case. A kind or type that is not known reads as
    // the first one; a date or time that does not parse keeps its value.
    bool Read(const QString &AParam, const QString &AValue) override;
    // Every key, every time, in the stored order.
    void Write(QStringList &AStrings, bool AddSection) override;

    // The start day, at the start time when it is used.
    TDateTime StartDateTime() const;
    // The stop day, at the stop time when it is used, else at its last
    // millisecond; never before StartDateTime.
    TDateTime StopDateTime() const;
};

class TTallyvoxSettingsList : public TBasicPropList<TTallyvoxSettings>
{
    using Base = TBasicPropList<TTallyvoxSettings>;

public:
    using Base::Base;
};
