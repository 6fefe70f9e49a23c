/*
 * Turns loosely typed variants into one fixed C++ type at a time and builds the reading, comparing
 * and arithmetic of the nullable records on those conversions. A conversion picks its path by the
 * variant's kind; the 32-bit, date-time and Boolean ones lean on the 64-bit or floating-point one
 * for what is left, and a failure leaves through CastError. The records keep the variant as it
 * came and convert at each read, so an unsuitable value raises when read, not when assigned. Their
 * accessors test IsNull before converting, which is why null acts there as 0, false or empty text.
 */
#include "core/Class_NullTypes.h"

#include "core/Type_Functions.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void CastError(const QVariant &V, const char *target)
{
    // A null variant is reported as Null instead of by its stored type name.
    const QString from =
        VarIsNullOrEmpty(V) ? QStringLiteral("Null") : QString::fromLatin1(V.typeName());
    throw EVariantTypeCastError(
        QStringLiteral("Could not convert variant of type (%1) into type (%2)")
            .arg(from, QString::fromLatin1(target)));
}

// Unassigned reads as the zero; a null value (a database NULL) must be handled
// by the caller and raises here.
bool IsUnassigned(const QVariant &V)
{
    return !V.isValid();
}

// Boolean, ULong and ULongLong do not count here, so callers test for them separately; VarToInt64
// needs that for its range check.
bool IsIntegerKind(const QVariant &V)
{
    switch (V.metaType().id()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

bool IsFloatKind(const QVariant &V)
{
    const int id = V.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

bool IsTextKind(const QVariant &V)
{
    const int id = V.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

bool IsDateKind(const QVariant &V)
{
    const int id = V.metaType().id();
    return id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::QTime;
}

// A number text in the C locale ("." decimal) or, failing that, in the user's.
bool TextToDouble(const QString &text, double &out)
{
    // The C locale goes first, so "1.234" is a little over one even where the user's locale groups
    // thousands with a point. "1,5" fails there and gets a second chance in the user's locale.
    const QString t = text.trimmed();
    bool ok = false;
    out = t.toDouble(&ok);
    if (!ok)
        out = UserLocale().toDouble(t, &ok);
    // Qt accepts texts such as "inf" and "nan" as numbers, so finiteness needs its own test.
    return ok && std::isfinite(out);
}

bool DoubleToInt64(double d, qint64 &out)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(d);
    // 2^63 is the first double beyond the range.
    if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0)
        return false;
    // The cast is defined only because the range was checked above. On failure out stays
    // untouched.
    out = static_cast<qint64>(r);
    return true;
}

// A date or time from the database, as wall-clock time without a time zone.
bool DateKindToTDateTime(const QVariant &V, TDateTime &result)
{
    // Day 0 of TDateTime. A bare time keeps this date and so yields only the fraction, 06:00
    // giving 0.25; a bare date keeps midnight.
    QDate date(1899, 12, 30);
    QTime time(0, 0);
    if (V.metaType().id() == QMetaType::QDate)
        date = V.toDate();
    else if (V.metaType().id() == QMetaType::QTime)
        time = V.toTime();
    else {
        date = V.toDateTime().date();
        time = V.toDateTime().time();
    }
    TDateTime days = 0, fraction = 0;
    // The result is written only when both parts encode. 1899-12-29 06:00 encodes as -1 and 0.25
    // and becomes -1.25, not -0.75.
    if (!TryEncodeDate(date.year(), date.month(), date.day(), days) ||
        !TryEncodeTime(time.hour(), time.minute(), time.second(), time.msec(), fraction))
        return false;
    // Before day 0 the time of day still counts away from zero.
    result = days < 0 ? days - fraction : days + fraction;
    return true;
}

template <typename T> int Sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

bool VarIsNullOrEmpty(const QVariant &V)
{
    return !V.isValid() || V.isNull();
}

QVariant IfThenVariant(bool Condition, const QVariant &A, const QVariant &B)
{
    return Condition ? A : B;
}

qint64 VarToInt64(const QVariant &V)
{
    if (IsUnassigned(V))
        return 0;
    if (V.isNull())
        CastError(V, "Int64");
    if (V.metaType().id() == QMetaType::Bool)
        return V.toBool() ? 1 : 0;
    if (IsIntegerKind(V))
        return V.toLongLong();
    // The comparison has to happen while the value is still unsigned; converted first, anything
    // above 2^63 - 1 would turn negative unnoticed.
    if (V.metaType().id() == QMetaType::ULongLong || V.metaType().id() == QMetaType::ULong) {
        const qulonglong u = V.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            CastError(V, "Int64");
        return qint64(u);
    }
    double d = 0;
    qint64 out = 0;
    if (IsFloatKind(V))
        d = V.toDouble();
    else if (IsDateKind(V)) {
        if (!DateKindToTDateTime(V, d))
            CastError(V, "Int64");
    } else if (IsTextKind(V)) {
        // Whole numbers are parsed directly because a double would lose digits: "9007199254740993"
        // would come out ending in 2. Only a text that fails here, such as "2.5", takes the way
        // through double and is rounded.
        bool ok = false;
        out = V.toString().trimmed().toLongLong(&ok);
        if (ok)
            return out;
        if (!TextToDouble(V.toString(), d))
            CastError(V, "Int64");
    } else
        CastError(V, "Int64");
    // Floats, dates and decimal texts meet here. A date-time is rounded to the nearest day, so
    // 45000.75 gives 45001.
    if (!DoubleToInt64(d, out))
        CastError(V, "Int64");
    return out;
}

int VarToInt32(const QVariant &V)
{
    const qint64 v = VarToInt64(V);
    // A value outside 32 bits raises instead of being cut off: 2147483648 is already too large.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        CastError(V, "Integer");
    return int(v);
}

double VarToDouble(const QVariant &V)
{
    if (IsUnassigned(V))
        return 0;
    if (V.isNull())
        CastError(V, "Double");
    if (V.metaType().id() == QMetaType::Bool)
        return V.toBool() ? 1 : 0;
    // Integers beyond 2^53 may be rounded here, so VarToInt64 must not be rebuilt on this
    // function.
    if (IsIntegerKind(V) || IsFloatKind(V) || V.metaType().id() == QMetaType::ULongLong ||
        V.metaType().id() == QMetaType::ULong)
        return V.toDouble();
    double d = 0;
    if (IsDateKind(V) && DateKindToTDateTime(V, d))
        return d;
    if (IsTextKind(V) && TextToDouble(V.toString(), d))
        return d;
    CastError(V, "Double");
}

TDateTime VarToDateTime(const QVariant &V)
{
    // A text is read as a date-time in the user's format (as AsString writes
    // it), then in the stored format, and only then as a number of days.
    TDateTime result = 0;
    if (IsTextKind(V) && !V.isNull()) {
        const QString text = TStringTypeHelper::Trim(V.toString());
        if (TryStrToDateTime(text, result, UserFormatSettings()) ||
            TryStrToDateTime(text, result, StorageFormatSettings()))
            return result;
    }
    // Takes whatever is not a readable date text: unassigned gives 0, null raises, and a number
    // counts days, 2.5 being 1900-01-01 12:00.
    return VarToDouble(V);
}

bool VarToBool(const QVariant &V)
{
    if (IsUnassigned(V))
        return false;
    if (V.isNull())
        CastError(V, "Boolean");
    if (V.metaType().id() == QMetaType::Bool)
        return V.toBool();
    // The two words match in either case. Other texts must be numbers, so "2" is true, "0" is
    // false and "abc" raises from VarToDouble, with Double named as the target.
    if (IsTextKind(V)) {
        const QString t = V.toString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return VarToDouble(V) != 0;
}

QString VarToText(const QVariant &V)
{
    if (IsUnassigned(V))
        return {};
    if (V.isNull())
        CastError(V, "String");
    if (V.metaType().id() == QMetaType::Bool)
        return V.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (IsFloatKind(V)) {
        QLocale locale = UserLocale();
        // Without group separators TextToDouble can read the text back. Fifteen digits hide binary
        // noise, so 0.1 + 0.2 shows as 0.3 with the user's decimal sign.
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(V.toDouble(), 'g', 15);
    }
    // Integers and dates end up here and get Qt's own text form, not the user's format.
    if (V.canConvert<QString>())
        return V.toString();
    CastError(V, "String");
}

void TNullable::SetNull()
{
    // The variant becomes valid but null, which differs from unassigned: the VarTo functions raise
    // on it, while a default record's Value reads as zero.
    Value = QVariant::fromValue(nullptr);
}

// ---- TInteger

int TInteger::AsInteger() const
{
    // The null test must come first, since VarToInt32 raises on an explicit null.
    return IsNull() ? 0 : VarToInt32(Value);
}

QString TInteger::AsString() const
{
    // Goes through 64 bits, so a stored value too large for AsInteger can still be shown.
    return IsNull() ? QString() : QString::number(VarToInt64(Value));
}

bool TInteger::CheckCommon(const QVariant &AValue)
{
    // Meant to be called with the value of each further row. A record holding 5 stays common on 5
    // and loses the flag on 7 or null; a later 5 does not bring it back, only a new assignment
    // does. A value that cannot be converted raises.
    return MergeCommon(AValue, [this](const QVariant &v) { return VarToInt32(v) == AsInteger(); });
}

// Null compares as 0 here and in the operators, so a null record and a 0 are equal.
int TInteger::CompareTo(const TInteger &AValue) const
{
    return Sign(AsInteger(), AValue.AsInteger());
}

TInteger operator+(const TInteger &A, const TInteger &B)
{
    // Wraps round like the 32-bit machine sum instead of overflowing.
    return TInteger(int(quint32(A.AsInteger()) + quint32(B.AsInteger())));
}

TInteger operator-(const TInteger &A, const TInteger &B)
{
    return TInteger(int(quint32(A.AsInteger()) - quint32(B.AsInteger())));
}

// Divides as floating point: 7 / 2 gives 3.5. A zero or null divisor raises nothing but gives
// infinity, or NaN for 0 / 0.
double operator/(const TInteger &A, const TInteger &B)
{
    return double(A.AsInteger()) / double(B.AsInteger());
}

bool operator==(const TInteger &A, const TInteger &B)
{
    return A.AsInteger() == B.AsInteger();
}

std::strong_ordering operator<=>(const TInteger &A, const TInteger &B)
{
    return A.AsInteger() <=> B.AsInteger();
}

// ---- TInt64

qint64 TInt64::AsInt64() const
{
    return IsNull() ? 0 : VarToInt64(Value);
}

QString TInt64::AsString() const
{
    return IsNull() ? QString() : QString::number(AsInt64());
}

bool TInt64::CheckCommon(const QVariant &AValue)
{
    return MergeCommon(AValue, [this](const QVariant &v) { return VarToInt64(v) == AsInt64(); });
}

int TInt64::CompareTo(const TInt64 &AValue) const
{
    return Sign(AsInt64(), AValue.AsInt64());
}

TInt64 operator+(const TInt64 &A, const TInt64 &B)
{
    // Added as unsigned because signed overflow is undefined; the sum wraps round. A null operand
    // counts as 0, and the result is a fresh record, common and unmarked.
    return TInt64(qint64(quint64(A.AsInt64()) + quint64(B.AsInt64())));
}

TInt64 operator-(const TInt64 &A, const TInt64 &B)
{
    return TInt64(qint64(quint64(A.AsInt64()) - quint64(B.AsInt64())));
}

double operator/(const TInt64 &A, const TInt64 &B)
{
    // Both operands become doubles first, so values beyond 2^53 may be rounded before the
    // division.
    return double(A.AsInt64()) / double(B.AsInt64());
}

bool operator==(const TInt64 &A, const TInt64 &B)
{
    return A.AsInt64() == B.AsInt64();
}

std::strong_ordering operator<=>(const TInt64 &A, const TInt64 &B)
{
    return A.AsInt64() <=> B.AsInt64();
}

// ---- TDTime

TDateTime TDTime::AsDateTime() const
{
    return IsNull() ? 0 : VarToDateTime(Value);
}

QString TDTime::AsString() const
{
    const TDateTime t = AsDateTime();
    if (t == 0)
        return {};
    const TFormatSettings format = UserFormatSettings();
    return FormatDateTime(format.ShortDateFormat + u' ' + format.LongTimeFormat, t, format);
}

bool TDTime::CheckCommon(const QVariant &AValue)
{
    // Compares exactly, without the tolerance of CompareTo, so rows a millisecond apart are not
    // common.
    return MergeCommon(AValue,
                       [this](const QVariant &v) { return VarToDateTime(v) == AsDateTime(); });
}

int TDTime::CompareTo(const TDTime &AValue) const
{
    const double a = AsDateTime(), b = AValue.AsDateTime();
    // The tolerance grows with the smaller magnitude, which keeps the result symmetric when the
    // operands are swapped. Around day 45000 it is 4.5e-8 days; near zero the floor of 1e-12
    // applies.
    const double epsilon = std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
    if (std::fabs(a - b) <= epsilon)
        return 0;
    return a < b ? -1 : 1;
}

TDTime operator+(const TDTime &A, const TDTime &B)
{
    return TDTime(A.AsDateTime() + B.AsDateTime());
}

// The difference is in days: 45000.75 - 45000.5 gives 0.25, which is six hours.
TDTime operator-(const TDTime &A, const TDTime &B)
{
    return TDTime(A.AsDateTime() - B.AsDateTime());
}

double operator/(const TDTime &A, const TDTime &B)
{
    return A.AsDateTime() / B.AsDateTime();
}

// Exact, like the ordering operator below, so two times may be unequal here while CompareTo
// answers 0.
bool operator==(const TDTime &A, const TDTime &B)
{
    return A.AsDateTime() == B.AsDateTime();
}

std::partial_ordering operator<=>(const TDTime &A, const TDTime &B)
{
    return A.AsDateTime() <=> B.AsDateTime();
}

// ---- TString

QString TString::AsString() const
{
    return IsNull() ? QString() : VarToText(Value);
}

bool TString::IsNullOrEmpty() const
{
    return IsNull() || TStringTypeHelper::Trim(AsString()).isEmpty();
}

bool TString::CheckCommon(const QVariant &AValue)
{
    // Case counts here: "Abc" and "abc" are not common, although CompareTo treats them as equal.
    return MergeCommon(AValue, [this](const QVariant &v) { return VarToText(v) == AsString(); });
}

int TString::CompareTo(const TString &AValue) const
{
    const QLocale locale = UserLocale();
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // Lower-casing follows the user's locale before collation, so the order can differ between
    // users. Null sorts as empty text.
    const int r = collator.compare(locale.toLower(AsString()), locale.toLower(AValue.AsString()));
    return Sign(r, 0);
}

TString operator+(const TString &A, const TString &B)
{
    return TString(A.AsString() + B.AsString());
}

// A null record equals one holding empty text, because both read as an empty string.
bool operator==(const TString &A, const TString &B)
{
    return A.AsString() == B.AsString();
}

// ---- TBoolean

bool TBoolean::AsBoolean() const
{
    return IsNull() ? false : VarToBool(Value);
}

QString TBoolean::AsString() const
{
    if (IsNull())
        return {};
    return AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
}

bool TBoolean::CheckCommon(const QVariant &AValue)
{
    return MergeCommon(AValue, [this](const QVariant &v) { return VarToBool(v) == AsBoolean(); });
}

int TBoolean::CompareTo(const TBoolean &AValue) const
{
    return Sign(int(AsBoolean()), int(AValue.AsBoolean()));
}

void TBoolean::FromString(const QString &AValue)
{
    // Value is set directly, not through Assign, which would raise IsCommon.
    if (AValue.isEmpty())
        SetNull();
    else
        Value = AValue == QLatin1String("True");
}

bool TBoolean::Read(const QString &ID, const QString &Param, const QString &Value)
{
    if (!TStringTypeHelper::SameText(ID, Param))
        return false;
    // Value is the parameter here and hides the member of that name. True means that the entry
    // belonged to this field, even when its text was empty and the record became null.
    FromString(Value);
    return true;
}

void TBoolean::Write(QStringList &SL, const QString &ID) const
{
    // AsString gives exactly the spellings that FromString accepts, and null's empty text reads
    // back as null.
    TStringTypeHelper::WriteParam(AsString(), SL, ID);
}

TBoolean TBoolean::NullValue()
{
    TBoolean result;
    // Makes the null explicit; a default record would merely be unassigned. Both flags stay false.
    result.SetNull();
    return result;
}

bool operator==(const TBoolean &A, const TBoolean &B)
{
    return A.AsBoolean() == B.AsBoolean();
}
