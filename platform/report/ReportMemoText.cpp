/*
 * Cuts a memo's text into runs of one look each, splits them into paragraphs and lays those out
 * line by line with QTextLayout. Measuring, painting and splitting each start from Lay, which is
 * why a measured height matches the painted one. Nothing is kept between calls, so each call
 * parses and lays out anew. Positions that go from Lay through Fit to SplitRuns count characters
 * of the text without its tags and with every line end as a single "\n".
 */
#include "platform/report/ReportMemoText.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace TfrxMemoText {

namespace {

// The look a tag switches on and off; counts, so that nested equal tags close in turn.
struct TLook
{
    int Bold = 0;
    int Italic = 0;
    int Underline = 0;
    int StrikeOut = 0;
    std::vector<QColor> Colors;
    std::vector<int> Scripts;

    // The look in force at this point, with Text left empty. The innermost open font or script tag
    // wins; an empty stack gives the memo's own colour or normal script.
    TRun Run() const
    {
        TRun run;
        run.Bold = Bold > 0;
        run.Italic = Italic > 0;
        run.Underline = Underline > 0;
        run.StrikeOut = StrikeOut > 0;
        run.Color = Colors.empty() ? QColor() : Colors.back();
        run.Script = Scripts.empty() ? 0 : Scripts.back();
        return run;
    }
};

// "#FF0000", "red", "clRed", or a layout's BGR integer.
QColor TagColor(const QString &Tag)
{
    static const QRegularExpression color(QStringLiteral("color\\s*=\\s*[\"']?([^\"'\\s>]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = color.match(Tag);
    if (!match.hasMatch())
        return QColor();
    QString name = match.captured(1);
    bool number = false;
    // Read as decimal, so "#FF0000" fails here and goes on to the name lookup. Red is the lowest
    // byte: 255 gives red, 16711680 (0xFF0000) gives blue.
    const uint bgr = name.toUInt(&number);
    if (number)
        return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    if (name.startsWith(QLatin1String("cl"), Qt::CaseInsensitive))
        name = name.mid(2);
    return QColor::fromString(name);
}

// The name of a tag (without its brackets and its slash), in lower case.
QString TagName(const QString &Tag)
{
    return (Tag.startsWith(u'/') ? Tag.mid(1) : Tag).section(u' ', 0, 0).trimmed().toLower();
}

bool IsOurTag(const QString &Name)
{
    static const QStringList names{"b", "i", "u", "s", "strike", "sub", "sup", "font"};
    return names.contains(Name);
}

// Applies the tag Tag (without its brackets) to Look.
void ApplyTag(const QString &Tag, TLook &Look)
{
    const bool closing = Tag.startsWith(u'/');
    const QString name = TagName(Tag);
    const struct
    {
        const char *Name;
        int TLook::*Count;
    } counted[] = {{"b", &TLook::Bold},
                   {"i", &TLook::Italic},
                   {"u", &TLook::Underline},
                   {"s", &TLook::StrikeOut},
                   {"strike", &TLook::StrikeOut}};
    for (const auto &entry : counted)
        if (name == QLatin1String(entry.Name)) {
            int &count = Look.*entry.Count;
            // A closing tag without an opening one stops at 0; a negative count would swallow the
            // next opening tag.
            count = std::max(0, count + (closing ? -1 : 1));
            return;
        }
    if (name == u"sub" || name == u"sup") {
        if (closing && !Look.Scripts.empty())
            Look.Scripts.pop_back();
        else if (!closing)
            Look.Scripts.push_back(name == u"sub" ? -1 : 1);
        return;
    }
    if (name == u"font") {
        if (closing && !Look.Colors.empty())
            Look.Colors.pop_back();
        else if (!closing) {
            const QColor color = TagColor(Tag);
            // Each opening font tag pushes an entry, even without a usable colour, so that its
            // closing tag removes its own. Inside a red font tag, one that sets only a size pushes
            // red again, and the text after it stays red.
            Look.Colors.push_back(color.isValid() || Look.Colors.empty() ? color
                                                                         : Look.Colors.back());
        }
    }
}

// Adds Text in the look of Look, whose own Text is ignored. Empty pieces are dropped and a piece
// in the look of the last run joins it, so no two neighbours share a look.
void Append(std::vector<TRun> &Runs, const TRun &Look, const QString &Text)
{
    if (Text.isEmpty())
        return;
    if (!Runs.empty() && Runs.back().SameLook(Look))
        Runs.back().Text += Text;
    else {
        Runs.push_back(Look);
        Runs.back().Text = Text;
    }
}

QString Normalised(const QString &Text)
{
    QString text = Text;
    // The pair goes first: were "\r" replaced before it, "\r\n" would become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text;
}

std::vector<TRun> RunsOf(const TfrxDrawStyle &Style, const QString &Text)
{
    if (Style.HtmlTags)
        return ParseTags(Normalised(Text));
    TRun run;
    run.Text = Normalised(Text);
    return {run};
}

QTextCharFormat FormatOf(const TRun &Run)
{
    QTextCharFormat format;
    if (Run.Bold)
        format.setFontWeight(QFont::Bold);
    if (Run.Italic)
        format.setFontItalic(true);
    if (Run.Underline)
        format.setFontUnderline(true);
    if (Run.StrikeOut)
        format.setFontStrikeOut(true);
    if (Run.Color.isValid())
        format.setForeground(Run.Color);
    if (Run.Script != 0)
        format.setVerticalAlignment(Run.Script < 0 ? QTextCharFormat::AlignSubScript
                                                   : QTextCharFormat::AlignSuperScript);
    return format;
}

// One paragraph's text and its looks.
struct TParagraph
{
    QString Text;
    QList<QTextLayout::FormatRange> Formats;
};

// A run's first piece continues the open paragraph, each later piece starts a new one. A plain
// "ab" followed by a bold "c\nd" gives "abc" with a bold range of length 1 at 2, then "d" with one
// at 0.
std::vector<TParagraph> Paragraphs(const std::vector<TRun> &Runs)
{
    // One paragraph stands ready from the start, so an empty list of runs is still laid out as one
    // blank line.
    std::vector<TParagraph> result(1);
    for (const TRun &run : Runs) {
        const QStringList pieces = run.Text.split(u'\n');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                result.emplace_back();
            TParagraph &paragraph = result.back();
            if (!pieces[i].isEmpty() && !(FormatOf(run) == QTextCharFormat()))
                paragraph.Formats.push_back(
                    {int(paragraph.Text.size()), int(pieces[i].size()), FormatOf(run)});
            paragraph.Text += pieces[i];
        }
    }
    return result;
}

// The text laid out in lines from y 0; each paragraph's first line indented.
struct TLaidOut
{
    std::vector<std::unique_ptr<QTextLayout>> Layouts;
    // Where each paragraph begins in the plain text.
    std::vector<qsizetype> Starts;
    double Height = 0;
    double Width = 0;
};

TLaidOut Lay(const TfrxDrawStyle &Style, double Width, const QString &Text, bool Wrap)
{
    QFont font = Style.Font;
    if (Style.CharSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, Style.CharSpacing);
    QTextOption option(Qt::Alignment(Style.TextFlags) & Qt::AlignHorizontal_Mask);
    option.setWrapMode(Wrap && (Style.TextFlags & Qt::TextWordWrap) ? QTextOption::WordWrap
                                                                    : QTextOption::NoWrap);
    TLaidOut result;
    // Runs on through all paragraphs, so a line's position counts from the top of the whole text.
    double y = 0;
    int lines = 0;
    qsizetype start = 0;
    for (TParagraph &paragraph : Paragraphs(RunsOf(Style, Text))) {
        auto layout = std::make_unique<QTextLayout>(paragraph.Text, font);
        layout->setTextOption(option);
        layout->setFormats(paragraph.Formats);
        layout->beginLayout();
        for (bool first = true;; first = false) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            const double indent = first ? Style.ParagraphGap : 0;
            // The indent also comes off the line's width, which keeps the right edge at Width. At
            // least 1 remains when the indent is wider than the memo.
            line.setLineWidth(std::max(1.0, Width - indent));
            line.setPosition(QPointF(indent, y));
            result.Width = std::max(result.Width, indent + line.naturalTextWidth());
            y += line.height() + Style.LineSpacing;
            ++lines;
        }
        layout->endLayout();
        result.Starts.push_back(start);
        // The 1 stands for the "\n" between two paragraphs: "abc" and "de" start at 0 and 4.
        start += paragraph.Text.size() + 1;
        result.Layouts.push_back(std::move(layout));
    }
    // Each line added LineSpacing below itself, and the last one's is taken off again: two lines
    // of 15 with a spacing of 5 give 40 - 5 = 35.
    result.Height = std::max(0.0, y - (lines > 0 ? Style.LineSpacing : 0));
    return result;
}

// Splits Runs at Position of their plain text.
std::pair<std::vector<TRun>, std::vector<TRun>> SplitRuns(const std::vector<TRun> &Runs,
                                                          qsizetype Position)
{
    std::pair<std::vector<TRun>, std::vector<TRun>> result;
    qsizetype at = 0;
    for (const TRun &run : Runs) {
        // How much of this run lies before Position. Runs of 3 and 4 characters split at 5 give
        // cuts of 3 and 2, so the second run lands in both halves, each with its look.
        const qsizetype cut = std::clamp(Position - at, qsizetype(0), run.Text.size());
        if (cut > 0)
            Append(result.first, run, run.Text.left(cut));
        if (cut < run.Text.size())
            Append(result.second, run, run.Text.mid(cut));
        at += run.Text.size();
    }
    return result;
}

QString PlainOf(const std::vector<TRun> &Runs)
{
    QString text;
    for (const TRun &run : Runs)
        text += run.Text;
    return text;
}

// The opening and closing tags of a run's look; its colour as a font tag or
// as a styled span (HTML).
std::pair<QString, QString> TagsOf(const TRun &Run, bool Span)
{
    QString open, close;
    // Closing tags are put in front, so they come out in the reverse order of the opening ones and
    // nest properly.
    const auto wrap = [&](bool On, const char *Tag) {
        if (!On)
            return;
        open += u'<' + QLatin1String(Tag) + u'>';
        close.prepend(QStringLiteral("</") + QLatin1String(Tag) + u'>');
    };
    wrap(Run.Bold, "b");
    wrap(Run.Italic, "i");
    wrap(Run.Underline, "u");
    wrap(Run.StrikeOut, "s");
    wrap(Run.Script < 0, "sub");
    wrap(Run.Script > 0, "sup");
    if (Run.Color.isValid()) {
        open += (Span ? QStringLiteral("<span style=\"color:%1\">")
                      : QStringLiteral("<font color=\"%1\">"))
                    .arg(Run.Color.name());
        close.prepend(Span ? QStringLiteral("</span>") : QStringLiteral("</font>"));
    }
    return {open, close};
}

} // namespace

