/*
 * Turns a layout into a prepared report: pages of draw items with the styles, images and outline
 * entries they use. Constructing TEngine compiles each page, linking its bands and parsing its
 * texts; Run then paginates, going from RunPage over PrintBody, PrintDataBand and PrintRecord to
 * Place, which renders a band at FCurY and breaks the column or page when it does not fit. When a
 * text uses TotalPages#, a counting pass that emits no items runs first, so both passes must
 * compute the same heights. The compiled structures point into the layout and the report's data
 * sets, which must outlive the engine. Styles and images are referred to by index, so their lists
 * only grow. Cancelling travels up as false or as TCancelled, and a limit passed is thrown as
 * EReportError.
 */
#include "platform/report/ReportEngine.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "framework/Class_Debug.h"
#include "platform/report/Expression.h"
#include "platform/report/Report.h"
#include "platform/report/ReportBandSplit.h"
#include "platform/report/ReportBarcode.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoText.h"
#include "platform/report/ReportPictureLoad.h"
#include "platform/report/ReportObject.h"
#include "platform/report/ReportScriptRun.h"
#include "platform/report/ReportValues.h"
#include "platform/report/ReportZipCode.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QTransform>

#include <algorithm>
#include <memory>

namespace {

using TfrxLayoutReader::PixelsPerMm;

// ---------------------------------------------------------------------------
// Compiled layout

struct TPageCode;

// One conditional look of a memo, its style made ahead by CompileHighlights so that printing a
// record only picks an index. A highlight whose condition does not parse is left out of the list,
// so Condition is not null for those kept and HighlightStyle uses it without a test.
struct THighlightCode
{
    std::unique_ptr<TfrxExprNode> Condition;
    int Style = -1;
    bool Visible = true;
};

// What compiling keeps of one object. An index of -1 means none for Image and Repeat; Style always
// gets a valid index in CompileView. The struct owns its expressions and can be moved but not
// copied.
struct TViewCode
{
    // Points into the layout and is read again at each print: ScriptStyle takes the present font,
    // fill and frame from it, so a copy taken here would miss what a script changes.
    const TfrxView *View = nullptr;
    std::vector<TfrxTextPart> Text;
    std::vector<TfrxTextPart> Link;
    int Style = -1;
    // An embedded picture's image.
    int Image = -1;
    // The text may make the memo, and with it the band, taller. This needs Stretched on the band
    // too. It also makes Render produce the text in the counting pass, where other memos are
    // passed over.
    bool Grows = false;
    std::vector<THighlightCode> Highlights;
    // A sub-report's design page.
    const TPageCode *Subreport = nullptr;
    // The slot of the memo's last text (SuppressRepeated).
    int Repeat = -1;
    // A check box's expression (in brackets or not).
    std::unique_ptr<TfrxExprNode> Condition;
    // Kinds drawn by units of their own (chart, cross-tab, rich text).
    std::unique_ptr<TfrxObjectCode> Object;
};

// A band with its links to other bands of the page. The links are plain pointers that own nothing;
// TPageCode::Bands owns the bands one by one on the heap, so their addresses hold while that list
// grows.
struct TBandCode
{
    const TfrxBand *Band = nullptr;
    std::vector<TViewCode> Views;
    // A data band's footer and header; a group header's footer.
    TBandCode *Footer = nullptr;
    TBandCode *Header = nullptr;
    // The data band a footer, data header, group header or group footer belongs to.
    TBandCode *DataBand = nullptr;
    // Set together with the child's ChildOf by LinkChildren, which keeps the chain free of loops.
    // Place follows Child downwards after printing, and CountedBand climbs ChildOf to the top.
    TBandCode *Child = nullptr;
    TBandCode *ChildOf = nullptr;
    // A data band's group headers, the outermost first.
    std::vector<TBandCode *> Groups;
    // A group header's condition.
    std::unique_ptr<TfrxExprNode> Condition;
    // The text of the band's entry in the outline; none without one.
    std::unique_ptr<TfrxTextPart> Outline;
    // Data bands of a higher level printed after each record of this one, in the order of the
    // layout.
    std::vector<TBandCode *> Details;
    // Aggregates that count this data band's records.
    std::vector<int> Counted;
    // Aggregates this band shows; they start again after it is drawn.
    std::vector<int> Resets;
};

struct TPageCode
{
    const TfrxPage *Page = nullptr;
    // Owns the bands in layout order. The order matters while linking, since footers, headers and
    // groups find their data band by what stands above or below them.
    std::vector<std::unique_ptr<TBandCode>> Bands;
    TBandCode *Title = nullptr;
    TBandCode *Header = nullptr;
    TBandCode *PageFooter = nullptr;
    TBandCode *Summary = nullptr;
    TBandCode *ColumnHeader = nullptr;
    TBandCode *ColumnFooter = nullptr;
    TBandCode *Overlay = nullptr;
    std::vector<TBandCode *> Masters;
};

// Running state of one aggregate as written in one text; the same formula in two memos has two of
// these. Sum, Min and Max stay invalid until a value arrives, which is how Accumulate knows the
// first one.
struct TAggregate
{
    const TfrxExprNode *Node = nullptr;
    QVariant Sum;
    QVariant Min;
    QVariant Max;
    // Rises for each record accepted, before the argument is evaluated, so a COUNT without an
    // argument works as well.
    qint64 Count = 0;
    qint64 Flags = 0;
};

// Output kept together: where it began, so that it can move to the next
// column or page as a whole.
struct TKeep
{
    // How many keeps are open inside each other. The fields below belong to the outermost one; an
    // inner keep moves with it and records nothing of its own.
    int Depth = 0;
    int Page = -1;
    int Column = 0;
    size_t Item = 0;
    double Y = 0;
    int Row = 0;
    // Headers to reprint that were open before it began; those it holds move along.
    size_t Reprints = 0;
    // Something else stands above it in its column: moving it helps.
    bool Movable = false;
    // Outline entries made since it began.
    size_t Outline = 0;
};

// Children of children deeper than this are not followed.
constexpr int MaxNesting = 16;
// Sub-reports inside sub-reports: each level repeats the one below for every
// record, so the depth stays small.
constexpr int MaxSubreportNesting = 4;
// Drawing primitives in one prepared report: about 100 bytes each.
constexpr qint64 MaxItems = 5000000;
// Records walked and band prints in one pass: a layout that asks for more
// (a million invisible rows under each of a million rows) stops.
constexpr qint64 MaxSteps = 20000000;

// Decoded pictures of one preparation.
constexpr qint64 MaxImageBytes = qint64(512) * 1024 * 1024;

// Thrown when OnProgress cancels deep inside the pagination.
struct TCancelled
{
};

// The look of an object that a script changed: each distinct look is one style.
struct TScriptLook
{
    const TfrxView *View = nullptr;
    TColor FontColor = clBlack;
    int FontStyle = 0;
    int FontHeight = 0;
    TColor Fill = clNone;
    int Frame = 0;
    bool operator==(const TScriptLook &) const = default;
};

// Hashes the same six fields that the defaulted comparison looks at. A field added to TScriptLook
// must be added here as well, or looks that differ only in it all fall on one hash value.
size_t qHash(const TScriptLook &Look, size_t Seed = 0)
{
    return qHashMulti(Seed, Look.View, Look.FontColor, Look.FontStyle, Look.FontHeight, Look.Fill,
                      Look.Frame);
}

// A rendered band before it has a place: item positions count from the band's own top left corner
// until Emit shifts them. In the counting pass Items stays empty and only Height is used.
struct TBandOutput
{
    double Height = 0;
    std::vector<TfrxDrawItem> Items;
};

// None is what the caller wants for a missing colour: black for text and pens, an invalid QColor
// for a fill that is not painted.
QColor ToQColor(TColor Color, const QColor &None)
{
    if (Color == clNone || Color == clDefault)
        return None;
    const TColor rgb = ColorToRGB(Color);
    // The layout's colours hold red in the lowest byte: 0x0000FF gives QColor(255, 0, 0) and
    // 0xFF0000 gives blue.
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

QFont MakeFont(const TfrxFont &Font)
{
    QFont font(Font.Name);
    // The height may carry a minus sign in a layout, while a pixel size must be positive: -13 and
    // 13 both give 13 pixels.
    font.setPixelSize(std::abs(Font.Height));
    font.setBold(Font.Style.Contains(TFontStyle::fsBold));
    font.setItalic(Font.Style.Contains(TFontStyle::fsItalic));
    font.setUnderline(Font.Style.Contains(TFontStyle::fsUnderline));
    font.setStrikeOut(Font.Style.Contains(TFontStyle::fsStrikeOut));
    // The same metrics at every scale: lines break alike on screen, paper and PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int TextFlags(const TfrxView &View)
{
    // Both tables are indexed by the numeric value of the alignment enums, so their order must
    // follow the declarations of TfrxHAlign and TfrxVAlign.
    static const int horizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                     Qt::AlignJustify};
    static const int vertical[] = {Qt::AlignTop, Qt::AlignBottom, Qt::AlignVCenter};
    return horizontal[int(View.HAlign)] | vertical[int(View.VAlign)] |
           (View.WordWrap ? int(Qt::TextWordWrap) : 0);
}

// What a memo adds to its text and fill beyond font and colour.
void MemoLook(const TfrxView &View, TfrxDrawStyle &Style)
{
    Style.HtmlTags = View.AllowHTMLTags;
    Style.CharSpacing = View.CharSpacing;
    // Lines of the font's own spacing are 2 pixels apart in a layout.
    Style.LineSpacing = View.LineSpacing - 2;
    Style.ParagraphGap = View.ParagraphGap;
    Style.Underlines = View.Underlines;
    const TfrxFill &fill = View.Fill;
    // MakeStyle has already set the plain fill colour. A gradient replaces it here, FillColor then
    // being the colour the gradient starts from; this is why CompileHighlights clears the gradient
    // when a highlight brings a plain fill. The table is indexed by GradientStyle.
    if (fill.Gradient) {
        static const struct
        {
            TfrxDrawGradient Form;
            bool Vertical;
        } forms[] = {{TfrxDrawGradient::dgLinear, false},   {TfrxDrawGradient::dgLinear, true},
                     {TfrxDrawGradient::dgElliptic, false}, {TfrxDrawGradient::dgRectangle, false},
                     {TfrxDrawGradient::dgCentred, true},   {TfrxDrawGradient::dgCentred, false}};
        Style.FillColor = ToQColor(fill.StartColor, Qt::white);
        Style.GradientEnd = ToQColor(fill.EndColor, Qt::black);
        Style.GradientForm = forms[int(fill.GradientStyle)].Form;
        Style.GradientVertical = forms[int(fill.GradientStyle)].Vertical;
    }
    Style.Pattern = fill.Pattern;
    Style.PatternColor = ToQColor(fill.ForeColor, Qt::black);
}

// Builds the drawing style from a view as it stands at the moment of the call, whether from the
// layout, a highlight's altered copy or a script's changes. General settings come first and the
// branches at the end overrule them for shapes, bar codes and gradients, so the order of the two
// parts matters.
TfrxDrawStyle MakeStyle(const TfrxView &View)
{
    TfrxDrawStyle style;
    style.FillColor = ToQColor(View.FillColor, QColor());
    style.FrameSides = View.Type == TfrxViewType::vtLine ? 0 : View.Frame.Typ;
    style.FrameWidth = View.Frame.Width;
    style.FrameColor = ToQColor(View.Frame.Color, Qt::black);
    if (View.Type == TfrxViewType::vtMemo) {
        style.Font = MakeFont(View.Font);
        style.TextColor = ToQColor(View.Font.Color, Qt::black);
        style.TextFlags = TextFlags(View);
        style.GapX = View.GapX;
        style.GapY = View.GapY;
        MemoLook(View, style);
    }
    // Indexed by the frame style's number. The last entry is the double frame, which has no pen of
    // its own: it is a solid pen plus the DoubleFrame flag.
    static const Qt::PenStyle penStyles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                             Qt::DashDotLine, Qt::DashDotDotLine, Qt::SolidLine};
    style.FrameStyle = penStyles[int(View.Frame.Style)];
    style.DoubleFrame = View.Frame.Style == TfrxFrameStyle::fsDouble;
    if (View.Frame.DropShadow) {
        style.ShadowWidth = View.Frame.ShadowWidth;
        style.ShadowColor = ToQColor(View.Frame.ShadowColor, Qt::black);
    }
    style.Rotation = View.Rotation;
    style.KeepAspectRatio = View.KeepAspectRatio;
    style.Center = View.Center;
    style.Stretched = View.Stretched;
    // The enums of the layout and of the drawing side are matched by number alone, here and for
    // the two check marks. A value inserted into one needs its partner at the same place in the
    // other.
    style.Shape = TfrxDrawShape(int(View.Shape));
    style.Curve = View.Curve;
    style.CheckMark = TfrxDrawMark(int(View.CheckStyle));
    style.UncheckMark = TfrxDrawMark(int(View.UncheckStyle));
    style.CheckColor = ToQColor(View.CheckColor, Qt::black);
    if (View.Type == TfrxViewType::vtShape) {
        // A shape's outline is its frame's pen, whatever sides the frame names.
        style.FrameSides = 0;
    } else if (View.Type == TfrxViewType::vtBarcode) {
        // The code's image is made without regard to the object's size and fitted into it when
        // drawn. A linear code may be stretched freely in either direction, while a
        // two-dimensional one keeps its proportions.
        style.Stretched = true;
        style.Center = true;
        style.KeepAspectRatio = TfrxBarcode::IsTwoDimensional(View.BarType);
    } else if (View.Type == TfrxViewType::vtGradient) {
        style.FillColor = ToQColor(View.BeginColor, Qt::white);
        style.GradientEnd = ToQColor(View.EndColor, Qt::black);
        style.GradientVertical = View.Vertical;
        style.FrameWidth = 0;
    }
    return style;
}

// Master 1, detail 2, sub-detail 3; other bands 0.
int DataLevel(const TBandCode *Band)
{
    // The numbers are compared as well as tested: LinkDataBand hangs a band under the nearest
    // earlier one with a smaller number.
    switch (Band->Band->Type) {
    case TfrxBandType::btMasterData:
        return 1;
    case TfrxBandType::btDetailData:
        return 2;
    case TfrxBandType::btSubdetailData:
        return 3;
    default:
        return 0;
    }
}

bool IsDataBand(const TBandCode *Band)
{
    return DataLevel(Band) > 0;
}

// ---------------------------------------------------------------------------
// The engine

class TEngine : public IfrxExpressionContext, public IfrxObjectContext
{
public:
    TEngine(TfrxReport &Report, const TfrxLayout &Layout, QStringList &Warnings,
            TfrxScriptRunner *Script)
        : FReport(Report), FScript(Script), FWarnings(Warnings), FFormat(UserFormatSettings()),
          FDate(QDate::currentDate()), FFolder(TFileUtil::GetFolder(Report.FileName())),
          FNotDrawn(Layout.NotDrawn)
    {
        // Compiling keeps addresses of the layout's pages, bands and views, so the loop must go by
        // reference. Sub-reports are linked in a second loop because an object may name a page
        // that comes later in the layout.
        for (const TfrxPage &page : Layout.Pages)
            FPages.push_back(CompilePage(page));
        for (const auto &page : FPages)
            LinkSubreports(*page);
        // Taken after compiling, so that it holds the reader's findings plus those of CompileView.
        // Run starts each pass from this copy; otherwise a report with a counting pass would
        // report what printing meets twice.
        FNotDrawnBefore = FNotDrawn;
    }

