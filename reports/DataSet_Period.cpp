/*
 * Answers six field names from two stored date-times. One table drives both the field list and the
 * lookup, so a new row serves both. SetPeriod must run before the fields are read, or both ends
 * are still 0.
 */
#include "reports/DataSet_Period.h"

#include "media/Period.h"

#include <array>
#include <cmath>

namespace {

// One millisecond as a fraction of a day, the unit of TDateTime.
constexpr double OneMSec = 1.0 / 86400000.0;

enum class TPeriodPart
{
    ppDateTime,
    ppDate,
    ppTime
};

struct TPeriodField
{
    const char *Name;
    bool Stop;
    TPeriodPart Part;
};

constexpr std::array<TPeriodField, 6> PeriodFields{{
    {"StartDateTime", false, TPeriodPart::ppDateTime},
    {"StopDateTime", true, TPeriodPart::ppDateTime},
    {"StartDate", false, TPeriodPart::ppDate},
    {"StopDate", true, TPeriodPart::ppDate},
    {"StartTime", false, TPeriodPart::ppTime},
    {"StopTime", true, TPeriodPart::ppTime},
}};

TDateTime PartOf(TDateTime Value, TPeriodPart Part)
{
    switch (Part) {
    case TPeriodPart::ppDate:
        return std::trunc(Value);
    case TPeriodPart::ppTime:
        // The fraction is the time of day: 45000.75 splits into day 45000 and 0.75, which is
        // 18:00.
        return Value - std::trunc(Value);
    case TPeriodPart::ppDateTime:
        break;
    }
    return Value;
}

} // namespace

void TPeriodDataSet::InitFields()
{
    TBasicDataSet::InitFields();
    for (const TPeriodField &Field : PeriodFields)
        Fields << QString::fromLatin1(Field.Name);
}

void TPeriodDataSet::SetPeriod(const TPeriod &Value)
{
    FStartDateTime = Value.PeriodStart();
    // Adding a whole day less a millisecond keeps the end inside the last day: a stop of 45000
    // gives about 45000.99999999, so StopDate is still 45000 and StopTime is 23:59:59.999.
    FStopDateTime = Value.PeriodStop() + 1 - OneMSec;
}

bool TPeriodDataSet::GetReportValue(const QString &VarName, QVariant &Value)
{
    for (const TPeriodField &Field : PeriodFields)
        if (VarName.compare(QLatin1String(Field.Name), Qt::CaseInsensitive) == 0) {
            Value = PartOf(Field.Stop ? FStopDateTime : FStartDateTime, Field.Part);
            return true;
        }
    return TBasicDataSet::GetReportValue(VarName, Value);
}
