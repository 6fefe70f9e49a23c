#include "data/Class_DataFile.h"

#include "core/File_Functions.h"

#include <QDateTime>
#include <QFile>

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
        throw EArgumentException(QStringLiteral("Invalid path \"%1\"").arg(FFileName));
    // The file is stamped with the clock as it is, and the time is then read
    // back through the same reader that IsChanged uses, so the two always
    // compare equal until somebody else writes the file.
    QFile File(FFileName);
    if (File.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        File.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    ReadFileCreateTime();
}
