/*
 * Keeps the pages of a prepared report and paints them. Drawing items name their style and image
 * by index into tables shared by all pages, and outline entries name their page by index, so
 * joining reports or changing the page order must correct these numbers too. PaintPage goes
 * through a page's items in order and hands each to the routine for its kind. Those routines share
 * one record of the painter's font and pen, which holds only while direct changes to either are
 * undone.
 */
#include "platform/report/PreparedReport.h"

#include "platform/report/ReportFill.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoText.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

QSizeF TfrxPreparedPage::SizePx() const
{
    return {PaperWidth * TfrxLayoutReader::PixelsPerMm,
            PaperHeight * TfrxLayoutReader::PixelsPerMm};
}

void TfrxPreparedReport::Clear()
{
    FPages.clear();
    FStyles.clear();
    FImages.clear();
    FOutline.clear();
}

void TfrxPreparedReport::Append(TfrxPreparedReport &&Other)
{
    // Both bases are taken before the tables grow. With 3 styles here, style 0 of Other becomes 3.
    const int styleBase = int(FStyles.size());
    const int imageBase = int(FImages.size());
    // The outline goes first because Count() must still be the old number of pages: with 4 pages
    // here, an entry on page 0 moves to page 4. After the page loop the shift would be too large.
    for (TfrxOutlineItem &entry : Other.FOutline) {
        entry.Page += Count();
        FOutline.push_back(std::move(entry));
    }
    for (TfrxPreparedPage &page : Other.FPages) {
        for (TfrxDrawItem &item : page.Items) {
            item.Style += styleBase;
            // -1 means no image and must stay negative, since PaintPage tests for that.
            if (item.Image >= 0)
                item.Image += imageBase;
        }
        FPages.push_back(std::move(page));
    }
    FStyles.insert(FStyles.end(), Other.FStyles.begin(), Other.FStyles.end());
    FImages.insert(FImages.end(), Other.FImages.begin(), Other.FImages.end());
    Other.Clear();
}

// The reference holds only until pages are next added, inserted or removed, since the vector may
// move its elements. Width and height are stored as given; Landscape does not swap them.
TfrxPreparedPage &TfrxPreparedReport::AddPage(double PaperWidth, double PaperHeight, bool Landscape)
{
    TfrxPreparedPage page;
    page.PaperWidth = PaperWidth;
    page.PaperHeight = PaperHeight;
    page.Landscape = Landscape;
    FPages.push_back(std::move(page));
    return FPages.back();
}

void TfrxPreparedReport::InsertPage(int Index)
{
    // An index out of range is moved to the nearest end; Count() itself appends the page.
    Index = std::clamp(Index, 0, Count());
    TfrxPreparedPage page;
    if (!FPages.empty()) {
        // Inserting at 3 into a report of 3 pages has no page 3 to copy from, so page 2 lends its
        // paper.
        const TfrxPreparedPage &model = FPages.at(size_t(std::min(Index, Count() - 1)));
        page.PaperWidth = model.PaperWidth;
        page.PaperHeight = model.PaperHeight;
        page.Landscape = model.Landscape;
    }
    FPages.insert(FPages.begin() + Index, std::move(page));
    // The page that stood at Index has moved back by one, so its entries move as well: an insert
    // at 2 turns entries on pages 1, 2, 3 into 1, 3, 4.
    for (TfrxOutlineItem &entry : FOutline)
        if (entry.Page >= Index)
            ++entry.Page;
}

void TfrxPreparedReport::DeletePage(int Index)
{
    // Unlike InsertPage, an index out of range does nothing here. Styles and images of the deleted
    // page stay in their tables, so the indexes in other pages remain valid.
    if (Index < 0 || Index >= Count())
        return;
    FPages.erase(FPages.begin() + Index);
    // Without pages no entry has a place to point to.
    if (FPages.empty()) {
        FOutline.clear();
        return;
    }
    // Deleting page 1 of 4 turns entries on 0, 1, 2, 3 into 0, 1, 1, 2. If the last page goes, its
    // entries fall back to the new last page. Top is reset because it measured a place on the
    // deleted page.
    for (TfrxOutlineItem &entry : FOutline)
        if (entry.Page > Index) {
            --entry.Page;
        } else if (entry.Page == Index) {
            entry.Page = std::min(Index, Count() - 1);
            entry.Top = 0;
        }
}

