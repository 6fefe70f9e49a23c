#include "common/TestUtil.h"
#include "core/Type_Functions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <csignal>

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

const QByteArray Bom("\xEF\xBB\xBF");

class TextFile : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return FDir.filePath(name); }
    QTemporaryDir FDir;
};

TEST_F(TextFile, SaveWritesBomAndCrLfAfterEveryLine)
{
    const QStringList lines{QString::fromUtf8("[Files]"), QString::fromUtf8("Title=Песня"), ""};
    ASSERT_TRUE(TStringsTypeHelper::SaveToFileUTF8(lines, Path("a.txt")));
    EXPECT_EQ(ReadBytes(Path("a.txt")),
              Bom +
                  QByteArray("[Files]\r\nTitle=\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F\r\n\r\n"));

    // A save replaces the whole file and leaves nothing else beside it.
    ASSERT_TRUE(TStringsTypeHelper::SaveToFileUTF8({"x"}, Path("a.txt")));
    EXPECT_EQ(ReadBytes(Path("a.txt")), Bom + "x\r\n");
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList{"a.txt"});

    // An empty list is the mark alone.
    ASSERT_TRUE(TStringsTypeHelper::SaveToFileUTF8({}, Path("empty.txt")));
    EXPECT_EQ(ReadBytes(Path("empty.txt")), Bom);
}

TEST_F(TextFile, SaveInOtherEncodingsUsesTheirMarks)
{
    ASSERT_TRUE(TStringsTypeHelper::SaveToFileUTF8({"A"}, Path("le.txt"), TTextEncoding::UTF16LE));
    EXPECT_EQ(ReadBytes(Path("le.txt")), QByteArray("\xFF\xFE"
                                                    "A\0\r\0\n\0",
                                                    8));
    ASSERT_TRUE(TStringsTypeHelper::SaveToFileUTF8({"A"}, Path("be.txt"), TTextEncoding::UTF16BE));
    EXPECT_EQ(ReadBytes(Path("be.txt")), QByteArray("\xFE\xFF\0A\0\r\0\n", 8));
    ASSERT_TRUE(TStringsTypeHelper::SaveToFileUTF8({QString::fromUtf8("Ж€")}, Path("ansi.txt"),
                                                   TTextEncoding::ANSI));
    EXPECT_EQ(ReadBytes(Path("ansi.txt")), QByteArray("\xC6\x88\r\n"));
}

TEST_F(TextFile, SaveCreatesMissingFoldersAndReportsWhatItCannot)
{
    const QString nested = Path("one/two/list.txt");
    ASSERT_TRUE(TStringsTypeHelper::SaveToFileUTF8({"a"}, nested));
    EXPECT_EQ(ReadBytes(nested), Bom + "a\r\n");

    // A folder that cannot be made answers false.
    WriteBytes(Path("plain"), "not a folder");
    EXPECT_FALSE(TStringsTypeHelper::SaveToFileUTF8({"a"}, Path("plain/sub/list.txt")));

    // A file that cannot be created raises.
    QDir().mkpath(Path("folder.txt"));
    EXPECT_THROW(TStringsTypeHelper::SaveToFileUTF8({"a"}, Path("folder.txt")), EFCreateError);
}

TEST_F(TextFile, FailedWriteLeavesTheOldFileWhole)
{
    WriteBytes(Path("list.txt"), "old");
    // A file-size limit makes the disk "full" after 1 KB (each test runs in its own process).
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QStringList big(100, QString(100, u'x'));
    EXPECT_THROW(TStringsTypeHelper::SaveToFileUTF8(big, Path("list.txt")), EWriteError);
    EXPECT_EQ(ReadBytes(Path("list.txt")), "old");
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList{"list.txt"});
    // An append that does not fit answers false.
    EXPECT_FALSE(TStringsTypeHelper::AppendToFile(big, Path("list.txt")));
    setrlimit(RLIMIT_FSIZE, &saved);
}

