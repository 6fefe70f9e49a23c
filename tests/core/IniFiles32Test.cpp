/*
 * Pins down TIniFile32, which holds a settings text as lines in a buffer, finds keys in it by
 * section, and saves it sorted and normalised. Tests of the buffer load a text and compare
 * Buffer(); tests on disk write exact bytes to a temporary folder and compare the bytes after
 * SaveToFile. The Changed flag ties both halves together: a write sets it, a refused write or a
 * delete that finds nothing leaves it alone, a successful save clears it and a failed one keeps
 * it. Some tests alter state of the whole process, namely the default locale, the file size limit
 * and the hooks, and put it back afterwards.
 */
#include "core/IniFiles32.h"
#include "core/Hooks.h"
#include "core/OVCrypt.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// Lines joined the way the buffer joins them.
QString Lines(const QStringList &lines)
{
    return lines.join("\r\n");
}

// A settings text as it is found in the wild: not normalised, with lines
// before the first section, a spaced section line and duplicate keys.
const QStringList kFixture = {
    "Orphan=before any section",
    "[Settings]",
    "MySQL.Port=3306",
    "Empty=",
    "Dup=first",
    "Dup=second",
    "NoEquals",
    "Alt2=two",
    "=nokey",
    "",
    "[ Spaced ]",
    "Hidden=1",
    "[Other]",
    "Dup=other",
};

// Loads the fixture text anew for each test with no file behind it, so edits stay in memory and
// cannot reach the next test.
class IniFile : public testing::Test
{
protected:
    void SetUp() override { Ini.LoadFromString(Lines(kFixture)); }
    TIniFile32 Ini;
};

