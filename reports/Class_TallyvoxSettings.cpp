/*
 * Holds one report recipe and converts it to and from the key=value lines of an ini section. Write
 * puts out the keys in a fixed order; Read takes one key and value at a time and sets the matching
 * field. A table indexed by enum ordinal supplies the report type's stored name and caption key.
 * Dates and times sit in separate fields with flags saying whether a time counts, and
 * StartDateTime and StopDateTime join them into a period. An object that was used before needs
 * Clear ahead of reading, because the filter lists grow with each line read.
 */
#include "reports/Class_TallyvoxSettings.h"

#include "core/Exception.h"
#include "core/Hooks.h"
#include "core/Sys_Functions.h"
#include "core/Type_Functions.h"
#include "data/Class_KeyReaders.h"

#include <array>
#include <cmath>

namespace {

// Keeps the text stored in the file apart from the key of the displayed text, so a change of
// language does not touch stored settings.
struct TReportTypeInfo
{
    const char *IniName;
    const char *CaptionKey;
};

// In ordinal order.
constexpr std::array<TReportTypeInfo, ReportTypeCount> ReportTypeInfos{{
    {"List", "ReportType.List"},
    {"Statistic", "ReportType.Statistic"},
}};

const TReportTypeInfo *FindInfo(TReportType ReportType)
{
    // A value outside the enumeration, such as 7, gives an index past the table and so nullptr;
    // callers choose between an empty text and an exception.
    const auto Ordinal = static_cast<std::size_t>(ReportType);
    return Ordinal < ReportTypeInfos.size() ? &ReportTypeInfos[Ordinal] : nullptr;
}

constexpr qint64 MSecsPerDay = 86400000;
// The last millisecond of a day as its fraction.
constexpr TDateTime EndOfDay = 86399.999 / 86400;

TDateTime Today()
{
    // The cast comes after the division, so with whole milliseconds the time of day is already
    // gone: 90000000 / 86400000 gives day 1, not 1.04.
    return static_cast<TDateTime>(TSysUtil::GetTimeMSec() / MSecsPerDay);
}

TDateTime WholeDays(TDateTime Value)
{
    return std::trunc(Value);
}

// The counterpart of WholeDays: 45000.75 splits into 45000 and 0.75. Using both keeps a stray time
// in a date field, or a stray day in a time field, out of the joined value.
TDateTime DayFraction(TDateTime Value)
{
    return Value - std::trunc(Value);
}

// A stored date or time that does not parse leaves the field as it was.
bool KeepDate(TDateTime &Field, const QString &Value)
{
    // The field's present value doubles as the fallback. The result is true even then, so a bad
    // date still counts as a key that was handled.
    TDateTimeTypeHelper::FromDateString(Field, Value, Field);
    return true;
}

bool KeepTime(TDateTime &Field, const QString &Value)
{
    TDateTimeTypeHelper::FromTimeString(Field, Value, Field);
    return true;
}

// The keys in the stored order.
const QString KeyTitle = QStringLiteral("Title");
// Read's table spells the keys a second time as literals; a key changed in only one of the two
// places would be written but not read back.
const QString KeySourceType = QStringLiteral("SourceType");
const QString KeySourceFolder = QStringLiteral("SourceFolder");
const QString KeyInactivePlaylists = QStringLiteral("InactivePlaylists");
const QString KeyInclude = QStringLiteral("Include");
const QString KeyExclude = QStringLiteral("Exclude");
const QString KeyPlayTypes = QStringLiteral("PlayTypes");
const QString KeyReportType = QStringLiteral("ReportType");
const QString KeyStartDate = QStringLiteral("StartDate");
const QString KeyStartTime = QStringLiteral("StartTime");
const QString KeyStopDate = QStringLiteral("StopDate");
const QString KeyStopTime = QStringLiteral("StopTime");
const QString KeyUseExclude = QStringLiteral("UseExclude");
const QString KeyUseInclude = QStringLiteral("UseInclude");
const QString KeyUseStartTime = QStringLiteral("UseStartTime");
const QString KeyUseStatFullPath = QStringLiteral("UseStatFullPath");
const QString KeyUseStopTime = QStringLiteral("UseStopTime");

using TSettings = TTallyvoxSettings;

} // namespace

QString ReportTypeCaption(TReportType ReportType)
{
    const TReportTypeInfo *Info = FindInfo(ReportType);
    return Info ? Hooks::GetVar(QLatin1String(Info->CaptionKey)) : QString();
}

