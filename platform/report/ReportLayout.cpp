/*
 * Turns the XML tree of a report layout into pages, bands and views, replacing missing or
 * unreadable attributes by defaults and clamping sizes and counts. Read goes down through
 * ReadPage, ReadBand and ReadView, then has ScanNotDrawn walk the same tree again to list what
 * will not be drawn, and last marks the pages used as subreports. The tag tables serve both
 * passes, so these agree on what is known. Merge works on the XML itself: it lays a child layout
 * over its parent, and the result can go to Read.
 */
#include "platform/report/ReportLayout.h"

#include "platform/report/XMLDocument.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace TfrxLayoutReader {

namespace {

struct TBandTag
{
    const char *Tag;
    TfrxBandType Type;
};

// Used by ReadBand to recognise a band and by IsKnownBand in the scan. A tag added here is read as
// a band and at the same time drops out of the list of undrawn elements.
const TBandTag kBandTags[] = {
    {"TfrxReportTitle", TfrxBandType::btReportTitle},
    {"TfrxPageHeader", TfrxBandType::btPageHeader},
    {"TfrxMasterData", TfrxBandType::btMasterData},
    {"TfrxDetailData", TfrxBandType::btDetailData},
    {"TfrxSubdetailData", TfrxBandType::btSubdetailData},
    {"TfrxHeader", TfrxBandType::btHeader},
    {"TfrxFooter", TfrxBandType::btFooter},
    {"TfrxGroupHeader", TfrxBandType::btGroupHeader},
    {"TfrxGroupFooter", TfrxBandType::btGroupFooter},
    {"TfrxChild", TfrxBandType::btChild},
    {"TfrxColumnHeader", TfrxBandType::btColumnHeader},
    {"TfrxColumnFooter", TfrxBandType::btColumnFooter},
    {"TfrxOverlay", TfrxBandType::btOverlay},
    {"TfrxPageFooter", TfrxBandType::btPageFooter},
    {"TfrxReportSummary", TfrxBandType::btReportSummary},
};

struct TViewTag
{
    const char *Tag;
    TfrxViewType Type;
};

// Several tags may share a type: both memo tags give vtMemo and are read alike. As with the bands,
// an entry also tells the scan that the tag is known.
const TViewTag kViewTags[] = {
    {"TfrxMemoView", TfrxViewType::vtMemo},         {"TfrxSysMemoView", TfrxViewType::vtMemo},
    {"TfrxPictureView", TfrxViewType::vtPicture},   {"TfrxLineView", TfrxViewType::vtLine},
    {"TfrxSubreport", TfrxViewType::vtSubreport},   {"TfrxShapeView", TfrxViewType::vtShape},
    {"TfrxCheckBoxView", TfrxViewType::vtCheckBox}, {"TfrxGradientView", TfrxViewType::vtGradient},
    {"TfrxBarCodeView", TfrxViewType::vtBarcode},   {"TfrxBarcode2DView", TfrxViewType::vtBarcode},
    {"TfrxZipCodeView", TfrxViewType::vtZipCode},
    {"TfrxChartView", TfrxViewType::vtChart},       {"TfrxDBCrossView", TfrxViewType::vtCrossTab},
    {"TfrxCrossView", TfrxViewType::vtCrossTab},    {"TfrxRichView", TfrxViewType::vtRichText},
};

template <typename T> struct TNamed
{
    const char *Name;
    T Value;
};

const TNamed<TfrxHAlign> kHAligns[] = {{"haLeft", TfrxHAlign::haLeft},
                                       {"haRight", TfrxHAlign::haRight},
                                       {"haCenter", TfrxHAlign::haCenter},
                                       {"haBlock", TfrxHAlign::haBlock}};
const TNamed<TfrxVAlign> kVAligns[] = {{"vaTop", TfrxVAlign::vaTop},
                                       {"vaBottom", TfrxVAlign::vaBottom},
                                       {"vaCenter", TfrxVAlign::vaCenter}};
const TNamed<TfrxStretchMode> kStretchModes[] = {
    {"smDontStretch", TfrxStretchMode::smDontStretch},
    {"smActualHeight", TfrxStretchMode::smActualHeight},
    {"smMaxHeight", TfrxStretchMode::smMaxHeight}};
const TNamed<TfrxShapeKind> kShapes[] = {{"skRectangle", TfrxShapeKind::skRectangle},
                                         {"skRoundRectangle", TfrxShapeKind::skRoundRectangle},
                                         {"skEllipse", TfrxShapeKind::skEllipse},
                                         {"skTriangle", TfrxShapeKind::skTriangle},
                                         {"skDiamond", TfrxShapeKind::skDiamond},
                                         {"skDiagonal1", TfrxShapeKind::skDiagonal1},
                                         {"skDiagonal2", TfrxShapeKind::skDiagonal2}};
const TNamed<TfrxCheckStyle> kCheckStyles[] = {{"csCross", TfrxCheckStyle::csCross},
                                               {"csCheck", TfrxCheckStyle::csCheck},
                                               {"csLineCross", TfrxCheckStyle::csLineCross},
                                               {"csPlus", TfrxCheckStyle::csPlus}};
const TNamed<TfrxFrameStyle> kFrameStyles[] = {{"fsSolid", TfrxFrameStyle::fsSolid},
                                               {"fsDash", TfrxFrameStyle::fsDash},
                                               {"fsDot", TfrxFrameStyle::fsDot},
                                               {"fsDashDot", TfrxFrameStyle::fsDashDot},
                                               {"fsDashDotDot", TfrxFrameStyle::fsDashDotDot},
                                               {"fsDouble", TfrxFrameStyle::fsDouble}};
const TNamed<TfrxFormatKind> kFormatKinds[] = {{"fkText", TfrxFormatKind::fkText},
                                               {"fkNumeric", TfrxFormatKind::fkNumeric},
                                               {"fkDateTime", TfrxFormatKind::fkDateTime},
                                               {"fkBoolean", TfrxFormatKind::fkBoolean}};
const TNamed<TfrxGradientStyle> kGradientStyles[] = {
    {"gsHorizontal", TfrxGradientStyle::gsHorizontal},
    {"gsVertical", TfrxGradientStyle::gsVertical},
    {"gsElliptic", TfrxGradientStyle::gsElliptic},
    {"gsRectangle", TfrxGradientStyle::gsRectangle},
    {"gsVertCenter", TfrxGradientStyle::gsVertCenter},
    {"gsHorizCenter", TfrxGradientStyle::gsHorizCenter}};
// Names missing here, such as "bsSolid" or "bsClear", make ReadFillKind fall back to Qt::NoBrush,
// which means no hatch over the fill.
const TNamed<Qt::BrushStyle> kBrushStyles[] = {
    {"bsHorizontal", Qt::HorPattern},  {"bsVertical", Qt::VerPattern},
    {"bsFDiagonal", Qt::FDiagPattern}, {"bsBDiagonal", Qt::BDiagPattern},
    {"bsCross", Qt::CrossPattern},     {"bsDiagCross", Qt::DiagCrossPattern}};
const TNamed<TfrxToNRowsMode> kToNRowsModes[] = {
    {"rmCount", TfrxToNRowsMode::rmCount},
    {"rmAddToCount", TfrxToNRowsMode::rmAddToCount},
    {"rmTillPageEnds", TfrxToNRowsMode::rmTillPageEnds}};

// Positions and sizes beyond this many pixels (about 26 m) are cut to it.
constexpr double MaxCoordinate = 1e5;

// Compares without regard to case; a missing attribute or an unknown name gives Default, so a
// misspelt value does not stop the reading. N comes from the array, so a table can grow without
// other changes.
template <typename T, size_t N>
T ToEnum(const QString &Text, const TNamed<T> (&Names)[N], T Default)
{
    for (const auto &named : Names)
        if (Text.compare(QLatin1String(named.Name), Qt::CaseInsensitive) == 0)
            return named.Value;
    return Default;
}

// Negative values are kept, down to -MaxCoordinate, and the default passes through the same clamp.
// "250000" is read as 100000, "abc" as the default.
double Coordinate(const TfrxXMLItem &Item, const char *Name, double Default = 0)
{
    return std::clamp(ToNumber(Item.Prop(QLatin1String(Name)), Default), -MaxCoordinate,
                      MaxCoordinate);
}

bool Flag(const TfrxXMLItem &Item, const QByteArray &Name, bool Default)
{
    return ToBool(Item.Prop(QString::fromLatin1(Name)), Default);
}

QRectF Bounds(const TfrxXMLItem &Item)
{
    return {Coordinate(Item, "Left"), Coordinate(Item, "Top"), Coordinate(Item, "Width"),
            Coordinate(Item, "Height")};
}

TfrxFrame ReadFrame(const TfrxXMLItem &Item)
{
    // The order of the names fixes the bits: left 1, right 2, top 4, bottom 8. "[ftLeft,ftBottom]"
    // gives 1 + 8 = 9, and a missing attribute gives 0, no side at all.
    static const QStringList sides{"ftLeft", "ftRight", "ftTop", "ftBottom"};
    TfrxFrame frame;
    frame.Typ = ToSet(Item.Prop(QStringLiteral("Frame.Typ")), sides, 0);
    frame.Width = std::clamp(ToNumber(Item.Prop(QStringLiteral("Frame.Width")), 1), 0.0, 100.0);
    frame.Color = ToColor(Item.Prop(QStringLiteral("Frame.Color")), clBlack);
    frame.Style =
        ToEnum(Item.Prop(QStringLiteral("Frame.Style")), kFrameStyles, TfrxFrameStyle::fsSolid);
    frame.DropShadow = Flag(Item, "Frame.DropShadow", false);
    frame.ShadowWidth =
        std::clamp(ToNumber(Item.Prop(QStringLiteral("Frame.ShadowWidth")), 4), 0.0, 100.0);
    frame.ShadowColor = ToColor(Item.Prop(QStringLiteral("Frame.ShadowColor")), clBlack);
    return frame;
}

// Prefix: "" for the memo's own font, "Highlight." for the older highlight.
TfrxFont ReadFont(const TfrxXMLItem &Item, const QString &Prefix = QString(),
                  const TfrxFont &Default = TfrxFont())
{
    // The order has to match the values of TFontStyle, because the index of a bit is cast to it
    // below.
    static const QStringList styles{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
    const auto prop = [&](const char *Name) { return Item.Prop(Prefix + QLatin1String(Name)); };
    // Starts from Default so that a highlight changes just the font attributes it names and takes
    // the rest from the memo.
    TfrxFont font = Default;
    const QString name = prop("Font.Name");
    if (!name.isEmpty())
        font.Name = name;
    // After the clamp the height is cut to a whole number, so "0.6" becomes 0 as well; a height of
    // 0 is then replaced by -13.
    const double height = ToNumber(prop("Font.Height"), Default.Height);
    font.Height = int(std::clamp(height, -2000.0, 2000.0));
    if (font.Height == 0)
        font.Height = -13;
    font.Color = ToColor(prop("Font.Color"), Default.Color);
    const QString style = prop("Font.Style");
    // An absent style keeps the default's, while "[]" is a value of its own and clears all styles.
    if (!style.isEmpty()) {
        const int bits = ToSet(style, styles, 0);
        font.Style = TFontStyles();
        for (int i = 0; i < 4; ++i)
            if (bits & (1 << i))
                font.Style.Include(TFontStyle(i));
    }
    return font;
}

// Older layouts keep the fill in "Color", newer ones in "Fill.BackColor".
TColor ReadFill(const TfrxXMLItem &Item, const QString &Prefix = QString(), TColor Default = clNone)
{
    // The newer attribute wins when both are filled; with neither, ToColor gets an empty text and
    // returns Default.
    const QString fill = Item.Prop(Prefix + QStringLiteral("Fill.BackColor"));
    return ToColor(fill.isEmpty() ? Item.Prop(Prefix + QStringLiteral("Color")) : fill, Default);
}

TfrxDisplayFormat ReadDisplayFormat(const TfrxXMLItem &Item)
{
    TfrxDisplayFormat format;
    format.Kind = ToEnum(Item.Prop(QStringLiteral("DisplayFormat.Kind")), kFormatKinds,
                         TfrxFormatKind::fkText);
    format.FormatStr = Item.Prop(QStringLiteral("DisplayFormat.FormatStr"));
    format.DecimalSeparator = Item.Prop(QStringLiteral("DisplayFormat.DecimalSeparator"));
    format.ThousandSeparator = Item.Prop(QStringLiteral("DisplayFormat.ThousandSeparator"));
    return format;
}

// One highlight from attributes under Prefix (the older single "Highlight."
// form) or from an item of the "Highlights" list.
TfrxHighlight ReadHighlight(const TfrxXMLItem &Item, const QString &Prefix, const TfrxView &View)
{
    TfrxHighlight highlight;
    highlight.Condition = Item.Prop(Prefix + QStringLiteral("Condition"));
    highlight.ApplyFont = Flag(Item, (Prefix + QStringLiteral("ApplyFont")).toLatin1(), true);
    highlight.ApplyFill = Flag(Item, (Prefix + QStringLiteral("ApplyFill")).toLatin1(), true);
    highlight.Visible = Flag(Item, (Prefix + QStringLiteral("Visible")).toLatin1(), true);
    highlight.Font = ReadFont(Item, Prefix, View.Font);
    highlight.FillColor = ReadFill(Item, Prefix, clNone);
    return highlight;
}

void ReadHighlights(const TfrxXMLItem &Item, TfrxView &View)
{
    // The older form comes first in the list, before the items of "Highlights". A highlight with a
    // blank condition is left out in both forms. The loop's test of list covers an element without
    // "Highlights".
    if (!Item.Prop(QStringLiteral("Highlight.Condition")).trimmed().isEmpty())
        View.Highlights.push_back(ReadHighlight(Item, QStringLiteral("Highlight."), View));
    const TfrxXMLItem *list = Item.FindItem(QStringLiteral("Highlights"));
    for (int i = 0; list && i < list->Count(); ++i)
        if (!list->Items(i)->Prop(QStringLiteral("Condition")).trimmed().isEmpty())
            View.Highlights.push_back(ReadHighlight(*list->Items(i), QString(), View));
}

TfrxFill ReadFillKind(const TfrxXMLItem &Item)
{
    TfrxFill fill;
    // This exact text selects the gradient. The gradient's colours are read in either case and get
    // defaults when missing, so they mean nothing unless Gradient is set.
    fill.Gradient = Item.Prop(QStringLiteral("FillType")) == u"ftGradient";
    fill.GradientStyle = ToEnum(Item.Prop(QStringLiteral("Fill.GradientStyle")), kGradientStyles,
                                TfrxGradientStyle::gsHorizontal);
    fill.StartColor = ToColor(Item.Prop(QStringLiteral("Fill.StartColor")), clWhite);
    fill.EndColor = ToColor(Item.Prop(QStringLiteral("Fill.EndColor")), clBlack);
    fill.Pattern = ToEnum(Item.Prop(QStringLiteral("Fill.Style")), kBrushStyles, Qt::NoBrush);
    fill.ForeColor = ToColor(Item.Prop(QStringLiteral("Fill.ForeColor")), clBlack);
    return fill;
}

void ReadMemoText(const TfrxXMLItem &Item, TfrxView &View)
{
    // Negative spacing is allowed here, down to -1000; the lambda of the same name in ReadZipCode
    // starts at 0.
    const auto pixels = [&](const char *Name, double Default) {
        return std::clamp(ToNumber(Item.Prop(QLatin1String(Name)), Default), -1000.0, 1000.0);
    };
    View.AllowHTMLTags = Flag(Item, "AllowHTMLTags", false);
    View.CharSpacing = pixels("CharSpacing", 0);
    View.LineSpacing = pixels("LineSpacing", 2);
    View.ParagraphGap = pixels("ParagraphGap", 0);
    View.Underlines = Flag(Item, "Underlines", false);
    View.AutoWidth = Flag(Item, "AutoWidth", false);
    View.Fill = ReadFillKind(Item);
}

void ReadMemo(const TfrxXMLItem &Item, TfrxView &View)
{
    ReadMemoText(Item, View);
    View.Text = Item.Prop(QStringLiteral("Text"));
    View.Font = ReadFont(Item);
    View.HAlign = ToEnum(Item.Prop(QStringLiteral("HAlign")), kHAligns, TfrxHAlign::haLeft);
    View.VAlign = ToEnum(Item.Prop(QStringLiteral("VAlign")), kVAligns, TfrxVAlign::vaTop);
    View.WordWrap = Flag(Item, "WordWrap", true);
    View.AllowExpressions = Flag(Item, "AllowExpressions", true);
    View.StretchMode = ToEnum(Item.Prop(QStringLiteral("StretchMode")), kStretchModes,
                              TfrxStretchMode::smDontStretch);
    View.GapX = std::clamp(ToNumber(Item.Prop(QStringLiteral("GapX")), 2), 0.0, 1000.0);
    View.GapY = std::clamp(ToNumber(Item.Prop(QStringLiteral("GapY")), 1), 0.0, 1000.0);
    View.DataSetName = Item.Prop(QStringLiteral("DataSetName"));
    View.DataField = Item.Prop(QStringLiteral("DataField"));
    View.DisplayFormat = ReadDisplayFormat(Item);
    View.HideZeros = Flag(Item, "HideZeros", false);
    // dmClear, dmMerge and dmHide all suppress repeated values, as does the flag by itself; dmHide
    // sets HideDuplicates in addition. These names are compared in their exact case, unlike those
    // in the enum tables.
    const QString duplicates = Item.Prop(QStringLiteral("Duplicates"));
    View.SuppressRepeated = Flag(Item, "SuppressRepeated", false) || duplicates == u"dmClear" ||
                            duplicates == u"dmMerge" || duplicates == u"dmHide";
    View.HideDuplicates = duplicates == u"dmHide";
    const int rotation = int(ToNumber(Item.Prop(QStringLiteral("Rotation")), 0));
    // Brings quarter turns into 0 to 270: -90 gives (-90 + 360) % 360 = 270, and 450 gives 90. The
    // 360 is added because % keeps the sign of a negative number. Other angles, such as 45, are
    // read as 0.
    View.Rotation = rotation % 90 == 0 ? ((rotation % 360) + 360) % 360 : 0;
    // Has to come after View.Font is set, since each highlight takes that font as its base.
    ReadHighlights(Item, View);
}

QString DataSetNameOf(const TfrxXMLItem &Item)
{
    // An element may name its data set by either attribute; "DataSetName" wins when both are
    // filled.
    const QString name = Item.Prop(QStringLiteral("DataSetName"));
    return name.isEmpty() ? Item.Prop(QStringLiteral("DataSet")) : name;
}

void ReadPicture(const TfrxXMLItem &Item, TfrxView &View)
{
    View.PictureData = PictureBytes(Item.Prop(QStringLiteral("Picture.PropData")));
    View.FileLink = Item.Prop(QStringLiteral("FileLink"));
    View.KeepAspectRatio = Flag(Item, "KeepAspectRatio", true);
    View.Center = Flag(Item, "Center", false);
    View.Stretched = Flag(Item, "Stretched", true);
    View.DataSetName = DataSetNameOf(Item);
    View.DataField = Item.Prop(QStringLiteral("DataField"));
}

void ReadZipCode(const TfrxXMLItem &Item, TfrxView &View)
{
    const auto pixels = [&](const char *Name, double Default) {
        return std::clamp(ToNumber(Item.Prop(QLatin1String(Name)), Default), 0.0, 1000.0);
    };
    // The size defaults are the values TfrxZipCode starts with, so a change of them belongs there
    // and not here.
    TfrxZipCode &zip = View.ZipCode;
    zip.DigitCount =
        int(std::clamp(ToNumber(Item.Prop(QStringLiteral("DigitCount")), 6), 0.0, 64.0));
    zip.DigitWidth = pixels("DigitWidth", zip.DigitWidth);
    zip.DigitHeight = pixels("DigitHeight", zip.DigitHeight);
    zip.Spacing = pixels("Spacing", zip.Spacing);
    zip.LineWidth = pixels("LineWidth", zip.LineWidth);
    zip.MarkerWidth = pixels("MarkerWidth", zip.MarkerWidth);
    zip.MarkerHeight = pixels("MarkerHeight", zip.MarkerHeight);
    zip.ShowMarkers = Flag(Item, "ShowMarkers", true);
    zip.ShowGrid = Flag(Item, "ShowGrid", true);
    View.Expression = Item.Prop(QStringLiteral("Expression"));
    View.Text = Item.Prop(QStringLiteral("Text"));
}

// Shapes, check boxes and gradients.
void ReadGraphic(const TfrxXMLItem &Item, TfrxView &View)
{
    // One reader serves several view types, so attributes are also read for views that do not have
    // them and then take their defaults. View.Type tells which ones count.
    View.Shape = ToEnum(Item.Prop(QStringLiteral("Shape")), kShapes, TfrxShapeKind::skRectangle);
    View.Curve = std::clamp(ToNumber(Item.Prop(QStringLiteral("Curve")), 0), 0.0, 1000.0);
    View.Expression = Item.Prop(QStringLiteral("Expression"));
    View.Checked = Flag(Item, "Checked", true);
    View.CheckStyle =
        ToEnum(Item.Prop(QStringLiteral("CheckStyle")), kCheckStyles, TfrxCheckStyle::csCheck);
    View.UncheckStyle =
        ToEnum(Item.Prop(QStringLiteral("UncheckStyle")), kCheckStyles, TfrxCheckStyle::csCross);
    View.CheckColor = ToColor(Item.Prop(QStringLiteral("CheckColor")), clBlack);
    View.BeginColor = ToColor(Item.Prop(QStringLiteral("BeginColor")), clWhite);
    View.EndColor = ToColor(Item.Prop(QStringLiteral("EndColor")), clBlack);
    View.Vertical = Item.Prop(QStringLiteral("Style")) == u"gsVertical";
    View.BarType = Item.Prop(QStringLiteral("BarType"));
    View.ShowText = Flag(Item, "ShowText", true);
    View.Text = Item.Prop(QStringLiteral("Text"));
    const int rotation = int(ToNumber(Item.Prop(QStringLiteral("Rotation")), 0));
    View.Rotation = rotation % 90 == 0 ? ((rotation % 360) + 360) % 360 : 0;
}

// Returns false before touching View when the tag is unknown, which lets callers skip foreign
// elements. For a known tag the attributes common to all views come first, then the reader for the
// type.
bool ReadView(const TfrxXMLItem &Item, TfrxView &View)
{
    const auto tag =
        std::find_if(std::begin(kViewTags), std::end(kViewTags),
                     [&](const TViewTag &t) { return Item.Name == QLatin1String(t.Tag); });
    if (tag == std::end(kViewTags))
        return false;
    View.Type = tag->Type;
    View.Name = Item.Prop(QStringLiteral("Name"));
    View.Bounds = Bounds(Item);
    View.Frame = ReadFrame(Item);
    View.FillColor = ReadFill(Item);
    // The branches test single types until vtChart: that type and those after it in the enum keep
    // a clone of their element in Source instead of parsed fields. The order of TfrxViewType
    // therefore matters, and a type added after vtChart takes that branch unless an earlier one
    // names it.
    if (View.Type == TfrxViewType::vtMemo)
        ReadMemo(Item, View);
    else if (View.Type == TfrxViewType::vtPicture)
        ReadPicture(Item, View);
    else if (View.Type == TfrxViewType::vtSubreport)
        View.PageName = Item.Prop(QStringLiteral("Page"));
    else if (View.Type == TfrxViewType::vtLine)
        View.Diagonal = Flag(Item, "Diagonal", false);
    else if (View.Type == TfrxViewType::vtZipCode)
        ReadZipCode(Item, View);
    else if (View.Type >= TfrxViewType::vtChart)
        View.Source = Item.Clone();
    else
        ReadGraphic(Item, View);
    return true;
}

// Works like ReadView, for bands, and also takes in the objects placed directly on the band, in
// document order.
bool ReadBand(const TfrxXMLItem &Item, TfrxBand &Band)
{
    const auto tag =
        std::find_if(std::begin(kBandTags), std::end(kBandTags),
                     [&](const TBandTag &t) { return Item.Name == QLatin1String(t.Tag); });
    if (tag == std::end(kBandTags))
        return false;
    Band.Type = tag->Type;
    Band.Name = Item.Prop(QStringLiteral("Name"));
    Band.Top = Coordinate(Item, "Top");
    Band.Height = std::max(0.0, Coordinate(Item, "Height"));
    Band.DataSetName = DataSetNameOf(Item);
    // Clamped as a double before the cast, since casting a number beyond the range of int is
    // undefined. A missing RowCount means 1, "2.7" gives 2 and "-5" gives 0.
    Band.RowCount = int(
        std::clamp(ToNumber(Item.Prop(QStringLiteral("RowCount")), 1), 0.0, double(MaxRowCount)));
    Band.PrintIfDetailEmpty = Flag(Item, "PrintIfDetailEmpty", false);
    Band.Visible = Flag(Item, "Visible", true);
    Band.StartNewPage = Flag(Item, "StartNewPage", false);
    Band.PrintOnFirstPage = Flag(Item, "PrintOnFirstPage", true);
    Band.PrintOnLastPage = Flag(Item, "PrintOnLastPage", true);
    Band.Stretched = Flag(Item, "Stretched", false);
    Band.ChildName = Item.Prop(QStringLiteral("Child"));
    Band.KeepChild = Flag(Item, "KeepChild", false);
    Band.Condition = Item.Prop(QStringLiteral("Condition"));
    Band.KeepTogether = Flag(Item, "KeepTogether", false);
    Band.ReprintOnNewPage = Flag(Item, "ReprintOnNewPage", false);
    Band.ToNRows = int(
        std::clamp(ToNumber(Item.Prop(QStringLiteral("ToNRows")), 0), 0.0, double(MaxRowCount)));
    Band.ToNRowsMode =
        ToEnum(Item.Prop(QStringLiteral("ToNRowsMode")), kToNRowsModes, TfrxToNRowsMode::rmCount);
    Band.PrintOnTop = Flag(Item, "PrintOnTop", false);
    Band.OutlineText = Item.Prop(QStringLiteral("OutlineText"));
    Band.AllowSplit = Flag(Item, "AllowSplit", false);
    Band.Columns = int(std::clamp(ToNumber(Item.Prop(QStringLiteral("Columns")), 1), 1.0, 100.0));
    Band.ColumnWidth =
        std::clamp(ToNumber(Item.Prop(QStringLiteral("ColumnWidth")), 0), 0.0, MaxCoordinate);
    Band.ColumnGap =
        std::clamp(ToNumber(Item.Prop(QStringLiteral("ColumnGap")), 0), 0.0, MaxCoordinate);
    // Children that are no known views are passed over here; ScanBand counts those whose tag
    // starts with "Tfrx".
    for (int i = 0; i < Item.Count(); ++i) {
        TfrxView view;
        if (ReadView(*Item.Items(i), view))
            Band.Views.push_back(std::move(view));
    }
    return true;
}

// "ColumnPositions" is a list of lines (the layout's string-list form).
void ReadColumns(const TfrxXMLItem &Item, TfrxPage &Page)
{
    constexpr int MaxColumns = 100;
    Page.Columns =
        int(std::clamp(ToNumber(Item.Prop(QStringLiteral("Columns")), 1), 1.0, double(MaxColumns)));
    // A page of one column leaves ColumnWidth and ColumnPositions as they are, so positions are
    // filled in for two columns or more.
    if (Page.Columns < 2)
        return;
    // Without a given width the space between the margins is shared out evenly: a width of 210
    // with margins of 10 leaves 190, so two columns are 95 each. Margins wider than the paper make
    // this negative, and the clamp turns it into 0.
    const double usable = Page.PaperWidth - Page.LeftMargin - Page.RightMargin;
    Page.ColumnWidth = std::clamp(
        ToNumber(Item.Prop(QStringLiteral("ColumnWidth")), usable / Page.Columns), 0.0, 10000.0);
    QString text = Item.Prop(QStringLiteral("ColumnPositions.Text"));
    if (text.isEmpty())
        text = Item.Prop(QStringLiteral("ColumnPositions"));
    const QStringList positions = text.split(QRegularExpression("[\\r\\n]+"), Qt::SkipEmptyParts);
    // Gives one position per column, whatever the number of lines: three columns of width 60 with
    // the lines "0" and "65" get 0, 65 and 2 * 60 = 120. Surplus lines are ignored, and a line
    // that is no number counts as 0.
    for (int i = 0; i < Page.Columns; ++i)
        Page.ColumnPositions.push_back(i < positions.size()
                                           ? std::clamp(ToNumber(positions[i], 0), 0.0, 10000.0)
                                           : i * Page.ColumnWidth);
}

TfrxPage ReadPage(const TfrxXMLItem &Item)
{
    TfrxPage page;
    page.Name = Item.Prop(QStringLiteral("Name"));
    const auto mm = [&](const char *Name, double Default, double Low) {
        return std::clamp(ToNumber(Item.Prop(QLatin1String(Name)), Default), Low, 10000.0);
    };
    page.PaperWidth = mm("PaperWidth", 210, 10);
    page.PaperHeight = mm("PaperHeight", 297, 10);
    page.LeftMargin = mm("LeftMargin", 10, 0);
    page.RightMargin = mm("RightMargin", 10, 0);
    page.TopMargin = mm("TopMargin", 10, 0);
    page.BottomMargin = mm("BottomMargin", 10, 0);
    // Some writers keep the portrait size of a landscape page.
    const bool landscape = Item.Prop(QStringLiteral("Orientation")) == u"poLandscape";
    // The sides are swapped only while they still stand upright, so a page stored as 297 by 210 is
    // not turned back. This comes before ReadColumns, which shares out the paper's width.
    if (landscape && page.PaperWidth < page.PaperHeight)
        std::swap(page.PaperWidth, page.PaperHeight);
    // Taken from the final sizes and not from the attribute: a wide page without "poLandscape" is
    // landscape too.
    page.Landscape = page.PaperWidth > page.PaperHeight;
    ReadColumns(Item, page);
    for (int i = 0; i < Item.Count(); ++i) {
        TfrxBand band;
        if (ReadBand(*Item.Items(i), band))
            page.Bands.push_back(std::move(band));
    }
    // Puts the bands in order from top to bottom, whatever their order in the file; the stable
    // sort keeps bands with the same Top in document order.
    std::stable_sort(page.Bands.begin(), page.Bands.end(),
                     [](const TfrxBand &a, const TfrxBand &b) { return a.Top < b.Top; });
    return page;
}

// Decides in MergeInto whether a matched element is replaced whole. The test looks at the ending
// of the tag and not at kViewTags, so "TfrxSubreport" fails it and is merged attribute by
// attribute.
bool IsView(const TfrxXMLItem &Item)
{
    return Item.Name.endsWith(QLatin1String("View"));
}

// The child of Target that Source stands for: the same tag and name, or for
// unnamed elements the same tag and the same attributes.
int FindMatch(const TfrxXMLItem &Target, const TfrxXMLItem &Source)
{
    const QString name = Source.Prop(QStringLiteral("Name"));
    for (int i = 0; i < Target.Count(); ++i) {
        const TfrxXMLItem &candidate = *Target.Items(i);
        if (candidate.Name != Source.Name)
            continue;
        if (!name.isEmpty() && candidate.Prop(QStringLiteral("Name")) == name)
            return i;
        // Equal counts are required because the loop looks just at the attributes of Source and
        // would miss extra ones in the candidate.
        if (name.isEmpty() && candidate.PropCount() == Source.PropCount()) {
            bool same = true;
            for (int p = 0; p < Source.PropCount() && same; ++p)
                same = candidate.Prop(Source.PropName(p)) == Source.PropValue(p);
            if (same)
                return i;
        }
    }
    return -1;
}

// Source wins: its attributes and non-empty value overwrite those of Target, and attributes it
// lacks stay. A band with Top 40 and Height 20, met by one of the same name with just Height 30,
// keeps Top 40 and gets 30. Matched views are replaced whole instead, so an attribute the new view
// omits falls back to its default, not to the parent's value. Children without a match are added.
void MergeInto(TfrxXMLItem &Target, const TfrxXMLItem &Source)
{
    for (int p = 0; p < Source.PropCount(); ++p)
        Target.SetProp(Source.PropName(p), Source.PropValue(p));
    if (!Source.Value.isEmpty())
        Target.Value = Source.Value;
    for (int i = 0; i < Source.Count(); ++i) {
        const TfrxXMLItem &child = *Source.Items(i);
        const int match = FindMatch(Target, child);
        if (match < 0)
            Target.Add(child.Clone());
        else if (IsView(child))
            Target.Replace(match, child.Clone());
        else
            MergeInto(*Target.Items(match), child);
    }
}

// ---------------------------------------------------------------------------
// What is not drawn

void Count(std::vector<std::pair<QString, int>> &Counts, const QString &Key)
{
    // A plain search, which keeps the keys in the order they were first met.
    for (auto &entry : Counts)
        if (entry.first == Key) {
            ++entry.second;
            return;
        }
    Counts.emplace_back(Key, 1);
}

// Attributes whose drawing is not built, and the values that need none.
struct TUndrawnAttribute
{
    const char *Name;
    // Places left unfilled are null and compare as empty text, so in the fill tables an empty
    // value is harmless as well.
    const char *Harmless[4];
    // Of a band rather than of an object.
    bool Band = false;
};

const TUndrawnAttribute kUndrawnAttributes[] = {
    {"Rotation", {"0", "90", "180", "270"}},
};

// Memos draw gradients and patterns; other objects fill with one colour.
const TUndrawnAttribute kUndrawnMemoFills[] = {
    {"FillType", {"ftBrush", "ftGradient"}},
};
const TUndrawnAttribute kUndrawnOtherFills[] = {
    {"FillType", {"ftBrush"}},
    {"Fill.Style", {"bsSolid", "bsClear"}},
};

// The third letter has to be a capital: "OnClick" is an event, a word such as "Only" is not.
bool IsEvent(const QString &Name)
{
    return Name.size() > 2 && Name.startsWith(QLatin1String("On")) && Name.at(2).isUpper();
}

// Tells the scan what kind of element it looks at. The report and its pages go in as sOther, which
// matches no table entry, so just their events are reported.
enum class TScope
{
    sOther,
    sBand,
    sObject
};

template <size_t N>
void ScanUndrawn(const TfrxXMLItem &Item, TScope Scope, const TUndrawnAttribute (&Undrawn)[N],
                 TfrxNotDrawn &Result)
{
    // An attribute is counted when the table has it, its value is none of the harmless ones and
    // the entry belongs to this scope. On an object, "Rotation" with "90" is ignored, while "45"
    // adds one to the count of "Rotation".
    for (int p = 0; p < Item.PropCount(); ++p) {
        const QString name = Item.PropName(p);
        const QString value = Item.PropValue(p).trimmed();
        for (const TUndrawnAttribute &undrawn : Undrawn)
            if (name == QLatin1String(undrawn.Name) &&
                std::none_of(std::begin(undrawn.Harmless), std::end(undrawn.Harmless),
                             [&](const char *harmless) {
                                 return value.compare(QLatin1String(harmless),
                                                      Qt::CaseInsensitive) == 0;
                             }) &&
                Scope == (undrawn.Band ? TScope::sBand : TScope::sObject))
                Count(Result.Attributes, name);
    }
}

void ScanAttributes(const TfrxXMLItem &Item, TScope Scope, TfrxNotDrawn &Result)
{
    for (int p = 0; p < Item.PropCount(); ++p) {
        const QString name = Item.PropName(p);
        const QString value = Item.PropValue(p).trimmed();
        // An event with an empty handler is ignored. Others are listed as element name, dot and
        // event, such as "Memo1.OnBeforePrint".
        if (IsEvent(name) && !value.isEmpty())
            Result.Events << Item.Prop(QStringLiteral("Name")) + u'.' + name;
    }
    ScanUndrawn(Item, Scope, kUndrawnAttributes, Result);
    // Tags are compared because the scan sees the XML and no view types. A further memo tag in
    // kViewTags has to be added here too, or its gradients would be listed as not drawn.
    const bool memo = Item.Name == u"TfrxMemoView" || Item.Name == u"TfrxSysMemoView";
    if (Scope == TScope::sObject && memo)
        ScanUndrawn(Item, Scope, kUndrawnMemoFills, Result);
    else if (Scope == TScope::sObject)
        ScanUndrawn(Item, Scope, kUndrawnOtherFills, Result);
}

bool IsKnownView(const QString &Tag)
{
    return std::any_of(std::begin(kViewTags), std::end(kViewTags),
                       [&](const TViewTag &t) { return Tag == QLatin1String(t.Tag); });
}

bool IsKnownBand(const QString &Tag)
{
    return std::any_of(std::begin(kBandTags), std::end(kBandTags),
                       [&](const TBandTag &t) { return Tag == QLatin1String(t.Tag); });
}

void ScanBand(const TfrxXMLItem &Band, TfrxNotDrawn &Result)
{
    ScanAttributes(Band, TScope::sBand, Result);
    for (int i = 0; i < Band.Count(); ++i) {
        const TfrxXMLItem &item = *Band.Items(i);
        if (IsKnownView(item.Name))
            ScanAttributes(item, TScope::sObject, Result);
        else if (item.Name.startsWith(QLatin1String("Tfrx")))
            Count(Result.Elements, item.Name);
    }
}

// A script of nothing but "begin end." runs nothing.
bool IsEmptyScript(const QString &Script)
{
    // simplified turns line breaks and tabs into single spaces, which are then removed, so
    // "begin", an empty line and "end." become "beginend.".
    QString text = Script.simplified().toLower();
    text.remove(u' ');
    return text.isEmpty() || text == u"beginend.";
}

// Walks report, pages, bands and objects much as Read does, but on the raw XML, since unknown
// elements leave no trace in the records. Dialog pages are listed by name and not entered.
TfrxNotDrawn ScanNotDrawn(const TfrxXMLItem &Root)
{
    TfrxNotDrawn result;
    result.Script = !IsEmptyScript(Root.Prop(QStringLiteral("ScriptText.Text")));
    ScanAttributes(Root, TScope::sOther, result);
    for (int i = 0; i < Root.Count(); ++i) {
        const TfrxXMLItem &page = *Root.Items(i);
        if (page.Name == u"TfrxDialogPage")
            result.DialogPages << page.Prop(QStringLiteral("Name"));
        if (page.Name != u"TfrxReportPage")
            continue;
        ScanAttributes(page, TScope::sOther, result);
        for (int b = 0; b < page.Count(); ++b) {
            const TfrxXMLItem &band = *page.Items(b);
            if (IsKnownBand(band.Name))
                ScanBand(band, result);
            else if (band.Name.startsWith(QLatin1String("Tfrx")))
                Count(result.Elements, band.Name);
        }
    }
    return result;
}

} // namespace

// Accepts a comma as decimal sign: "12,5" gives 12.5. Text with both signs, such as "1,234.5",
// turns into "1.234.5", fails to parse and gives Default, as do empty text, infinity and NaN. With
// a finite default, callers can therefore clamp the result directly.
double ToNumber(const QString &Text, double Default)
{
    QString text = Text.trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : Default;
}

// Text other than True, False, 1 or 0 gives Default; that includes an empty text and one with
// spaces around it.
bool ToBool(const QString &Text, bool Default)
{
    if (Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || Text == u"1")
        return true;
    if (Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || Text == u"0")
        return false;
    return Default;
}

// Colours are decimal numbers, signed or unsigned, hence the range from INT32_MIN to UINT32_MAX.
// The cast to 32 bits makes both forms equal: -16777208 and 4278190088 are both 0xFF000008. A
// colour name does not parse and gives Default.
TColor ToColor(const QString &Text, TColor Default)
{
    bool ok = false;
    const qlonglong value = Text.trimmed().toLongLong(&ok);
    if (!ok || value < INT32_MIN || value > UINT32_MAX)
        return Default;
    return TColor(quint32(value));
}

// Reads a set either as a number, returned as it stands, or as a list of names, where each name
// sets the bit of its place in Names. With ftLeft, ftRight, ftTop and ftBottom, "[ftLeft, ftTop]"
// gives 1 + 4 = 5. Unknown names are skipped, and "[]" gives 0 where empty text gives Default.
int ToSet(const QString &Text, const QStringList &Names, int Default)
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return Default;
    bool ok = false;
    const int bits = text.toInt(&ok);
    if (ok)
        return bits;
    int result = 0;
    QString list = text;
    list.remove(u'[').remove(u']');
    for (const QString &part : list.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype index = Names.indexOf(part.trimmed(), 0);
        if (index >= 0)
            result |= 1 << index;
    }
    return result;
}

