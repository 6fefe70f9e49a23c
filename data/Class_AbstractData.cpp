/*
 * Supplies the root's defaults: Assign and SameData deal with DataFile alone, Read claims no key
 * and the writers add no lines.
 */
#include "data/Class_AbstractData.h"

TAbstractData::~TAbstractData() = default;

std::unique_ptr<TAbstractData> TAbstractData::Create() const
{
    return std::make_unique<TAbstractData>();
}

void TAbstractData::Assign(const TAbstractData &Value)
{
    DataFile.Assign(Value.DataFile);
}

bool TAbstractData::Read(const QString &AParam, const QString &AValue)
{
    Q_UNUSED(AParam);
    Q_UNUSED(AValue);
    // An override that asks its parent first goes on to its own keys after this answer.
    return false;
}

bool TAbstractData::SameData(const TAbstractData &Data) const
{
    return DataFile.SameFile(Data.DataFile);
}

void TAbstractData::Write(QStringList &SL, bool AddSection)
{
    Q_UNUSED(SL);
    Q_UNUSED(AddSection);
}

void TAbstractData::WriteID(QStringList &SL, bool AddSection)
{
    Q_UNUSED(SL);
    Q_UNUSED(AddSection);
}