    // With TotalPages# in use the report is paginated twice: a counting pass that ends with 12
    // pages makes the second pass print 12. The counting result is thrown away. False means the
    // user cancelled; the warning about undrawn parts is still given when that happens in the
    // drawing pass.
    bool Prepare(TfrxPreparedReport &Result)
    {
        int total = 0;
        if (FUsesTotalPages) {
            TfrxPreparedReport counting;
            if (!Run(counting, 0, false))
                return false;
            total = counting.Count();
        }
        const bool done = Run(Result, total, true);
        WarnNotDrawn();
        return done;
    }

    // Cancelling inside Step or a script unwinds many levels by exception and becomes the same
    // false that PrintDataBand returns when it is cancelled between records. Other exceptions,
    // such as a limit passed, go on to the caller.
    bool Guarded(TfrxPreparedReport &Result)
    {
        try {
            return Prepare(Result);
        } catch (const TCancelled &) {
            return false;
        }
    }

    // --- Expression context

    QVariant FieldValue(const QString &DataSet, const QString &Field) override
    {
        // An unknown data set gives an invalid value and no error; what that means is up to the
        // expression using it.
        TfrxUserDataSet *dataSet = FindDataSet(DataSet);
        return dataSet ? dataSet->Value(Field) : QVariant();
    }

    // Names the engine knows come before the script's, so a script variable called Page does not
    // hide the page number. The table is filled at each call and so holds the values of this
    // moment. Letter case does not matter.
    bool NameValue(const QString &Name, QVariant &Value) override
    {
        const struct
        {
            const char *Name;
            QVariant Value;
        } names[] = {{"Page", FPageNo},
                     {"Page#", FPageNo},
                     {"TotalPages#", FTotalPages},
                     {"Line#", FLine},
                     {"LineThrough#", FLineThrough},
                     {"Date", FDate},
                     {"Value", FValue}};
        for (const auto &name : names)
            if (Name.compare(QLatin1String(name.Name), Qt::CaseInsensitive) == 0) {
                Value = name.Value;
                return true;
            }
        return FScript && FScript->NameValue(Name, Value);
    }

    bool CallFunction(const QString &Name, const QVariantList &Args, QVariant &Result) override
    {
        const int index = FReport.Functions().IndexOf(Name);
        if (index < 0)
            return FScript && FScript->CallFunction(Name, Args, Result);
        // A registered function without a handler still counts as found: true is returned with
        // Result as it came in, and the script is not asked.
        if (FReport.OnUserFunction)
            Result = FReport.OnUserFunction(FReport.Functions().Items(index).Name, Args);
        return true;
    }

    QVariant AggregateValue(const TfrxExprNode &Node) override
    {
        // The node's address is the key, so each aggregate in a text finds its own totals. A node
        // that CompileAggregates has not registered gives an invalid value.
        const auto it = FAggregateOf.constFind(&Node);
        if (it == FAggregateOf.constEnd())
            return QVariant();
        const TAggregate &aggregate = FAggregates.at(size_t(*it));
        if (Node.Name == u"COUNT")
            return aggregate.Count;
        if (Node.Name == u"MIN")
            return aggregate.Min;
        if (Node.Name == u"MAX")
            return aggregate.Max;
        // Divides as floating point, since a sum of integers is kept as an integer: 30 over 4
        // records gives 7.5. Without records there is no average and the value is invalid.
        if (Node.Name == u"AVG") {
            double sum = 0;
            if (aggregate.Count == 0 || !ReportValues::ToNumber(aggregate.Sum, sum, FFormat))
                return QVariant();
            return sum / double(aggregate.Count);
        }
        return aggregate.Sum;
    }

    const TFormatSettings &Format() const override { return FFormat; }

    // --- Object context

    IfrxExpressionContext &Expressions() override { return *this; }
    const TfrxDrawStyle &Style(int Index) const override { return FStyles.at(size_t(Index)); }
    int MemoStyle(const TfrxView &Memo) override { return AddStyle(MakeStyle(Memo)); }
    int AddImage(const QImage &Image) override
    {
        FImages.push_back(Image);
        return int(FImages.size()) - 1;
    }

private:
    TfrxReport &FReport;
    // The layout's script; null without one.
    TfrxScriptRunner *FScript;
    // The styles of the looks a script gave each object (by the script's
    // object index; a few per object, searched in turn), and of the rest.
    std::vector<std::vector<std::pair<TScriptLook, int>>> FObjectLooks;
    QHash<TScriptLook, int> FScriptStyles;
    // The band Place is printing and the number of that print: a band drawn
    // again after it did not fit runs its objects' events only once.
    const TBandCode *FPlacing = nullptr;
    qint64 FPlaceSerial = 0;
    QStringList &FWarnings;
    const TFormatSettings FFormat;
    const QDate FDate;
    const QString FFolder;
    TfrxNotDrawn FNotDrawn;
    // What compiling found; each pass counts what it meets anew.
    TfrxNotDrawn FNotDrawnBefore;
    std::vector<std::unique_ptr<TPageCode>> FPages;
    // FStyles and FMetrics run in parallel: AddStyle appends to both, and TextHeight uses one
    // index for the two.
    std::vector<TfrxDrawStyle> FStyles;
    std::vector<QFontMetricsF> FMetrics;
    // Items hold positions in this list, and Run hands the images over in the same order. Nothing
    // may be removed or reordered during a preparation.
    std::vector<QImage> FImages;
    // The caches for files, data and bar codes also store -1 for a picture that failed, so a bad
    // one is tried and warned about once and not for each record.
    QHash<QString, int> FImageOfFile;
    QHash<QByteArray, int> FImageOfData;
    qint64 FImageBytes = 0;
    QHash<QString, int> FImageOfBarcode;
    std::vector<TAggregate> FAggregates;
    QHash<const TfrxExprNode *, int> FAggregateOf;
    QHash<QString, TfrxUserDataSet *> FDataSetOf;
    QSet<QString> FWarned;
    bool FUsesTotalPages = false;
    int FRepeatSlots = 0;

    // State of one pass.
    TfrxPreparedReport *FResult = nullptr;
    const TPageCode *FPage = nullptr;
    bool FDrawing = true;
    int FPageNo = 0;
    // Band prints emitted on the current page.
    int FRowNo = 0;
    int FTotalPages = 0;
    int FLine = 0;
    int FLineThrough = 0;
    QVariant FValue;
    // Positions on the page are in pixels from the top margin, and FOffsetX from the left margin;
    // Emit adds the margins. FCurY is where the next band goes.
    double FCurY = 0;
    // The lowest Y of bands in the flow, above the column and page footers.
    double FLimit = 0;
    double FFooterTop = 0;
    double FUsable = 0;
    // Something stands in the current column that a break would leave behind. Place, OpenGroups
    // and EmitSplit break only when it is set, so a band taller than an empty page is printed
    // there and does not ask for new pages without end. Page headers and reprinted headers do not
    // set it.
    bool FHasContent = false;
    // Page columns: the current one, its left edge and the top of the columns.
    int FColumn = 0;
    double FOffsetX = 0;
    double FColumnTop = 0;
    // Headers printed again on each new page or column, in their order.
    std::vector<const TBandCode *> FReprint;
    TKeep FKeep;
    // The row of records of a data band in columns being filled.
    struct TBeside
    {
        const TBandCode *Band = nullptr;
        int Index = 0;
        int Page = 0;
        int Column = 0;
        double Top = 0;
        double Height = 0;
    } FBeside;
    int FNesting = 0;
    int FSubreports = 0;
    qint64 FItemCount = 0;
    qint64 FSteps = 0;
    std::vector<QString> FLastTexts;
    // Outline entries of the bands printed now go to this level.
    int FOutlineLevel = 0;

    // --- Compiling

    void Warn(const QString &Message) override
    {
        // The set is kept from the counting pass to the drawing pass, so a message that comes up
        // in both, or at every record, is listed and logged once.
        if (FWarned.contains(Message))
            return;
        FWarned.insert(Message);
        FWarnings << Message;
        TDebug::Log(QStringLiteral("Report: ") + Message);
    }

    void NotDrawn(const QString &What) override
    {
        // The list is searched in turn, which keeps the names in the order they were first met;
        // WarnNotDrawn shows them in that order.
        for (auto &entry : FNotDrawn.Attributes)
            if (entry.first == What) {
                ++entry.second;
                return;
            }
        FNotDrawn.Attributes.emplace_back(What, 1);
    }

