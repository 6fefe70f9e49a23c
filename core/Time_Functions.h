#pragma once
// Time arithmetic, rounding to an accuracy and every time text the user sees
// (durations, list positions, play times and their totals). Stored time texts
// use the fixed storage format instead.
#include "core/Type_Functions.h"

#include <limits>

// How many fraction-of-a-second digits a time text shows.
enum class TTimeAccuracy
{
    taSec,
    taDSec,
    taSSec,
    taMSec
};

// Passed as AMinValue: every number is above it, so only NaN gives an empty text.
inline constexpr double NoMinTime = std::numeric_limits<double>::lowest();

namespace TTimeAccuracyHelper {
// The stored name ("1.0", "0.1", "0.01", "0.001"); raises for a value outside the four.
QString ToString(const TTimeAccuracy &Self);
// A stored name (ASCII case ignored) or an ordinal 1..3; anything else gives taSec.
TTimeAccuracy FromString(TTimeAccuracy &Self, const QString &Text);
int Digits(const TTimeAccuracy &Self);
double StepSec(const TTimeAccuracy &Self);
qint64 StepMs(const TTimeAccuracy &Self);
double StepDays(const TTimeAccuracy &Self);
// The sample text shown for the accuracy in a choice list ("00:00,0" ...).
QString EditMask(const TTimeAccuracy &Self);
} // namespace TTimeAccuracyHelper

class TTimeUtil
{
public:
    TTimeAccuracy AccuracyEdit = TTimeAccuracy::taDSec;
    TTimeAccuracy AccuracyShow = TTimeAccuracy::taSec;

    // Arithmetic and conversion.
    TDateTime AddTime24(TDateTime Time1, TDateTime Time2) const;
    int GetHour(TDateTime ATime) const;
    int GetMinute(TDateTime ATime) const;
    int GetSecond(TDateTime ATime) const;
    int GetMSecond(TDateTime ATime) const;
    bool IsNewHour(TDateTime ATime, bool UseMSec) const;
    int ToYear(TDateTime ATime) const;
    TDateTime SecToTime(double ASeconds) const { return ASeconds / 86400; }
    // 0 for a count that is not positive.
    TDateTime MSecToTime(TDurationMs AMSec) const;
    double ToSec(TDateTime ATime) const { return ATime * 86400; }
    qint64 ToSecInt(TDateTime ATime) const;
    double ToMSec(TDateTime ATime) const { return ATime * 86400000; }
    TDurationMs ToMSecInt(TDateTime ATime) const;
    double StrToSec(const QString &ATextTime) const;
    // Whole seconds.
    qint64 StrToSecInt(const QString &ATextTime) const;
    TDurationMs MsRound(TDurationMs ATimeMs, TTimeAccuracy Accuracy) const;
    TDateTime RoundTime(TDateTime ATime, TTimeAccuracy Accuracy) const;
    TDateTime RoundSec(TDateTime ATime) const { return RoundTime(ATime, TTimeAccuracy::taSec); }
    TDateTime RoundDSec(TDateTime ATime) const { return RoundTime(ATime, TTimeAccuracy::taDSec); }
    TDateTime RoundSSec(TDateTime ATime) const { return RoundTime(ATime, TTimeAccuracy::taSSec); }
    TDateTime RoundMSec(TDateTime ATime) const { return RoundTime(ATime, TTimeAccuracy::taMSec); }
    TDateTime RoundMin(TDateTime ATime) const;
    // The first day on or after ADateTime that is the ISO weekday ADay (Monday 1
    // ... Sunday 7), at the same time of day.
    TDateTime NextTime(TDateTime ADateTime, int ADay) const;
    // The first moment at the time of day of ATime that is not before ADateTime.
    TDateTime NextTime(TDateTime ADateTime, TDateTime ATime) const;
    bool SameDate(TDateTime ATime1, TDateTime ATime2) const;
    bool SameSec(TDateTime ATime1, TDateTime ATime2) const;
    bool SameMSec(TDateTime ATime1, TDateTime ATime2) const;

    // Time texts in the user's locale.
    QString ToStr(TDateTime ATime, TTimeAccuracy Accuracy, bool UseHMS = false,
                  double AMinValue = NoMinTime) const;
    QString ToStrShow(TDateTime ATime, double AMinValue = NoMinTime) const;
    QString ToStrShowHMS(TDateTime ATime, double AMinValue = NoMinTime) const;
    QString ToStrSec(TDateTime ATime) const;
    QString ToStrDSec(TDateTime ATime) const;
    QString ToStrMSec(TDateTime ATime) const;
    QString ToStrHMS(TDateTime ATime) const;
    QString ToStrMinSec(TDateTime ATime) const;
    QString ToStrDate(TDateTime ATime) const;
    QString ToStrDateTime(TDateTime ATime, double AMinValue = NoMinTime) const;
    QString SecToStr(double ASeconds) const;
    QString SecToStrShow(double ASeconds, double AMinValue = NoMinTime) const;
    QString MSecToStr(TDurationMs AMSec, TTimeAccuracy Accuracy) const;
    QString MSecToStrSec(TDurationMs AMSec) const;
    QString MSecToStrDSec(TDurationMs AMSec) const;
    QString MSecToStrMSec(TDurationMs AMSec) const;
    QString MSecToStrShow(TDurationMs AMSec) const;
    // Stored texts ("dd.mm.yyyy hh:nn:ss"); empty for 0.
    QString SecToDateTimeStr(double ASec) const;
    QString MSecToDateTimeStr(TDurationMs AMSec) const;
};

// The process's one time utility.
TTimeUtil &TimeUtil();
