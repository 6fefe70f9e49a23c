/*
 * Keeps the moment of an event as a date, a weekday and a time of day, all on a scale where 1 is
 * one day. A date of 0 means no date, and the weekday then stands by itself; otherwise it follows
 * from the date. The changing methods finish with UpdateID, which rebuilds the ID from the parts,
 * so new code that sets a field directly must call it too.
 */
#include "media/Class_TimeEvent.h"

#include "core/FormatSettings.h"
#include "core/Hooks.h"
#include "core/Time_Functions.h"

#include <cmath>

namespace {

const QString KeyTime = QStringLiteral("Time");
const QString KeyDate = QStringLiteral("Date");
const QString KeyDay = QStringLiteral("Day");
const QString AnyTimeText = QStringLiteral("Every");

TDayType WeekdayOf(TDateTime Date)
{
    TDayType Day = TDayType::dtEvery;
    return TDayTypeHelper::FromDate(Day, Date);
}

// Whole days; a value that is no number is no date.
TDateTime WholeDays(TDateTime Value)
{
    // 45000.75 gives 45000.
    return std::isfinite(Value) ? std::trunc(Value) : 0;
}

bool SameKey(const QString &Key, const QString &Prefix, const QString &Name)
{
    // Equal lengths guarantee that the two slices cover the whole key: with prefix "Start" and
    // name "Time", "startTIME" matches and "StartTimes" does not.
    return Key.size() == Prefix.size() + Name.size() &&
           TStringTypeHelper::SameText(QStringView(Key).left(Prefix.size()), Prefix) &&
           TStringTypeHelper::SameText(QStringView(Key).mid(Prefix.size()), Name);
}

} // namespace

void TTimeEvent::Clear()
{
    FDate = 0;
    FDay = TDayType::dtEvery;
    FTime = 0;
    UpdateID();
}

TDayType TTimeEvent::GetDay() const
{
    return IsDated() ? WeekdayOf(FDate) : FDay;
}

void TTimeEvent::SetDate(TDateTime Value)
{
    FDate = WholeDays(Value);
    // Taking the date away leaves the weekday alone, so an event dated on a Monday becomes an
    // event for Mondays.
    if (FDate != 0)
        FDay = WeekdayOf(FDate);
    UpdateID();
}

void TTimeEvent::SetTime(TDateTime Value)
{
    if (Value > 0) {
        TDateTime Rounded = TimeUtil().RoundSec(Value - std::trunc(Value));
        // 23:59:59.6 rounds up to the next midnight, which is 00:00:00.
        FTime = Rounded >= 1 ? Rounded - 1 : Rounded;
    } else {
        // Zero and negative values are kept as they are, which lets through the -1 that Read
        // stores for "Every". A value that is no number fails the test above and becomes 0 here.
        FTime = std::isfinite(Value) ? Value : 0;
    }
    UpdateID();
}

void TTimeEvent::SetDateTime(TDateTime Value)
{
    // Needed because SetDate keeps the old weekday when Value has no whole days.
    Clear();
    SetDate(Value);
    SetTime(Value);
}

void TTimeEvent::SetDay(TDayType Value)
{
    // Shows in GetDay only while the event has no date.
    FDay = Value;
    UpdateID();
}

void TTimeEvent::AddTime(TDateTime T)
{
    // An event at no fixed time has no time to move: its day moves by T
    // alone and it stays at no fixed time.
    const TDateTime Time = IsAnyTime() ? 0 : FTime;
    // The day is moved before FTime changes, since it depends on the old time. Date 45000 at 0.75
    // (18:00) plus 0.5 is 45001.25, so the date becomes 45001. An undated Friday with the same
    // figures is 15 + 5 + 1.25 = 21.25, and day 21 is a Saturday.
    if (IsDated()) {
        FDate = WholeDays(FDate + Time + T);
        FDay = WeekdayOf(FDate);
    } else if (FDay != TDayType::dtEvery && FDay != TDayType::dtUnknown) {
        // Day 15 + d of the date scale falls on weekday d (day 16 is a Monday).
        FDay = WeekdayOf(WholeDays(static_cast<int>(FDay) + 15 + Time + T));
    }
    if (!IsAnyTime())
        FTime = TimeUtil().RoundSec(TimeUtil().AddTime24(FTime, T));
    // Rounding to seconds can lift a time just before midnight to 1, but a time of day must stay
    // below 1.
    if (FTime >= 1)
        FTime -= 1;
    UpdateID();
}

QString TTimeEvent::TimeCaption() const
{
    if (IsAnyTime())
        return Hooks::GetVar(QStringLiteral("AnyTime"));
    const TFormatSettings Format = UserFormatSettings();
    return FormatDateTime(Format.LongTimeFormat, FTime, Format);
}

bool TTimeEvent::Read(const QString &Prefix, const QString &Key, const QString &Value)
{
    if (!Prefix.isEmpty() && !TStringTypeHelper::StartsWith(Key, Prefix, true))
        return false;
    if (SameKey(Key, Prefix, KeyTime)) {
        if (TStringTypeHelper::SameText(Value, AnyTimeText))
            FTime = -1;
        else
            TDateTimeTypeHelper::FromTimeString(FTime, Value, -1);
    } else if (SameKey(Key, Prefix, KeyDate)) {
        TDateTimeTypeHelper::FromDateString(FDate, Value, 0);
        FDate = WholeDays(FDate);
        FDay = WeekdayOf(FDate);
    } else if (SameKey(Key, Prefix, KeyDay)) {
        // An empty day is read as "0", and a day that comes out as unknown is taken as every day.
        TDayTypeHelper::FromString(FDay, Value.isEmpty() ? QStringLiteral("0") : Value);
        if (FDay == TDayType::dtUnknown)
            FDay = TDayType::dtEvery;
    } else {
        return false;
    }
    UpdateID();
    return true;
}

void TTimeEvent::Write(QStringList &Lines, const QString &Prefix) const
{
    Lines.append(Prefix + KeyTime + u'=' +
                 (IsAnyTime() ? AnyTimeText : TDateTimeTypeHelper::ToTimeString(FTime)));
    // Either the day or the date is written, never both, since the date already determines the
    // weekday.
    if (FDate == 0)
        Lines.append(Prefix + KeyDay + u'=' + TDayTypeHelper::ToString(FDay));
    else
        Lines.append(Prefix + KeyDate + u'=' + TDateTimeTypeHelper::ToDateString(FDate));
}

void TTimeEvent::UpdateID()
{
    // An undated Monday event at no fixed time gets the ID "1-0".
    const QString DayPart = IsDated() ? TDateTimeTypeHelper::ToDateString(FDate)
                                      : QString::number(static_cast<int>(FDay));
    const QString TimePart =
        IsAnyTime() ? QStringLiteral("0") : TDateTimeTypeHelper::ToTimeString(FTime);
    FID = DayPart + u'-' + TimePart;
}