bool TRun::SameLook(const TRun &Other) const
{
    return Bold == Other.Bold && Italic == Other.Italic && Underline == Other.Underline &&
           StrikeOut == Other.StrikeOut && Color == Other.Color && Script == Other.Script;
}

// Text before a tag is appended in the look that held until then, and only afterwards does the tag
// change the look. Swapping the two would give the text the look of the tag behind it.
std::vector<TRun> ParseTags(const QString &Text)
{
    std::vector<TRun> runs;
    TLook look;
    qsizetype plainFrom = 0;
    // Each search starts where the last one ended: long texts of "<" stay linear.
    qsizetype end = -1;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text.at(i) != u'<')
            continue;
        if (end < i)
            end = Text.indexOf(u'>', i + 1);
        if (end < 0)
            break;
        // Another "<" before the ">" makes this one plain text; a tag can only start further on.
        const qsizetype nextOpen = Text.indexOf(u'<', i + 1);
        if (nextOpen >= 0 && nextOpen < end)
            continue;
        const QString tag = Text.mid(i + 1, end - i - 1);
        // plainFrom stays where it is, so an unknown tag goes out with the text around it.
        if (!IsOurTag(TagName(tag)))
            continue;
        Append(runs, look.Run(), Text.mid(plainFrom, i - plainFrom));
        ApplyTag(tag, look);
        plainFrom = end + 1;
        i = end;
    }
    Append(runs, look.Run(), Text.mid(plainFrom));
    return runs;
}

