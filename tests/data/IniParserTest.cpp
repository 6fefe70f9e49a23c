#include "common/TestUtil.h"
#include "core/Hooks.h"
#include "data/DataTestTypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <iostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace datatest;
using testing::ElementsAre;

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

std::unique_ptr<TColorProp> ColorItem(const QString &Id, TColor Color = clWhite)
{
    auto Item = std::make_unique<TColorProp>();
    Item->Clear();
    Item->SetID(Id);
    Item->Color = Color;
    return Item;
}

// A list of colour items with the format of their section.
struct TColorList : TTestList<TColorProp>
{
    TColorList() { Ini.Setup(QStringLiteral("Colors"), QStringLiteral("ID"), false); }
    void Append(const QString &Id, TColor Color = clWhite)
    {
        Items_.push_back(ColorItem(Id, Color));
    }
    QStringList Ids() const
    {
        QStringList Result;
        for (const auto &Item : Items_)
            Result << Item->ID();
        return Result;
    }
};

// The text of one language key for as long as it lives (one at a time):
// messages are checked with the file and the system's reason where the key
// places them.
class TOneText
{
public:
    TOneText(const char *Key, const char *Text)
    {
        OneKey = Key;
        OneText = Text;
        Hooks::SetTextLookup([](const QString &Asked) {
            return Asked == QLatin1StringView(OneKey) ? QString::fromUtf8(OneText) : Asked;
        });
    }
    ~TOneText() { Hooks::SetTextLookup(Before); }
    TOneText(const TOneText &) = delete;
    TOneText &operator=(const TOneText &) = delete;

private:
    static inline const char *OneKey = nullptr;
    static inline const char *OneText = nullptr;
    const Hooks::TTextLookup Before = Hooks::TextLookup();
};

} // namespace

// --- Setup ------------------------------------------------------------------

TEST(IniParserSetup, SectionLineIsBracketedOnce)
{
    const struct
    {
        QString Given, Line;
    } Cases[] = {{"Firms", "[Firms]"}, {"[Firms]", "[Firms]"}, {"", "[]"}, {"[Odd", "[Odd]"}};
    for (const auto &C : Cases) {
        TColorProp Prop;
        Prop.Ini.Setup(C.Given, "ID", false);
        EXPECT_EQ(Prop.Ini.Section, C.Line) << C.Given.toStdString();
    }
}

TEST(IniParserSetup, EmptyKeyListMeansIdButAnEmptyKeyLeavesTheParserUnset)
{
    TRecorder Rec;
    Rec.Ini.Setup("Rec", QStringList{}, false);
    EXPECT_EQ(Rec.Ini.ItemIDs, QStringList{"ID"});

    Rec.Ini.Setup("Rec", QString(), false);
    EXPECT_EQ(Rec.Ini.ItemIDs, QStringList{""});
    QStringList SL;
    try {
        Rec.Ini.DataSaveToStrings(SL, true);
        FAIL() << "no exception";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), "TAbstractData Ini paramters are not set");
    }
}

// --- Reading one object -------------------------------------------------------

TEST(IniParserRead, WhichLinesReachTheObject)
{
    const struct
    {
        const char *Text;
        QList<std::pair<QString, QString>> Keys;
    } Cases[] = {
        // Without its section line the text is read from the first line.
        {"Name=a\r\nX=1", {{"Name", "a"}, {"X", "1"}}},
        // The section line is found in any letter case; lines before it are skipped.
        {"Other=1\n[rEc]\nName=b", {{"Name", "b"}}},
        // Another section's line first: reading stops at once.
        {"[Other]\nName=c", {}},
        // A trailing blank hides the section line; as the first line it stops reading.
        {"[Rec] \nName=d", {}},
        // Reading stops at the next section.
        {"[Rec]\nName=e\n[Next]\nName=f", {{"Name", "e"}}},
        // Cut at the first "=", nothing trimmed; no "=" gives an empty value.
        {"[Rec]\nA=B=C\n Name=x\nBare\nTail= v ",
         {{"A", "B=C"}, {" Name", "x"}, {"Bare", ""}, {"Tail", " v "}}},
        // Empty lines and lines with an empty key are skipped.
        {"[Rec]\n\n=x\nName=g\n", {{"Name", "g"}}},
    };
    for (const auto &C : Cases) {
        TRecorder Rec;
        EXPECT_TRUE(Rec.LoadFromString(QString::fromUtf8(C.Text))) << C.Text;
        EXPECT_EQ(Rec.Keys, C.Keys) << C.Text;
    }
}

