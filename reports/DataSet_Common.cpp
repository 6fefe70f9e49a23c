/*
 * Keeps the registry of a window's data sets and the behaviour they share. Create builds a data
 * set, then AfterCreate fills its fields and registers it; the destructor takes it out again. A
 * lookup goes from the registry by name to the data set, which answers "Count" itself and passes
 * other names to its embedded children.
 */
#include "reports/DataSet_Common.h"

#include "core/Type_Functions.h"
#include "platform/report/Report.h"

#include <algorithm>

namespace {
const QString CountField = QStringLiteral("Count");
}

// --- TCommonDataSets -----------------------------------------------------------

TCommonDataSets::~TCommonDataSets() = default;

void TCommonDataSets::Add(TCommonDataSet *DataSet)
{
    // A data set is listed once, so Remove and Find deal with a single entry.
    if (DataSet && std::find(FItems.begin(), FItems.end(), DataSet) == FItems.end())
        FItems.push_back(DataSet);
}

void TCommonDataSets::Remove(TCommonDataSet *DataSet)
{
    std::erase(FItems, DataSet);
}

void TCommonDataSets::Clear()
{
    FItems.clear();
}

TCommonDataSet *TCommonDataSets::Find(const QString &DataSetName) const
{
    for (TCommonDataSet *DataSet : FItems)
        if (DataSet->UserName().compare(DataSetName, Qt::CaseInsensitive) == 0)
            return DataSet;
    return nullptr;
}

bool TCommonDataSets::GetReportValue(const QString &DataSetName, const QString &VarName,
                                     int RecNo, QVariant &Value) const
{
    TCommonDataSet *DataSet = Find(DataSetName);
    return DataSet && DataSet->GetRecordValue(RecNo, VarName, Value);
}

// --- TCommonDataSet ------------------------------------------------------------

TCommonDataSet::TCommonDataSet(TCommonDataSets *ADataSets, const QString &AUserName,
                               const QString &APrefix, bool Embedded)
    : FDataSets(ADataSets), FEmbedded(Embedded), FPrefix(APrefix)
{
    // "PlayList" with the prefix "File" is named "PlayList.File", the name Find compares.
    SetUserName(APrefix.isEmpty() ? AUserName : AUserName + u'.' + APrefix);
}

TCommonDataSet::~TCommonDataSet()
{
    // The registry must outlive its data sets. The report's EnabledDataSets is not touched here,
    // so its owner clears that list before freeing them.
    if (FDataSets)
        FDataSets->Remove(this);
}

void TCommonDataSet::AfterCreate()
{
    if (!FEmbedded && FDataSets && FDataSets->Report())
        FDataSets->Report()->EnabledDataSets().Add(this);
    // This cannot run in the constructor, where a virtual call would not reach the derived
    // InitFields.
    InitFields();
    NormalizeFields();
    if (FDataSets)
        FDataSets->Add(this);
}

void TCommonDataSet::InitFields()
{
    Fields.clear();
}

void TCommonDataSet::AddField(const QString &Name)
{
    Fields << Name;
    NormalizeFields();
}

void TCommonDataSet::NormalizeFields()
{
    // Sorting comes first because std::unique drops only neighbours. The stable sort keeps the
    // earliest spelling: "ID", "count", "Count" becomes "count", "ID".
    std::stable_sort(Fields.begin(), Fields.end(), [](const QString &A, const QString &B) {
        return A.compare(B, Qt::CaseInsensitive) < 0;
    });
    const auto Same = [](const QString &A, const QString &B) {
        return A.compare(B, Qt::CaseInsensitive) == 0;
    };
    Fields.erase(std::unique(Fields.begin(), Fields.end(), Same), Fields.end());
}

TCommonDataSet *TCommonDataSet::AddChild(std::unique_ptr<TCommonDataSet> Child)
{
    // The parent owns the child; the returned pointer is valid as long as the parent lives.
    FChildDataSets.push_back(std::move(Child));
    return FChildDataSets.back().get();
}

void TCommonDataSet::Next()
{
    TfrxUserDataSet::Next();
    if (Eof())
        Close();
}

bool TCommonDataSet::GetReportValue(const QString &VarName, QVariant &Value)
{
    if (VarName.compare(CountField, Qt::CaseInsensitive) == 0) {
        Value = DataCount();
        return true;
    }
    return GetChildValue(VarName, Value);
}

bool TCommonDataSet::GetRecordValue(int RecNo, const QString &VarName, QVariant &Value)
{
    Q_UNUSED(RecNo);
    return GetReportValue(VarName, Value);
}

bool TCommonDataSet::GetChildValue(const QString &VarName, QVariant &Value)
{
    for (const auto &Child : FChildDataSets) {
        // Each child gets a fresh copy, since removing the prefix changes the name. A child that
        // matches the prefix but not the field lets the search go on.
        QString Rest = VarName;
        if (TStringTypeHelper::RemoveKeyPrefix(Rest, Child->Prefix()) &&
            Child->GetReportValue(Rest, Value))
            return true;
    }
    return false;
}
