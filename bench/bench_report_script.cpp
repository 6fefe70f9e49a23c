// The 20,000-row list report prepared with a layout script whose
// OnBeforePrint colours every row by its play type, beside the same report
// without a script, in the same run (best of five, in turns); the ratio of
// the two is the script's cost (target at most 1.5), for preparing alone and
// for preparing and writing the PDF.
#include "BenchReportTable.h"
#include "platform/report/PDFExport.h"
#include "platform/report/Report.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace benchreport;


// The result goes inside a double-quoted XML attribute. toHtmlEscaped turns <File."PlayType"> into
// &lt;File.&quot;PlayType&quot;&gt;, so no quote in the script ends the attribute early. The line
// breaks are replaced last: done first, the & of &#10; would itself be escaped. They need the
// reference because an XML parser turns a bare line break in an attribute into a space.
QString Escape(QString Text)
{
    return Text.toHtmlEscaped().replace(u'\n', QStringLiteral("&#10;"));
}

// Each row's six memos (M10..M15) take the colours of the row's play type.
QByteArray ScriptLayout()
{
    QString script =
        QStringLiteral("procedure DataOnBeforePrint(Sender: TfrxComponent);\n"
                       "var Fill, Ink: Integer;\n"
                       "begin\n"
                       "  case <File.\"PlayType\"> of\n"
                       "    'Реклама': begin Fill := clYellow; Ink := clMaroon; end;\n"
                       "    'Новости': begin Fill := clSkyBlue; Ink := clNavy; end;\n"
                       "    'Джингл': begin Fill := clMoneyGreen; Ink := clGreen; end;\n"
                       "  else\n"
                       "    begin Fill := clWhite; Ink := clBlack; end;\n"
                       "  end;\n");
    // Appends one line for each memo from M10 to M15, such as "M10.Color := Fill; M10.Font.Color
    // := Ink;". A single arg() fills both places of %1.
    for (int c = 10; c < 16; ++c)
        script += QStringLiteral("  M%1.Color := Fill; M%1.Font.Color := Ink;\n").arg(c);
    // The main block stays empty: the colouring is all in the procedure, which the band names in
    // its OnBeforePrint attribute.
    script += QStringLiteral("end;\n\nbegin\nend.");
    QString layout = QString::fromUtf8(ListLayout("Страница [Page#]"));
    // Both replacements look for exact text from ListLayout, and replace() changes nothing,
    // without an error, when the text is absent. Keep the two strings in step with that layout, or
    // the "script" runs would time a report without one.
    layout.replace(
        R"(<TfrxReport>)",
        QStringLiteral(R"(<TfrxReport ScriptLanguage="PascalScript" ScriptText.Text="%1">)")
            .arg(Escape(script)));
    layout.replace(R"(DataSetName="File")",
                   R"(DataSetName="File" OnBeforePrint="DataOnBeforePrint")");
    return layout.toUtf8();
}

// Builds a fresh report on each call, so loading the layout is part of the measured time. The data
// set is declared before the report it is registered with and is therefore destroyed after it. An
// empty FileName leaves out the PDF.
int Run(const QByteArray &Layout, const QString &FileName)
{
    TTableDataSet files;
    TfrxReport report;
    report.EnabledDataSets().Add(&files);
    if (!report.LoadFromBytes(Layout) || !report.PrepareReport())
        qFatal("report: %s", qPrintable(report.Errors.join('\n')));
    // A warning ends the benchmark, so times are printed only for reports that prepared without
    // one.
    if (!report.Warnings.isEmpty())
        qFatal("script: %s", qPrintable(report.Warnings.join('\n')));
    if (!FileName.isEmpty()) {
        TfrxPDFExport pdf;
        pdf.FileName = FileName;
        pdf.Export(report.PreviewPages());
    }
    return report.PreviewPages().Count();
}

struct TResult
{
    // Larger than a real run could take, so the first round's std::min stores the measured time.
    double Seconds = 1e300;
    int Pages = 0;
};

// Goes through all the runners in each round (0 1 2 3, 0 1 2 3, ...) instead of repeating one at a
// time, so that a slow spell of the machine doesn't fall on one variant alone. The shortest time
// is kept because disturbances only add time.
std::vector<TResult> BestInTurns(const std::vector<std::function<int()>> &Runners)
{
    std::vector<TResult> best(Runners.size());
    for (int i = 0; i < Runs; ++i)
        for (size_t r = 0; r < Runners.size(); ++r) {
            QElapsedTimer timer;
            timer.start();
            best[r].Pages = Runners[r]();
            best[r].Seconds = std::min(best[r].Seconds, timer.nsecsElapsed() / 1e9);
        }
    return best;
}

void Print(const char *Name, const TResult &Result)
{
    std::printf("%-40s %8.3f s  %5d pages\n", Name, Result.Seconds, Result.Pages);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    // Called ahead of the timers, so the time spent here is in no runner's result.
    Table();
    const QByteArray plain = ListLayout("Страница [Page#]"), scripted = ScriptLayout();
    std::printf("list report: %d rows; the script colours the six memos of every row "
                "(best of %d)\n",
                RowCount, Runs);
    // "--prepare" times the preparations alone (for a profiler).
    const bool prepareOnly = app.arguments().contains(QStringLiteral("--prepare"));
    // The order is fixed: the printing below picks the results by index. The lambdas hold
    // references to the layouts and the folder, which live until main returns.
    std::vector<std::function<int()>> runners{[&] { return Run(plain, QString()); },
                                              [&] { return Run(scripted, QString()); }};
    if (!prepareOnly) {
        runners.push_back([&] { return Run(plain, dir.filePath("plain.pdf")); });
        runners.push_back([&] { return Run(scripted, dir.filePath("scripted.pdf")); });
    }
    std::vector<TResult> results = BestInTurns(runners);
    // With --prepare there are only two results. Padding them to four keeps the indexes 2 and 3
    // valid; those entries are placeholders with 0 pages, and their ratio comes out as 1.00.
    results.resize(4);
    Print("prepare, no script", results[0]);
    Print("prepare, script on every row", results[1]);
    Print("prepare + PDF, no script", results[2]);
    Print("prepare + PDF, script on every row", results[3]);
    std::printf("script / no script, prepare:       %.2f (target at most 1.5)\n",
                results[1].Seconds / results[0].Seconds);
    std::printf("script / no script, prepare + PDF: %.2f\n",
                results[3].Seconds / results[2].Seconds);
    return 0;
}