TEST(IniParserRead, ObjectIsNotClearedAndTheLastValueWins)
{
    TRecorder Rec;
    Rec.Name = "kept";
    Rec.LoadFromString("[Rec]\nOther=1");
    EXPECT_EQ(Rec.Name, "kept");
    // A list file read into one object: every item's keys in turn.
    Rec.LoadFromString("[Rec]\nID=1\nName=first\n\nID=2\nName=second");
    EXPECT_EQ(Rec.Name, "second");
}

TEST(IniParserRead, EmptyTextReadsNothingAndRaisesNothingWhenUnset)
{
    TRecorder Rec;
    Rec.Ini.Section.clear();
    EXPECT_FALSE(Rec.LoadFromStrings({}));
    // One empty line is a text: the missing format is an error.
    EXPECT_THROW(Rec.LoadFromStrings({""}), Exception);
}

// --- Hook order ---------------------------------------------------------------

TEST(IniParserHooks, ReadRunsTheHooksAroundTheBody)
{
    QStringList Log;
    TRecorder Rec;
    Rec.Log = &Log;
    EXPECT_TRUE(Rec.LoadFromString("Name=a"));
    EXPECT_THAT(Log, ElementsAre("OnBeforeRead", "Read", "OnAfterRead", "OnCheckAfterRead"));

    // A hook that takes the text in itself: nothing is read, the after-hooks run.
    Log.clear();
    Rec.TakeInOnBeforeRead = true;
    EXPECT_TRUE(Rec.LoadFromString("Name=b"));
    EXPECT_THAT(Log, ElementsAre("OnBeforeRead", "OnAfterRead", "OnCheckAfterRead"));
    EXPECT_EQ(Rec.Name, "a");
}

TEST(IniParserHooks, OnlyTheBodyIsGuarded)
{
    const struct
    {
        QString ThrowAt;
        QStringList Expected;
    } Reads[] = {
        // The body's exception still runs the after-hooks.
        {"Read", {"OnBeforeRead", "Read", "OnAfterRead", "OnCheckAfterRead"}},
        // A hook's exception skips everything after it.
        {"OnBeforeRead", {"OnBeforeRead"}},
        {"OnAfterRead", {"OnBeforeRead", "Read", "OnAfterRead"}},
    };
    for (const auto &C : Reads) {
        QStringList Log;
        TRecorder Rec;
        Rec.Log = &Log;
        Rec.ThrowAt = C.ThrowAt;
        EXPECT_THROW(Rec.LoadFromString("Name=a"), Exception) << C.ThrowAt.toStdString();
        EXPECT_EQ(Log, C.Expected) << C.ThrowAt.toStdString();
    }

    const struct
    {
        QString ThrowAt;
        QStringList Expected;
    } Writes[] = {
        {"Write", {"OnCheckBeforeWrite", "OnBeforeWrite", "Write", "OnAfterWrite"}},
        {"OnCheckBeforeWrite", {"OnCheckBeforeWrite"}},
        {"OnBeforeWrite", {"OnCheckBeforeWrite", "OnBeforeWrite"}},
    };
    for (const auto &C : Writes) {
        QStringList Log;
        TRecorder Rec;
        Rec.Log = &Log;
        Rec.ThrowAt = C.ThrowAt;
        EXPECT_THROW(Rec.ToString(), Exception) << C.ThrowAt.toStdString();
        EXPECT_EQ(Log, C.Expected) << C.ThrowAt.toStdString();
    }
}

