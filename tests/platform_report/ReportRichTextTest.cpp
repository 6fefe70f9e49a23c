// Rich text: the RTF reader's document, and rich-text objects laid out as
// memos of one look each on the prepared page.
#include "ReportFixture.h"

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportRichText.h"
#include "platform/report/XMLDocument.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

using namespace reporttest;

namespace {

// Two paragraphs of looks, one of Cyrillic in code page 1251 and in \u
// escapes, and destinations that hold no text.
const QByteArray Sample =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0"
    "{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
    "{\\*\\generator Hidden generator;}{\\info{\\title Hidden title}}\n"
    "\\pard\\qc\\b\\fs32 Playlist\\b0\\par\n"
    "\\pard\\fs20 Plain \\i italic\\i0 , \\ul under\\ulnone , \\cf1 red\\cf0 , \\f1 Times\\f0 "
    ".\\par\n"
    "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\u1052?\\u1080?\\u1088?{\\pict\\pngblip 89504e470d0a}\\tab "
    "end\\line next}";

// Builds the layout element of a rich-text object. The RTF goes in as hex digits, so its quotes,
// braces and backslashes need no escaping in the attribute. Extra is put in as it stands and has
// to be complete attributes.
QString Rich(const QString &Name, double Left, double Top, double Width, double Height,
             const QByteArray &Rtf, const QString &Extra = QString())
{
    return QStringLiteral(R"(<TfrxRichView Name="%1" Left="%2" Top="%3" Width="%4" Height="%5" )"
                          R"(RichEdit="%6" %7/>)")
        .arg(Name)
        .arg(Left)
        .arg(Top)
        .arg(Width)
        .arg(Height)
        .arg(QString::fromLatin1(Rtf.toHex().toUpper()), Extra);
}

class ReportRichTextTest : public testing::Test
{
protected:
    TEnglishMessages Messages;
    TfrxReport Report;

    // Gives the style of the first item on page 0 whose text matches exactly, spaces included. The
    // report has to be prepared before the call.
    const TfrxDrawStyle &StyleOf(const QString &Text)
    {
        for (const TfrxDrawItem &item : Report.PreviewPages().Page(0).Items)
            if (item.Text == Text)
                return Report.PreviewPages().Style(item.Style);
        ADD_FAILURE() << "no memo " << Text.toStdString();
        // Static, so the returned reference stays valid. ADD_FAILURE does not stop the test, which
        // goes on with this default style.
        static const TfrxDrawStyle none;
        return none;
    }
};

TEST(RtfReaderTest, ReadsLooksParagraphsAndCodePages)
{
    QTextDocument document;
    QString error;
    // A clean read returns true and leaves the error text empty.
    ASSERT_TRUE(TfrxRichText::Read(Sample, document, error)) << error.toStdString();
    // The sample ends two paragraphs with \par; the text after them makes the third without one.
    EXPECT_EQ(document.blockCount(), 3);
    EXPECT_EQ(document.begin().text(), "Playlist");
    // The mask drops the vertical bits that an alignment may carry as well.
    EXPECT_EQ(int(document.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask),
              int(Qt::AlignHCenter));
    // The space after a control word belongs to the word and is not text, so "\i italic\i0 , "
    // gives "italic" followed by ", ".
    EXPECT_EQ(document.begin().next().text(), "Plain italic, under, red, Times.");
    EXPECT_EQ(document.lastBlock().text(),
              QString::fromUtf8("Привет Мир\tend") + QChar::LineSeparator + "next");
    // Looks of the pieces: each fragment in its format.
    QStringList looks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // RTF gives sizes in half points: \fs32 is 16 points, or 16 * 96 / 72 = 21 whole
            // pixels, and \fs20 is 10 points, or 13. Colour 1 is red because the empty first entry
            // of the table is number 0, the default colour.
            const QTextCharFormat format = it.fragment().charFormat();
            looks << QStringLiteral("%1:%2%3%4:%5:%6:%7")
                         .arg(it.fragment().text().trimmed())
                         .arg(format.font().bold() ? "b" : "")
                         .arg(format.font().italic() ? "i" : "")
                         .arg(format.font().underline() ? "u" : "")
                         .arg(format.font().pixelSize())
                         .arg(format.font().family())
                         .arg(format.foreground().color().name());
        }
    EXPECT_EQ(
        looks.join('|').toStdString(),
        QStringList({"Playlist:b:21:Arial:#000000", "Plain::13:Arial:#000000",
                     "italic:i:13:Arial:#000000", ",::13:Arial:#000000", "under:u:13:Arial:#000000",
                     ",::13:Arial:#000000", "red::13:Arial:#ff0000", ",::13:Arial:#000000",
                     "Times::13:Times New Roman:#000000", ".::13:Arial:#000000",
                     QString::fromUtf8("Привет Мир\tend") + QChar::LineSeparator +
                         "next::13:Arial:#000000"})
            .join('|')
            .toStdString());
}

