#pragma once
// The folders a playlist of the playout program draws its files from, with
// the options of each. This program keeps, copies and writes them with the
// playlist; it draws no file from them.
#include "data/Class_BasicProp.h"
#include "data/Class_BasicPropList.h"

class TFolderList : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TFolderList)

public:
    TFolderList();

    // A new folder source holds the defaults that Clear gives: its lines
    // leave them out, so a source read from a file must start from them.
    qint32 CheckHours = 24;
    bool CheckLists = false;
    bool CheckLog = false;
    bool Cyclic = false;
    TDataID FadeID = QStringLiteral("Default");
    qint32 FilesCount = 0;
    qint32 MaxFiles = 0;
    QString Path;
    bool Recurse = false;

    using TBasicProp::Assign;
    using TBasicProp::Read;
    void Clear() override;
    void Assign(const TBasicProp &Value) override;
    // The path resolves against the folder of the file being read.
    bool Read(const QString &AParam, const QString &AValue) override;
    // The path is written relative to the file's folder when it lies under
    // it, in the form the suite's other programs read.
    void Write(QStringList &SL, bool AddSection) override;

private:
    // The path was read with "\": relative, it is written so again.
    bool FBackslashes = false;
};

class TFolderLists : public TBasicPropList<TFolderList>
{
    using Base = TBasicPropList<TFolderList>;

public:
    explicit TFolderLists(bool AOwnsObjects = true);
    ~TFolderLists() override;

    QString ClassName() const override { return QStringLiteral("TFolderLists"); }

    // Exact comparison, letter case included.
    TFolderList *FindByPath(const QString &APath) const;
    // By path, ignoring the case of ASCII letters.
    void SortFolders();
};
