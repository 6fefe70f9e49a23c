#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// The value rounded to 15 significant digits: the digits (exactly 15) and the
// decimal exponent of the first one.
void SignificantDigits(double value, std::string &digits, int &exponent)
{
    char buf[64];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const std::string text(buf, r.ptr);
    const std::size_t e = text.find('e');
    digits = text.substr(0, 1) + text.substr(2, e - 2);
    exponent = std::stoi(text.substr(e + 1));
}

QString NonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

template <typename T> bool ParseInteger(QStringView text, T &value)
{
    using U = std::make_unsigned_t<T>;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    int base = 10;
    if (i < n && text.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == u'0' &&
               (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    // Decimal stays within the signed range; hexadecimal may use every bit.
    const std::uint64_t limit = base == 16 ? std::uint64_t(std::numeric_limits<U>::max())
                                : negative ? std::uint64_t(std::numeric_limits<T>::max()) + 1
                                           : std::uint64_t(std::numeric_limits<T>::max());
    std::uint64_t acc = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        if (acc > (limit - digit) / base)
            return false;
        acc = acc * base + digit;
    }
    U bits = static_cast<U>(acc);
    if (negative)
        bits = static_cast<U>(U(0) - bits);
    value = static_cast<T>(bits);
    return true;
}

} // namespace

QString FloatToStorageText(double value)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    if (value == 0)
        return QStringLiteral("0");
    std::string digits;
    int exponent = 0;
    SignificantDigits(value, digits, exponent);
    digits.erase(digits.find_last_not_of('0') + 1);
    std::string out = value < 0 ? "-" : "";
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1)
            out += ',' + digits.substr(1);
        out += 'E' + std::to_string(exponent);
    } else if (exponent < 0) {
        out += "0," + std::string(-exponent - 1, '0') + digits;
    } else {
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + ',' + digits.substr(whole);
        }
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

bool StorageTextToFloat(QStringView text, double &value)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    std::string s;
    s.reserve(static_cast<std::size_t>(end - begin));
    bool mantissaDigits = false;
    bool inExponent = false, exponentDigits = false, seenSeparator = false;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool signPosition = i == begin || (inExponent && s.back() == 'e');
        if (c >= u'0' && c <= u'9') {
            (inExponent ? exponentDigits : mantissaDigits) = true;
            s += static_cast<char>(c);
        } else if ((c == u'+' || c == u'-') && signPosition) {
            if (c == u'-')
                s += '-';
        } else if (c == u',' && !inExponent && !seenSeparator) {
            seenSeparator = true;
            s += '.';
        } else if ((c == u'E' || c == u'e') && !inExponent && mantissaDigits) {
            inExponent = true;
            s += 'e';
        } else {
            return false;
        }
    }
    if (!mantissaDigits || (inExponent && !exponentDigits)) {
        const QStringView word = text.sliced(begin, end - begin);
        for (const double special :
             {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity()})
            if (word.compare(NonFinite(special), Qt::CaseInsensitive) == 0) {
                value = special;
                return true;
            }
        return false;
    }
    double parsed = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), parsed);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return false;
    value = parsed;
    return true;
}

QString FloatToFixedText(double value, int decimals, QChar decimalSeparator)
{
    return FloatToFixedDigits(value, qBound(0, decimals, 10), decimalSeparator);
}

QString FloatToFixedDigits(double value, int decimals, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    decimals = qBound(0, decimals, 18);
    std::string digits;
    int exponent = 0;
    SignificantDigits(value, digits, exponent);
    int point = exponent + 1; // digits before the decimal point
    if (point < 1) {
        digits.insert(0, static_cast<std::size_t>(1 - point), '0');
        point = 1;
    }
    const std::size_t keep = static_cast<std::size_t>(point + decimals);
    if (digits.size() < keep)
        digits.append(keep - digits.size(), '0');
    const bool roundUp = digits.size() > keep && digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        std::size_t i = keep;
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0) {
            digits.insert(0, 1, '1');
            ++point;
        } else {
            ++digits[i - 1];
        }
    }
    std::string whole = digits.substr(0, static_cast<std::size_t>(point));
    whole.erase(0, qMin(whole.find_first_not_of('0'), whole.size() - 1));
    QString out = QString::fromLatin1(whole.data(), static_cast<qsizetype>(whole.size()));
    if (decimals > 0)
        out += decimalSeparator +
               QString::fromLatin1(digits.data() + point, static_cast<qsizetype>(decimals));
    if (value < 0 && digits.find_first_not_of('0') != std::string::npos)
        out.prepend(u'-');
    return out;
}

bool TryParseInt32(QStringView text, qint32 &value)
{
    return ParseInteger(text, value);
}
bool TryParseInt64(QStringView text, qint64 &value)
{
    return ParseInteger(text, value);
}
