/*
 * Carries media-database rows between data sets, row objects and query parameters. Column reads
 * pass through ReadNullable, which turns an unusable value into NULL instead of failing the whole
 * row. Derived rows call the base version of each step first and then handle their own column;
 * FillFields and FillQuery have to cover the same columns, since one names them and the other
 * supplies their parameters. DBID holds the key, and the identifier is computed from it on demand.
 */
#include "database/Class_Basoran_Data.h"

namespace {

// This variant is valid but null, unlike a default-constructed QVariant, which is invalid.
// ReadNullable relies on the difference: invalid is its mark for a column without a value.
QVariant NullVariant()
{
    return QVariant::fromValue(nullptr);
}

// The column converted; missing, NULL or not convertible: NULL.
template <class R, class V>
R ReadNullable(const TDataSet &AData, const QString &Column, V (*Convert)(const QVariant &))
{
    const QVariant value = GetFieldValue(AData, Column, QVariant());
    if (!value.isValid())
        return R(NullVariant());
    // Only a failed conversion becomes NULL; any other exception still reaches the caller.
    try {
        return R(Convert(value));
    } catch (const EVariantTypeCastError &) {
        return R(NullVariant());
    }
}

} // namespace

// ---- reading columns --------------------------------------------------------

TInteger BasoranDataRead::Integer(const TDataSet &AData, const QString &Column)
{
    return ReadNullable<TInteger>(AData, Column, VarToInt32);
}

TString BasoranDataRead::Text(const TDataSet &AData, const QString &Column)
{
    return ReadNullable<TString>(AData, Column, VarToText);
}

TInt64 BasoranDataRead::Int64(const TDataSet &AData, const QString &Column)
{
    return ReadNullable<TInt64>(AData, Column, VarToInt64);
}

TDTime BasoranDataRead::DateTime(const TDataSet &AData, const QString &Column)
{
    return ReadNullable<TDTime>(AData, Column, VarToDateTime);
}

TBoolean BasoranDataRead::Boolean(const TDataSet &AData, const QString &Column)
{
    return ReadNullable<TBoolean>(AData, Column, VarToBool);
}

// ---- TBasoranData -----------------------------------------------------------

TBasoranData::TBasoranData()
{
    // Virtual dispatch inside a constructor stops at this class, so members of derived rows are
    // not reset here.
    TBasoranData::Clear();
}

TBasoranData::~TBasoranData() = default;

// Key 42 gives "42"; NULL, 0 and a value that cannot be converted all give an empty identifier.
TDataID TBasoranData::DBIDToID(const TInteger &ADBID)
{
    if (!ADBID.IsNotNullCommon())
        return {};
    try {
        const int key = ADBID.AsInteger();
        return key == 0 ? TDataID() : QString::number(key);
    } catch (const EVariantTypeCastError &) {
        return {};
    }
}

TDataID TBasoranData::GetID() const
{
    return DBIDToID(DBID);
}

void TBasoranData::SetID(const TDataID &Value)
{
    // Taken before DBID changes, because GetID derives its result from DBID. After that "17" sets
    // key 17, while "abc" or "3000000000" (beyond 32 bits) sets NULL. "0" is stored as key 0, yet
    // GetID still returns an empty text for it.
    OldID = GetID();
    bool ok = false;
    const int key = Value.toInt(&ok, 10);
    DBID = ok ? QVariant(key) : NullVariant();
}

void TBasoranData::Clear()
{
    TBasicIDProp::Clear();
    DBID = NullVariant();
    Name = NullVariant();
}

void TBasoranData::Assign(const TBasicProp &Value)
{
    TBasicIDProp::Assign(Value);
    const auto *Source = dynamic_cast<const TBasoranData *>(&Value);
    if (!Source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    // List, Owner, Table and Fields are not copied here, so the target keeps its own place and its
    // own column names.
    DBID = Source->DBID;
    Name = Source->Name;
}

QString TBasoranData::GetCaption() const
{
    if (Name.IsNotNullCommon())
        return Name.AsString();
    return TBasicIDProp::GetCaption();
}

void TBasoranData::FillFields()
{
    Fields = TDBFields();
    Fields.Add(KeyColumn());
    Fields.Add(NameColumn());
}

bool TBasoranData::FillQuery(TDBQuery &Query)
{
    // The raw variant is passed on, so a NULL key or name reaches the statement as NULL.
    Query.ParamByName(KeyColumn()).SetValue(DBID.Value);
    Query.ParamByName(NameColumn()).SetValue(Name.Value);
    return true;
}

bool TBasoranData::Modify(QWidget *AOwner)
{
    return BasoranEditData(AOwner, this);
}

void TBasoranData::ParseDataSet(const TDataSet &AData)
{
    DBID = BasoranDataRead::Integer(AData, KeyColumn());
    Name = BasoranDataRead::Text(AData, NameColumn());
}

// ---- TBasoranValue ----------------------------------------------------------

void TBasoranValue::Clear()
{
    TBasoranData::Clear();
    Value = NullVariant();
}

void TBasoranValue::Assign(const TBasicProp &Source)
{
    TBasoranData::Assign(Source);
    const auto *Row = dynamic_cast<const TBasoranValue *>(&Source);
    if (!Row)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    Value = Row->Value;
}

void TBasoranValue::FillFields()
{
    // Must come first: the base version empties Fields, and a column added earlier would be lost.
    TBasoranData::FillFields();
    Fields.Add(ValueColumn());
}

bool TBasoranValue::FillQuery(TDBQuery &Query)
{
    const bool Result = TBasoranData::FillQuery(Query);
    Query.ParamByName(ValueColumn()).SetAsInteger(Value.IsNull() ? 0 : Value.AsInteger());
    return Result;
}

void TBasoranValue::ParseDataSet(const TDataSet &AData)
{
    TBasoranData::ParseDataSet(AData);
    Value = BasoranDataRead::Integer(AData, ValueColumn());
}

// ---- editing and the lists --------------------------------------------------

bool BasoranEditData(QWidget *AOwner, TBasoranData *AData)
{
    Q_UNUSED(AOwner);
    Q_UNUSED(AData);
    throw Exception(QStringLiteral("BasoranEditData ins not implemented"));
}

bool BasoranDataListDetail::NameMatches(const QString &RowName, const QString &Name, bool Substring)
{
    if (TStringTypeHelper::SameText(RowName, Name))
        return true;
    return Substring && TStringTypeHelper::Contains(RowName, Name, false);
}

TInteger BasoranDataListDetail::ValueOf(const TBasoranData *Row)
{
    // The cast also yields null for a null Row, which therefore gives NULL as well.
    const auto *ValueRow = dynamic_cast<const TBasoranValue *>(Row);
    return ValueRow ? ValueRow->Value : TInteger(NullVariant());
}
