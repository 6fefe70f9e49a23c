#include "core/FileRewrite.h"
#include "common/TestUtil.h"
#include "core/Exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

class FileRewrite : public testing::Test
{
protected:
    QString File(const QString &Name, const QByteArray &Bytes)
    {
        const QString Path = FDir.filePath(Name);
        WriteBytes(Path, Bytes);
        return Path;
    }
    QStringList Names() const
    {
        return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    static mode_t Mode(const QString &Path)
    {
        struct stat Info
        {
        };
        EXPECT_EQ(::stat(QFile::encodeName(Path).constData(), &Info), 0);
        return Info.st_mode & 07777;
    }
    static bool Write(QFile &File, const QByteArray &Bytes)
    {
        return File.write(Bytes) == Bytes.size();
    }

    QTemporaryDir FDir;
};

} // namespace

// The new version takes the old one's mode; a link stays a link to it.
TEST_F(FileRewrite, ReplaceKeepsTheModeAndFollowsALink)
{
    const QString Target = File("a.mp3", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(Target).constData(), 0640), 0);
    const QString Link = FDir.filePath("link.mp3");
    ASSERT_TRUE(QFile::link(Target, Link));
    QString Error;
    ASSERT_TRUE(filerewrite::Replace(
        Link, [](QFile &F) { return Write(F, "new"); }, Error))
        << Error.toStdString();
    EXPECT_EQ(ReadBytes(Target), "new");
    EXPECT_TRUE(QFileInfo(Link).isSymLink());
    EXPECT_EQ(Mode(Target), 0640u);
    EXPECT_EQ(Names(), QStringList({"a.mp3", "link.mp3"}));
}

// A temporary left by a killed write of this file goes with the next write,
// also one of a temporary's own; those of other files stay.
TEST_F(FileRewrite, AStaleTemporaryOfTheTargetIsRemoved)
{
    const QString Target = File("a.flac", "old");
    File(".tallyvox-new.a.flac", "stale");
    File(".tallyvox-new..tallyvox-new.a.flac", "stale");
    File(".tallyvox-new.b.flac", "other");
    EXPECT_EQ(filerewrite::TempNameOf(Target), FDir.filePath(".tallyvox-new.a.flac"));
    QString Error;
    ASSERT_TRUE(filerewrite::Replace(
        Target, [](QFile &F) { return Write(F, "new"); }, Error));
    EXPECT_EQ(ReadBytes(Target), "new");
    EXPECT_EQ(Names(), QStringList({".tallyvox-new.b.flac", "a.flac"}));
}

// Whatever fails, the old version stays byte for byte and no temporary is left.
TEST_F(FileRewrite, AFailureLeavesTheTargetAndNoTemporary)
{
    const QString Target = File("a.ogg", "old");
    QString Error;
    EXPECT_FALSE(filerewrite::Replace(
        Target, [](QFile &F) { return Write(F, "half") && false; }, Error));
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_EQ(ReadBytes(Target), "old");

    Error.clear();
    EXPECT_FALSE(filerewrite::EditCopy(
        FDir.filePath("missing.ogg"), false, [](const QString &) {}, Error));
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_THROW(filerewrite::EditCopy(
                     Target, false,
                     [](const QString &Copy) {
                         WriteBytes(Copy, "half");
                         throw Exception("stop");
                     },
                     Error),
                 Exception);
    EXPECT_EQ(ReadBytes(Target), "old");

    // A file this user may not change is refused, even where the folder
    // would let a rename replace it.
    ASSERT_EQ(::chmod(QFile::encodeName(Target).constData(), 0444), 0);
    if (::geteuid() != 0) {
        EXPECT_FALSE(filerewrite::Replace(
            Target, [](QFile &F) { return Write(F, "x"); }, Error));
        EXPECT_FALSE(filerewrite::EditCopy(
            Target, false, [](const QString &) {}, Error));
        EXPECT_EQ(ReadBytes(Target), "old");
    }
    EXPECT_EQ(Names(), QStringList({"a.ogg"}));
}

// Edits of the copy by nested writers (a whole-file writer among them) make
// one change of the target, renamed over it once, with its times on request.
TEST_F(FileRewrite, EditCopyGathersNestedWritesIntoOneReplacement)
{
    const QString Target = File("a.mp3", "audio");
    const QDateTime Old = QDateTime::fromString("2001-02-03T04:05:06.789", Qt::ISODate);
    {
        QFile Stamp(Target);
        ASSERT_TRUE(Stamp.open(QIODevice::ReadWrite));
        ASSERT_TRUE(Stamp.setFileTime(Old, QFileDevice::FileModificationTime));
        ASSERT_TRUE(Stamp.setFileTime(Old, QFileDevice::FileAccessTime));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(Target).constData(), 0604), 0);
    QString Error;
    QString Seen;
    ASSERT_TRUE(filerewrite::EditCopy(
        Target, true,
        [&](const QString &Copy) {
            EXPECT_TRUE(filerewrite::IsPrivateCopy(Copy));
            EXPECT_EQ(ReadBytes(Target), "audio") << "the target waits for the end";
            QString Inner;
            ASSERT_TRUE(filerewrite::EditCopy(
                Copy, false, [&](const QString &Same) { Seen = Same; }, Inner));
            ASSERT_TRUE(filerewrite::Replace(
                Copy, [](QFile &F) { return Write(F, "tag1+audio"); }, Inner));
            WriteBytes(Copy, ReadBytes(Copy) + "+tag2");
        },
        Error))
        << Error.toStdString();
    EXPECT_EQ(Seen, filerewrite::TempNameOf(QFileInfo(Target).canonicalFilePath()));
    EXPECT_FALSE(filerewrite::IsPrivateCopy(Seen));
    // The times before the bytes: reading sets the access time.
    EXPECT_EQ(QFileInfo(Target).lastModified(), Old);
    EXPECT_EQ(QFileInfo(Target).lastRead(), Old);
    EXPECT_EQ(ReadBytes(Target), "tag1+audio+tag2");
    EXPECT_EQ(Mode(Target), 0604u);
    EXPECT_EQ(Names(), QStringList({"a.mp3"}));
}
