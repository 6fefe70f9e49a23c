/*
 * Checks how TFileFind collects files and folders by mask, how masks are split and matched, and
 * how TFileUtil finds a path written in another case. The fixture lays out a fixed tree, pins the
 * sorting locale and redirects the error sink into two globals, so a test can compare exact
 * ordered lists and also see whether a search reported an error. The mask and lookup tests need
 * none of that and stand outside the fixture.
 */
#include "core/File_Functions.h"
#include "core/Hooks.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The sink takes plain functions, which carry no object, so what they record has to live in
// globals. SetUp clears both before each fixture test.
QStringList gDetails;
int gErrors = 0;
void RecordDetails(const QString &detail)
{
    gDetails << detail;
}
void RecordThrow(std::exception_ptr)
{
    ++gErrors;
}

class FileFind : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Five files lie directly in the root and four below it, in three folders: Sub, Sub/Deep
        // and Other. The counts 5 and 12 further down depend on this list.
        for (const char *file : {"a.mp3", "B.WAV", "noext", ".hidden.mp3", "c.txt", "Sub/c.MP3",
                                 "Sub/Deep/d.wav", "Sub/Deep/e.txt", "Other/f.mp3"})
            testutil::WriteBytes(Root() + file, "x");
        gDetails.clear();
        gErrors = 0;
        Hooks::SetErrorSink(&RecordDetails, &RecordThrow);
        // Sorting follows the user's locale.
        SetUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // The sink and the locale are global, so they are reset to keep this fixture from
        // influencing other tests.
        Hooks::SetErrorSink(nullptr, nullptr);
        ResetUserLocale();
    }

    QString Root() const { return FDir.path() + u'/'; }
    // The found paths below the root.
    QStringList Found(const TFileFind &Find) const
    {
        QStringList result;
        for (const QString &path : Find.FoundFiles)
            result << path.mid(Root().size());
        return result;
    }

private:
    QTemporaryDir FDir;
};

} // namespace

TEST_F(FileFind, MasksIgnoreCaseAndRecursionDescends)
{
    TFileFind flat;
    flat.FindFiles(Root(), "*.mp3;*.WAV", false, false);
    // The order ignores case: by character code "B.WAV" would come before "a.mp3".
    EXPECT_EQ(Found(flat), (QStringList{".hidden.mp3", "a.mp3", "B.WAV"}));

    TFileFind deep;
    // A blank separates masks just as a semicolon does. Results from all levels form one list
    // sorted by path, so Other/f.mp3 stands before Sub/c.MP3.
    deep.FindFiles(Root(), "*.mp3 *.wav", true, false);
    EXPECT_EQ(Found(deep), (QStringList{".hidden.mp3", "a.mp3", "B.WAV", "Other/f.mp3", "Sub/c.MP3",
                                        "Sub/Deep/d.wav"}));

    TFileFind reverse;
    reverse.FindFiles(Root(), "*.mp3;*.wav",
                      {TFileFindOption::ffoRecurse, TFileFindOption::ffoReverseSort});
    QStringList expected = Found(deep);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(Found(reverse), expected);
    EXPECT_TRUE(gDetails.isEmpty());
}

TEST_F(FileFind, StarDotStarAlsoFindsNamesWithoutDot)
{
    // "*.*" includes noext, giving all five root files. "*." below matches none of them.
    EXPECT_EQ(TFileFind::CountFiles(Root(), "*.*"), 5);
    TFileFind find;
    find.FindFiles(Root(), "*.", false, false);
    EXPECT_TRUE(find.IsEmpty());
}

TEST_F(FileFind, FilesAndFoldersAreSortedTogether)
{
    TFileFind find;
    find.FindFiles(Root() + "Sub", "*.*", true, false);
    // A second search adds to the results of the first and sorts the whole list again, which puts
    // Sub/Deep right before its own files.
    find.FindFolders(Root() + "Sub", "*.*", true, false);
    EXPECT_EQ(Found(find),
              (QStringList{"Sub/c.MP3", "Sub/Deep", "Sub/Deep/d.wav", "Sub/Deep/e.txt"}));

    TFileFind both;
    both.Find(Root(), "*",
              {TFileFindOption::ffoFiles, TFileFindOption::ffoFolders,
               TFileFindOption::ffoReverseSort, TFileFindOption::ffoRecurse,
               TFileFindOption::ffoThreaded});
    // The list is read straight after the call, so Find must have finished even with ffoThreaded.
    const QStringList found = Found(both);
    // Bottom-up: every folder comes after everything below it.
    EXPECT_LT(found.indexOf("Sub/Deep/d.wav"), found.indexOf("Sub/Deep"));
    EXPECT_LT(found.indexOf("Sub/Deep"), found.indexOf("Sub"));
    // Nine files plus three folders.
    EXPECT_EQ(found.size(), 12);
}

TEST_F(FileFind, MissingFolderOrEmptyFilterFindsNothingSilently)
{
    // Since results add up in one object, a single IsEmpty check at the end covers all four
    // searches.
    TFileFind find;
    find.FindFiles(Root() + "none", "*.*", true, false);
    find.FindFiles(Root(), "  ", true, false);
    find.FindFiles("  ", "*.*", true, false);
    find.FindFiles("C:\\Music\\", "*.*", true, false);
    EXPECT_TRUE(find.IsEmpty());
    EXPECT_EQ(gErrors, 0);
}