TEST_F(TextFile, AppendWritesTheBomOnceForANewFile)
{
    const QString log = Path("logs/error.log");
    ASSERT_TRUE(TStringsTypeHelper::AppendToFile({"first"}, log));
    EXPECT_EQ(ReadBytes(log), Bom + "first\r\n");
    ASSERT_TRUE(TStringsTypeHelper::AppendToFile({QString::fromUtf8("второй"), "third"}, log));
    ASSERT_TRUE(TStringsTypeHelper::AppendToFile({}, log));
    EXPECT_EQ(ReadBytes(log),
              Bom + "first\r\n" + QString::fromUtf8("второй").toUtf8() + "\r\nthird\r\n");

    WriteBytes(Path("plain"), "x");
    EXPECT_FALSE(TStringsTypeHelper::AppendToFile({"a"}, Path("plain/sub.log")));
}

TEST_F(TextFile, LoadReadsUtf8ThenTheAnsiCodePage)
{
    struct Case
    {
        const char *Name;
        QByteArray Bytes;
        QStringList Lines;
    } cases[] = {
        {"utf8", Bom + "a=1\r\nb=\xD0\x96\r\n", {"a=1", QString::fromUtf8("b=Ж")}},
        {"utf8-no-bom", "a\nb", {"a", "b"}},
        // Windows-1251 with Cyrillic: invalid as UTF-8, so read in the ANSI code page.
        {"cp1251",
         "Title=\xCF\xE5\xF1\xED\xFF\r\n\xB8\xA8\r\n",
         {QString::fromUtf8("Title=Песня"), QString::fromUtf8("ёЁ")}},
        {"utf16le",
         QByteArray("\xFF\xFE"
                    "a\0=\0\x16\x04\r\0\n\0b\0",
                    14),
         {QString::fromUtf8("a=Ж"), "b"}},
        {"utf16be", QByteArray("\xFE\xFF\0a\0\r\0\n\0b", 10), {"a", "b"}},
        // A byte the code page lacks does not lose the rest.
        {"cp1251-hole", "\xC0\x98\xC1", {QString::fromUtf8("А\uFFFDБ")}},
        {"only-break", "\r\n", {""}},
        // Anything short of strict UTF-8 is read in the code page.
        {"truncated", "a\xD0\r\nb", {QString::fromUtf8("aР"), "b"}},
        {"overlong", "\xC0\xAF", {QString::fromUtf8("АЇ")}},
        {"surrogate", "\xED\xA0\x80", {QString::fromUtf8("н\u00A0Ђ")}},
    };
    for (const Case &c : cases) {
        WriteBytes(Path(c.Name), c.Bytes);
        QStringList lines{"stale"};
        EXPECT_TRUE(TStringsTypeHelper::LoadFromFileUTF8(lines, Path(c.Name))) << c.Name;
        EXPECT_EQ(lines, c.Lines) << c.Name;
    }
}

// A file of over 1 MiB whose line breaks and multi-byte characters lie across
// every multiple of 64 KiB: read in blocks, it must give the lines of the
// whole text cut at once.
QByteArray BytesAcrossBlockEdges(bool WithBom)
{
    QByteArray bytes = WithBom ? Bom : QByteArray();
    const QByteArray tails[] = {"\r\n", "\r", "\xD0\x96"}; // CR LF, CR alone, "Ж"
    for (int k = 1; k <= 16; ++k) {
        // The tail's first byte is the last byte before the edge.
        const qsizetype fill = k * 64 * 1024 - 1 - bytes.size() - 2;
        bytes += QByteArray(fill, 'x') + "\nk" + tails[k % 3] + "=value\r\n";
    }
    return bytes + "last\r";
}

TEST_F(TextFile, LoadOfALargeFileGivesTheLinesOfTheWholeText)
{
    for (const bool bom : {false, true}) {
        const QByteArray bytes = BytesAcrossBlockEdges(bom);
        WriteBytes(Path("large"), bytes);
        QStringList expected;
        TStringsTypeHelper::SetText(expected, QString::fromUtf8(bom ? bytes.mid(3) : bytes));
        QStringList lines;
        ASSERT_TRUE(TStringsTypeHelper::LoadFromFileUTF8(lines, Path("large")));
        EXPECT_TRUE(lines == expected) << bom << ": " << lines.size() << " lines";
        EXPECT_EQ(lines.last(), "last");
    }
    // A byte that is not UTF-8 far into the file: the whole file, the lines
    // before that byte included, is read in the code page.
    const QByteArray ansi = BytesAcrossBlockEdges(false) + "\nTitle=\xCF\xE5\xF1\xED\xFF";
    WriteBytes(Path("ansi"), ansi);
    QStringList expected, lines;
    TStringsTypeHelper::SetText(expected, DecodeAnsiOrBom(ansi));
    ASSERT_TRUE(TStringsTypeHelper::LoadFromFileUTF8(lines, Path("ansi")));
    EXPECT_TRUE(lines == expected);
    EXPECT_EQ(lines.last(), QString::fromUtf8("Title=Песня"));
    EXPECT_EQ(lines.filter(QString::fromUtf8("kР–=")).size(), 5);
}