TEST(IniParserHooks, MissingFormatIsRaisedInsideTheGuardOnReadAndBeforeOnBeforeWrite)
{
    QStringList Log;
    TRecorder Rec;
    Rec.Log = &Log;
    Rec.Ini.Section.clear();
    EXPECT_THROW(Rec.LoadFromString("Name=a"), Exception);
    EXPECT_THAT(Log, ElementsAre("OnBeforeRead", "OnAfterRead", "OnCheckAfterRead"));
    Log.clear();
    EXPECT_THROW(Rec.ToString(), Exception);
    EXPECT_THAT(Log, ElementsAre("OnCheckBeforeWrite"));
}

TEST(IniParserHooks, ListHooksRunAroundTheListBody)
{
    QStringList Log;
    TColorList List;
    List.Log = &Log;
    List.ThrowAt = "Read";
    EXPECT_THROW(List.Ini.ListLoadFromString("[Colors]\nID=a"), Exception);
    EXPECT_THAT(Log, ElementsAre("OnBeforeRead", "Read", "OnAfterRead", "OnCheckAfterRead"));

    Log.clear();
    List.ThrowAt.clear();
    List.Append("a");
    QStringList SL;
    List.Ini.ListSaveToStrings(SL, true, false);
    EXPECT_THAT(Log, ElementsAre("OnCheckBeforeWrite", "OnBeforeWrite", "OnAfterWrite"));
}

// --- Reading a list -----------------------------------------------------------

TEST(IniParserList, ItemsStartAtTheirKeyLines)
{
    TColorList List;
    List.Append("old");
    List.Ini.ListLoadFromString("[Colors]\r\n"
                                "Color=clRed\r\n" // before the first item: ignored
                                "ID=a\r\n"
                                "Color=clRed\r\n"
                                "\r\n"
                                "id=b\r\n" // item keys compare without regard to case
                                "FontColor=clBlue\r\n"
                                "[Next]\r\n"
                                "ID=c\r\n");
    ASSERT_THAT(List.Ids(), ElementsAre("a", "b"));
    EXPECT_EQ(List.Items(0)->Color, clRed);
    EXPECT_EQ(List.Items(0)->ColorFont, clWindowText);
    EXPECT_EQ(List.Items(1)->Color, clWindow);
    EXPECT_EQ(List.Items(1)->ColorFont, clBlue);
}

TEST(IniParserList, EveryItemKeyStartsAnItem)
{
    TTestList<TRecorder> List;
    List.Ini.Setup("Rec", QStringList{"ID", "Name"}, false);
    List.Ini.ListLoadFromString("Name=a\nX=1\nid=b");
    ASSERT_EQ(List.Count(), 2);
    const QList<std::pair<QString, QString>> First{{"Name", "a"}, {"X", "1"}};
    const QList<std::pair<QString, QString>> Second{{"id", "b"}};
    EXPECT_EQ(List.Items(0)->Keys, First);
    EXPECT_EQ(List.Items(1)->Keys, Second);
}

TEST(IniParserList, RefusedDuplicateDropsItsLines)
{
    TColorList List;
    List.RefuseDuplicates = true;
    List.Identity = [](TColorProp *Item) { return Item->ID(); };
    List.Ini.ListLoadFromString("ID=a\nColor=clRed\n\nID=a\nColor=clBlue\nFontColor=clRed\n\n"
                                "ID=b\nColor=clLime");
    ASSERT_THAT(List.Ids(), ElementsAre("a", "b"));
    EXPECT_EQ(List.Items(0)->Color, clRed);
    EXPECT_EQ(List.Items(0)->ColorFont, clWindowText);
    EXPECT_EQ(List.Items(1)->Color, clLime);
}

TEST(IniParserList, MissingFileLeavesTheListAsItWas)
{
    QTemporaryDir Dir;
    TColorList List;
    List.Append("kept");
    List.DataFile.SetFileName(Dir.filePath("missing.ini"));
    EXPECT_FALSE(List.Ini.ListLoadFromFile());
    EXPECT_THAT(List.Ids(), ElementsAre("kept"));
    EXPECT_EQ(List.DataFile.FileCreateTime, 0);
}

