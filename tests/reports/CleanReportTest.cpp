/*
 * Runs TCleanReport over layout files in a temporary folder and compares the files byte for byte
 * afterwards. Cleaning strips the root element down to a few attributes in a fixed order, while
 * replacing runs pairs of pattern and replacement over texts, data fields and scripts and leaves
 * the other root attributes in place. The folder calls do the same for the layouts directly inside
 * one folder. Files that cannot be read as XML are skipped without an exception, but an invalid
 * pattern is reported to the caller.
 */
#include "reports/Class_CleanReport.h"

#include "common/TestUtil.h"
#include "core/Type_Functions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

// A script of several lines with quotes, "<" and Cyrillic, as the writer
// stores it in an attribute.
const QByteArray ScriptAttribute =
    "ScriptText.Text=\"procedure Memo1OnBeforePrint(Sender: TfrxComponent);&#13;&#10;begin&#13;"
    "&#10;  if &lt;File.&quot;Title&quot;&gt; &lt;&gt; '\xD0\xA0\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE' "
    "then&#13;&#10;    Memo1.Text := &quot;&lt;&quot; + "
    "'\xD1\x8D\xD1\x84\xD0\xB8\xD1\x80';&#13;&#10;"
    "end;\"";

// Already in the form the writer produces, with byte order mark, CR LF and two-blank indentation.
// Parts that a test does not expect to change can therefore be compared as raw bytes. Keep that
// form when editing, or the comparisons fail on formatting alone.
const QByteArray Layout =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
    "<TfrxReport Version=\"6.2\" DotMatrixReport=\"False\" IniFile=\"\\Software\\Fast Reports\" "
    "PreviewOptions.Buttons=\"4095\" ReportOptions.CreateDate=\"45000.5\" " +
    ScriptAttribute +
    " ScriptLanguage=\"PascalScript\" PropData=\"044C656674\">\r\n"
    "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\">\r\n"
    "    <TfrxMasterData Name=\"MasterData1\" DataSetName=\"File\" Height=\"20\">\r\n"
    "      <TfrxMemoView Name=\"Memo1\" Text=\"[File.&quot;Song&quot;] / "
    "[File.&quot;SongID&quot;]\"/>\r\n"
    "      <TfrxMemoView Name=\"Memo2\" DataSetName=\"File\" DataField=\"Song\" "
    "Hint=\"[File.&quot;Song&quot;]\"/>\r\n"
    "    </TfrxMasterData>\r\n"
    "  </TfrxReportPage>\r\n"
    "</TfrxReport>\r\n";

// Each test gets its own temporary folder, removed with the fixture, so file listings at the end
// of a test show just what that test wrote.
class CleanReportTest : public testing::Test
{
protected:
    QTemporaryDir Dir;
    TCleanReport Cleaner;

    // Returns the full path for the cleaner calls. The name may contain a subfolder, as
    // "Old/Report_B.fr3" does.
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString file = Dir.filePath(Name);
        WriteBytes(file, Bytes);
        return file;
    }
};

TEST_F(CleanReportTest, RootKeepsOnlyThePortableAttributes)
{
    // In the source the script stands before ScriptLanguage, while the expected text has
    // ScriptLanguage first. The kept attributes are thus written in a fixed order and not in the
    // order they were read.
    const QString file = Write("Report_1.fr3", Layout);
    Cleaner.CleanReport(file);
    // "Version", "ReportOptions.CreateDate" and the other settings go; no
    // "ParentReport" is written empty; the script survives byte for byte.
    const QByteArray expected =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
        "<TfrxReport ScriptLanguage=\"PascalScript\" " +
        ScriptAttribute +
        " PropData=\"044C656674\">\r\n"
        "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\">\r\n"
        "    <TfrxMasterData Name=\"MasterData1\" DataSetName=\"File\" Height=\"20\">\r\n"
        "      <TfrxMemoView Name=\"Memo1\" Text=\"[File.&quot;Song&quot;] / "
        "[File.&quot;SongID&quot;]\"/>\r\n"
        "      <TfrxMemoView Name=\"Memo2\" DataSetName=\"File\" DataField=\"Song\" "
        "Hint=\"[File.&quot;Song&quot;]\"/>\r\n"
        "    </TfrxMasterData>\r\n"
        "  </TfrxReportPage>\r\n"
        "</TfrxReport>\r\n";
    EXPECT_EQ(ReadBytes(file), expected);
    // Cleaning again changes nothing.
    Cleaner.CleanReport(file);
    // The second run starts from its own output, so a cleaner that reordered or escaped anything
    // again would show up here.
    EXPECT_EQ(ReadBytes(file), expected);
}

