#pragma once
// The drawing view of a layout document: design pages with their bands and
// the memos, pictures and lines on them, read from the XML items (positions in
// pixels at 96 dpi, paper and margins in millimetres, colours as BGR
// integers). Elements and attributes this engine does not draw stay in the
// document and are skipped here.
#include "core/Type_Functions.h"
#include "platform/report/ReportValues.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TfrxXMLItem;

enum class TfrxBandType
{
    btReportTitle,
    btPageHeader,
    btMasterData,
    btDetailData,
    btSubdetailData,
    btHeader,
    btFooter,
    btGroupHeader,
    btGroupFooter,
    btChild,
    btColumnHeader,
    btColumnFooter,
    btOverlay,
    btPageFooter,
    btReportSummary
};

enum class TfrxViewType
{
    vtMemo,
    vtPicture,
    vtLine,
    vtSubreport,
    vtShape,
    vtCheckBox,
    vtGradient,
    vtBarcode,
    vtZipCode,
    // Kinds that read their element themselves (TfrxView::Source).
    vtChart,
    vtCrossTab,
    vtRichText
};

enum class TfrxShapeKind
{
    skRectangle,
    skRoundRectangle,
    skEllipse,
    skTriangle,
    skDiamond,
    skDiagonal1,
    skDiagonal2
};

enum class TfrxCheckStyle
{
    csCross,
    csCheck,
    csLineCross,
    csPlus
};

enum class TfrxHAlign
{
    haLeft,
    haRight,
    haCenter,
    haBlock
};

enum class TfrxVAlign
{
    vaTop,
    vaBottom,
    vaCenter
};

enum class TfrxStretchMode
{
    smDontStretch,
    smActualHeight,
    smMaxHeight
};

// Sides of a frame, as the layout's bit set stores them.
enum TfrxFrameSide
{
    ftLeft = 1,
    ftRight = 2,
    ftTop = 4,
    ftBottom = 8
};

struct TfrxFont
{
    QString Name = QStringLiteral("Arial");
    // Character height in pixels, negative as stored (-13 is 10 points).
    int Height = -13;
    TColor Color = clBlack;
    TFontStyles Style;
};

enum class TfrxFrameStyle
{
    fsSolid,
    fsDash,
    fsDot,
    fsDashDot,
    fsDashDotDot,
    fsDouble
};

struct TfrxFrame
{
    int Typ = 0;
    double Width = 1;
    TColor Color = clBlack;
    TfrxFrameStyle Style = TfrxFrameStyle::fsSolid;
    bool DropShadow = false;
    double ShadowWidth = 4;
    TColor ShadowColor = clBlack;
};

enum class TfrxGradientStyle
{
    gsHorizontal,
    gsVertical,
    gsElliptic,
    gsRectangle,
    gsVertCenter,
    gsHorizCenter
};

// A memo's fill beyond one colour ("FillType" ftGradient, or a brush style).
struct TfrxFill
{
    bool Gradient = false;
    TfrxGradientStyle GradientStyle = TfrxGradientStyle::gsHorizontal;
    TColor StartColor = clWhite;
    TColor EndColor = clBlack;
    // A hatch over the back colour, in ForeColor.
    Qt::BrushStyle Pattern = Qt::NoBrush;
    TColor ForeColor = clBlack;
};

// Digit boxes of a zip code, in pixels.
struct TfrxZipCode
{
    int DigitCount = 6;
    double DigitWidth = 18.9;
    double DigitHeight = 37.8;
    double Spacing = 11.34;
    double LineWidth = 3;
    // Black marks above the boxes, and the dotted pattern of every stroke.
    bool ShowMarkers = true;
    bool ShowGrid = true;
    double MarkerWidth = 18.9;
    double MarkerHeight = 3.78;
};

// A look a memo takes while its condition holds; the last true one wins.
struct TfrxHighlight
{
    QString Condition;
    bool ApplyFont = true;
    bool ApplyFill = true;
    TfrxFont Font;
    TColor FillColor = clNone;
    // False: the memo is hidden while the condition holds.
    bool Visible = true;
};

// A memo, picture or line; each kind reads the fields it needs.
struct TfrxView
{
    TfrxViewType Type = TfrxViewType::vtMemo;
    QString Name;
    // Relative to the band.
    QRectF Bounds;
    TfrxFrame Frame;
    TColor FillColor = clNone;

    // Memo.
    QString Text;
    TfrxFont Font;
    TfrxHAlign HAlign = TfrxHAlign::haLeft;
    TfrxVAlign VAlign = TfrxVAlign::vaTop;
    bool WordWrap = true;
    bool AllowExpressions = true;
    TfrxStretchMode StretchMode = TfrxStretchMode::smDontStretch;
    double GapX = 2;
    double GapY = 1;
    QString DataSetName;
    QString DataField;
    TfrxDisplayFormat DisplayFormat;
    std::vector<TfrxHighlight> Highlights;
    bool HideZeros = false;
    bool SuppressRepeated = false;
    // A memo whose text repeats the one above: "dmShow", or hidden whole
    // ("dmHide"), or drawn empty ("dmClear", "dmMerge").
    bool HideDuplicates = false;

    // Picture: the embedded bytes of an image file, or a file named by an
    // expression ("[MyFirm."Logo"]") or plainly.
    QByteArray PictureData;
    QString FileLink;
    bool KeepAspectRatio = true;
    bool Center = false;
    bool Stretched = true;

    // Line: from the top-left to the bottom-right corner of Bounds.
    bool Diagonal = false;

    // Sub-report: the design page drawn inside the band at Bounds.
    QString PageName;

    // Memo: the text turned by 0, 90, 180 or 270 degrees (counter-clockwise).
    int Rotation = 0;

