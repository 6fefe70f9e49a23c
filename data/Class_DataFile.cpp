#include "data/Class_DataFile.h"

#include "core/File_Functions.h"

void TDataFile::SetFileName(const QString &Value)
{
    FFileName = Value;
    Folder = TFileUtil::GetFolder(Value);
    FileNameOnly = TFileUtil::GetFileName(Value);
}

void TDataFile::Clear()
{
    SetFileName(QString());
    FileCreateTime = 0;
    FileNameOnly.clear();
    Folder.clear();
    FileMask.clear();
}

bool TDataFile::Exists() const
{
    return TFileUtil::FileExists(FFileName);
}

bool TDataFile::IsChanged() const
{
    // Both sides come from the same reader of the disk, so an exact compare holds.
    return TFileUtil::GetLastWriteTime(FFileName) != FileCreateTime;
}

void TDataFile::ReadFileCreateTime()
{
    FileCreateTime = TFileUtil::GetLastWriteTime(FFileName);
}

bool TDataFile::SameFile(const TDataFile &AFile) const
{
    return FFileName == AFile.FFileName && FileCreateTime == AFile.FileCreateTime;
}

void TDataFile::WriteFileCreateTime()
{
    if (FFileName.isEmpty() || FFileName.contains(QChar(0)))
        throw EArgumentException(QStringLiteral("Invalid path"));
    TFileUtil::SetLastWriteTime(FFileName, TFileUtil::Now());
    ReadFileCreateTime();
}
