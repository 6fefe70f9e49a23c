#include "platform/report/ReportEngine.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "framework/Class_Debug.h"
#include "platform/report/Expression.h"
#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportValues.h"

#include <QDate>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

using TfrxLayoutReader::PixelsPerMm;

// ---------------------------------------------------------------------------
// Compiled layout

struct TViewCode
{
    const TfrxView *View = nullptr;
    std::vector<TfrxTextPart> Text;
    std::vector<TfrxTextPart> Link;
    int Style = -1;
    // An embedded picture's image.
    int Image = -1;
    bool Grows = false;
};

struct TBandCode
{
    const TfrxBand *Band = nullptr;
    std::vector<TViewCode> Views;
    TBandCode *Footer = nullptr;
    TBandCode *FooterOf = nullptr;
    std::vector<TBandCode *> Details;
    // Aggregates that count this data band's records.
    std::vector<int> Counted;
    // Aggregates this band shows; they start again after it is drawn.
    std::vector<int> Resets;
};

struct TPageCode
{
    const TfrxPage *Page = nullptr;
    std::vector<std::unique_ptr<TBandCode>> Bands;
    TBandCode *Title = nullptr;
    TBandCode *Header = nullptr;
    TBandCode *PageFooter = nullptr;
    TBandCode *Summary = nullptr;
    std::vector<TBandCode *> Masters;
};

struct TAggregate
{
    const TfrxExprNode *Node = nullptr;
    QVariant Sum;
    qint64 Count = 0;
};

struct TBandOutput
{
    double Height = 0;
    std::vector<TfrxDrawItem> Items;
};

QColor ToQColor(TColor Color, const QColor &None)
{
    if (Color == clNone || Color == clDefault)
        return None;
    const TColor rgb = ColorToRGB(Color);
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

QFont MakeFont(const TfrxFont &Font)
{
    QFont font(Font.Name);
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
    static const int horizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                     Qt::AlignJustify};
    static const int vertical[] = {Qt::AlignTop, Qt::AlignBottom, Qt::AlignVCenter};
    return horizontal[int(View.HAlign)] | vertical[int(View.VAlign)] |
           (View.WordWrap ? int(Qt::TextWordWrap) : 0);
}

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
    }
    style.KeepAspectRatio = View.KeepAspectRatio;
    style.Center = View.Center;
    style.Stretched = View.Stretched;
    return style;
}

bool IsDataBand(const TBandCode *Band)
{
    return Band->Band->Type == TfrxBandType::btMasterData ||
           Band->Band->Type == TfrxBandType::btDetailData;
}

// ---------------------------------------------------------------------------
// The engine

class TEngine : public IfrxExpressionContext
{
public:
    TEngine(TfrxReport &Report, const TfrxLayout &Layout, QStringList &Warnings)
        : FReport(Report), FWarnings(Warnings), FFormat(UserFormatSettings()),
          FDate(QDate::currentDate()), FFolder(TFileUtil::GetFolder(Report.FileName()))
    {
        for (const TfrxPage &page : Layout.Pages)
            FPages.push_back(CompilePage(page));
    }

    bool Prepare(TfrxPreparedReport &Result)
    {
        int total = 0;
        if (FUsesTotalPages) {
            TfrxPreparedReport counting;
            if (!Run(counting, 0, false))
                return false;
            total = counting.Count();
        }
        return Run(Result, total, true);
    }

    // --- Expression context

    QVariant FieldValue(const QString &DataSet, const QString &Field) override
    {
        TfrxUserDataSet *dataSet = FindDataSet(DataSet);
        return dataSet ? dataSet->Value(Field) : QVariant();
    }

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
                     {"Date", FDate}};
        for (const auto &name : names)
            if (Name.compare(QLatin1String(name.Name), Qt::CaseInsensitive) == 0) {
                Value = name.Value;
                return true;
            }
        return false;
    }

    bool CallFunction(const QString &Name, const QVariantList &Args, QVariant &Result) override
    {
        const int index = FReport.Functions().IndexOf(Name);
        if (index < 0)
            return false;
        if (FReport.OnUserFunction)
            Result = FReport.OnUserFunction(FReport.Functions().Items(index).Name, Args);
        return true;
    }

    QVariant AggregateValue(const TfrxExprNode &Node) override
    {
        const auto it = FAggregateOf.constFind(&Node);
        if (it == FAggregateOf.constEnd())
            return QVariant();
        const TAggregate &aggregate = FAggregates.at(size_t(*it));
        return Node.Name == u"COUNT" ? QVariant(aggregate.Count) : aggregate.Sum;
    }

    const TFormatSettings &Format() const override { return FFormat; }