// Makes writes beyond a few bytes fail, as a full disk would; root ignores
// folder permissions, so this is the failure every user meets alike.
class FileSizeLimit
{
public:
    FileSizeLimit()
    {
        // Must come before the limit is lowered: by default SIGXFSZ ends the process, while with
        // the signal ignored the write fails with EFBIG and the code under test gets to see the
        // error.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit small = FOld;
        // Lowers just the soft limit. The hard limit stays, as a process without privileges could
        // not raise that one again. Eight bytes are used up by the byte order mark (3) and "[A]"
        // with its line break (5), so no key fits after them.
        small.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        // Reverse order of the constructor: the limit goes up first, so there is no moment with a
        // low limit and the default signal action.
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

// The sink is a plain function without an object of its own, so it leaves the exception here.
// Holding the pointer keeps the exception alive after the handler has ended.
std::exception_ptr gReported;
void RecordError(std::exception_ptr e)
{
    gReported = e;
}

} // namespace

// Section names match in any case, key names exactly. Among alternatives the order of the names
// decides, not that of the lines: "Alt2|Dup" gives "two" although Dup stands earlier in the
// section.
TEST_F(IniFile, SectionsIgnoreCaseKeysDoNot)
{
    const struct
    {
        const char *Section;
        const char *Ident;
        const char *Expected;
    } cases[] = {
        {"Settings", "MySQL.Port", "3306"},
        {"settings", "MySQL.Port", "3306"},
        {"SETTINGS", "mysql.port", "default"},
        {"Settings", "Empty", "default"},     // nothing after "=" reads as the default
        {"Settings", "Dup", "first"},         // only the first line of a key counts
        {"Settings", "Missing|Alt2", "two"},  // first alternative that exists
        {"Settings", "Alt2|Dup", "two"},      //
        {"Settings", "Empty|Dup", "default"}, // Empty exists, so Dup is not tried
        {"Settings", "Missing|Nowhere", "default"},
        {"Settings", "NoEquals", "default"}, // a line without "=" has no key
        {"Settings", "", "default"},
        {"Settings", "Hidden", "default"}, // a spaced section line ends Settings
        {"Settings", "Orphan", "default"},
        {"Spaced", "Hidden", "default"}, // ... but is not found by its name
        {"Other", "Dup", "other"},
        {"Missing", "Dup", "default"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Ini.StringRead(c.Section, c.Ident, "default"), c.Expected)
            << c.Section << " / " << c.Ident;
    EXPECT_EQ(Ini.StringRead("Settings", "Missing"), "");
    EXPECT_TRUE(Ini.HasSection("oTHER"));
    EXPECT_FALSE(Ini.HasSection("Spaced"));
    // HasKey tells an empty value from a missing key, which StringRead cannot do, as it gives the
    // default for both.
    EXPECT_TRUE(Ini.HasKey("settings", "Empty"));
    EXPECT_FALSE(Ini.ValueExists("Settings", "empty"));
    // Reading and searching must not mark the text as changed.
    EXPECT_FALSE(Ini.Changed());
}

// Names and values match index by index, so a line without a key still takes a place in both
// lists: "NoEquals" gives an empty name and an empty value, "=nokey" an empty name with the value
// "nokey". The empty line before the next section adds no entry.
TEST_F(IniFile, ListsSectionsNamesAndValuesInParallel)
{
    QStringList list;
    Ini.ReadSections(list);
    // The spaced section is listed under its trimmed name, although HasSection does not find it by
    // that name.
    EXPECT_EQ(list, QStringList({"Settings", "Spaced", "Other"}));
    Ini.ReadSectionNames("settings", list);
    EXPECT_EQ(list, QStringList({"MySQL.Port", "Empty", "Dup", "Dup", "", "Alt2", ""}));
    Ini.ReadSectionValues("settings", list);
    EXPECT_EQ(list, QStringList({"3306", "", "first", "second", "", "two", "nokey"}));
    Ini.ReadSectionNames("Missing", list);
    // A missing section empties the list, which still held the seven values of the call before.
    EXPECT_TRUE(list.isEmpty());
}

// Follows one buffer through several writes. Section A is found as "a" but keeps its spelling, and
// its new key n lands before the empty line that separates it from B, not after it.
TEST(IniFileWrite, PlacesLinesWhereTheyBelong)
{
    TIniFile32 ini;
    ini.StringWrite("A", "k", "1"); // empty buffer: no empty line first
    ini.StringWrite("B", "k", "2"); // missing section: empty line, section, key
    ini.StringWrite("a", "k", "3"); // existing key replaced in place
    ini.StringWrite("A", "n", "4"); // before the separating empty line
    ini.StringWrite("B", "n", "5"); // last section: at the end
    ini.StringWrite("A", "", "x");  // no key, nothing written
    EXPECT_EQ(ini.Buffer(), Lines({"[A]", "k=3", "n=4", "", "[B]", "k=2", "n=5"}));

    // The line break at the end of this text does not count as a further empty line, as the
    // comparison below shows.
    ini.LoadFromString("[Empty]\r\n[Next]\r\nx=1\r\n");
    // Loading a text resets the flag, which the writes above had set.
    EXPECT_FALSE(ini.Changed());
    ini.StringWrite("EMPTY", "k", "v"); // a section without lines: right after its line
    EXPECT_EQ(ini.Buffer(), Lines({"[Empty]", "k=v", "[Next]", "x=1"}));

    ini.LoadFromString("[S]\nk=same\n");
    ini.StringWrite("S", "k", "same");
    EXPECT_TRUE(ini.Changed()); // a write marks the file changed even without a change
}

// A key is stored as "Ident=Value" on one line, so ident and value have to be judged together:
// "[k" with "]" would become "[k=]", which looks like a section line. "k=x" with "v" would become
// "k=x=v" and read back as key k.
TEST(IniFileWrite, RefusesWhatWouldNotLoadBackAsOneLine)
{
    const struct
    {
        const char *Section;
        const char *Ident;
        const char *Value;
    } cases[] = {
        {"S", "k", "two\r\nlines"},
        {"S", "k", "lf\n"},
        {"S", "k", "\rcr"},
        {"S", "k\n", "v"},
        {"S\r\n[Evil]", "k", "v"},
        {"S", "[k", "]"},
        {"New", " [k", "] "},
        // Saved under the trimmed name without its lines, or read back under another key.
        {"S ", "k", "v"},
        {" S", "k", "v"},
        {"Report ", "k", "v"},
        {"\tS", "k", "v"},
        {"S", "k=x", "v"},
        {"S", "=k", "v"},
        {"New", "a=b", ""},
        // "|" separates the alternative names a key is read under.
        {"S", "k|x", "v"},
        {"New", "|", "v"},
    };
    for (const auto &c : cases) {
        // A fresh object for each case, so that a write wrongly accepted in one case cannot
        // disturb the next.
        TIniFile32 ini;
        ini.LoadFromString("[S]\r\nk=old");
        EXPECT_THROW(ini.StringWrite(c.Section, c.Ident, c.Value), EIniFileError)
            << c.Section << " / " << c.Ident << " / " << c.Value;
        // The refusal comes before any line is added: for the section New, which the text does not
        // have, not even a section line may appear.
        EXPECT_EQ(ini.Buffer(), Lines({"[S]", "k=old"}));
        EXPECT_FALSE(ini.Changed());
    }
    TIniFile32 ini;
    ini.LoadFromString("[S]\r\nk=old");
    // The fourth argument is put in front of the value, so a line break in it would split the line
    // just like one in the value itself.
    EXPECT_THROW(ini.RenameKey("S", "k", "n", "a\nb"), EIniFileError);
    EXPECT_THROW(ini.RenameKey("S", "k", "n=x"), EIniFileError);
    EXPECT_THROW(ini.RenameKey("S", "k", "n|x"), EIniFileError);
    // The target name of a copied section follows the same rule as a written one: no space at its
    // end.
    EXPECT_THROW(ini.CopySection("S", "T "), EIniFileError);
    EXPECT_EQ(ini.Buffer(), Lines({"[S]", "k=old"}));
}

TEST(IniFileWrite, RefusedWritesLeaveTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Settings.ini");
    const QByteArray original = "\xEF\xBB\xBF[Report]\r\nk=old\r\n";
    testutil::WriteBytes(file, original);
    {
        // With true as the third argument the destructor saves as well, so at the end of the block
        // both the explicit save and that of the destructor have had their chance to alter the
        // file.
        TIniFile32 ini(file, TTextEncoding::UTF8, true);
        EXPECT_THROW(ini.StringWrite("Report ", "k", "new"), EIniFileError);
        EXPECT_THROW(ini.StringWrite("Report", "k=1", "new"), EIniFileError);
        // The typed writers refuse the same names as StringWrite.
        EXPECT_THROW(ini.IntegerWrite(" Report", "k", 1), EIniFileError);
        EXPECT_FALSE(ini.Changed());
        ini.SaveToFile();
    }
    // The file was already in normalised form with its byte order mark, so a save after nothing
    // but refused writes has to give the same bytes.
    EXPECT_EQ(testutil::ReadBytes(file), original);
    EXPECT_EQ(TIniFile32::StringRead(file, "Report", "k", ""), "old");
}

TEST_F(IniFile, DeletesKeysAndSections)
{
    Ini.DeleteKey("Settings", "Dup");
    // Just the first of two equal keys is deleted, which brings the second one to light. Removing
    // a duplicate key entirely takes repeated calls.
    EXPECT_EQ(Ini.StringRead("Settings", "Dup"), "second");
    // Reset here so that the check below speaks for the two deletes that find nothing, not for the
    // successful one above.
    Ini.SetChanged(false);
    Ini.DeleteKey("Settings", "Missing");
    Ini.DeleteSection("Missing");
    EXPECT_FALSE(Ini.Changed());

    Ini.DeleteSection("SETTINGS");
    EXPECT_TRUE(Ini.Changed());
    EXPECT_EQ(Ini.Buffer(), Lines({"Orphan=before any section", "", "[ Spaced ]", "Hidden=1",
                                   "[Other]", "Dup=other"}));

    Ini.LoadFromString(Lines({"[Form.A]", "x=1", "", "[form.B]", "", "[Formula]", "", "[Keep]"}));
    // Takes the beginning of a section name in any case: "form." matches Form.A and form.B, while
    // Formula stays because it has no dot there.
    Ini.DeleteSections("form.");
    QStringList sections;
    Ini.ReadSections(sections);
    EXPECT_EQ(sections, QStringList({"Formula", "Keep"}));
    // The first line of the buffer leaves no empty line behind.
    Ini.DeleteSection("Formula");
    EXPECT_EQ(Ini.Buffer(), "[Keep]");
}

TEST_F(IniFile, CopiesMovesAndRenamesKeys)
{
    EXPECT_TRUE(Ini.CopyKey("Settings", "MySQL.Port", "Other", "Port", false));
    EXPECT_EQ(Ini.StringRead("Settings", "MySQL.Port"), "3306");
    EXPECT_EQ(Ini.StringRead("Other", "Port"), "3306");

    // The target section New does not exist yet and is created by the move.
    EXPECT_TRUE(Ini.MoveKey("Settings", "Alt2", "New", "Alt", false, false));
    EXPECT_FALSE(Ini.HasKey("Settings", "Alt2"));
    EXPECT_EQ(Ini.StringRead("New", "Alt"), "two");

    Ini.SetChanged(false);
    EXPECT_FALSE(Ini.MoveKey("Settings", "Missing", "Other", "X", false, false));
    // Other already holds Port from the copy above. With true as the fifth argument such a key is
    // not overwritten: the move returns false and the source stays.
    EXPECT_FALSE(Ini.MoveKey("Settings", "MySQL.Port", "Other", "Port", true, false));
    EXPECT_FALSE(Ini.Changed());
    // Moving a key onto itself keeps it.
    EXPECT_TRUE(Ini.MoveKey("Settings", "MySQL.Port", "settings", "MySQL.Port", false, false));
    EXPECT_EQ(Ini.StringRead("Settings", "MySQL.Port"), "3306");

    // Renaming replaces the line in its place and drops the old line of the new name.
    Ini.LoadFromString(Lines({"[S]", "a=1", "Old=v", "New=stale", "z=2"}));
    // The last two arguments are put around the value, so "v" becomes "<v>". The stale line is
    // dropped, which leaves one line for New.
    EXPECT_TRUE(Ini.RenameKey("s", "Old", "New", "<", ">"));
    EXPECT_EQ(Ini.Buffer(), Lines({"[S]", "a=1", "New=<v>", "z=2"}));
    // Old was renamed above, so there is nothing to rename and the call says so.
    EXPECT_FALSE(Ini.RenameKey("S", "Old", "Other"));
}

// A section is copied by writing its lines key by key, so the copy obeys the rules of a write. The
// second Dup replaces the first, and the lines without a key are lost because a write with an
// empty key does nothing.
TEST_F(IniFile, CopiesAndMovesSections)
{
    Ini.MoveSection("Settings", "Copy");
    EXPECT_FALSE(Ini.HasSection("Settings"));
    EXPECT_EQ(Ini.StringRead("Copy", "MySQL.Port"), "3306");
    EXPECT_EQ(Ini.StringRead("Copy", "Dup"), "second"); // each line written in turn
    QStringList names;
    Ini.ReadSectionNames("Copy", names);
    EXPECT_EQ(names, QStringList({"MySQL.Port", "Empty", "Dup", "Alt2"}));

    // Names that differ only in case are one section: it is neither copied
    // onto itself nor deleted.
    const QString before = Ini.Buffer();
    Ini.MoveSection("Other", "OTHER");
    EXPECT_EQ(Ini.Buffer(), before);
}

// With a third argument the encrypted value moves to that key and the plain one is gone; without
// it the value is replaced under its own name. A missing key gives false.
TEST_F(IniFile, EncryptsAKeyInPlace)
{
    EXPECT_TRUE(Ini.EncryptKey("Settings", "MySQL.Port", "MySQL.PortCrypt"));
    EXPECT_FALSE(Ini.HasKey("Settings", "MySQL.Port"));
    const QString stored = Ini.StringRead("Settings", "MySQL.PortCrypt");
    EXPECT_NE(stored, "3306");
    // Compared after decrypting rather than with a fixed text, so the test does not depend on what
    // the stored text looks like.
    EXPECT_EQ(DecryptText(stored), "3306");
    EXPECT_TRUE(Ini.EncryptKey("Other", "Dup"));
    EXPECT_EQ(DecryptText(Ini.StringRead("Other", "Dup")), "other");
    EXPECT_FALSE(Ini.EncryptKey("Settings", "Missing"));
}

// Typed values read from texts written by hand, as older files and other
// programs leave them.
class IniFileTyped : public testing::Test
{
protected:
    void SetUp() override
    {
        Ini.LoadFromString(Lines({
            "[Settings]",
            "MySQL.Port=3306",
            "Hex=0x1F",
            "HexUpper=0X1f",
            "HexAlone=0x",
            "Dollar=$FF",
            "Negative=-12",
            "Trailing=12a",
            "Huge=4294967296",
            "Empty=",
            "True=TRUE",
            "One=1",
            "Two=2",
            "Zero=0",
            "Point=1.5",
            "Comma=2,25",
            "Date=31.12.2024",
            "BadDate=31.02.2024",
            "DateTime=31.12.2024 13:45:10",
            "Time=[1] 12:00:00.030",
            "ShortTime=12:34",
            "Red=clRed",
            "RedHex=$000000FF",
            "RedNumber=255",
            "Html=#FF0000",
            "Align=alclient",
            "BadAlign=alSideways",
            "FontName=DejaVu Sans",
            "FontStyle=[ fsItalic , fsBold ]",
            "FontColor=clNavy",
        }));
    }
    // Days since 30 December 1899, computed apart from the code under test.
    static double Day(int y, int m, int d) { return QDate(1899, 12, 30).daysTo(QDate(y, m, d)); }

    TIniFile32 Ini;
};

// The default of -7 is no value in the text, so a refused number is easy to tell from one that was
// read. "0x1F" is 1 * 16 + 15 = 31. "Huge" is 2 to the power of 32, beyond qint32, and gives the
// default instead of wrapping round to 0.
TEST_F(IniFileTyped, IntegersReadDecimalAndHexadecimal)
{
    const struct
    {
        const char *Ident;
        qint32 Expected;
    } cases[] = {
        {"MySQL.Port", 3306}, {"Hex", 31},      {"HexUpper", 31}, {"HexAlone", -7}, {"Dollar", 255},
        {"Negative", -12},    {"Trailing", -7}, {"Huge", -7},     {"Empty", -7},    {"Missing", -7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Ini.IntegerRead("settings", c.Ident, -7), c.Expected) << c.Ident;
    EXPECT_EQ(Ini.IntegerRead("Settings", "mysql.port", -7), -7);
}

// BooleanRead needs its default just for a missing or empty value: "0" with default true reads as
// false. BoolRead also uses it for text that is no integer, so "TRUE" gives false here because the
// default is false.
TEST_F(IniFileTyped, BooleansInBothForms)
{
    const struct
    {
        const char *Ident;
        bool Default;
        bool Boolean; // BooleanRead: only "True" is true
        bool Bool;    // BoolRead: any non-zero number is true
    } cases[] = {
        {"True", false, true, false}, {"One", false, false, true},   {"Two", false, false, true},
        {"Zero", true, false, false}, {"Missing", true, true, true}, {"Empty", true, true, true},
        {"Point", true, false, true}, // "1.5" is no integer: BoolRead falls back to its default
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Ini.BooleanRead("Settings", c.Ident, c.Default), c.Boolean) << c.Ident;
        EXPECT_EQ(Ini.BoolRead("Settings", c.Ident, c.Default), c.Bool) << c.Ident;
    }
}

TEST_F(IniFileTyped, NumbersDatesTimesColoursAndAlignments)
{
    EXPECT_DOUBLE_EQ(Ini.DoubleRead("Settings", "Point", 0), 1.5);
    // Both decimal signs are read, the point and the comma that DoubleWrite stores.
    EXPECT_DOUBLE_EQ(Ini.DoubleRead("Settings", "Comma", 0), 2.25);
    EXPECT_DOUBLE_EQ(Ini.DoubleRead("Settings", "Trailing", 9.5), 9.5);
    EXPECT_DOUBLE_EQ(Ini.DateRead("Settings", "Date", 0), Day(2024, 12, 31));
    // 31 February has the right form but is no day, so the default comes back rather than a date
    // in March.
    EXPECT_DOUBLE_EQ(Ini.DateRead("Settings", "BadDate", 7), 7);
    EXPECT_DOUBLE_EQ(Ini.DateRead("Settings", "Empty", 7), 7);
    EXPECT_NEAR(Ini.DateTimeRead("Settings", "DateTime", 0),
                Day(2024, 12, 31) + (13 * 3600 + 45 * 60 + 10) / 86400.0, 1e-9);
    // The number in brackets counts whole days: [1] and 12:00 make 1.5, plus 30 milliseconds. The
    // tolerance of 1e-9 days is under a tenth of a millisecond, so lost milliseconds would show.
    EXPECT_NEAR(Ini.TimeRead("Settings", "Time", 0), 1.5 + 0.030 / 86400, 1e-9);
    EXPECT_NEAR(Ini.TimeRead("Settings", "ShortTime", 0), (12 * 60 + 34) / 86400.0, 1e-9);
    EXPECT_EQ(Ini.ColorRead("Settings", "Red", clBlack), clRed);
    EXPECT_EQ(Ini.ColorRead("Settings", "RedHex", clBlack), clRed);
    // Red sits in the lowest byte, so 255 and $000000FF are the same colour. The "#FF0000" form of
    // the next line is not read and gives the default.
    EXPECT_EQ(Ini.ColorRead("Settings", "RedNumber", clBlack), clRed);
    EXPECT_EQ(Ini.ColorRead("Settings", "Html", clGreen), clGreen);
    EXPECT_EQ(Ini.AlignRead("Settings", "Align", TAlign::alTop), TAlign::alClient);
    EXPECT_EQ(Ini.AlignRead("Settings", "Missing", TAlign::alTop), TAlign::alTop);
    // An unknown name gives alNone, unlike a missing key, which gives the default.
    EXPECT_EQ(Ini.AlignRead("Settings", "BadAlign", TAlign::alTop), TAlign::alNone);
}

// The ident is a prefix: the parts of the font are read from FontName, FontSize, FontStyle and
// FontColor. A style that is present replaces the whole set, so the underline from before is gone,
// and spaces and order inside the brackets do not matter.
TEST_F(IniFileTyped, FontTakesItsCurrentValuesAsDefaults)
{
    TFont font{"Sans", 9, {TFontStyle::fsUnderline}, clRed};
    Ini.FontRead("Settings", "Font", font);
    EXPECT_EQ(font.Name, "DejaVu Sans");
    EXPECT_EQ(font.Size, 9); // no "FontSize" key
    EXPECT_EQ(font.Style, TFontStyles({TFontStyle::fsBold, TFontStyle::fsItalic}));
    EXPECT_EQ(font.Color, clNavy);
}

TEST(IniFileTypedWrite, WritesTheStorageTexts)
{
    TIniFile32 ini;
    ini.IntegerWrite("S", "Int", -42);
    ini.BooleanWrite("S", "Boolean", true);
    ini.BoolWrite("S", "Bool", false);
    ini.DoubleWrite("S", "Double", 1.5);
    const double day = QDate(1899, 12, 30).daysTo(QDate(2024, 3, 9));
    // The same moment goes to both writers. DateWrite drops the fraction, and DateTimeWrite turns
    // 0.75 of a day into 18:00:00.
    ini.DateWrite("S", "Date", day + 0.75);
    ini.DateTimeWrite("S", "DateTime", day + 0.75);
    ini.TimeWrite("S", "Time", 1.5 + 0.030 / 86400);
    ini.ColorWrite("S", "Named", clRed);
    // A colour without a name is stored as "$" and eight hexadecimal digits, a form ColorRead
    // takes back.
    ini.ColorWrite("S", "Rgb", 0x00123456);
    ini.AlignWrite("S", "Align", TAlign::alClient);
    // The style set is filled with italic first but stored with bold first, so equal sets give
    // equal texts here.
    ini.FontWrite("S", "Font",
                  TFont{"Mono", 11, {TFontStyle::fsItalic, TFontStyle::fsBold}, clBlue});
    EXPECT_EQ(ini.Buffer(), Lines({
                                "[S]",
                                "Int=-42",
                                "Boolean=True",
                                "Bool=0",
                                "Double=1,5",
                                "Date=09.03.2024",
                                "DateTime=09.03.2024 18:00:00",
                                "Time=[1] 12:00:00.030",
                                "Named=clRed",
                                "Rgb=$00123456",
                                "Align=alClient",
                                "FontName=Mono",
                                "FontSize=11",
                                "FontStyle=[fsBold, fsItalic]",
                                "FontColor=clBlue",
                            }));
    TFont back;
    ini.FontRead("S", "Font", back);
    EXPECT_EQ(back.Size, 11);
    EXPECT_EQ(back.Style, TFontStyles({TFontStyle::fsBold, TFontStyle::fsItalic}));
    // The stored time has to keep whole days and milliseconds to give the same value back.
    EXPECT_NEAR(ini.TimeRead("S", "Time", 0), 1.5 + 0.030 / 86400, 1e-9);
}

// The separator goes between two parts that have text, so empty ones leave no dot at the start, at
// the end or doubled.
TEST(IniFileMerge, SkipsEmptyParts)
{
    EXPECT_EQ(TIniFile32::Merge({"Form", "", "List", ""}, "."), "Form.List");
    EXPECT_EQ(TIniFile32::Merge({"", "Left"}, "."), "Left");
    EXPECT_EQ(TIniFile32::Merge({"", ""}, "."), "");
}

class IniFileOnDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(Dir.isValid());
        // Saving sorts by the default locale, so it is fixed to keep the expected order the same
        // on all machines.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(FOldLocale); }
    QString Path(const QString &name) const { return Dir.filePath(name); }

    QTemporaryDir Dir;

private:
    // Set when the fixture object is built, before SetUp changes the default, and so it holds the
    // locale that TearDown has to restore.
    const QLocale FOldLocale;
};

// Shows what a save does to a text written by hand. Lines before the first section are dropped,
// sections and keys are sorted, and exactly one empty line separates sections. A spaced section
// line is trimmed and its lines are lost: " [ zeta ]" merges into "[zeta]" without "gone=1", and
// "[ Spaced ]" is left as an empty section. The result has a byte order mark and CRLF line ends,
// although the input had neither.
TEST_F(IniFileOnDisk, NormalisedSaveMatchesGoldenBytes)
{
    const QString file = Path("Normal.ini");
    testutil::WriteBytes(file, "Orphan=dropped\n"
                               " [ zeta ]\n"
                               "gone=1\n"
                               "[zeta]\n"
                               "b=2\n"
                               "a=1\n"
                               "\n"
                               "[Alpha]\n"
                               "Zulu=z\n"
                               "alpha=a\n"
                               "_under=u\n"
                               "Beta=b\n"
                               "\n"
                               "\n"
                               "[ Spaced ]\n"
                               "Hidden=1\n"
                               "[beta]\n"
                               "x=1\n"
                               "[\xC3\x84rger]\n"
                               "k=v\n"
                               "[alpha]\n"
                               "second=block\n");
    TIniFile32 ini(file);
    // No key was written before this call: a normalised text that differs from the file is reason
    // enough to write it.
    ini.SaveToFile();
    // en_US collation without case: "Ärger" between "alpha" and "beta", "_"
    // before letters; the two spellings of alpha keep their order and lines.
    EXPECT_EQ(testutil::ReadBytes(file), "\xEF\xBB\xBF"
                                         "[Alpha]\r\n"
                                         "_under=u\r\n"
                                         "alpha=a\r\n"
                                         "Beta=b\r\n"
                                         "Zulu=z\r\n"
                                         "\r\n"
                                         "[alpha]\r\n"
                                         "second=block\r\n"
                                         "\r\n"
                                         "[\xC3\x84rger]\r\n"
                                         "k=v\r\n"
                                         "\r\n"
                                         "[beta]\r\n"
                                         "x=1\r\n"
                                         "\r\n"
                                         "[Spaced]\r\n"
                                         "\r\n"
                                         "[zeta]\r\n"
                                         "a=1\r\n"
                                         "b=2\r\n");
    EXPECT_FALSE(ini.Changed());
    // After the save the object still finds keys in its buffer, here in the first of the two alpha
    // sections.
    EXPECT_EQ(ini.StringRead("ALPHA", "alpha"), "a");
    EXPECT_EQ(ini.StringRead("Zeta", "a"), "1");
}

TEST_F(IniFileOnDisk, SortFollowsTheUsersLocale)
{
    // Set over the English locale from SetUp. In Swedish the letter \xC3\x84 sorts after z, where
    // English puts it next to a.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    const QString file = Path("Swedish.ini");
    TIniFile32 ini(file);
    ini.StringWrite("S", "\xC3\x84", "1");
    ini.StringWrite("S", "z", "2");
    ini.SaveToFile();
    // The buffer itself is sorted by the save, not just the bytes that go to the file.
    EXPECT_EQ(ini.Buffer(), Lines({"[S]", "z=2", "\xC3\x84=1"}));
}

TEST_F(IniFileOnDisk, UnchangedSettingsLeaveTheFileAlone)
{
    const QString file = Path("Same.ini");
    // Already sorted, with mark, CRLF and separating line. In any other form normalising alone
    // would change the bytes and the file would be written.
    testutil::WriteBytes(file, "\xEF\xBB\xBF[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n");
    // A moment in 2001, so far from now that any write of the file shows in its modification time.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    TIniFile32 ini(file);
    // Sets the changed flag although the value is the same. The save must therefore compare the
    // text with the file and not rely on the flag.
    ini.StringWrite("A", "k", "1");
    ini.SaveToFile();
    EXPECT_EQ(QFileInfo(file).lastModified(), old);

    ini.StringWrite("A", "k", "changed");
    ini.SaveToFile();
    EXPECT_NE(QFileInfo(file).lastModified(), old);
    EXPECT_EQ(TIniFile32::StringRead(file, "a", "k", "d"), "changed");
}

TEST_F(IniFileOnDisk, FailedWriteLeavesTheOldFileWhole)
{
    const QString file = Path("Keep.ini");
    const QByteArray original = "\xEF\xBB\xBF[A]\r\nk=1\r\n";
    testutil::WriteBytes(file, original);
    TIniFile32 ini(file);
    ini.StringWrite("A", "k", "a value that no longer fits on the disk");
    {
        // The limit holds for the whole process, so the block lifts it as soon as the save has
        // failed and nothing after it is affected.
        FileSizeLimit full;
        EXPECT_THROW(ini.SaveToFile(), Exception);
    }
    // The edit is still pending after the failure, so a later save can try again.
    EXPECT_TRUE(ini.Changed());
    EXPECT_EQ(testutil::ReadBytes(file), original);
    // Hidden files are listed too, so a temporary file left by the failed save would show up.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Keep.ini"}));
}

// The message comes from the language files and carries the system's reason.
TEST_F(IniFileOnDisk, FailedWriteSaysWhyInTheUsersLanguage)
{
    // Takes the lookup back in its destructor, so that no way out of the test, FAIL() included,
    // leaves it installed for later tests.
    struct TLookup
    {
        TLookup()
        {
            Hooks::SetTextLookup([](const QString &Key) {
                return Key == "CantWriteFile" ? QStringLiteral("Not written: %s (%s)") : Key;
            });
        }
        ~TLookup() { Hooks::SetTextLookup(nullptr); }
    } lookup;
    const QString file = Path("Full.ini");
    TIniFile32 ini(file);
    ini.StringWrite("A", "k", "a value that no longer fits on the disk");
    FileSizeLimit full;
    try {
        ini.SaveToFile();
        FAIL() << "no exception";
    } catch (const EWriteError &e) {
        // The text takes the path first, in native form, and then the reason of the system. EFBIG
        // is the error of a write beyond the size limit while SIGXFSZ is ignored.
        const QString expected = "Not written: " + QDir::toNativeSeparators(file) + " (" +
                                 QString::fromLocal8Bit(std::strerror(EFBIG)) + ")";
        EXPECT_EQ(e.Message().toStdString(), expected.toStdString());
    }
}

TEST_F(IniFileOnDisk, FolderThatCannotBeMadeIsAnError)
{
    testutil::WriteBytes(Path("plain"), "a file, not a folder");
    // The name "plain" belongs to a file, so no folder can be made below it. This fails for root
    // as well, which a folder without write permission would not.
    TIniFile32 ini(Path("plain/sub/Settings.ini"));
    ini.StringWrite("A", "k", "1");
    EXPECT_THROW(ini.SaveToFile(), Exception);
    EXPECT_TRUE(ini.Changed());

    // Missing folders on the way to the file are created by the save, here two levels of them.
    TIniFile32 made(Path("new/folders/Settings.ini"));
    made.StringWrite("A", "k", "1");
    made.SaveToFile();
    EXPECT_EQ(testutil::ReadBytes(Path("new/folders/Settings.ini")), "\xEF\xBB\xBF[A]\r\nk=1\r\n");
}

TEST_F(IniFileOnDisk, DestructorReportsAFailedSaveAndDoesNotThrow)
{
    const QString file = Path("Auto.ini");
    testutil::WriteBytes(file, "[A]\r\n");
    // Cleared first, so that an error recorded earlier cannot pass for the one expected here.
    gReported = nullptr;
    Hooks::SetErrorSink(nullptr, &RecordError);
    {
        // Must be declared before the object: locals are destroyed in reverse order, so the saving
        // destructor runs while the limit still holds. The other way round the save would succeed.
        FileSizeLimit full;
        TIniFile32 ini(file, TTextEncoding::UTF8, true);
        ini.StringWrite("A", "k", "more than fits");
    }
    Hooks::SetErrorSink(nullptr, nullptr);
    // The failure arrives through the error sink, as an exception leaving a destructor would end
    // the program.
    EXPECT_TRUE(gReported);
    EXPECT_EQ(testutil::ReadBytes(file), "[A]\r\n");

    {
        TIniFile32 ini(file, TTextEncoding::UTF8, true);
        ini.StringWrite("A", "k", "saved");
        TIniFile32 quiet(file);
        quiet.StringWrite("A", "k", "lost");
    }
    EXPECT_EQ(TIniFile32::StringRead(file, "A", "k", ""), "saved");
}

TEST_F(IniFileOnDisk, ChangingTheFileNameSavesToTheOldFileFirst)
{
    const QString first = Path("First.ini");
    const QString second = Path("Second.ini");
    testutil::WriteBytes(second, "[A]\r\nk=own\r\n");
    TIniFile32 ini(first, TTextEncoding::UTF8, true);
    ini.StringWrite("A", "k", "pending");
    // Two steps in a fixed order: the pending edit is saved to the first file, which is created by
    // that, and then the second file is loaded. Loading first would lose the edit.
    ini.SetFileName(second);
    EXPECT_EQ(TIniFile32::StringRead(first, "A", "k", ""), "pending");
    EXPECT_EQ(ini.StringRead("A", "k"), "own");
    EXPECT_FALSE(ini.Changed());

    ini.StringWrite("A", "k", "unsaved");
    // A reload here would replace "unsaved" with "own" from the file, so the next check shows that
    // the buffer was left alone.
    ini.SetFileName(second); // the same name does nothing
    EXPECT_EQ(ini.StringRead("A", "k"), "unsaved");
    ini.SetFileName(""); // forgets the file, keeps the buffer
    EXPECT_EQ(ini.StringRead("A", "k"), "unsaved");
    ini.SaveToFile(); // no file: nothing is written
    // Clearing the name did not save the pending edit to the second file, unlike the change to
    // another name above.
    EXPECT_EQ(TIniFile32::StringRead(second, "A", "k", ""), "own");
    // Reading from a file that does not exist gives the default and raises nothing.
    EXPECT_EQ(TIniFile32::StringRead(Path("Missing.ini"), "A", "k", "default"), "default");
}