// Strips up to two wrappers in front of a picture: a class name with a length byte, then a 32-bit
// size. Each is removed only if it fits the data, and the order matters because the size follows
// the name.
QByteArray PictureBytes(const QString &Hex)
{
    QByteArray bytes = QByteArray::fromHex(Hex.toLatin1());
    if (bytes.isEmpty())
        return bytes;
    // The first byte may be the length of the name: 7 followed by "TBitmap" matches, and 8 bytes
    // go. The size is tested before the letters are read, which keeps the range inside the data.
    const int nameLength = quint8(bytes.at(0));
    const bool className = nameLength > 1 && nameLength < 64 && bytes.size() > nameLength &&
                           bytes.at(1) == 'T' &&
                           std::all_of(bytes.begin() + 1, bytes.begin() + 1 + nameLength,
                                       [](char ch) { return std::isalnum(quint8(ch)); });
    if (className)
        bytes.remove(0, 1 + nameLength);
    if (bytes.size() >= 4) {
        // The size is little-endian. With 10 bytes left, 06 00 00 00 equals 10 - 4 and is removed;
        // another number means that the four bytes belong to the picture. The last byte is made
        // unsigned before the shift, as 24 places could overflow an int.
        const quint32 length = quint8(bytes[0]) | quint8(bytes[1]) << 8 | quint8(bytes[2]) << 16 |
                               quint32(quint8(bytes[3])) << 24;
        if (length == quint32(bytes.size() - 4))
            bytes.remove(0, 4);
    }
    return bytes;
}