TEST_F(CleanReportTest, ParentIsKeptFirst)
{
    // The input is one line with PropData first and no declaration. The result must have
    // ParentReport in front, Version gone, and a CR LF after the root tag, so the file is laid out
    // anew as well as cleaned.
    const QString file =
        Write("Report_2.fr3", "<TfrxReport PropData=\"01\" Version=\"6\" "
                              "ParentReport=\"Letterhead.fr3\"><TfrxReportPage/></TfrxReport>");
    Cleaner.CleanReport(file);
    EXPECT_TRUE(ReadBytes(file).contains(
        "<TfrxReport ParentReport=\"Letterhead.fr3\" PropData=\"01\">\r\n"))
        << ReadBytes(file).toStdString();
}

TEST_F(CleanReportTest, ReplacesInTextsDataFieldsAndScripts)
{
    // Memo1 shows the chain: File."Song" becomes File."Title" by the first pair, and the third
    // pair turns Title into Name. File."SongID" escapes the first pattern, which needs the closing
    // quote right after Song. DataField takes the same way through the second pair, whose anchors
    // demand the whole value.
    const QString file = Write("Report_3.fr3", Layout);
    // Later pairs run on what earlier ones made; a pattern that only matches
    // empty texts changes nothing; the odd last text is ignored.
    Cleaner.ReplaceInReport(file, {R"(File\."Song")", R"(File."Title")", "^Song$", "Title",
                                   "Title\\b", "Name", "Q*", "!", "Song"});
    const QByteArray bytes = ReadBytes(file);
    // The expected text is built from the whole layout, so Version and the other settings must
    // still be there: replacing does not clean. The " /" in the first search text ties it to
    // Memo1, since the hint of Memo2 holds the same field reference and must stay.
    const QByteArray expected =
        QByteArray(Layout)
            .replace("[File.&quot;Song&quot;] /", "[File.&quot;Name&quot;] /")
            .replace("DataField=\"Song\"", "DataField=\"Name\"")
            .replace("if &lt;File.&quot;Title&quot;&gt;", "if &lt;File.&quot;Name&quot;&gt;");
    EXPECT_EQ(bytes, expected);
    // Element names, data-set names and other attributes (the hint) are left alone.
    EXPECT_TRUE(bytes.contains("Hint=\"[File.&quot;Song&quot;]\""));
    EXPECT_TRUE(bytes.contains("SongID"));
}

TEST_F(CleanReportTest, UnreadableFilesAreLeftUntouched)
{
    const QByteArray broken = "<TfrxReport><TfrxReportPage></TfrxReport>";
    const QByteArray text = "not a layout at all";
    const QByteArray hostile =
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"/etc/passwd\">]><TfrxReport T=\"&x;\"/>";
    // Both calls have to swallow the parse error and write nothing. The empty file is included
    // because it has no root element to work on.
    for (const QByteArray &bytes : {broken, text, hostile, QByteArray()}) {
        const QString file = Write("Report_Bad.fr3", bytes);
        EXPECT_NO_THROW(Cleaner.CleanReport(file));
        EXPECT_NO_THROW(Cleaner.ReplaceInReport(file, {"a", "b"}));
        EXPECT_EQ(ReadBytes(file), bytes);
    }
    EXPECT_NO_THROW(Cleaner.CleanReport(Dir.filePath("missing.fr3")));
    // Cleaning a path that does not exist must not create the file.
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("missing.fr3")));

    const QString file = Write("Report_4.fr3", Layout);
    // Here the exception does reach the caller. The broken pattern comes second, after a valid
    // pair, and the file must still be unchanged.
    EXPECT_THROW(Cleaner.ReplaceInReport(file, {"ok", "x", "(unclosed", "y"}),
                 ERegularExpressionError);
    EXPECT_EQ(ReadBytes(file), Layout);
    // Shows that neither the skipped files nor the failed replacement left an extra file behind.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files),
              QStringList({"Report_4.fr3", "Report_Bad.fr3"}));
}

TEST_F(CleanReportTest, FoldersTakeTheirOwnLayoutsOnly)
{
    const QString top = Write("Report_A.fr3", Layout);
    const QString other = Write("Report_A.ini", Layout);
    const QString nested = Write("Old/Report_B.fr3", Layout);
    Cleaner.CleanInFolder(Dir.path());
    // The search is case-sensitive, so the lower-case "version=" of the XML declaration does not
    // count and just the root attribute is tested.
    EXPECT_FALSE(ReadBytes(top).contains("Version="));
    EXPECT_EQ(ReadBytes(other), Layout);
    EXPECT_EQ(ReadBytes(nested), Layout);

    // "Song" without anchors also matches inside longer words. The nested file keeps its old text,
    // so this call does not descend into subfolders either.
    Cleaner.ReplaceInFolder(Dir.path(), {"Song", "Tune"});
    EXPECT_TRUE(ReadBytes(top).contains("DataField=\"Tune\""));
    EXPECT_EQ(ReadBytes(nested), Layout);
    // The function hands out one shared cleaner: two calls must give the same address.
    EXPECT_EQ(&ReportCleaner(), &ReportCleaner());
}

} // namespace
