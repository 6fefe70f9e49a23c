/*
 * Describes the columns of the media lists: which columns a list type offers, what text a cell
 * shows and how rows are sorted by a column. Two tables, each built once on first use, are joined
 * by the column's tag: one holds layout (width, alignment, visibility), the other holds caption
 * key, cell text and sort value. A new column needs a row in both. Sorting either compares two
 * items directly or first makes a key per item and compares the keys. Both ways apply the same
 * steps, so a change to one must be made to the other.
 */
#include "media/Class_MediaColumns.h"

#include "core/File_Functions.h"
#include "core/FormatSettings.h"
#include "core/Hooks.h"
#include "core/Time_Functions.h"
#include "core/Type_Functions.h"
#include "media/Class_Media.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

using enum TMediaColumnsType;
using TA = TAlignment;

constexpr TMediaColumnsTypes AllTypes{mctView,    mctPlay,         mctEmbedded,
                                      mctHistory, mctHistoryError, mctHistoryStat};
// As VisibleIn this means offered but hidden at the start: the column is still part of the set,
// because Types decides that.
constexpr TMediaColumnsTypes NoTypes{};
constexpr TMediaColumnsTypes NotEmbedded{mctView, mctPlay, mctHistory, mctHistoryError,
                                         mctHistoryStat};
constexpr TMediaColumnsTypes HistoryTypes{mctHistory, mctHistoryError, mctHistoryStat};
constexpr TMediaColumnsTypes PlayAndHistory{mctPlay, mctHistory, mctHistoryError,
                                            mctHistoryStat};
constexpr TMediaColumnsTypes StatOnly{mctHistoryStat};
constexpr TMediaColumnsTypes ViewAndPlay{mctView, mctPlay};
constexpr TMediaColumnsTypes ErrorOnly{mctHistoryError};

// One row of the column-set table: the sets that have the column and the sets
// that show it from the start.
struct TColumnRow
{
    // The key into the tag table. A tag without an entry there gets an empty caption, empty cells
    // and no order of its own.
    int Tag;
    int Width;
    TAlignment Align;
    // Read only for sets that Types contains. The number column lists every set here but leaves
    // the embedded one out of Types, so the embedded set has no such column at all.
    TMediaColumnsTypes VisibleIn;
    TMediaColumnsTypes Types = AllTypes;
};

