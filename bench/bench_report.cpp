// A list report of 20,000 rows (six columns, page header and footer)
// prepared by the report engine and written as PDF, beside, in the same run:
// - the floor: a plain QPainter loop drawing the same texts into QPdfWriter;
// - LibreOffice converting the same table, as CSV, to PDF
//   (soffice --headless --convert-to pdf; Debian libreoffice-calc-nogui).
// Each is timed as the best of five runs; the ratios are printed at the end.
#include "BenchReportTable.h"
#include "platform/report/PDFExport.h"
#include "platform/report/Report.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>
#include <vector>

namespace {

using namespace benchreport;

// The list grouped by day and play type, each group with a header and a
// footer counting its rows and summing their seconds.
QByteArray GroupedLayout()
{
    // The two-argument arg calls fill both their places in one pass, so text put in for %1 is not
    // searched for %2, nor Attributes for %6. Tag goes into both %1 places and so opens and closes
    // the band. Attributes stands raw inside the opening tag, which is why the conditions below
    // spell their quotes as &quot;.
    const auto band = [](const char *Tag, const char *Name, int Top, const QString &Content,
                         const QString &Attributes) {
        return QStringLiteral(R"(<%1 Name="%2" Top="%3" Height="%4" %5>%6</%1>)")
            .arg(Tag, Name)
            .arg(Top)
            .arg(RowHeight)
            .arg(Attributes, Content);
    };
    const QString sum = "[COUNT()] / [SUM(<File.\"Seconds\">)]";
    QString layout = QString::fromUtf8(ListLayout("Страница [Page#]"));
    // The day header comes first and lies above the type header (Top 40, then 45), so types nest
    // inside days. The footers run the other way, type at 70 and day at 80, so that the inner
    // group closes before the outer one.
    const QString groups =
        band("TfrxGroupHeader", "DayHeader", 40, Memo(30, 0, 300, RowHeight, "[File.\"Day\"]"),
             R"(Condition="File.&quot;Day&quot;")") +
        band("TfrxGroupHeader", "TypeHeader", 45,
             Memo(31, 20, 300, RowHeight, "[File.\"PlayType\"]"),
             R"(Condition="File.&quot;PlayType&quot;")");
    const QString footers =
        band("TfrxGroupFooter", "TypeFooter", 70, Memo(32, 20, 300, RowHeight, sum), QString()) +
        band("TfrxGroupFooter", "DayFooter", 80, Memo(33, 0, 300, RowHeight, sum), QString());
    // The search text leaves out the closing bracket, so the band's own attributes stay in place,
    // and it cannot match the end tag, which begins with "</". QString::replace changes every
    // match and does nothing without one: the layout has to hold exactly one master band.
    layout.replace("<TfrxMasterData", groups + "<TfrxMasterData");
    layout.replace("</TfrxMasterData>", "</TfrxMasterData>" + footers);
    return layout.toUtf8();
}

// The zero default of Seconds suits a finished result only. A result handed to Time has to start
// with a huge value, or the minimum would stay at 0.
struct TResult
{
    double Seconds = 0;
    int Pages = 0;
};

// Keeps the smaller of the old and the new time, while Pages is taken from the latest run, whether
// or not it was the fastest. Objects local to Run are destroyed before the clock is read, so their
// cleanup counts too.
void Time(const std::function<int()> &Run, TResult &Best)
{
    QElapsedTimer timer;
    timer.start();
    Best.Pages = Run();
    Best.Seconds = std::min(Best.Seconds, timer.nsecsElapsed() / 1e9);
}

// The best of Runs runs of each, taken in turns, so that a change of the
// machine's load falls on all of them alike.
std::vector<TResult> BestInTurns(const std::vector<std::function<int()>> &Runners)
{
    std::vector<TResult> best(Runners.size(), TResult{1e300, 0});
    // Rounds are the outer loop: with runners A and B the order is A, B, A, B and so on. best
    // keeps the order of Runners, which callers rely on when they index it.
    for (int i = 0; i < Runs; ++i)
        for (size_t r = 0; r < Runners.size(); ++r)
            Time(Runners[r], best[r]);
    return best;
}

// Without a file name the pages are only prepared.
int EngineRun(const QByteArray &Layout, const QString &FileName,
              const QList<QStringList> &Rows = Table())
{
    // Declared before the report, which is given its address, so it is destroyed after the report.
    TTableDataSet files(Rows);
    TfrxReport report;
    report.EnabledDataSets().Add(&files);
    // A layout that fails to load is never prepared; either failure ends the whole program with
    // the report's own errors.
    if (!report.LoadFromBytes(Layout) || !report.PrepareReport())
        qFatal("report: %s", qPrintable(report.Errors.join('\n')));
    if (FileName.isEmpty())
        return report.PreviewPages().Count();
    TfrxPDFExport pdf;
    pdf.FileName = FileName;
    pdf.Export(report.PreviewPages());
    return report.PreviewPages().Count();
}

// The same texts in the same fonts and places, drawn straight into the PDF.
int FloorRun(const QString &FileName)
{
    QPdfWriter writer(FileName);
    writer.setResolution(96);
    // With zero page margins the painter's origin is the corner of the paper, so the margin is
    // added by hand to each position below.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QFont font("Arial");
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferNoHinting);
    QFont bold = font;
    bold.setBold(true);
    // Millimetres to pixels at 96 dpi: 10 mm is about 37.8, and the 277 mm left of A4's 297 mm
    // between two such margins is about 1046.9.
    const double margin = 10 * 96 / 25.4;
    const double usable = 277 * 96 / 25.4;
    // Truncated, so that a row which would fit only in part moves to the next page.
    const int perPage = int((usable - HeaderHeight - FooterHeight) / RowHeight);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    QPainter painter(&writer);
    int pages = 0;
    for (int first = 0; first < RowCount; first += perPage) {
        // The painter already stands on a first page; calling newPage there too would leave a
        // blank sheet in front.
        if (pages++ > 0)
            writer.newPage();
        painter.setFont(bold);
        for (int c = 0; c < 6; ++c)
            painter.drawText(
                QRectF(margin + Lefts[c] + 2, margin + 1, Widths[c] - 4, HeaderHeight - 2), flags,
                Titles[c]);
        painter.setFont(font);
        double y = margin + HeaderHeight;
        for (int r = first; r < std::min(RowCount, first + perPage); ++r, y += RowHeight)
            for (int c = 0; c < 6; ++c)
                painter.drawText(QRectF(margin + Lefts[c] + 2, y + 1, Widths[c] - 4, RowHeight - 2),
                                 flags, Table().at(r).at(c));
        // Placed from the bottom of the usable height, not from y, so the footer of a partly
        // filled last page stays where it is on full ones.
        painter.drawText(
            QRectF(margin + 2, margin + usable - FooterHeight + 1, 714, FooterHeight - 2),
            Qt::AlignHCenter | Qt::AlignTop, "Страница " + QString::number(pages));
    }
    return pages;
}

