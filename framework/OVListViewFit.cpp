// Fitting a list view's columns to their widest cells. A loaded year has
// hundreds of thousands of rows with nearly as many distinct texts, and laying
// out each of them takes longer than the user wants to wait: texts are summed
// from kept letter widths (TTextWidths) and only the widest few of each column
// are laid out, as a check of the sums.
#include "core/FormatSettingsCache.h"
#include "framework/OVListView.h"
#include "framework/OVListViewModel.h"
#include "framework/TextWidths.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Texts this close below a column's widest sum are laid out as a check, this many at most.
constexpr int CheckSlack = 2;
constexpr int CheckCount = 8;

// The list's font with a cell's size and style, as the cell is painted.
class TCellFonts
{
public:
    TCellFonts(const QFont &ListFont, bool Trusted) : FListFont(ListFont), FTrusted(Trusted) {}

    TTextWidths &Of(const TOVCellParams &Params)
    {
        if (FLast && FLast->Size == Params.FontSize && FLast->Style == Params.FontStyle)
            return *FLast->Widths;
        for (TEntry &entry : FEntries)
            if (entry.Size == Params.FontSize && entry.Style == Params.FontStyle)
                return *(FLast = &entry)->Widths;
        QFont font = FListFont;
        if (Params.FontSize > 0)
            font.setPointSize(Params.FontSize);
        SetFontStyles(font, Params.FontStyle);
        auto widths = std::make_unique<TTextWidths>(font);
        if (!FTrusted)
            widths->Distrust();
        FEntries.push_back({Params.FontSize, Params.FontStyle, std::move(widths)});
        FLast = nullptr;
        return *FEntries.back().Widths;
    }

private:
    struct TEntry
    {
        int Size;
        TFontStyles Style;
        std::unique_ptr<TTextWidths> Widths;
    };
    QFont FListFont;
    bool FTrusted;
    std::vector<TEntry> FEntries;
    TEntry *FLast = nullptr;
};

// The widest cell of one column so far, with the summed texts that come
// closest to it.
class TColumnFit
{
public:
    int Width = 0;

    void Offer(const QString &Text, TTextWidths &Widths, bool Summed, int Extra, int TextWidth)
    {
        const int width = Extra + TextWidth;
        const bool widest = width > Width;
        if (widest) {
            Width = width;
            std::erase_if(FCandidates, [this](const TCandidate &Candidate) {
                return Candidate.Width() < Width - CheckSlack;
            });
        } else if (width < Width - CheckSlack) {
            return;
        }
        // The widest text so far is always checked, in place of the narrowest kept one.
        const bool full = FCandidates.size() >= std::size_t(CheckCount);
        if (!Summed || (full && !widest))
            return;
        for (const TCandidate &candidate : FCandidates)
            if (candidate.Widths == &Widths && candidate.Text == Text)
                return;
        if (full)
            FCandidates.erase(std::min_element(
                FCandidates.begin(), FCandidates.end(),
                [](const TCandidate &L, const TCandidate &R) { return L.Width() < R.Width(); }));
        FCandidates.push_back({Text, &Widths, Extra, TextWidth});
    }

    // Whether the layout gives every kept text its sum.
    bool Confirmed() const
    {
        return std::all_of(FCandidates.begin(), FCandidates.end(), [](const TCandidate &C) {
            return C.Widths->Exact(C.Text) == C.TextWidth;
        });
    }

private:
    struct TCandidate
    {
        QString Text;
        TTextWidths *Widths;
        int Extra;
        int TextWidth;

        int Width() const { return Extra + TextWidth; }
    };
    std::vector<TCandidate> FCandidates;
};

// A cell's width besides its text: margin, colour box, pictures. The margin
// follows the screen's DPI, which takes a while to ask: it is asked once per fit.
int CellExtent(const TOVCellParams &Params, int Margin, int RowHeight)
{
    int box = Params.BoxWidth;
    if (box == -1)
        box = !Params.Text.isEmpty() && Params.BoxColor != clNone ? std::max(RowHeight, 0) : 0;
    int width = Margin + box;
    for (int i = 0; i < TOVCellParams::ImageSlots; ++i) {
        if (Params.Image[i])
            width += Params.Image[i]->width() + Margin / 2;
        if (Params.ImageList[i] && Params.ImageIndex[i] != -1)
            width += Params.ImageList[i]->Width() + Margin / 2;
    }
    return width;
}

} // namespace

int TOVListView::CellWidth(const TOVCellParams &Params) const
{
    return CellWidth(Params, ControlTextWidth(this, Params.Text));
}

int TOVListView::CellWidth(const TOVCellParams &Params, int TextWidth) const
{
    return TextWidth + CellExtent(Params, CellMargin(), FRowHeight);
}

void TOVListView::AutoSizeColumns()
{
    const int m = CellMargin();
    const int count = FListColumns.Count();
    std::vector<TColumnFit> fits(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c)
        fits[std::size_t(c)].Width = ControlTextWidth(this, FListColumns.Items(c)->Caption) + m;
    std::vector<int> tags(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c)
        tags[std::size_t(c)] = FListColumns.Items(c)->Tag;
    // Row by row, so that each row's item is read once while it is at hand.
    const auto fitRows = [this, count, m, &tags](TCellFonts &Fonts, std::vector<TColumnFit> &Fits,
                                                 const std::vector<bool> &Columns) {
        // Nothing in here lets the user change the locale: its formats are asked once.
        const TUserFormatSettingsHold formats;
        const int rows = RowCount();
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < count; ++c) {
                if (!Columns[std::size_t(c)])
                    continue;
                FCellParams.Clear(this);
                OnCellData(this, row, c, tags[std::size_t(c)], FCellParams);
                TTextWidths &widths = Fonts.Of(FCellParams);
                int textWidth = 0;
                const bool summed =
                    widths.Trusted() && widths.Estimate(FCellParams.Text, textWidth);
                if (!summed)
                    textWidth = widths.Width(FCellParams.Text);
                Fits[std::size_t(c)].Offer(FCellParams.Text, widths, summed,
                                           CellExtent(FCellParams, m, FRowHeight), textWidth);
            }
    };
    if (OnCellData) {
        const std::vector<TColumnFit> captions = fits;
        TCellFonts fonts(font(), true);
        fitRows(fonts, fits, std::vector<bool>(std::size_t(count), true));
        // A sum the layout contradicts means the font shapes beyond letter
        // pairs: those columns are measured text by text.
        std::vector<bool> again(static_cast<std::size_t>(count));
        bool any = false;
        for (int c = 0; c < count; ++c) {
            again[std::size_t(c)] = !fits[std::size_t(c)].Confirmed();
            any = any || again[std::size_t(c)];
            if (again[std::size_t(c)])
                fits[std::size_t(c)] = captions[std::size_t(c)];
        }
        if (any) {
            TCellFonts measured(font(), false);
            fitRows(measured, fits, again);
        }
    }
    FListColumns.BeginUpdate();
    const int underscore = ControlTextWidth(this, QStringLiteral("_"));
    for (int c = 0; c < count; ++c) {
        TListColumn *column = FListColumns.Items(c);
        column->Width = fits[std::size_t(c)].Width + underscore + m;
        column->Changed();
    }
    FListColumns.EndUpdate();
}