// Loaded lines share one buffer per block of the file: each must still behave
// as a text of its own, whatever happens to the others.
TEST_F(TextFile, LoadedLinesAreIndependentTextsThatEndInNul)
{
    WriteBytes(Path("shared"), QByteArray("A=1\r\nB=\xD0\x96\r\nC") + '\0' + "D\n\nlast");
    QStringList lines;
    ASSERT_TRUE(TStringsTypeHelper::LoadFromFileUTF8(lines, Path("shared")));
    ASSERT_EQ(lines, (QStringList{"A=1", QString::fromUtf8("B=Ж"), QString("C") + QChar(0) + "D",
                                  "", "last"}));
    for (const QString &line : lines)
        EXPECT_EQ(line.utf16()[line.size()], 0) << line.toStdString();
    lines[0] += "23";
    lines[2].replace(0, 1, "c");
    EXPECT_EQ(lines.at(1), QString::fromUtf8("B=Ж"));
    EXPECT_EQ(lines.at(2).size(), 3);
    // The last line outlives the others and may grow where they were.
    QString kept = lines.at(1);
    lines.clear();
    kept += QString(300, u'x');
    EXPECT_EQ(kept.left(3), QString::fromUtf8("B=Ж"));
    EXPECT_EQ(kept.size(), 303);
    EXPECT_EQ(kept.utf16()[kept.size()], 0);
}

TEST_F(TextFile, LoadAnswersFalseForEmptyAndMissingFiles)
{
    WriteBytes(Path("empty"), "");
    WriteBytes(Path("bom-only"), Bom);
    for (const char *name : {"empty", "bom-only", "missing"}) {
        QStringList lines{"stale"};
        EXPECT_FALSE(TStringsTypeHelper::LoadFromFileUTF8(lines, Path(name))) << name;
        EXPECT_TRUE(lines.isEmpty()) << name;
    }
    EXPECT_EQ(LoadTextFile(Path("missing")), "");
}

TEST_F(TextFile, TextFilesRoundTrip)
{
    ASSERT_TRUE(SaveTextFile(Path("t.txt"), "one\ntwo\r\nthree"));
    EXPECT_EQ(ReadBytes(Path("t.txt")), Bom + "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(LoadTextFile(Path("t.txt")), "one\r\ntwo\r\nthree\r\n");
}

TEST(CompressedText, IsOnePlainZlibStream)
{
    const QByteArray bytes = QByteArray("Path=/music/a.mp3\r\n").repeated(100);
    const QByteArray stream =
        QByteArray::fromBase64(TBytesTypeHelper::ToBase64Compressed(bytes).toLatin1());
    // RFC 1950 header: deflate with a 32K window, default level.
    ASSERT_GE(stream.size(), 6);
    EXPECT_EQ(static_cast<unsigned char>(stream[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(stream[1]), 0x9C);

    QByteArray out(bytes.size() + 16, '\0');
    uLongf outSize = static_cast<uLongf>(out.size());
    uLong used = static_cast<uLong>(stream.size());
    ASSERT_EQ(uncompress2(reinterpret_cast<Bytef *>(out.data()), &outSize,
                          reinterpret_cast<const Bytef *>(stream.constData()), &used),
              Z_OK);
    EXPECT_EQ(used, static_cast<uLong>(stream.size())); // nothing after the one stream
    EXPECT_EQ(out.left(static_cast<qsizetype>(outSize)), bytes);
}

} // namespace
