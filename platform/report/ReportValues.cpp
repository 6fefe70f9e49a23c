/*
 * Turns the values of report expressions into numbers, date-times and display text, using the
 * format settings passed in and keeping no state between calls. FormatValue chooses a route by
 * display kind and ends in ToText when that route cannot be used. Numeric values pass through
 * ToNumber to FormatNumber, which applies either a "%" format or FormatFloat. FormatFloat picks a
 * section, parses it into a TPicture and lets FixedDigits or ScientificDigits write the digits,
 * adding sign, prefix and suffix last.
 */
#include "platform/report/ReportValues.h"

#include "core/Format_Functions.h"
#include "core/Type_Functions.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace ReportValues {

namespace {

bool IsNumberType(const QVariant &Value)
{
    switch (Value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

TDateTime DateOf(const QDate &Date)
{
    TDateTime result = 0;
    TryEncodeDate(Date.year(), Date.month(), Date.day(), result);
    return result;
}

TDateTime TimeOf(const QTime &Time)
{
    TDateTime result = 0;
    TryEncodeTime(Time.hour(), Time.minute(), Time.second(), Time.msec(), result);
    return result;
}

QString NumberText(double Value, const TFormatSettings &Settings)
{
    QString text = TDoubleTypeHelper::ToString(Value);
    text.replace(u',', Settings.DecimalSeparator);
    return text;
}

// ---------------------------------------------------------------------------
// Number pictures

struct TPicture
{
    // "#,##0.00" parses to IntZeros 1, IntDigits 4, DecZeros 2 and Thousands true. The zero counts
    // are minimum widths, DecHashes adds optional decimals, and IntDigits counts both marks before
    // the point, which only the scientific form needs.
    QString Prefix, Suffix;
    int IntZeros = 0, DecZeros = 0, DecHashes = 0, IntDigits = 0, ExpDigits = 0;
    bool Thousands = false, Scientific = false, ExpPlus = false;
};

bool IsDigitMark(QChar Ch)
{
    return Ch == u'0' || Ch == u'#' || Ch == u'.' || Ch == u',';
}

// Splits at ";" outside quotes.
QStringList Sections(const QString &Picture)
{
    // Starts with one empty section, so callers can take first() even for an empty picture.
    QStringList result{QString()};
    QChar quote;
    for (QChar ch : Picture) {
        // Only the same quote character closes a quotation. The quotes stay in the section because
        // ParsePicture has to read them again.
        if (!quote.isNull())
            quote = ch == quote ? QChar() : quote;
        else if (ch == u'\'' || ch == u'"')
            quote = ch;
        else if (ch == u';') {
            result << QString();
            continue;
        }
        result.last() += ch;
    }
    return result;
}

// Reads the exponent mark at Index ("E+00"); false when there is none.
bool ReadExponent(const QString &Section, qsizetype &Index, TPicture &Result)
{
    // Without a mark, Index and Result stay untouched, so the caller can treat the "E" as ordinary
    // text.
    const qsizetype i = Index;
    if (i + 1 >= Section.size() || Section.at(i).toUpper() != u'E' ||
        (Section.at(i + 1) != u'+' && Section.at(i + 1) != u'-'))
        return false;
    Result.Scientific = true;
    Result.ExpPlus = Section.at(i + 1) == u'+';
    Index = i + 2;
    while (Index < Section.size() && Section.at(Index) == u'0') {
        ++Result.ExpDigits;
        ++Index;
    }
    return true;
}

// Walks the section in three phases: prefix, number, suffix. The first unquoted digit mark starts
// the number, so a point or comma meant as prefix text has to be quoted. The first other unquoted
// character ends it, and later digit marks are then copied to the suffix.
TPicture ParsePicture(const QString &Section)
{
    TPicture result;
    bool inNumber = false, afterNumber = false, afterDot = false;
    QChar quote;
    for (qsizetype i = 0; i < Section.size(); ++i) {
        const QChar ch = Section.at(i);
        QString &literal = inNumber || afterNumber ? result.Suffix : result.Prefix;
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                literal += ch;
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (!afterNumber && IsDigitMark(ch)) {
            inNumber = true;
            afterDot = afterDot || ch == u'.';
            // A comma asks for grouping wherever it stands before the point; its position among
            // the digits does not matter.
            result.Thousands = result.Thousands || (ch == u',' && !afterDot);
            if (ch == u'0')
                ++(afterDot ? result.DecZeros : result.IntZeros);
            if (ch == u'#' && afterDot)
                ++result.DecHashes;
            if (ch != u'.' && ch != u',' && !afterDot)
                ++result.IntDigits;
        } else if (inNumber && !afterNumber && ReadExponent(Section, i, result)) {
            // ReadExponent has moved i past the exponent; stepping back offsets the loop's own
            // increment, which would otherwise skip a character.
            --i;
            afterNumber = true;
        } else {
            afterNumber = afterNumber || inNumber;
            (inNumber || afterNumber ? result.Suffix : result.Prefix) += ch;
        }
    }
    return result;
}

QString GroupThousands(const QString &Digits, QChar Separator)
{
    if (Separator.isNull())
        return Digits;
    QString result;
    for (qsizetype i = 0; i < Digits.size(); ++i) {
        // A separator goes in wherever the count of remaining digits is a multiple of three:
        // 1234567 breaks at i = 1 and i = 4, giving 1,234,567.
        if (i > 0 && (Digits.size() - i) % 3 == 0)
            result += Separator;
        result += Digits.at(i);
    }
    return result;
}

// The digits of a non-negative value in fixed form.
QString FixedDigits(double Value, const TPicture &Picture, const TFormatSettings &Settings)
{
    // Halves round away from zero, as the pictures' users expect of money.
    const int decimals = Picture.DecZeros + Picture.DecHashes;
    const double scale = std::pow(10.0, decimals);
    // With two decimals 0.125 becomes 12.5, then 13, then 0.13. From 1e15 on, the scaled value
    // nears the limit of a double's whole-number precision, so the value is left unrounded here.
    const double rounded =
        std::abs(Value * scale) < 1e15 ? std::round(Value * scale) / scale : Value;
    const QString fixed = QString::number(rounded, 'f', decimals);
    const qsizetype dot = fixed.indexOf(u'.');
    QString whole = dot < 0 ? fixed : fixed.left(dot);
    QString fraction = dot < 0 ? QString() : fixed.mid(dot + 1);
    // Drops only the zeros that "#" marks made optional: 1.5 in "0.0##" goes from "500" to "5",
    // while "0.00" keeps both decimals.
    while (fraction.size() > Picture.DecZeros && fraction.endsWith(u'0'))
        fraction.chop(1);
    // Without a "0" before the point, a zero whole part disappears: 0.5 in "#.##" shows as ".5".
    if (whole == u"0" && Picture.IntZeros == 0)
        whole.clear();
    // Padding comes before grouping so that the added zeros are grouped too: 7 in "0,000" gives
    // "0,007".
    whole = whole.rightJustified(Picture.IntZeros, u'0');
    if (Picture.Thousands)
        whole = GroupThousands(whole, Settings.ThousandSeparator);
    return fraction.isEmpty() ? whole : whole + Settings.DecimalSeparator + fraction;
}

QString ScientificDigits(double Value, const TPicture &Picture, const TFormatSettings &Settings)
{
    const int intDigits = std::max(1, Picture.IntDigits);
    const int decimals = Picture.DecZeros + Picture.DecHashes;
    // Chosen so that the mantissa has intDigits digits before the point: 12345 in "00.0E+0" gets
    // exponent 4 - 1 = 3 and mantissa 12.345, shown as "12.3E+3". Zero is handled apart because
    // its logarithm is not finite.
    int exponent = Value == 0 ? 0 : int(std::floor(std::log10(Value))) - (intDigits - 1);
    double mantissa = Value / std::pow(10.0, exponent);
    // Rounding may carry into one more digit: 9.99 with one decimal is 1.0E+1.
    const double scale = std::pow(10.0, decimals);
    if (std::round(mantissa * scale) / scale >= std::pow(10.0, intDigits)) {
        ++exponent;
        mantissa /= 10;
    }
    // The mantissa is never grouped, and it keeps at least one whole digit so that zero does not
    // come out blank before the "E".
    TPicture fixed = Picture;
    fixed.Thousands = false;
    fixed.IntZeros = std::max(1, Picture.IntZeros);
    QString result = FixedDigits(mantissa, fixed, Settings) + u'E';
    if (exponent < 0)
        result += u'-';
    else if (Picture.ExpPlus)
        result += u'+';
    return result + QString::number(std::abs(exponent)).rightJustified(Picture.ExpDigits, u'0');
}

} // namespace

bool IsInteger(const QVariant &Value)
{
    // Defined by exclusion: a type added to IsNumberType counts as an integer unless it is ruled
    // out here as well.
    return IsNumberType(Value) && Value.typeId() != QMetaType::Double &&
           Value.typeId() != QMetaType::Float;
}

bool ToNumber(const QVariant &Value, double &Result, const TFormatSettings &Settings)
{
    if (IsNumberType(Value)) {
        Result = Value.toDouble();
        return true;
    }
    if (Value.typeId() != QMetaType::QString)
        return false;
    QString text = Value.toString().trimmed();
    // Only the decimal separator is translated. With a comma as decimal separator "1,5" reads as
    // 1.5, but "1.234,5" becomes "1.234.5" and fails, so grouped text is not accepted.
    text.replace(Settings.DecimalSeparator, u'.');
    bool ok = false;
    Result = text.toDouble(&ok);
    return ok && std::isfinite(Result);
}

bool ToDateTime(const QVariant &Value, TDateTime &Result)
{
    switch (Value.typeId()) {
    case QMetaType::QDate:
        Result = DateOf(Value.toDate());
        return true;
    case QMetaType::QTime:
        Result = TimeOf(Value.toTime());
        return true;
    case QMetaType::QDateTime: {
        const QDateTime dateTime = Value.toDateTime();
        Result = DateOf(dateTime.date()) + TimeOf(dateTime.time());
        return true;
    }
    default:
        // Text is refused here; FormatValue tries to parse it as a date-time afterwards.
        if (!IsNumberType(Value))
            return false;
        Result = Value.toDouble();
        return true;
    }
}

QString ToText(const QVariant &Value, const TFormatSettings &Settings)
{
    TDateTime dateTime = 0;
    switch (Value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QString();
    case QMetaType::Bool:
        return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(Value.toDouble(), Settings);
    case QMetaType::QDate:
        ToDateTime(Value, dateTime);
        return FormatDateTime(Settings.ShortDateFormat, dateTime, Settings);
    case QMetaType::QTime:
        ToDateTime(Value, dateTime);
        return FormatDateTime(Settings.LongTimeFormat, dateTime, Settings);
    case QMetaType::QDateTime: {
        ToDateTime(Value, dateTime);
        // A date-time at exactly midnight is shown as a plain date, without its time.
        const bool midnight = Value.toDateTime().time() == QTime(0, 0);
        return FormatDateTime(midnight ? Settings.ShortDateFormat
                                       : Settings.ShortDateFormat + u' ' + Settings.LongTimeFormat,
                              dateTime, Settings);
    }
    default:
        return Value.toString();
    }
}

QString FormatFloat(const QString &Picture, double Value, const TFormatSettings &Settings)
{
    // Infinities and NaN must leave early, as the exponent computed for them could not be
    // converted to int.
    if (!std::isfinite(Value))
        return NumberText(Value, Settings);
    const QStringList sections = Sections(Picture);
    QString section = sections.first();
    bool sign = Value < 0;
    if (Value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        // The negative section supplies its own marking, so no minus is added: -2.5 in
        // "0.00;(0.00)" gives "(2.50)". The choice rests on the value before rounding.
        section = sections.at(1);
        sign = false;
    } else if (Value == 0 && sections.size() > 2 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
    }
    if (section.isEmpty())
        return NumberText(Value, Settings);
    const TPicture picture = ParsePicture(section);
    // The digit writers expect a non-negative value; the sign is put back at the end.
    const double magnitude = std::abs(Value);
    const QString digits = picture.Scientific ? ScientificDigits(magnitude, picture, Settings)
                                              : FixedDigits(magnitude, picture, Settings);
    // A value that rounds to zero shows no sign.
    const bool allZero = std::all_of(digits.begin(), digits.end(),
                                     [](QChar ch) { return !ch.isDigit() || ch == u'0'; });
    // The minus precedes the prefix, so -5 in "$0" gives "-$5". In "0.00", -0.004 yields only
    // zeros and loses its sign.
    return (sign && !allZero ? QStringLiteral("-") : QString()) + picture.Prefix + digits +
           picture.Suffix;
}

namespace {

// The layout's separators in place of the user's.
TFormatSettings WithSeparators(const TFormatSettings &Settings, const TfrxDisplayFormat &Format)
{
    TFormatSettings result = Settings;
    if (!Format.DecimalSeparator.isEmpty())
        result.DecimalSeparator = Format.DecimalSeparator.at(0);
    // Unlike the decimal separator, which takes the first character of a longer text, this one
    // applies only when it is exactly one character.
    if (Format.ThousandSeparator.size() == 1)
        result.ThousandSeparator = Format.ThousandSeparator.at(0);
    return result;
}

// "%" formats follow the user's separators; the layout's take their place.
QString MapSeparators(const QString &Text, const TFormatSettings &From, const TFormatSettings &To)
{
    QString result = Text;
    // Each character is mapped once, so swapping works: "1,234.50" becomes "1.234,50". Two
    // replacements over the whole text would merge both separators into one.
    for (QChar &ch : result)
        if (ch == From.DecimalSeparator)
            ch = To.DecimalSeparator;
        else if (!From.ThousandSeparator.isNull() && ch == From.ThousandSeparator)
            ch = To.ThousandSeparator.isNull() ? QChar(u' ') : To.ThousandSeparator;
    return result;
}

// The conversion letter of a "%" format, lower case.
QChar FormatType(const QString &Format)
{
    const qsizetype percent = Format.indexOf(u'%');
    for (qsizetype i = percent + 1; percent >= 0 && i < Format.size(); ++i)
        if (Format.at(i).isLetter())
            return Format.at(i).toLower();
    return QChar();
}

QString FormatNumber(double Number, const TfrxDisplayFormat &Format,
                     const TFormatSettings &Settings)
{
    const TFormatSettings layout = WithSeparators(Settings, Format);
    if (!Format.FormatStr.contains(u'%'))
        return FormatFloat(Format.FormatStr, Number, layout);
    const QChar type = FormatType(Format.FormatStr);
    const bool integral = type == u'd' || type == u'u' || type == u'x';
    // Keeps llround within the range of qint64. The negated comparison also catches NaN, which
    // fails every ordering test.
    if (integral && !(std::abs(Number) < 9.2e18))
        return NumberText(Number, layout);
    // Integer conversions get an integer argument, with halves rounded away from zero: 2.5 is
    // passed as 3.
    const QVariant argument = integral ? QVariant(qint64(std::llround(Number))) : QVariant(Number);
    return MapSeparators(::Format(Format.FormatStr, {argument}), Settings, layout);
}

} // namespace

QString FormatValue(const QVariant &Value, const TfrxDisplayFormat &Format,
                    const TFormatSettings &Settings)
{
    if (!Value.isValid() || Value.isNull())
        return QString();
    double number = 0;
    switch (Format.Kind) {
    case TfrxFormatKind::fkNumeric:
        // Text is read with the user's separators; the layout's affect only the output.
        if (!Format.FormatStr.isEmpty() && ToNumber(Value, number, Settings))
            return FormatNumber(number, Format, Settings);
        break;
    case TfrxFormatKind::fkDateTime:
        // Typed values and plain numbers are tried first, and only what ToDateTime refuses is
        // parsed as text. Both calls write into a double, so TDateTime has to remain the same
        // type.
        if (!Format.FormatStr.isEmpty() &&
            (ToDateTime(Value, number) || TryStrToDateTime(Value.toString(), number, Settings)))
            return FormatDateTime(Format.FormatStr, number, Settings);
        break;
    case TfrxFormatKind::fkBoolean: {
        const QStringList names = Format.FormatStr.split(u',');
        // Without two names the value falls through to ToText, which shows a Boolean as "True" or
        // "False".
        if (names.size() < 2)
            break;
        bool truth = false;
        if (Value.typeId() == QMetaType::Bool)
            truth = Value.toBool();
        else if (ToNumber(Value, number, Settings))
            truth = number != 0;
        else
            truth = Value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        return names.at(truth ? 1 : 0);
    }
    case TfrxFormatKind::fkText:
        break;
    }
    return ToText(Value, Settings);
}

} // namespace ReportValues