// Fields are joined without quoting, so the table's texts must hold no semicolon, quote or line
// break. The file is flushed and closed when out goes out of scope, before soffice reads it.
QString WriteCsv(const QTemporaryDir &Dir)
{
    QStringList lines;
    QStringList titles;
    for (const char *title : Titles)
        titles << title;
    lines << titles.join(u';');
    for (const QStringList &row : Table())
        lines << row.join(u';');
    const QString file = Dir.filePath("report.csv");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write((lines.join("\r\n") + "\r\n").toUtf8()) < 0)
        qFatal("cannot write the CSV table");
    return file;
}

// Best of five conversions, after one that sets up LibreOffice's user profile.
TResult LibreOffice(const QTemporaryDir &Dir, const QString &Soffice)
{
    const QString csv = WriteCsv(Dir);
    // A profile of its own inside Dir keeps the conversion apart from any LibreOffice the user has
    // running. The filter numbers match WriteCsv: 59 is the semicolon, 34 the double quote, 76
    // UTF-8, and 1 starts at the first line.
    const QStringList args{"-env:UserInstallation=file://" + Dir.filePath("profile"),
                           "--headless",
                           "--infilter=CSV:59,34,76,1",
                           "--convert-to",
                           "pdf",
                           "--outdir",
                           Dir.filePath("lo"),
                           csv};
    // Returns 0 as the page count because soffice does not report one; the count is filled in from
    // the PDF after the timing.
    const auto convert = [&] {
        QProcess process;
        process.start(Soffice, args);
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            qFatal("soffice failed: %s", process.readAllStandardError().constData());
        return 0;
    };
    convert();
    TResult result = BestInTurns({convert}).front();
    QProcess info;
    // Without pdfinfo the process does not start and its output is empty, so "Pages:" is not found
    // and the count becomes 0 while the timing still stands.
    info.start(QStandardPaths::findExecutable("pdfinfo"), {Dir.filePath("lo/report.pdf")});
    info.waitForFinished();
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const qsizetype at = text.indexOf("Pages:");
    // Skips the six characters of "Pages:" and takes the rest of that line: "Pages:   360" gives
    // 360.
    result.Pages = at < 0 ? 0 : text.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
    return result;
}

