#pragma once
// A report period: a range of whole days either relative to today (this day,
// week, month or year, shifted by a number of such units and spanning a
// number of them) or from a fixed start date, optionally clamped by an
// earliest first day and a latest last day.
#include "core/FormatSettings.h"

#include <QString>

#include <cstdint>
#include <functional>

// The ordinals are stored with report settings: never reorder.
enum class TPeriodType : std::uint8_t
{
    ptToday,
    ptWeek,
    ptMonth,
    ptYear,
    ptDate
};

// The language text of the type's caption key; empty outside the enumeration.
QString GetPeriodTypeCaption(TPeriodType PeriodType);

// Today's local calendar date (no time of day), as every relative period and
// every playlist's real start see it. One clock answers it for the whole
// process, so that tests can fix the day; safe on any thread.
TDateTime PeriodToday();
// Replaces the clock; an empty function brings back the system clock.
void SetPeriodTodayClock(std::function<TDateTime()> Clock);

struct TPeriod
{
    // Latest allowed last day; 0: none.
    TDateTime FMaxStopDate = 0;
    // Earliest allowed first day; 0: none.
    TDateTime FMinStartDate = 0;
    TPeriodType FPeriodType = TPeriodType::ptToday;
    // Number of units, at least 1.
    int FSize = 1;
    // Offset of the first unit from the current one (negative: the past);
    // ignored for ptDate.
    int FStart = 0;
    // First day of a ptDate period; 0: today.
    TDateTime FStartDate = 0;

    // A cleared period: today only.
    TPeriod() = default;
    // A size below 1 is taken as 1.
    TPeriod(TPeriodType AType, TDateTime AStartDate, int AStartInc, int ASize);

    void Clear() { *this = TPeriod(); }

    // The first and the last day of the range (whole days).
    TDateTime PeriodStart() const;
    TDateTime PeriodStop() const;
    // Whether the day of ADate (its time of day ignored) lies in the range.
    bool ContainsDate(TDateTime ADate) const;
    // Whether the range moves with today: every type but ptDate.
    bool IsDynamicPeriod() const { return FPeriodType != TPeriodType::ptDate; }
    // The dates of the range in the user's short date format ("a ... b"), or
    // for a relative period without ShowDates its description in units
    // ("Week - 1 ... Week + 2").
    QString Caption(bool ShowDates) const;

private:
    // The unit offset of the first unit: FStart, or 0 for ptDate.
    qint64 StartOffset() const;
    // The first day of the unit at offset AOffset from the current one.
    TDateTime UnitDate(qint64 AOffset) const;
};