TfrxLayout Read(const TfrxXMLItem &Root)
{
    TfrxLayout layout;
    for (int i = 0; i < Root.Count(); ++i) {
        const TfrxXMLItem &item = *Root.Items(i);
        if (item.Name == u"TfrxReportPage")
            layout.Pages.push_back(ReadPage(item));
        else if (item.Name == u"Datasets")
            for (int d = 0; d < item.Count(); ++d) {
                const QString name = DataSetNameOf(*item.Items(d));
                // Names are kept once without regard to case: "Orders" and "orders" give one
                // entry, in the spelling met first.
                if (!name.isEmpty() && !layout.DataSetNames.contains(name, Qt::CaseInsensitive))
                    layout.DataSetNames << name;
            }
    }
    layout.NotDrawn = ScanNotDrawn(Root);
    // Runs after all pages are read, because a subreport may name a page further down in the file.
    for (const TfrxPage &page : layout.Pages)
        for (const TfrxBand &band : page.Bands)
            for (const TfrxView &view : band.Views)
                if (view.Type == TfrxViewType::vtSubreport)
                    for (TfrxPage &target : layout.Pages)
                        if (target.Name.compare(view.PageName, Qt::CaseInsensitive) == 0)
                            target.IsSubreport = true;
    return layout;
}

bool ReadObject(const TfrxXMLItem &Item, TfrxView &View)
{
    return ReadView(Item, View);
}

// Works on a clone, so neither Parent nor Child changes and the caller owns the result. Where both
// set a value, Child's wins.
std::unique_ptr<TfrxXMLItem> Merge(const TfrxXMLItem &Parent, const TfrxXMLItem &Child)
{
    auto result = Parent.Clone();
    MergeInto(*result, Child);
    return result;
}

} // namespace TfrxLayoutReader