// The rows stand in the order in which ColumnSet hands them out, which is not the order of the
// tags. Moving a row or one of the add calls below moves the column.
const std::vector<TColumnRow> &ColumnRows()
{
    static const std::vector<TColumnRow> rows = [] {
        std::vector<TColumnRow> r = {
            {0, 75, TA::taRightJustify, AllTypes, NotEmbedded},
            {127, 30, TA::taCenter, AllTypes},
            {1, 30, TA::taCenter, AllTypes, PlayAndHistory},
            {3, 30, TA::taCenter, AllTypes},
            {4, 50, TA::taCenter, AllTypes, StatOnly},
            {2, 30, TA::taLeftJustify, AllTypes},
            {101, 200, TA::taLeftJustify, AllTypes},
            {104, 80, TA::taRightJustify, NoTypes},
            {113, 80, TA::taRightJustify, AllTypes},
            {116, 80, TA::taRightJustify, NoTypes},
            {119, 100, TA::taRightJustify, AllTypes, HistoryTypes},
            {124, 100, TA::taRightJustify, NoTypes, StatOnly},
            {125, 100, TA::taRightJustify, AllTypes, StatOnly},
            {126, 100, TA::taRightJustify, AllTypes, StatOnly},
            {102, 120, TA::taRightJustify, AllTypes, ViewAndPlay},
            {103, 120, TA::taRightJustify, AllTypes, ViewAndPlay},
            {117, 120, TA::taRightJustify, AllTypes, HistoryTypes},
            {118, 120, TA::taRightJustify, AllTypes, HistoryTypes},
        };
        // Adds several columns of equal layout in the order given. Types is left at its default,
        // so these columns belong to every set.
        const auto add = [&r](std::initializer_list<int> tags, int width, TAlignment align,
                              TMediaColumnsTypes visible) {
            for (int tag : tags)
                r.push_back({tag, width, align, visible});
        };
        // Adds the tags from "from" to "to", both included, all hidden at the start. Tags listed
        // in rightAligned are set right, the others as "align" says.
        const auto addRange = [&r](int from, int to, int width, TAlignment align,
                                   std::initializer_list<int> rightAligned) {
            for (int tag = from; tag <= to; ++tag) {
                const bool right = std::find(rightAligned.begin(), rightAligned.end(), tag) !=
                                   rightAligned.end();
                r.push_back({tag, width, right ? TA::taRightJustify : align, NoTypes});
            }
        };
        add({105, 106, 120, 121}, 50, TA::taRightJustify, NoTypes);
        add({107, 108, 109}, 100, TA::taLeftJustify, NoTypes);
        // Gives 201 to 212 with only 204, the year, set right. The tags have to match the
        // numbering in AddInfoColumns.
        addRange(201, 212, 50, TA::taLeftJustify, {204});
        add({110, 111, 112}, 50, TA::taLeftJustify, NoTypes);
        add({114}, 150, TA::taLeftJustify, NoTypes);
        add({128}, 50, TA::taRightJustify, NoTypes);
        add({115}, 150, TA::taLeftJustify, ErrorOnly);
        add({122, 123}, 100, TA::taLeftJustify, NoTypes);
        // Here 304 and 306 are the year and the track of the tag, by their places in
        // AddTagColumns.
        addRange(301, 313, 100, TA::taLeftJustify, {304, 306});
        addRange(601, 609, 50, TA::taLeftJustify, {601, 602, 603, 604, 605, 606});
        // The first card column is 403, the customer, although the card tags start with 401, the
        // advertiser.
        add({403, 401, 406, 405, 408}, 100, TA::taLeftJustify, AllTypes);
        add({404}, 100, TA::taLeftJustify, NoTypes);
        add({402}, 100, TA::taLeftJustify, AllTypes);
        add({409, 407}, 100, TA::taRightJustify, NoTypes);
        return r;
    }();
    return rows;
}

// --- the tag table -------------------------------------------------------------------

using TCellText = std::function<QString(TMedia &, int Row)>;
// The value a column sorts by; empty: the column sorts by its text.
using TSortValue = std::function<double(TMedia &)>;

// What is known of one tag. The functions take the item as non-const because some getters they
// call, GetMixDuration among them, are not const.
struct TTagInfo
{
    // Empty in a slot no column uses; Find relies on that to tell gaps from columns.
    QString Key;
    // Row is the zero-based row for display and -1 when the text is fetched for sorting, so only
    // the number column may depend on it.
    TCellText Text;
    TSortValue Value;
    // Set for the commercial card's columns, whose captions get the common card caption in front.
    bool IsCard = false;
};

QString TimeText(TDateTime Time)
{
    return TimeUtil().ToStrShow(Time);
}

QString SecText(double Seconds)
{
    return TimeUtil().SecToStrShow(Seconds, 0);
}

QString DateTimeText(TDateTime Time)
{
    return TimeUtil().ToStrDateTime(Time, 0);
}

// Without a file the item stands for its text file.
QString ShownPath(const TMedia &Media)
{
    return Media.FileName().isEmpty() ? Media.TextFileName : Media.FileName();
}

// True when the samples are loaded or when the fade only notes that a wave form exists.
bool HasLevelCurve(const TMedia &Media)
{
    return !Media.Fade.AudioSamples.IsEmpty() || Media.Fade.HasWaveForm;
}

// Blanks the text for files without MP3 data. Without this the VBR column would show "CBR" for
// them, since the flag is merely false.
QString Mpeg(const TMedia &Media, const QString &Text)
{
    return Media.InfoData.MP3.Exists ? Text : QString();
}

// The highest tag in use. The table has one slot for each number from 0 to this one, so a higher
// tag needs this raised first.
constexpr int MaxTag = 609;

// A vector indexed directly by tag, so that a lookup during painting or sorting costs no search.
// It is filled in the constructor and only read afterwards.
class TTagTable
{
public:
    TTagTable() : FItems(MaxTag + 1)
    {
        AddItemColumns();
        AddFileColumns();
        AddTimeColumns();
        AddInfoColumns();
        AddTagColumns();
        AddCardColumns();
        AddTechnicalColumns();
    }