    // One warning names everything the layout holds that was not drawn or run.
    void WarnNotDrawn()
    {
        QStringList parts;
        const auto counted = [&](const std::vector<std::pair<QString, int>> &Counts) {
            // A thing found once shows its name alone; found three times it shows the count, a
            // multiplication sign and the name.
            for (const auto &[name, count] : Counts)
                parts << (count == 1 ? name : QStringLiteral("%1 \u00d7 %2").arg(count).arg(name));
        };
        counted(FNotDrawn.Elements);
        counted(FNotDrawn.Attributes);
        for (const QString &page : FNotDrawn.DialogPages)
            parts << Hooks::GetVarFormat(QStringLiteral("Report.NotDrawn.DialogPage"), {page});
        if (FNotDrawn.Script)
            parts << Hooks::GetVar(QStringLiteral("Report.NotDrawn.Script"));
        if (FScript)
            parts << FScript->Problems();
        for (const QString &event : FNotDrawn.Events)
            parts << Hooks::GetVarFormat(QStringLiteral("Report.NotDrawn.Event"), {event});
        if (!parts.isEmpty())
            Warn(Hooks::GetVarFormat(QStringLiteral("Report.Warning.NotDrawn"),
                                     {parts.join(QStringLiteral(", "))}));
    }

    std::vector<TfrxTextPart> CompileText(const QString &Text)
    {
        QStringList errors;
        std::vector<TfrxTextPart> parts = ParseMemoText(Text, errors);
        for (const QString &error : errors)
            Warn(error);
        return parts;
    }

    // Null when the text does not parse, after a warning. Callers go on without it: a group header
    // with a null condition has the same empty key for each record and so never starts a second
    // group.
    std::unique_ptr<TfrxExprNode> CompileExpression(const QString &Text)
    {
        try {
            return TfrxExpression::Parse(Text);
        } catch (const EExpressionError &error) {
            Warn(Text + QStringLiteral(": ") + error.Message());
            return nullptr;
        }
    }

    // The metrics are made here because measuring happens per record, and building them from the
    // font each time would be slow.
    int AddStyle(const TfrxDrawStyle &Style) override
    {
        FStyles.push_back(Style);
        FMetrics.emplace_back(Style.Font);
        return int(FStyles.size()) - 1;
    }

    void CompileHighlights(TViewCode &Code)
    {
        for (const TfrxHighlight &highlight : Code.View->Highlights) {
            THighlightCode code;
            code.Condition = CompileExpression(highlight.Condition);
            if (!code.Condition)
                continue;
            // Starts from the whole view, so a highlight keeps alignment, gaps and whatever else
            // it does not name. The gradient and pattern are dropped along with the old fill
            // colour, since a gradient would be painted in place of the highlight's colour.
            TfrxView look = *Code.View;
            if (highlight.ApplyFont)
                look.Font = highlight.Font;
            if (highlight.ApplyFill && highlight.FillColor != clNone) {
                look.FillColor = highlight.FillColor;
                look.Fill = TfrxFill();
            }
            code.Style = AddStyle(MakeStyle(look));
            code.Visible = highlight.Visible;
            Code.Highlights.push_back(std::move(code));
        }
    }

    // Parses texts and conditions, makes styles and decodes embedded pictures once, so that
    // printing a record only evaluates. The engine passes itself to TfrxObjects::Compile, through
    // which a unit can add styles and warnings of its own.
    TViewCode CompileView(const TfrxView &View)
    {
        TViewCode code;
        code.View = &View;
        code.Style = AddStyle(MakeStyle(View));
        if (View.Type == TfrxViewType::vtMemo && View.AllowExpressions)
            code.Text = CompileText(View.Text);
        code.Grows = View.Type == TfrxViewType::vtMemo &&
                     View.StretchMode == TfrxStretchMode::smActualHeight;
        if (View.Type == TfrxViewType::vtMemo) {
            CompileHighlights(code);
            // One slot of FLastTexts per suppressing memo. Run sizes that list from the final
            // count, so slots may be given out only while compiling.
            if (View.SuppressRepeated)
                code.Repeat = FRepeatSlots++;
        }
        if (View.Type == TfrxViewType::vtBarcode) {
            if (!TfrxBarcode::IsKnownType(View.BarType))
                NotDrawn(QStringLiteral("BarType ") + View.BarType);
            else if (View.Expression.trimmed().isEmpty())
                code.Text = CompileText(View.Text);
        }
        if (View.Type == TfrxViewType::vtZipCode) {
            // The three styles must lie side by side: code.Style is the first, and it is the only
            // index TfrxZipCodeDraw::Items receives. Nothing else may add a style between these
            // calls.
            const auto styles =
                TfrxZipCodeDraw::Styles(View.ZipCode, ToQColor(View.Frame.Color, Qt::black));
            code.Style = AddStyle(styles[0]);
            AddStyle(styles[1]);
            AddStyle(styles[2]);
            if (View.Expression.trimmed().isEmpty())
                code.Text = CompileText(View.Text);
        }
        if ((View.Type == TfrxViewType::vtCheckBox || View.Type == TfrxViewType::vtBarcode ||
             View.Type == TfrxViewType::vtZipCode) &&
            !View.Expression.trimmed().isEmpty()) {
            QString expression = View.Expression.trimmed();
            // The parser wants the bare expression, while a layout may write it in text brackets:
            // [Orders.Paid] becomes Orders.Paid.
            if (expression.startsWith(u'[') && expression.endsWith(u']'))
                expression = expression.mid(1, expression.size() - 2);
            code.Condition = CompileExpression(expression);
        }
        code.Object = TfrxObjects::Compile(View, *this);
        // An embedded picture wins over the file link. The link is compiled as text because it may
        // hold expressions, and is then evaluated for each print by PictureImage.
        if (View.Type == TfrxViewType::vtPicture) {
            QString error;
            const QImage image = View.PictureData.isEmpty()
                                     ? QImage()
                                     : TfrxPictureLoad::FromBytes(View.PictureData, error);
            if (!image.isNull()) {
                FImages.push_back(image);
                code.Image = int(FImages.size()) - 1;
            } else if (!View.FileLink.isEmpty()) {
                code.Link = CompileText(View.FileLink);
            }
        }
        // Looks through whole expression trees, so TotalPages# inside a function call or a sum is
        // found too. A single use makes Prepare run the report twice.
        for (const auto &part : code.Text)
            if (part.Expression)
                TfrxExpression::Walk(*part.Expression, [&](const TfrxExprNode &Node) {
                    FUsesTotalPages =
                        FUsesTotalPages ||
                        (Node.Kind == TfrxExprKind::ekName &&
                         Node.Name.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0);
                });
        return code;
    }

    // Linking follows the bands in layout order. Children are linked after all bands exist,
    // because a band may name a child further down, and aggregates come last, because CountedBand
    // follows the links made by both steps.
    std::unique_ptr<TPageCode> CompilePage(const TfrxPage &Page)
    {
        auto page = std::make_unique<TPageCode>();
        page->Page = &Page;
        TLinking linking;
        for (const TfrxBand &band : Page.Bands) {
            page->Bands.push_back(std::make_unique<TBandCode>());
            TBandCode *code = page->Bands.back().get();
            code->Band = &band;
            for (const TfrxView &view : band.Views)
                code->Views.push_back(CompileView(view));
            if (band.Type == TfrxBandType::btGroupHeader)
                code->Condition = CompileExpression(band.Condition);
            // The outline text is one expression as a whole, not a memo text with bracketed parts.
            // If it does not parse, the part keeps its text without an expression and Evaluate
            // shows that text as written.
            if (!band.OutlineText.trimmed().isEmpty())
                code->Outline.reset(
                    new TfrxTextPart{band.OutlineText, CompileExpression(band.OutlineText)});
            Link(*page, code, linking);
        }
        // What is left here found no data band below it. Such group headers are reached by no link
        // and are not printed.
        for (TBandCode *group : linking.Groups)
            Warn(Hooks::GetVarFormat(QStringLiteral("Report.Error.GroupWithoutData"),
                                     {group->Band->Name}));
        LinkChildren(*page);
        for (const auto &band : page->Bands)
            CompileAggregates(*page, band.get());
        return page;
    }

    // Bands waiting for the data band they belong to while linking a page.
    struct TLinking
    {
        std::vector<TBandCode *> DataBands;
        // Group headers above the next data band.
        std::vector<TBandCode *> Groups;
        TBandCode *Header = nullptr;
        // Group headers still without footer, the innermost last.
        std::vector<TBandCode *> OpenGroups;
    };

    // Walks back to the nearest data band of a lower level. With master A, detail B, sub-detail C
    // and then detail D, the walk for D passes C (3) and B (2) and stops at A (1), so A prints B
    // and D. A detail with no lower band above it is printed on its own, like a master.
    static void LinkDataBand(TPageCode &Page, TBandCode *Code, TLinking &Linking)
    {
        TBandCode *master = nullptr;
        for (auto it = Linking.DataBands.rbegin(); it != Linking.DataBands.rend(); ++it)
            if (DataLevel(*it) < DataLevel(Code)) {
                master = *it;
                break;
            }
        if (master && DataLevel(Code) > 1)
            master->Details.push_back(Code);
        else
            Page.Masters.push_back(Code);
        Linking.DataBands.push_back(Code);
        Code->Groups = std::move(Linking.Groups);
        // A vector that was moved from has no promised content, so it is emptied before it
        // collects the groups of the next data band.
        Linking.Groups.clear();
        for (TBandCode *group : Code->Groups) {
            group->DataBand = Code;
            Linking.OpenGroups.push_back(group);
        }
        if (Linking.Header) {
            Code->Header = Linking.Header;
            Linking.Header->DataBand = Code;
            Linking.Header = nullptr;
        }
    }

    // Title, headers, footers and summary take their places; detail bands join
    // the data band above them of a lower level; a footer belongs to the
    // nearest data band above it that has none yet, a data header and group
    // headers to the data band below them, a group footer to the innermost
    // group still without one.
    static void Link(TPageCode &Page, TBandCode *Code, TLinking &Linking)
    {
        // Bands a page has once: the first of each kind counts.
        static const struct
        {
            TfrxBandType Type;
            TBandCode *TPageCode::*Slot;
        } single[] = {{TfrxBandType::btReportTitle, &TPageCode::Title},
                      {TfrxBandType::btPageHeader, &TPageCode::Header},
                      {TfrxBandType::btPageFooter, &TPageCode::PageFooter},
                      {TfrxBandType::btReportSummary, &TPageCode::Summary},
                      {TfrxBandType::btColumnHeader, &TPageCode::ColumnHeader},
                      {TfrxBandType::btColumnFooter, &TPageCode::ColumnFooter},
                      {TfrxBandType::btOverlay, &TPageCode::Overlay}};
        // A second band of such a kind is dropped here: it takes no slot and joins no other band,
        // so it is not printed.
        for (const auto &entry : single)
            if (entry.Type == Code->Band->Type) {
                if (!(Page.*entry.Slot))
                    Page.*entry.Slot = Code;
                return;
            }
        switch (Code->Band->Type) {
        case TfrxBandType::btMasterData:
        case TfrxBandType::btDetailData:
        case TfrxBandType::btSubdetailData:
            LinkDataBand(Page, Code, Linking);
            break;
        case TfrxBandType::btHeader:
            // The first header above a data band waits for it; another one before that data band
            // is left out.
            if (!Linking.Header)
                Linking.Header = Code;
            break;
        case TfrxBandType::btGroupHeader:
            Linking.Groups.push_back(Code);
            break;
        case TfrxBandType::btGroupFooter:
            // Group headers G1 and G2 above a data band wait in that order, so the first group
            // footer below goes to G2 and the next to G1. A footer with no open group stays
            // unlinked.
            if (!Linking.OpenGroups.empty()) {
                Linking.OpenGroups.back()->Footer = Code;
                Code->DataBand = Linking.OpenGroups.back()->DataBand;
                Linking.OpenGroups.pop_back();
            }
            break;
        case TfrxBandType::btFooter:
            // Searches upwards from the last data band. After a master and its detail, the first
            // footer belongs to the detail and the second to the master.
            for (auto it = Linking.DataBands.rbegin(); it != Linking.DataBands.rend(); ++it)
                if (!(*it)->Footer) {
                    (*it)->Footer = Code;
                    Code->DataBand = *it;
                    break;
                }
            break;
        default:
            break;
        }
    }

