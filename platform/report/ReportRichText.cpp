/*
 * Parses RTF into a QTextDocument and turns its layout into draw items for a report. The reader
 * walks the bytes once, keeps a stack of group states and gathers text into runs of one look,
 * which go into the document when the look changes or the paragraph ends. The report object parses
 * its text when it is compiled and lays it out at its own width. Text without bracketed
 * expressions becomes items at once and is reused at each draw; otherwise each draw fills in a
 * copy of the document and lays that out. The styles it registers are shared by both ways.
 */
#include "platform/report/ReportRichText.h"

#include "core/Hooks.h"
#include "core/TextEncoding.h"
#include "platform/report/Expression.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportValues.h"
#include "platform/report/XMLDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

namespace TfrxRichText {

namespace {

// Where the text of a group goes.
enum class TDestination
{
    dText,
    dFontTable,
    dColorTable,
    // Characters are dropped, while groups are still counted so that the end of the skipped one is
    // found.
    dSkip
};

// The character and paragraph properties a group carries.
struct TState
{
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    // Half points.
    int Size = 24;
    // -1 means no font was chosen: the document's default from \deff applies.
    int Font = -1;
    // Index into the colour table; 0 is the automatic colour, drawn black.
    int Color = 0;
    Qt::Alignment Align = Qt::AlignLeft;
    // Part of the state so that closing a group also returns to the destination around it.
    TDestination Destination = TDestination::dText;
    // Characters that stand in for a "\uN" on readers without Unicode.
    int UnicodeSkip = 1;

