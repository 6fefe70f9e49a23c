/*
 * Builds a text from a format and a list of variants in one pass from left to right. Format makes
 * a TFormatter for a single call; its Run copies plain text and leaves each "%" to Specifier,
 * which reads the numbers, lets Convert make the text and pads it to the width. The position in
 * the format and the index of the next argument are shared by these steps, so the order of reading
 * decides which argument a "*" or a value gets. A format that does not fit its arguments ends the
 * pass with EConvertError.
 */
#include "core/Format_Functions.h"

#include "core/FormatSettings.h"
#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Widths and precisions beyond this are taken as a broken format rather than
// as a request for megabytes of blanks.
constexpr int MaxFieldSize = 65536;
constexpr int DefaultFloatDigits = 15;
// The cap also keeps SignificantDigits within its 64-character buffer: 18 digits with a point and
// an exponent take at most 24 characters.
constexpr int MaxFloatDigits = 18;

// Positive and negative money patterns of the user's currency settings: "$"
// stands for the currency text, "1" for the number.
constexpr const char *PositiveMoney[] = {"$1", "1$", "$ 1", "1 $"};
// Indexed by NegCurrFormat. MoneyText takes the minus off the number first, so the sign or the
// brackets come from the pattern: 5.00 with "$" gives "($5.00)" at index 0 and "-$5.00" at index
// 1.
constexpr const char *NegativeMoney[] = {"($1)", "-$1",  "$-1",   "$1-",  "(1$)", "-1$",
                                         "1-$",  "1$-",  "-1 $",  "-$ 1", "1 $-", "$ 1-",
                                         "$ -1", "1- $", "($ 1)", "(1 $)"};

// An integer argument: its value and the bits of its size (32 or 64).
struct TIntegerArg
{
    bool Unsigned = false;
    qint64 Signed = 0;
    quint64 Bits = 0;
};

// Goes by the stored type, not by what could be converted: a text "12", a bool or a double is
// refused.
bool ReadInteger(const QVariant &v, TIntegerArg &arg)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
        arg.Signed = v.toInt();
        // The cast to 32 bits comes before the widening, so an int of -1 prints as FFFFFFFF under
        // "x" and not as sixteen F's.
        arg.Bits = static_cast<quint32>(arg.Signed);
        return true;
    case QMetaType::Long:
    case QMetaType::LongLong:
        arg.Signed = v.toLongLong();
        arg.Bits = static_cast<quint64>(arg.Signed);
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        arg.Unsigned = true;
        arg.Bits = v.toULongLong();
        return true;
    default:
        return false;
    }
}

bool ReadFloat(const QVariant &v, double &value)
{
    const int id = v.metaType().id();
    if (id != QMetaType::Double && id != QMetaType::Float)
        return false;
    value = v.toDouble();
    return true;
}

bool ReadText(const QVariant &v, QString &text)
{
    switch (v.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::Char16:
        text = v.toString();
        return true;
    case QMetaType::QByteArray:
        text = QString::fromUtf8(v.toByteArray());
        return true;
    default:
        return false;
    }
}

QString NonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString Digits(quint64 value, int base)
{
    return QString::number(value, base).toUpper();
}

// Pads but does not cut: 7 with precision 3 gives 007, and 1234 stays as it is. Precision -1,
// meaning none given, changes nothing.
QString ZeroPad(QString digits, int precision)
{
    if (digits.size() < precision)
        digits.prepend(QString(precision - digits.size(), u'0'));
    return digits;
}

// The value rounded to count significant digits: the digits and the decimal
// exponent of the first one.
void SignificantDigits(double value, int count, std::string &digits, int &exponent)
{
    char buf[64];
    // The precision of to_chars counts the digits after the point, one less than the significant
    // ones. 1234.5 with count 3 becomes "1.23e+03", hence digits "123" and exponent 3.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                 std::chars_format::scientific, count - 1);
    const std::string text(buf, r.ptr);
    const std::size_t e = text.find('e');
    digits = text.substr(0, 1) + (e > 2 ? text.substr(2, e - 2) : std::string());
    exponent = std::stoi(text.substr(e + 1));
}

