#pragma once
// The record a row object reads itself from: the result of a query on the
// server, or a table held in memory (which lets row classes be tried
// without a server). Only the current record is seen; moving on is Next.
#include "core/FormatSettings.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

// A column of the current record.
struct TDBField
{
    QString Name;
    // A NULL is QVariant::fromValue(nullptr).
    QVariant Value;

    bool IsNull() const { return !Value.isValid() || Value.isNull(); }
    // NULL reads as the empty text, 0 or false.
    QString AsString() const;
    qint64 AsLargeInt() const;
    int AsInteger() const;
    bool AsBoolean() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
};

class TDataSet
{
public:
    virtual ~TDataSet();

    // After the last record (at once for an empty result).
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    // The column of that name, compared ignoring case; of several columns
    // with the name (a joined select) the first. Nothing when there is none.
    virtual std::optional<TDBField> FindField(const QString &Name) const = 0;
};

// Columns and records kept in memory, positioned at the first record.
class TMemDataSet : public TDataSet
{
public:
    TMemDataSet() = default;
    explicit TMemDataSet(const QStringList &AColumns) : FColumns(AColumns) {}

    // A record with one value per column; missing values are NULL, an
    // invalid QVariant is NULL too.
    TMemDataSet &AddRecord(const QVariantList &Values);
    int RecordCount() const { return int(FRecords.size()); }
    void First() { FRecNo = 0; }

    bool Eof() const override { return FRecNo >= RecordCount(); }
    void Next() override;
    std::optional<TDBField> FindField(const QString &Name) const override;

private:
    QStringList FColumns;
    std::vector<QVariantList> FRecords;
    int FRecNo = 0;
};