    // Compares what shows on a character. Alignment, destination and the fallback count are left
    // out, so a change in them does not split a run.
    bool SameLook(const TState &Other) const
    {
        return Bold == Other.Bold && Italic == Other.Italic && Underline == Other.Underline &&
               StrikeOut == Other.StrikeOut && Size == Other.Size && Font == Other.Font &&
               Color == Other.Color;
    }
};

struct TFontEntry
{
    QString Name;
    // Windows code page of its character set; 0: the document's.
    int CodePage = 0;
};

// Windows code pages of the font character sets.
const struct
{
    // A character set that is not listed leaves the font's code page as it was, and with 0 the
    // document's applies.
    int Charset;
    int CodePage;
} kCharsets[] = {{0, 1252},   {161, 1253}, {162, 1254}, {177, 1255}, {178, 1256},
                 {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {255, 437}};

// Destinations whose text is not part of the document.
const char *const kSkipped[] = {"stylesheet",
                                "info",
                                "pict",
                                "object",
                                "header",
                                "headerl",
                                "headerr",
                                "headerf",
                                "footer",
                                "footerl",
                                "footerr",
                                "footerf",
                                "footnote",
                                "fldinst",
                                "listtable",
                                "listoverridetable",
                                "rsidtbl",
                                "generator",
                                "xmlnstbl",
                                "themedata",
                                "colorschememapping",
                                "latentstyles",
                                "datastore",
                                "filetbl",
                                "revtbl",
                                "pntext",
                                "pntxta",
                                "pntxtb",
                                "nonshppict",
                                "shp",
                                "shpinst",
                                "bkmkstart",
                                "bkmkend",
                                "annotation",
                                "atnid",
                                "atnauthor",
                                "comment",
                                "template",
                                "userprops",
                                "mmathPr"};

// Control words that stand for one character.
const struct
{
    // \line becomes U+2028, which Qt treats as a line break inside the paragraph. Table cells are
    // parted by tabs, and \row later ends the paragraph.
    const char *Word;
    char16_t Char;
} kSymbols[] = {{"tab", u'\t'},           {"cell", u'\t'},       {"line", u'\u2028'},
                {"emdash", u'\u2014'},    {"endash", u'\u2013'}, {"bullet", u'\u2022'},
                {"lquote", u'\u2018'},    {"rquote", u'\u2019'}, {"ldblquote", u'\u201c'},
                {"rdblquote", u'\u201d'}, {"emspace", u' '},     {"enspace", u' '}};

// Reads one text, once: the position, tables and stack are not reset by Run. It keeps a reference
// to the bytes, so these must outlive it.
class TReader
{
public:
    TReader(const QByteArray &Rtf, QTextDocument &Document) : FRtf(Rtf), FCursor(&Document) {}

    // Pictures and embedded objects met.
    int Skipped = 0;

    // Empty when the whole text was read.
    QString Run()
    {
        // The test also ensures that the first character opens a group, on which the end test of
        // the loop relies.
        if (!FRtf.startsWith("{\\rtf"))
            return Text(QStringLiteral("Report.Error.RtfNotRtf"));
        QString error;
        while (FPos < FRtf.size() && error.isEmpty()) {
            const char ch = FRtf.at(FPos++);
            if (ch == '{')
                error = Open();
            else if (ch == '}')
                error = Close();
            else if (ch == '\\')
                ControlWord();
            else if (ch != '\r' && ch != '\n')
                Byte(ch);
            // The brace that closes the outermost group ends the document; whatever follows it is
            // ignored.
            if (FStack.empty() && error.isEmpty())
                break;
        }
        // Done after an error too, so a damaged text still yields the runs read before the damage.
        Flush();
        FCursor.setBlockFormat(BlockFormat());
        // The input ended inside a group. The document keeps what was read, and the caller learns
        // that it is incomplete.
        if (error.isEmpty() && !FStack.empty())
            error = Text(QStringLiteral("Report.Error.RtfCut"));
        return error;
    }

private:
    const QByteArray &FRtf;
    QTextCursor FCursor;
    qsizetype FPos = 0;
    // States of the enclosing groups, saved by Open and brought back by Close; FState is the one
    // in force.
    std::vector<TState> FStack;
    TState FState;
    // By the number after \f, which the font table assigns and the text refers to.
    std::map<int, TFontEntry> FFonts;
    int FDefaultFont = 0;
    int FCodePage = 1252;
    std::vector<QColor> FColors;
    // Invalid until a red, green or blue word comes, so an empty entry stays recognisable as
    // automatic.
    QColor FNextColor;
    // The font table entry being read.
    int FFontEntry = 0;
    // Text not yet put into the document, in the look of FTextState.
    QString FText;
    // The look is kept with the text because FState may have moved on by the time the run is
    // inserted.
    TState FTextState;
    // Bytes of "\'hh" and 8-bit characters waiting for their code page.
    QByteArray FBytes;
    int FBytesCodePage = 1252;
    // Characters still to skip after a "\uN".
    int FSkip = 0;

    static QString Text(const QString &Key) { return Hooks::GetVar(Key); }

    QString Open()
    {
        // The limit keeps a text of endless opening braces from growing the stack without bound.
        if (int(FStack.size()) >= MaxDepth)
            return Hooks::GetVarFormat(QStringLiteral("Report.Error.RtfDeep"), {MaxDepth});
        // Waiting bytes belong to the text before the brace, so they are decoded before the state
        // is saved.
        FlushBytes();
        // The group inherits the state around it: the copy goes on the stack and FState carries on
        // unchanged.
        FStack.push_back(FState);
        FSkip = 0;
        // "{\*\word": a destination this reader does not know.
        if (FRtf.mid(FPos, 2) == "\\*") {
            FState.Destination = TDestination::dSkip;
            FPos += 2;
        }
        return QString();
    }

    QString Close()
    {
        if (FStack.empty())
            return Text(QStringLiteral("Report.Error.RtfCut"));
        // The bytes must be decoded while the closing group's font and destination still hold;
        // after the restore they could get another code page.
        FlushBytes();
        // An entry in its own group may lack the closing semicolon, so its end finishes the name
        // as well.
        if (FState.Destination == TDestination::dFontTable && !FStack.empty() &&
            FStack.back().Destination == TDestination::dFontTable)
            FontName(QString());
        // In "{\b x} y" this is what makes y plain again.
        FState = FStack.back();
        FStack.pop_back();
        FSkip = 0;
        return QString();
    }

    // The current font's code page comes before the document's: under a font of \fcharset204 a
    // byte is read as 1251 even if the document says 1252.
    int CodePage() const
    {
        const auto font = FFonts.find(FState.Font < 0 ? FDefaultFont : FState.Font);
        return font != FFonts.end() && font->second.CodePage ? font->second.CodePage : FCodePage;
    }

    void Byte(char Ch)
    {
        if (FSkip > 0) {
            --FSkip;
            return;
        }
        // High bytes are gathered rather than decoded one by one, so a run of them goes through
        // the decoder in one call. A change of code page ends the run.
        if (quint8(Ch) >= 0x80) {
            const int codePage = CodePage();
            if (!FBytes.isEmpty() && codePage != FBytesCodePage)
                FlushBytes();
            FBytesCodePage = codePage;
            FBytes += Ch;
            return;
        }
        // Earlier high bytes go first, or the plain character would overtake them.
        FlushBytes();
        Char(QChar(quint8(Ch)));
    }

    void FlushBytes()
    {
        if (FBytes.isEmpty())
            return;
        // A null result means that the code page could not be decoded; Latin-1 then maps each byte
        // to one character, so the text keeps its length.
        QString text = DecodeCodePage(FBytes, quint32(FBytesCodePage));
        if (text.isNull())
            text = QString::fromLatin1(FBytes);
        FBytes.clear();
        for (const QChar ch : std::as_const(text))
            Char(ch);
    }

    void Char(QChar Ch)
    {
        switch (FState.Destination) {
        case TDestination::dText:
            // The run ends with the first character of another look, not with the control word, so
            // switching a style on and off without text between leaves no trace.
            if (!FText.isEmpty() && !FState.SameLook(FTextState))
                Flush();
            FTextState = FState;
            FText += Ch;
            break;
        case TDestination::dFontTable:
            // The semicolon ends a font's name and is not part of it.
            if (Ch == u';')
                FontName(QString());
            else
                FontName(QString(Ch));
            break;
        case TDestination::dColorTable:
            // Entries are numbered by their semicolons. In "{\colortbl;\red255\green0\blue0;}" the
            // first closes an empty entry 0 and the second makes red entry 1.
            if (Ch == u';') {
                FColors.push_back(FNextColor);
                FNextColor = QColor();
            }
            break;
        case TDestination::dSkip:
            break;
        }
    }

    // Letters of the font entry's name; an empty Piece ends the name.
    void FontName(const QString &Piece)
    {
        // Creates the entry when the number is new. The name stops growing at 64 characters,
        // whatever the input holds.
        QString &name = FFonts[FFontEntry].Name;
        if (Piece.isEmpty())
            name = name.trimmed();
        else if (name.size() < 64)
            name += Piece;
    }

    // Turns a state into Qt's format, with Arial for a font that is unknown or has no name. Sizes
    // become whole pixels: 24 half points are 12 points or 16 pixels, and 20 half points give 13.
    QTextCharFormat CharFormat(const TState &State) const
    {
        QTextCharFormat format;
        const auto font = FFonts.find(State.Font < 0 ? FDefaultFont : State.Font);
        QFont qfont(font != FFonts.end() && !font->second.Name.isEmpty() ? font->second.Name
                                                                         : QStringLiteral("Arial"));
        // Half points at 96 dpi.
        qfont.setPixelSize(std::max(1, int(State.Size * 2.0 / 3 + 0.5)));
        qfont.setBold(State.Bold);
        qfont.setItalic(State.Italic);
        qfont.setUnderline(State.Underline);
        qfont.setStrikeOut(State.StrikeOut);
        qfont.setHintingPreference(QFont::PreferNoHinting);
        format.setFont(qfont);
        // Number 0 and numbers beyond the table fall back to black, as does an entry that was left
        // empty.
        const QColor color = State.Color > 0 && size_t(State.Color) < FColors.size()
                                 ? FColors[size_t(State.Color)]
                                 : QColor();
        format.setForeground(color.isValid() ? color : QColor(Qt::black));
        return format;
    }

    QTextBlockFormat BlockFormat() const
    {
        QTextBlockFormat format;
        format.setAlignment(FState.Align);
        return format;
    }

    void Flush()
    {
        if (FText.isEmpty())
            return;
        // Uses the look stored with the run, since FState may already describe the next one.
        FCursor.insertText(FText, CharFormat(FTextState));
        FText.clear();
    }

    void Paragraph()
    {
        // Bytes become characters and characters become document text, in this order; swapped, the
        // last letters would land in the next paragraph.
        FlushBytes();
        Flush();
        // Alignment counts as it stands at the paragraph's end, so it is set on the finished block
        // here and passed on to the new one: in "\qc Title\par" the title is centred, and so is
        // what follows until another word changes it.
        FCursor.setBlockFormat(BlockFormat());
        FCursor.insertBlock(BlockFormat(), CharFormat(FState));
    }

    // Splits off a word, its optional number and one closing blank: "\fs28 Text" gives fs, 28 and
    // leaves "Text". A backslash before something other than a letter is a symbol of one
    // character.
    void ControlWord()
    {
        if (FPos >= FRtf.size())
            return;
        const char first = FRtf.at(FPos);
        if (!std::isalpha(quint8(first))) {
            ++FPos;
            ControlSymbol(first);
            return;
        }
        const qsizetype start = FPos;
        while (FPos < FRtf.size() && FPos - start < 32 && std::isalpha(quint8(FRtf.at(FPos))))
            ++FPos;
        const QByteArray word = FRtf.mid(start, FPos - start);
        bool hasValue = false;
        int value = 0;
        const bool negative = FPos < FRtf.size() && FRtf.at(FPos) == '-';
        if (negative)
            ++FPos;
        // Digits after the ninth are passed over but not counted, so the value stays within an
        // int.
        for (int digits = 0; FPos < FRtf.size() && std::isdigit(quint8(FRtf.at(FPos))); ++FPos)
            if (++digits <= 9) {
                value = value * 10 + (FRtf.at(FPos) - '0');
                hasValue = true;
            }
        if (negative)
            value = -value;
        // One blank ends the control word and belongs to it.
        if (FPos < FRtf.size() && FRtf.at(FPos) == ' ')
            ++FPos;
        Word(word, hasValue, value);
    }

    void ControlSymbol(char Symbol)
    {
        switch (Symbol) {
        case '\'': {
            // Two hex digits are needed; a text cut inside the escape gives 0 and moves the
            // position to the end.
            const bool ok = FPos + 2 <= FRtf.size();
            const int byte = ok ? FRtf.mid(FPos, 2).toInt(nullptr, 16) : 0;
            FPos = std::min(FRtf.size(), FPos + 2);
            // Zero also stands for digits that are not hex, so such an escape adds nothing.
            if (byte > 0)
                Byte(char(byte));
            break;
        }
        case '~':
            FlushBytes();
            Char(QChar(0xA0));
            break;
        case '_':
            // The non-breaking hyphen becomes a plain one, at which a line may break.
            FlushBytes();
            Char(u'-');
            break;
        case '\\':
        case '{':
        case '}':
            // Goes through Byte, not Char, so an escaped brace can also count as a fallback
            // character.
            Byte(Symbol);
            break;
        case '\r':
        case '\n':
            // A backslash at the end of a source line means the same as \par.
            Paragraph();
            break;
        default:
            break;
        }
    }

    // Handles a word in a fixed order: raw data, Unicode characters, destinations, symbols,
    // paragraph ends and last the properties. A word unknown to all of these changes nothing.
    void Word(const QByteArray &Word, bool HasValue, int Value)
    {
        // A switch without a number is on: "\b" and "\b1" turn bold on, "\b0" turns it off.
        const bool on = !HasValue || Value != 0;
        if (Word == "bin") {
            // Binary data of that many bytes follows.
            FPos = std::min(FRtf.size(), FPos + std::max(0, Value));
            return;
        }
        if (Word == "u") {
            FlushBytes();
            // Undoes the signed form: -4064 becomes 61472, which is U+F020. Halves of a surrogate
            // pair arrive as two words and join up in the text.
            Char(QChar(char16_t(Value < 0 ? Value + 65536 : Value)));
            FSkip = FState.UnicodeSkip;
            return;
        }
        if (Destination(Word))
            return;
        for (const auto &symbol : kSymbols)
            if (Word == symbol.Word) {
                FlushBytes();
                Char(QChar(symbol.Char));
                return;
            }
        if (Word == "par" || Word == "row") {
            // A paragraph end inside a skipped header or a table must not break the visible text.
            if (FState.Destination == TDestination::dText)
                Paragraph();
            return;
        }
        // Waiting bytes still belong to the old font: in "\'c6\f1" the letter has to be decoded
        // before \f1 can change the code page.
        FlushBytes();
        Property(Word, HasValue, Value, on);
    }

    // Words that open a destination; true when Word was one.
    bool Destination(const QByteArray &Word)
    {
        if (Word == "fonttbl") {
            FState.Destination = TDestination::dFontTable;
            return true;
        }
        if (Word == "colortbl") {
            FState.Destination = TDestination::dColorTable;
            FNextColor = QColor();
            return true;
        }
        // Counts what the report will lack. Inside a destination already skipped nothing is added,
        // so a picture within an embedded object counts once, with the object.
        if ((Word == "pict" || Word == "object") && FState.Destination != TDestination::dSkip)
            ++Skipped;
        if (std::any_of(std::begin(kSkipped), std::end(kSkipped),
                        [&](const char *skipped) { return Word == skipped; })) {
            FState.Destination = TDestination::dSkip;
            return true;
        }
        return false;
    }

    void Property(const QByteArray &Word, bool HasValue, int Value, bool On)
    {
        TState &state = FState;
        // The first channel of an entry turns the invalid colour into black, and the others then
        // fill in theirs: \red255 alone gives pure red. Values are held to 0 to 255.
        const auto channel = [&](void (QColor::*Setter)(int)) {
            if (!FNextColor.isValid())
                FNextColor = QColor(0, 0, 0);
            (FNextColor.*Setter)(std::clamp(Value, 0, 255));
        };
        if (Word == "b")
            state.Bold = On;
        else if (Word == "i")
            state.Italic = On;
        else if (Word == "ul")
            state.Underline = On;
        else if (Word == "ulnone")
            state.Underline = false;
        else if (Word == "strike")
            state.StrikeOut = On;
        else if (Word == "fs" && HasValue)
            state.Size = std::clamp(Value, 2, 2000);
        else if (Word == "cf" && HasValue)
            state.Color = std::max(0, Value);
        else if (Word == "f" && HasValue) {
            // Inside the font table \f starts an entry; in the text it selects one.
            if (state.Destination == TDestination::dFontTable)
                FFontEntry = Value;
            else
                state.Font = Value;
        } else if (Word == "fcharset" && state.Destination == TDestination::dFontTable) {
            for (const auto &charset : kCharsets)
                if (charset.Charset == Value)
                    FFonts[FFontEntry].CodePage = charset.CodePage;
        } else if (Word == "cpg" && state.Destination == TDestination::dFontTable)
            FFonts[FFontEntry].CodePage = Value;
        else if (Word == "ansicpg" && Value > 0)
            FCodePage = Value;
        else if (Word == "deff")
            FDefaultFont = Value;
        else if (Word == "uc")
            state.UnicodeSkip = std::clamp(Value, 0, 8);
        else if (Word == "plain") {
            // Only the character look goes back to its defaults, 12 points in the default font.
            // Alignment, destination and the fallback count stay, as \plain does not concern them.
            const TState plain;
            state.Bold = state.Italic = state.Underline = state.StrikeOut = false;
            state.Size = plain.Size;
            state.Font = plain.Font;
            state.Color = plain.Color;
        } else if (Word == "pard")
            state.Align = Qt::AlignLeft;
        else if (Word == "qc")
            state.Align = Qt::AlignHCenter;
        else if (Word == "qr")
            state.Align = Qt::AlignRight;
        else if (Word == "ql" || Word == "qj")
            state.Align = Qt::AlignLeft;
        else if (Word == "red")
            channel(&QColor::setRed);
        else if (Word == "green")
            channel(&QColor::setGreen);
        else if (Word == "blue")
            channel(&QColor::setBlue);
    }
};

// One piece of laid-out text: a run of one look on one line.
struct TPiece
{
    // In document coordinates until the object shifts it by its gaps.
    QRectF Rect;
    QString Text;
    QTextCharFormat Format;
};

// Cuts the block's fragments down to the part on this line, then at tabs and line breaks. A
// fragment that lies on another line ends up with from not below to and adds nothing.
void LineFragments(const QTextBlock &Block, const QTextLine &Line, const QPointF &Origin,
                   std::vector<TPiece> &Pieces)
{
    const QString text = Block.text();
    const int lineStart = Line.textStart();
    const int lineEnd = lineStart + Line.textLength();
    for (auto it = Block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // Fragment positions count from the document's start and line positions from the block's.
        // With the block at 100, a fragment at 105 of length 10 covers 5 to 15; on a line from 0
        // to 8 it leaves 5 to 8.
        const int from = std::max(lineStart, fragment.position() - Block.position());
        const int to =
            std::min(lineEnd, fragment.position() - Block.position() + fragment.length());
        const QFont font = fragment.charFormat().font();
        const QFontMetricsF metrics(font);
        // Tabs and line breaks are places, not characters to draw.
        for (int start = from; start < to;) {
            int end = start;
            while (end < to && text.at(end) != u'\t' && text.at(end) != QChar::LineSeparator)
                ++end;
            const QString piece = text.mid(start, end - start);
            // Blank pieces need no item: the next piece gets its own place from the layout.
            if (!piece.trimmed().isEmpty()) {
                // The layout's own positions already include alignment and tab stops.
                const double x1 = Line.cursorToX(start);
                const double x2 = Line.cursorToX(end);
                // Puts the piece's baseline on the line's, so mixed sizes stand level: with a line
                // ascent of 20 and a font ascent of 12, the box starts 8 below the line's top.
                const double top = Line.y() + Line.ascent() - metrics.ascent();
                // The extra average character gives room in case the text measures slightly wider
                // when it is drawn.
                Pieces.push_back({QRectF(Origin.x() + x1, Origin.y() + top,
                                         x2 - x1 + metrics.averageCharWidth(), metrics.height()),
                                  piece, fragment.charFormat()});
            }
            // Steps over the tab or line break that ended the piece.
            start = end + 1;
        }
    }
}

std::vector<TPiece> Pieces(QTextDocument &Document)
{
    std::vector<TPiece> pieces;
    for (QTextBlock block = Document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        // Qt lays text out on demand, and asking for the box brings the layout up to this block;
        // that has to come before its lines are counted.
        const QPointF origin = Document.documentLayout()->blockBoundingRect(block).topLeft();
        for (int i = 0; i < layout->lineCount(); ++i)
            LineFragments(block, layout->lineAt(i), origin, pieces);
    }
    return pieces;
}

// The expressions in brackets of each piece of one look, evaluated; one
// that fails keeps its text (an expression split over two looks is not one).
QString Evaluate(const QString &Text, IfrxObjectContext &Context)
{
    QStringList errors;
    const std::vector<TfrxTextPart> parts = ParseMemoText(Text, errors);
    // Parse errors are reported as warnings, and the parts that were found are still used.
    for (const QString &error : errors)
        Context.Warn(error);
    QString result;
    for (const TfrxTextPart &part : parts) {
        if (!part.Expression) {
            result += part.Text;
            continue;
        }
        try {
            // An expression without a format of its own gets a default one.
            result += ReportValues::FormatValue(
                TfrxExpression::Evaluate(*part.Expression, Context.Expressions()),
                part.HasFormat ? part.Format : TfrxDisplayFormat(), Context.Expressions().Format());
        } catch (const Exception &error) {
            Context.Warn(part.Text + QStringLiteral(": ") + error.Message());
            result += part.Text;
        }
    }
    return result;
}

void Substitute(QTextDocument &Document, IfrxObjectContext &Context)
{
    // Gathered before anything is changed, as inserting text while walking the blocks would
    // disturb the walk.
    std::vector<QTextFragment> fragments;
    for (QTextBlock block = Document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(u'['))
                fragments.push_back(it.fragment());
    // From the end, so that the places of the pieces before stay valid.
    for (auto it = fragments.rbegin(); it != fragments.rend(); ++it) {
        const QString text = it->text();
        const QString value = Evaluate(text, Context);
        if (value == text)
            continue;
        QTextCursor cursor(&Document);
        cursor.setPosition(it->position());
        // The selection covers the whole piece, so the insertion replaces it and keeps its look.
        cursor.setPosition(it->position() + it->length(), QTextCursor::KeepAnchor);
        cursor.insertText(value, it->charFormat());
    }
}

// The compiled object. It takes what it needs from the view in the constructor and keeps no
// reference to it; later draws leave the parsed document unchanged.
class TRichCode : public TfrxObjectCode
{
public:
    TRichCode(const TfrxView &View, IfrxObjectContext &Context) : FSize(View.Bounds.size())
    {
        // Without Qt's own margin, GapX and GapY alone set the distance to the box.
        FDocument.setDocumentMargin(0);
        QString error;
        int skipped = 0;
        // A text that fails to read gives a warning, not an empty object: the part already read is
        // still drawn.
        if (!Read(RtfOf(*View.Source), FDocument, error, &skipped))
            Context.Warn(View.Name + QStringLiteral(": ") + error);
        for (int i = 0; i < skipped; ++i)
            Context.NotDrawn(QStringLiteral("TfrxRichView ") + View.Name +
                             QStringLiteral(" picture"));
        FGapX = TfrxLayoutReader::ToNumber(View.Source->Prop(QStringLiteral("GapX")), 2);
        FGapY = TfrxLayoutReader::ToNumber(View.Source->Prop(QStringLiteral("GapY")), 1);
        // The bound matters for narrow boxes: a width of 3 with gaps of 2 gives -1, which Qt takes
        // as no wrapping at all.
        FDocument.setTextWidth(std::max(1.0, FSize.width() - 2 * FGapX));
        // Without an opening bracket there is nothing to evaluate, so the object counts as fixed
        // even when expressions are allowed.
        FExpressions =
            TfrxLayoutReader::ToBool(View.Source->Prop(QStringLiteral("AllowExpressions")), true) &&
            FDocument.toPlainText().contains(u'[');
        // The object's own frame and fill, behind the text.
        if (View.FillColor != clNone || View.Frame.Typ != 0) {
            // The style comes from a copy posing as a memo, so frame and fill are built as a
            // memo's are.
            TfrxView memo = View;
            memo.Type = TfrxViewType::vtMemo;
            FFrame.Style = Context.MemoStyle(memo);
            FFrame.Rect = QRectF(QPointF(0, 0), FSize);
            FHasFrame = true;
        }
        if (!FExpressions)
            FItems = Items(FDocument, Context);
    }

    std::vector<TfrxDrawItem> Draw(IfrxObjectContext &Context, const QSizeF &) override
    {
        if (!FExpressions)
            return FItems;
        // Works on a copy, as the brackets must still be there for the next draw.
        const std::unique_ptr<QTextDocument> document(FDocument.clone());
        Substitute(*document, Context);
        // The values may be longer or shorter than their expressions, so the copy is wrapped anew
        // at the same width.
        document->setTextWidth(FDocument.textWidth());
        return Items(*document, Context);
    }

private:
    QTextDocument FDocument;
    QSizeF FSize;
    double FGapX = 2;
    double FGapY = 1;
    bool FExpressions = false;
    TfrxDrawItem FFrame;
    bool FHasFrame = false;
    std::vector<TfrxDrawItem> FItems;
    // Style numbers by look, kept across draws, so repeated draws don't register the same style
    // again.
    std::map<QString, int> FStyles;

    std::vector<TfrxDrawItem> Items(QTextDocument &Document, IfrxObjectContext &Context)
    {
        std::vector<TfrxDrawItem> items;
        // First in the list, since later items are drawn over it.
        if (FHasFrame)
            items.push_back(FFrame);
        for (TPiece &piece : Pieces(Document)) {
            // After the shift one pixel of overhang is allowed: in a box 20 high a piece that ends
            // at 21 stays, and one that ends at 21.5 ends the loop along with what follows it.
            piece.Rect.translate(FGapX, FGapY);
            // What lies below the object's box is cut, as in a memo.
            if (piece.Rect.bottom() > FSize.height() + 1)
                break;
            TfrxDrawStyle style;
            style.Font = piece.Format.font();
            style.TextColor = piece.Format.foreground().color();
            // The box already sits where the layout aligned it; aligning again within it would
            // move the text.
            style.TextFlags = int(Qt::AlignLeft | Qt::AlignTop);
            // The flags are the same for every piece, so font and colour are enough to tell styles
            // apart.
            const QString key = style.Font.toString() + style.TextColor.name();
            auto it = FStyles.find(key);
            if (it == FStyles.end())
                it = FStyles.emplace(key, Context.AddStyle(style)).first;
            TfrxDrawItem item;
            item.Style = it->second;
            item.Rect = piece.Rect;
            item.Text = piece.Text;
            items.push_back(std::move(item));
        }
        return items;
    }
};

} // namespace

bool Read(const QByteArray &Rtf, QTextDocument &Document, QString &Error, int *Skipped)
{
    // Comes before the size check, so a refused text leaves an empty document and not the previous
    // contents.
    Document.clear();
    if (Rtf.size() > MaxRtfSize) {
        Error = Hooks::GetVarFormat(QStringLiteral("Report.Error.RtfTooLarge"), {MaxRtfSize});
        return false;
    }
    TReader reader(Rtf, Document);
    Error = reader.Run();
    // Not reached when the text is too large, so the caller must set its counter beforehand.
    if (Skipped)
        *Skipped = reader.Skipped;
    return Error.isEmpty();
}

QByteArray RtfOf(const TfrxXMLItem &Item)
{
    // Accepts the RTF itself or its bytes as hex digits, where 7B5C727466 stands for "{\rtf".
    // Bytes before that mark are cut off, and without the mark the result is empty.
    const auto fromText = [](const QString &Text) {
        const QString text = Text.trimmed();
        QByteArray bytes =
            text.startsWith(u'{') ? text.toLatin1() : QByteArray::fromHex(text.toLatin1());
        const qsizetype start = bytes.indexOf("{\\rtf");
        return start < 0 ? QByteArray() : bytes.mid(start);
    };
    const QByteArray rich = fromText(Item.Prop(QStringLiteral("RichEdit")));
    // PropData is consulted when RichEdit is absent or holds no RTF.
    return rich.isEmpty() ? fromText(Item.Prop(QStringLiteral("PropData"))) : rich;
}

std::unique_ptr<TfrxObjectCode> Compile(const TfrxView &View, IfrxObjectContext &Context)
{
    return std::make_unique<TRichCode>(View, Context);
}

} // namespace TfrxRichText
