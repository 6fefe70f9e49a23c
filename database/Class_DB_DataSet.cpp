/*
 * Reads one column value as the type asked for and keeps a table in memory that serves such
 * columns. AddRecord gives every record as many values as there are columns, so FindField can use
 * a column's position to index the record. Next and Eof share the record number that FindField
 * reads from.
 */
#include "database/Class_DB_DataSet.h"

#include "core/Class_NullTypes.h"
#include "database/Class_DB_Types.h"

// ---- TDBField ---------------------------------------------------------------

QString TDBField::AsString() const
{
    return IsNull() ? QString() : VarToText(Value);
}

qint64 TDBField::AsLargeInt() const
{
    return IsNull() ? 0 : VarToInt64(Value);
}

int TDBField::AsInteger() const
{
    return IsNull() ? 0 : VarToInt32(Value);
}

bool TDBField::AsBoolean() const
{
    return !IsNull() && VarToBool(Value);
}

double TDBField::AsFloat() const
{
    return IsNull() ? 0 : VarToDouble(Value);
}

TDateTime TDBField::AsDateTime() const
{
    return VariantToDateTime(Value);
}

// ---- TDataSet ---------------------------------------------------------------

TDataSet::~TDataSet() = default;

TMemDataSet &TMemDataSet::AddRecord(const QVariantList &Values)
{
    QVariantList record;
    for (int i = 0; i < FColumns.size(); ++i) {
        const QVariant value = i < Values.size() ? Values[i] : QVariant();
        record << (value.isValid() ? value : QVariant::fromValue(nullptr));
    }
    FRecords.push_back(record);
    return *this;
}

void TMemDataSet::Next()
{
    if (!Eof())
        ++FRecNo;
}

std::optional<TDBField> TMemDataSet::FindField(const QString &Name) const
{
    // Past the last record a known column is still found, as NULL; nothing is returned only for an
    // unknown name.
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].compare(Name, Qt::CaseInsensitive) == 0)
            return TDBField{FColumns[i],
                            Eof() ? QVariant::fromValue(nullptr) : FRecords[size_t(FRecNo)][i]};
    return std::nullopt;
}