// Read as an empty list, a file that is there but cannot be read would be
// replaced by the next save: it raises with its name and the system's reason.
TEST(IniParserList, AFileThatCannotBeReadRaisesAndLeavesTheListAsItWas)
{
    QTemporaryDir Dir;
    const QString Folder = Dir.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkpath(Folder));
    const QString Unreadable = Dir.filePath("unreadable.ini");
    testutil::WriteBytes(Unreadable, "[Colors]\r\nID=lost\r\n");
    QFile::setPermissions(Unreadable, QFileDevice::WriteOwner);
    const struct
    {
        QString Name;
        QString Reason;
    } Cases[] = {
        {Folder, "file to open is a directory"},
        // Opens, but its first read fails (nothing is mapped at address 0):
        // a read error, whatever the rights of the test.
        {"/proc/self/mem", "Input/output error"},
        {Unreadable, "Permission denied"},
    };
    const TOneText Lookup("CantReadFile", "Not read: %s (%s)");
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name.toStdString());
        if (Case.Name == Unreadable && QFile(Unreadable).open(QIODevice::ReadOnly)) {
            std::cout << "running with rights that ignore file permissions: "
                         "the unreadable file is read\n";
            continue;
        }
        TColorList List;
        List.Append("kept");
        List.DataFile.SetFileName(Case.Name);
        try {
            List.Ini.ListLoadFromFile();
            ADD_FAILURE() << "no error";
        } catch (const EReadError &Error) {
            EXPECT_EQ(Error.Message(), "Not read: " + Case.Name + " (" + Case.Reason + ")");
        }
        EXPECT_THAT(List.Ids(), ElementsAre("kept"));
        EXPECT_EQ(List.DataFile.FileCreateTime, 0);
        // A single object reads its file the same way.
        TColorProp One;
        EXPECT_THROW(One.LoadFromFile(Case.Name), EReadError);
    }
}

TEST(IniParserList, UnsetFormatIsAskedOfTheListThenRaisedWithTheElementClass)
{
    QStringList Log;
    TColorList List;
    List.Ini.Section.clear();
    List.Log = &Log;
    try {
        List.Ini.ListLoadFromString("ID=a");
        FAIL() << "no exception";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), "TColorProp Ini paramters are not set");
    }
    EXPECT_THAT(Log,
                ElementsAre("OnBeforeRead", "SetDefaultIni", "OnAfterRead", "OnCheckAfterRead"));

    // A list whose default item gives the format reads normally.
    List.Log = nullptr;
    List.DefaultIni = [](TIniParser<TColorProp> &Ini) { Ini.Assign(TColorProp().Ini); };
    List.Ini.ListLoadFromString("ID=a");
    EXPECT_THAT(List.Ids(), ElementsAre("a"));
    EXPECT_EQ(List.Ini.Section, "[Colors]");
}

TEST(IniParserList, WriteSeparatesItemsOnlyWithASection)
{
    TColorList List;
    List.Append("a", clRed);
    List.Append("b");
    QStringList SL;
    List.Ini.ListSaveToStrings(SL, false, false);
    EXPECT_THAT(SL, ElementsAre("ID=a", "Color=clRed", "ID=b"));
    SL.clear();
    List.Ini.ListSaveToStrings(SL, true, true);
    EXPECT_THAT(SL, ElementsAre("[Colors]", "ID=a", "", "ID=b"));
    // A section added to lines already there is set off by an empty line.
    SL = QStringList{"before"};
    List.Ini.ListSaveToStrings(SL, true, true);
    EXPECT_THAT(SL, ElementsAre("before", "", "[Colors]", "ID=a", "", "ID=b"));
    EXPECT_EQ(List.Ini.ListToString(), "[Colors]\r\nID=a\r\nColor=clRed\r\n\r\nID=b\r\n");
}

// --- Files, byte for byte -------------------------------------------------------