void TfrxPreparedReport::MovePage(int From, int To)
{
    if (From < 0 || From >= Count() || To < 0 || To >= Count() || From == To)
        return;
    // To is the place after the move. Since the page is taken out first, inserting at To needs no
    // correction: A B C D with From 0 and To 2 becomes B C A D.
    TfrxPreparedPage page = std::move(FPages[size_t(From)]);
    FPages.erase(FPages.begin() + From);
    FPages.insert(FPages.begin() + To, std::move(page));
    // The pages between the two places move one step towards From.
    const int step = From < To ? -1 : 1;
    // In that example entries on page 0 go to 2, those on 1 and 2 go to 0 and 1, and 3 stays. From
    // is tested first because it lies inside the range as well.
    for (TfrxOutlineItem &entry : FOutline)
        if (entry.Page == From)
            entry.Page = To;
        else if (entry.Page >= std::min(From, To) && entry.Page <= std::max(From, To))
            entry.Page += step;
}

// Equal styles are not looked up, so a caller that wants to share one must keep the index returned
// here.
int TfrxPreparedReport::AddStyle(const TfrxDrawStyle &Style)
{
    FStyles.push_back(Style);
    return int(FStyles.size()) - 1;
}

int TfrxPreparedReport::AddImage(const QImage &Image)
{
    FImages.push_back(Image);
    return int(FImages.size()) - 1;
}

namespace {

// Keeps the painter's font and pens as they are while successive primitives
// share them: setting them again costs the PDF writer a state change each.
class TPaintState
{
public:
    // Any code that sets the painter's font or pen directly must restore it. Otherwise a later
    // call with the recorded values is skipped and the wrong pen or font is used.
    explicit TPaintState(QPainter &Painter) : FPainter(Painter) {}

    void Font(const QFont &Font)
    {
        if (!FHasFont || !(Font == FFont)) {
            FPainter.setFont(Font);
            FFont = Font;
            FHasFont = true;
        }
    }