QString WriteTags(const std::vector<TRun> &Runs)
{
    QString result;
    for (const TRun &run : Runs) {
        const auto [open, close] = TagsOf(run, false);
        result += open + run.Text + close;
    }
    return result;
}

bool IsLaidOut(const TfrxDrawStyle &Style)
{
    return Style.HtmlTags || Style.CharSpacing != 0 || Style.LineSpacing != 0 ||
           Style.ParagraphGap != 0 || Style.Underlines;
}

// Line ends stay as written here, while Lay and Split count in text whose "\r\n" has become "\n";
// their positions do not index this string.
QString PlainText(const TfrxDrawStyle &Style, const QString &Text)
{
    return Style.HtmlTags ? PlainOf(ParseTags(Text)) : Text;
}

QString Html(const TfrxDrawStyle &Style, const QString &Text)
{
    QString result;
    for (const TRun &run : RunsOf(Style, Text)) {
        const auto [open, close] = TagsOf(run, true);
        // Escaping comes first; done afterwards it would turn the line break tags into visible
        // text.
        result += open + run.Text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) + close;
    }
    return result;
}

double Height(const TfrxDrawStyle &Style, double Width, const QString &Text)
{
    return Lay(Style, Width, Text, true).Height;
}

double Width(const TfrxDrawStyle &Style, const QString &Text)
{
    return Lay(Style, 1e6, Text, false).Width;
}