    // A band's child is the child band it names; a chain that comes back to
    // itself is cut.
    static void LinkChildren(TPageCode &Page)
    {
        // A child belongs to the first band that names it. For the loop test, take child bands A
        // and B naming each other: A takes B first; then B wants A, the climb from B reaches A,
        // and the link is refused. Without this, printing and CountedBand would circle.
        for (const auto &band : Page.Bands) {
            const QString &name = band->Band->ChildName;
            if (name.isEmpty())
                continue;
            for (const auto &child : Page.Bands)
                if (child->Band->Type == TfrxBandType::btChild && !child->ChildOf &&
                    child.get() != band.get() &&
                    child->Band->Name.compare(name, Qt::CaseInsensitive) == 0) {
                    bool loop = false;
                    for (const TBandCode *up = band.get(); up && !loop; up = up->ChildOf)
                        loop = up == child.get();
                    if (!loop) {
                        band->Child = child.get();
                        child->ChildOf = band.get();
                    }
                    break;
                }
        }
    }

    void LinkSubreports(TPageCode &Page)
    {
        // Runs for one page against all compiled pages. A page is not linked as its own
        // sub-report; two pages that hold each other are linked, and MaxSubreportNesting stops
        // them while printing.
        for (const auto &band : Page.Bands)
            for (TViewCode &view : band->Views)
                if (view.View->Type == TfrxViewType::vtSubreport)
                    for (const auto &page : FPages)
                        if (page->Page->Name.compare(view.View->PageName, Qt::CaseInsensitive) ==
                                0 &&
                            page.get() != &Page)
                            view.Subreport = page.get();
    }

    // The band whose records an aggregate of Owner counts.
    TBandCode *CountedBand(const TPageCode &Page, TBandCode *Owner, const QString &Name) const
    {
        // A name in the aggregate decides alone, and an unknown one gives null, for which
        // CompileAggregates warns. Without a name, a child band stands for the band at the top of
        // its chain; then comes the data band it belongs to, then the band itself. A title or page
        // footer falls to the page's first master band.
        if (!Name.isEmpty()) {
            for (const auto &band : Page.Bands)
                if (IsDataBand(band.get()) &&
                    band->Band->Name.compare(Name, Qt::CaseInsensitive) == 0)
                    return band.get();
            return nullptr;
        }
        while (Owner->ChildOf)
            Owner = Owner->ChildOf;
        if (Owner->DataBand)
            return Owner->DataBand;
        if (IsDataBand(Owner))
            return Owner;
        return Page.Masters.empty() ? nullptr : Page.Masters.front();
    }

    // Registers each aggregate twice: under the data band whose records it counts, and under the
    // band that shows it, which clears it after printing. A running total is left out of the
    // second list and so goes on over groups and pages within a pass.
    void CompileAggregates(const TPageCode &Page, TBandCode *Band)
    {
        for (const TViewCode &view : Band->Views)
            for (const TfrxTextPart &part : view.Text)
                if (part.Expression)
                    TfrxExpression::Walk(*part.Expression, [&](const TfrxExprNode &Node) {
                        if (Node.Kind != TfrxExprKind::ekAggregate)
                            return;
                        const int index = int(FAggregates.size());
                        TAggregate aggregate;
                        aggregate.Node = &Node;
                        aggregate.Flags = Node.Value.toLongLong();
                        FAggregates.push_back(aggregate);
                        FAggregateOf.insert(&Node, index);
                        if (!(aggregate.Flags & afRunningTotal))
                            Band->Resets.push_back(index);
                        if (TBandCode *counted = CountedBand(Page, Band, Node.Field))
                            counted->Counted.push_back(index);
                        else
                            Warn(part.Text + QStringLiteral(": ") + Node.Field);
                    });
    }

    // --- Data

    // Cached by the name as written (each spelling once): lowering the case
    // of every field's data-set name cost more than the lookup.
    TfrxUserDataSet *FindDataSet(const QString &Name) override
    {
        auto it = FDataSetOf.constFind(Name);
        // A name that was not found is cached as null as well, so an unknown data set costs one
        // search and not one per field and record.
        if (it != FDataSetOf.constEnd())
            return *it;
        TfrxUserDataSet *dataSet = FReport.DataSets().Find(Name);
        if (!dataSet)
            dataSet = FReport.EnabledDataSets().Find(Name);
        FDataSetOf.insert(Name, dataSet);
        return dataSet;
    }

    // Numbers and dates are compared as doubles when both sides convert, since as text 10 would
    // come before 9. If either side does not convert, both are compared as text, so MIN and MAX
    // also work on names.
    int CompareValues(const QVariant &A, const QVariant &B)
    {
        double x = 0, y = 0;
        if ((ReportValues::ToNumber(A, x, FFormat) || ReportValues::ToDateTime(A, x)) &&
            (ReportValues::ToNumber(B, y, FFormat) || ReportValues::ToDateTime(B, y)))
            return x < y ? -1 : x > y ? 1 : 0;
        return ReportValues::ToText(A, FFormat).compare(ReportValues::ToText(B, FFormat));
    }

    // Evaluates the arguments against the data sets as they stand, so it must run while the data
    // set is still on the record to be counted. A null value changes neither the sum nor the
    // extremes, and a failing argument gives a warning and leaves them as they were.
    void Accumulate(const TBandCode &Band, bool Visible)
    {
        for (int index : Band.Counted) {
            TAggregate &aggregate = FAggregates.at(size_t(index));
            if (!Visible && !(aggregate.Flags & afCountInvisible))
                continue;
            ++aggregate.Count;
            if (aggregate.Node->Args.empty())
                continue;
            try {
                const QVariant value = TfrxExpression::Evaluate(*aggregate.Node->Args[0], *this);
                if (!value.isValid() || value.isNull())
                    continue;
                // The sum is kept for SUM and AVG only, because Sum warns about a value that is no
                // number, which MIN and MAX may rightly meet in a text field.
                if (aggregate.Node->Name == u"SUM" || aggregate.Node->Name == u"AVG")
                    aggregate.Sum = Sum(aggregate.Sum, value);
                if (!aggregate.Min.isValid() || CompareValues(value, aggregate.Min) < 0)
                    aggregate.Min = value;
                if (!aggregate.Max.isValid() || CompareValues(value, aggregate.Max) > 0)
                    aggregate.Max = value;
            } catch (const Exception &error) {
                Warn(error.Message());
            }
        }
    }

    // Starts from an integer zero, so integers add up exactly and show without decimals. Only when
    // the sum leaves the 64-bit range, as with 9223372036854775807 + 1, does it go on as a double.
    // A value that is neither number nor date is warned about and leaves the total unchanged.
    QVariant Sum(const QVariant &Total, const QVariant &Value)
    {
        const QVariant total = Total.isValid() ? Total : QVariant(qint64(0));
        if (ReportValues::IsInteger(total) && ReportValues::IsInteger(Value)) {
            qint64 result = 0;
            if (!__builtin_add_overflow(total.toLongLong(), Value.toLongLong(), &result))
                return result;
        }
        double x = 0, y = 0;
        if (!ReportValues::ToNumber(Value, y, FFormat) && !ReportValues::ToDateTime(Value, y)) {
            Warn(Hooks::GetVarFormat(QStringLiteral("Report.Error.ExprNotNumber"),
                                     {ReportValues::ToText(Value, FFormat)}));
            return Total;
        }
        if (!ReportValues::ToNumber(total, x, FFormat))
            ReportValues::ToDateTime(total, x);
        return x + y;
    }

    // Clears what this band has just shown. It must come after Render, which reads the totals; a
    // group footer thereby starts the next group from nothing.
    void ResetAggregates(const TBandCode &Band)
    {
        for (int index : Band.Resets) {
            TAggregate &aggregate = FAggregates.at(size_t(index));
            aggregate.Sum = aggregate.Min = aggregate.Max = QVariant();
            aggregate.Count = 0;
        }
    }

    // --- Texts and pictures

    QVariant Value(const TfrxTextPart &Part)
    {
        try {
            return TfrxExpression::Evaluate(*Part.Expression, *this);
        } catch (const Exception &error) {
            Warn(Part.Text + QStringLiteral(": ") + error.Message());
            throw;
        }
    }

    QString Evaluate(const TfrxTextPart &Part)
    {
        // A part without an expression is plain text. One whose evaluation fails shows its source
        // text, so the place of the fault can be seen on the paper.
        if (!Part.Expression)
            return Part.Text;
        try {
            return ReportValues::ToText(Value(Part), FFormat);
        } catch (const Exception &) {
            return Part.Text;
        }
    }

    QString Evaluate(const std::vector<TfrxTextPart> &Parts)
    {
        // A memo of one expression shows its value's text as it is, unjoined.
        if (Parts.size() == 1)
            return Evaluate(Parts.front());
        QString text;
        for (const TfrxTextPart &part : Parts)
            text += Evaluate(part);
        return text;
    }

    // An expression's value in the memo's display format; FValue keeps the
    // value of the memo's last expression for its highlights.
    QString Shown(const TfrxView &View, const TfrxTextPart &Part)
    {
        if (!Part.Expression)
            return Part.Text;
        try {
            const QVariant value = Value(Part);
            // Stored before the zero test, so that a highlight on Value still sees 0 when
            // HideZeros leaves the text empty.
            FValue = value;
            double number = 0;
            if (View.HideZeros && ReportValues::ToNumber(value, number, FFormat) && number == 0)
                return QString();
            // A format written in the text part itself goes before the memo's display format.
            return ReportValues::FormatValue(
                value, Part.HasFormat ? Part.Format : View.DisplayFormat, FFormat);
        } catch (const Exception &error) {
            Warn(Part.Text + QStringLiteral(": ") + error.Message());
            return Part.Text;
        }
    }

    // Three sources in turn: the text as written when expressions are off, the data field when
    // there is no text, else the parts one by one. Parts that a script has set replace the
    // compiled ones. FValue is cleared first, so that highlights do not see the value of the memo
    // printed before.
    QString MemoText(const TViewCode &Code)
    {
        const TfrxView &view = *Code.View;
        FValue = QVariant();
        if (!view.AllowExpressions)
            return view.Text;
        if (view.Text.isEmpty() && !view.DataField.isEmpty()) {
            FValue = FieldValue(view.DataSetName, view.DataField);
            return ReportValues::FormatValue(FValue, view.DisplayFormat, FFormat);
        }
        const std::vector<TfrxTextPart> *scripted = FScript ? FScript->TextParts(&view) : nullptr;
        QString text;
        for (const TfrxTextPart &part : scripted ? *scripted : Code.Text)
            text += Shown(view, part);
        return text;
    }

    // The data of a bar code or zip code: its expression, else its text;
    // false when the expression fails.
    bool CodeData(const TViewCode &Code, QString &Text)
    {
        if (!Code.Condition) {
            Text = Evaluate(Code.Text);
            return true;
        }
        try {
            Text = ReportValues::ToText(TfrxExpression::Evaluate(*Code.Condition, *this), FFormat);
            return true;
        } catch (const Exception &error) {
            Warn(Code.View->Expression + QStringLiteral(": ") + error.Message());
            return false;
        }
    }

