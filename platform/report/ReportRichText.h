#pragma once
// Rich-text objects (TfrxRichView): the RTF text a layout holds, read by a
// small reader of our own into a text document (groups, paragraphs, bold,
// italic, underline, strike-out, sizes, the font and colour tables, "\'hh"
// bytes in the font's or document's code page, "\uN"; destinations such as
// pictures, style sheets and "\*" groups are skipped), then laid out into
// memo items of one font each, so that the exports keep the text.
#include "platform/report/ReportObject.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QTextDocument;
class TfrxXMLItem;

namespace TfrxRichText {

// Larger RTF texts are refused: a rich-text object holds a few pages at most.
inline constexpr qsizetype MaxRtfSize = 8 * 1024 * 1024;
// Groups nested deeper than this end the reading.
inline constexpr int MaxDepth = 200;

// Reads Rtf into Document (which is cleared first). False with Error for a
// text that is no RTF, is cut short or is damaged; Document then holds what
// came before the fault. Pictures and embedded objects are not read; Skipped
// counts them.
bool Read(const QByteArray &Rtf, QTextDocument &Document, QString &Error, int *Skipped = nullptr);

// The RTF text of a rich-text element: its "RichEdit" attribute, or the RTF
// inside its "PropData" stream (hexadecimal).
QByteArray RtfOf(const TfrxXMLItem &Item);

std::unique_ptr<TfrxObjectCode> Compile(const TfrxView &View, IfrxObjectContext &Context);

} // namespace TfrxRichText
