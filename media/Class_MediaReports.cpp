// The report variables of a media item: every report row and HTML table
// asks its values by these names.
#include "core/File_Functions.h"
#include "core/Time_Functions.h"
#include "media/Class_Media.h"

#include <cmath>

namespace {

const char *const OwnFields[] = {"FilePath",
                                 "FileName",
                                 "FileNameNoExt",
                                 "FileExt",
                                 "FileFolder",
                                 "TextFileName",
                                 "PlayType",
                                 "Duration",
                                 "DurationStr",
                                 "DurationTotal",
                                 "DurationTotalStr",
                                 "DurationMix",
                                 "DurationMixStr",
                                 "DurationMixTotal",
                                 "DurationMixTotalStr",
                                 "DurationLog",
                                 "DurationLogStr",
                                 "DurationLogTotal",
                                 "DurationLogTotalStr",
                                 "ListStartTime",
                                 "ListStartDate",
                                 "ListStartDateTime",
                                 "ListStartTimeStr",
                                 "ListStartDateStr",
                                 "ListStartDateTimeStr",
                                 "FileStartTime",
                                 "FileStartDate",
                                 "FileStartDateTime",
                                 "FileStartTimeStr",
                                 "FileStartDateStr",
                                 "FileStartDateTimeStr",
                                 "FileStopTime",
                                 "FileStopDate",
                                 "FileStopDateTime",
                                 "FileStopTimeStr",
                                 "FileStopDateStr",
                                 "FileStopDateTimeStr",
                                 "CDLabel",
                                 "Origin",
                                 "Error",
                                 "Mark",
                                 "Title",
                                 "FileTitle",
                                 "Song",
                                 "Artist",
                                 "SpotsCount"};

bool Same(const QString &Name, const char *Known)
{
    return TStringTypeHelper::SameText(Name, QString::fromLatin1(Known));
}

double WholeDays(TDateTime Value)
{
    return std::trunc(Value);
}

double TimeOfDay(TDateTime Value)
{
    return Value - std::trunc(Value);
}

// A duration kind's number, and its text: a plain duration shows also 0,
// the mix and log durations only above 0.
struct TDurationName
{
    const char *Name;
    TDateTime (*Get)(TMedia &Item);
    bool ShowZero;
};

const TDurationName DurationNames[] = {
    {"Duration", [](TMedia &Item) { return Item.Duration(); }, true},
    {"DurationTotal", [](TMedia &Item) { return Item.GetDurationTotal(); }, true},
    {"DurationMix", [](TMedia &Item) { return Item.GetMixDuration(); }, false},
    {"DurationMixTotal", [](TMedia &Item) { return Item.GetMixDurationTotal(); }, false},
    {"DurationLog", [](TMedia &Item) { return Item.GetLogDuration(); }, false},
    {"DurationLogTotal", [](TMedia &Item) { return Item.GetLogDurationTotal(); }, false}};

// The texts of a file time: date and time and time are shown for every
// value above -1 (midnight of day 0 included), the date only with a date.
void FileTimeTexts(const QString &Kind, TDateTime Value, QVariant &Result)
{
    if (Kind == u"DateTimeStr")
        Result = TimeUtil().ToStrDateTime(Value, -1);
    else if (Kind == u"DateStr")
        Result = TimeUtil().ToStrDate(Value);
    else
        Result = TimeUtil().ToStrShowHMS(Value, -1);
}

// "DateTime", "Date", "Time" and their "Str" texts after a time's name.
bool TimeSuffix(const QString &VarName, const char *Stem, QString &Kind)
{
    const QString StemText = QString::fromLatin1(Stem);
    if (VarName.size() <= StemText.size() ||
        !TStringTypeHelper::SameText(QStringView(VarName).left(StemText.size()), StemText))
        return false;
    const QString Rest = VarName.mid(StemText.size());
    for (const char *Known : {"DateTime", "Date", "Time", "DateTimeStr", "DateStr", "TimeStr"})
        if (Same(Rest, Known)) {
            Kind = QString::fromLatin1(Known);
            return true;
        }
    return false;
}

} // namespace

void TMedia::ReportFields(QStringList &Fields, const QString &Prefix) const
{
    for (const char *Name : OwnFields)
        TStringsTypeHelper::AddKey(Fields, QString::fromLatin1(Name), Prefix);
    InfoData.ReportFields(Fields, Prefix);
    namespace TText = TStringTypeHelper;
    Info.ReportFields(Fields, TText::JoinKey(Prefix, QStringLiteral("Info")));
    PlayTypeReportFields(Fields, TText::JoinKey(Prefix, QStringLiteral("PlayType")));
    Fade.ReportFields(Fields, TText::JoinKey(Prefix, QStringLiteral("Fade")));
    TTagData::ReportFields(Fields, TText::JoinKey(Prefix, QStringLiteral("Tag")));
}

