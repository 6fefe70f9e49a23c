// The report variables of a media item: every report row and HTML table
// asks its values by these names.
#include "core/File_Functions.h"
#include "core/Time_Functions.h"
#include "data/Class_KeyReaders.h"
#include "media/Class_Media.h"

#include <cmath>

namespace {

double WholeDays(TDateTime Value)
{
    return std::trunc(Value);
}

// The fraction of the day: 45000.75 gives 0.75, which is 18:00. Truncation goes towards zero, so a
// negative value keeps its sign and -1.25 gives -0.25.
double TimeOfDay(TDateTime Value)
{
    return Value - std::trunc(Value);
}

// A plain duration shows also 0; the mix and log durations only above 0.
QString DurationText(TDateTime Value, bool ShowZero)
{
    return TimeUtil().ToStrShowHMS(Value, ShowZero ? NoMinTime : 0);
}

// The texts of a file time: date and time and time are shown for every value
// above -1 (midnight of day 0 included), the date only with a date.
QString FileDateTimeText(TDateTime Value)
{
    return TimeUtil().ToStrDateTime(Value, -1);
}

QString FileTimeText(TDateTime Value)
{
    return TimeUtil().ToStrShowHMS(Value, -1);
}

// One row of the table that both ReportFields and ReportValue work from, so a name added there is
// offered and answered without further code. The row's position matters too, as ReportIndex leads
// back to the row by its number.
struct TReportName
{
    const char *Name;
    // A plain function pointer, which the lambdas of the table convert to because they capture
    // nothing. The item is not const, since getters such as GetMixDuration and GetLogDuration
    // store what they calculate.
    QVariant (*Get)(TMedia &Item);
    // "DurationSec" is answered but not offered to report designers.
    bool Listed = true;
};

// The item's own names in the order report designers see them.
const TReportName ReportNames[] = {
    {"FilePath", [](TMedia &I) -> QVariant { return I.FileName(); }},
    {"FileName", [](TMedia &I) -> QVariant { return TFileUtil::GetFileName(I.FileName()); }},
    {"FileNameNoExt",
     [](TMedia &I) -> QVariant { return TFileUtil::GetFileNameNoExt(I.FileName()); }},
    {"FileExt", [](TMedia &I) -> QVariant { return TFileUtil::GetFileExt(I.FileName()); }},
    {"FileFolder", [](TMedia &I) -> QVariant { return TFileUtil::GetFolder(I.FileName()); }},
    {"TextFileName", [](TMedia &I) -> QVariant { return I.TextFileName; }},
    {"PlayType", [](TMedia &I) -> QVariant { return int(I.PlayType); }},
    {"Duration", [](TMedia &I) -> QVariant { return I.Duration(); }},
    {"DurationStr", [](TMedia &I) -> QVariant { return DurationText(I.Duration(), true); }},
    {"DurationTotal", [](TMedia &I) -> QVariant { return I.GetDurationTotal(); }},
    {"DurationTotalStr",
     [](TMedia &I) -> QVariant { return DurationText(I.GetDurationTotal(), true); }},
    {"DurationMix", [](TMedia &I) -> QVariant { return I.GetMixDuration(); }},
    {"DurationMixStr",
     [](TMedia &I) -> QVariant { return DurationText(I.GetMixDuration(), false); }},
    {"DurationMixTotal", [](TMedia &I) -> QVariant { return I.GetMixDurationTotal(); }},
    {"DurationMixTotalStr",
     [](TMedia &I) -> QVariant { return DurationText(I.GetMixDurationTotal(), false); }},
    {"DurationLog", [](TMedia &I) -> QVariant { return I.GetLogDuration(); }},
    {"DurationLogStr",
     [](TMedia &I) -> QVariant { return DurationText(I.GetLogDuration(), false); }},
    {"DurationLogTotal", [](TMedia &I) -> QVariant { return I.GetLogDurationTotal(); }},
    {"DurationLogTotalStr",
     [](TMedia &I) -> QVariant { return DurationText(I.GetLogDurationTotal(), false); }},
    {"ListStartTime", [](TMedia &I) -> QVariant { return TimeOfDay(I.ListStartTime); }},
    {"ListStartDate", [](TMedia &I) -> QVariant { return WholeDays(I.ListStartTime); }},
    {"ListStartDateTime", [](TMedia &I) -> QVariant { return I.ListStartTime; }},
    {"ListStartTimeStr",
     [](TMedia &I) -> QVariant { return TimeUtil().ToStrShowHMS(TimeOfDay(I.ListStartTime), 0); }},
    {"ListStartDateStr",
     [](TMedia &I) -> QVariant { return TimeUtil().ToStrDate(I.ListStartTime); }},
    {"ListStartDateTimeStr",
     [](TMedia &I) -> QVariant { return TimeUtil().ToStrDateTime(I.ListStartTime, 0); }},
    {"FileStartTime", [](TMedia &I) -> QVariant { return TimeOfDay(I.GetStartTime()); }},
    {"FileStartDate", [](TMedia &I) -> QVariant { return WholeDays(I.GetStartTime()); }},
    {"FileStartDateTime", [](TMedia &I) -> QVariant { return I.GetStartTime(); }},
    {"FileStartTimeStr", [](TMedia &I) -> QVariant { return FileTimeText(I.FileStartTime); }},
    {"FileStartDateStr",
     [](TMedia &I) -> QVariant { return TimeUtil().ToStrDate(I.FileStartTime); }},
    {"FileStartDateTimeStr",
     [](TMedia &I) -> QVariant { return FileDateTimeText(I.FileStartTime); }},
    {"FileStopTime", [](TMedia &I) -> QVariant { return TimeOfDay(I.GetStopTime()); }},
    {"FileStopDate", [](TMedia &I) -> QVariant { return WholeDays(I.GetStopTime()); }},
    {"FileStopDateTime", [](TMedia &I) -> QVariant { return I.GetStopTime(); }},
    {"FileStopTimeStr", [](TMedia &I) -> QVariant { return FileTimeText(I.FileStopTime); }},
    {"FileStopDateStr", [](TMedia &I) -> QVariant { return TimeUtil().ToStrDate(I.FileStopTime); }},
    {"FileStopDateTimeStr", [](TMedia &I) -> QVariant { return FileDateTimeText(I.FileStopTime); }},
    {"CDLabel", [](TMedia &I) -> QVariant { return I.CDLabel; }},
    {"Origin", [](TMedia &I) -> QVariant { return int(I.Origin); }},
    {"Error", [](TMedia &I) -> QVariant { return I.GetErrorText(); }},
    {"Mark", [](TMedia &I) -> QVariant { return int(I.Mark); }},
    {"Title", [](TMedia &I) -> QVariant { return I.Title(); }},
    {"FileTitle", [](TMedia &I) -> QVariant { return I.Title(); }},
    {"Song", [](TMedia &I) -> QVariant { return I.GetSong(); }},
    {"Artist", [](TMedia &I) -> QVariant { return I.GetArtist(); }},
    {"SpotsCount", [](TMedia &I) -> QVariant { return I.SpotsCount; }},
    {"DurationSec",
     [](TMedia &I) -> QVariant { return qint64(std::floor(TimeUtil().ToSec(I.Duration()))); },
     false},
};

// Reports ask every cell of every row by name: one lookup, no ladder.
const TKeyIndex &ReportIndex()
{
    // Built at the first call and kept until the program ends; the language guarantees that
    // threads arriving together still build it once.
    static const TKeyIndex Index = [] {
        TKeyIndex Made;
        // The names are added in table order and without leaving out a row, because ReportValue
        // uses the number found as an index into ReportNames: "FilePath" is 0 and "Duration" is 7.
        // Skipping the unlisted rows here would shift the numbers of rows after them and leave
        // "DurationSec" unanswered.
        for (const TReportName &Name : ReportNames)
            Made.Add(QString::fromLatin1(Name.Name));
        return Made;
    }();
    return Index;
}

} // namespace

