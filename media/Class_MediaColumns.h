#pragma once
// The columns of every list view that shows media items: which columns a kind
// of view gets (a column set, kept as a table of data), what each cell says,
// and how a click on a column header orders the items.
//
// The texts are what the user reads, so the sort of the text columns follows
// what the user sees: time texts such as "3:05" and "12:10" order as numbers
// once their colons are gone, and a title orders equal to a longer title that
// begins with it, the file name deciding between them. That order is not a
// strict weak one: only the list's own merge sort may be used with it.
#include "audio/Audio_PlayStatus.h"
#include "core/Sets.h"
#include "framework/ListColumns.h"

#include <QString>

#include <vector>

class TMedia;
class TOVCellParams;
class TOVListView;

// The ordinals are the column sets' identity: never reorder. The history
// kinds are the last three.
enum class TMediaColumnsType
{
    mctView,
    mctPlay,
    mctEmbedded,
    mctHistory,
    mctHistoryError,
    mctHistoryStat
};

using TMediaColumnsTypes = TSet<TMediaColumnsType, 8>;

// One column of a column set; Width at 96 DPI.
struct TMediaColumnDef
{
    int Tag;
    int Width;
    TAlignment Align;
    bool Visible;
};

// What the comparison of a column looks at in one item, taken once: sorting
// a year of items must not build the same cell texts at every comparison.
struct TMediaSortKey
{
    enum class TKind
    {
        None,
        Value,
        Text
    };
    TKind Kind = TKind::None;
    // The column's value, or its text read as a number when it is one.
    double Number = 0;
    bool TextIsNumber = false;
    QString Text;
    QString Title;
    QString Name;
};

class TMediaColumns
{
public:
    // The columns of a set in creation order, with the visibility the set gives them.
    static std::vector<TMediaColumnDef> ColumnSet(TMediaColumnsType AType);
    // The language key of a column's caption; empty for a tag not in the table.
    static QString CaptionKey(int ATag);
    // The header text: the language text of the key; the advertising-card
    // columns put the card's caption before it.
    static QString ColumnCaption(int ATag);

    // The text of one cell; empty for a tag not in the table.
    static QString GetCaption(int ATag, int ARow, TMedia &AMedia, const TMedia *CurrentMedia,
                              TPlayStatus PlayStatus, bool ShowPlayPos);
    // Ascending order of Left against Right by the column ATag: below 0, 0 or above 0.
    static int Compare(int ATag, TMedia &Left, TMedia &Right);
    // The same order from keys taken beforehand: CompareKeys of two items'
    // keys answers what Compare answers for the items.
    static TMediaSortKey SortKey(int ATag, TMedia &AMedia);
    static int CompareKeys(const TMediaSortKey &Left, const TMediaSortKey &Right);
    static bool IsSortable(int ATag);
    // Starts bringing an item into the processor's cache.
    static void Prefetch(const TMedia *Media);

    // Widget side (Class_MediaColumnsWidgets): builds the view's columns of the
    // set; an embedded list only gets its columns made, its owner lays them out.
    static void Update(TOVListView *ListView, TMediaColumnsType AType);
    // Fills the colours, font style, text and pictures of one cell; nothing
    // without an item or while the settings object is shutting down.
    static void OnCellData(TMedia *Media, int ARow, int ACol, int ATag, TOVCellParams &Params,
                           const TMedia *CurrentMedia, TPlayStatus PlayStatus, bool ShowPlayPos,
                           bool ShowPlayType);
    // The same for row ARow of a list of items (anything with Count() and
    // Items(int)); nothing for a row outside the list.
    template <typename TList>
    static void OnCellData(TList &Media, int ARow, int ACol, int ATag, TOVCellParams &Params,
                           const TMedia *CurrentMedia, TPlayStatus PlayStatus, bool ShowPlayPos,
                           bool ShowPlayType);
};

template <typename TList>
void TMediaColumns::OnCellData(TList &Media, int ARow, int ACol, int ATag, TOVCellParams &Params,
                               const TMedia *CurrentMedia, TPlayStatus PlayStatus,
                               bool ShowPlayPos, bool ShowPlayType)
{
    if (ARow < 0 || ARow >= Media.Count())
        return;
    // Lists ask row after row, column by column, and each item is read for
    // every column: the next row's item is fetched while this row is made.
    if (ACol == 0 && ARow + 1 < Media.Count())
        Prefetch(Media.Items(ARow + 1));
    OnCellData(Media.Items(ARow), ARow, ACol, ATag, Params, CurrentMedia, PlayStatus, ShowPlayPos,
               ShowPlayType);
}