private:
    TfrxReport &FReport;
    QStringList &FWarnings;
    const TFormatSettings FFormat;
    const QDate FDate;
    const QString FFolder;
    std::vector<std::unique_ptr<TPageCode>> FPages;
    std::vector<TfrxDrawStyle> FStyles;
    std::vector<QFontMetricsF> FMetrics;
    std::vector<QImage> FImages;
    QHash<QString, int> FImageOfFile;
    std::vector<TAggregate> FAggregates;
    QHash<const TfrxExprNode *, int> FAggregateOf;
    QHash<QString, TfrxUserDataSet *> FDataSetOf;
    QSet<QString> FWarned;
    bool FUsesTotalPages = false;

    // State of one pass.
    TfrxPreparedReport *FResult = nullptr;
    const TPageCode *FPage = nullptr;
    bool FDrawing = true;
    int FPageNo = 0;
    // Band prints emitted on the current page.
    int FRowNo = 0;
    int FTotalPages = 0;
    int FLine = 0;
    double FCurY = 0;
    double FLimit = 0;
    double FUsable = 0;
    bool FHasContent = false;

    // --- Compiling

    void Warn(const QString &Message)
    {
        if (FWarned.contains(Message))
            return;
        FWarned.insert(Message);
        FWarnings << Message;
        TDebug::Log(QStringLiteral("Report: ") + Message);
    }

    std::vector<TfrxTextPart> CompileText(const QString &Text)
    {
        QStringList errors;
        std::vector<TfrxTextPart> parts = ParseMemoText(Text, errors);
        for (const QString &error : errors)
            Warn(error);
        return parts;
    }

    int AddStyle(const TfrxDrawStyle &Style)
    {
        FStyles.push_back(Style);
        FMetrics.emplace_back(Style.Font);
        return int(FStyles.size()) - 1;
    }

    TViewCode CompileView(const TfrxView &View)
    {
        TViewCode code;
        code.View = &View;
        code.Style = AddStyle(MakeStyle(View));
        if (View.Type == TfrxViewType::vtMemo && View.AllowExpressions)
            code.Text = CompileText(View.Text);
        code.Grows = View.Type == TfrxViewType::vtMemo &&
                     View.StretchMode == TfrxStretchMode::smActualHeight;
        if (View.Type == TfrxViewType::vtPicture) {
            const QImage image = QImage::fromData(View.PictureData);
            if (!image.isNull()) {
                FImages.push_back(image);
                code.Image = int(FImages.size()) - 1;
            } else if (!View.FileLink.isEmpty()) {
                code.Link = CompileText(View.FileLink);
            }
        }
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

    std::unique_ptr<TPageCode> CompilePage(const TfrxPage &Page)
    {
        auto page = std::make_unique<TPageCode>();
        page->Page = &Page;
        std::vector<TBandCode *> dataBands;
        for (const TfrxBand &band : Page.Bands) {
            page->Bands.push_back(std::make_unique<TBandCode>());
            TBandCode *code = page->Bands.back().get();
            code->Band = &band;
            for (const TfrxView &view : band.Views)
                code->Views.push_back(CompileView(view));
            Link(*page, code, dataBands);
        }
        for (const auto &band : page->Bands)
            CompileAggregates(*page, band.get());
        return page;
    }

    // Title, headers, footers and summary take their places; detail bands join
    // the master above them; a footer belongs to the nearest data band above
    // it that has none yet.
    static void Link(TPageCode &Page, TBandCode *Code, std::vector<TBandCode *> &DataBands)
    {
        const auto first = [](TBandCode *&Slot, TBandCode *Band) {
            if (!Slot)
                Slot = Band;
        };
        switch (Code->Band->Type) {
        case TfrxBandType::btReportTitle:
            first(Page.Title, Code);
            break;
        case TfrxBandType::btPageHeader:
            first(Page.Header, Code);
            break;
        case TfrxBandType::btPageFooter:
            first(Page.PageFooter, Code);
            break;
        case TfrxBandType::btReportSummary:
            first(Page.Summary, Code);
            break;
        case TfrxBandType::btDetailData:
            if (!Page.Masters.empty()) {
                Page.Masters.back()->Details.push_back(Code);
                DataBands.push_back(Code);
                break;
            }
            [[fallthrough]];
        case TfrxBandType::btMasterData:
            Page.Masters.push_back(Code);
            DataBands.push_back(Code);
            break;
        case TfrxBandType::btFooter:
            for (auto it = DataBands.rbegin(); it != DataBands.rend(); ++it)
                if (!(*it)->Footer) {
                    (*it)->Footer = Code;
                    Code->FooterOf = *it;
                    break;
                }
            break;
        }
    }

    TBandCode *CountedBand(const TPageCode &Page, TBandCode *Owner, const QString &Name) const
    {
        if (!Name.isEmpty()) {
            for (const auto &band : Page.Bands)
                if (IsDataBand(band.get()) &&
                    band->Band->Name.compare(Name, Qt::CaseInsensitive) == 0)
                    return band.get();
            return nullptr;
        }
        if (Owner->FooterOf)
            return Owner->FooterOf;
        if (IsDataBand(Owner))
            return Owner;
        return Page.Masters.empty() ? nullptr : Page.Masters.front();
    }

    void CompileAggregates(const TPageCode &Page, TBandCode *Band)
    {
        for (const TViewCode &view : Band->Views)
            for (const TfrxTextPart &part : view.Text)
                if (part.Expression)
                    TfrxExpression::Walk(*part.Expression, [&](const TfrxExprNode &Node) {
                        if (Node.Kind != TfrxExprKind::ekAggregate)
                            return;
                        const int index = int(FAggregates.size());
                        FAggregates.push_back({&Node, QVariant(), 0});
                        FAggregateOf.insert(&Node, index);
                        Band->Resets.push_back(index);
                        if (TBandCode *counted = CountedBand(Page, Band, Node.Field))
                            counted->Counted.push_back(index);
                        else
                            Warn(part.Text + QStringLiteral(": ") + Node.Field);
                    });
    }

    // --- Data

    TfrxUserDataSet *FindDataSet(const QString &Name)
    {
        const QString key = Name.toLower();
        auto it = FDataSetOf.constFind(key);
        if (it != FDataSetOf.constEnd())
            return *it;
        TfrxUserDataSet *dataSet = FReport.DataSets().Find(Name);
        if (!dataSet)
            dataSet = FReport.EnabledDataSets().Find(Name);
        FDataSetOf.insert(key, dataSet);
        return dataSet;
    }

    void Accumulate(const TBandCode &Band)
    {
        for (int index : Band.Counted) {
            TAggregate &aggregate = FAggregates.at(size_t(index));
            ++aggregate.Count;
            if (aggregate.Node->Args.empty())
                continue;
            try {
                const QVariant value = TfrxExpression::Evaluate(*aggregate.Node->Args[0], *this);
                if (value.isValid() && !value.isNull())
                    aggregate.Sum = Sum(aggregate.Sum, value);
            } catch (const Exception &error) {
                Warn(error.Message());
            }
        }
    }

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

    void ResetAggregates(const TBandCode &Band)
    {
        for (int index : Band.Resets) {
            FAggregates.at(size_t(index)).Sum = QVariant();
            FAggregates.at(size_t(index)).Count = 0;
        }
    }

    // --- Texts and pictures

    QString Evaluate(const TfrxTextPart &Part)
    {
        if (!Part.Expression)
            return Part.Text;
        try {
            return ReportValues::ToText(TfrxExpression::Evaluate(*Part.Expression, *this), FFormat);
        } catch (const Exception &error) {
            Warn(Part.Text + QStringLiteral(": ") + error.Message());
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

    QString MemoText(const TViewCode &Code)
    {
        const TfrxView &view = *Code.View;
        if (!view.AllowExpressions)
            return view.Text;
        if (view.Text.isEmpty() && !view.DataField.isEmpty())
            return ReportValues::ToText(FieldValue(view.DataSetName, view.DataField), FFormat);
        return Evaluate(Code.Text);
    }

    double TextHeight(const TViewCode &Code, const QString &Text) const
    {
        const TfrxDrawStyle &style = FStyles.at(size_t(Code.Style));
        const double width = std::max(1.0, Code.View->Bounds.width() - 2 * style.GapX);
        const QRectF box = FMetrics.at(size_t(Code.Style))
                               .boundingRect(QRectF(0, 0, width, 1e6), style.TextFlags, Text);
        return box.height() + 2 * style.GapY;
    }

    int PictureImage(const TViewCode &Code)
    {
        if (Code.Image >= 0 || Code.Link.empty())
            return Code.Image;
        const QString name = Evaluate(Code.Link).trimmed();
        if (name.isEmpty())
            return -1;
        const QString file = TFileUtil::FindPathIgnoreCase(
            TFileUtil::GetFullPath(FFolder, TFileUtil::NativePath(name)));
        const auto it = FImageOfFile.constFind(file);
        if (it != FImageOfFile.constEnd())
            return *it;
        QImageReader reader(file);
        reader.setAutoTransform(true);
        // Only plain files: a device or pipe named by a layout could block the preparation.
        const QImage image = QFileInfo(file).isFile() ? reader.read() : QImage();
        int index = -1;
        if (image.isNull()) {
            Warn(file + QStringLiteral(": ") + reader.errorString());
        } else {
            FImages.push_back(image);
            index = int(FImages.size()) - 1;
        }
        FImageOfFile.insert(file, index);
        return index;
    }

    // --- Bands

    TBandOutput Render(const TBandCode &Band)
    {
        TBandOutput out;
        out.Height = Band.Band->Height;
        std::vector<QString> texts(Band.Views.size());
        std::vector<double> heights(Band.Views.size());
        for (size_t i = 0; i < Band.Views.size(); ++i) {
            const TViewCode &code = Band.Views[i];
            const QRectF &bounds = code.View->Bounds;
            heights[i] = bounds.height();
            if (code.View->Type == TfrxViewType::vtMemo && (FDrawing || code.Grows))
                texts[i] = MemoText(code);
            if (code.Grows && !texts[i].isEmpty())
                heights[i] = std::max(heights[i], TextHeight(code, texts[i]));
            out.Height = std::max(out.Height, bounds.top() + heights[i]);
        }
        if (!FDrawing)
            return out;
        out.Items.reserve(Band.Views.size());
        for (size_t i = 0; i < Band.Views.size(); ++i)
            out.Items.push_back(Item(Band.Views[i], heights[i], out.Height, std::move(texts[i])));
        return out;
    }

    TfrxDrawItem Item(const TViewCode &Code, double Height, double BandHeight, QString &&Text)
    {
        const TfrxView &view = *Code.View;
        TfrxDrawItem item;
        item.Style = Code.Style;
        item.Rect = view.Bounds;
        switch (view.Type) {
        case TfrxViewType::vtMemo:
            item.Rect.setHeight(Height);
            if (view.StretchMode == TfrxStretchMode::smMaxHeight)
                item.Rect.setBottom(BandHeight);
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
        }
        return item;
    }

    // Items of a band at Y on the page; what reaches below Limit is cut there.
    void Emit(TBandOutput &Out, double Y, double Limit)
    {
        if (!FDrawing)
            return;
        const TfrxPage &page = *FPage->Page;
        const QPointF origin(page.LeftMargin * PixelsPerMm, page.TopMargin * PixelsPerMm + Y);
        const double bottom = page.TopMargin * PixelsPerMm + Limit;
        std::vector<TfrxDrawItem> &items = FResult->LastPage().Items;
        const int row = FRowNo++;
        for (TfrxDrawItem &item : Out.Items) {
            item.Row = row;
            item.Rect.translate(origin);
            if (std::min(item.Rect.top(), item.Rect.bottom()) >= bottom)
                continue;
            if (item.Rect.bottom() > bottom)
                item.Rect.setBottom(bottom);
            if (item.Rect.top() > bottom)
                item.Rect.setTop(bottom);
            items.push_back(std::move(item));
        }
    }

    void StartPage(bool First)
    {
        const TfrxPage &page = *FPage->Page;
        FResult->AddPage(page.PaperWidth, page.PaperHeight, page.Landscape);
        ++FPageNo;
        FRowNo = 0;
        FCurY = 0;
        FHasContent = false;
        if (First && FPage->Title)
            Place(*FPage->Title);
        if (FPage->Header) {
            TBandOutput out = Render(*FPage->Header);
            Emit(out, FCurY, FLimit);
            FCurY += out.Height;
            ResetAggregates(*FPage->Header);
        }
    }

    void EndPage()
    {
        if (!FPage->PageFooter)
            return;
        TBandOutput out = Render(*FPage->PageFooter);
        Emit(out, std::max(0.0, FUsable - out.Height), FUsable);
        ResetAggregates(*FPage->PageFooter);
    }

    // A data record (Counted) joins its aggregates once its page is known, so
    // that the footer of a page it does not fit on leaves it out.
    void Place(const TBandCode &Band, bool Counted = false)
    {
        TBandOutput out = Render(Band);
        if (FCurY + out.Height > FLimit && FHasContent) {
            EndPage();
            StartPage(false);
            out = Render(Band);
        }
        if (Counted)
            Accumulate(Band);
        Emit(out, FCurY, FLimit);
        FCurY += out.Height;
        FHasContent = true;
        ResetAggregates(Band);
    }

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

    bool PrintDataBand(const TBandCode &Band)
    {
        const TfrxBand &band = *Band.Band;
        TfrxUserDataSet *dataSet =
            band.DataSetName.isEmpty() ? nullptr : FindDataSet(band.DataSetName);
        if (!band.DataSetName.isEmpty() && !dataSet)
            return true;
        if (dataSet)
            dataSet->First();
        int line = 0;
        for (int row = 0; dataSet ? !dataSet->Eof() : row < band.RowCount; ++row) {
            const bool skip =
                !Band.Details.empty() && !band.PrintIfDetailEmpty && DetailsEmpty(Band);
            if (!skip) {
                FLine = ++line;
                Place(Band, true);
                for (const TBandCode *detail : Band.Details)
                    if (!PrintDataBand(*detail))
                        return false;
                FLine = line;
            }
            if (FReport.OnProgress && !FReport.OnProgress(FResult->Count()))
                return false;
            if (dataSet)
                dataSet->Next();
        }
        if (line > 0 && Band.Footer)
            Place(*Band.Footer);
        return true;
    }

    bool RunPage(const TPageCode &Page)
    {
        FPage = &Page;
        const TfrxPage &page = *Page.Page;
        FUsable =
            std::max(1.0, (page.PaperHeight - page.TopMargin - page.BottomMargin) * PixelsPerMm);
        FLimit = FUsable - (Page.PageFooter ? Page.PageFooter->Band->Height : 0);
        StartPage(true);
        for (const TBandCode *master : Page.Masters)
            if (!PrintDataBand(*master))
                return false;
        if (Page.Summary)
            Place(*Page.Summary);
        EndPage();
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

    bool Run(TfrxPreparedReport &Result, int TotalPages, bool Drawing)
    {
        FResult = &Result;
        FDrawing = Drawing;
        FTotalPages = TotalPages;
        FPageNo = 0;
        FLine = 0;
        for (TAggregate &aggregate : FAggregates) {
            aggregate.Sum = QVariant();
            aggregate.Count = 0;
        }
        OpenDataSets();
        for (const auto &page : FPages)
            if (!RunPage(*page))
                return false;
        for (const TfrxDrawStyle &style : FStyles)
            Result.AddStyle(style);
        for (const QImage &image : FImages)
            Result.AddImage(image);
        return true;
    }
};

} // namespace

namespace TfrxEngine {

bool Prepare(TfrxReport &Report, const TfrxLayout &Layout, TfrxPreparedReport &Result,
             QStringList &Warnings)
{
    return TEngine(Report, Layout, Warnings).Prepare(Result);
}

} // namespace TfrxEngine