    // Null for a negative tag, one above MaxTag, or a gap such as 5, whose slot exists but has no
    // key.
    const TTagInfo *Find(int Tag) const
    {
        if (Tag < 0 || Tag > MaxTag || FItems[static_cast<std::size_t>(Tag)].Key.isEmpty())
            return nullptr;
        return &FItems[static_cast<std::size_t>(Tag)];
    }

private:
    std::vector<TTagInfo> FItems;

    // Tag must lie within 0 to MaxTag, as the index is not checked. A second call for a tag
    // replaces the first entry and resets IsCard to false.
    void Add(int Tag, const char *Key, TCellText Text, TSortValue Value = {})
    {
        FItems[static_cast<std::size_t>(Tag)] = {QString::fromLatin1(Key), std::move(Text),
                                                 std::move(Value)};
    }

    void AddItemColumns()
    {
        const auto none = [](TMedia &, int) { return QString(); };
        // A sort passes row -1, which gives "0" for each item, so this column cannot order
        // anything; IsSortable refuses it.
        Add(0, "Column_Number", [](TMedia &, int Row) { return QString::number(Row + 1); });
        // The cell has no text, so the order comes from the ordinal of the play type. Without the
        // sort value all rows would compare equal here.
        Add(1, "Column_File_Type", none,
            [](TMedia &M) { return double(static_cast<int>(M.PlayType)); });
        Add(2, "Column_Tag_Mark", none, [](TMedia &M) { return double(M.TagData.GetStateIndex()); });
        // 0 for an item with a level curve and 1 for one without, so ascending order puts those
        // with a curve first.
        Add(3, "Column_File_Waveform", none, [](TMedia &M) { return HasLevelCurve(M) ? 0.0 : 1.0; });
        Add(4, "Column_SpotsCount", [](TMedia &M, int) { return QString::number(M.SpotsCount); },
            [](TMedia &M) { return double(M.SpotsCount); });
        Add(101, "Column_Title", [](TMedia &M, int) { return M.Title(); });
        Add(110, "Column_File_CdLabel", [](TMedia &M, int) { return M.CDLabel; });
        Add(111, "Column_File_Fade_Name", [](TMedia &M, int) { return M.Fade.GetCaption(); });
        Add(112, "Column_File_Type_Name",
            [](TMedia &M, int) { return GetPlayTypeCaption(M.PlayType); });
        Add(114, "Column_File_List_Title", [](TMedia &M, int) { return M.ListTitle; });
        Add(115, "Column_Error", [](TMedia &M, int) { return M.GetErrorText(); });
        Add(127, "Column_Hour", none);
        // An ID of 0 counts as none and shows blank. With no sort value the column sorts by its
        // text: blanks go first, the others by number.
        Add(128, "Column_DBID", [](TMedia &M, int) {
            return M.BasoranID == 0 ? QString() : QString::number(M.BasoranID);
        });
    }

    void AddFileColumns()
    {
        Add(107, "Column_File_Path", [](TMedia &M, int) { return ShownPath(M); });
        Add(108, "Column_File_Name",
            [](TMedia &M, int) { return TFileUtil::GetFileName(ShownPath(M)); });
        Add(109, "Column_Folder", [](TMedia &M, int) { return TFileUtil::GetFolder(ShownPath(M)); });
        Add(122, "Column_File_Text_Path", [](TMedia &M, int) { return M.TextFileName; });
        Add(123, "Column_File_Text_Name",
            [](TMedia &M, int) { return TFileUtil::GetFileName(M.TextFileName); });
    }

