#pragma once
// A list view on screen (offscreen) with a small column set and an owner that
// holds the rows' data, exchanges it on OnSwap and counts the cells it is asked for.
#include "framework/OVListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <set>
#include <utility>
#include <vector>

struct TListViewOwner
{
    std::vector<int> Data;
    std::vector<std::pair<int, int>> Swaps;
    // Every (row, column) asked for since the last reset.
    std::vector<std::pair<int, int>> Asked;

    void Attach(TOVListView &View)
    {
        View.OnCellData = [this](TOVListView *, int ARow, int ACol, int ATag,
                                 TOVCellParams &Params) {
            Asked.emplace_back(ARow, ACol);
            if (ARow < static_cast<int>(Data.size()))
                Params.Text = QStringLiteral("%1:%2").arg(Data[ARow]).arg(ATag);
        };
        View.OnSwap = [this](TOVListView *, int From, int To) {
            Swaps.emplace_back(From, To);
            std::swap(Data.at(From), Data.at(To));
        };
    }
    void Fill(TOVListView &View, int Rows)
    {
        Data.resize(Rows);
        for (int i = 0; i < Rows; ++i)
            Data[i] = i;
        View.SetRowCount(Rows);
    }
};

// Three columns: tags 10 ("Title"), 20 ("Artist"), 30 ("Length", right-aligned).
inline void CreateThreeColumns(TOVListView &View)
{
    View.CreateColumn(10, 120, TAlignment::taLeftJustify, true, QStringLiteral("Title"));
    View.CreateColumn(20, 100, TAlignment::taLeftJustify, true, QStringLiteral("Artist"));
    View.CreateColumn(30, 60, TAlignment::taRightJustify, true, QStringLiteral("Length"));
    View.UpdateColumns();
}

inline std::set<int> SelectedRows(const TOVListView &View)
{
    std::set<int> rows;
    for (const auto &[from, to] : View.SelectedRanges())
        for (int row = from; row <= to; ++row)
            rows.insert(row);
    return rows;
}

inline void ShowView(TOVListView &View, int Width = 400, int Height = 300)
{
    View.resize(Width, Height);
    View.show();
    (void)QTest::qWaitForWindowExposed(&View);
    QApplication::processEvents();
}