void Paint(QPainter &Painter, const TfrxDrawStyle &Style, const QRectF &Box, const QString &Text)
{
    const TLaidOut laid = Lay(Style, Box.width(), Text, true);
    double top = Box.top();
    if (Style.TextFlags & Qt::AlignBottom)
        top = Box.bottom() - laid.Height;
    else if (Style.TextFlags & Qt::AlignVCenter)
        top += (Box.height() - laid.Height) / 2;
    // The lines already carry their y from the top of the whole text, so each layout is drawn from
    // the same point.
    for (const auto &layout : laid.Layouts)
        layout->draw(&Painter, QPointF(Box.left(), top));
    if (!Style.Underlines)
        return;
    // Ruled lines under every text line, and on at the same pitch to the memo's bottom.
    Painter.save();
    Painter.setPen(QPen(Style.FrameColor.isValid() ? Style.FrameColor : QColor(Qt::black),
                        std::max(1.0, Style.FrameWidth), Style.FrameStyle));
    // Starting values that each text line below replaces. A pitch of at least 1 keeps the last
    // loop advancing when a negative LineSpacing outweighs the line height.
    double y = top, pitch = std::max(1.0, QFontMetricsF(Style.Font).height() + Style.LineSpacing);
    for (const auto &layout : laid.Layouts)
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // The rule sits at the foot of the line, before the spacing. With top 10, lines of 15
            // and a spacing of 5, two lines are ruled at 25 and 45, and the empty part goes on at
            // 65.
            y = top + line.y() + line.height();
            pitch = std::max(1.0, line.height() + Style.LineSpacing);
            Painter.drawLine(QPointF(Box.left(), y), QPointF(Box.right(), y));
        }
    for (y += pitch; y <= Box.bottom() + 0.5; y += pitch)
        Painter.drawLine(QPointF(Box.left(), y), QPointF(Box.right(), y));
    Painter.restore();
}

namespace {

// The lines of a laid-out text that fit into Height: where their text ends,
// whether a paragraph ends there, and the bottom of the last one.
struct TFit
{
    qsizetype Position = 0;
    bool ParagraphEnd = false;
    double Bottom = 0;
};

TFit Fit(const TLaidOut &Laid, double Height)
{
    TFit fit;
    for (size_t p = 0; p < Laid.Layouts.size(); ++p) {
        const QTextLayout &layout = *Laid.Layouts[p];
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // The 0.01 absorbs rounding in the summed line heights, so a memo of exactly the
            // measured height keeps its last line.
            if (line.y() + line.height() > Height + 0.01)
                return fit;
            // The position just behind this line. When "abc" fits and the next paragraph does not,
            // this is 0 + 0 + 3, where the "\n" stands.
            fit.Position = Laid.Starts[p] + line.textStart() + line.textLength();
            fit.ParagraphEnd = i + 1 == layout.lineCount();
            fit.Bottom = line.y() + line.height();
        }
    }
    return fit;
}

} // namespace

double FittingHeight(const TfrxDrawStyle &Style, double Width, double Height, const QString &Text)
{
    return Fit(Lay(Style, Width, Text, true), Height).Bottom;
}

std::pair<QString, QString> Split(const TfrxDrawStyle &Style, double Width, double Height,
                                  const QString &Text)
{
    // When not even the first line fits, Position is 0: the first part is empty and the rest is
    // the whole text.
    const TFit fit = Fit(Lay(Style, Width, Text, true), Height);
    const std::vector<TRun> runs = RunsOf(Style, Text);
    auto [first, rest] = SplitRuns(runs, fit.Position);
    // The rest starts on its own line: the line break between them is dropped.
    if (fit.ParagraphEnd && !rest.empty() && rest.front().Text.startsWith(u'\n'))
        rest.front().Text.remove(0, 1);
    if (Style.HtmlTags)
        return {WriteTags(first), WriteTags(rest)};
    return {PlainOf(first), PlainOf(rest)};
}

} // namespace TfrxMemoText