    // Shape: its outline; Curve rounds the corners of a rounded rectangle.
    TfrxShapeKind Shape = TfrxShapeKind::skRectangle;
    double Curve = 0;

    // Check box: checked while Expression (or Checked without one) holds.
    QString Expression;
    bool Checked = true;
    TfrxCheckStyle CheckStyle = TfrxCheckStyle::csCheck;
    TfrxCheckStyle UncheckStyle = TfrxCheckStyle::csCross;
    TColor CheckColor = clBlack;

    // Bar code: its kind ("bcCode128"), its data (Expression, else the
    // bracketed Text) and the text under it.
    QString BarType;
    bool ShowText = true;

    // Gradient: from BeginColor to EndColor across (horizontal) or down.
    TColor BeginColor = clWhite;
    TColor EndColor = clBlack;
    bool Vertical = false;

    // Memo: its HTML tags, letter spacing, pixels between lines (2 is the
    // font's own spacing), the indent of each paragraph's first line, ruled
    // lines under the text lines, and a width that follows the text.
    bool AllowHTMLTags = false;
    double CharSpacing = 0;
    double LineSpacing = 2;
    double ParagraphGap = 0;
    bool Underlines = false;
    bool AutoWidth = false;
    TfrxFill Fill;

    // Zip code: its digits come from Expression, else the bracketed Text.
    TfrxZipCode ZipCode;
    // Chart, cross-tab and rich text: their element as the layout holds it.
    std::shared_ptr<const TfrxXMLItem> Source;
};

enum class TfrxToNRowsMode
{
    rmCount,
    rmAddToCount,
    rmTillPageEnds
};

struct TfrxBand
{
    TfrxBandType Type = TfrxBandType::btMasterData;
    QString Name;
    double Top = 0;
    double Height = 0;
    QString DataSetName;
    // Records of a data band without data set.
    int RowCount = 1;
    bool PrintIfDetailEmpty = false;
    bool Visible = true;
    bool StartNewPage = false;
    // Page header and footer: whether they print on the first and last page.
    bool PrintOnFirstPage = true;
    bool PrintOnLastPage = true;
    // Memos that stretch make the band taller only in a stretched band.
    bool Stretched = false;
    // The band's child band, by name; with KeepChild they share a page.
    QString ChildName;
    bool KeepChild = false;
    // A group header: the expression whose value changes start a group.
    QString Condition;
    // Group header: its group shares a page; data band: each record with its details.
    bool KeepTogether = false;
    // Data header and group header: printed again at the top of each new page.
    bool ReprintOnNewPage = false;
    // A child band: printed this many times (or until the page ends).
    int ToNRows = 0;
    TfrxToNRowsMode ToNRowsMode = TfrxToNRowsMode::rmCount;
    // Overlay: drawn over the page instead of under it.
    bool PrintOnTop = false;
    // Kept for the preview's outline.
    QString OutlineText;
    // A band taller than the space left on the page goes on over the next pages.
    bool AllowSplit = false;
    // A data band's records side by side: their count, width and gap (pixels).
    int Columns = 1;
    double ColumnWidth = 0;
    double ColumnGap = 0;
    std::vector<TfrxView> Views;
};

struct TfrxPage
{
    QString Name;
    // Millimetres, as the paper lies (width > height in landscape).
    double PaperWidth = 210;
    double PaperHeight = 297;
    double LeftMargin = 10;
    double RightMargin = 10;
    double TopMargin = 10;
    double BottomMargin = 10;
    bool Landscape = false;
    // Page columns: their count, width and left edges (millimetres from the margin).
    int Columns = 1;
    double ColumnWidth = 0;
    std::vector<double> ColumnPositions;
    // In their order from top to bottom.
    std::vector<TfrxBand> Bands;
    // Drawn only inside the sub-report objects that name it.
    bool IsSubreport = false;
};

// What a layout holds that this engine does not draw or run, for the one
// warning of a preparation.
struct TfrxNotDrawn
{
    // Element tags of objects and bands, each with its count, in the order met.
    std::vector<std::pair<QString, int>> Elements;
    // Attributes the engine reads but cannot draw ("Rotation"), with counts.
    std::vector<std::pair<QString, int>> Attributes;
    // "MasterData1.OnBeforePrint".
    QStringList Events;
    QStringList DialogPages;
    bool Script = false;
};

struct TfrxLayout
{
    std::vector<TfrxPage> Pages;
    // The data sets the layout's own list names.
    QStringList DataSetNames;
    TfrxNotDrawn NotDrawn;
};

namespace TfrxLayoutReader {

inline constexpr double PixelsPerMm = 96 / 25.4;

TfrxLayout Read(const TfrxXMLItem &Root);
// One object element (a memo inside a cross-tab); false for a tag that is no
// object this engine knows.
bool ReadObject(const TfrxXMLItem &Item, TfrxView &View);
// Child drawn over Parent: attributes of the child win; an object (a memo,
// picture or line) replaces the parent's object of the same name in the same
// band; pages and bands of the same name are merged; the rest is added.
std::unique_ptr<TfrxXMLItem> Merge(const TfrxXMLItem &Parent, const TfrxXMLItem &Child);

// Attribute texts as layouts write them.
// The most records of a data band without data set.
inline constexpr int MaxRowCount = 1000000;

double ToNumber(const QString &Text, double Default);
bool ToBool(const QString &Text, bool Default);
// A BGR integer (a system colour may be written negative).
TColor ToColor(const QString &Text, TColor Default);
// A bit set as an integer, or the names of its members ("fsBold, fsItalic").
int ToSet(const QString &Text, const QStringList &Names, int Default);
// Hexadecimal bytes; an embedded picture may begin with the name of its
// graphic class and the length of its data, which are skipped.
QByteArray PictureBytes(const QString &Hex);

} // namespace TfrxLayoutReader
