/*
 * Lets callbacks supply the rows and values of a data set, while the set itself tracks only a
 * record number and an active flag. First must run before Eof can report a row. Sets and lists
 * point at each other without ownership, and both sides unlink on destruction, so either may go
 * first.
 */
#include "platform/report/UserDataSet.h"

#include <algorithm>

TfrxUserDataSet::TfrxUserDataSet() = default;

TfrxUserDataSet::~TfrxUserDataSet()
{
    // Each list forgets this data set; copy first, as Remove edits FLists.
    const std::vector<TfrxDataSetList *> lists = FLists;
    for (TfrxDataSetList *list : lists)
        list->Remove(this);
}

void TfrxUserDataSet::First()
{
    FActive = true;
    // Reset before the handler runs, so OnFirst already sees record 0.
    FRecNo = 0;
    if (OnFirst)
        OnFirst();
}

void TfrxUserDataSet::Next()
{
    ++FRecNo;
    if (OnNext)
        OnNext();
}

void TfrxUserDataSet::Prior()
{
    if (FRecNo > 0)
        --FRecNo;
    if (OnPrior)
        OnPrior();
}

bool TfrxUserDataSet::Eof()
{
    // An unopened set or one without a handler counts as finished, so loops over it end.
    if (!FActive || !OnCheckEOF)
        return true;
    bool eof = false;
    OnCheckEOF(eof);
    return eof;
}

void TfrxUserDataSet::Close()
{
    FActive = false;
}

QVariant TfrxUserDataSet::Value(const QString &FieldName)
{
    QVariant value;
    if (OnGetValue)
        OnGetValue(FieldName, value);
    return value;
}

TfrxDataSetList::~TfrxDataSetList()
{
    Clear();
}

void TfrxDataSetList::Add(TfrxUserDataSet *DataSet)
{
    if (!DataSet || IndexOf(DataSet) >= 0)
        return;
    FItems.push_back(DataSet);
    DataSet->FLists.push_back(this);
}

void TfrxDataSetList::Remove(TfrxUserDataSet *DataSet)
{
    // A null or unlisted pointer is never dereferenced.
    const auto it = std::find(FItems.begin(), FItems.end(), DataSet);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    std::erase(DataSet->FLists, this);
}

void TfrxDataSetList::Clear()
{
    // Unlinks directly, since Remove would change FItems during the loop.
    for (TfrxUserDataSet *dataSet : FItems)
        std::erase(dataSet->FLists, this);
    FItems.clear();
}

int TfrxDataSetList::IndexOf(const TfrxUserDataSet *DataSet) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), DataSet);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

TfrxUserDataSet *TfrxDataSetList::Find(const QString &UserName) const
{
    for (TfrxUserDataSet *dataSet : FItems)
        if (dataSet->UserName().compare(UserName, Qt::CaseInsensitive) == 0)
            return dataSet;
    return nullptr;
}
