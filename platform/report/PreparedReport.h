#pragma once
// A prepared report: its pages, each a list of drawing primitives (memos,
// pictures, lines) in pixels at 96 dpi from the paper's top-left corner. One
// routine paints a page on any painter, so the screen, the printer, PDF and
// pictures show the same thing; the painter's transform maps the 96-dpi
// pixels to the device.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPainter;

enum class TfrxDrawKind : quint8
{
    dkMemo,
    dkPicture,
    dkLine,
    // A shape or gradient box: its outline, fill and frame come from the style.
    dkShape,
    // A check box: Text "1" when checked.
    dkCheckBox
};

// Outlines of shapes.
enum class TfrxDrawShape : quint8
{
    dsRectangle,
    dsRoundRectangle,
    dsEllipse,
    dsTriangle,
    dsDiamond,
    dsDiagonal1,
    dsDiagonal2
};

// Marks of check boxes.
enum class TfrxDrawMark : quint8
{
    dmCross,
    dmCheck,
    dmLineCross,
    dmPlus
};

// Forms of a memo's gradient fill: across or down (GradientVertical), from
// the edges to the middle line, or in rings (ellipses, rectangles) to the centre.
enum class TfrxDrawGradient : quint8
{
    dgLinear,
    dgCentred,
    dgElliptic,
    dgRectangle
};

// How primitives look; many primitives share one style.
struct TfrxDrawStyle
{
    QFont Font;
    QColor TextColor = Qt::black;
    // Invalid: nothing is filled.
    QColor FillColor;
    // Qt alignment and word-wrap flags of the text.
    int TextFlags = 0;
    // The text keeps this distance from the left and right, top and bottom edges.
    double GapX = 0;
    double GapY = 0;
    // Sides of the frame (ftLeft, ftRight, ftTop, ftBottom); a line always has its pen.
    int FrameSides = 0;
    double FrameWidth = 1;
    QColor FrameColor = Qt::black;
    Qt::PenStyle FrameStyle = Qt::SolidLine;
    // A second line inside the frame.
    bool DoubleFrame = false;
    // A shadow right and below the box; no width means none.
    double ShadowWidth = 0;
    QColor ShadowColor = Qt::black;
    // Memos: degrees counter-clockwise (0, 90, 180, 270).
    int Rotation = 0;
    // Pictures.
    bool KeepAspectRatio = true;
    bool Center = false;
    bool Stretched = true;
    // Shapes and gradients; a valid GradientEnd fills from FillColor to it.
    TfrxDrawShape Shape = TfrxDrawShape::dsRectangle;
    double Curve = 0;
    QColor GradientEnd;
    bool GradientVertical = false;
    // Check boxes.
    TfrxDrawMark CheckMark = TfrxDrawMark::dmCheck;
    TfrxDrawMark UncheckMark = TfrxDrawMark::dmCross;
    QColor CheckColor = Qt::black;
    // Memos: the form of a gradient fill, and a hatch in PatternColor over the fill.
    TfrxDrawGradient GradientForm = TfrxDrawGradient::dgLinear;
    Qt::BrushStyle Pattern = Qt::NoBrush;
    QColor PatternColor;
    // Memo texts laid out line by line (ReportMemoText): with their HTML
    // tags, letter spacing, pixels added between lines (may be negative),
    // the indent of each paragraph's first line and ruled lines under them.
    bool HtmlTags = false;
    double CharSpacing = 0;
    double LineSpacing = 0;
    double ParagraphGap = 0;
    bool Underlines = false;

    bool operator==(const TfrxDrawStyle &) const = default;
};

struct TfrxDrawItem
{
    TfrxDrawKind Kind = TfrxDrawKind::dkMemo;
    int Style = 0;
    // Pictures: the index of their image.
    int Image = -1;
    // Memos and pictures: their box. Lines: from the top-left to the
    // bottom-right corner.
    QRectF Rect;
    QString Text;
    // The band print the primitive came from, counted from 0 on its page:
    // the text exports make one line of each.
    int Row = -1;

    bool operator==(const TfrxDrawItem &) const = default;
};

struct TfrxPreparedPage
{
    // Millimetres, as the paper lies.
    double PaperWidth = 210;
    double PaperHeight = 297;
    bool Landscape = false;
    std::vector<TfrxDrawItem> Items;

    // The paper in pixels at 96 dpi.
    QSizeF SizePx() const;

    bool operator==(const TfrxPreparedPage &) const = default;
};

// An entry of the preview's outline. The entries stand in the order of the
// tree read from top to bottom: an entry one level deeper than the one
// before it is its first child.
struct TfrxOutlineItem
{
    QString Text;
    int Level = 0;
    int Page = 0;
    // Pixels at 96 dpi from the paper's top edge.
    double Top = 0;

    bool operator==(const TfrxOutlineItem &) const = default;
};

class TfrxPreparedReport
{
public:
    int Count() const { return int(FPages.size()); }
    const TfrxPreparedPage &Page(int Index) const { return FPages.at(size_t(Index)); }
    void Clear();
    // The pages of Other follow these, with their styles and images.
    void Append(TfrxPreparedReport &&Other);

    TfrxPreparedPage &AddPage(double PaperWidth, double PaperHeight, bool Landscape);
    TfrxPreparedPage &LastPage() { return FPages.back(); }
    int AddStyle(const TfrxDrawStyle &Style);
    int AddImage(const QImage &Image);
    const TfrxDrawStyle &Style(int Index) const { return FStyles.at(size_t(Index)); }
    const QImage &Image(int Index) const { return FImages.at(size_t(Index)); }
    int StyleCount() const { return int(FStyles.size()); }
    int ImageCount() const { return int(FImages.size()); }
    const std::vector<TfrxOutlineItem> &Outline() const { return FOutline; }
    std::vector<TfrxOutlineItem> &Outline() { return FOutline; }

    // The preview's page tools. A new page is blank, with the paper of the
    // page at Index (or of the last page; A4 when there is none). Outline
    // entries follow their pages; those of a deleted page go to the top of
    // the page that takes its place.
    void InsertPage(int Index);
    void DeletePage(int Index);
    // Page From moves to the place To; both 0-based.
    void MovePage(int From, int To);

    // The text of a memo as a reader sees it (without its HTML tags).
    QString ShownText(const TfrxDrawItem &Item) const;

    // Paints page Index in 96-dpi pixels; the caller sets the transform.
    void PaintPage(QPainter &Painter, int Index) const;

private:
    std::vector<TfrxPreparedPage> FPages;
    std::vector<TfrxDrawStyle> FStyles;
    std::vector<QImage> FImages;
    std::vector<TfrxOutlineItem> FOutline;
};