    // Each code is made once per preparation.
    int BarcodeImage(const TViewCode &Code)
    {
        const TfrxView &view = *Code.View;
        QString text;
        if (!TfrxBarcode::IsKnownType(view.BarType) || !CodeData(Code, text))
            return -1;
        // The text comes last in the key, so line breaks inside it cannot be mistaken for the
        // separators. Size and position are left out: the image does not depend on them, and two
        // objects with the same code share it.
        const QString key = view.BarType + u'\n' + QString::number(view.ShowText) + u'\n' +
                            QString::number(view.Rotation) + u'\n' + text;
        const auto it = FImageOfBarcode.constFind(key);
        if (it != FImageOfBarcode.constEnd())
            return *it;
        QString error;
        QImage image = TfrxBarcode::Render(view.BarType, text, view.ShowText, error);
        int index = -1;
        if (image.isNull()) {
            Warn(view.Name + QStringLiteral(": ") + error);
        } else {
            // Qt turns an image clockwise for a positive angle because its Y axis points down. The
            // sign is changed so that a rotation of 90 gives a quarter turn counter-clockwise.
            if (view.Rotation != 0)
                image = image.transformed(QTransform().rotate(-view.Rotation));
            FImages.push_back(image);
            index = int(FImages.size()) - 1;
        }
        FImageOfBarcode.insert(key, index);
        return index;
    }

    // A condition that fails shows as not checked, with a warning. The fixed state from the layout
    // counts only when there is no compiled condition.
    bool Checked(const TViewCode &Code)
    {
        if (!Code.Condition)
            return Code.View->Checked;
        try {
            return TfrxExpression::ToBoolean(TfrxExpression::Evaluate(*Code.Condition, *this));
        } catch (const Exception &error) {
            Warn(Code.View->Expression + QStringLiteral(": ") + error.Message());
            return false;
        }
    }

    // The style of the last highlight whose condition holds; -1: the memo is hidden.
    int HighlightStyle(const TViewCode &Code)
    {
        // All conditions are tried and a later one that holds overrules an earlier one: if the
        // first and third of three hold, the third's look is used. A failing condition leaves the
        // choice so far. The conditions may read Value, so MemoText must have run for this memo
        // just before.
        int style = Code.Style;
        for (const THighlightCode &highlight : Code.Highlights)
            try {
                if (TfrxExpression::ToBoolean(
                        TfrxExpression::Evaluate(*highlight.Condition, *this)))
                    style = highlight.Visible ? highlight.Style : -1;
            } catch (const Exception &error) {
                Warn(error.Message());
            }
        return style;
    }

    // Wraps at the memo's inner width and adds the gaps again: a memo 100 wide with GapX 2 wraps
    // at 96, and a text 30 high with GapY 1 needs 32. The width is kept at 1 or more for very
    // narrow memos. The height of 1e6 only means that nothing is cut while measuring.
    double TextHeight(const TViewCode &Code, const QString &Text) const
    {
        const TfrxDrawStyle &style = FStyles.at(size_t(Code.Style));
        const double width = std::max(1.0, Code.View->Bounds.width() - 2 * style.GapX);
        if (TfrxMemoText::IsLaidOut(style))
            return TfrxMemoText::Height(style, width, Text) + 2 * style.GapY;
        const QRectF box = FMetrics.at(size_t(Code.Style))
                               .boundingRect(QRectF(0, 0, width, 1e6), style.TextFlags, Text);
        return box.height() + 2 * style.GapY;
    }

    int PictureImage(const TViewCode &Code)
    {
        const TfrxView &view = *Code.View;
        // A data field comes before the embedded picture, and that before the file link. The
        // result is -1 when there is nothing to show; the item is then made without an image.
        if (!view.DataField.isEmpty())
            return FieldPicture(view);
        if (Code.Image >= 0 || Code.Link.empty())
            return Code.Image;
        return FilePicture(Evaluate(Code.Link).trimmed());
    }

    // A relative name is taken from the layout's folder; each file is read once.
    int FilePicture(const QString &Name)
    {
        if (Name.isEmpty())
            return -1;
        const QString file = TFileUtil::FindPathIgnoreCase(
            TFileUtil::GetFullPath(FFolder, TFileUtil::NativePath(Name)));
        // The cache goes by the resolved path, so different spellings that lead to one file share
        // an image.
        const auto it = FImageOfFile.constFind(file);
        if (it != FImageOfFile.constEnd())
            return *it;
        QString error;
        const int index = AddPicture(TfrxPictureLoad::FromFile(file, error), file, error);
        FImageOfFile.insert(file, index);
        return index;
    }

    // A data field holds a picture's bytes, or the name of its file.
    int FieldPicture(const TfrxView &View)
    {
        const QVariant value = FieldValue(View.DataSetName, View.DataField);
        if (value.typeId() != QMetaType::QByteArray)
            return FilePicture(ReportValues::ToText(value, FFormat).trimmed());
        const QByteArray bytes = value.toByteArray();
        if (bytes.isEmpty())
            return -1;
        // The hash stands in for the bytes, so the cache does not hold a second copy of each
        // picture, and a logo repeated in thousands of records is decoded and stored once.
        const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        const auto it = FImageOfData.constFind(key);
        if (it != FImageOfData.constEnd())
            return *it;
        QString error;
        const int index = AddPicture(TfrxPictureLoad::FromBytes(bytes, error),
                                     View.DataSetName + u'.' + View.DataField, error);
        FImageOfData.insert(key, index);
        return index;
    }

    // Pictures of one preparation share a memory budget; past it they are not drawn.
    int AddPicture(const QImage &Image, const QString &Source, const QString &Error)
    {
        if (Image.isNull()) {
            Warn(Source + QStringLiteral(": ") + Error);
            return -1;
        }
        // The size is added before the test and stays added when the picture is refused, so once
        // the budget is passed later new pictures are refused too, even small ones. Those already
        // in a cache go on being drawn.
        FImageBytes += Image.sizeInBytes();
        if (FImageBytes > MaxImageBytes) {
            Warn(Hooks::GetVarFormat(QStringLiteral("Report.Error.PicturesTooLarge"),
                                     {MaxImageBytes / (1024 * 1024)}));
            return -1;
        }
        FImages.push_back(Image);
        return int(FImages.size()) - 1;
    }

    // --- Bands

    TBandOutput Render(const TBandCode &Band)
    {
        // Inside Place the stamp is the number of the current print, and the band's own event has
        // been fired there already. It stays the same when the band is rendered again after a
        // break, which lets the script tell a repeat from a new print. Bands drawn outside Place
        // have -1 and fire the event here.
        const qint64 stamp = FPlacing == &Band ? FPlaceSerial : -1;
        if (FScript && stamp < 0)
            FScript->Fire(Band.Band, TfrxScriptEvent::seBeforePrint);
        TBandOutput out;
        out.Height = Band.Band->Height;
        const size_t count = Band.Views.size();
        std::vector<QString> texts(count);
        std::vector<double> heights(count);
        std::vector<int> styles(count);
        for (size_t i = 0; i < count; ++i) {
            const TViewCode &code = Band.Views[i];
            // Fired before position, style and text are read, since the script may change them for
            // this print.
            if (FScript)
                FScript->FireView(code.View, TfrxScriptEvent::seBeforePrint, stamp);
            const QRectF &bounds = code.View->Bounds;
            heights[i] = bounds.height();
            styles[i] = FScript ? ScriptStyle(code) : code.Style;
            // In the counting pass only texts that can change the band's height are made. A fixed
            // memo cannot move a page break, so skipping it makes that pass cheaper without
            // changing its page count.
            if (code.View->Type != TfrxViewType::vtMemo || !(FDrawing || code.Grows))
                continue;
            texts[i] = MemoText(code);
            if (FScript)
                FScript->FireAfterData(code.View, texts[i], stamp);
            // Must stay between this memo's MemoText and the next one's, because the conditions
            // read the value it left. The result takes the place of the script's style for this
            // print.
            if (!code.Highlights.empty())
                styles[i] = HighlightStyle(code);
            if (code.Grows && Band.Band->Stretched && !texts[i].isEmpty())
                heights[i] = std::max(heights[i], TextHeight(code, texts[i]));
            // The band reaches down to the lowest memo: one that starts at 5 and grows to 40 makes
            // a band of 20 pixels 45 high.
            out.Height = std::max(out.Height, bounds.top() + heights[i]);
        }
        if (!FDrawing)
            return out;
        out.Items.reserve(count);
        // A second loop, because a memo that fills the band's height needs the final height, known
        // only after all memos are measured.
        for (size_t i = 0; i < count; ++i) {
            const TViewCode &code = Band.Views[i];
            if (styles[i] < 0 || code.View->Type == TfrxViewType::vtSubreport)
                continue;
            if (code.View->Type == TfrxViewType::vtZipCode) {
                QString digits;
                if (CodeData(code, digits))
                    TfrxZipCodeDraw::Items(code.View->ZipCode, code.View->Bounds, digits,
                                           code.Style, out.Items);
                continue;
            }
            if (code.Object) {
                DrawObject(code, out.Items);
                continue;
            }
            // A repeated text is left empty but its frame and fill are still drawn; with
            // HideDuplicates the whole memo is left out. StartPage clears the remembered texts, so
            // the first print on a page shows its text again.
            if (code.Repeat >= 0) {
                QString &last = FLastTexts.at(size_t(code.Repeat));
                const bool repeated = texts[i] == last;
                last = texts[i];
                if (repeated && code.View->HideDuplicates)
                    continue;
                if (repeated)
                    texts[i].clear();
            }
            out.Items.push_back(Item(code, heights[i], out.Height, std::move(texts[i])));
            // Item sets the compiled style; the one chosen above by script or highlight replaces
            // it.
            out.Items.back().Style = styles[i];
        }
        return out;
    }

    void DrawObject(const TViewCode &Code, std::vector<TfrxDrawItem> &Items)
    {
        // Objects that flow over pages are no part of the band's drawing: PlaceFlows prints them
        // once the band has its place.
        if (Code.Object->Flows())
            return;
        const QRectF &bounds = Code.View->Bounds;
        for (TfrxDrawItem &item : Code.Object->Draw(*this, bounds.size())) {
            // A unit draws from its own top left corner; this brings the items into the band's
            // coordinates.
            item.Rect.translate(bounds.topLeft());
            Items.push_back(std::move(item));
        }
    }

    // A view's style as the script left it: -1 when hidden.
    int ScriptStyle(const TViewCode &Code)
    {
        // Gives back the compiled style unless the script changed the object; then it finds or
        // makes the style for the present look. Making one per record instead would add a style
        // for every row of a coloured table.
        const TfrxView &view = *Code.View;
        int index = -1;
        const int state = FScript->ViewState(&view, &index);
        if (state & TfrxScriptRunner::vsHidden)
            return -1;
        if (!(state & TfrxScriptRunner::vsChanged) || index < 0)
            return Code.Style;
        TScriptLook look;
        look.View = &view;
        look.FontColor = view.Font.Color;
        look.FontHeight = view.Font.Height;
        look.Fill = view.FillColor;
        look.Frame = view.Frame.Typ;
        // Packs the four font styles into bits, so that the look compares as a number: styles 0
        // and 2 together give 1 + 4 = 5.
        for (int i = 0; i < 4; ++i)
            look.FontStyle |= view.Font.Style.Contains(TFontStyle(i)) ? 1 << i : 0;
        // The first 16 looks of an object stay in its own short list, where comparing is quicker
        // than hashing. Further ones go to the shared hash, so an object with hundreds of colours
        // does not make the search long.
        constexpr size_t LooksPerObject = 16;
        if (size_t(index) >= FObjectLooks.size())
            FObjectLooks.resize(size_t(index) + 1);
        auto &looks = FObjectLooks[size_t(index)];
        for (const auto &[known, style] : looks)
            if (known == look)
                return style;
        const auto it = FScriptStyles.constFind(look);
        const int style = it != FScriptStyles.constEnd() ? *it : AddStyle(MakeStyle(view));
        if (looks.size() < LooksPerObject)
            looks.emplace_back(look, style);
        else if (it == FScriptStyles.constEnd())
            FScriptStyles.insert(look, style);
        return style;
    }

