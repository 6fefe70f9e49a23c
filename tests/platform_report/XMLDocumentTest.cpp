/*
 * Checks how a report layout turns into a tree of TfrxXMLItem and back into bytes. The round-trip
 * tests load bytes, read or change attributes through Root(), save, and load the result into a
 * second document to compare. The refusal tests expect EXMLError and then look at what must have
 * survived it: the tree already in memory or the file already on disk. The last test works on
 * items without a document and follows parent links and positions through copying, replacing and
 * deleting.
 */
#include "ReportFixture.h"

#include "platform/report/XMLDocument.h"

#include "common/TestUtil.h"
#include "core/File_Functions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// The decoded form of the script: real CR LF pairs, a real tab and plain quotes. The first test
// compares it with what the parser makes of the references in its source text.
const QString Script = QStringLiteral("begin\r\n  if <File.\"Title\"> <> 'Радио \"Эфир\"' then\r\n"
                                      "\tShowMessage('a < b & c');\r\nend.");

TEST(XMLDocumentTest, AttributeValuesRoundTripExactly)
{
    // Character references, escaped quotes, Cyrillic and a literal tab as a
    // designer writes them; the literal line break inside Plain is read as a blank.
    const QByteArray source =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<TfrxReport ScriptText.Text=\"begin&#13;&#10;  if &#60;File.&#34;Title&#34;&#62; "
        "&#60;&#62; "
        "'\xD0\xA0\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE &quot;\xD0\xAD\xD1\x84\xD0\xB8\xD1\x80&quot;' "
        "then&#13;&#10;&#9;ShowMessage('a &lt; b &amp; c');&#13;&#10;end.\" Plain=\"one\ntwo\">\n"
        "  <TfrxReportPage Name=\"Page1\"/>\n"
        "</TfrxReport>\n";
    TfrxXMLDocument document;
    document.LoadFromBytes(source);
    EXPECT_EQ(document.Root()->Prop("ScriptText.Text"), Script);
    EXPECT_EQ(document.Root()->Prop("Plain"), "one two");

    // XML readers turn a literal line break or tab in an attribute into a blank, as Plain has just
    // shown. These characters therefore survive the second load only if the writer puts them out
    // as references such as &#10;.
    document.Root()->SetProp("Plain", "one\ntwo\r\nthree\tfour");
    TfrxXMLDocument again;
    again.LoadFromBytes(document.SaveToBytes());
    EXPECT_EQ(again.Root()->Prop("ScriptText.Text"), Script);
    EXPECT_EQ(again.Root()->Prop("Plain"), "one\ntwo\r\nthree\tfour");
    // Saving a document that was itself loaded from a save must give the same bytes, so repeated
    // load and save cycles do not alter a layout.
    EXPECT_EQ(again.SaveToBytes(), document.SaveToBytes());
}

TEST(XMLDocumentTest, WritesIndentedUtf8WithReferences)
{
    TfrxXMLDocument document;
    // Must be set before saving, since the expected text below has two blanks of indentation per
    // level and a CR LF after each element.
    document.AutoIndent = true;
    TfrxXMLItem *root = document.Root();
    root->Name = "TfrxReport";
    root->SetProp("Version", "6.2");
    root->SetProp("Name", "Отчёт");
    TfrxXMLItem *page = root->Add("TfrxReportPage");
    page->SetProp("Text", "a\"b\r\nc\td<e>&");
    page->Add("Empty");
    root->Add("Note")->Value = "x < y";
    root->SetProp("Version", "7"); // changed in place: the order stays

    // Pins the exact output: a UTF-8 byte order mark, the declaration, CR LF line ends, and a
    // childless element closed in its own tag. Version shows 7 but still stands before Name,
    // because setting an existing attribute again replaces its value without moving it.
    const QByteArray expected =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" "
        "standalone=\"no\"?>\r\n"
        "<TfrxReport Version=\"7\" Name=\"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91"
        "\xD1\x82\">\r\n"
        "  <TfrxReportPage Text=\"a&quot;b&#13;&#10;c&#9;d&lt;e&gt;&amp;\">\r\n"
        "    <Empty/>\r\n"
        "  </TfrxReportPage>\r\n"
        "  <Note>x &lt; y</Note>\r\n"
        "</TfrxReport>\r\n";
    EXPECT_EQ(document.SaveToBytes(), expected);

    document.AutoIndent = false;
    // Without indentation the text has another shape but must carry the same data, so here the
    // values are compared after a reload instead of the bytes.
    TfrxXMLDocument flat;
    flat.LoadFromBytes(document.SaveToBytes());
    EXPECT_EQ(flat.Root()->Items(0)->Prop("Text"), "a\"b\r\nc\td<e>&");
    EXPECT_EQ(flat.Root()->FindItem("Note")->Value, "x < y");
}