    // All columns here share the helper "time", which builds both the cell text and the sort value
    // from one getter. The plain function pointers work because none of the lambdas passed in
    // captures anything.
    void AddTimeColumns()
    {
        using TTime = TDateTime (*)(TMedia &);
        // With SortByText the sort value stays empty, and the comparison then falls back to the
        // formatted text instead of the exact time.
        const auto time = [this](int Tag, const char *Key, TTime Get,
                                 QString (*Format)(TDateTime), bool SortByText = false) {
            Add(
                Tag, Key, [Get, Format](TMedia &M, int) { return Format(Get(M)); },
                SortByText ? TSortValue() : TSortValue([Get](TMedia &M) { return Get(M); }));
        };
        time(102, "Column_File_StartTime", [](TMedia &M) { return M.FileStartTime; },
             [](TDateTime T) { return TimeUtil().ToStrShow(T, -1); });
        time(103, "Column_File_StopTime", [](TMedia &M) { return M.FileStopTime; },
             [](TDateTime T) { return TimeUtil().ToStrShow(T, -1); });
        time(104, "Column_Duration", [](TMedia &M) { return M.Duration(); }, TimeText);
        time(113, "Column_Duration_Mix", [](TMedia &M) { return M.GetMixDuration(); }, TimeText);
        time(116, "Column_Duration_Delta", [](TMedia &M) { return M.GetDurationDelta(); },
             TimeText);
        time(117, "Column_Log_StartTime", [](TMedia &M) { return M.LogStartTime; }, DateTimeText);
        time(118, "Column_Log_StopTime", [](TMedia &M) { return M.LogStopTime; }, DateTimeText);
        time(119, "Column_Log_Duration", [](TMedia &M) { return M.GetLogDuration(); }, TimeText);
        // The three totals sort by what they show, so two totals with the same text are equal here
        // and the title decides.
        time(124, "Column_Duration_Total", [](TMedia &M) { return M.GetDurationTotal(); },
             TimeText, true);
        time(125, "Column_Duration_Mix_Total", [](TMedia &M) { return M.GetMixDurationTotal(); },
             TimeText, true);
        time(126, "Column_Log_Duration_Total", [](TMedia &M) { return M.GetLogDurationTotal(); },
             TimeText, true);
        // The intro, outro and trim columns carry seconds, not days. SecText fits the Format
        // parameter because TDateTime is a plain double.
        time(105, "Column_File_Intro", [](TMedia &M) { return M.Fade.ExtraMarks.IntroSec(); },
             SecText);
        time(106, "Column_File_Outro", [](TMedia &M) { return M.Fade.ExtraMarks.OutroSec(); },
             SecText);
        time(120, "Column_File_Trimstart",
             [](TMedia &M) { return M.Fade.ExtraMarks.TrimStartSec(); }, SecText);
        time(121, "Column_File_Trimend", [](TMedia &M) { return M.Fade.ExtraMarks.TrimEndSec(); },
             SecText);
    }

    void AddInfoColumns()
    {
        static constexpr struct
        {
            const char *Key;
            QString TMediaInfo::*Field;
        } fields[] = {
            {"Column_File_Song", &TMediaInfo::Song},
            {"Column_File_Artist", &TMediaInfo::Artist},
            {"Column_File_Album", &TMediaInfo::Album},
            {"Column_File_Year", &TMediaInfo::Year},
            {"Column_File_Genre", &TMediaInfo::Genre},
            {"Column_File_Composer", &TMediaInfo::Composer},
            {"Column_File_TextAuthor", &TMediaInfo::TextAuthor},
            {"Column_File_Producer", &TMediaInfo::Producer},
            {"Column_File_Link", &TMediaInfo::Link},
            {"Column_File_Copyright", &TMediaInfo::Copyright},
            {"Column_File_Info", &TMediaInfo::Info},
            {"Column_File_Partition", &TMediaInfo::Partition},
        };
        // Tags are given by position: the song gets 201, the year as fourth entry 204, the
        // partition 212. An entry put in the middle would shift all later tags away from their
        // layout rows, so add at the end.
        int tag = 201;
        for (const auto &f : fields) {
            const auto field = f.Field;
            Add(tag++, f.Key, [field](TMedia &M, int) { return M.Info.*field; });
        }
    }