TEST(IniParserFiles, TheFiveFileForms)
{
    QTemporaryDir Dir;
    const QString Old = Dir.filePath("old.ini");
    const QByteArray OldBytes = Bom + "[Colors]\r\nID=x\r\n";

    // Whole save: byte-order mark, section, lines, CR LF after every line.
    auto A = ColorItem("a", clRed);
    A->SaveToFile(Dir.filePath("sub/whole.ini"));
    EXPECT_EQ(testutil::ReadBytes(Dir.filePath("sub/whole.ini")),
              Bom + "[Colors]\r\nID=a\r\nColor=clRed\r\n");

    // Append to an existing file: no mark, one empty line, no section line.
    testutil::WriteBytes(Old, OldBytes);
    A->AppendToFile(Old);
    EXPECT_EQ(testutil::ReadBytes(Old), OldBytes + "\r\nID=a\r\nColor=clRed\r\n");

    // Two appends to a missing file build a list in one section.
    const QString Fresh = Dir.filePath("new/fresh.ini");
    ColorItem("a")->AppendToFile(Fresh);
    ColorItem("b")->AppendToFile(Fresh);
    EXPECT_EQ(testutil::ReadBytes(Fresh), Bom + "[Colors]\r\nID=a\r\n\r\nID=b\r\n");

    // A whole list.
    TColorList List;
    List.Append("a", clRed);
    List.Append("b");
    List.DataFile.SetFileName(Dir.filePath("list.ini"));
    List.Ini.ListSaveToFile(false);
    EXPECT_EQ(testutil::ReadBytes(Dir.filePath("list.ini")),
              Bom + "[Colors]\r\nID=a\r\nColor=clRed\r\n\r\nID=b\r\n");

    // A list appended: a complete section right after the old text.
    testutil::WriteBytes(Old, OldBytes);
    List.DataFile.SetFileName(Old);
    List.Ini.ListSaveToFile(true);
    EXPECT_EQ(testutil::ReadBytes(Old),
              OldBytes + "[Colors]\r\nID=a\r\nColor=clRed\r\n\r\nID=b\r\n");
}

TEST(IniParserFiles, SavesAndLoadsRecordTheFileTime)
{
    QTemporaryDir Dir;
    const QString Name = Dir.filePath("a.ini");
    auto A = ColorItem("a");
    A->SaveToFile(Name);
    EXPECT_NE(A->DataFile.FileCreateTime, 0);
    EXPECT_FALSE(A->DataFile.IsChanged());

    TColorProp B;
    EXPECT_TRUE(B.LoadFromFile(Name));
    EXPECT_EQ(B.ID(), "a");
    EXPECT_EQ(B.DataFile.FileCreateTime, A->DataFile.FileCreateTime);
    EXPECT_TRUE(B.SameData(*A));
}

TEST(IniParserFiles, FailedSavesAndAppendsAreReported)
{
    QTemporaryDir Dir;
    // A folder that cannot be made: its parent is a file.
    testutil::WriteBytes(Dir.filePath("file"), "x");
    const QString Blocked = Dir.filePath("file/sub/a.ini");
    // The message in the user's language, with the file and the system's reason.
    const TOneText Lookup("CantWriteFile", "Not written: %s (%s)");
    const QString Expected = "Not written: " + Blocked + " (Not a directory)";
    auto A = ColorItem("a");
    for (const bool Append : {false, true}) {
        try {
            Append ? A->AppendToFile(Blocked) : A->SaveToFile(Blocked);
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError &Error) {
            EXPECT_EQ(Error.Message(), Expected) << Append;
        }
    }
    // An append to something that cannot be opened as a file.
    const QString Folder = Dir.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkpath(Folder));
    try {
        A->AppendToFile(Folder);
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError &Error) {
        EXPECT_TRUE(Error.Message().startsWith("Not written: " + Folder + " ("))
            << Error.Message().toStdString();
        EXPECT_FALSE(Error.Message().endsWith(" ()")) << Error.Message().toStdString();
    }
    EXPECT_EQ(A->DataFile.FileCreateTime, 0);
}

