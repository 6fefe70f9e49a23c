#include "platform/report/PreparedReport.h"

#include "platform/report/ReportLayout.h"

#include <QPainter>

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
}

void TfrxPreparedReport::Append(TfrxPreparedReport &&Other)
{
    const int styleBase = int(FStyles.size());
    const int imageBase = int(FImages.size());
    for (TfrxPreparedPage &page : Other.FPages) {
        for (TfrxDrawItem &item : page.Items) {
            item.Style += styleBase;
            if (item.Image >= 0)
                item.Image += imageBase;
        }
        FPages.push_back(std::move(page));
    }
    FStyles.insert(FStyles.end(), Other.FStyles.begin(), Other.FStyles.end());
    FImages.insert(FImages.end(), Other.FImages.begin(), Other.FImages.end());
    Other.Clear();
}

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
    Index = std::clamp(Index, 0, Count());
    TfrxPreparedPage page;
    if (!FPages.empty()) {
        const TfrxPreparedPage &model = FPages.at(size_t(std::min(Index, Count() - 1)));
        page.PaperWidth = model.PaperWidth;
        page.PaperHeight = model.PaperHeight;
        page.Landscape = model.Landscape;
    }
    FPages.insert(FPages.begin() + Index, std::move(page));
}

void TfrxPreparedReport::DeletePage(int Index)
{
    if (Index >= 0 && Index < Count())
        FPages.erase(FPages.begin() + Index);
}

void TfrxPreparedReport::MovePage(int From, int To)
{
    if (From < 0 || From >= Count() || To < 0 || To >= Count() || From == To)
        return;
    TfrxPreparedPage page = std::move(FPages[size_t(From)]);
    FPages.erase(FPages.begin() + From);
    FPages.insert(FPages.begin() + To, std::move(page));
}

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
    explicit TPaintState(QPainter &Painter) : FPainter(Painter) {}

    void Font(const QFont &Font)
    {
        if (!FHasFont || !(Font == FFont)) {
            FPainter.setFont(Font);
            FFont = Font;
            FHasFont = true;
        }
    }

    void Pen(const QColor &Color, double Width)
    {
        if (FPenColor != Color || FPenWidth != Width) {
            FPainter.setPen(QPen(Color, Width, Qt::SolidLine, Qt::FlatCap));
            FPenColor = Color;
            FPenWidth = Width;
        }
    }

private:
    QPainter &FPainter;
    QFont FFont;
    bool FHasFont = false;
    QColor FPenColor;
    double FPenWidth = -1;
};

void PaintFrame(QPainter &Painter, TPaintState &State, const TfrxDrawStyle &Style,
                const QRectF &Rect)
{
    if (Style.FrameSides == 0 || Style.FrameWidth <= 0)
        return;
    State.Pen(Style.FrameColor, Style.FrameWidth);
    const struct
    {
        int Side;
        QPointF From, To;
    } sides[] = {{ftLeft, Rect.topLeft(), Rect.bottomLeft()},
                 {ftRight, Rect.topRight(), Rect.bottomRight()},
                 {ftTop, Rect.topLeft(), Rect.topRight()},
                 {ftBottom, Rect.bottomLeft(), Rect.bottomRight()}};
    for (const auto &side : sides)
        if (Style.FrameSides & side.Side)
            Painter.drawLine(side.From, side.To);
}

void PaintMemo(QPainter &Painter, TPaintState &State, const TfrxDrawStyle &Style,
               const TfrxDrawItem &Item)
{
    if (Style.FillColor.isValid())
        Painter.fillRect(Item.Rect, Style.FillColor);
    if (!Item.Text.isEmpty()) {
        State.Font(Style.Font);
        State.Pen(Style.TextColor, 0);
        Painter.drawText(Item.Rect.adjusted(Style.GapX, Style.GapY, -Style.GapX, -Style.GapY),
                         Style.TextFlags, Item.Text);
    }
    PaintFrame(Painter, State, Style, Item.Rect);
}

QRectF PictureRect(const TfrxDrawStyle &Style, const QRectF &Box, QSizeF Size)
{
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
        Painter.setClipRect(Item.Rect, Qt::IntersectClip);
        Painter.setRenderHint(QPainter::SmoothPixmapTransform);
        Painter.drawImage(PictureRect(Style, Item.Rect, Image.size()), Image);
        Painter.restore();
    }
    PaintFrame(Painter, State, Style, Item.Rect);
}

} // namespace

void TfrxPreparedReport::PaintPage(QPainter &Painter, int Index) const
{
    TPaintState state(Painter);
    Painter.setBrush(Qt::NoBrush);
    for (const TfrxDrawItem &item : Page(Index).Items) {
        const TfrxDrawStyle &style = Style(item.Style);
        switch (item.Kind) {
        case TfrxDrawKind::dkMemo:
            PaintMemo(Painter, state, style, item);
            break;
        case TfrxDrawKind::dkPicture:
            PaintPicture(Painter, state, style, item,
                         item.Image >= 0 ? Image(item.Image) : QImage());
            break;
        case TfrxDrawKind::dkLine:
            state.Pen(style.FrameColor, style.FrameWidth);
            Painter.drawLine(item.Rect.topLeft(), item.Rect.bottomRight());
            break;
        }
    }
}
