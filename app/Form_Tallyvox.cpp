/*
 * Works on the loaded archive by row index: it totals durations, searches titles and file paths,
 * and removes rows. A selection comes in as inclusive row ranges numbered like the list itself.
 * Those numbers hold only until rows are deleted, so ranges must be gathered again afterwards.
 */
#include "app/Form_Tallyvox.h"

#include "app/Class_DurationSum.h"
#include "media/Class_Media.h"
#include "media/Class_MediaList.h"

#include <algorithm>

TSelectionTotals SumSelectionTotals(TMediaList &Medias, const TRowRanges &Selected)
{
    TDurationSum All, Sel;
    TSelectionTotals Totals;
    auto Range = Selected.begin();
    for (int Row = 0; Row < Medias.Count(); ++Row) {
        TMedia &Media = *Medias.Items(Row);
        const TDateTime Time = Media.GetLogDuration() * Media.SpotsCount;
        All.Add(Time);
        // Rows and ranges both ascend, so one pass is enough: with ranges 2-3 and 7-7, row 4
        // leaves the first range and the second waits until row 7.
        while (Range != Selected.end() && Range->second < Row)
            ++Range;
        if (Range != Selected.end() && Range->first <= Row) {
            Sel.Add(Time);
            ++Totals.SelCount;
        }
    }
    Totals.AllTime = All.Value();
    Totals.SelTime = Sel.Value();
    Totals.AllCount = Medias.Count();
    return Totals;
}

int FindMediaRow(TMediaList &Medias, const QString &Text, int StartRow)
{
    if (Text.isEmpty())
        return -1;
    const QLocale Locale = UserLocale();
    const QString Lower = Locale.toLower(Text);
    for (int Row = std::max(StartRow, 0); Row < Medias.Count(); ++Row) {
        const TMedia &Media = *Medias.Items(Row);
        if (Locale.toLower(Media.Title()).contains(Lower) ||
            Locale.toLower(Media.FileName()).contains(Lower))
            return Row;
    }
    return -1;
}

int FindNextMediaRow(TMediaList &Medias, const QString &Text, int Selected)
{
    // Starting one past Selected keeps repeated searches moving; a Selected of -1 starts at row 0.
    const int Row = FindMediaRow(Medias, Text, Selected + 1);
    return Row >= 0 ? Row : FindMediaRow(Medias, Text, 0);
}

void DeleteMediaRows(TMediaList &Medias, const TRowRanges &Rows)
{
    std::vector<int> Doomed;
    for (const auto &[First, Last] : Rows)
        for (int Row = First; Row <= Last; ++Row)
            if (Row >= 0 && Row < Medias.Count())
                Doomed.push_back(Row);
    std::sort(Doomed.begin(), Doomed.end());
    Doomed.erase(std::unique(Doomed.begin(), Doomed.end()), Doomed.end());
    // Going from the highest index down leaves the smaller indices still to come unshifted.
    for (auto It = Doomed.rbegin(); It != Doomed.rend(); ++It)
        Medias.Delete(*It);
}
