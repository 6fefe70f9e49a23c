/*
 * Gives report layouts ten functions they can call by name. One table holds each function's name,
 * its declaration and the code that answers it; Register hands the declarations to the report, and
 * Call later finds the row by name and runs it. Arguments arrive as a list of variants and are
 * read by position. Data set values come through TCommonDataSets, and money and times are turned
 * into text here.
 */
#include "reports/Form_Report_Base.h"

#include "core/Hooks.h"
#include "core/Text_Functions.h"
#include "core/Time_Functions.h"
#include "core/Type_Functions.h"
#include "media/Class_CommonSettings_Reports.h"
#include "media/Class_PlayType.h"
#include "platform/report/Report.h"
#include "reports/Class_ReportProp.h"
#include "reports/DataSet_Common.h"
#include "reports/Module_ReportData.h"

#include <array>
#include <cmath>

namespace ReportFunctions {

namespace {

QVariant Arg(const QVariantList &Params, int Index)
{
    // A missing argument becomes an empty variant, which reads as 0, false or empty text, so a
    // short argument list is no error.
    return Index < Params.size() ? Params.at(Index) : QVariant();
}

// An ordinal beyond the enumeration answers as no play type does: no
// caption, white.
QVariant PlayTypeOf(const QVariantList &Params, bool ForColor)
{
    const int Number = Arg(Params, 0).toInt();
    // The range is checked before the cast: -1 and PlayTypeCount both end as 255.
    const auto Type = static_cast<TPlayType>(Number >= 0 && Number < PlayTypeCount ? Number : 255);
    if (ForColor)
        return int(GetPlayTypeColor(Type, Arg(Params, 1).toBool()));
    return GetPlayTypeCaption(Type);
}

QVariant ListValue(const TCommonDataSets &DataSets, const QVariantList &Params, int RecNo)
{
    QVariant Value;
    // False covers an unknown data set, an unknown field and a record outside the data; the layout
    // gets an empty variant for each.
    if (!DataSets.GetReportValue(Arg(Params, 0).toString(), Arg(Params, 1).toString(), RecNo,
                                 Value))
        return QVariant();
    return Value;
}

QVariant Money(const QVariantList &Params)
{
    const TCommonSettingsReports *Settings = ReportPropHooks::Settings();
    // Without settings both names are empty and MoneyToString leaves them out, giving the amount
    // alone.
    return MoneyToString(Arg(Params, 0).toDouble(), Arg(Params, 1).toBool(),
                         Settings ? Settings->CurrencyName() : QString(),
                         Settings ? Settings->CurrencyDecName() : QString());
}

using TTimeText = QString (TTimeUtil::*)(TDateTime) const;

QVariant TimeText(const QVariantList &Params, TTimeText Text)
{
    // Text picks the TTimeUtil method, so the four time functions differ only in that pointer.
    return (TimeUtil().*Text)(Arg(Params, 0).toDouble());
}

// Name has to match the name inside Declaration: layouts call the declared one, and Call looks for
// Name. It also forms the key of the description text.
struct TFunction
{
    const char *Name;
    const char *Declaration;
    QVariant (*Answer)(const TCommonDataSets &DataSets, const QVariantList &Params);
};

// In the order of registration.
const std::array<TFunction, 10> Functions{{
    {"PlayTypeName", "function PlayTypeName(Number: Integer): String",
     [](const TCommonDataSets &, const QVariantList &P) { return PlayTypeOf(P, false); }},
    {"PlayTypeColor", "function PlayTypeColor(Number: Integer; Light: Boolean): TColor",
     [](const TCommonDataSets &, const QVariantList &P) { return PlayTypeOf(P, true); }},
    {"NumberToString", "function NumberToString(Number: Integer): String",
     [](const TCommonDataSets &, const QVariantList &P) -> QVariant {
         return TUText::NumberToText(Arg(P, 0).toLongLong(), true);
     }},
    {"GetListValue",
     "function GetListValue(DatasetName: String; Variable: String; RecNo: Integer): Variant",
     [](const TCommonDataSets &D, const QVariantList &P) {
         return ListValue(D, P, Arg(P, 2).toInt());
     }},
    {"GetValue", "function GetValue(DatasetName: String; Variable: String): Variant",
     [](const TCommonDataSets &D, const QVariantList &P) { return ListValue(D, P, -1); }},
    {"MoneyToString", "function MoneyToString(Money: Double; Capitalize: Boolean): String",
     [](const TCommonDataSets &, const QVariantList &P) { return Money(P); }},
    {"TimeToStringSec", "function TimeToStringSec(Time: TDateTime): String",
     [](const TCommonDataSets &, const QVariantList &P) {
         return TimeText(P, &TTimeUtil::ToStrSec);
     }},
    {"TimeToStringMSec", "function TimeToStringMSec(Time: TDateTime): String",
     [](const TCommonDataSets &, const QVariantList &P) {
         return TimeText(P, &TTimeUtil::ToStrMSec);
     }},
    {"TimeToStringHMS", "function TimeToStringHMS(Time: TDateTime): String",
     [](const TCommonDataSets &, const QVariantList &P) {
         return TimeText(P, &TTimeUtil::ToStrHMS);
     }},
    {"TimeToStringMinSec", "function TimeToStringMinSec(Time: TDateTime): String",
     [](const TCommonDataSets &, const QVariantList &P) {
         return TimeText(P, &TTimeUtil::ToStrMinSec);
     }},
}};

} // namespace

void Register(TfrxReport &Report)
{
    for (const TFunction &Function : Functions)
        Report.AddFunction(
            QString::fromLatin1(Function.Declaration), TReportData::FunctionCategory,
            Hooks::GetVar(QStringLiteral("ReportFunction.") + QLatin1String(Function.Name)));
}

// Known tells an unknown name from a known function with an empty answer, so the caller can try
// elsewhere.
QVariant Call(const TCommonDataSets &DataSets, const QString &MethodName,
              const QVariantList &Params, bool &Known)
{
    for (const TFunction &Function : Functions)
        if (MethodName.compare(QLatin1String(Function.Name), Qt::CaseInsensitive) == 0) {
            Known = true;
            return Function.Answer(DataSets, Params);
        }
    Known = false;
    return QVariant();
}

QString MoneyToString(double Money, bool Capitalize, const QString &CurrencyName,
                      const QString &CurrencyDecName)
{
    // Whole and minor units both come from the rounded value, so 1234.999
    // reads as 1235 and no minor units, never as 1234 with none.
    double Rounded = Money;
    TDoubleTypeHelper::RoundDigits(Rounded, 2);
    const double Whole = std::trunc(Rounded);
    // Rounding is needed because the difference is inexact: 12.34 - 12 is slightly under 0.34, and
    // cutting it off would give 33 instead of 34. The absolute value keeps a debt's minor units
    // positive.
    const auto Minor = qint64(std::llround(std::fabs(Rounded - Whole) * 100));
    QString Text = TUText::NumberToText(qint64(Whole), Capitalize);
    // The words of a number are those of its magnitude: a debt says so first.
    if (Rounded < 0) {
        // Replaces the text above. -5.30 gives the minus word, the words of 5 and later "30";
        // -0.50 has a whole part of 0, yet still says minus because Rounded is tested.
        Text = Hooks::GetVar(QStringLiteral("Number.Minus")) + u' ' +
               TUText::NumberToText(-qint64(Whole), false);
        // The number was worded without a capital, as it now stands second; the first letter of
        // the whole text gets it instead.
        if (Capitalize)
            Text = UserLocale().toUpper(Text.left(1)) + Text.mid(1);
    }
    if (!CurrencyName.isEmpty())
        Text += u' ' + CurrencyName;
    if (Minor > 0) {
        // Two digits with a leading zero, so 5 minor units read "05" and not as 50.
        Text += u' ' + QStringLiteral("%1").arg(Minor, 2, 10, QLatin1Char('0'));
        if (!CurrencyDecName.isEmpty())
            Text += u' ' + CurrencyDecName;
    }
    return Text;
}

} // namespace ReportFunctions