    void Pen(const QColor &Color, double Width, Qt::PenStyle Style = Qt::SolidLine)
    {
        if (FPenColor != Color || FPenWidth != Width || FPenStyle != Style) {
            // Flat caps end a line exactly at its end points; QPen's default square cap would
            // lengthen it by half the width at both ends.
            FPainter.setPen(QPen(Color, Width, Style, Qt::FlatCap));
            FPenColor = Color;
            FPenWidth = Width;
            FPenStyle = Style;
        }
    }

private:
    QPainter &FPainter;
    QFont FFont;
    bool FHasFont = false;
    QColor FPenColor;
    // No style asks for this width in practice, so the first call sets the pen whatever the
    // painter came with.
    double FPenWidth = -1;
    Qt::PenStyle FPenStyle = Qt::SolidLine;
};

void PaintSides(QPainter &Painter, int Sides, const QRectF &Rect)
{
    const struct
    {
        int Side;
        QPointF From, To;
    } sides[] = {{ftLeft, Rect.topLeft(), Rect.bottomLeft()},
                 {ftRight, Rect.topRight(), Rect.bottomRight()},
                 {ftTop, Rect.topLeft(), Rect.topRight()},
                 {ftBottom, Rect.bottomLeft(), Rect.bottomRight()}};
    for (const auto &side : sides)
        if (Sides & side.Side)
            Painter.drawLine(side.From, side.To);
}

void PaintFrame(QPainter &Painter, TPaintState &State, const TfrxDrawStyle &Style,
                const QRectF &Rect)
{
    // Qt draws a pen of width 0 as a line one device pixel wide, so a frame without width has to
    // be left out here.
    if (Style.FrameSides == 0 || Style.FrameWidth <= 0)
        return;
    State.Pen(Style.FrameColor, Style.FrameWidth, Style.FrameStyle);
    PaintSides(Painter, Style.FrameSides, Rect);
    if (Style.DoubleFrame) {
        // With a width of 1 the inner lines run 2 pixels further in, which leaves 1 pixel clear
        // between the two.
        const double inset = 2 * Style.FrameWidth;
        PaintSides(Painter, Style.FrameSides, Rect.adjusted(inset, inset, -inset, -inset));
    }
}

void PaintShadow(QPainter &Painter, const TfrxDrawStyle &Style, const QRectF &Rect)
{
    if (Style.ShadowWidth <= 0)
        return;
    const double w = Style.ShadowWidth;
    // A box of 100 x 20 at 0,0 with a shadow of 4 gets a right strip over x 100 to 104, y 4 to 24,
    // and a lower one over x 4 to 100, y 20 to 24. The strips meet without overlapping, so a
    // translucent colour is not doubled in the corner.
    Painter.fillRect(QRectF(Rect.right(), Rect.top() + w, w, Rect.height()), Style.ShadowColor);
    Painter.fillRect(QRectF(Rect.left() + w, Rect.bottom(), Rect.width() - w, w),
                     Style.ShadowColor);
}

// The memo's text box turned: the painter turns about its centre, and a box
// on its side swaps its width and height.
void PaintText(QPainter &Painter, const TfrxDrawStyle &Style, const QRectF &Box,
               const QString &Text)
{
    const auto draw = [&](const QRectF &At) {
        if (TfrxMemoText::IsLaidOut(Style))
            TfrxMemoText::Paint(Painter, Style, At, Text);
        else
            Painter.drawText(At, Style.TextFlags, Text);
    };
    if (Style.Rotation == 0) {
        draw(Box);
        return;
    }
    Painter.save();
    Painter.translate(Box.center());
    // QPainter turns clockwise for positive angles, while Rotation counts counter-clockwise.
    Painter.rotate(-Style.Rotation);
    // A box of 100 x 20 turned by 90 degrees lays its text out in 20 x 100 around the centre; the
    // turn brings that back over the box. At 180 the size stays as it is.
    const bool onSide = Style.Rotation % 180 != 0;
    const QSizeF size = onSide ? Box.size().transposed() : Box.size();
    draw(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size));
    Painter.restore();
}

void PaintMemo(QPainter &Painter, TPaintState &State, const TfrxDrawStyle &Style,
               const TfrxDrawItem &Item)
{
    // The order is the stacking: shadow, fill, text, and the frame last so that neither fill nor
    // text covers it.
    PaintShadow(Painter, Style, Item.Rect);
    TfrxFillPaint::Paint(Painter, Style, Item.Rect);
    if (!Item.Text.isEmpty()) {
        State.Font(Style.Font);
        // Text takes its colour from the pen.
        State.Pen(Style.TextColor, 0);
        // The gaps narrow only the text box, on both sides: 100 wide with GapX 2 leaves 96. Fill
        // and frame keep the full box.
        PaintText(Painter, Style,
                  Item.Rect.adjusted(Style.GapX, Style.GapY, -Style.GapX, -Style.GapY), Item.Text);
    }
    PaintFrame(Painter, State, Style, Item.Rect);
}

QRectF PictureRect(const TfrxDrawStyle &Style, const QRectF &Box, QSizeF Size)
{
    // An image of 200 x 100 in a box of 100 x 100 becomes 100 x 50, or 100 x 100 without the
    // aspect ratio. Unstretched it keeps 200 x 100, one image pixel to each report pixel, and the
    // caller clips what goes beyond.
    if (Style.Stretched)
        Size = Style.KeepAspectRatio ? Size.scaled(Box.size(), Qt::KeepAspectRatio) : Box.size();
    QRectF target(Box.topLeft(), Size);
    if (Style.Center)
        target.moveCenter(Box.center());
    return target;
}