    void AddTagColumns()
    {
        using enum TTagValueType;
        static constexpr struct
        {
            const char *Key;
            TTagValueType Value;
        } values[] = {
            {"Column_Tag_Title", tvTitle},         {"Column_Tag_Artist", tvArtist},
            {"Column_Tag_Album", tvAlbum},         {"Column_Tag_Year", tvYear},
            {"Column_Tag_Genre", tvGenre},         {"Column_Tag_Track", tvTrack},
            {"Column_Tag_Composer", tvComposer},   {"Column_Tag_Encoder", tvEncoder},
            {"Column_Tag_Language", tvLanguage},   {"Column_Tag_Link", tvLink},
            {"Column_Tag_Producer", tvProducer},   {"Column_Tag_TextAuthor", tvLyricist},
            {"Column_Tag_Copyright", tvCopyright},
        };
        int tag = 301;
        for (const auto &v : values) {
            const TTagValueType value = v.Value;
            Add(tag++, v.Key, [value](TMedia &M, int) { return M.TagData.GetStrValue(value); });
        }
    }

    void AddCardColumns()
    {
        static constexpr struct
        {
            const char *Key;
            TDataID TCardInfo::*Field;
        } cards[] = {
            {"Column_Advertiser", &TCardInfo::AdvertiserID},
            {"Column_Announcer", &TCardInfo::AnnouncerID},
            {"Column_Customer", &TCardInfo::CustomerID},
            {"Column_Grid", &TCardInfo::GridTempletID},
            {"Column_Group", &TCardInfo::GroupID},
            {"Column_Manager", &TCardInfo::ManagerID},
            {"Column_Position", &TCardInfo::PositionID},
            {"Column_Section", &TCardInfo::SectionID},
            {"Column_Tariff", &TCardInfo::TariffID},
        };
        // Numbered by position from 401, the advertiser, to 409, the tariff.
        int tag = 401;
        for (const auto &c : cards) {
            const auto field = c.Field;
            // as_const picks the overload that lends the blank card to an item without one. The
            // other overload would create a card for every song merely shown or sorted.
            Add(tag, c.Key, [field](TMedia &M, int) { return std::as_const(M).CardInfo().*field; });
            // Must follow Add, which overwrites the whole entry, this mark included.
            FItems[static_cast<std::size_t>(tag++)].IsCard = true;
        }
    }

    void AddTechnicalColumns()
    {
        // The three size columns sort by the exact byte count, so files whose rounded megabytes
        // look alike are still put in order.
        const TSortValue size = [](TMedia &M) { return double(M.InfoData.FileSize); };
        Add(
            601, "Column_Info_Size_BYTE",
            [](TMedia &M, int) { return TInt64TypeHelper::ToStringGrouped(M.InfoData.FileSize); },
            size);
        Add(
            602, "Column_Info_Size_KBYTE",
            [](TMedia &M, int) { return TInt64TypeHelper::ToKBString(M.InfoData.FileSize); }, size);
        Add(
            603, "Column_Info_Size_MBYTE",
            [](TMedia &M, int) { return TInt64TypeHelper::ToMBString(M.InfoData.FileSize); }, size);
        Add(604, "Column_Info_CHANNELS",
            [](TMedia &M, int) { return M.InfoData.GetChannelsCaption(); });
        Add(605, "Column_Info_SAMPLERATE", [](TMedia &M, int) { return M.InfoData.GetSampleRate(); });
        Add(606, "Column_Info_BITRATE", [](TMedia &M, int) { return M.InfoData.GetBitRate(); });
        Add(607, "Column_Info_MP3_LAYER", [](TMedia &M, int) {
            return Mpeg(M, M.InfoData.MP3.Version + u' ' + M.InfoData.MP3.Layer);
        });
        Add(608, "Column_Info_MP3_VBR", [](TMedia &M, int) {
            return Mpeg(M, M.InfoData.MP3.VBR ? QStringLiteral("VBR") : QStringLiteral("CBR"));
        });
        Add(609, "Column_Info_MP3_ENCODER",
            [](TMedia &M, int) { return Mpeg(M, M.InfoData.MP3.Encoder); });
    }
};

const TTagTable &TagTable()
{
    static const TTagTable table;
    return table;
}

// The user's locale with its two collators, made again only when the locale
// changes: a column sort compares hundreds of thousands of texts.
struct TLocaleTools
{
    QLocale Locale;
    QString DecimalPoint;
    QCollator IgnoreCase;
    QCollator MatchCase;

