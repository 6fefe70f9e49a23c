#pragma once
// The caption band of settings pages and warnings: a caption over colour
// stripes, with an optional picture at the left, a smaller second caption at
// the right, border lines, and an option to drag the window by it.
#include "core/Type_Functions.h"

#include <QPixmap>
#include <QWidget>

#include <array>

class QFontMetrics;
class TAPHeadLabel;

// Where the start colour lies; gsNone paints the start colour alone.
enum class TGradientStyle
{
    gsNone,
    gsBottom,
    gsLeft,
    gsRight,
    gsTop
};

enum class TBoundLine
{
    blLeft,
    blTop,
    blRight,
    blBottom
};
using TBoundLines = TSet<TBoundLine, 8>;

// One colour per stripe; only the first ColorSteps entries are used.
using TGradientArray = std::array<TColor, 255>;

namespace THeadLabelGeometry {
// The stripe colours from the start side: per channel First + (Last - First) / Steps * i,
// cut to a whole number, so the last stripe stops one step short of Last. Steps 1..255.
TGradientArray GradientBand(TColor StartColor, TColor EndColor, TGradientStyle Style, int Steps);
// The span [From, To) of stripe Index of Steps across Length (rounded as MulDiv).
std::pair<int, int> StripeSpan(int Index, int Steps, int Length);
// Caption cut from its end until it fits Room, followed by "..." when it was cut; empty
// when not even one character fits.
QString FitCaption(const QString &Caption, int Room, const QFontMetrics &Metrics);
} // namespace THeadLabelGeometry

class TGradient
{
public:
    explicit TGradient(TAPHeadLabel *AParent) : Parent(AParent) {}

    int ColorSteps() const { return FColorSteps; }
    // Held within 1..255.
    void SetColorSteps(int Value);
    TColor EndColor() const { return FEndColor; }
    void SetEndColor(TColor Value);
    TGradientStyle Style() const { return FGradientStyle; }
    void SetStyle(TGradientStyle Value);
    TColor StartColor() const { return FStartColor; }
    void SetStartColor(TColor Value);

private:
    void Changed();

    int FColorSteps = 64;
    TColor FEndColor = clBtnFace;
    TGradientStyle FGradientStyle = TGradientStyle::gsLeft;
    TColor FStartColor = clBtnFace;
    TAPHeadLabel *Parent;
};

class TSubCaption
{
public:
    explicit TSubCaption(TAPHeadLabel *AParent);

    const QString &Caption() const { return FCaption; }
    // A new caption turns the label's alignment to the left.
    void SetCaption(const QString &Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool Ellipsis() const { return FEllipsis; }
    // Refused while there is no caption.
    void SetEllipsis(bool Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    int Size() const { return FSize; }
    void SetSize(int Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    // The caption as drawn, with "..." when Ellipsis.
    QString Text() const;

private:
    QString FCaption;
    TColor FColor;
    bool FEllipsis = false;
    int FMargin = 8;
    int FSize;
    TFontStyles FStyle;
    TAPHeadLabel *Parent;
};

class TAPHeadLabel : public QWidget
{
    Q_OBJECT
public:
    explicit TAPHeadLabel(QWidget *Parent = nullptr);
    ~TAPHeadLabel() override;

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TAlign Align() const { return FAlign; }
    // alClient switches AutoBounds off.
    void SetAlign(TAlign Value);
    Qt::Alignment Alignment() const { return FTextAlignment; }
    // Only left alignment while a sub-caption is shown.
    void SetAlignment(Qt::Alignment Value);
    bool AutoBounds() const { return FAutoBounds; }
    // Refused while Align is alClient.
    void SetAutoBounds(bool Value);
    TColor BoundColor() const { return FBoundColor; }
    void SetBoundColor(TColor Value);
    TBoundLines BoundLines() const { return FBoundLines; }
    void SetBoundLines(TBoundLines Value);
    bool FormMove() const { return FFormMove; }
    void SetFormMove(bool Value) { FFormMove = Value; }
    const QPixmap &Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap &Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TGradient &Gradient() { return FGradient; }
    TSubCaption &SubCaption() { return FSubCaption; }
    // The stripe colours of the last painting.
    const TGradientArray &GradientBand() const { return FGradientBand; }

    // Recomputes the size when AutoBounds is on.
    void UpdateBounds();
    // The caption as the room lets it be drawn.
    QString FittedCaption() const;
    // Whether the sub-caption is drawn (its width plus 8 below the label's width).
    bool SubCaptionShown() const;
    bool IsOverGlyph(const QPoint &Pos) const;

    QSize sizeHint() const override;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnGlyphClick;
    TNotifyEvent OnGlyphDblClick;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void PaintBackground(QPainter &Canvas);
    void PaintBoundLines(QPainter &Canvas);
    QFont SubCaptionFont() const;
    int TextLeft() const;
    void StartFormMove(const QPoint &GlobalPos);

    TAlign FAlign = TAlign::alNone;
    bool FAutoBounds = true;
    TColor FBoundColor = clBtnFace;
    TBoundLines FBoundLines;
    QString FCaption;
    bool FFormMove = false;
    QPixmap FGlyph;
    TGradient FGradient;
    int FMargin = 5;
    TSubCaption FSubCaption;
    Qt::Alignment FTextAlignment = Qt::AlignHCenter;
    bool FTransparent = false;
    TGradientArray FGradientBand{};
    QSize FBounds;
    // Dragging by hand where the window system cannot move the window itself.
    bool FDragging = false;
    QPoint FDragStart;
    QPoint FWindowStart;
};
