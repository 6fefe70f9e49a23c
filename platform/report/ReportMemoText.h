#pragma once
// Memo texts that one drawText call cannot show: the few HTML tags a memo may
// hold (b, i, u, s, sub, sup, font color), letter spacing, extra space between
// lines, the indent of each paragraph's first line and ruled lines under the
// text lines. They are laid out line by line, so that painting, measuring
// (a memo that grows, a memo as wide as its text) and splitting a memo across
// pages agree.
#include "platform/report/PreparedReport.h"

#include <QColor>
#include <QString>

#include <utility>
#include <vector>

class QPainter;

namespace TfrxMemoText {

// A piece of text in one look.
struct TRun
{
    QString Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    // Invalid: the memo's own colour.
    QColor Color;
    // -1 subscript, 1 superscript.
    int Script = 0;

    bool SameLook(const TRun &Other) const;
};

// The runs of a memo text with tags. A tag this engine does not know stays
// in the text as it is written, as does a stray "<".
std::vector<TRun> ParseTags(const QString &Text);
// Runs written back as tags ParseTags reads.
QString WriteTags(const std::vector<TRun> &Runs);

// Whether the style needs this layout rather than a plain drawText.
bool IsLaidOut(const TfrxDrawStyle &Style);
// The text a reader sees: without its tags when the style has them.
QString PlainText(const TfrxDrawStyle &Style, const QString &Text);
// The text as safe HTML: the known tags as HTML, everything else escaped.
QString Html(const TfrxDrawStyle &Style, const QString &Text);

// The height of the text laid out in Width (without the memo's gaps).
double Height(const TfrxDrawStyle &Style, double Width, const QString &Text);
// The width of the widest line, unwrapped (without the gaps).
double Width(const TfrxDrawStyle &Style, const QString &Text);
// Paints the text into Box (the memo less its gaps), with its ruled lines.
void Paint(QPainter &Painter, const TfrxDrawStyle &Style, const QRectF &Box, const QString &Text);
// The height of the lines that fit into Height (0 when none does).
double FittingHeight(const TfrxDrawStyle &Style, double Width, double Height, const QString &Text);
// The lines that fit into Height, and the rest (tags kept open in both).
std::pair<QString, QString> Split(const TfrxDrawStyle &Style, double Width, double Height,
                                  const QString &Text);

} // namespace TfrxMemoText