void Print(const char *Name, const TResult &Result)
{
    std::printf("%-44s %8.3f s  %5d pages  %8.1f pages/s\n", Name, Result.Seconds, Result.Pages,
                Result.Pages / Result.Seconds);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the application object, which picks its platform plugin when constructed.
    // A value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // Called for its effect alone, so that any work of the first call falls outside the timed
    // runs.
    Table();
    std::printf("list report: %d rows, six columns, page header and footer (best of %d)\n",
                RowCount, Runs);

    // The order here is fixed by the indices 0 to 4 below; a new runner goes at the end or the
    // indices move with it.
    const std::vector<TResult> results = BestInTurns({
        [&] { return FloorRun(dir.filePath("floor.pdf")); },
        [&] { return EngineRun(ListLayout("Страница [Page#]"), dir.filePath("engine.pdf")); },
        [&] {
            return EngineRun(ListLayout("Страница [Page#] из [TotalPages#]"),
                             dir.filePath("engine2.pdf"));
        },
        [&] { return EngineRun(ListLayout("Страница [Page#]"), QString()); },
        [&] { return EngineRun(GroupedLayout(), dir.filePath("grouped.pdf"), GroupedTable()); },
    });
    const TResult &floor = results[0], &engine = results[1], &twoPass = results[2],
                  &prepare = results[3], &grouped = results[4];
    Print("QPainter into QPdfWriter (floor)", floor);
    Print("report engine: prepare + PDF", engine);
    Print("report engine, footer with TotalPages#", twoPass);
    Print("report engine: prepare only", prepare);
    Print("report engine, grouped by day and type", grouped);
    std::printf("engine / floor:                  %.2f (target at most 1.5)\n",
                engine.Seconds / floor.Seconds);
    std::printf("engine with TotalPages# / floor: %.2f\n", twoPass.Seconds / floor.Seconds);
    // 7 * 4 type groups and 7 day groups make 35. The figure is written out by hand and has to
    // follow the data of GroupedTable.
    std::printf("grouped engine / floor:          %.2f (%d groups and footers more)\n",
                grouped.Seconds / floor.Seconds, 7 * 4 + 7);

    const QString soffice = QStandardPaths::findExecutable("soffice");
    // A missing soffice is no failure: the engine's figures are already printed, and the exit code
    // stays 0.
    if (soffice.isEmpty()) {
        std::printf("LibreOffice: soffice not found (Debian libreoffice-calc-nogui); "
                    "no comparison\n");
        return 0;
    }
    const TResult office = LibreOffice(dir, soffice);
    Print("LibreOffice: CSV to PDF", office);
    // The engine is the divisor here, unlike in the ratios above, so a larger number is better: 6
    // s against 2 s gives 3.00.
    std::printf("LibreOffice / engine:            %.2f (target at least 3)\n",
                office.Seconds / engine.Seconds);
    return 0;
}
