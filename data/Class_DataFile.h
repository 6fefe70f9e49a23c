#pragma once
#include "core/Exception.h"
#include "core/FormatSettings.h"

#include <QString>

// An empty or malformed path where a file is needed.
TALLYVOX_DECLARE_EXCEPTION(EArgumentException, Exception)

// The file that an object or a list was last read from or written to, with
// that file's last-write time as it was at that moment. A later look at the
// disk (IsChanged) then tells whether somebody else rewrote the file.
struct TDataFile
{
    // In spite of its name the last-write time, read right after a load or a
    // save; 0 while no time was recorded.
    TDateTime FileCreateTime = 0;
    // Selects the item files of a list kept as one file per item in a folder.
    QString FileMask;
    QString FileNameOnly;
    QString Folder;

    const QString &FileName() const { return FFileName; }
    // Keeps FileNameOnly and Folder in step; FileMask and the time stay.
    void SetFileName(const QString &Value);

    void Assign(const TDataFile &Value) { *this = Value; }
    void Clear();

    bool Exists() const;
    bool IsChanged() const;
    void ReadFileCreateTime();
    bool SameFile(const TDataFile &AFile) const;
    // Stamps the file with the current time and records the time the file
    // system kept, so that IsChanged right afterwards answers false.
    void WriteFileCreateTime();

private:
    QString FFileName;
};