TEST(XMLDocumentTest, RefusesBadDocumentsAndKeepsTheLoadedOne)
{
    reporttest::TEnglishMessages messages;
    // The entity expansion case would grow to just 10 times 10 characters, so its refusal cannot
    // be put down to size. The unclosed case fails because the page is still open when the closing
    // tag of the root arrives.
    const struct
    {
        const char *Case;
        QByteArray Bytes;
    } cases[] = {
        {"empty", ""},
        {"not XML", "Report_1.fr3 is a text file"},
        {"truncated", "<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"P"},
        {"unclosed", "<TfrxReport><TfrxReportPage></TfrxReport>"},
        {"two roots", "<TfrxReport/><TfrxReport/>"},
        {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM "
                            "\"file:///etc/passwd\">]><TfrxReport Text=\"&x;\"/>"},
        {"entity expansion", "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                             "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><TfrxReport Text=\"&b;\"/>"},
        {"undefined entity", "<TfrxReport Text=\"&nbsp;\"/>"},
        {"repeated attribute", "<TfrxReport A=\"1\" A=\"2\"/>"},
        {"too deep", QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300)},
    };
    // Each round starts from a fresh document that already holds a good tree. A loader that
    // cleared or filled the live tree while parsing would lose the name "kept" when it throws
    // halfway.
    for (const auto &c : cases) {
        TfrxXMLDocument document;
        document.LoadFromBytes("<TfrxReport Name=\"kept\"/>");
        try {
            document.LoadFromBytes(c.Bytes);
            // Records the failure without leaving the test, so the remaining cases still run and
            // the message tells which one was accepted.
            ADD_FAILURE() << c.Case << ": loaded";
        } catch (const EXMLError &error) {
            EXPECT_FALSE(error.Message().isEmpty()) << c.Case;
        }
        EXPECT_EQ(document.Root()->Prop("Name"), "kept") << c.Case;
    }
}

TEST(XMLDocumentTest, ErrorsNameTheFileAndPlace)
{
    reporttest::TEnglishMessages messages;
    QTemporaryDir dir;
    const QString file = dir.filePath("Report_Broken.fr3");
    testutil::WriteBytes(file, "<TfrxReport>\n  <TfrxReportPage>\n</TfrxReport>");
    TfrxXMLDocument document;
    try {
        document.LoadFromFile(file);
        FAIL() << "loaded";
    } catch (const EXMLError &error) {
        EXPECT_TRUE(error.Message().contains("Report_Broken.fr3")) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains("line 3,")) << error.Message().toStdString();
    }
    EXPECT_THROW(document.LoadFromFile(dir.filePath("missing.fr3")), EXMLError);
}

TEST(XMLDocumentTest, TextXmlCannotCarryLeavesTheFileWhole)
{
    reporttest::TEnglishMessages messages;
    QTemporaryDir dir;
    const QString file = dir.filePath("Report.fr3");
    testutil::WriteBytes(file, "<TfrxReport/>");
    TfrxXMLDocument document;
    document.LoadFromFile(file);
    // Character 7 is a control character that XML 1.0 cannot hold even as a numeric reference, so
    // saving has to fail instead of writing a file that no parser would read.
    document.Root()->SetProp("Text", QString("bell") + QChar(7));
    EXPECT_THROW(document.SaveToFile(file), EXMLError);
    // Puts a valid text back first, so that the attribute name with a blank in it is the one
    // remaining cause for the second failure.
    document.Root()->SetProp("Text", "ok");
    document.Root()->SetProp("bad name", "x");
    EXPECT_THROW(document.SaveToFile(file), EXMLError);
    EXPECT_EQ(testutil::ReadBytes(file), "<TfrxReport/>");
    // The folder must hold nothing but the report: a failed save may not leave a half-written or
    // temporary file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Report.fr3"});
}

TEST(XMLDocumentTest, ItemsCopyReplaceAndDelete)
{
    TfrxXMLItem root("TfrxReport");
    TfrxXMLItem *page = root.Add("TfrxReportPage");
    page->SetProp("Name", "Page1");
    page->Add("TfrxMemoView")->SetProp("Text", "a");
    // The copy has to be deep. The original memo is changed right after this, and the copied memo
    // must still read "a" and name the copied page as its parent, not the page it came from.
    const auto copy = root.Clone();
    page->Items(0)->SetProp("Text", "changed");
    EXPECT_EQ(copy->Items(0)->Items(0)->Prop("Text"), "a");
    EXPECT_EQ(copy->Items(0)->Items(0)->Parent(), copy->Items(0));

    auto line = std::make_unique<TfrxXMLItem>("TfrxLineView");
    // Ownership of the new item passes to the page here, and Replace also has to set its parent
    // link, which the test then reads through the page.
    page->Replace(0, std::move(line));
    EXPECT_EQ(page->Items(0)->Name, "TfrxLineView");
    EXPECT_EQ(page->Items(0)->Parent(), page);
    // Find answers with a position and FindItem with a pointer, which is null when no child has
    // that name.
    EXPECT_EQ(root.Find("TfrxReportPage"), 0);
    EXPECT_EQ(root.FindItem("Missing"), nullptr);
    page->DeleteProp("Name");
    EXPECT_FALSE(page->PropExists("Name"));
    // The page pointer is not used after this, because its item has been deleted from the root.
    root.Delete(0);
    EXPECT_EQ(root.Count(), 0);
}

} // namespace