TEST(RtfReaderTest, DamagedTextKeepsWhatCameBefore)
{
    TEnglishMessages messages;
    const struct
    {
        QByteArray Rtf;
        QString Text;
        QString Error;
    } cases[] = {
        {"plain words", "", "the rich text is no RTF text"},
        {"{\\rtf1 {\\b bold} cut", "bold cut",
         "the RTF text is cut short or damaged; what follows the fault is left out"},
        {"{\\rtf1 one}}", "one", ""},
        {"{\\rtf1 a\\'", "a",
         "the RTF text is cut short or damaged; what follows the fault is left out"},
        {"{\\rtf1 \\u-4000?\\fs999999999999 big\\bin2 xyz}",
         QString(QChar(char16_t(61536))) + "bigz", ""},
        {"{\\rtf1 " + QByteArray(300, '{') + "deep", "",
         "the RTF text nests groups deeper than 200 levels; what follows is left out"},
    };
    for (const auto &entry : cases) {
        QTextDocument document;
        QString error;
        // The result is true exactly when there is no error. The document is compared in both
        // cases, as a failed read still leaves in it what came before the fault.
        EXPECT_EQ(TfrxRichText::Read(entry.Rtf, document, error), entry.Error.isEmpty())
            << entry.Rtf.left(40).toStdString();
        EXPECT_EQ(error.toStdString(), entry.Error.toStdString())
            << entry.Rtf.left(40).toStdString();
        EXPECT_EQ(document.toPlainText().toStdString(), entry.Text.toStdString())
            << entry.Rtf.left(40).toStdString();
    }
}

TEST(RtfReaderTest, FoundInTheObjectsAttributes)
{
    TfrxXMLItem item("TfrxRichView");
    // These hex digits are lower case, while Rich writes upper case, so both forms are covered.
    item.SetProp("RichEdit", QString::fromLatin1(Sample.toHex()));
    EXPECT_EQ(TfrxRichText::RtfOf(item), Sample);
    // The property stream: a name and a length before the text.
    TfrxXMLItem stream("TfrxRichView");
    // The length of 13 is given because the header holds zero bytes, at which a plain C string
    // would end: one byte with the value 8, the eight letters of RichEdit and four bytes more.
    stream.SetProp(
        "PropData",
        QString::fromLatin1((QByteArray("\x08RichEdit\x0A\x00\x00\x00", 13) + Sample).toHex()));
    EXPECT_EQ(TfrxRichText::RtfOf(stream), Sample);
    // An object without either attribute gives an empty text.
    TfrxXMLItem none("TfrxRichView");
    EXPECT_TRUE(TfrxRichText::RtfOf(none).isEmpty());
}