TEST(IniParserFiles, FailedAppendToAReadOnlyFileIsReported)
{
    QTemporaryDir Dir;
    auto A = ColorItem("a");
    const QString ReadOnly = Dir.filePath("ro.ini");
    testutil::WriteBytes(ReadOnly, "[Colors]\r\n");
    QFile::setPermissions(ReadOnly, QFile::ReadOwner);
    if (QFile(ReadOnly).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with rights that ignore file permissions";
    EXPECT_THROW(A->AppendToFile(ReadOnly), EFCreateError);
    EXPECT_EQ(testutil::ReadBytes(ReadOnly), "[Colors]\r\n");
}

TEST(IniParserFiles, PlayLogInTheAnsiCodePageReads)
{
    TTestList<TLogItem> Log;
    Log.Ini.Setup("Files", "Path", false);
    Log.DataFile.SetFileName(testutil::Fixture("data/playlog-cp1251.log"));
    ASSERT_TRUE(Log.Ini.ListLoadFromFile());
    ASSERT_EQ(Log.Count(), 3);
    EXPECT_EQ(Log.Items(0)->Title, QString::fromUtf8("Утренний эфир"));
    EXPECT_EQ(Log.Items(0)->Path, "D:\\Music\\Утро\\01 Заставка.mp3");
    EXPECT_EQ(Log.Items(1)->Artist, QString::fromUtf8("Кино"));
    EXPECT_EQ(Log.Items(1)->Time, 245500);
    EXPECT_EQ(Log.Items(2)->PlayListName, QString::fromUtf8("Реклама №2"));
    EXPECT_NE(Log.DataFile.FileCreateTime, 0);
}

// The text form has no escape: a line break inside a value is written as one
// blank, so that it can neither cut the item short nor forge keys, items or
// sections in what reads the file next.
TEST(IniParserFiles, LineBreaksInsideValuesAreWrittenAsBlanks)
{
    const struct
    {
        const char *Comment, *ReadBack;
    } Cases[] = {
        {"Live at the club\nencore", "Live at the club encore"},
        {"Live at the club\rencore", "Live at the club encore"},
        {"Live at the club\r\nencore", "Live at the club encore"},
        {"Live at the club\n[Bonus track]", "Live at the club [Bonus track]"},
        {"first line\r\nPath=D:\\injected.mp3", "first line Path=D:\\injected.mp3"},
        {"\n\r\r\n\n\r", "     "},
    };
    QTemporaryDir Dir;
    for (const auto &Case : Cases) {
        SCOPED_TRACE(testing::PrintToString(QString::fromUtf8(Case.Comment)));
        // One object, through its text.
        TLogItem One;
        One.Path = "D:\\Music\\a.mp3";
        One.Comment = QString::fromUtf8(Case.Comment);
        TLogItem OneBack;
        ASSERT_TRUE(OneBack.LoadFromString(One.ToString()));
        EXPECT_EQ(OneBack.Path, One.Path);
        EXPECT_EQ(OneBack.Comment, QString::fromUtf8(Case.ReadBack));

        // A list of three through its file: the break in the first item's
        // comment leaves the items as they were.
        TTestList<TLogItem> Log;
        Log.Ini.Setup("Files", "Path", false);
        for (const char *Path : {"a.mp3", "b.mp3", "c.mp3"}) {
            Log.Items_.push_back(std::make_unique<TLogItem>());
            Log.Items_.back()->Path = Path;
            Log.Items_.back()->Title = QString::fromUtf8("Title of ") + Path;
        }
        Log.Items_.front()->Comment = QString::fromUtf8(Case.Comment);
        Log.DataFile.SetFileName(Dir.filePath("log.log"));
        Log.Ini.ListSaveToFile(false);
        EXPECT_TRUE(
            testutil::ReadBytes(Dir.filePath("log.log"))
                .contains("\r\nComment=" + QByteArray(Case.ReadBack) + "\r\n\r\nPath=b.mp3"));

        TTestList<TLogItem> Back;
        Back.Ini.Setup("Files", "Path", false);
        Back.DataFile.SetFileName(Dir.filePath("log.log"));
        ASSERT_TRUE(Back.Ini.ListLoadFromFile());
        ASSERT_EQ(Back.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Back.Items(i)->Path, Log.Items(i)->Path);
            EXPECT_EQ(Back.Items(i)->Title, Log.Items(i)->Title);
        }
        EXPECT_EQ(Back.Items(0)->Comment, QString::fromUtf8(Case.ReadBack));
        EXPECT_EQ(Back.Items(1)->Comment, "");
    }
}