    // Kept per thread, so threads do not share a collator. The reference is good until this thread
    // calls again after a change of locale; fetch it anew for each use instead of storing it.
    static const TLocaleTools &Current()
    {
        thread_local std::unique_ptr<TLocaleTools> tools;
        const QLocale locale = UserLocale();
        if (!tools || tools->Locale != locale) {
            tools.reset(new TLocaleTools{locale, locale.decimalPoint(), QCollator(locale),
                                         QCollator(locale)});
            tools->IgnoreCase.setCaseSensitivity(Qt::CaseInsensitive);
            tools->MatchCase.setCaseSensitivity(Qt::CaseSensitive);
        }
        return *tools;
    }
};

// A cell text as a number: the colons gone, "." and "," the user's decimal
// separator, read in the user's locale.
bool ReadNumber(const TLocaleTools &Tools, QString Text, double &Value)
{
    // Dropping the colons lets times compare as numbers: "3:45" becomes 345 and "12:05" becomes
    // 1205, while as text "12:05" would come first.
    Text.remove(u':');
    // With a decimal comma "3.5" turns into "3,5" and reads as 3.5. An empty or otherwise
    // unreadable text makes the function return false.
    Text.replace(u'.', Tools.DecimalPoint).replace(u',', Tools.DecimalPoint);
    bool ok = false;
    Value = Tools.Locale.toDouble(Text, &ok);
    return ok;
}

// Gives -1, 0 or 1: for 2 and 5 it is 0 - 1 = -1. A NaN on either side makes both tests false and
// counts as equal.
int CompareNumbers(double Left, double Right)
{
    return (Left > Right) - (Left < Right);
}

// Over the length of the shorter text, so that a text that begins with the
// other compares equal; an empty text goes first.
int CompareStart(const QCollator &Collator, const QString &Left, const QString &Right)
{
    if (Left.isEmpty() || Right.isEmpty())
        return int(!Left.isEmpty()) - int(!Right.isEmpty());
    const qsizetype n = std::min(Left.size(), Right.size());
    const int result = Collator.compare(QStringView(Left).left(n), QStringView(Right).left(n));
    // Reduces the collator's result, of which only the sign matters, to -1, 0 or 1.
    return (result > 0) - (result < 0);
}

// Numeric only if both texts are numbers: "9" goes before "10", but "10" against "9 lives" is
// compared as text, ignoring case.
int CompareTexts(const QString &Left, const QString &Right)
{
    const TLocaleTools &tools = TLocaleTools::Current();
    double l = 0, r = 0;
    if (ReadNumber(tools, Left, l) && ReadNumber(tools, Right, r))
        return CompareNumbers(l, r);
    return CompareStart(tools.IgnoreCase, Left, Right);
}

// Compares by the column alone, by sort value if there is one, else by text. An unknown tag gives
// 0 and so leaves the order to the tie-breakers in Compare.
int CompareColumn(int ATag, TMedia &Left, TMedia &Right)
{
    const TTagInfo *info = TagTable().Find(ATag);
    if (!info)
        return 0;
    if (info->Value)
        return CompareNumbers(info->Value(Left), info->Value(Right));
    return CompareTexts(info->Text(Left, -1), info->Text(Right, -1));
}

} // namespace

std::vector<TMediaColumnDef> TMediaColumns::ColumnSet(TMediaColumnsType AType)
{
    std::vector<TMediaColumnDef> result;
    for (const TColumnRow &row : ColumnRows())
        if (row.Types.Contains(AType))
            result.push_back({row.Tag, row.Width, row.Align, row.VisibleIn.Contains(AType)});
    return result;
}

QString TMediaColumns::CaptionKey(int ATag)
{
    const TTagInfo *info = TagTable().Find(ATag);
    return info ? info->Key : QString();
}