bool TMedia::ReportValue(QString VarName, QVariant &Value, const QString &Prefix)
{
    if (!RemovePrefix(VarName, Prefix))
        return false;
    if (TBasicProp::ReportValue(VarName, Value, QString()) || ReportOwnValue(VarName, Value) ||
        ReportTimeValue(VarName, Value))
        return true;
    return PlayTypeReportValue(PlayType, VarName, Value, QStringLiteral("PlayType")) ||
           Fade.ReportValue(VarName, Value, QStringLiteral("Fade")) ||
           Info.ReportValue(VarName, Value, QStringLiteral("Info")) ||
           TagData.ReportValue(VarName, Value, QStringLiteral("Tag")) ||
           InfoData.ReportValue(VarName, Value, QString());
}

bool TMedia::ReportOwnValue(const QString &VarName, QVariant &Value)
{
    if (Same(VarName, "FilePath"))
        Value = FFileName;
    else if (Same(VarName, "FileNameNoExt"))
        Value = TFileUtil::GetFileNameNoExt(FFileName);
    else if (Same(VarName, "FileExt"))
        Value = TFileUtil::GetFileExt(FFileName);
    else if (Same(VarName, "FileName"))
        Value = TFileUtil::GetFileName(FFileName);
    else if (Same(VarName, "FileFolder"))
        Value = TFileUtil::GetFolder(FFileName);
    else if (Same(VarName, "TextFileName"))
        Value = TextFileName;
    else if (Same(VarName, "DurationSec"))
        Value = qint64(std::floor(TimeUtil().ToSec(FDuration)));
    else if (Same(VarName, "Title") || Same(VarName, "FileTitle"))
        Value = Title();
    else if (Same(VarName, "Song"))
        Value = GetSong();
    else if (Same(VarName, "Artist"))
        Value = GetArtist();
    else if (Same(VarName, "CDLabel"))
        Value = CDLabel;
    else if (Same(VarName, "Origin"))
        Value = int(Origin);
    else if (Same(VarName, "Mark"))
        Value = int(Mark);
    else if (Same(VarName, "Error"))
        Value = GetErrorText();
    else if (Same(VarName, "SpotsCount"))
        Value = SpotsCount;
    else
        return false;
    return true;
}

bool TMedia::ReportTimeValue(const QString &VarName, QVariant &Value)
{
    for (const TDurationName &Duration : DurationNames) {
        const QString Name = QString::fromLatin1(Duration.Name);
        const bool Text = TStringTypeHelper::SameText(VarName, Name + QStringLiteral("Str"));
        if (!Text && !TStringTypeHelper::SameText(VarName, Name))
            continue;
        const TDateTime Days = Duration.Get(*this);
        if (Text)
            Value = TimeUtil().ToStrShowHMS(Days, Duration.ShowZero ? NoMinTime : 0);
        else
            Value = Days;
        return true;
    }
    QString Kind;
    if (TimeSuffix(VarName, "ListStart", Kind)) {
        if (Kind == u"DateTime")
            Value = ListStartTime;
        else if (Kind == u"Date")
            Value = WholeDays(ListStartTime);
        else if (Kind == u"Time")
            Value = TimeOfDay(ListStartTime);
        else if (Kind == u"DateTimeStr")
            Value = TimeUtil().ToStrDateTime(ListStartTime, 0);
        else if (Kind == u"DateStr")
            Value = TimeUtil().ToStrDate(ListStartTime);
        else
            Value = TimeUtil().ToStrShowHMS(TimeOfDay(ListStartTime), 0);
        return true;
    }
    for (const bool Start : {true, false}) {
        if (!TimeSuffix(VarName, Start ? "FileStart" : "FileStop", Kind))
            continue;
        const TDateTime Moment = Start ? GetStartTime() : GetStopTime();
        if (Kind == u"DateTime")
            Value = Moment;
        else if (Kind == u"Date")
            Value = WholeDays(Moment);
        else if (Kind == u"Time")
            Value = TimeOfDay(Moment);
        else
            FileTimeTexts(Kind, Start ? FileStartTime : FileStopTime, Value);
        return true;
    }
    return false;
}