// Collects the names a report designer can choose from. What is offered here has to be answered by
// ReportValue under the same name, so a group added to one method belongs in the other as well.
void TMedia::ReportFields(QStringList &Fields, const QString &Prefix) const
{
    for (const TReportName &Name : ReportNames)
        if (Name.Listed)
            TStringsTypeHelper::AddKey(Fields, QString::fromLatin1(Name.Name), Prefix);
    // The file information gets the item's own prefix, so its names stand beside those of the
    // table; the parts below are each set apart by a group name of their own.
    InfoData.ReportFields(Fields, Prefix);
    namespace TText = TStringTypeHelper;
    Info.ReportFields(Fields, TText::JoinKey(Prefix, QStringLiteral("Info")));
    PlayTypeReportFields(Fields, TText::JoinKey(Prefix, QStringLiteral("PlayType")));
    Fade.ReportFields(Fields, TText::JoinKey(Prefix, QStringLiteral("Fade")));
    // Called on the type and not on TagData, so the tag names offered do not depend on what this
    // item's tags contain.
    TTagData::ReportFields(Fields, TText::JoinKey(Prefix, QStringLiteral("Tag")));
}

// Answers one variable by passing its name along a chain of sources until one of them knows it.
// VarName is taken by value because the prefix is removed from it, and the caller's string must
// stay whole. False means that no source knew the name.
bool TMedia::ReportValue(QString VarName, QVariant &Value, const QString &Prefix)
{
    // A name that does not carry the prefix belongs to something else and is turned down before
    // any lookup.
    if (!RemovePrefix(VarName, Prefix))
        return false;
    // The inherited properties come first and would therefore win over a row of the table with the
    // same name. The prefix is already gone, hence the empty one.
    if (TBasicProp::ReportValue(VarName, Value, QString()))
        return true;
    // A negative result means the name is not in the table, and 0 is a valid row, so the test must
    // be for 0 or above.
    if (const int Entry = ReportIndex().Find(VarName); Entry >= 0) {
        Value = ReportNames[Entry].Get(*this);
        return true;
    }
    // The group names must match those in ReportFields, or a name offered there would find no
    // answer here. InfoData comes last with an empty prefix, as its names have no group, and it
    // sees only what the other sources have refused.
    return PlayTypeReportValue(PlayType, VarName, Value, QStringLiteral("PlayType")) ||
           Fade.ReportValue(VarName, Value, QStringLiteral("Fade")) ||
           Info.ReportValue(VarName, Value, QStringLiteral("Info")) ||
           TagData.ReportValue(VarName, Value, QStringLiteral("Tag")) ||
           InfoData.ReportValue(VarName, Value, QString());
}
