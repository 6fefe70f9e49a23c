/*
 * Checks the path functions of TFileUtil that work on text, along with size formatting, command
 * line switches and version strings. Most tests run a table of inputs and expected outputs through
 * one function and print the failing row. Windows drive and server paths are mixed with native
 * ones throughout, because stored settings may hold either form; results use forward slashes,
 * except in StoredPathText, which converts the other way. The paths in the tables need not exist
 * on disk.
 */
#include "core/File_Functions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>

namespace {

struct TPathCase
{
    const char *Base;
    const char *Path;
    // Left null in the round-trip test, where Path itself is the expected result.
    const char *Expected;
};

} // namespace

TEST(FilePaths, GetFullPathResolvesWindowsAndNativeTexts)
{
    const TPathCase cases[] = {
        {"C:\\Data\\Ini\\", "..\\x.ini", "C:/Data/x.ini"},
        {"C:\\Data\\", "\\x.ini", "C:/x.ini"},
        {"C:\\Data\\", "Sub\\a.txt", "C:/Data/Sub/a.txt"},
        {"C:\\Data\\", "", "C:/Data/"},
        {"C:\\Data\\", "\\", "C:/Data/"},
        {"C:\\Data\\", "D:\\x.txt", "D:/x.txt"},
        {"C:\\Data\\", "http://host/a\\b", "http://host/a\\b"},
        {"C:\\Data\\", "..\\..\\..\\x.txt", "C:/x.txt"},
        {"\\\\srv\\share\\Data\\", "..\\List\\a.mpl", "//srv/share/List/a.mpl"},
        {"\\\\srv\\share\\Data\\", "\\x.txt", "//srv/x.txt"},
        {"/home/u/Data/Ini/", "../x.ini", "/home/u/Data/x.ini"},
        {"/home/u/Data/", "Sub/./a/../b.txt", "/home/u/Data/Sub/b.txt"},
        {"/home/u/Data/", "..\\List\\", "/home/u/List/"},
        {"/home/u/Data/", "/etc/x", "/etc/x"},
        {"/home/", "../../../x", "/x"},
        {"", "a\\b.txt", "a/b.txt"},
    };
    for (const TPathCase &c : cases)
        EXPECT_EQ(TFileUtil::GetFullPath(c.Base, c.Path), c.Expected) << c.Base << " + " << c.Path;
}

TEST(FilePaths, GetRelativePathAnswersRelativeTextsOnTheSameDriveOnly)
{
    const TPathCase cases[] = {
        {"C:\\Data\\", "D:\\x.txt", "D:/x.txt"},
        {"C:\\Data\\", "C:\\Data\\", ""},
        {"C:\\Data\\", "C:\\Data\\Sub\\", "Sub/"},
        {"C:\\Data\\Ini\\", "C:\\Data\\Reports\\a.fr3", "../Reports/a.fr3"},
        {"C:\\Data\\Ini\\", "C:\\Data\\Ini\\x.ini", "x.ini"},
        {"C:\\DATA\\ini\\", "c:\\data\\Ini\\x.ini", "x.ini"},
        {"C:\\Data\\", "/home/x", "/home/x"},
        {"C:\\Data\\", "\\\\srv\\x", "//srv/x"},
        {"C:\\Data\\", "https://host/x", "https://host/x"},
        {"\\\\srv\\share\\Data\\", "\\\\srv\\share\\List\\a.mpl", "../List/a.mpl"},
        {"\\\\srv\\share\\Data\\", "\\\\other\\share\\a", "//other/share/a"},
        {"/home/u/Data/Ini/", "/home/u/Data/Reports/a.fr3", "../Reports/a.fr3"},
        // Native folders differ by case, as the file system says.
        {"/home/u/Data/", "/home/u/data/x", "../data/x"},
        {"/home/u/", "C:\\x", "C:/x"},
        {"", "/x", "/x"},
    };
    for (const TPathCase &c : cases)
        EXPECT_EQ(TFileUtil::GetRelativePath(c.Base, c.Path), c.Expected)
            << c.Base << " -> " << c.Path;
}

