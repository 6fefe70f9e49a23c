/*
 * Checks how a file record keeps a name and a time, and how that time shows whether the file on
 * disk has changed since. The tests record a time by reading or stamping it, then move the time of
 * the real file and ask IsChanged. The last test shows the data root passing its record on through
 * Assign but not through Create.
 */
#include "common/TestUtil.h"
#include "core/File_Functions.h"
#include "data/Class_AbstractData.h"
#include "data/Class_DataFile.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Moves a file's modification time, as another program rewriting it would.
void Touch(const QString &Name, int SecondsAgo)
{
    QFile File(Name);
    // The file has to be open for its time to be set. A failed ASSERT leaves only this function,
    // so the calling test would run on with the time unmoved.
    ASSERT_TRUE(File.open(QIODevice::ReadWrite));
    ASSERT_TRUE(File.setFileTime(QDateTime::currentDateTime().addSecs(-SecondsAgo),
                                 QFileDevice::FileModificationTime));
}

} // namespace

TEST(DataFile, FileNameKeepsNameAndFolderInStep)
{
    TDataFile File;
    File.FileMask = "*.ini";
    File.FileCreateTime = 5;
    // Name and folder are derived from the path; the mask and the recorded time are left as they
    // were.
    File.SetFileName("/home/user/Ini/MyFirm.ini");
    EXPECT_EQ(File.FileName(), "/home/user/Ini/MyFirm.ini");
    EXPECT_EQ(File.FileNameOnly, "MyFirm.ini");
    EXPECT_EQ(File.Folder, TFileUtil::GetFolder("/home/user/Ini/MyFirm.ini"));
    EXPECT_EQ(File.FileMask, "*.ini");
    EXPECT_EQ(File.FileCreateTime, 5);

    File.Clear();
    EXPECT_TRUE(File.FileName().isEmpty());
    EXPECT_TRUE(File.FileNameOnly.isEmpty());
    EXPECT_TRUE(File.Folder.isEmpty());
    EXPECT_TRUE(File.FileMask.isEmpty());
    EXPECT_EQ(File.FileCreateTime, 0);
}

TEST(DataFile, SameFileNeedsTheExactNameAndTime)
{
    TDataFile A;
    A.SetFileName("/data/List.ini");
    A.FileCreateTime = 45000.5;
    TDataFile B;
    B.Assign(A);
    EXPECT_TRUE(A.SameFile(B));
    B.SetFileName("/data/list.ini");
    EXPECT_FALSE(A.SameFile(B));
    B.SetFileName("/data/List.ini");
    // The name matches again, so the time alone makes the two differ.
    B.FileCreateTime = 45000.25;
    EXPECT_FALSE(A.SameFile(B));
}

TEST(DataFile, IsChangedFollowsTheDisk)
{
    QTemporaryDir Dir;
    const QString Name = Dir.filePath("a.ini");
    testutil::WriteBytes(Name, "[A]\r\n");
    // Makes the file an hour old, because a file just written would pass the 60-second check below
    // without any stamp.
    Touch(Name, 3600);

    TDataFile File;
    File.SetFileName(Name);
    EXPECT_TRUE(File.Exists());
    File.WriteFileCreateTime();
    EXPECT_NE(File.FileCreateTime, 0);
    EXPECT_FALSE(File.IsChanged());
    // The stamp is the current time, not the hour-old one.
    EXPECT_GT(QFileInfo(Name).lastModified(), QDateTime::currentDateTime().addSecs(-60));

    // The new time lies before the recorded one and still counts as a change: IsChanged looks for
    // a difference, not for a later time.
    Touch(Name, 7200);
    EXPECT_TRUE(File.IsChanged());
    File.ReadFileCreateTime();
    EXPECT_FALSE(File.IsChanged());

    // A vanished file reads as time 0: changed while a time was recorded.
    QFile::remove(Name);
    EXPECT_FALSE(File.Exists());
    EXPECT_TRUE(File.IsChanged());
    // A new record holds time 0, the same as a file that is not there, so nothing has changed.
    EXPECT_FALSE(TDataFile().IsChanged());
}

TEST(DataFile, StampingNeedsAUsablePath)
{
    TDataFile File;
    // Having no name at all raises, unlike a name whose file is missing.
    EXPECT_THROW(File.WriteFileCreateTime(), EArgumentException);
    // A path that names no file is left alone and records no time.
    QTemporaryDir Dir;
    File.SetFileName(Dir.filePath("missing.ini"));
    File.WriteFileCreateTime();
    EXPECT_EQ(File.FileCreateTime, 0);
    EXPECT_FALSE(File.Exists());
}

TEST(AbstractData, RootKnowsNoKeyAndCopiesOnlyItsFile)
{
    TAbstractData A;
    EXPECT_FALSE(A.Read("ID", "1"));
    EXPECT_EQ(A.ClassName(), "TAbstractData");
    EXPECT_EQ(A.New(), nullptr);
    A.DataFile.SetFileName("/x/a.ini");
    A.DataFile.FileCreateTime = 7;
    auto B = A.Create();
    EXPECT_TRUE(B->DataFile.FileName().isEmpty());
    EXPECT_FALSE(B->SameData(A));
    B->Assign(A);
    EXPECT_TRUE(B->SameData(A));
    // Clear leaves the object's file alone.
    B->Clear();
    EXPECT_EQ(B->DataFile.FileName(), "/x/a.ini");
}
