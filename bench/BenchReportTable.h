/*
 * Computes a fixed play list in memory and hands it to a report as two parts, rows and page
 * layout. The rows follow from the row number alone, so each run works on the same data. The
 * grouped table is derived from the plain one, and the data set answers field requests from
 * whichever it was given. Layout and data set meet by name: both use "File" and the same array of
 * field names.
 */
#pragma once
// The 20,000-row play list of the report benchmarks: its rows, the data set
// that serves them and the list layout (six columns, page header and footer).
#include "platform/report/Report.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <tuple>

namespace benchreport {

constexpr int RowCount = 20000;
constexpr int Runs = 5;

// The four arrays are parallel: entry c describes one column, and the rows keep the same order.
const char *const Titles[] = {"Время",        "Название", "Исполнитель",
                              "Длительность", "Тип",      "Плейлист"};
const char *const FieldNames[] = {"Start", "Title", "Artist", "Duration", "PlayType", "PlayList"};
// Left and width of each column in pixels at 96 dpi (190 mm of A4 is 718 px).
const double Lefts[] = {0, 70, 300, 470, 560, 620};
const double Widths[] = {70, 230, 170, 90, 60, 98};
constexpr double RowHeight = 18;
constexpr double HeaderHeight = 30;
constexpr double FooterHeight = 24;

inline QString Pad(int Value)
{
    return QString::number(Value).rightJustified(2, u'0');
}

inline const QList<QStringList> &Table()
{
    static const QList<QStringList> rows = [] {
        const QStringList artists{"Кино", "Ария", "Любэ", "Сплин", "Мумий Тролль", "ДДТ"};
        const QStringList words{"Звезда", "по имени", "Солнце", "Группа", "крови", "Весна",
                                "Осень",  "Город",    "Ночь",   "Дорога", "Ветер", "Море"};
        const QStringList types{"Музыка", "Реклама", "Новости", "Джингл"};
        QList<QStringList> result;
        for (int i = 0; i < RowCount; ++i) {
            // Starts lie 211 s apart and wrap at midnight: row 410 gives 86510, hence 110, shown
            // as 00:01:50.
            const int second = i * 211 % 86400;
            // The number i + 1 makes each title unique. Minutes run from 2 to 6, so one literal
            // zero pads them: row 63 lasts 00:05:03.
            result << QStringList{
                Pad(second / 3600) + u':' + Pad(second / 60 % 60) + u':' + Pad(second % 60),
                words.at(i % words.size()) + u' ' + words.at(i / 7 % words.size()) + u' ' +
                    QString::number(i + 1),
                artists.at(i % artists.size()),
                "00:0" + QString::number(2 + i % 5) + ':' + Pad(i % 60),
                types.at(i % types.size()),
                "Эфир " + Pad(i / 40 % 24)};
        }
        return result;
    }();
    return rows;
}

// The same rows with a day (a week of them) and the duration in seconds,
// ordered by day and play type, as a play log grouped by both is.
inline const QList<QStringList> &GroupedTable()
{
    static const QList<QStringList> rows = [] {
        QList<QStringList> result;
        for (int i = 0; i < RowCount; ++i) {
            QStringList row = Table().at(i);
            // Columns 6 and 7. Row 19999 gives 139993 / 20000 = 6, so the days end at 7. The
            // seconds equal the duration text: row 63 gives 120 + 180 + 3 = 303.
            row << "2026-03-0" + QString::number(1 + i * 7 / RowCount)
                << QString::number(120 + i % 5 * 60 + i % 60);
            result << row;
        }
        // Text order suits the ISO dates; being stable, the sort leaves rows of one day and type
        // in Table() order.
        std::stable_sort(result.begin(), result.end(),
                         [](const QStringList &a, const QStringList &b) {
                             return std::tie(a[6], a[4]) < std::tie(b[6], b[4]);
                         });
        return result;
    }();
    return rows;
}

class TTableDataSet : public TfrxUserDataSet
{
public:
    explicit TTableDataSet(const QList<QStringList> &Rows = Table()) : FRows(Rows)
    {
        SetUserName("File");
        for (const char *field : FieldNames)
            Fields << field;
        // Declared for both tables; a row of Table() has six columns, so the size check below
        // leaves Value untouched for these two.
        Fields << "Day"
               << "Seconds";
        OnCheckEOF = [this](bool &Eof) { Eof = RecNo() >= FRows.size(); };
        OnGetValue = [this](const QString &Field, QVariant &Value) {
            const qsizetype column = Fields.indexOf(Field);
            if (column >= 0 && RecNo() < FRows.size() && column < FRows.at(RecNo()).size())
                Value = FRows.at(RecNo()).at(column);
        };
    }

private:
    // Held by reference: the list must outlive the data set, as the static tables do.
    const QList<QStringList> &FRows;
};

// Text is escaped since field expressions contain double quotes, which would end the attribute;
// Extra goes in as it is. Callers keep Index distinct within the layout: 0 to 5, 10 to 15 and 20.
inline QString Memo(int Index, double Left, double Width, double Height, const QString &Text,
                    const QString &Extra = QString())
{
    return QStringLiteral(R"(<TfrxMemoView Name="M%1" Left="%2" Top="0" Width="%3" Height="%4" )"
                          R"(Text="%5" VAlign="vaCenter" WordWrap="False" %6/>)")
        .arg(Index)
        .arg(Left)
        .arg(Width)
        .arg(Height)
        .arg(Text.toHtmlEscaped(), Extra);
}

inline QByteArray ListLayout(const QString &FooterText)
{
    QString header, row;
    for (int c = 0; c < 6; ++c) {
        header += Memo(c, Lefts[c], Widths[c], HeaderHeight, Titles[c], R"(Font.Style="1")");
        row += Memo(10 + c, Lefts[c], Widths[c], RowHeight,
                    QStringLiteral("[File.\"%1\"]").arg(FieldNames[c]));
    }
    // Each arg call fills the lowest marker left, so the calls must follow the order %1 to %6.
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="utf-8"?><TfrxReport>)"
               R"(<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" )"
               R"(LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">)"
               R"(<TfrxPageHeader Name="Header" Top="0" Height="%1">%2</TfrxPageHeader>)"
               R"(<TfrxMasterData Name="Data" Top="50" Height="%3" DataSetName="File">%4</TfrxMasterData>)"
               R"(<TfrxPageFooter Name="Footer" Top="100" Height="%5">%6</TfrxPageFooter>)"
               R"(</TfrxReportPage></TfrxReport>)")
        .arg(HeaderHeight)
        .arg(header)
        .arg(RowHeight)
        .arg(row)
        .arg(FooterHeight)
        .arg(Memo(20, 0, 718, FooterHeight, FooterText, R"(HAlign="haCenter")"))
        .toUtf8();
}

} // namespace benchreport