    TfrxDrawItem Item(const TViewCode &Code, double Height, double BandHeight, QString &&Text)
    {
        const TfrxView &view = *Code.View;
        TfrxDrawItem item;
        item.Style = Code.Style;
        item.Rect = view.Bounds;
        switch (view.Type) {
        case TfrxViewType::vtMemo:
            // The measured height comes first; a memo set to the band's full height then overrides
            // it by moving only its lower edge, so it still starts at its own top.
            item.Rect.setHeight(Height);
            if (view.StretchMode == TfrxStretchMode::smMaxHeight)
                item.Rect.setBottom(BandHeight);
            if (view.AutoWidth)
                FitWidth(Code, Text, item.Rect);
            item.Text = std::move(Text);
            break;
        case TfrxViewType::vtPicture:
            item.Kind = TfrxDrawKind::dkPicture;
            item.Image = PictureImage(Code);
            break;
        case TfrxViewType::vtLine:
            item.Kind = TfrxDrawKind::dkLine;
            // A straight line runs along its longer side.
            if (!view.Diagonal)
                (std::abs(item.Rect.width()) >= std::abs(item.Rect.height())
                     ? item.Rect.setHeight(0)
                     : item.Rect.setWidth(0));
            break;
        case TfrxViewType::vtShape:
        case TfrxViewType::vtGradient:
            item.Kind = TfrxDrawKind::dkShape;
            break;
        case TfrxViewType::vtCheckBox:
            item.Kind = TfrxDrawKind::dkCheckBox;
            item.Text = Checked(Code) ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case TfrxViewType::vtBarcode:
            item.Kind = TfrxDrawKind::dkPicture;
            item.Image = BarcodeImage(Code);
            break;
        // No item is built here for kinds that Render handles before calling Item: sub-reports,
        // zip codes and the objects with a drawing unit.
        case TfrxViewType::vtSubreport:
        case TfrxViewType::vtZipCode:
        case TfrxViewType::vtChart:
        case TfrxViewType::vtCrossTab:
        case TfrxViewType::vtRichText:
            break;
        }
        return item;
    }

    // A memo as wide as its widest line; its aligned edge stays where it is.
    void FitWidth(const TViewCode &Code, const QString &Text, QRectF &Rect) const
    {
        const TfrxDrawStyle &style = FStyles.at(size_t(Code.Style));
        const double width = TfrxMemoText::Width(style, Text) + 2 * style.GapX;
        // The edges are read before the width changes. A memo from 50 to 150 whose text needs 40
        // goes from 110 to 150 when aligned right, from 80 to 120 when centred, and from 50 to 90
        // otherwise.
        const double right = Rect.right(), centre = Rect.center().x();
        Rect.setWidth(width);
        if (Code.View->HAlign == TfrxHAlign::haRight)
            Rect.moveRight(right);
        else if (Code.View->HAlign == TfrxHAlign::haCenter)
            Rect.moveLeft(centre - width / 2);
    }

    // Items of a band at Y (and the current column) on the page; what reaches
    // below Limit is cut there.
    void Emit(TBandOutput &Out, double Y, double Limit, double X)
    {
        // Puts a rendered band on the last page, with Y and X counted from the margins. The items
        // are moved out of Out, so a band can be emitted once only; EmitStrip makes a copy for
        // that reason. One call is one row number, shared by the band's items.
        if (!FDrawing)
            return;
        const TfrxPage &page = *FPage->Page;
        const QPointF origin(page.LeftMargin * PixelsPerMm + X, page.TopMargin * PixelsPerMm + Y);
        const double bottom = page.TopMargin * PixelsPerMm + Limit;
        std::vector<TfrxDrawItem> &items = FResult->LastPage().Items;
        const int row = FRowNo++;
        for (TfrxDrawItem &item : Out.Items) {
            item.Row = row;
            item.Rect.translate(origin);
            // A line may run upwards, with its bottom above its top, so the higher of both ends
            // decides whether anything of it is visible. For the same reason each end is then cut
            // on its own.
            if (std::min(item.Rect.top(), item.Rect.bottom()) >= bottom)
                continue;
            if (item.Rect.bottom() > bottom)
                item.Rect.setBottom(bottom);
            if (item.Rect.top() > bottom)
                item.Rect.setTop(bottom);
            items.push_back(std::move(item));
        }
        // Counts what was rendered, including items cut away below the limit, so a layout that
        // piles up hidden items also ends at the limit.
        FItemCount += qint64(Out.Items.size());
        if (FItemCount > MaxItems)
            throw EReportError(
                Hooks::GetVarFormat(QStringLiteral("Report.Error.TooLarge"), {MaxItems}));
    }

    // A band outside the flow (page header and footer, overlay) at Y.
    void EmitAt(const TBandCode &Band, double Y, double X = 0)
    {
        TBandOutput out = Render(Band);
        Emit(out, Y, FUsable, X);
        ResetAggregates(Band);
    }

    double ColumnX(int Column) const
    {
        const TfrxPage &page = *FPage->Page;
        return page.Columns > 1 ? page.ColumnPositions.at(size_t(Column)) * PixelsPerMm : 0;
    }

    // The order here is the order on the paper: an overlay that lies beneath comes first, then the
    // title on the first page, the page header, the column headers and the reprinted headers. The
    // limits from RunPage must be set before the first call.
    void StartPage(bool First)
    {
        if (FResult->Count() >= FReport.MaxPages)
            throw EReportError(
                Hooks::GetVarFormat(QStringLiteral("Report.Error.PageLimit"), {FReport.MaxPages}));
        const TfrxPage &page = *FPage->Page;
        FResult->AddPage(page.PaperWidth, page.PaperHeight, page.Landscape);
        ++FPageNo;
        FRowNo = 0;
        FCurY = 0;
        // Fired after the page is added and counted, so a script sees the new page number, and
        // before anything is drawn on it.
        if (FScript)
            FScript->Fire(&page, TfrxScriptEvent::seBeforePrint);
        FColumn = 0;
        FOffsetX = 0;
        FHasContent = false;
        std::fill(FLastTexts.begin(), FLastTexts.end(), QString());
        if (FPage->Overlay && FPage->Overlay->Band->Visible && !FPage->Overlay->Band->PrintOnTop)
            EmitAt(*FPage->Overlay, FPage->Overlay->Band->Top);
        if (First && FPage->Title)
            Place(*FPage->Title);
        const TBandCode *header = FPage->Header;
        if (header && header->Band->Visible && (!First || header->Band->PrintOnFirstPage)) {
            TBandOutput out = Render(*header);
            Emit(out, FCurY, FLimit, 0);
            FCurY += out.Height;
            ResetAggregates(*header);
        }
        if (FPage->ColumnHeader && FPage->ColumnHeader->Band->Visible) {
            // Column headers are printed in all columns at once when the page starts, so
            // NextColumnOrPage need not draw them when it moves sideways.
            for (int column = 0; column < page.Columns; ++column)
                EmitAt(*FPage->ColumnHeader, FCurY, ColumnX(column));
            FCurY += FPage->ColumnHeader->Band->Height;
        }
        // Taken before Reprint: the next column starts from here too and prints those headers
        // again for itself.
        FColumnTop = FCurY;
        Reprint();
    }

    // Completes the page before a new one starts. The footers lie below FLimit, in the room
    // RunPage kept free, so they cannot meet the flow. Their aggregates are cleared after drawing,
    // which makes a sum in the page footer a sum per page. An overlay on top comes last to cover
    // the rest.
    void EndPage(bool Last = false)
    {
        const TfrxPage &page = *FPage->Page;
        if (FPage->ColumnFooter && FPage->ColumnFooter->Band->Visible)
            for (int column = 0; column < page.Columns; ++column)
                EmitAt(*FPage->ColumnFooter, FLimit, ColumnX(column));
        const TBandCode *footer = FPage->PageFooter;
        if (footer && footer->Band->Visible && (!Last || footer->Band->PrintOnLastPage)) {
            TBandOutput out = Render(*footer);
            // The page footer stands on the bottom margin: with 1000 pixels usable and a footer of
            // 40 it starts at 960. A footer taller than the page starts at the top.
            Emit(out, std::max(0.0, FUsable - out.Height), FUsable, 0);
            ResetAggregates(*footer);
        }
        if (FPage->Overlay && FPage->Overlay->Band->Visible && FPage->Overlay->Band->PrintOnTop)
            EmitAt(*FPage->Overlay, FPage->Overlay->Band->Top);
        if (FScript)
            FScript->Fire(&page, TfrxScriptEvent::seAfterPrint);
    }

    // Headers of the open data bands and groups that ask for it, at the top
    // of a new page or column.
    void Reprint()
    {
        for (const TBandCode *band : FReprint) {
            TBandOutput out = Render(*band);
            Emit(out, FCurY, FLimit, FOffsetX);
            FCurY += out.Height;
        }
    }

    void NextColumnOrPage()
    {
        // Goes sideways while a column is left and only then ends the page. Either way the
        // reprinted headers are out afterwards, FCurY stands below them, and FHasContent is false.
        if (FColumn + 1 < FPage->Page->Columns) {
            ++FColumn;
            FOffsetX = ColumnX(FColumn);
            FCurY = FColumnTop;
            FHasContent = false;
            Reprint();
            return;
        }
        EndPage();
        StartPage(false);
    }

    void BeginKeep()
    {
        if (FKeep.Depth++ > 0)
            return;
        // Notes where the block starts, in items, rows, headers and outline entries, so that Break
        // can lift out just what came after. Every BeginKeep needs its EndKeep, or later blocks
        // would count as part of this one.
        FKeep.Page = FResult->Count() - 1;
        FKeep.Column = FColumn;
        FKeep.Item = FDrawing ? FResult->LastPage().Items.size() : 0;
        FKeep.Y = FCurY;
        FKeep.Row = FRowNo;
        FKeep.Reprints = FReprint.size();
        FKeep.Movable = FHasContent;
        FKeep.Outline = FResult->Outline().size();
    }

    void EndKeep() { --FKeep.Depth; }

    // A new column or page; output kept together since it began on this one
    // moves along when something stands above it.
    void Break()
    {
        // Moving helps only while the block still lies in the column where it began and something
        // stands above it. A block that has run over a break already, or that starts at the top,
        // is simply continued in the next column.
        const bool move = FKeep.Depth > 0 && FKeep.Movable && FKeep.Page == FResult->Count() - 1 &&
                          FKeep.Column == FColumn;
        if (!move) {
            NextColumnOrPage();
            return;
        }
        std::vector<TfrxDrawItem> moved;
        if (FDrawing) {
            std::vector<TfrxDrawItem> &items = FResult->LastPage().Items;
            moved.assign(std::make_move_iterator(items.begin() + qsizetype(FKeep.Item)),
                         std::make_move_iterator(items.end()));
            items.resize(FKeep.Item);
        }
        const double height = FCurY - FKeep.Y;
        const double oldX = FOffsetX;
        const int rows = FRowNo - FKeep.Row;
        // The row count goes back too, so the old page's footer, drawn by NextColumnOrPage, takes
        // the numbers right after the rows that stay.
        FRowNo = FKeep.Row;
        std::vector<const TBandCode *> reprint = FReprint;
        // Headers opened inside the block travel with it as moved items. If they stayed in the
        // list, the new page would print them once more above the block. The full list returns
        // afterwards for the pages to come.
        FReprint.resize(std::min(FReprint.size(), FKeep.Reprints));
        NextColumnOrPage();
        FReprint = std::move(reprint);
        // The block keeps its inner layout and goes below the headers just printed. If it ran from
        // 700 to 760 and the new page starts at 50, it shifts by -650 and FCurY ends at 110.
        const QPointF shift(FOffsetX - oldX, FCurY - FKeep.Y);
        FKeep.Page = FResult->Count() - 1;
        FKeep.Column = FColumn;
        FKeep.Y = FCurY;
        // The block now stands at the top of its column, where a second move would gain nothing; a
        // further Break lets it run over instead.
        FKeep.Movable = false;
        if (FDrawing) {
            std::vector<TfrxDrawItem> &items = FResult->LastPage().Items;
            FKeep.Item = items.size();
            const int firstRow = moved.empty() ? 0 : moved.front().Row;
            for (TfrxDrawItem &item : moved) {
                item.Rect.translate(shift);
                // Rows are numbered per page, so the moved ones go on after those the new page
                // already has, keeping their distances from each other.
                item.Row = item.Row - firstRow + FRowNo;
                items.push_back(std::move(item));
            }
            std::vector<TfrxOutlineItem> &outline = FResult->Outline();
            for (size_t i = FKeep.Outline; i < outline.size(); ++i) {
                outline[i].Page = FKeep.Page;
                outline[i].Top += shift.y();
            }
        }
        FRowNo += rows;
        FCurY += height;
        FHasContent = true;
    }

