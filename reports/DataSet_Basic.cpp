/*
 * Feeds the report engine's record loop from a list of borrowed property objects. SetData fills
 * FDataList and calls First(); a move within the data puts the object at RecNo() into FData, and
 * field requests go to that object first. The engine reaches all this through the callbacks set in
 * the constructor.
 */
#include "reports/DataSet_Basic.h"

#include "data/Class_BasicProp.h"

TBasicDataSet::TBasicDataSet(TCommonDataSets *ADataSets, const QString &AUserName,
                             const QString &APrefix, bool Embedded)
    : TCommonDataSet(ADataSets, AUserName, APrefix, Embedded)
{
    OnCheckEOF = [this](bool &Eof) { DoCheckEOF(Eof); };
    OnFirst = [this] { DoMove(); };
    OnNext = [this] { DoMove(); };
    OnPrior = [this] { DoMove(); };
    // DoGetValue ends in the virtual GetReportValue, so fields added by a derived class reach the
    // engine too.
    OnGetValue = [this](const QString &VarName, QVariant &Value) { DoGetValue(VarName, Value); };
}

TBasicDataSet::~TBasicDataSet() = default;

void TBasicDataSet::DoCheckEOF(bool &Eof)
{
    Eof = RecNo() >= DataCount();
}

void TBasicDataSet::DoMove()
{
    // Past the end FData stays as it was: with 3 records, RecNo 3 leaves the object of record 2
    // current.
    if (RecNo() < DataCount())
        FData = FDataList.Items(RecNo());
}

void TBasicDataSet::DoGetValue(const QString &VarName, QVariant &Value)
{
    GetReportValue(VarName, Value);
}

void TBasicDataSet::SetData(TBasicProp *Data)
{
    ClearData();
    if (Data)
        FDataList.Add(Data);
    First();
}

void TBasicDataSet::SetData(const IPropList &List)
{
    ClearData();
    for (int I = 0; I < List.Count(); ++I)
        FDataList.Add(List.PropByIndex(I));
    First();
    // AddField drops repeated names, so loading again still leaves one "Count".
    AddField(QStringLiteral("Count"));
}

void TBasicDataSet::ClearData()
{
    FDataList.Clear();
    FData = nullptr;
}

TBasicProp *TBasicDataSet::GetDataByRecNo(int RecNo) const
{
    return FDataList.ByIndex(RecNo);
}

bool TBasicDataSet::GetReportValue(const QString &VarName, QVariant &Value)
{
    if (FData && FData->ReportValue(VarName, Value, QString()))
        return true;
    return TCommonDataSet::GetReportValue(VarName, Value);
}

// Reads a record without moving the cursor. From RecNo 0 up only the object answers; the base's
// "Count" and children are not asked.
bool TBasicDataSet::GetRecordValue(int RecNo, const QString &VarName, QVariant &Value)
{
    if (RecNo < 0)
        return GetReportValue(VarName, Value);
    TBasicProp *Record = GetDataByRecNo(RecNo);
    return Record && Record->ReportValue(VarName, Value, QString());
}
