/*
 * Converts times held as days and fractions of a day into clock parts, rounded values and display
 * texts, and back into seconds or milliseconds. Rounding steps and digit counts come from one
 * accuracy table. Most texts go through ToStr, which settles the lower bound and over-long values
 * before AppendTimeText cuts the parts from a whole count of milliseconds; ToStrDateTime calls
 * that directly, after a date text cached per thread. Millisecond counts pass MSecToTime first, so
 * a negative count shows as zero. The single TTimeUtil holds AccuracyShow, so changing it changes
 * the next text of the methods that read it.
 */
#include "core/Time_Functions.h"

#include "core/Exception.h"
#include "core/FormatSettingsCache.h"

#include <array>
#include <cmath>

namespace {

// 24 * 60 * 60 * 1000: a TDateTime counts days, so multiplying by this gives milliseconds.
constexpr qint64 MSecsPerDay = 86400000;

// One row per accuracy. The row's position is the ordinal of the enumeration, so a new accuracy
// needs its row at the matching place.
struct TAccuracyInfo
{
    // Both what ToString gives and what FromString looks for: a changed name makes settings stored
    // under the old one read as taSec.
    const char *Name;
    int Digits;
    // StepMs and StepDays are derived from this. It must not round to 0 ms, or MsRound would
    // divide by zero.
    double StepSec;
    const char *EditMask;
};

constexpr std::array<TAccuracyInfo, 4> AccuracyInfo{{
    {"1.0", 0, 1, "00:00"},
    {"0.1", 1, 0.1, "00:00,0"},
    {"0.01", 2, 0.01, "00:00,00"},
    {"0.001", 3, 0.001, "00:00,000"},
}};

bool IsValid(TTimeAccuracy accuracy)
{
    // The cast turns a negative ordinal into a huge number, so one comparison covers both ends.
    return unsigned(accuracy) < AccuracyInfo.size();
}

// A value outside the enumeration reads as taSec everywhere but in ToString.
const TAccuracyInfo &Info(TTimeAccuracy accuracy)
{
    return AccuracyInfo[IsValid(accuracy) ? size_t(accuracy) : 0];
}

// Rounds to the nearest whole number, ties to even, kept inside the 64-bit range.
qint64 RoundToInt64(double v)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    const double r = std::nearbyint(v);
    // NaN passes neither range test below, and converting it to an integer is undefined, so it is
    // settled here.
    if (std::isnan(r))
        return 0;
    // 2^63 is the first double above the range, since 2^63 - 1 has no exact double. At the lower
    // end -2^63 is itself valid, hence the strict comparison there.
    if (r >= limit)
        return std::numeric_limits<qint64>::max();
    if (r < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

// The time of day of a value in whole milliseconds (0 .. one day - 1).
qint64 TimeOfDayMs(TDateTime time)
{
    // The sign is dropped because the fraction counts away from the day on both sides of day 0:
    // 1.25 and -1.25 are both 06:00.
    const qint64 ms = qint64(std::nearbyint(std::fmod(std::fabs(time), 1.0) * MSecsPerDay));
    // Rounding can reach a full day: 0.999999999 gives 86399999.9 and so 86400000. It wraps to
    // midnight, or the hour would read 24.
    return ms >= MSecsPerDay ? 0 : ms;
}

// Lists make hundreds of thousands of these: one buffer, no formatting of patterns.
void AppendTwoDigits(QString &Text, qint64 Value)
{
    // Value must not be negative. Three digits or more are written whole, as the arithmetic below
    // would make a wrong character of the tens (for 125 it would be '0' + 12).
    if (Value >= 100) {
        Text += QString::number(Value);
        return;
    }
    Text += QChar(u'0' + int(Value / 10));
    Text += QChar(u'0' + int(Value % 10));
}

// The user's short date of a whole day number; empty up to day 0. Serial
// tells the settings apart (see UserFormatSettingsRef).
QString DateText(double Days, const TFormatSettings &Format, unsigned Serial)
{
    // Negated so that NaN is caught too.
    if (!(Days > 0))
        return {};
    // A list shows thousands of times of one day one after another.
    struct TLastDate
    {
        // No call gets this far with day 0, so a fresh cache cannot match by accident.
        double Days = 0;
        unsigned Serial = 0;
        QString Text;
    };
    // One cache for each thread, so list cells made on several threads need no lock.
    thread_local TLastDate last;
    // The serial is compared along with the day: under new format settings the same day needs a
    // new text.
    if (last.Serial != Serial || last.Days != Days)
        last = {Days, Serial, FormatDateTime(Format.ShortDateFormat, Days, Format)};
    return last.Text;
}

// "[days] hh:mm:ss.fff" of a time below 100000 days: hours only when there are
// any (or UseHMS), days only up to 1000, Digits fraction digits cut, not rounded
// (1.96 s shows 9 tenths).
void AppendTimeText(QString &Text, TDateTime Time, int Digits, bool UseHMS,
                    const TFormatSettings &Format)
{
    // All parts are cut from this one rounded count, so a carry reaches every part: 0.9999999999
    // becomes one full day, not 23:59:60.
    const qint64 ms = qint64(std::nearbyint(std::fabs(Time) * MSecsPerDay));
    const qint64 wholeDays = ms / MSecsPerDay;
    const qint64 rest = ms % MSecsPerDay;
    // Above 1000 the whole days are left out, so a date such as 45000.5 shows only its clock time,
    // 12:00:00.
    const qint64 shownDays = wholeDays <= 1000 ? wholeDays : 0;
    const qint64 hours = rest / 3600000;
    // A sign, "[1000] " and "hh:mm:ss.fff" take 20 characters with one-character separators, so
    // one allocation is enough.
    Text.reserve(Text.size() + 24);
    if (Time < 0)
        Text += u'-';
    if (shownDays > 0) {
        Text += u'[';
        Text += QString::number(shownDays);
        Text += QLatin1String("] ");
    }
    // Once days are shown the hours must be too: "[2] 05:30" would leave open whether the 5 means
    // hours or minutes.
    if (hours != 0 || shownDays > 0 || UseHMS) {
        AppendTwoDigits(Text, hours);
        Text += Format.TimeSeparator;
    }
    // A rest of 5025678 ms holds 83 whole minutes, 83 % 60 = 23, and 5025 whole seconds, 5025 % 60
    // = 45: with the hour, 01:23:45.
    AppendTwoDigits(Text, rest / 60000 % 60);
    Text += Format.TimeSeparator;
    AppendTwoDigits(Text, rest / 1000 % 60);
    if (Digits > 0) {
        Text += Format.DecimalSeparator;
        const int fraction = int(rest % 1000);
        // All three digits are made, with leading zeros, and then the first Digits of them taken:
        // 45 ms is "045" and shows as "0" at one digit.
        const char digits[] = {char('0' + fraction / 100), char('0' + fraction / 10 % 10),
                               char('0' + fraction % 10)};
        Text += QLatin1String(digits, std::min(Digits, 3));
    }
}

} // namespace

// ---- TTimeAccuracyHelper

QString TTimeAccuracyHelper::ToString(const TTimeAccuracy &Self)
{
    // Raises where the other helpers fall back to taSec, so that a bad ordinal is not stored under
    // a valid name.
    if (!IsValid(Self))
        throw Exception(QStringLiteral("No ToString for TTimeAccuracy = ") +
                        QString::number(int(Self)));
    return QString::fromLatin1(Info(Self).Name);
}

// The result is both written to Self and returned, so the call can stand inside an expression.
TTimeAccuracy TTimeAccuracyHelper::FromString(TTimeAccuracy &Self, const QString &Text)
{
    Self = TTimeAccuracy::taSec;
    bool isNumber = false;
    const int ordinal = Text.toInt(&isNumber);
    // 0 needs no test, as taSec is already set. "1" means the ordinal taDSec, while "1.0" is no
    // integer and is found by name below.
    if (isNumber && ordinal >= 1 && ordinal <= 3)
        Self = TTimeAccuracy(ordinal);
    for (size_t i = 0; i < AccuracyInfo.size(); ++i) {
        if (TStringTypeHelper::SameText(Text, QString::fromLatin1(AccuracyInfo[i].Name))) {
            Self = TTimeAccuracy(i);
            break;
        }
    }
    return Self;
}

int TTimeAccuracyHelper::Digits(const TTimeAccuracy &Self)
{
    return Info(Self).Digits;
}

double TTimeAccuracyHelper::StepSec(const TTimeAccuracy &Self)
{
    return Info(Self).StepSec;
}

qint64 TTimeAccuracyHelper::StepMs(const TTimeAccuracy &Self)
{
    // A product such as 0.001 * 1000 may land just beside the whole number. Rounding keeps the
    // steps at 1000, 100, 10 and 1.
    return qint64(std::nearbyint(Info(Self).StepSec * 1000));
}

double TTimeAccuracyHelper::StepDays(const TTimeAccuracy &Self)
{
    return Info(Self).StepSec / 86400;
}

QString TTimeAccuracyHelper::EditMask(const TTimeAccuracy &Self)
{
    return QString::fromLatin1(Info(Self).EditMask);
}

// ---- Arithmetic and conversion

TDateTime TTimeUtil::AddTime24(TDateTime Time1, TDateTime Time2) const
{
    // 22:00 plus 03:00 is 0.9167 + 0.125 = 1.0417; cutting the whole day leaves 01:00.
    double s = Time1 + Time2;
    // Lets Time2 be negative: 01:00 less two hours gives 23:00. Only one day is added, so the sum
    // must not lie below -1.
    if (s < 0)
        s += 1;
    return s - std::trunc(s);
}

// The four getters share TimeOfDayMs and so agree after rounding: 09:59:59.9996 reads as 10, 0, 0
// and 0.
int TTimeUtil::GetHour(TDateTime ATime) const
{
    return int(TimeOfDayMs(ATime) / 3600000);
}

int TTimeUtil::GetMinute(TDateTime ATime) const
{
    return int(TimeOfDayMs(ATime) / 60000 % 60);
}

int TTimeUtil::GetSecond(TDateTime ATime) const
{
    return int(TimeOfDayMs(ATime) / 1000 % 60);
}

int TTimeUtil::GetMSecond(TDateTime ATime) const
{
    return int(TimeOfDayMs(ATime) % 1000);
}

bool TTimeUtil::IsNewHour(TDateTime ATime, bool UseMSec) const
{
    // Without UseMSec the whole first second of an hour counts as its start.
    return GetMinute(ATime) == 0 && GetSecond(ATime) == 0 && (!UseMSec || GetMSecond(ATime) == 0);
}

int TTimeUtil::ToYear(TDateTime ATime) const
{
    int year = 0, month = 0, day = 0;
    DecodeDate(ATime, year, month, day);
    return year;
}

TDateTime TTimeUtil::MSecToTime(TDurationMs AMSec) const
{
    // The marker for an unknown duration, the largest 64-bit number, comes out far above 100000
    // days, which ToStr shows as dashes.
    return AMSec <= 0 ? 0 : double(AMSec) / MSecsPerDay;
}

qint64 TTimeUtil::ToSecInt(TDateTime ATime) const
{
    // Rounded, not cut: a day fraction often lands just below the whole second and would lose one.
    return RoundToInt64(ToSec(ATime));
}

TDurationMs TTimeUtil::ToMSecInt(TDateTime ATime) const
{
    return RoundToInt64(ToMSec(ATime));
}

double TTimeUtil::StrToSec(const QString &ATextTime) const
{
    TDateTime time = 0;
    // A text that cannot be read counts as 0, the default passed here.
    return ToSec(TDateTimeTypeHelper::FromTimeString(time, ATextTime, 0));
}

qint64 TTimeUtil::StrToSecInt(const QString &ATextTime) const
{
    TDateTime time = 0;
    return ToSecInt(TDateTimeTypeHelper::FromTimeString(time, ATextTime, 0));
}

TDurationMs TTimeUtil::MsRound(TDurationMs ATimeMs, TTimeAccuracy Accuracy) const
{
    // Works in whole numbers so that large counts stay exact. Half a step goes to the even
    // multiple: at taDSec 250 gives 200 and 350 gives 400.
    const qint64 step = TTimeAccuracyHelper::StepMs(Accuracy);
    qint64 q = ATimeMs / step;
    const qint64 r = ATimeMs % step; // carries the sign of ATimeMs
    // Doubling the rest avoids halving an odd step. The rest is below 1000, so this cannot
    // overflow.
    const qint64 twice = 2 * (r < 0 ? -r : r);
    // Division cuts towards zero, so the correction goes away from it: -270 at taDSec has q = -2
    // and r = -70, becomes -3 and gives -300.
    if (twice > step || (twice == step && q % 2 != 0))
        q += r < 0 ? -1 : 1;
    // The product leaves the range only next to its ends (the missing-duration
    // marker among them): there the nearest representable value is kept.
    qint64 result = 0;
    if (__builtin_mul_overflow(q, step, &result))
        return q < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return result;
}

TDateTime TTimeUtil::RoundTime(TDateTime ATime, TTimeAccuracy Accuracy) const
{
    const double step = TTimeAccuracyHelper::StepDays(Accuracy);
    // The result is a multiple of the step only as far as a double can hold it, so compare such
    // times with SameSec or SameMSec, not with ==.
    return std::nearbyint(ATime / step) * step;
}

TDateTime TTimeUtil::RoundMin(TDateTime ATime) const
{
    // A day has 1440 minutes.
    return std::nearbyint(ATime * 1440) / 1440;
}

// The type of the second argument picks the overload: an int is a weekday, a TDateTime a time of
// day.
TDateTime TTimeUtil::NextTime(TDateTime ADateTime, int ADay) const
{
    const int weekday = DayOfTheWeek(ADateTime);
    if (weekday == ADay)
        return ADateTime;
    int days = ADay - weekday;
    // From Friday (5) to Tuesday (2) is 2 - 5 = -3, and 7 more gives 4 days on.
    if (days <= 0)
        days += 7;
    return ADateTime + days;
}

TDateTime TTimeUtil::NextTime(TDateTime ADateTime, TDateTime ATime) const
{
    const TDateTime r = std::trunc(ADateTime) + (ATime - std::trunc(ATime));
    // Strictly later, so a moment exactly at the time of day is returned itself. From 10.75 to
    // 0.25 the first try 10.25 has passed, and the result is 11.25.
    return ADateTime > r ? r + 1 : r;
}

bool TTimeUtil::SameDate(TDateTime ATime1, TDateTime ATime2) const
{
    // Cutting goes towards zero, so everything between -1 and 1 counts as day 0.
    return std::trunc(ATime1) == std::trunc(ATime2);
}

bool TTimeUtil::SameSec(TDateTime ATime1, TDateTime ATime2) const
{
    // Measures the distance, not the clock digits: 10:00:00.9 and 10:00:01.1 are the same here.
    return std::fabs(ATime1 - ATime2) < 1.0 / 86400;
}

bool TTimeUtil::SameMSec(TDateTime ATime1, TDateTime ATime2) const
{
    return std::fabs(ATime1 - ATime2) < 1.0 / MSecsPerDay;
}

// ---- Time texts

QString TTimeUtil::ToStr(TDateTime ATime, TTimeAccuracy Accuracy, bool UseHMS,
                         double AMinValue) const
{
    // The bound itself is excluded: with AMinValue 0, zero and negative times give an empty text.
    if (std::isnan(ATime) || std::isnan(AMinValue) || !(ATime > AMinValue))
        return {};
    // Beyond 100000 days the value is no time (the missing-duration marker is
    // one); the magnitude counts so that no value overflows the millisecond count.
    if (std::fabs(ATime) > 100000)
        return ToStr(0, Accuracy, false, NoMinTime).replace(u'0', u'-');
    // What is left lies within 100000 days, at most 8.64e12 ms.
    QString text;
    AppendTimeText(text, ATime, TTimeAccuracyHelper::Digits(Accuracy), UseHMS,
                   UserFormatSettingsRef());
    return text;
}

QString TTimeUtil::ToStrShow(TDateTime ATime, double AMinValue) const
{
    return ToStr(ATime, AccuracyShow, false, AMinValue);
}

QString TTimeUtil::ToStrShowHMS(TDateTime ATime, double AMinValue) const
{
    return ToStr(ATime, AccuracyShow, true, AMinValue);
}

QString TTimeUtil::ToStrSec(TDateTime ATime) const
{
    return ToStr(ATime, TTimeAccuracy::taSec);
}

QString TTimeUtil::ToStrDSec(TDateTime ATime) const
{
    return ToStr(ATime, TTimeAccuracy::taDSec);
}

QString TTimeUtil::ToStrMSec(TDateTime ATime) const
{
    return ToStr(ATime, TTimeAccuracy::taMSec);
}

QString TTimeUtil::ToStrHMS(TDateTime ATime) const
{
    return ToStr(ATime, TTimeAccuracy::taSec, true);
}

QString TTimeUtil::ToStrMinSec(TDateTime ATime) const
{
    // Counted in whole milliseconds, so that 75 minutes stay 75 and do not
    // become 74 through the binary fraction.
    const qint64 ms = RoundToInt64(std::fabs(ATime) * MSecsPerDay);
    // A value that rounds to 0 ms gets no minus.
    QString text = ATime < 0 && ms > 0 ? QStringLiteral("-") : QString();
    // Minutes run on past 59 and have no leading zero: 4505000 ms gives 75 minutes and 5 seconds,
    // "75:05".
    text += QString::number(ms / 60000);
    text += UserFormatSettingsRef().TimeSeparator;
    AppendTwoDigits(text, ms / 1000 % 60);
    return text;
}

QString TTimeUtil::ToStrDate(TDateTime ATime) const
{
    // Settings and serial come from one call, so the cached date text is filed under the settings
    // that made it.
    unsigned serial = 0;
    const TFormatSettings &format = UserFormatSettingsRef(&serial);
    return DateText(std::trunc(ATime), format, serial);
}

QString TTimeUtil::ToStrDateTime(TDateTime ATime, double AMinValue) const
{
    if (std::isnan(ATime) || !(ATime > AMinValue))
        return {};
    unsigned serial = 0;
    const TFormatSettings &format = UserFormatSettingsRef(&serial);
    const double days = std::trunc(ATime);
    // Up to day 0 the date is empty, and the text is the clock time alone, without a leading
    // blank.
    const QString date = DateText(days, format, serial);
    // Made in one piece: a list makes one for each of a year of rows.
    QString text;
    text.reserve(date.size() + 32);
    text += date;
    if (!text.isEmpty())
        text += u' ';
    // Less than a day from the date on: always a clock time, never the no-time dashes.
    AppendTimeText(text, ATime - days, TTimeAccuracyHelper::Digits(AccuracyShow), true, format);
    return text;
}

QString TTimeUtil::SecToStr(double ASeconds) const
{
    return ToStrMSec(SecToTime(ASeconds));
}

QString TTimeUtil::SecToStrShow(double ASeconds, double AMinValue) const
{
    // This bound is in seconds and must be tested before the conversion; the one of ToStr counts
    // days.
    if (std::isnan(ASeconds) || !(ASeconds > AMinValue))
        return {};
    return ToStr(SecToTime(ASeconds), AccuracyShow);
}

QString TTimeUtil::MSecToStr(TDurationMs AMSec, TTimeAccuracy Accuracy) const
{
    return ToStr(MSecToTime(AMSec), Accuracy);
}

QString TTimeUtil::MSecToStrSec(TDurationMs AMSec) const
{
    return MSecToStr(AMSec, TTimeAccuracy::taSec);
}

QString TTimeUtil::MSecToStrDSec(TDurationMs AMSec) const
{
    return MSecToStr(AMSec, TTimeAccuracy::taDSec);
}

QString TTimeUtil::MSecToStrMSec(TDurationMs AMSec) const
{
    return MSecToStr(AMSec, TTimeAccuracy::taMSec);
}

QString TTimeUtil::MSecToStrShow(TDurationMs AMSec) const
{
    return MSecToStr(AMSec, AccuracyShow);
}

QString TTimeUtil::SecToDateTimeStr(double ASec) const
{
    // 0 means no date here and would otherwise be written as a real day.
    if (ASec == 0)
        return {};
    return TDateTimeTypeHelper::ToDateTimeString(SecToTime(ASec));
}

QString TTimeUtil::MSecToDateTimeStr(TDurationMs AMSec) const
{
    if (AMSec == 0)
        return {};
    return TDateTimeTypeHelper::ToDateTimeString(MSecToTime(AMSec));
}

TTimeUtil &TimeUtil()
{
    // Built once even when several threads ask first. Its accuracies are plain fields without a
    // lock, so set them while no other thread makes texts.
    static TTimeUtil util;
    return util;
}
