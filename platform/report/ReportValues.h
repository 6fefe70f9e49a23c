#pragma once
// Values of report expressions: how they turn into numbers, date-times and the
// texts a report shows, and the two formatting functions that layouts call.
// Texts follow the format settings handed in (the user's, for one preparation).
#include "core/FormatSettings.h"

#include <QString>
#include <QVariant>

// How a memo shows the values of its expressions.
enum class TfrxFormatKind
{
    fkText,
    fkNumeric,
    fkDateTime,
    fkBoolean
};

struct TfrxDisplayFormat
{
    TfrxFormatKind Kind = TfrxFormatKind::fkText;
    // fkNumeric: a format such as "%2.2n" or a picture such as "#,##0.00";
    // fkDateTime: a date-time picture; fkBoolean: "no,yes".
    QString FormatStr;
    // Empty: the user's.
    QString DecimalSeparator;
    QString ThousandSeparator;
};

namespace ReportValues {

// A number type (integers, floating point, Booleans excluded) or a text that
// reads as a number with "." or the settings' decimal separator.
bool ToNumber(const QVariant &Value, double &Result, const TFormatSettings &Settings);
// Integer types only.
bool IsInteger(const QVariant &Value);
// QDate, QTime and QDateTime as local date-times, numbers as they are.
bool ToDateTime(const QVariant &Value, TDateTime &Result);

// The text a memo shows: nothing for an empty value, "True"/"False",
// integers in decimal, other numbers with up to 15 significant digits and the
// settings' decimal separator, dates in the short date format, times in the
// long time format.
QString ToText(const QVariant &Value, const TFormatSettings &Settings);

// A number in a picture of "0" (digit), "#" (optional digit), "." (decimal
// separator), "," (thousand separators) and "E+"/"E-" (exponent), with up to
// three sections for positive, negative and zero values separated by ";";
// other characters and quoted texts before and after the digits are copied.
// An empty picture gives the general form of ToText.
QString FormatFloat(const QString &Picture, double Value, const TFormatSettings &Settings);

// The text of a value in a memo's display format: fkNumeric through a
// "%" format ("%2.2n", "%g", "%d") or a FormatFloat picture, fkDateTime
// through a FormatDateTime picture, fkBoolean as the first or second of
// "no,yes". A value the format does not fit, or an empty value, keeps its
// plain text (a wrong "%" format raises EConvertError).
QString FormatValue(const QVariant &Value, const TfrxDisplayFormat &Format,
                    const TFormatSettings &Settings);

} // namespace ReportValues
