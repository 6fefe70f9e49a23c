/*
 * Runs a master and detail pair: the playlists are the records here, and the current playlist's
 * items are loaded into a second data set. SetData calls First(), whose callback loads the first
 * playlist and its items; later moves reload the detail. The playlists are borrowed and must
 * outlive their use here.
 */
#include "reports/DataSet_PlayList.h"

#include "media/Class_MediaList.h"
#include "reports/DataSet_Media.h"

TPlayListDataSet::TPlayListDataSet(TCommonDataSets *ADataSets, const QString &AUserName,
                                   const QString &APrefix, bool Embedded)
    : TCommonDataSet(ADataSets, AUserName, APrefix, Embedded)
{
    // Not embedded, so the detail is offered to the report as a data set of its own. It joins
    // ADataSets before this one does.
    FDataSetMedia = TCommonDataSet::Create<TMediaDataSet>(ADataSets, AUserName,
                                                          QStringLiteral("File"), false);
    OnCheckEOF = [this](bool &Eof) { DoCheckEOF(Eof); };
    OnFirst = [this] { DoMove(); };
    OnNext = [this] { DoMove(); };
    OnPrior = [this] { DoMove(); };
    OnGetValue = [this](const QString &VarName, QVariant &Value) { GetReportValue(VarName, Value); };
}

TPlayListDataSet::~TPlayListDataSet() = default;

void TPlayListDataSet::InitFields()
{
    TCommonDataSet::InitFields();
    TPlayList().ReportFields(Fields, QString());
}

void TPlayListDataSet::DoCheckEOF(bool &Eof)
{
    Eof = RecNo() >= DataCount();
    // At the end the last playlist stays current, so fields read after the loop still answer; with
    // no playlists it is null.
    if (Eof)
        FPlayList = DataCount() > 0 ? FPlayLists.Items(DataCount() - 1) : nullptr;
}

void TPlayListDataSet::DoMove()
{
    if (RecNo() >= DataCount())
        return;
    FPlayList = FPlayLists.Items(RecNo());
    // Read at every move, so FShowFiles has to be set before SetData to affect the first playlist.
    if (FShowFiles)
        FDataSetMedia->SetData(FPlayList->Medias());
    else
        FDataSetMedia->ClearData();
}

void TPlayListDataSet::SetData(TPlayList *PlayList)
{
    ClearData();
    if (PlayList)
        FPlayLists.Add(PlayList);
    First();
}

void TPlayListDataSet::SetData(const TPlayLists &PlayLists)
{
    ClearData();
    for (TPlayList *PlayList : PlayLists)
        FPlayLists.Add(PlayList);
    First();
    AddField(QStringLiteral("Count"));
}

void TPlayListDataSet::ClearData()
{
    FPlayLists.Clear();
    FPlayList = nullptr;
    // The detail holds objects of the old playlist and must be emptied with it.
    FDataSetMedia->ClearData();
}

// GetRecordValue is not overridden, so a request with a record number also gets the current
// playlist.
bool TPlayListDataSet::GetReportValue(const QString &VarName, QVariant &Value)
{
    if (FPlayList && FPlayList->ReportValue(VarName, Value, QString()))
        return true;
    return TCommonDataSet::GetReportValue(VarName, Value);
}