TEST_F(ReportRichTextTest, LaidOutAsMemosOfOneLookEach)
{
    ASSERT_TRUE(Report.LoadFromBytes(Layout(
        Band("TfrxReportTitle", "Title", 0, 300,
             Rich("Rich", 0, 0, 400, 200, Sample, R"(Frame.Typ="15" Frame.Color="8421504")") +
                 Rich("Damaged", 0, 220, 300, 40, "{\\rtf1 {\\b Kept} and cut") +
                 Memo("After", 320, 220, 100, 20, "Still printed")))));
    // Preparing succeeds although one object holds cut RTF: the fault goes to the warnings, and
    // the memo after it is still printed.
    ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    SavePage(Report.PreviewPages(), 0, "report-richtext");
    // The picture inside the text is named.
    EXPECT_EQ(Report.Warnings,
              QStringList({"Damaged: the RTF text is cut short or damaged; what follows the fault "
                           "is left out",
                           "Not drawn: TfrxRichView Rich picture"}));
    // A memo holds one look on one stretch of a line, so the last paragraph, a single piece in one
    // format, falls into three memos at its tab and its line break. Spaces at the ends stay, as in
    // "Plain ".
    const QStringList texts = PageTexts(Report, 0);
    for (const QString &text : QStringList{"Playlist", "Plain ", "italic", "under", "red", "Times",
                                           QString::fromUtf8("Привет Мир"), "end", "next", "Kept",
                                           " and cut", "Still printed"})
        EXPECT_TRUE(texts.contains(text)) << text.toStdString() << "\n"
                                          << texts.join('|').toStdString();
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains("Hidden") || text.contains("89504e")) << text.toStdString();

    EXPECT_TRUE(StyleOf("Playlist").Font.bold());
    EXPECT_TRUE(StyleOf("italic").Font.italic());
    EXPECT_TRUE(StyleOf("under").Font.underline());
    EXPECT_EQ(StyleOf("red").TextColor, QColor(Qt::red));
    EXPECT_EQ(StyleOf("Times").Font.family(), "Times New Roman");
    // The title is centred in the box (less its gaps); the next line starts at its left.
    const double margin = 10 * TfrxLayoutReader::PixelsPerMm;
    const TPlacedText title = FindText(Report, "Playlist");
    // The box is 400 wide and starts at 0, so its middle is at 200.
    EXPECT_NEAR(title.Rect.center().x() - margin, 200, 12);
    EXPECT_NEAR(FindText(Report, "Plain ").Rect.left() - margin, 2, 0.5);
    // The 4 pixels allow the boxes of neighbouring lines to overlap a little.
    EXPECT_GT(FindText(Report, "Plain ").Rect.top(), title.Rect.bottom() - 4);
    // A line break starts a new line; a tab moves along the same one.
    EXPECT_GT(FindText(Report, "next").Rect.top(), FindText(Report, "end").Rect.top() + 5);
    EXPECT_NEAR(FindText(Report, "end").Rect.top(),
                FindText(Report, QString::fromUtf8("Привет Мир")).Rect.top(), 0.5);
}

TEST_F(ReportRichTextTest, ExpressionsTakeTheRecordsValues)
{
    TTableDataSet log("Log", {"Title", "Minutes"}, {{"Morning show", 180}, {"News", 15}});
    // The band and the expressions find the set by its name, "Log".
    Report.EnabledDataSets().Add(&log);
    // Expressions in brackets are worked out for the current record: 180 div 60 is 3 and 15 div 60
    // is 0. The last one, "[1 +]", does not parse and stays in the text as written.
    ASSERT_TRUE(Report.LoadFromBytes(
        Layout(Band("TfrxMasterData", "Data", 0, 40,
                    Rich("Rich", 0, 0, 400, 40,
                         "{\\rtf1 {\\b [Log.\"Title\"]}: [Log.\"Minutes\" div 60] h, [1 +] }"),
                    R"(DataSetName="Log")"))));
    ASSERT_TRUE(Report.PrepareReport()) << Report.Errors.join('\n').toStdString();
    const QStringList texts = PageTexts(Report, 0);
    // Each record gives two memos, the bold title and the plain rest, in the order of the records.
    EXPECT_EQ(texts, QStringList({"Morning show", ": 3 h, [1 +] ", "News", ": 0 h, [1 +] "}))
        << texts.join('|').toStdString();
    // The value takes the look of the expression it replaces, for the second record as well.
    EXPECT_TRUE(StyleOf("News").Font.bold());
    // The expression that does not parse is named once.
    EXPECT_EQ(Report.Warnings.size(), 1) << Report.Warnings.join('\n').toStdString();
}

} // namespace