TEST_F(FileFind, BadMaskIsReportedAndTheSearchReturns)
{
    TFileFind find;
    // The error goes to the sink and not to the caller, even in a threaded search. One bad mask
    // spoils the whole filter: the valid "*.mp3" finds nothing either.
    find.FindFiles(Root(), "*.mp3;[ab", true, true);
    EXPECT_EQ(gErrors, 1);
    EXPECT_EQ(gDetails, (QStringList{"TFileFind", "Folder: " + Root(), "Filter: *.mp3;[ab"}));
    EXPECT_TRUE(find.IsEmpty());
}

TEST_F(FileFind, SymbolicLinkLoopsAreListedButNotEntered)
{
    // This link leads back to the root, which contains Sub, so entering it would recurse without
    // end. The second link makes no loop, yet it is not entered either: f.mp3 is missing from the
    // result.
    ASSERT_TRUE(QFile::link(Root(), Root() + "Sub/loop"));
    ASSERT_TRUE(QFile::link(Root() + "Other", Root() + "Sub/other"));
    TFileFind find;
    find.Find(
        Root() + "Sub", "*",
        {TFileFindOption::ffoFiles, TFileFindOption::ffoFolders, TFileFindOption::ffoRecurse});
    EXPECT_EQ(Found(find), (QStringList{"Sub/c.MP3", "Sub/Deep", "Sub/Deep/d.wav", "Sub/Deep/e.txt",
                                        "Sub/loop", "Sub/other"}));
}

TEST(FileMasks, SplitMasks)
{
    // Blanks around a semicolon add no mask, but an empty place between or after semicolons does.
    // Quotes protect blanks inside a name, and a doubled quote stands for one.
    const std::pair<const char *, QStringList> cases[] = {
        {"*.mp3;*.wav", {"*.mp3", "*.wav"}},
        {"*.mp3; *.wav", {"*.mp3", "*.wav"}},
        {"  *.mp3 \t*.wav  ", {"*.mp3", "*.wav"}},
        {"*.mp3;", {"*.mp3", ""}},
        {"*.mp3;;*.wav", {"*.mp3", "", "*.wav"}},
        {"\"my list.m3u\";*.pls", {"my list.m3u", "*.pls"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"", {}},
    };
    for (const auto &[filter, masks] : cases)
        EXPECT_EQ(TFileFind::SplitMasks(filter), masks) << filter;
}

TEST(FileMasks, MatchesMask)
{
    struct TCase
    {
        const char *Name;
        const char *Mask;
        bool Matches;
    };
    // "*.*" follows the Windows habit of matching names without a dot. "[-]" is a literal hyphen
    // and "!" negates a set. "*x*x*" needs two separate x, so aXbXc matches and aXbc does not.
    // Case is ignored for Cyrillic letters as well.
    const TCase cases[] = {
        {"a.MP3", "*.mp3", true},
        {"a.mp3.bak", "*.mp3", false},
        {"noext", "*.*", true},
        {"noext", "*.", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"b1.log", "[a-c]?.log", true},
        {"d1.log", "[a-c]?.log", false},
        {"d1.log", "[!a-c]?.log", true},
        {"B1.LOG", "[a-c]?.log", true},
        {"x-y", "x[-]y", true},
        {"aXbXc", "*x*x*", true},
        {"aXbc", "*x*x*", false},
        {"", "*", true},
        {"01_Январь_2024.log", "*_январь_*.LOG", true},
        {"a", "", false},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(TFileFind::MatchesMask(QString::fromUtf8(c.Name), QString::fromUtf8(c.Mask)),
                  c.Matches)
            << c.Name << " ~ " << c.Mask;
    // Called directly, a set without its closing bracket throws; only a search turns this into a
    // report to the sink.
    EXPECT_THROW(TFileFind::MatchesMask("a", "[abc"), EMaskError);
}

TEST(FileMasks, ToOptions)
{
    EXPECT_EQ(TFileFind::ToOptions(true, false), TFileFindOptions{TFileFindOption::ffoRecurse});
    EXPECT_EQ(TFileFind::ToOptions(false, true), TFileFindOptions{TFileFindOption::ffoThreaded});
    EXPECT_TRUE(TFileFind::ToOptions(false, false).IsEmpty());
}

TEST(FileLookup, FindsNamesWrittenInAnotherCase)
{
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    testutil::WriteBytes(root + "2024/Январь/01_Январь_2024.log", "log");
    // These two names differ only in case, so the test needs a case-sensitive file system. Each
    // must be found as itself: an exact match wins over a similar one.
    testutil::WriteBytes(root + "x/File.txt", "upper");
    testutil::WriteBytes(root + "x/file.txt", "lower");

    EXPECT_EQ(TFileUtil::FindPathIgnoreCase(root + "2024/январь/01_январь_2024.log"),
              root + "2024/Январь/01_Январь_2024.log");
    EXPECT_EQ(TFileUtil::FindPathIgnoreCase(root + "2024\\ЯНВАРЬ\\"), root + "2024/Январь/");
    EXPECT_EQ(TFileUtil::FindPathIgnoreCase(root + "x/file.txt"), root + "x/file.txt");
    EXPECT_EQ(TFileUtil::FindPathIgnoreCase(root + "x/File.txt"), root + "x/File.txt");
    // When one part has no match, the path comes back as it was given, without a half-corrected
    // folder.
    EXPECT_EQ(TFileUtil::FindPathIgnoreCase(root + "2024/февраль/x.log"),
              root + "2024/февраль/x.log");
    EXPECT_EQ(TFileUtil::FindPathIgnoreCase("D:\\Logs\\a.log"), "D:\\Logs\\a.log");
}
