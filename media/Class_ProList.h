#pragma once
// The suite's own list file (".pro"): a header section with the list's
// description and view state, then the media items.
#include "data/Class_BasicProp.h"
#include "media/Class_MediaList.h"

#include <memory>

class TProList : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TProList)

public:
    TProList();
    ~TProList() override;

    QString Title;
    // The item count the file claims; only informational.
    qint32 FilesCount = 0;
    // First visible and focused rows of the list view; -1 for none.
    qint32 ListTopItem = -1;
    qint32 ListFocusedItem = -1;

    TMediaList &Medias() { return *FMedias; }
    const TMediaList &Medias() const { return *FMedias; }

    using TBasicProp::Assign;
    using TBasicProp::Read;
    void Clear() override;
    void Assign(const TBasicProp &Value) override;
    bool Read(const QString &AParam, const QString &AValue) override;
    // "[Header]" is written whatever AddSection says: readers find the list
    // by it.
    void Write(QStringList &SL, bool AddSection) override;
    void OnAfterRead(const QStringList &SL) override;
    // Relative item paths resolve against the list file's folder.
    void SetDataFileName(const QString &AFileName) override;

private:
    std::unique_ptr<TMediaList> FMedias;
};