void PaintPicture(QPainter &Painter, TPaintState &State, const TfrxDrawStyle &Style,
                  const TfrxDrawItem &Item, const QImage &Image)
{
    if (Style.FillColor.isValid())
        Painter.fillRect(Item.Rect, Style.FillColor);
    if (!Image.isNull()) {
        Painter.save();
        // Intersecting keeps a clip the painter already has. The restore below lifts this one
        // before the frame, whose lines lie half outside the box.
        Painter.setClipRect(Item.Rect, Qt::IntersectClip);
        Painter.setRenderHint(QPainter::SmoothPixmapTransform);
        Painter.drawImage(PictureRect(Style, Item.Rect, Image.size()), Image);
        Painter.restore();
    }
    PaintFrame(Painter, State, Style, Item.Rect);
}

QPainterPath ShapePath(const TfrxDrawStyle &Style, const QRectF &R)
{
    QPainterPath path;
    switch (Style.Shape) {
    case TfrxDrawShape::dsRectangle:
        path.addRect(R);
        break;
    case TfrxDrawShape::dsRoundRectangle: {
        // Without a curve the corners round by a quarter of the shorter side.
        const double radius =
            Style.Curve > 0 ? Style.Curve * 2 : std::min(R.width(), R.height()) / 4;
        path.addRoundedRect(R, radius, radius);
        break;
    }
    case TfrxDrawShape::dsEllipse:
        path.addEllipse(R);
        break;
    case TfrxDrawShape::dsTriangle:
        // The first point is repeated because addPolygon does not close the path, and the outline
        // would lack its last side. The diamond does the same.
        path.addPolygon(QPolygonF({QPointF(R.center().x(), R.top()), R.bottomRight(),
                                   R.bottomLeft(), QPointF(R.center().x(), R.top())}));
        break;
    case TfrxDrawShape::dsDiamond:
        path.addPolygon(
            QPolygonF({QPointF(R.center().x(), R.top()), QPointF(R.right(), R.center().y()),
                       QPointF(R.center().x(), R.bottom()), QPointF(R.left(), R.center().y()),
                       QPointF(R.center().x(), R.top())}));
        break;
    // The diagonals are single lines without an area, so only the pen in PaintShape makes them
    // visible.
    case TfrxDrawShape::dsDiagonal1:
        path.moveTo(R.bottomLeft());
        path.lineTo(R.topRight());
        break;
    case TfrxDrawShape::dsDiagonal2:
        path.moveTo(R.topLeft());
        path.lineTo(R.bottomRight());
        break;
    }
    return path;
}

void PaintShape(QPainter &Painter, const TfrxDrawStyle &Style, const TfrxDrawItem &Item)
{
    const QPainterPath path = ShapePath(Style, Item.Rect);
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing);
    // A valid GradientEnd goes before the plain fill. Without a FillColor the gradient starts from
    // white.
    if (Style.GradientEnd.isValid()) {
        QLinearGradient gradient(Item.Rect.topLeft(), Style.GradientVertical
                                                          ? Item.Rect.bottomLeft()
                                                          : Item.Rect.topRight());
        gradient.setColorAt(0, Style.FillColor.isValid() ? Style.FillColor : Qt::white);
        gradient.setColorAt(1, Style.GradientEnd);
        Painter.fillPath(path, gradient);
    } else if (Style.FillColor.isValid()) {
        Painter.fillPath(path, Style.FillColor);
    }
    // The frame follows the whole outline; FrameSides has no effect on shapes.
    if (Style.FrameWidth > 0 && Style.FrameColor.isValid()) {
        Painter.setPen(QPen(Style.FrameColor, Style.FrameWidth, Style.FrameStyle));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawPath(path);
    }
    // The painter's own pen and font come back as the state knows them.
    Painter.restore();
}