QString Latin(const std::string &s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QString Scientific(double value, int precision, QChar separator)
{
    std::string digits;
    int exponent = 0;
    SignificantDigits(value, precision, digits, exponent);
    QString out = value < 0 ? QStringLiteral("-") : QString();
    out += QChar(u'0' + (digits[0] - '0'));
    if (digits.size() > 1)
        out += separator + Latin(digits.substr(1));
    out += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    return out + ZeroPad(QString::number(std::abs(exponent)), 3);
}

QString General(double value, int precision, QChar separator)
{
    // Zero must leave here: stripping its trailing zeros below would leave no digit at all.
    if (value == 0)
        return QStringLiteral("0");
    std::string digits;
    int exponent = 0;
    SignificantDigits(value, precision, digits, exponent);
    digits.erase(digits.find_last_not_of('0') + 1);
    QString out = value < 0 ? QStringLiteral("-") : QString();
    // Fixed notation serves exponents from -5 up to precision - 1. With precision 15, 0.00001
    // stays fixed and 0.000001 becomes "1E-6".
    if (exponent < -5 || exponent >= precision) {
        out += QChar(u'0' + (digits[0] - '0'));
        if (digits.size() > 1)
            out += separator + Latin(digits.substr(1));
        return out + u'E' + QString::number(exponent);
    }
    if (exponent < 0)
        return out + u'0' + separator + QString(-exponent - 1, u'0') + Latin(digits);
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    // Zeros stripped above are put back in the whole part: 1200 has the digits "12" and four whole
    // places.
    if (digits.size() <= whole)
        return out + Latin(digits) + QString(static_cast<qsizetype>(whole - digits.size()), u'0');
    return out + Latin(digits.substr(0, whole)) + separator + Latin(digits.substr(whole));
}

// A fixed text of FloatToFixedDigits with thousand separators in its whole part.
QString Grouped(QString fixed, QChar decimalSeparator, QChar thousandSeparator)
{
    if (thousandSeparator.isNull())
        return fixed;
    const qsizetype begin = fixed.startsWith(u'-') ? 1 : 0;
    qsizetype end = fixed.indexOf(decimalSeparator);
    if (end < 0)
        end = fixed.size();
    // Going from right to left keeps the places still to visit unmoved. 1234567.89 gets separators
    // at 4 and then at 1; stopping above begin keeps one from standing before the first digit of
    // "-123".
    for (qsizetype i = end - 3; i > begin; i -= 3)
        fixed.insert(i, thousandSeparator);
    return fixed;
}

// Keeps references to the format and the arguments, which must outlive it, and does not reset its
// positions, so one object serves one Run.
class TFormatter
{
public:
    TFormatter(const QString &format, const QVariantList &args) : F(format), A(args) {}

    QString Run()
    {
        while (FPos < F.size()) {
            const qsizetype percent = F.indexOf(u'%', FPos);
            if (percent < 0) {
                FOut += QStringView(F).mid(FPos);
                break;
            }
            FOut += QStringView(F).mid(FPos, percent - FPos);
            FPos = percent + 1;
            Specifier();
        }
        return FOut;
    }

private:
    const QString &F;
    const QVariantList &A;
    qsizetype FPos = 0;
    qsizetype FArg = 0;
    QString FOut;

    [[noreturn]] void Invalid() const
    {
        throw EConvertError(
            QStringLiteral("Format '%1' invalid or incompatible with argument").arg(F));
    }

    // A null character past the end equals none of the characters the callers compare with, so
    // they need no length check.
    QChar Peek() const { return FPos < F.size() ? F.at(FPos) : QChar(); }

    const QVariant &NextArg()
    {
        if (FArg < 0 || FArg >= A.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(F));
        return A.at(FArg++);
    }

    // Digits or "*"; false when neither is there.
    bool Number(int &value)
    {
        if (Peek() == u'*') {
            ++FPos;
            TIntegerArg arg;
            if (!ReadInteger(NextArg(), arg) || arg.Unsigned || arg.Signed > MaxFieldSize ||
                arg.Signed < -MaxFieldSize)
                Invalid();
            value = static_cast<int>(arg.Signed);
            return true;
        }
        if (Peek() < u'0' || Peek() > u'9')
            return false;
        value = 0;
        while (FPos < F.size() && F.at(FPos) >= u'0' && F.at(FPos) <= u'9') {
            value = value * 10 + (F.at(FPos).unicode() - u'0');
            // Tested after each digit, so the int cannot overflow however long the row of digits
            // is.
            if (value > MaxFieldSize)
                Invalid();
            ++FPos;
        }
        return true;
    }

    void Specifier()
    {
        if (Peek() == u'%') {
            ++FPos;
            FOut += u'%';
            return;
        }
        bool left = false;
        int width = 0, precision = -1, n = 0;
        // The first number may be an index or a width; the colon decides. In "%1:8d" the 1 selects
        // the second argument and Number runs again for the 8, while in "%8d" the 8 is the width.
        bool haveNumber = Number(n);
        if (haveNumber && Peek() == u':') {
            ++FPos;
            if (n < 0)
                Invalid();
            FArg = n;
            haveNumber = false;
        }
        if (!haveNumber) {
            if (Peek() == u'-') {
                left = true;
                ++FPos;
            }
            haveNumber = Number(n);
        }
        if (haveNumber) {
            // A negative width can come from "*" alone: -8 means left-justified in 8 characters.
            left = left || n < 0;
            width = std::abs(n);
        }
        if (Peek() == u'.') {
            ++FPos;
            // A point without a number means precision 0; a negative one from "*" is treated like
            // none given.
            if (!Number(precision))
                precision = 0;
        }
        if (FPos >= F.size())
            Invalid();
        const char16_t type = F.at(FPos++).toUpper().unicode();
        const QString text = Convert(type, precision);
        const qsizetype pad = width - text.size();
        if (pad <= 0)
            FOut += text;
        else if (left)
            FOut += text + QString(pad, u' ');
        else
            FOut += QString(pad, u' ') + text;
    }

    QString Convert(char16_t type, int precision)
    {
        switch (type) {
        case u'D':
        case u'U':
        case u'X':
            return IntegerText(type, precision);
        case u'E':
        case u'F':
        case u'G':
        case u'N':
        case u'M':
            return FloatText(type, precision);
        case u'P':
            return PointerText();
        case u'S': {
            QString text;
            if (!ReadText(NextArg(), text))
                Invalid();
            return precision >= 0 && precision < text.size() ? text.left(precision) : text;
        }
        default:
            Invalid();
        }
    }

    QString IntegerText(char16_t type, int precision)
    {
        TIntegerArg arg;
        if (!ReadInteger(NextArg(), arg))
            Invalid();
        if (type == u'X')
            return ZeroPad(Digits(arg.Bits, 16), precision);
        if (type == u'U' || arg.Unsigned || arg.Signed >= 0)
            return ZeroPad(Digits(arg.Bits, 10), precision);
        // The magnitude of the most negative value does not fit a signed integer.
        return u'-' + ZeroPad(Digits(quint64(0) - quint64(arg.Signed), 10), precision);
    }

    QString PointerText()
    {
        const QVariant &v = NextArg();
        TIntegerArg arg;
        if (v.metaType().id() == QMetaType::VoidStar)
            arg.Bits = reinterpret_cast<quintptr>(v.value<void *>());
        else if (!ReadInteger(v, arg))
            Invalid();
        // Sixteen digits whatever the precision, which Convert does not pass on; an int of -1
        // gives 00000000FFFFFFFF.
        return ZeroPad(Digits(arg.Bits, 16), 16);
    }

    QString FloatText(char16_t type, int precision)
    {
        double value = 0;
        if (!ReadFloat(NextArg(), value))
            Invalid();
        // Infinity and NaN have no digits or exponent to split, so they must not reach the
        // conversions below.
        if (!std::isfinite(value))
            return NonFinite(value);
        const TFormatSettings fs = UserFormatSettings();
        // low is 1 for "e" and "g", which cannot do without a digit, and 0 for the decimals of the
        // others: "%.0e" shows one digit, "%.40f" eighteen decimals.
        const auto digits = [&](int fallback, int low) {
            return precision < 0 ? fallback : qBound(low, precision, MaxFloatDigits);
        };
        switch (type) {
        case u'E':
            return Scientific(value, digits(DefaultFloatDigits, 1), fs.DecimalSeparator);
        case u'G':
            return General(value, digits(DefaultFloatDigits, 1), fs.DecimalSeparator);
        case u'F':
            return FloatToFixedDigits(value, digits(2, 0), fs.DecimalSeparator);
        case u'N':
            return Grouped(FloatToFixedDigits(value, digits(2, 0), fs.DecimalSeparator),
                           fs.DecimalSeparator, fs.ThousandSeparator);
        default:
            return MoneyText(value, digits(fs.CurrencyDecimals, 0), fs);
        }
    }

    static QString MoneyText(double value, int decimals, const TFormatSettings &fs)
    {
        QString number = Grouped(FloatToFixedDigits(value, decimals, fs.DecimalSeparator),
                                 fs.DecimalSeparator, fs.ThousandSeparator);
        // The sign is read from the rounded text, not from value, so pattern and number agree.
        const bool negative = number.startsWith(u'-');
        if (negative)
            number.remove(0, 1);
        const char *pattern =
            negative
                ? NegativeMoney[qBound(0, fs.NegCurrFormat, int(std::size(NegativeMoney)) - 1)]
                : PositiveMoney[qBound(0, fs.CurrencyFormat, int(std::size(PositiveMoney)) - 1)];
        QString out;
        // Text put in is not scanned again, so a currency text that itself holds "$" or "1" is
        // copied as it is.
        for (const char *c = pattern; *c; ++c) {
            if (*c == '$')
                out += fs.CurrencyString;
            else if (*c == '1')
                out += number;
            else
                out += QLatin1Char(*c);
        }
        return out;
    }
};

} // namespace

QString Format(const QString &AFormat, const QVariantList &Args)
{
    return TFormatter(AFormat, Args).Run();
}