    // A data record (Counted) joins its aggregates once its page is known, so
    // that the footer of a page it does not fit on leaves it out.
    void Place(const TBandCode &Band, bool Counted = false)
    {
        // Prints one band in the flow with all that hangs on it: the break if it does not fit, the
        // items, the outline entry, then sub-reports, flowing objects and the child band. Callers
        // find FCurY below all of that.
        const TfrxBand &band = *Band.Band;
        FPlacing = &Band;
        ++FPlaceSerial;
        // Comes before Visible is read, so a script can hide or show the band for this one print.
        if (FScript)
            FScript->Fire(&band, TfrxScriptEvent::seBeforePrint);
        // A hidden band takes no room and does not print its child, but its record is offered to
        // the aggregates that count hidden ones.
        if (!band.Visible) {
            if (Counted)
                Accumulate(Band, false);
            return;
        }
        if (Counted && band.Columns > 1 && PlaceBeside(Band))
            return;
        // Any other band ends a row of records in columns.
        FBeside.Band = nullptr;
        if (band.StartNewPage && FHasContent)
            Break();
        const bool keep = band.KeepChild && Band.Child;
        // Opened before rendering, so that a break caused by the child band takes this band along.
        // The break for StartNewPage above comes earlier, outside the block.
        if (keep)
            BeginKeep();
        TBandOutput out = Render(Band);
        const bool split = band.AllowSplit && FCurY + out.Height > FLimit;
        // Two tries, because the first break may carry a kept block along, and the band may still
        // not fit below it; the second then goes on without moving it. An empty column ends the
        // loop, and the band is cut at the limit. The band is rendered anew each time, as its
        // texts may name the page.
        for (int tries = 0; !split && tries < 2 && FCurY + out.Height > FLimit && FHasContent;
             ++tries) {
            Break();
            out = Render(Band);
        }
        if (Counted)
            Accumulate(Band, true);
        // Where a split band is cut depends on its texts: the counting pass
        // lays them out too, so that both passes break pages alike.
        if (split && !FDrawing) {
            FDrawing = true;
            out = Render(Band);
            FDrawing = false;
        }
        if (split)
            EmitSplit(out);
        else
            Emit(out, FCurY, FLimit, FOffsetX);
        // A split band ends here: it began as far above as it is tall.
        const double top = split ? FCurY - out.Height : FCurY;
        // Only the drawing pass makes entries. Break corrects their page and height when a kept
        // block moves later.
        if (Band.Outline && FDrawing)
            FResult->Outline().push_back({Evaluate(*Band.Outline), FOutlineLevel,
                                          FResult->Count() - 1,
                                          FPage->Page->TopMargin * PixelsPerMm + top});
        if (!split)
            FCurY += out.Height;
        FHasContent = true;
        // Opens a row with this record in its first place; PlaceBeside puts the next one at index
        // 1. A split band opens none, since it ends on another column or page than it began.
        if (Counted && band.Columns > 1 && !split)
            FBeside = {&Band, 1, FResult->Count(), FColumn, top, out.Height};
        if (FScript)
            FScript->Fire(&band, TfrxScriptEvent::seAfterPrint);
        ResetAggregates(Band);
        // These come after the band is out, and in this order, because each step starts from the
        // FCurY the one before left and may change the page.
        PlaceSubreports(Band, top, out.Height);
        PlaceFlows(Band, top);
        if (Band.Child)
            PlaceChild(*Band.Child);
        if (keep)
            EndKeep();
    }

    // A record of a data band in columns beside the one before it in the same
    // row; false when it starts a new row.
    bool PlaceBeside(const TBandCode &Band)
    {
        const TfrxBand &band = *Band.Band;
        // The row goes on only on the same page and column and while it has free places. A record
        // too tall for the room at the row's height also gets false; Place then renders it again
        // as the start of a new row.
        if (FBeside.Band != &Band || FBeside.Page != FResult->Count() ||
            FBeside.Column != FColumn || FBeside.Index >= band.Columns)
            return false;
        TBandOutput out = Render(Band);
        if (FBeside.Top + out.Height > FLimit)
            return false;
        const TfrxPage &page = *FPage->Page;
        // Without a width of its own, each column gets an equal share of the space between the
        // margins. With a width of 240 and a gap of 10, the record at index 1 starts 250 pixels to
        // the right.
        const double width = band.ColumnWidth > 0
                                 ? band.ColumnWidth
                                 : (page.PaperWidth - page.LeftMargin - page.RightMargin) *
                                       PixelsPerMm / band.Columns;
        Accumulate(Band, true);
        Emit(out, FBeside.Top, FLimit, FOffsetX + FBeside.Index * (width + band.ColumnGap));
        FBeside.Height = std::max(FBeside.Height, out.Height);
        // The flow continues below the tallest record of the row, whichever place that one has.
        FCurY = std::max(FCurY, FBeside.Top + FBeside.Height);
        ++FBeside.Index;
        ResetAggregates(Band);
        if (Band.Child)
            PlaceChild(*Band.Child);
        return true;
    }

    // A band taller than the space left: each piece down to the end of the
    // column or page, then the rest on the next ones.
    void EmitSplit(TBandOutput &Out)
    {
        std::vector<TfrxDrawItem> items = std::move(Out.Items);
        // The height of the band already printed, in the band's own coordinates. Example: a band
        // of 900 at FCurY 800 with a limit of 1000 is cut at 200 when no line is in the way; the
        // other 700 go on the next page, and if that starts at 50, FCurY ends at 750.
        double cut = 0;
        // What goes on below a cut may need more room than the band had.
        double bottom = Out.Height;
        while (bottom - cut > FLimit - FCurY) {
            // No room left here: the next column or page, unless no page has any.
            if (FLimit - FCurY < 1) {
                // A fresh page without a pixel to spare means that headers and footers fill it.
                // The rest is then emitted here, cut at the limit, as more pages would not help.
                if (!FHasContent)
                    break;
                NextColumnOrPage();
                continue;
            }
            const double next = TfrxBandSplit::LineCut(items, cut, cut + (FLimit - FCurY), FStyles);
            TBandOutput piece;
            std::vector<TfrxDrawItem> rest;
            TfrxBandSplit::Share(std::move(items), next, FLimit - FColumnTop, FStyles, piece.Items,
                                 rest);
            // Pieces and rest both stay in band coordinates while cutting; only a piece about to
            // be emitted is brought up to start at 0.
            for (TfrxDrawItem &item : piece.Items)
                item.Rect.translate(0, -cut);
            Emit(piece, FCurY, FLimit, FOffsetX);
            items = std::move(rest);
            // The content below the cut may have been pushed down, so the end is measured again;
            // otherwise the last lines could fall outside the final piece.
            for (const TfrxDrawItem &item : items)
                bottom = std::max(bottom, std::max(item.Rect.top(), item.Rect.bottom()));
            cut = next;
            // Counted as a step so that a band needing very many pieces ends at the limit or can
            // be cancelled.
            Step();
            NextColumnOrPage();
        }
        TBandOutput last;
        last.Height = bottom - cut;
        last.Items = std::move(items);
        for (TfrxDrawItem &item : last.Items)
            item.Rect.translate(0, -cut);
        Emit(last, FCurY, FLimit, FOffsetX);
        FCurY += last.Height;
    }

    // One more record or band print: bounded in number, and cancellable.
    void Step() override
    {
        if (++FSteps > MaxSteps)
            throw EReportError(
                Hooks::GetVarFormat(QStringLiteral("Report.Error.TooManySteps"), {MaxSteps}));
        // The progress call may be costly, so it is made at every 256th step only. It throws
        // because the callers of Step have no result to pass a cancel through.
        if (FSteps % 256 == 0 && FReport.OnProgress && !FReport.OnProgress(FResult->Count()))
            throw TCancelled();
    }

    void PlaceChild(const TBandCode &Child)
    {
        if (FNesting >= MaxNesting || !Child.Band->Visible)
            return;
        ++FNesting;
        const TfrxBand &band = *Child.Band;
        // Fills the rest of the page: with a height of 20, FCurY at 900 and a limit of 1000, five
        // rows fit. It stops when a row has led to a new page. A band of height 0 would never fill
        // anything, so it takes the other branch, which prints at least once.
        if (band.ToNRowsMode == TfrxToNRowsMode::rmTillPageEnds && band.Height > 0) {
            const int page = FResult->Count();
            for (int n = 0; n < TfrxLayoutReader::MaxRowCount && page == FResult->Count() &&
                            FCurY + band.Height <= FLimit;
                 ++n) {
                Step();
                Place(Child);
            }
        } else {
            for (int n = 0; n < std::max(1, band.ToNRows); ++n) {
                Step();
                Place(Child);
            }
        }
        --FNesting;
    }

    // A sub-report's page flows from the object's place in its band; the
    // flow below goes on after the taller of the band and the sub-report.
    void PlaceSubreports(const TBandCode &Band, double Top, double Height)
    {
        double bottom = Top + Height;
        const int page = FResult->Count();
        for (const TViewCode &view : Band.Views) {
            if (view.View->Type != TfrxViewType::vtSubreport)
                continue;
            if (!view.Subreport || FSubreports >= MaxSubreportNesting) {
                NotDrawn(QStringLiteral("TfrxSubreport ") + view.View->Name);
                continue;
            }
            ++FSubreports;
            const double oldX = FOffsetX;
            // The first sub-report starts at the object's height in the band. When an earlier one
            // in the same band has gone over to another page, that height means nothing there, and
            // this one goes on from FCurY.
            if (page == FResult->Count())
                FCurY = Top + view.View->Bounds.top();
            FOffsetX += view.View->Bounds.left();
            // Prints only the bands of the other page. FPage stays as it is, so margins, headers
            // and footers are those of the page being printed.
            PrintBody(*view.Subreport);
            FOffsetX = oldX;
            // With a band from 100 to 150, a sub-report ending at 300 leaves the flow at 300, one
            // ending at 120 leaves it at 150. After a page break only the new page's position
            // counts.
            bottom = page == FResult->Count() ? std::max(bottom, FCurY) : FCurY;
            --FSubreports;
        }
        FCurY = bottom;
    }

    // Objects that flow below their band (cross-tabs) start at their place
    // in it and go on over pages, their repeated strips at the top of each
    // new one; the flow below goes on after the lowest of them.
    void PlaceFlows(const TBandCode &Band, double Top)
    {
        const int page = FResult->Count();
        double bottom = FCurY;
        for (const TViewCode &view : Band.Views) {
            if (!view.Object || !view.Object->Flows())
                continue;
            const QRectF &bounds = view.View->Bounds;
            const TfrxPage &paper = *FPage->Page;
            // What is left between the object's left edge and the right margin; a flowing object
            // may divide itself into parts by it, which are printed one below the other.
            const double width =
                (paper.PaperWidth - paper.LeftMargin - paper.RightMargin) * PixelsPerMm - FOffsetX -
                bounds.left();
            if (page == FResult->Count())
                FCurY = Top + bounds.top();
            FOffsetX += bounds.left();
            for (const auto &part : view.Object->Flow(*this, width))
                PlaceStrips(part, bounds.left());
            FOffsetX -= bounds.left();
            bottom = page == FResult->Count() ? std::max(bottom, FCurY) : FCurY;
        }
        FCurY = bottom;
    }

