#pragma once
// Values that may be absent, as the media database keeps them (any column may
// be NULL). When several rows are edited at once, one record per field says
// whether all rows share the value (IsCommon) and whether the user changed the
// field (IsMarked); only marked fields are written back to the group.
#include "core/Exception.h"
#include "core/FormatSettings.h"

#include <QStringList>
#include <QVariant>

#include <compare>

TALLYVOX_DECLARE_EXCEPTION(EVariantTypeCastError, Exception)

// Null or unassigned.
bool VarIsNullOrEmpty(const QVariant &V);
QVariant IfThenVariant(bool Condition, const QVariant &A, const QVariant &B);

// The variant conversions the records read their values with. An unassigned
// variant reads as the zero (empty text, false); null and a value of another
// kind that does not convert raise EVariantTypeCastError.
qint64 VarToInt64(const QVariant &V);
int VarToInt32(const QVariant &V);
double VarToDouble(const QVariant &V);
TDateTime VarToDateTime(const QVariant &V);
bool VarToBool(const QVariant &V);
QString VarToText(const QVariant &V);

// What the five records share. A default record is unassigned, neither common
// nor marked; a record assigned from a plain value or a variant is common and
// keeps the target's IsMarked; copying a record copies all three fields.
class TNullable
{
public:
    QVariant Value;
    bool IsCommon = false;
    bool IsMarked = false;

    bool IsNull() const { return VarIsNullOrEmpty(Value); }
    // Keeps the flags.
    void SetNull();
    bool IsNotNullCommon() const { return !IsNull() && IsCommon; }

protected:
    TNullable() = default;
    explicit TNullable(const QVariant &AValue) : Value(AValue), IsCommon(true) {}
    void Assign(const QVariant &AValue)
    {
        Value = AValue;
        IsCommon = true;
    }
    // The merge rule of CheckCommon; Same tells whether the converted value
    // equals this record's value.
    template <typename Same> bool MergeCommon(const QVariant &AValue, Same same)
    {
        if (IsCommon && !IsNull())
            IsCommon = !VarIsNullOrEmpty(AValue) && same(AValue);
        return IsCommon;
    }
};

class TInteger : public TNullable
{
public:
    TInteger() = default;
    TInteger(int AValue) : TNullable(AValue) {}
    TInteger(const QVariant &AValue) : TNullable(AValue) {}
    TInteger &operator=(int AValue) { return Assign(AValue), *this; }
    TInteger &operator=(const QVariant &AValue) { return Assign(AValue), *this; }
    explicit operator int() const { return AsInteger(); }
    explicit operator QVariant() const { return Value; }

    int AsInteger() const;
    QString AsString() const;
    bool IsNotNull() const { return !IsNull(); }
    bool CheckCommon(const QVariant &AValue);
    int CompareTo(const TInteger &AValue) const;

    friend TInteger operator+(const TInteger &A, const TInteger &B);
    friend TInteger operator-(const TInteger &A, const TInteger &B);
    friend double operator/(const TInteger &A, const TInteger &B);
    friend bool operator==(const TInteger &A, const TInteger &B);
    friend std::strong_ordering operator<=>(const TInteger &A, const TInteger &B);
};

class TInt64 : public TNullable
{
public:
    TInt64() = default;
    TInt64(qint64 AValue) : TNullable(AValue) {}
    TInt64(const QVariant &AValue) : TNullable(AValue) {}
    TInt64 &operator=(qint64 AValue) { return Assign(AValue), *this; }
    TInt64 &operator=(const QVariant &AValue) { return Assign(AValue), *this; }
    explicit operator qint64() const { return AsInt64(); }
    explicit operator QVariant() const { return Value; }

    qint64 AsInt64() const;
    QString AsString() const;
    bool IsNotNull() const { return !IsNull(); }
    bool CheckCommon(const QVariant &AValue);
    int CompareTo(const TInt64 &AValue) const;