void PaintMark(QPainter &Painter, TfrxDrawMark Mark, const QRectF &R)
{
    switch (Mark) {
    case TfrxDrawMark::dmCheck:
        // In a square of 10 at 0,0 the tick runs from 0,5 through 4,10 to 10,0.
        Painter.drawPolyline(
            QPolygonF({QPointF(R.left(), R.center().y()),
                       QPointF(R.left() + R.width() * 0.4, R.bottom()), R.topRight()}));
        break;
    case TfrxDrawMark::dmCross:
        Painter.drawLine(R.topLeft(), R.bottomRight());
        Painter.drawLine(R.bottomLeft(), R.topRight());
        break;
    case TfrxDrawMark::dmLineCross:
        Painter.drawLine(R.bottomLeft(), R.topRight());
        break;
    case TfrxDrawMark::dmPlus:
        Painter.drawLine(QPointF(R.center().x(), R.top()), QPointF(R.center().x(), R.bottom()));
        Painter.drawLine(QPointF(R.left(), R.center().y()), QPointF(R.right(), R.center().y()));
        break;
    }
}

void PaintCheckBox(QPainter &Painter, TPaintState &State, const TfrxDrawStyle &Style,
                   const TfrxDrawItem &Item)
{
    if (Style.FillColor.isValid())
        Painter.fillRect(Item.Rect, Style.FillColor);
    // The mark is a centred square of 0.7 of the shorter side: a box of 20 x 16 gives 11.2 and a
    // pen of 2. Below a side of 8 the pen stays at 1.
    const double side = std::min(Item.Rect.width(), Item.Rect.height());
    QRectF mark(0, 0, side * 0.7, side * 0.7);
    mark.moveCenter(Item.Rect.center());
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(QPen(Style.CheckColor, std::max(1.0, side / 8), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    // Only the exact text "1" counts as checked; any other text, an empty one too, shows
    // UncheckMark.
    PaintMark(Painter, Item.Text == u"1" ? Style.CheckMark : Style.UncheckMark, mark);
    Painter.restore();
    PaintFrame(Painter, State, Style, Item.Rect);
}

} // namespace

QString TfrxPreparedReport::ShownText(const TfrxDrawItem &Item) const
{
    return TfrxMemoText::PlainText(Style(Item.Style), Item.Text);
}

void TfrxPreparedReport::PaintPage(QPainter &Painter, int Index) const
{
    // The record starts anew with each page, because nothing is known of the state the caller's
    // painter is in.
    TPaintState state(Painter);
    Painter.setBrush(Qt::NoBrush);
    // Later items cover earlier ones. Page, Style and Image check their index and throw
    // std::out_of_range for a wrong one.
    for (const TfrxDrawItem &item : Page(Index).Items) {
        const TfrxDrawStyle &style = Style(item.Style);
        switch (item.Kind) {
        case TfrxDrawKind::dkMemo:
            PaintMemo(Painter, state, style, item);
            break;
        case TfrxDrawKind::dkPicture:
            // An item without an image passes a null one, and its fill and frame are still
            // painted.
            PaintPicture(Painter, state, style, item,
                         item.Image >= 0 ? Image(item.Image) : QImage());
            break;
        case TfrxDrawKind::dkLine:
            // Lines ignore FrameSides and skip PaintFrame's width test, so a width of 0 still
            // draws a thin line. A horizontal line is a Rect of height 0.
            state.Pen(style.FrameColor, style.FrameWidth, style.FrameStyle);
            Painter.drawLine(item.Rect.topLeft(), item.Rect.bottomRight());
            break;
        case TfrxDrawKind::dkShape:
            PaintShape(Painter, style, item);
            break;
        case TfrxDrawKind::dkCheckBox:
            PaintCheckBox(Painter, state, style, item);
            break;
        }
    }
}
