/*
 * Computes the first and last day of a report period from today's date and a count of units.
 * UnitDate turns an offset into the first day of a day, week, month or year; PeriodStart and
 * PeriodStop call it for the two ends and then apply their own limit. Days are plain numbers,
 * converted to QDate and back where the calendar matters. No result is kept: each call asks
 * PeriodToday again, so a relative range moves on at midnight.
 */
#include "media/Period.h"

#include "core/Hooks.h"
#include "core/Sys_Functions.h"
#include "core/Time_Functions.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace {

constexpr qint64 MSecsPerDay = 86400000;

// In ordinal order.
constexpr std::array<const char *, 5> PeriodCaptionKeys{
    "Period_Today", "Period_Week", "Period_Month", "Period_Year", "Period_Date"};

struct TTodayClock
{
    std::mutex Lock;
    std::function<TDateTime()> Clock;
};

TTodayClock &TodayClock()
{
    static TTodayClock Instance;
    return Instance;
}

QDate Epoch()
{
    // Day 0 of TDateTime; 45292, for example, is 1 January 2024.
    return QDate(1899, 12, 30);
}

QDate ToQDate(TDateTime ADay)
{
    return Epoch().addDays(static_cast<qint64>(ADay));
}

TDateTime FromQDate(const QDate &ADate)
{
    return static_cast<TDateTime>(Epoch().daysTo(ADate));
}

// Start and size near the limits of their type would step the calendar's
// year number past its own limits; such periods are far outside any calendar
// anyway, so the steps stop at 100,000 years either way.
constexpr qint64 MaxYearSteps = 100000;

int ClampSteps(qint64 Steps, qint64 StepsPerYear)
{
    // Months get a limit of 1,200,000 steps and years 100,000, so the cast to int cannot overflow.
    const qint64 Limit = MaxYearSteps * StepsPerYear;
    return static_cast<int>(std::clamp(Steps, -Limit, Limit));
}

TDateTime DateOf(TDateTime Value)
{
    // Truncation goes toward zero: 45292.75 gives 45292 and -1.25 gives -1.
    return std::trunc(Value);
}

} // namespace

QString GetPeriodTypeCaption(TPeriodType PeriodType)
{
    const auto Ordinal = static_cast<std::size_t>(PeriodType);
    return Ordinal < PeriodCaptionKeys.size()
               ? Hooks::GetVar(QLatin1String(PeriodCaptionKeys[Ordinal]))
               : QString();
}

TDateTime PeriodToday()
{
    TTodayClock &Today = TodayClock();
    std::function<TDateTime()> Clock;
    {
        // The function is copied under the lock but called after its release, so a clock that
        // itself calls PeriodToday or SetPeriodTodayClock does not deadlock.
        const std::lock_guard Guard(Today.Lock);
        Clock = Today.Clock;
    }
    if (Clock)
        return DateOf(Clock());
    return static_cast<TDateTime>(TSysUtil::GetTimeMSec() / MSecsPerDay);
}

void SetPeriodTodayClock(std::function<TDateTime()> Clock)
{
    TTodayClock &Today = TodayClock();
    const std::lock_guard Guard(Today.Lock);
    Today.Clock = std::move(Clock);
}

TPeriod::TPeriod(TPeriodType AType, TDateTime AStartDate, int AStartInc, int ASize)
    : FPeriodType(AType), FSize(std::max(ASize, 1)), FStart(AStartInc), FStartDate(AStartDate)
{}

qint64 TPeriod::StartOffset() const
{
    return FPeriodType == TPeriodType::ptDate ? 0 : FStart;
}

TDateTime TPeriod::UnitDate(qint64 AOffset) const
{
    // Read once, so that Today and Day agree even when midnight passes during the call.
    const TDateTime Today = PeriodToday();
    const QDate Day = ToQDate(Today);
    switch (FPeriodType) {
    case TPeriodType::ptToday:
        return Today + static_cast<TDateTime>(AOffset);
    case TPeriodType::ptWeek:
        // Weeks begin on Monday, which dayOfWeek numbers 1. On Wednesday 45294 this gives 45294 -
        // 3 + 1 = 45292, the Monday; offset -1 gives 45285.
        return Today - Day.dayOfWeek() + 1 + 7 * static_cast<TDateTime>(AOffset);
    case TPeriodType::ptMonth:
        // Stepping from the first of the month avoids the shortening that addMonths applies to a
        // day such as the 31st.
        return FromQDate(QDate(Day.year(), Day.month(), 1).addMonths(ClampSteps(AOffset, 12)));
    case TPeriodType::ptYear:
        return FromQDate(QDate(Day.year(), 1, 1).addYears(ClampSteps(AOffset, 1)));
    case TPeriodType::ptDate:
        return (FStartDate == 0 ? Today : DateOf(FStartDate)) + static_cast<TDateTime>(AOffset);
    }
    return Today;
}

TDateTime TPeriod::PeriodStart() const
{
    const TDateTime Start = UnitDate(StartOffset());
    const TDateTime MinStart = DateOf(FMinStartDate);
    return MinStart != 0 && MinStart >= Start ? MinStart : Start;
}

TDateTime TPeriod::PeriodStop() const
{
    // FSize is a public field and may have been set below 1 after construction. The 64-bit type
    // keeps offset plus size from overflowing.
    const qint64 Size = std::max(FSize, 1);
    // Month lengths vary, so the end is found from the next unit: two months from January 2024
    // give 1 March, 45352, less 1, which is 29 February. Single days need no such step: offset -6
    // with size 7 ends at offset 0, today.
    const bool WholeUnits = FPeriodType == TPeriodType::ptWeek ||
                            FPeriodType == TPeriodType::ptMonth ||
                            FPeriodType == TPeriodType::ptYear;
    // A week, month or year ends the day before the next one begins.
    const TDateTime Stop =
        WholeUnits ? UnitDate(StartOffset() + Size) - 1 : UnitDate(StartOffset() + Size - 1);
    const TDateTime MaxStop = DateOf(FMaxStopDate);
    return MaxStop != 0 && MaxStop <= Stop ? MaxStop : Stop;
}

bool TPeriod::ContainsDate(TDateTime ADate) const
{
    const TDateTime Day = DateOf(ADate);
    // Both ends count as inside. The two limits are applied independently, so they can leave the
    // start after the stop; the range is then empty and no date matches.
    return PeriodStart() <= Day && Day <= PeriodStop();
}

QString TPeriod::Caption(bool ShowDates) const
{
    if (ShowDates || FPeriodType == TPeriodType::ptDate) {
        const TDateTime Start = PeriodStart();
        const TDateTime Stop = PeriodStop();
        QString Text = TimeUtil().ToStrDate(Start);
        if (Stop != Start)
            Text += QStringLiteral(" ... ") + TimeUtil().ToStrDate(Stop);
        return Text;
    }
    const QString TypeCaption = GetPeriodTypeCaption(FPeriodType);
    QString Text = TypeCaption;
    const qint64 Offset = StartOffset();
    // The sign is written as text, so the number is made positive; in 64 bits even the smallest
    // int can be negated.
    if (Offset != 0)
        Text += (Offset > 0 ? QStringLiteral(" + ") : QStringLiteral(" - ")) +
                QString::number(Offset > 0 ? Offset : -Offset);
    // The second number is the size, not the last unit's offset: offset -1 with size 2 reads "- 1
    // ... + 2" although the range ends with the current unit.
    if (FSize > 1)
        Text +=
            QStringLiteral(" ... ") + TypeCaption + QStringLiteral(" + ") + QString::number(FSize);
    return Text;
}