    void PlaceStrips(const std::vector<TfrxObjectStrip> &Strips, double Left)
    {
        std::vector<const TfrxObjectStrip *> repeats;
        // Tells whether anything but repeated strips stands above. It is cleared after a break, so
        // a strip taller than the page is printed below the repeated ones and does not lead to one
        // break after another.
        bool content = FHasContent;
        for (const TfrxObjectStrip &strip : Strips) {
            Step();
            if (FCurY + strip.Height > FLimit && content) {
                NextColumnOrPage();
                // The break has set the offset to the bare column edge, so the object's own indent
                // is added again; PlaceFlows takes it off at the end.
                FOffsetX += Left;
                for (const TfrxObjectStrip *repeat : repeats)
                    EmitStrip(*repeat);
                content = false;
            }
            EmitStrip(strip);
            if (strip.Repeat)
                repeats.push_back(&strip);
            else
                content = FHasContent = true;
        }
    }

    void EmitStrip(const TfrxObjectStrip &Strip)
    {
        // A copy, because Emit moves the items out and a repeated strip is printed on several
        // pages.
        TBandOutput out{Strip.Height, Strip.Items};
        Emit(out, FCurY, FLimit, FOffsetX);
        FCurY += Strip.Height;
    }

    // Moves each detail's data set to its first record as a side effect. That does no harm before
    // printing, because PrintDataBand starts the set again. An unknown data set counts as empty.
    bool DetailsEmpty(const TBandCode &Band)
    {
        for (const TBandCode *detail : Band.Details) {
            const QString &name = detail->Band->DataSetName;
            if (name.isEmpty()) {
                if (detail->Band->RowCount > 0)
                    return false;
                continue;
            }
            TfrxUserDataSet *dataSet = FindDataSet(name);
            if (!dataSet)
                continue;
            dataSet->First();
            if (!dataSet->Eof())
                return false;
        }
        return true;
    }

    QString GroupKey(const TBandCode &Group)
    {
        if (!Group.Condition)
            return QString();
        try {
            return ReportValues::ToText(TfrxExpression::Evaluate(*Group.Condition, *this), FFormat);
        } catch (const Exception &error) {
            Warn(Group.Band->Condition + QStringLiteral(": ") + error.Message());
            return QString();
        }
    }

    // Opens the groups from From inwards. When From equals the number of groups nothing has
    // changed and nothing is done. The break for a new page comes before the keep starts, so that
    // it is not part of the block.
    void OpenGroups(const TBandCode &Band, size_t From)
    {
        for (size_t i = From; i < Band.Groups.size(); ++i) {
            const TBandCode &group = *Band.Groups[i];
            if (group.Band->StartNewPage && FHasContent)
                Break();
            if (group.Band->KeepTogether)
                BeginKeep();
            Place(group);
            // Added after the header is placed, so a break made for the header itself does not
            // print it twice.
            if (group.Band->ReprintOnNewPage && group.Band->Visible)
                FReprint.push_back(&group);
            FOutlineLevel += OutlineParent(group);
        }
        if (From < Band.Groups.size())
            FLine = 0;
    }

    // Footers of the groups from the innermost to From, on the last record of
    // the groups.
    void CloseGroups(const TBandCode &Band, size_t From, TfrxUserDataSet *DataSet)
    {
        if (From >= Band.Groups.size())
            return;
        // The change is noticed on the first record of the next group, so the set steps back for
        // the footers to show fields of the group they close, and forward again afterwards.
        if (DataSet)
            DataSet->Prior();
        for (size_t i = Band.Groups.size(); i-- > From;) {
            const TBandCode &group = *Band.Groups[i];
            // Removed before the footer is placed: if the footer goes to a new page, the header of
            // a finished group is not printed above it. The loop runs from the innermost group
            // outwards, undoing OpenGroups in reverse.
            std::erase(FReprint, &group);
            if (group.Footer)
                Place(*group.Footer);
            FOutlineLevel -= OutlineParent(group);
            if (group.Band->KeepTogether)
                EndKeep();
        }
        if (DataSet)
            DataSet->Next();
    }

    // 1 when what the band holds (a group's records, a record's details)
    // stands under the band's outline entry.
    static int OutlineParent(const TBandCode &Band)
    {
        return Band.Outline && Band.Band->Visible ? 1 : 0;
    }

    bool PrintRecord(const TBandCode &Band)
    {
        // The record is current now and nothing of it is laid out yet, so a script can work from
        // its data before the band is printed.
        if (FScript)
            FScript->Fire(Band.Band, TfrxScriptEvent::seAfterData);
        if (Band.Band->KeepTogether)
            BeginKeep();
        Place(Band, true);
        bool done = true;
        FOutlineLevel += OutlineParent(Band);
        for (const TBandCode *detail : Band.Details)
            if (!(done = PrintDataBand(*detail)))
                break;
        FOutlineLevel -= OutlineParent(Band);
        if (Band.Band->KeepTogether)
            EndKeep();
        return done;
    }

    // Prints all records of a data band with its groups, header and footer, and through
    // PrintRecord the details below each record. False means cancelled and is passed up at once. A
    // data set that cannot be found prints nothing, and a band without a data set name prints
    // RowCount rows.
    bool PrintDataBand(const TBandCode &Band)
    {
        const TfrxBand &band = *Band.Band;
        TfrxUserDataSet *dataSet =
            band.DataSetName.isEmpty() ? nullptr : FindDataSet(band.DataSetName);
        if (!band.DataSetName.isEmpty() && !dataSet)
            return true;
        if (dataSet)
            dataSet->First();
        const size_t reprints = FReprint.size();
        std::vector<QString> keys(Band.Groups.size());
        int line = 0;
        bool any = false;
        for (int row = 0; dataSet ? !dataSet->Eof() : row < band.RowCount; ++row) {
            // A skipped record leaves group keys and line numbers alone, so it opens no group that
            // would then stand empty.
            const bool skip =
                !Band.Details.empty() && !band.PrintIfDetailEmpty && DetailsEmpty(Band);
            if (!skip) {
                // Finds the outermost group whose key is new; that one and all inside it are
                // closed and opened. From A,1 to A,2 it is 1 and only the inner group changes.
                // From A,1 to B,1 it is 0 and both change, though the inner key is equal. The
                // first record gives 0 and opens all.
                size_t changed = any ? keys.size() : 0;
                for (size_t i = 0; i < keys.size(); ++i) {
                    const QString key = GroupKey(*Band.Groups[i]);
                    if (key != keys[i] && changed > i)
                        changed = i;
                    keys[i] = key;
                }
                if (any)
                    CloseGroups(Band, changed, dataSet);
                // Printed with the first record that is not skipped, so a band without records
                // shows no header. It stands above the group headers, which open after it.
                if (!any && Band.Header) {
                    Place(*Band.Header);
                    if (Band.Header->Band->ReprintOnNewPage && Band.Header->Band->Visible)
                        FReprint.push_back(Band.Header);
                }
                OpenGroups(Band, changed);
                if (changed < keys.size())
                    line = 0;
                any = true;
                // The count is kept in a local variable because detail bands use FLine for their
                // own records; it is written back after PrintRecord so that group footers see this
                // band's number.
                FLine = ++line;
                ++FLineThrough;
                if (!PrintRecord(Band))
                    return false;
                FLine = line;
            }
            if (FReport.OnProgress && !FReport.OnProgress(FResult->Count()))
                return false;
            Step();
            if (dataSet)
                dataSet->Next();
        }
        if (any)
            CloseGroups(Band, 0, dataSet);
        // Takes the data header off the list, back to what was there on entry, before the footer
        // is placed; a footer that goes to a new page then does not bring the header with it.
        FReprint.resize(reprints);
        if (any && Band.Footer)
            Place(*Band.Footer);
        return true;
    }

    // The data bands and summary of a design page, from the current place;
    // pages break as the current design page says.
    bool PrintBody(const TPageCode &Page)
    {
        // Shared by RunPage and sub-reports. The summary follows the last record in the flow, and
        // is printed even when no band had a record.
        for (const TBandCode *master : Page.Masters)
            if (!PrintDataBand(*master))
                return false;
        if (Page.Summary)
            Place(*Page.Summary);
        return true;
    }

    bool RunPage(const TPageCode &Page)
    {
        FPage = &Page;
        const TfrxPage &page = *Page.Page;
        // With 1000 pixels between the margins, a page footer of 40 and a column footer of 20,
        // FFooterTop is 960 and the flow ends at FLimit 940. The heights are those of the layout,
        // so the limit is the same on all pages of this design page. The value is at least 1 when
        // the margins use up the paper.
        FUsable =
            std::max(1.0, (page.PaperHeight - page.TopMargin - page.BottomMargin) * PixelsPerMm);
        FFooterTop = FUsable - (Page.PageFooter ? Page.PageFooter->Band->Height : 0);
        FLimit = FFooterTop - (Page.ColumnFooter ? Page.ColumnFooter->Band->Height : 0);
        FReprint.clear();
        StartPage(true);
        if (!PrintBody(Page))
            return false;
        EndPage(true);
        return true;
    }

    // Every data set starts at its first record, so that memos outside data
    // bands (a title showing the firm) see one.
    void OpenDataSets()
    {
        for (TfrxDataSetList *list : {&FReport.DataSets(), &FReport.EnabledDataSets()})
            for (int i = 0; i < list->Count(); ++i)
                if (list == &FReport.EnabledDataSets() ||
                    FReport.EnabledDataSets().IndexOf(list->Items(i)) < 0)
                    list->Items(i)->First();
    }

    // Starts one pass from a clean state, so that the drawing pass repeats the counting pass
    // exactly. Styles, images, their caches and the warnings given are kept, since they stay valid
    // and need not be made twice.
    bool Run(TfrxPreparedReport &Result, int TotalPages, bool Drawing)
    {
        FResult = &Result;
        FDrawing = Drawing;
        FTotalPages = TotalPages;
        FPageNo = 0;
        FLine = 0;
        FLineThrough = 0;
        FItemCount = 0;
        FSteps = 0;
        FKeep = TKeep();
        FOutlineLevel = 0;
        FBeside = TBeside();
        FNotDrawn = FNotDrawnBefore;
        FLastTexts.assign(size_t(FRepeatSlots), QString());
        for (TAggregate &aggregate : FAggregates) {
            aggregate.Sum = aggregate.Min = aggregate.Max = QVariant();
            aggregate.Count = 0;
        }
        OpenDataSets();
        // The script gets the addresses of the current height, page number and page total, and so
        // reads and can change the engine's own values while the pass runs. The callback lets a
        // long script be cancelled; it throws, since a script has no way to return false through
        // the pagination.
        if (FScript)
            FScript->StartPass(*this, {&FCurY, &FPageNo, &FTotalPages}, [this] {
                if (FReport.OnProgress && !FReport.OnProgress(FResult->Count()))
                    throw TCancelled();
            });
        // A sub-report page is left out here: it is printed only where an object on another page
        // calls for it.
        for (const auto &page : FPages)
            if (!page->Page->IsSubreport && !RunPage(*page))
                return false;
        if (FScript)
            FScript->StopPass();
        // Handed over at the end, because scripts and data pictures add to both lists while
        // printing. The order is kept, so the indexes stored in the items fit the result.
        for (const TfrxDrawStyle &style : FStyles)
            Result.AddStyle(style);
        for (const QImage &image : FImages)
            Result.AddImage(image);
        return true;
    }
};

} // namespace

namespace TfrxEngine {

// The engine lives for this call only. False means cancelled, and Result may then hold a part of
// the pages; passing a page, item or step limit throws EReportError instead.
bool Prepare(TfrxReport &Report, const TfrxLayout &Layout, TfrxPreparedReport &Result,
             QStringList &Warnings, TfrxScriptRunner *Script)
{
    return TEngine(Report, Layout, Warnings, Script).Guarded(Result);
}

} // namespace TfrxEngine
