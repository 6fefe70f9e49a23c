#pragma once
// Playlists as master records: moving to a playlist loads its items into the
// detail data set named after it with ".File" ("PlayList.File").
#include "media/Class_PlayLists.h"
#include "reports/DataSet_Common.h"

class TMediaDataSet;

class TPlayListDataSet : public TCommonDataSet
{
    friend class TCommonDataSet;

public:
    ~TPlayListDataSet() override;

    // The playlist becomes the only record.
    void SetData(TPlayList *PlayList);
    // The list's playlists become the records (not copied, not owned) and
    // "Count" joins the fields.
    void SetData(const TPlayLists &PlayLists);
    void ClearData();

    TPlayList *PlayList() const { return FPlayList; }
    TMediaDataSet *DataSetMedia() const { return FDataSetMedia.get(); }
    // Whether moving loads the detail data set with the playlist's items.
    bool FShowFiles = true;

    int DataCount() const override { return FPlayLists.Count(); }
    bool GetReportValue(const QString &VarName, QVariant &Value) override;

protected:
    TPlayListDataSet(TCommonDataSets *ADataSets, const QString &AUserName,
                     const QString &APrefix = QString(), bool Embedded = false);
    void InitFields() override;

private:
    TPlayList *FPlayList = nullptr;
    TPlayLists FPlayLists{false};
    std::unique_ptr<TMediaDataSet> FDataSetMedia;

    void DoCheckEOF(bool &Eof);
    void DoMove();
};
