/*
 * Writes a list of media items as one HTML page, with a title, optional totals by play type and a
 * table for each run of items of one day. SavePage opens the file and turns failures into one
 * message; WritePage sets the order of the parts. TPage composes the rows and passes them to
 * TPageWriter, which escapes, encodes and buffers them before they reach the device. The buffer
 * has to be flushed at the end, and the target file is replaced only when SavePage commits.
 */
#include "app/Class_HTMLExport.h"

#include "app/Class_DurationSum.h"
#include "core/Exception.h"
#include "core/Hooks.h"
#include "core/Time_Functions.h"
#include "core/Type_Functions.h"
#include "media/Class_Media.h"
#include "media/Class_MediaColumns.h"
#include "media/Class_MediaList.h"
#include "media/Class_PlayType.h"

#include <QFileDevice>
#include <QIODevice>
#include <QSaveFile>
#include <QStringEncoder>

#include <array>
#include <cmath>
#include <cstring>

#include <fcntl.h>

namespace {

constexpr char Head[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head><meta "
    "http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"><style>body, td { "
    "font-family: Arial; font-size: 10pt } td { white-space: nowrap; padding: "
    "2px;}</style></head><body>";
constexpr char TitleStart[] =
    "<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td><b>";
constexpr char TitleEnd[] =
    "</b></td></tr><tr><td bgColor=\"#000000\"></td></tr></table>";
constexpr char DayStart[] =
    "<br><br><table border=\"1\" borderColor=\"#C0C0C0\" style=\"border-collapse: collapse\" "
    "width=\"100%\"><tr><td align=\"center\" style=\"font-size: 20px\" width=\"100%\" "
    "bgColor=\"#EFEFEF\">&nbsp;<b>";
constexpr char DayEnd[] = "</b></tr></td></table>";
constexpr char DayTable[] =
    "<br><table border=\"1\" borderColor=\"#C0C0C0\" style=\"border-collapse: collapse\" "
    "width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">";
constexpr char Spacer[] =
    "<tr><td width=\"100%\" colspan=\"6\" height=\"15px\" bgColor=\"#FFFFFF\"></td></tr>";
constexpr char StatTable[] =
    "<br><table border=\"1\" borderColor=\"#C0C0C0\" style=\"border-collapse: collapse\" "
    "cellspacing=\"0\" cellpadding=\"0\">";
constexpr char Foot[] =
    "<br><table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td "
    "bgColor=\"#000000\"></td></tr><tr><td><b>Tallyvox</b></td></tr></table></body></html>";
constexpr char CRLF[] = "\r\n";

// The play types the statistics table covers, in its order.
constexpr int StatTypeCount = static_cast<int>(TPlayType::ptJingle) + 1;

QString PlayTypeHTML(TPlayType PlayType, bool Light)
{
    return TColorTypeHelper::ToHTML(GetPlayTypeColor(PlayType, Light)).toLower();
}

QByteArray ColumnAttributes(const THTMLExportColumn &Column)
{
    // The text starts with a space because it is put straight after "<td"; left alignment needs no
    // attribute, being the default of a cell.
    QByteArray Text = " width=\"" + QByteArray::number(Column.Width) + "px\"";
    if (Column.Align == TAlignment::taRightJustify)
        Text += " align=\"right\"";
    else if (Column.Align == TAlignment::taCenter)
        Text += " align=\"center\"";
    return Text;
}

// Whether Text needs any entity: most cell texts do not, and skip the copy.
bool NeedsEscape(const QString &Text)
{
    for (QChar C : Text)
        if (C == u'&' || C == u'<' || C == u'>' || C == u'"')
            return true;
    return false;
}

QByteArray EscapedUtf8(const QString &Text)
{
    return NeedsEscape(Text) ? TTallyvoxHTMLExport::Escape(Text).toUtf8() : Text.toUtf8();
}

struct TStatRow
{
    int Count = 0;
    TDurationSum LogDuration;
    TDurationSum Duration;
};

using TStatistics = std::array<TStatRow, StatTypeCount>;

TStatistics CountStatistics(TMediaList &Medias)
{
    TStatistics Stat;
    for (int I = 0; I < Medias.Count(); ++I) {
        const TMedia &Media = *Medias.Items(I);
        const int Type = static_cast<int>(Media.PlayType);
        // The table has no row for later play types, and their value would index past the end of
        // the array.
        if (Type >= StatTypeCount)
            continue;
        TStatRow &Row = Stat[Type];
        // An item is counted even when its duration is unknown, whereas the sums leave it out:
        // durations of three minutes, unknown and two minutes give a count of 3 and a total of
        // five minutes.
        ++Row.Count;
        Row.Duration.Add(Media.Duration());
        // The logged duration runs from the item's start in the log to its file's stop time,
        // independent of Duration().
        Row.LogDuration.Add(Media.FileStopTime - Media.LogStartTime);
    }
    return Stat;
}

QByteArray StatLine(const QString &Color, const std::array<QString, 4> &Cells)
{
    QByteArray Line = "<tr bgColor=\"" + Color.toUtf8() + "\">";
    Line += "<td width=\"150px\" align=\"center\" >" + EscapedUtf8(Cells[0]) + "</td>";
    for (int I = 1; I < 4; ++I)
        Line += "<td width=\"100px\" align=\"right\" >" + EscapedUtf8(Cells[I]) + "</td>";
    return Line + "</tr>";
}

bool SameDay(TDateTime Left, TDateTime Right)
{
    // The whole part of a TDateTime is the day and the fraction the time: 45000.25 and 45000.99
    // share a day, 45001.0 is the next.
    return std::floor(Left) == std::floor(Right);
}

// What the four characters with a meaning in HTML are written as; none for
// every other character.
constexpr std::array<const char *, 128> Entities = [] {
    // Value-initialised, so characters without an entity hold a null pointer. The entries have to
    // match the switch in Escape, since a page takes text through both ways.
    std::array<const char *, 128> Table{};
    Table['&'] = "&amp;";
    Table['<'] = "&lt;";
    Table['>'] = "&gt;";
    Table['"'] = "&quot;";
    return Table;
}();

const char *EntityOf(char16_t Char)
{
    // The bound check comes first: the table covers ASCII, and letters beyond it have no entity.
    return Char < Entities.size() ? Entities[Char] : nullptr;
}

char *CopyEntity(char *Out, const char *Entity)
{
    // Copies without the closing zero and without a bound check; the caller has already reserved
    // room for the longest entity.
    while (*Entity)
        *Out++ = *Entity++;
    return Out;
}

// Gathers the page in a buffer of bounded size: a year of items never
// sits in memory at once. A year's page has millions of cells, so the
// buffer is filled through a pointer, and a text is escaped and encoded
// in the same pass over its letters.
class TPageWriter
{
public:
    explicit TPageWriter(QIODevice &Out) : FOut(Out), FBuffer(ChunkSize, Qt::Uninitialized)
    {
        FPos = FBuffer.data();
    }

    void Add(QByteArrayView Text)
    {
        // Room may flush or enlarge the buffer, so the write position has to come from its result
        // and not from an earlier FPos.
        char *Out = Room(Text.size());
        std::memcpy(Out, Text.data(), size_t(Text.size()));
        FPos = Out + Text.size();
    }
    // Text as UTF-8 with its entities.
    void AddText(QStringView Text)
    {
        // Reserves for the worst case, while FPos moves on by the bytes really written. The three
        // letters of a<é reserve 18 bytes and use 7: one for a, four for the entity and two for é.
        char *Out = Room(Text.size() * MaxBytesPerUnit);
        const char16_t *Char = Text.utf16();
        const char16_t *const End = Char + Text.size();
        // ASCII letters are the same single byte in UTF-8, so they skip the encoder; the first
        // letter beyond ASCII hands the rest to AddWide.
        for (; Char != End && *Char < 0x80; ++Char) {
            if (const char *Entity = EntityOf(*Char))
                Out = CopyEntity(Out, Entity);
            else
                *Out++ = char(*Char);
        }
        FPos = Char == End ? Out : AddWide(Out, QStringView(Char, End));
    }
    void EndLine() { Add(CRLF); }
    void Line(QByteArrayView Text)
    {
        Add(Text);
        EndLine();
    }
    void Flush()
    {
        const qsizetype Size = FPos - FBuffer.constData();
        // A short write counts as a failure and is thrown with the device's own message, which
        // SavePage wraps with the file name.
        if (Size > 0 && FOut.write(FBuffer.constData(), Size) != Size)
            throw Exception(FOut.errorString());
        FPos = FBuffer.data();
        FWritten += Size;
        // With chunks of 256 KiB this comes round after roughly 64 flushes.
        if (FWritten - FWrittenOut >= WriteOutSize)
            StartWriteOut();
    }

private:
    static constexpr qsizetype ChunkSize = 256 * 1024;
    // "&quot;" is the longest a UTF-16 unit becomes; UTF-8 takes at most three bytes.
    static constexpr qsizetype MaxBytesPerUnit = 6;
    QIODevice &FOut;
    QByteArray FBuffer;
    // Points into FBuffer, so whatever resizes the buffer has to set it anew.
    char *FPos = nullptr;
    // Stateless: a lone surrogate at the end of one text becomes the
    // replacement character, as in any other UTF-8 text, instead of waiting
    // for the next text's letters.
    QStringEncoder FEncoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};

    static constexpr qint64 WriteOutSize = 16 * 1024 * 1024;
    qint64 FWritten = 0;
    // The bytes up to here were already covered by a write-out; the next one starts at this
    // offset.
    qint64 FWrittenOut = 0;

    // The disk gets the page's bytes while the rest is still being made, so
    // that the wait for all of them at the end is short.
    void StartWriteOut()
    {
        auto *File = qobject_cast<QFileDevice *>(&FOut);
        // The file object may hold bytes of its own, which the kernel cannot write out before it
        // has them. On a failed flush FWrittenOut stays put, so the next attempt covers this range
        // too. A device that is no file is left alone.
        if (!File || !File->flush())
            return;
        // This starts the writing without waiting for it. The offsets count from the page's first
        // byte, which therefore has to be the start of the file. The result is not looked at, as a
        // refusal costs just the head start.
        if (const int Handle = File->handle(); Handle != -1)
            ::sync_file_range(Handle, FWrittenOut, FWritten - FWrittenOut, SYNC_FILE_RANGE_WRITE);
        FWrittenOut = FWritten;
    }

    char *Room(qsizetype Size)
    {
        // Flushing first leaves the buffer empty, so enlarging it has no content to preserve. A
        // text of 50000 units asks for 300000 bytes, more than the 262144 of a chunk, and the
        // buffer then keeps the larger size.
        if (FBuffer.constData() + FBuffer.size() - FPos < Size) {
            Flush();
            if (FBuffer.size() < Size) {
                FBuffer.resize(Size);
                // Resizing may move the memory, which would leave FPos pointing at the old place.
                FPos = FBuffer.data();
            }
        }
        return FPos;
    }

    // The rest of a text from its first letter beyond ASCII: runs between
    // entities go through the encoder. Out has room for the whole rest.
    char *AddWide(char *Out, QStringView Text)
    {
        qsizetype RunStart = 0;
        for (qsizetype I = 0; I < Text.size(); ++I) {
            const char *Entity = EntityOf(Text[I].unicode());
            if (!Entity)
                continue;
            // Runs end only at the four ASCII characters with an entity, so a surrogate pair is
            // not torn apart. In é&b the run é is encoded, the entity copied, and b follows as the
            // last run after the loop.
            Out = FEncoder.appendToBuffer(Out, Text.sliced(RunStart, I - RunStart));
            Out = CopyEntity(Out, Entity);
            RunStart = I + 1;
        }
        return FEncoder.appendToBuffer(Out, Text.sliced(RunStart));
    }
};

class TPage
{
public:
    TPage(TPageWriter &Writer, TMediaList &Medias, const THTMLExportColumns &Columns,
          const THTMLExportOptions &Options)
        : W(Writer), FMedias(Medias), FColumns(Columns), FOptions(Options)
    {
        // Every cell of a column and play type opens the same way.
        for (int Type = 0; Type < PlayTypeCount; ++Type) {
            const QByteArray Color =
                PlayTypeHTML(static_cast<TPlayType>(Type), true).toUtf8();
            // What stands before each cell's text, the end of the cell before
            // it included, and after the last one: one copy per cell.
            QByteArray Before = "<tr>\r\n";
            for (const THTMLExportColumn &Column : Columns) {
                // With two columns a row is the first start, text, the second start, text and
                // FRowEnd: the first start opens the row, the second closes the cell before it.
                // The starts are built once per play type because the background colour depends on
                // it.
                FCellStart[Type].push_back(Before + "<td" + ColumnAttributes(Column) +
                                           " bgColor=\"" + Color + "\">");
                Before = CellEnd;
            }
            FRowEnd = Before + "</tr>\r\n";
        }
    }

    void WriteStatistics(const TStatistics &Stat)
    {
        W.Line(StatTable);
        W.Line(StatLine(QStringLiteral("#ffffff"),
                        {Hooks::GetVar(QStringLiteral("Column_Type")),
                         Hooks::GetVar(QStringLiteral("Column_FilesCount")),
                         Hooks::GetVar(QStringLiteral("Column_Log_Duration")),
                         Hooks::GetVar(QStringLiteral("Column_Duration"))}));
        // Types that do not occur get a row too, with a count of 0.
        for (int Type = 0; Type < StatTypeCount; ++Type) {
            const TPlayType PlayType = static_cast<TPlayType>(Type);
            const TStatRow &Row = Stat[Type];
            W.Line(StatLine(PlayTypeHTML(PlayType, true),
                            {GetPlayTypeCaption(PlayType), QString::number(Row.Count),
                             TimeUtil().ToStrHMS(Row.LogDuration.Value()),
                             TimeUtil().ToStrHMS(Row.Duration.Value())}));
        }
        W.Line("</table>");
    }

    void WriteItems()
    {
        // Title and log time of the item that opened the current block; the items after it are
        // compared with these, not with their direct neighbour.
        QString BlockTitle;
        TDateTime BlockStart = 0;
        for (int I = 0; I < FMedias.Count(); ++I) {
            TMedia &Media = *FMedias.Items(I);
            // Taking the first item's own values makes NewDay false for it, so the separate test
            // for I == 0 is what opens the first table.
            if (I == 0) {
                BlockTitle = Media.ListTitle;
                BlockStart = Media.LogStartTime;
            }
            const bool NewDay = !SameDay(Media.LogStartTime, BlockStart);
            if (I == 0 || NewDay || (FOptions.SplitBlocks && Media.ListTitle != BlockTitle)) {
                // A change of title within a day gives a spacer row in the same table. A new day
                // gives a new table, even when the title stays the same.
                if (I > 0 && !NewDay)
                    W.Line(Spacer);
                else
                    WriteDayHeader(Media.LogStartTime, I > 0);
                // A block opened by a ptSource item gets no title row, unless it is the very first
                // item.
                if (FOptions.SplitBlocks && (I == 0 || Media.PlayType != TPlayType::ptSource))
                    WriteBlockTitle(Media);
                BlockTitle = Media.ListTitle;
                BlockStart = Media.LogStartTime;
            }
            WriteItem(Media, I);
        }
    }

private:
    TPageWriter &W;
    TMediaList &FMedias;
    const THTMLExportColumns &FColumns;
    const THTMLExportOptions &FOptions;
    static constexpr char CellEnd[] = "</td>\r\n";
    std::array<std::vector<QByteArray>, PlayTypeCount> FCellStart;
    QByteArray FRowEnd;

    void WriteDayHeader(TDateTime Day, bool CloseTable)
    {
        // Closes the table of the day before; the last day's table is closed by WritePage.
        if (CloseTable)
            W.Line("</table>");
        const TFormatSettings Format = UserFormatSettings();
        const QString DayText = FormatDateTime(QStringLiteral("ddddd (dddd)"), Day, Format);
        W.Add(DayStart);
        W.AddText(DayText);
        W.Line(DayEnd);
        W.Line(DayTable);
        W.Line("<tr>");
        for (const THTMLExportColumn &Column : FColumns)
            W.Line("<td" + ColumnAttributes(Column) + " bgColor=\"#FFFFFF\">" +
                   EscapedUtf8(Column.Caption) + "</td>");
        W.Line("</tr>");
    }

    void WriteBlockTitle(const TMedia &Media)
    {
        W.Add("<tr><td width=\"100%\" colspan=\"");
        // The title cell spans as many columns as the page has, so it stays as wide as the rows
        // under it.
        W.Add(QByteArray::number(static_cast<qsizetype>(FColumns.size())));
        W.Add("\" bgColor=\"");
        W.Add(PlayTypeHTML(Media.PlayType, false).toUtf8());
        W.Add("\">&nbsp;<b>");
        W.AddText(Media.ListTitle);
        W.Line("</b></td></tr>");
    }

    void WriteItem(TMedia &Media, int Row)
    {
        const int Type = static_cast<int>(Media.PlayType);
        // A play type outside the table borrows the cells of ptFile instead of reading past the
        // array.
        const std::vector<QByteArray> &Starts =
            FCellStart[Type < PlayTypeCount ? Type : static_cast<int>(TPlayType::ptFile)];
        for (size_t C = 0; C < FColumns.size(); ++C) {
            W.Add(Starts[C]);
            W.AddText(TMediaColumns::GetCaption(FColumns[C].Tag, Row, Media, nullptr,
                                                TPlayStatus::psStop, false));
        }
        W.Add(FRowEnd);
    }
};

QString PeriodText(TDateTime Time)
{
    // In the pattern nn stands for minutes, as mm is the month; the quotes keep the separator from
    // being read as a format letter.
    const TFormatSettings Format = UserFormatSettings();
    // "." and "-" are literal; the time separator is the locale's.
    const QString Pattern =
        QStringLiteral("dd.mm.yyyy hh\"") + Format.TimeSeparator + QStringLiteral("\"nn");
    return FormatDateTime(Pattern, Time, Format);
}

} // namespace

QString TTallyvoxHTMLExport::ProposedFileName(TDateTime Start, TDateTime Stop)
{
    // Uses the storage format and not the user's, so the name does not vary with the locale. The
    // time of day is left out: two periods covering the same days get the same proposal.
    const TFormatSettings &Format = StorageFormatSettings();
    const QString Pattern = QStringLiteral("yyyy_mm_dd");
    return QStringLiteral("Report-") + FormatDateTime(Pattern, Start, Format) + u'-' +
           FormatDateTime(Pattern, Stop, Format) + QStringLiteral(".htm");
}

QString TTallyvoxHTMLExport::Title(TDateTime Start, TDateTime Stop)
{
    QString Text = Hooks::GetVar(QStringLiteral("Report")) + u' ' + PeriodText(Start);
    // When both ends are equal the time is shown once. The result is plain text, and WritePage
    // escapes it.
    if (Stop != Start)
        Text += QStringLiteral(" - ") + PeriodText(Stop);
    return Text;
}

QString TTallyvoxHTMLExport::Escape(const QString &Text)
{
    QString Out;
    Out.reserve(Text.size() + 16);
    // Going letter by letter keeps an inserted entity from being escaped again. Entities already
    // in Text are not recognised: their ampersand is escaped like any other.
    for (QChar C : Text) {
        switch (C.unicode()) {
        case u'&':
            Out += QStringLiteral("&amp;");
            break;
        case u'<':
            Out += QStringLiteral("&lt;");
            break;
        case u'>':
            Out += QStringLiteral("&gt;");
            break;
        case u'"':
            Out += QStringLiteral("&quot;");
            break;
        default:
            Out += C;
        }
    }
    return Out;
}

void TTallyvoxHTMLExport::WritePage(QIODevice &Out, TMediaList &Medias,
                                    const THTMLExportColumns &Columns, TDateTime Start,
                                    TDateTime Stop, const THTMLExportOptions &Options)
{
    TPageWriter W(Out);
    TPage Page(W, Medias, Columns, Options);
    // The UTF-8 byte order mark has to be the very first bytes of the output, before the doctype.
    W.Add("\xEF\xBB\xBF");
    W.Line(Head);
    W.Add(TitleStart);
    W.AddText(Title(Start, Stop));
    W.Line(TitleEnd);
    // The statistics stand before the items they count: counted first.
    if (Options.ShowStat)
        Page.WriteStatistics(CountStatistics(Medias));
    Page.WriteItems();
    W.Line("</table>");
    W.Line(Foot);
    // The last part of the page is still in the buffer, and TPageWriter has no destructor that
    // would write it; without this call the page would end early.
    W.Flush();
}

void TTallyvoxHTMLExport::SavePage(const QString &FileName, TMediaList &Medias,
                                   const THTMLExportColumns &Columns, TDateTime Start,
                                   TDateTime Stop, const THTMLExportOptions &Options)
{
    const auto Fail = [&FileName](const QString &Reason) {
        return Exception(
            Hooks::GetVarFormat(QStringLiteral("Report.Error.ExportWrite"), {FileName, Reason}));
    };
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed export
    // leaves an existing report as it was.
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        throw Fail(File.errorString());
    try {
        WritePage(File, Medias, Columns, Start, Stop, Options);
    } catch (const Exception &E) {
        // Discards the partial page, then reports the cause with the file name. Exceptions of
        // other types pass through, and the file object drops the uncommitted page when it is
        // destroyed.
        File.cancelWriting();
        throw Fail(E.Message());
    }
    // Errors may show up as late as here, so the export counts as done only after commit succeeds.
    if (!File.commit())
        throw Fail(File.errorString());
}