    friend TInt64 operator+(const TInt64 &A, const TInt64 &B);
    friend TInt64 operator-(const TInt64 &A, const TInt64 &B);
    friend double operator/(const TInt64 &A, const TInt64 &B);
    friend bool operator==(const TInt64 &A, const TInt64 &B);
    friend std::strong_ordering operator<=>(const TInt64 &A, const TInt64 &B);
};

class TDTime : public TNullable
{
public:
    TDTime() = default;
    TDTime(TDateTime AValue) : TNullable(AValue) {}
    TDTime(const QVariant &AValue) : TNullable(AValue) {}
    TDTime &operator=(TDateTime AValue) { return Assign(AValue), *this; }
    TDTime &operator=(const QVariant &AValue) { return Assign(AValue), *this; }
    explicit operator TDateTime() const { return AsDateTime(); }
    explicit operator QVariant() const { return Value; }

    TDateTime AsDateTime() const;
    // The user's short date and long time; empty when null or 0.
    QString AsString() const;
    bool IsNotNull() const { return !IsNull(); }
    bool CheckCommon(const QVariant &AValue);
    // Equal within about 4 ms for dates of this century, so values that went
    // through a database or a text compare equal.
    int CompareTo(const TDTime &AValue) const;

    friend TDTime operator+(const TDTime &A, const TDTime &B);
    friend TDTime operator-(const TDTime &A, const TDTime &B);
    friend double operator/(const TDTime &A, const TDTime &B);
    friend bool operator==(const TDTime &A, const TDTime &B);
    friend std::partial_ordering operator<=>(const TDTime &A, const TDTime &B);
};

class TString : public TNullable
{
public:
    TString() = default;
    TString(const QString &AValue) : TNullable(AValue) {}
    TString(const char *AValue) : TNullable(QString::fromUtf8(AValue)) {}
    TString(const QVariant &AValue) : TNullable(AValue) {}
    TString &operator=(const QString &AValue) { return Assign(AValue), *this; }
    TString &operator=(const char *AValue) { return Assign(QString::fromUtf8(AValue)), *this; }
    TString &operator=(const QVariant &AValue) { return Assign(AValue), *this; }
    explicit operator QString() const { return AsString(); }
    explicit operator QVariant() const { return Value; }

    QString AsString() const;
    bool IsNotNull() const { return !IsNull(); }
    // Null, or nothing but blanks and control characters.
    bool IsNullOrEmpty() const;
    bool CheckCommon(const QVariant &AValue);
    // Locale-aware, on the lower-cased texts.
    int CompareTo(const TString &AValue) const;

    friend TString operator+(const TString &A, const TString &B);
    // Exact, case-sensitive.
    friend bool operator==(const TString &A, const TString &B);
};

class TBoolean : public TNullable
{
public:
    TBoolean() = default;
    TBoolean(bool AValue) : TNullable(AValue) {}
    TBoolean(const QVariant &AValue) : TNullable(AValue) {}
    TBoolean &operator=(bool AValue) { return Assign(AValue), *this; }
    TBoolean &operator=(const QVariant &AValue) { return Assign(AValue), *this; }
    // Also gives "and", "or" and "not" with plain Boolean results.
    explicit operator bool() const { return AsBoolean(); }
    explicit operator QVariant() const { return Value; }

    bool AsBoolean() const;
    int AsInteger() const { return AsBoolean() ? 1 : 0; }
    // "True" or "False"; empty when null.
    QString AsString() const;
    bool CheckCommon(const QVariant &AValue);
    int CompareTo(const TBoolean &AValue) const;

    // Empty text gives null; otherwise true exactly for "True" (case-sensitive).
    // The flags stay.
    void FromString(const QString &AValue);
    bool Read(const QString &ID, const QString &Param, const QString &Value);
    // Always writes the line, a null record with an empty value.
    void Write(QStringList &SL, const QString &ID) const;
    static TBoolean NullValue();

    friend bool operator==(const TBoolean &A, const TBoolean &B);
};