QString ReportTypeToString(TReportType ReportType)
{
    // Unlike ReportTypeCaption, this raises for an unknown value, which keeps a text that could
    // not be read back out of the file.
    const TReportTypeInfo *Info = FindInfo(ReportType);
    if (!Info)
        throw Exception(QStringLiteral("No ToString for TReportType = ") +
                        QString::number(static_cast<int>(ReportType)));
    return QLatin1String(Info->IniName);
}

TReportType ReportTypeFromString(const QString &Text)
{
    // The table index is the enum value, so "statistic" matches entry 1 and gives rtStatistic.
    for (std::size_t i = 0; i < ReportTypeInfos.size(); ++i)
        if (TStringTypeHelper::SameText(Text, QString::fromLatin1(ReportTypeInfos[i].IniName)))
            return static_cast<TReportType>(i);
    return TReportType::rtList;
}

bool ReadReportType(TReportType &ReportType, const QString &Key, const QString &Param,
                    const QString &Value)
{
    // The result tells whether the key matched, not whether the value was known: an unknown value
    // under the right key sets rtList and still answers true.
    if (!TStringTypeHelper::SameText(Key, Param))
        return false;
    ReportType = ReportTypeFromString(Value);
    return true;
}

void WriteReportType(TReportType ReportType, QStringList &Lines, const QString &Key)
{
    Lines.append(Key + u'=' + ReportTypeToString(ReportType));
}

// --- TTallyvoxSettings --------------------------------------------------------

TTallyvoxSettings::TTallyvoxSettings()
{
    Ini.Setup(QStringLiteral("[ReportSettings]"), KeyTitle, false);
    // The member initialisers leave both dates at 0; Clear is what gives a new object its period
    // starting today.
    Clear();
}

void TTallyvoxSettings::Clear()
{
    TBasicProp::Clear();
    InactivePlaylists = false;
    Include.clear();
    Exclude.clear();
    PlayTypes = AllPlayTypes;
    ReportType = TReportType::rtList;
    SourceFolder.clear();
    SourceType = TTallyvoxSourceType::tsPelmaroHistoryPlayed;
    StartDate = Today();
    StartTime = 0;
    // With both time flags off the default period covers two full days: a start of 45000 gives a
    // stop day of 45001, which StopDateTime extends to that day's last millisecond.
    StopDate = StartDate + 1;
    StopTime = 0;
    Title.clear();
    UseExclude = false;
    UseInclude = false;
    UseStartTime = false;
    UseStatFullPath = false;
    UseStopTime = false;
}

