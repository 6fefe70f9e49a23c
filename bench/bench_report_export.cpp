// The report exports on a list report of 1,000 A4 pages (56 rows of
// six columns each), every format timed beside PDF in the same run, and the
// peak memory of the picture exports of 480 pages, each measured in a child
// process of its own beside a child that only prepares the pages.
//
//   bench_report_export [pages]            times (default 1000 pages)
//   bench_report_export --memory [pages]   peak memory (default 480 pages)
//
// Pictures are written at 96 dpi, one picture for all pages where the format
// holds it (BMP, TIFF; GIF and JPEG as separate files past their limit).
#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// What one A4 page holds under its header.
constexpr int RowsPerPage = 56;
constexpr double RowHeight = 18;
const double Lefts[] = {0, 70, 300, 470, 560, 620};
const double Widths[] = {70, 230, 170, 90, 60, 98};
const char *const FieldNames[] = {"Start", "Title", "Artist", "Duration", "PlayType", "Amount"};

class TRows : public TfrxUserDataSet
{
public:
    explicit TRows(int Count)
    {
        SetUserName("File");
        for (const char *field : FieldNames)
            Fields << field;
        OnCheckEOF = [this, Count](bool &Eof) { Eof = RecNo() >= Count; };
        OnGetValue = [this](const QString &Field, QVariant &Value) {
            const int i = RecNo();
            const QStringList values{
                QStringLiteral("%1:%2")
                    .arg(i / 60 % 24, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0')),
                QStringLiteral("Песня %1 «Звезда»").arg(i + 1),
                QStringLiteral("Исполнитель %1").arg(i % 17),
                QStringLiteral("00:03:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                QStringLiteral("Музыка"),
                QString::number(i * 7 % 1000)};
            Value = values.value(int(Fields.indexOf(Field)));
        };
    }
};

QByteArray ListLayout()
{
    QString row;
    for (int c = 0; c < 6; ++c)
        row +=
            QStringLiteral(R"(<TfrxMemoView Name="M%1" Left="%2" Top="0" Width="%3" Height="%4" )"
                           R"(Text="[File.&quot;%5&quot;]" Frame.Typ="8"/>)")
                .arg(c)
                .arg(Lefts[c])
                .arg(Widths[c])
                .arg(RowHeight)
                .arg(QLatin1String(FieldNames[c]));
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="utf-8"?><TfrxReport>)"
               R"(<TfrxReportPage Name="Page1">)"
               R"(<TfrxPageHeader Name="Header" Top="0" Height="30">)"
               R"(<TfrxMemoView Name="H" Left="0" Top="0" Width="718" Height="30" Font.Height="-16" )"
               R"(Font.Style="1" Text="Эфирная справка, страница [Page#]"/></TfrxPageHeader>)"
               R"(<TfrxMasterData Name="Data" Top="50" Height="%1" DataSetName="File">%2</TfrxMasterData>)"
               R"(</TfrxReportPage></TfrxReport>)")
        .arg(RowHeight)
        .arg(row)
        .toUtf8();
}

struct TPrepared
{
    TRows Rows;
    TfrxReport Report;
    explicit TPrepared(int Pages) : Rows(Pages * RowsPerPage)
    {
        Report.EnabledDataSets().Add(&Rows);
        if (!Report.LoadFromBytes(ListLayout()) || !Report.PrepareReport())
            qFatal("report: %s", qPrintable(Report.Errors.join('\n')));
    }
};

// Exports every page; pictures that one file cannot hold go to separate files.
void Export(TfrxExportFormat Format, const TfrxPreparedReport &Pages, const QString &Folder)
{
    auto out = TfrxExports::Create(Format);
    out->FileName = Folder + QStringLiteral("/report") + out->DefaultExt();
    if (auto *image = dynamic_cast<TfrxImageExport *>(out.get()))
        image->SeparateFiles =
            !image->OnePictureProblem(Pages, TfrxCustomExport::ParsePageNumbers({}, Pages.Count()))
                 .isEmpty();
    if (!out->Export(Pages))
        qFatal("export stopped");
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Child: prepares Pages pages, exports them as Format ("none": only prepares),
// prints the peak resident memory in kilobytes.
int MemoryChild(const QString &Format, int Pages)
{
    TPrepared prepared(Pages);
    QTemporaryDir dir;
    for (const TfrxExportFormat format : TfrxExports::Formats())
        if (TfrxExports::Create(format)->FormatName() == Format)
            Export(format, prepared.Report.PreviewPages(), dir.path());
    std::printf("%ld\n", PeakKilobytes());
    return 0;
}

int Memory(int Pages)
{
    std::printf("Peak memory of %d pages (child processes, MB)\n", Pages);
    double base = 0;
    for (const char *format : {"none", "BMP", "TIFF", "GIF", "JPEG"}) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QLatin1String(format), QString::number(Pages)});
        child.waitForFinished(-1);
        const double mb = child.readAllStandardOutput().trimmed().toDouble() / 1024;
        if (QLatin1String(format) == QLatin1String("none"))
            base = mb;
        std::printf("  %-5s %8.1f MB   (+%.1f MB over preparing alone)\n", format, mb, mb - base);
    }
    return 0;
}

int Times(int Pages)
{
    TPrepared prepared(Pages);
    const TfrxPreparedReport &pages = prepared.Report.PreviewPages();
    std::printf("Export of %d pages, seconds (best of 2), ratio to PDF\n", pages.Count());
    double pdf = 0;
    for (const TfrxExportFormat format : TfrxExports::Formats()) {
        double best = 1e300;
        for (int run = 0; run < 2; ++run) {
            QTemporaryDir dir;
            QElapsedTimer timer;
            timer.start();
            Export(format, pages, dir.path());
            best = std::min(best, timer.nsecsElapsed() / 1e9);
        }
        if (format == TfrxExportFormat::efPDF)
            pdf = best;
        std::printf("  %-5s %8.2f s  %6.2fx\n",
                    qPrintable(TfrxExports::Create(format)->FormatName()), best, best / pdf);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child"))
        return MemoryChild(args.value(1), args.value(2).toInt());
    if (args.value(0) == QLatin1String("--memory"))
        return Memory(args.size() > 1 ? args.value(1).toInt() : 480);
    return Times(args.isEmpty() ? 1000 : args.value(0).toInt());
}
