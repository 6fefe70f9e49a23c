#pragma once
// Several file rows edited at once. Their values are merged into one common
// row whose records tell whether every file shares the value (IsCommon);
// the editor marks the values the user changed (IsMarked), and only those
// are written, with one UPDATE over all the files of the group.
#include "database/Class_Basoran_Data.h"
#include "database/Class_Basoran_File.h"

class TBasoranFileGroup : public TBasoranData
{
    TALLYVOX_DATA_CLASS(TBasoranFileGroup)

public:
    TBasoranFileGroup();
    ~TBasoranFileGroup() override;

    // The merged values.
    TBasoranFile CommonFile;
    // Not owned: the group's file rows, in the order they were added.
    TBasoranFileList BasoranFiles{false};

    // The first file is copied into the common row; every later one makes
    // the values it does not share with the group uncommon.
    void AddFile(TBasoranFile *AFile);
    // Replaces the statement by the UPDATE of the marked values over the
    // group's files (every value and key bound); false, leaving the
    // statement alone, when the group is empty or nothing is marked.
    bool FillQuery(TDBQuery &Query) override;

private:
    void MergeFile(const TBasoranFile &AFile);
};
