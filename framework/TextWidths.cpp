#include "framework/TextWidths.h"

#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The blocks whose letters are shaped one by one with pair adjustments at
// most: Latin, Greek, Cyrillic, general punctuation, currency and letterlike
// symbols (№, ™). Other scripts are measured whole.
struct TBlock
{
    char16_t From;
    char16_t To;
};
constexpr TBlock Blocks[] = {
    {0x0020, 0x0530}, {0x2000, 0x2070}, {0x20A0, 0x20C0}, {0x2100, 0x2150}};

constexpr qint16 Unknown = -1;
constexpr qint16 NotCovered = -2;
constexpr qint32 UnknownPair = INT_MIN;

int TableSize()
{
    int size = 0;
    for (const TBlock &block : Blocks)
        size += block.To - block.From;
    return size;
}

int TableIndex(char16_t Code)
{
    if (Code < Blocks[0].To)
        return Code >= Blocks[0].From ? Code - Blocks[0].From : -1;
    int offset = 0;
    for (const TBlock &block : Blocks) {
        if (Code >= block.From && Code < block.To)
            return offset + (Code - block.From);
        offset += block.To - block.From;
    }
    return -1;
}

// Marks attach to their neighbours, controls break lines or expand tabs,
// format characters join or hide: none of them adds an advance of its own.
bool ShapedAlone(QChar Char)
{
    switch (Char.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return Char.direction() == QChar::DirL || Char.direction() == QChar::DirEN ||
               Char.direction() == QChar::DirES || Char.direction() == QChar::DirET ||
               Char.direction() == QChar::DirCS || Char.direction() == QChar::DirWS ||
               Char.direction() == QChar::DirON;
    }
}

qint32 Fixed(qreal Pixels)
{
    return qint32(std::lround(Pixels * 64));
}

} // namespace

int FontTextWidth(const QFont &Font, const QString &Text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QFontMetrics metrics(Font);
    int widest = 0;
    for (const QString &line : Text.split(lineBreak)) {
        const QRect box = metrics.boundingRect(QRect(0, 0, 9999, 9999), Qt::TextExpandTabs, line);
        widest = std::max(widest, box.width());
    }
    return widest;
}

TTextWidths::TTextWidths(const QFont &Font)
    : FFont(Font), FMetrics(Font), FGlyphOf(std::size_t(TableSize()), Unknown)
{}

int TTextWidths::Width(const QString &Text)
{
    int width = 0;
    if (FTrusted && Estimate(Text, width))
        return width;
    auto known = FMeasured.constFind(Text);
    if (known == FMeasured.constEnd())
        known = FMeasured.insert(Text, Exact(Text));
    return *known;
}

// Called for every letter of a year of cell texts: the letters seen before
// are a lookup, the rest leaves the loop.
inline int TTextWidths::GlyphOf(char16_t Code)
{
    const int index = TableIndex(Code);
    if (index < 0)
        return NotCovered;
    const qint16 glyph = FGlyphOf[std::size_t(index)];
    return glyph != Unknown ? glyph : NewGlyph(index, Code);
}

int TTextWidths::NewGlyph(int Index, char16_t Code)
{
    qint16 &glyph = FGlyphOf[std::size_t(Index)];
    glyph = qint16(AddGlyph(QChar(Code)));
    return glyph;
}

inline qint32 TTextWidths::Pair(int Left, int Right)
{
    const qint32 pair = FPairs[std::size_t(Left * MaxGlyphs + Right)];
    return pair != UnknownPair ? pair : NewPair(Left, Right);
}

bool TTextWidths::Estimate(QStringView Text, int &Width)
{
    qint64 sum = 0;
    int previous = -1;
    // The layout shapes each run of one script apart, so that no pair across
    // two scripts is adjusted; spaces, digits and punctuation join the run
    // before them. 0: no letter of a script yet.
    int run = 0;
    for (QChar c : Text) {
        const int glyph = GlyphOf(c.unicode());
        if (glyph < 0)
            return false;
        sum += FAdvance[std::size_t(glyph)];
        const int script = FScript[std::size_t(glyph)];
        if (previous >= 0 && (script == 0 || run == 0 || script == run))
            sum += Pair(previous, glyph);
        if (script != 0)
            run = script;
        previous = glyph;
    }
    // The layout widens a line whose last letter reaches beyond its advance,
    // then rounds the line up to whole pixels.
    if (previous >= 0)
        sum += FOverhang[std::size_t(previous)];
    Width = sum <= 0 ? 0 : int((sum + 63) / 64);
    return true;
}

int TTextWidths::AddGlyph(QChar Char)
{
    if (int(FChars.size()) >= MaxGlyphs || !ShapedAlone(Char) || !FMetrics.inFont(Char))
        return NotCovered;
    if (FPairs.empty())
        FPairs.assign(std::size_t(MaxGlyphs * MaxGlyphs), UnknownPair);
    FChars.push_back(Char);
    FAdvance.push_back(Fixed(FMetrics.horizontalAdvance(QString(Char))));
    FOverhang.push_back(Fixed(std::max<qreal>(0, -FMetrics.rightBearing(Char))));
    const QChar::Script script = Char.script();
    FScript.push_back(
        qint16(script == QChar::Script_Common || script == QChar::Script_Inherited ? 0 : script));
    return int(FChars.size()) - 1;
}

qint32 TTextWidths::NewPair(int Left, int Right)
{
    const QChar both[] = {FChars[std::size_t(Left)], FChars[std::size_t(Right)]};
    return FPairs[std::size_t(Left * MaxGlyphs + Right)] =
               Fixed(FMetrics.horizontalAdvance(QString(both, 2))) -
               FAdvance[std::size_t(Left)] - FAdvance[std::size_t(Right)];
}