// The caption is looked up through the hook on each call. If "Column_Card" gives "Card" and the
// customer's key "Customer", tag 403 reads "Card: Customer".
QString TMediaColumns::ColumnCaption(int ATag)
{
    const TTagInfo *info = TagTable().Find(ATag);
    if (!info)
        return {};
    const QString caption = Hooks::GetVar(info->Key);
    return info->IsCard ? Hooks::GetVar(QStringLiteral("Column_Card")) + QStringLiteral(": ") +
                              caption
                        : caption;
}

// The unnamed parameters are not used: the text depends on the tag, the row and the item alone,
// not on what is playing.
QString TMediaColumns::GetCaption(int ATag, int ARow, TMedia &AMedia, const TMedia *, TPlayStatus,
                                  bool)
{
    const TTagInfo *info = TagTable().Find(ATag);
    return info ? info->Text(AMedia, ARow) : QString();
}

// Equal cells are ordered by title and then by file name, both matching case. 0 is left only when
// all three agree.
int TMediaColumns::Compare(int ATag, TMedia &Left, TMedia &Right)
{
    int result = CompareColumn(ATag, Left, Right);
    if (result == 0)
        result = CompareStart(TLocaleTools::Current().MatchCase, Left.Title(), Right.Title());
    if (result == 0) {
        // 108 is the file name column, which falls back to the text file's name. The entry is used
        // without a null check here and in SortKey, so it must stay in the table.
        const TTagInfo *name = TagTable().Find(108);
        result = CompareStart(TLocaleTools::Current().MatchCase, name->Text(Left, -1),
                              name->Text(Right, -1));
    }
    return result;
}

// Does the costly work of Compare once per item: fetching texts and reading them as numbers. The
// key shows the item as it was at this moment, so a later change needs a new key.
TMediaSortKey TMediaColumns::SortKey(int ATag, TMedia &AMedia)
{
    using TKind = TMediaSortKey::TKind;
    TMediaSortKey key;
    if (const TTagInfo *info = TagTable().Find(ATag)) {
        if (info->Value) {
            key.Kind = TKind::Value;
            key.Number = info->Value(AMedia);
        } else {
            key.Kind = TKind::Text;
            key.Text = info->Text(AMedia, -1);
            // When the text is no number, Number holds nothing usable; CompareKeys looks at
            // TextIsNumber before it reads it.
            key.TextIsNumber = ReadNumber(TLocaleTools::Current(), key.Text, key.Number);
        }
    }
    key.Title = AMedia.Title();
    key.Name = TagTable().Find(108)->Text(AMedia, -1);
    return key;
}

// Both keys must come from the same tag, since only the left one's Kind is looked at. The steps
// and their order mirror Compare.
int TMediaColumns::CompareKeys(const TMediaSortKey &Left, const TMediaSortKey &Right)
{
    using TKind = TMediaSortKey::TKind;
    const TLocaleTools &tools = TLocaleTools::Current();
    int result = 0;
    if (Left.Kind == TKind::Value)
        result = CompareNumbers(Left.Number, Right.Number);
    else if (Left.Kind == TKind::Text)
        result = Left.TextIsNumber && Right.TextIsNumber
                     ? CompareNumbers(Left.Number, Right.Number)
                     : CompareStart(tools.IgnoreCase, Left.Text, Right.Text);
    if (result == 0)
        result = CompareStart(tools.MatchCase, Left.Title, Right.Title);
    if (result == 0)
        result = CompareStart(tools.MatchCase, Left.Name, Right.Name);
    return result;
}

// Refuses the row number and the file start and stop times, although the latter two have a sort
// value. The tag table is not asked: an unknown positive tag passes, and its rows then sort by
// title and name.
bool TMediaColumns::IsSortable(int ATag)
{
    return ATag > 0 && ATag != 102 && ATag != 103;
}

// Requests the item's own bytes in steps of 64; texts that its strings keep elsewhere are not
// covered. It is only a hint to the processor and changes no result, so it can be left out where
// the builtin is missing.
void TMediaColumns::Prefetch(const TMedia *Media)
{
    // A year of items lies spread over the heap; what a row shows is read
    // from many parts of its item.
    const char *Bytes = reinterpret_cast<const char *>(Media);
    for (std::size_t Offset = 0; Offset < sizeof(TMedia); Offset += 64)
        __builtin_prefetch(Bytes + Offset);
}