void TTallyvoxSettings::Assign(const TBasicProp &Value)
{
    // The base part is copied before the type is checked, so a value of another class raises
    // EInvalidCast with this class's own fields still unchanged.
    TBasicProp::Assign(Value);
    const auto *Source = dynamic_cast<const TTallyvoxSettings *>(&Value);
    if (!Source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    InactivePlaylists = Source->InactivePlaylists;
    Include = Source->Include;
    Exclude = Source->Exclude;
    PlayTypes = Source->PlayTypes;
    ReportType = Source->ReportType;
    SourceFolder = Source->SourceFolder;
    SourceType = Source->SourceType;
    StartDate = Source->StartDate;
    StartTime = Source->StartTime;
    StopDate = Source->StopDate;
    StopTime = Source->StopTime;
    Title = Source->Title;
    UseExclude = Source->UseExclude;
    UseInclude = Source->UseInclude;
    UseStartTime = Source->UseStartTime;
    UseStatFullPath = Source->UseStatFullPath;
    UseStopTime = Source->UseStopTime;
}

void TTallyvoxSettings::InitNewItem()
{
    TBasicProp::InitNewItem();
    Title = Hooks::GetVar(QStringLiteral("TallyvoxSettings"));
}

bool TTallyvoxSettings::Read(const QString &AParam, const QString &AValue)
{
    // Built once, on the first call, and shared by all objects; each entry gets the object to fill
    // as an argument.
    static const TKeyReaders<TSettings> Readers{
        {"Title", &TSettings::Title},
        {"SourceType",
         [](TSettings &S, const QString &V) {
             S.SourceType = TallyvoxSourceTypeFromString(V);
             return true;
         }},
        {"SourceFolder", &TSettings::SourceFolder},
        {"InactivePlaylists", &TSettings::InactivePlaylists, &TBooleanTypeHelper::FromString},
        {"Include",
         [](TSettings &S, const QString &V) {
             // Each Include line adds one entry, so the order and duplicates of the file are kept.
             // Exclude works the same way.
             S.Include.append(V);
             return true;
         }},
        {"Exclude",
         [](TSettings &S, const QString &V) {
             S.Exclude.append(V);
             return true;
         }},
        {"PlayTypes",
         [](TSettings &S, const QString &V) {
             S.PlayTypes = PlayTypeSetFromString(V);
             return true;
         }},
        {"ReportType",
         [](TSettings &S, const QString &V) {
             S.ReportType = ReportTypeFromString(V);
             return true;
         }},
        {"StartDate", [](TSettings &S, const QString &V) { return KeepDate(S.StartDate, V); }},
        {"StartTime", [](TSettings &S, const QString &V) { return KeepTime(S.StartTime, V); }},
        {"StopDate", [](TSettings &S, const QString &V) { return KeepDate(S.StopDate, V); }},
        {"StopTime", [](TSettings &S, const QString &V) { return KeepTime(S.StopTime, V); }},
        {"UseExclude", &TSettings::UseExclude, &TBooleanTypeHelper::FromString},
        {"UseInclude", &TSettings::UseInclude, &TBooleanTypeHelper::FromString},
        {"UseStartTime", &TSettings::UseStartTime, &TBooleanTypeHelper::FromString},
        {"UseStatFullPath", &TSettings::UseStatFullPath, &TBooleanTypeHelper::FromString},
        {"UseStopTime", &TSettings::UseStopTime, &TBooleanTypeHelper::FromString},
    };
    // The base class is asked first; a key it accepts does not reach the table.
    return TBasicProp::Read(AParam, AValue) || Readers.Read(*this, AParam, AValue);
}

void TTallyvoxSettings::Write(QStringList &AStrings, bool AddSection)
{
    TBasicProp::Write(AStrings, AddSection);
    // Title has to stay the first of these keys, since the constructor names it to Ini.Setup as
    // the key that opens a setting.
    TStringTypeHelper::WriteParam(Title, AStrings, KeyTitle);
    // A source type or report type outside its enumeration raises here, leaving the lines written
    // so far in AStrings.
    WriteTallyvoxSourceType(SourceType, AStrings, KeySourceType);
    TStringTypeHelper::WriteParam(SourceFolder, AStrings, KeySourceFolder);
    TBooleanTypeHelper::WriteParam(InactivePlaylists, AStrings, KeyInactivePlaylists);
    TStringsTypeHelper::WriteParam(Include, AStrings, KeyInclude);
    TStringsTypeHelper::WriteParam(Exclude, AStrings, KeyExclude);
    WritePlayTypeSet(PlayTypes, AStrings, KeyPlayTypes);
    WriteReportType(ReportType, AStrings, KeyReportType);
    TDateTimeTypeHelper::WriteParamDate(StartDate, AStrings, KeyStartDate);
    // Times are written even when their flags are off, so a time the user switched off is still
    // there when it is switched on again.
    TDateTimeTypeHelper::WriteParamTime(StartTime, AStrings, KeyStartTime);
    TDateTimeTypeHelper::WriteParamDate(StopDate, AStrings, KeyStopDate);
    TDateTimeTypeHelper::WriteParamTime(StopTime, AStrings, KeyStopTime);
    TBooleanTypeHelper::WriteParam(UseExclude, AStrings, KeyUseExclude);
    TBooleanTypeHelper::WriteParam(UseInclude, AStrings, KeyUseInclude);
    TBooleanTypeHelper::WriteParam(UseStartTime, AStrings, KeyUseStartTime);
    TBooleanTypeHelper::WriteParam(UseStatFullPath, AStrings, KeyUseStatFullPath);
    TBooleanTypeHelper::WriteParam(UseStopTime, AStrings, KeyUseStopTime);
}

TDateTime TTallyvoxSettings::StartDateTime() const
{
    return WholeDays(StartDate) + (UseStartTime ? DayFraction(StartTime) : 0);
}

TDateTime TTallyvoxSettings::StopDateTime() const
{
    const TDateTime Start = StartDateTime();
    // Without a stop time the whole stop day counts: day 45001 ends at about 45001.99999999, just
    // short of 45002.
    const TDateTime Stop = WholeDays(StopDate) + (UseStopTime ? DayFraction(StopTime) : EndOfDay);
    // A reversed period shrinks to a single moment: a start of 45000.75 and a stop of 45000.25
    // both become 45000.75.
    return Stop < Start ? Start : Stop;
}
