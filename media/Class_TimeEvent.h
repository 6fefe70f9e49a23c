#pragma once
// When a playlist starts or stops: on one calendar date, on one weekday of
// every week or on every day, at a time of day or at no fixed time. The ID
// sums the event up, so playlists are compared and sorted by it.
#include "core/Type_Functions.h"

#include <QString>
#include <QStringList>

class TTimeEvent
{
public:
    TTimeEvent() { UpdateID(); }

    // Whole days of a dated event, 0 for a weekly or daily one.
    TDateTime Date() const { return FDate; }
    // The stored weekday: dtEvery for an every-day event.
    TDayType Day() const { return FDay; }
    // The time of day; negative for no fixed time.
    TDateTime Time() const { return FTime; }
    const QString &ID() const { return FID; }

    void Clear();
    TDateTime GetDateTime() const { return FDate + FTime; }
    TDayType GetDay() const;
    bool IsDated() const { return FDate > 0; }
    bool IsAnyTime() const { return FTime < 0; }
    bool IsEveryDay() const { return FDate == 0 && FDay == TDayType::dtEvery; }
    bool IsOpen() const { return IsAnyTime() || IsEveryDay(); }

    void SetDate(TDateTime Value);
    // A positive value keeps its time of day rounded to the second; zero or a
    // negative value (no fixed time) is kept as it is.
    void SetTime(TDateTime Value);
    void SetDateTime(TDateTime Value);
    // The weekday of an undated event; dtEvery keeps its meaning.
    void SetDay(TDayType Value);
    // Moves the event by T, across midnight onto the next date or weekday.
    void AddTime(TDateTime T);

    // "AnyTime" translated for no fixed time, else the time in the user's locale.
    QString TimeCaption() const;
    // One stored line: true when Key (after Prefix) is the event's own.
    bool Read(const QString &Prefix, const QString &Key, const QString &Value);
    // The time line, then the weekday line of an undated event or the date line.
    void Write(QStringList &Lines, const QString &Prefix) const;
    void UpdateID();

    friend bool operator==(const TTimeEvent &A, const TTimeEvent &B)
    {
        return A.FDate == B.FDate && A.FDay == B.FDay && A.FTime == B.FTime;
    }

private:
    TDateTime FDate = 0;
    TDayType FDay = TDayType::dtEvery;
    TDateTime FTime = 0;
    QString FID;
};
