#pragma once
// What a report window does without its controls: the program's report
// functions that layouts call (their declarations, descriptions and
// answers) and amounts of money in words. The window itself is the widget
// half of this unit.
#include <QString>
#include <QVariant>

class TCommonDataSets;
class TfrxReport;

namespace ReportFunctions {

// Registers the ten functions in the program's category, each described by
// the language text of "ReportFunction." and its name.
void Register(TfrxReport &Report);

// The answer of the function MethodName (ignoring case) with its arguments
// by position; GetValue and GetListValue read DataSets. Known is false, and
// the answer empty, for a name that is none of them.
QVariant Call(const TCommonDataSets &DataSets, const QString &MethodName,
              const QVariantList &Params, bool &Known);

// The whole units of Money in words (capitalised when asked), the currency
// name when given, then the minor units as two digits and their name when
// there are any. Both parts come from Money rounded to two decimals.
QString MoneyToString(double Money, bool Capitalize, const QString &CurrencyName,
                      const QString &CurrencyDecName);

} // namespace ReportFunctions