TEST(FilePaths, RelativePathsResolveBackToTheFullPath)
{
    // Written with forward slashes because GetFullPath returns that form and the result must equal
    // Path exactly. C:/Music/a.mp3 seen from C:/Data/Ini/ becomes ../../Music/a.mp3 and resolves
    // back.
    const TPathCase cases[] = {
        {"/srv/Tallyvox/Ini/", "/srv/Tallyvox/List/Понедельник.mpl", nullptr},
        {"/srv/Tallyvox/Ini/", "/srv/Other/Sub/x.txt", nullptr},
        {"C:/Data/Ini/", "C:/Music/a.mp3", nullptr},
        {"//srv/share/Data/", "//srv/share/Data/Sub/a.mp3", nullptr},
    };
    for (const TPathCase &c : cases) {
        const QString relative = TFileUtil::GetRelativePath(c.Base, c.Path);
        // Guards against a trivial pass: had GetRelativePath returned the full path, the round
        // trip below would succeed as well.
        EXPECT_FALSE(TFileUtil::IsFullPath(relative)) << relative.toStdString();
        EXPECT_EQ(TFileUtil::GetFullPath(c.Base, relative), c.Path);
    }
}

TEST(FilePaths, PathTextOperations)
{
    using F = std::function<QString(const QString &)>;
    struct TCase
    {
        const char *Name;
        F Op;
        const char *In;
        const char *Out;
    };
    // Blank text counts as empty and stays empty, so it does not turn into "/", which would name
    // the root folder.
    const F addSlash = &TFileUtil::AddSlash;
    const F deleteSlash = &TFileUtil::DeleteSlash;
    // In "C:a.txt" the drive prefix is cut off, while the colon in "/logs/12:00.log" belongs to
    // the name. Surrounding quotes are removed too.
    const F fileName = &TFileUtil::GetFileName;
    const F noExt = &TFileUtil::GetFileNameNoExt;
    // Only a dot in the last part starts an extension: "/m.d/a" has none, and RemoveExt leaves
    // "C:/a.b/c" whole for the same reason.
    const F ext = &TFileUtil::GetFileExt;
    const F removeExt = &TFileUtil::RemoveExt;
    const F folder = &TFileUtil::GetFolder;
    // A drive root has no parent and gives an empty text, whereas "/home/" still has "/" above it.
    const F parent = &TFileUtil::GetParentFolder;
    const F lastFolder = &TFileUtil::GetLastFolder;
    // For a network path the drive is server plus share, while GetServerRoot stops after the
    // server. Native paths have no drive.
    const F drive = &TFileUtil::GetDrive;
    const F serverRoot = &TFileUtil::GetServerRoot;
    // Forbidden and control characters are dropped, not replaced, and outer blanks are trimmed.
    // The folder variant keeps the drive colon and the separators.
    const F validName = &TFileUtil::ValidateFileName;
    const F validFolder = &TFileUtil::ValidateFolderName;
    // The lambdas fix the extra arguments, so that functions with different signatures fit the
    // one-text-in, one-text-out shape of the table. With true, quotes are added only if the
    // trimmed text still contains a blank.
    const F quote = [](const QString &s) { return TFileUtil::AddQuotes(s); };
    const F quoteIfBlank = [](const QString &s) { return TFileUtil::AddQuotes(s, true); };
    // The limit of 12 is not a hard maximum. The shortened middle case has 16 characters, and the
    // long file name becomes three dots plus its last 12 characters.
    const F compact = [](const QString &s) { return TFileUtil::CompactPath(s, 12); };
    const TCase cases[] = {
        {"AddSlash", addSlash, "", ""},
        {"AddSlash", addSlash, "  \t", ""},
        {"AddSlash", addSlash, "C:\\x", "C:/x/"},
        {"AddSlash", addSlash, "/x/", "/x/"},
        {"DeleteSlash", deleteSlash, "C:\\x\\", "C:/x"},
        {"AddQuotes", quoteIfBlank, "abc", "abc"},
        {"AddQuotes", quoteIfBlank, " a b ", "\"a b\""},
        {"AddQuotes", quote, "\"a b\"", "\"a b\""},
        {"AddQuotes", quote, "x", "\"x\""},
        {"GetFileName", fileName, "D:\\Music\\a.mp3", "a.mp3"},
        {"GetFileName", fileName, "\"/m/b c.mp3\"", "b c.mp3"},
        {"GetFileName", fileName, "C:a.txt", "a.txt"},
        {"GetFileName", fileName, "/logs/12:00.log", "12:00.log"},
        {"GetFileNameNoExt", noExt, "/m/a.b.mp3", "a.b"},
        {"GetFileNameNoExt", noExt, "", ""},
        {"GetFileExt", ext, "/m.d/a", ""},
        {"GetFileExt", ext, "/m/a.MP3", ".MP3"},
        {"RemoveExt", removeExt, "C:\\a.b\\c", "C:/a.b/c"},
        {"RemoveExt", removeExt, "/a/c.txt", "/a/c"},
        {"GetFolder", folder, "D:\\Music\\a.mp3", "D:/Music/"},
        {"GetFolder", folder, "D:\\Music\\", "D:/Music/"},
        {"GetFolder", folder, "a.mp3", ""},
        {"GetParentFolder", parent, "C:\\a\\b\\", "C:/a/"},
        {"GetParentFolder", parent, "C:\\", ""},
        {"GetParentFolder", parent, "/home/", "/"},
        {"GetParentFolder", parent, "", ""},
        {"GetLastFolder", lastFolder, "C:\\a\\b\\", "b"},
        {"GetLastFolder", lastFolder, "C:\\a\\b\\x.txt", "b"},
        {"GetDrive", drive, "C:\\a", "C:"},
        {"GetDrive", drive, "\\\\srv\\share\\a", "//srv/share"},
        {"GetDrive", drive, "/home/a", ""},
        {"GetServerRoot", serverRoot, "\\\\srv\\share\\x", "//srv/"},
        {"ValidateFileName", validName, " a:b/c\\d*?\"<>|\x01.txt ", "abcd.txt"},
        {"ValidateFolderName", validFolder, "C:\\a<b>|\x02", "C:/ab"},
        {"CompactPath", compact, "/a/b.txt", "/a/b.txt"},
        {"CompactPath", compact, "/music/long/x.mp3", "/music/.../x.mp3"},
        {"CompactPath", compact, "/m/averyveryverylong.mp3", "...verylong.mp3"},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(c.Op(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out))
            << c.Name << "(" << c.In << ")";
}

TEST(FilePaths, KindsOfPaths)
{
    EXPECT_TRUE(TFileUtil::IsFullPath("C:\\x"));
    EXPECT_TRUE(TFileUtil::IsFullPath("\\\\srv\\x"));
    EXPECT_TRUE(TFileUtil::IsFullPath("/x"));
    EXPECT_FALSE(TFileUtil::IsFullPath("x\\y"));
    // "C:x" depends on the current folder of drive C, so it is not a full path.
    EXPECT_FALSE(TFileUtil::IsFullPath("C:x"));
    EXPECT_TRUE(TFileUtil::IsURL("HTTPS://x"));
    EXPECT_TRUE(TFileUtil::IsURL("ftp://x"));
    EXPECT_FALSE(TFileUtil::IsURL("file:///x"));
    EXPECT_TRUE(TFileUtil::SameDrive("c:\\a", "C:\\b"));
    // For network paths the server alone decides, ignoring case; the shares a and b may differ.
    EXPECT_TRUE(TFileUtil::SameDrive("\\\\SRV\\a", "\\\\srv\\b"));
    EXPECT_FALSE(TFileUtil::SameDrive("C:\\a", "/b"));
    // Slashes at the joints are merged, and a leading backslash in a later part does not restart
    // the path at the root.
    EXPECT_EQ(TFileUtil::MakePath({"C:\\a\\", "\\b", "c.txt"}), "C:/a/b/c.txt");
    EXPECT_EQ(TFileUtil::MakePath({"\\\\srv\\share", "x"}), "//srv/share/x");
    // Appends the extension instead of replacing the old one, unless the name already ends with
    // it.
    EXPECT_EQ(TFileUtil::SetExt("a.txt", ".ini"), "a.txt.ini");
    EXPECT_EQ(TFileUtil::SetExt("a.ini", ".ini"), "a.ini");
    EXPECT_TRUE(TFileUtil::ExtInMask(".MP3", "*.wav;*.mp3"));
    EXPECT_FALSE(TFileUtil::ExtInMask(".mp", "*.wav"));
}

TEST(FilePaths, StoredTextsTakeTheFormTheSuiteReads)
{
    struct TCase
    {
        const char *Path;
        // Matters for relative paths only. Drive and server paths get backslashes even with false,
        // while native absolute paths and URLs keep their slashes even with true.
        bool Backslashes;
        const char *Stored;
    } Cases[] = {
        {"D:/Texts/news.txt", false, "D:\\Texts\\news.txt"},
        {"d:\\Mixed/form.txt", false, "d:\\Mixed\\form.txt"},
        {"//studio/share/a.mp3", false, "\\\\studio\\share\\a.mp3"},
        {"/srv/music/a.mp3", false, "/srv/music/a.mp3"},
        {"/srv/music/a.mp3", true, "/srv/music/a.mp3"},
        {"Media/a.mp3", false, "Media/a.mp3"},
        {"Media/a.mp3", true, "Media\\a.mp3"},
        {"../List/b.pro", true, "..\\List\\b.pro"},
        {"http://host/a/b.mp3", true, "http://host/a/b.mp3"},
        {"", true, ""},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(TFileUtil::StoredPathText(Case.Path, Case.Backslashes), Case.Stored)
            << Case.Path << " " << Case.Backslashes;
}

TEST(FilePaths, SizeToStringUsesBinaryPrefixesAndTheStorageSeparator)
{
    // The unit changes once a number would need four digits, not at 1024: 1000 bytes become 1000 /
    // 1024 = 0.977, shown as "0,98 kB". Plain bytes have no decimals. The LL suffix keeps the
    // shift by 40 within 64 bits.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 B"},        {999, "999 B"},       {1000, "0,98 kB"},
        {1536, "1,50 kB"}, {1048576, "1,00 MB"}, {5LL << 40, "5,00 TB"},
    };
    for (const auto &[size, text] : cases)
        EXPECT_EQ(TFileUtil::SizeToString(size), text) << size;
}

TEST(CommandLine, SwitchSyntax)
{
    // A value belongs to switches that start with a slash or backslash. It begins after the first
    // "=", so "\Ini=a=b" yields "a=b", and enclosing quotes are removed.
    const QStringList args{"/Data=\"/srv/radio data\"", "-Debug", "Backup", "-Log=x", "\\Ini=a=b"};
    struct TCase
    {
        const char *Name;
        bool Has;
        const char *Value;
    };
    // Names ignore case but must match in full, so "Dat" does not find "Data". An empty value can
    // mean a switch without a value or no switch at all; HasParam tells which.
    const TCase cases[] = {
        {"Data", true, "/srv/radio data"},
        {"data", true, "/srv/radio data"},
        {"Debug", true, ""},
        {"debug", true, ""},
        {"Backup", true, ""},
        {"Log", true, ""}, // a dash switch is present but carries no value
        {"Ini", true, "a=b"},
        {"Missing", false, ""},
        {"Dat", false, ""},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(TFileUtil::HasParam(c.Name, args), c.Has) << c.Name;
        EXPECT_EQ(TFileUtil::GetParamValue(c.Name, args), c.Value) << c.Name;
    }
}

TEST(ProgramFile, VersionTexts)
{
    const QString version = TFileUtil::ExeVersion();
    // Two dots mean three number parts. Passing true adds the build number, either as a fourth
    // part or, with a label, in brackets.
    EXPECT_EQ(version.count(u'.'), 2);
    EXPECT_EQ(TFileUtil::ExeVersion(true), version + ".0");
    EXPECT_EQ(TFileUtil::ExeVersion(true, "Build"), version + " (Build 0)");
    // The added dot makes the whole first number count; otherwise a major version of 1 would also
    // fit a text starting with 12.
    EXPECT_TRUE(version.startsWith(TFileUtil::ExeVersionMajor() + "."));
    EXPECT_TRUE(TFileUtil::ExeFolder().endsWith(u'/'));
}
