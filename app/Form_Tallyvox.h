#pragma once
// The main window's work on the loaded archive apart from its controls: the
// quick search, the totals of the status panels and the removal of rows.
// The window itself lives in Form_TallyvoxWidgets.
#include "core/FormatSettings.h"

#include <QString>

#include <utility>
#include <vector>

class TMediaList;

// Inclusive row ranges, ascending.
using TRowRanges = std::vector<std::pair<int, int>>;

struct TSelectionTotals
{
    // Log duration times spot count; unknown durations add nothing.
    TDateTime AllTime = 0;
    TDateTime SelTime = 0;
    int AllCount = 0;
    int SelCount = 0;
};

TSelectionTotals SumSelectionTotals(TMediaList &Medias, const TRowRanges &Selected);

// The first row from StartRow on whose title or file path contains Text,
// letter case ignored by the locale's rules; -1 for none or an empty text.
int FindMediaRow(TMediaList &Medias, const QString &Text, int StartRow);
// "Next": the first match after Selected, else the first from the top.
int FindNextMediaRow(TMediaList &Medias, const QString &Text, int Selected);

// Removes the rows of the ranges, from the highest index down.
void DeleteMediaRows(TMediaList &Medias, const TRowRanges &Rows);
