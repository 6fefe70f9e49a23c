// Layouts that ask the report engine for too much, each prepared with the
// engine's own limits in a child process: its time, its peak memory (the
// child's maximum resident set, goal under 1 GB) and the error it ends with.
// A last child cancels a long preparation through OnProgress and prints how
// long the engine took to stop (goal under a second).
#include "platform/report/Report.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QString>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

QString Memo(const QString &Text)
{
    return QStringLiteral(R"(<TfrxMemoView Name="M" Left="0" Top="0" Width="200" Height="18" )"
                          R"(Text="%1"/>)")
        .arg(Text);
}

QString Band(const QString &Tag, const QString &Name, double Height, const QString &Attributes,
             const QString &Content)
{
    return QStringLiteral(R"(<%1 Name="%2" Top="0" Height="%3" %4>%5</%1>)")
        .arg(Tag, Name)
        .arg(Height)
        .arg(Attributes, Content);
}

QByteArray Layout(const QString &Bands)
{
    return (QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?><TfrxReport>)"
                           R"(<TfrxReportPage Name="Page1">)") +
            Bands + QStringLiteral("</TfrxReportPage></TfrxReport>"))
        .toUtf8();
}

struct TCase
{
    const char *Name;
    QByteArray Bytes;
};

std::vector<TCase> Cases()
{
    const QString row = Memo("[Line#]");
    return {
        {"two billion rows",
         Layout(Band("TfrxMasterData", "D", 18, R"(RowCount="2000000000")", row))},
        {"a million pages",
         Layout(Band("TfrxMasterData", "D", 18, R"(RowCount="1000000" StartNewPage="True")", row))},
        {"a band 10^9 pixels high",
         Layout(Band("TfrxMasterData", "D", 1e9, R"(RowCount="1000000")", row))},
        {"a million invisible rows under each of a million",
         Layout(Band("TfrxMasterData", "D", 18, R"(RowCount="1000000" Visible="False")", row) +
                Band("TfrxDetailData", "E", 18, R"(RowCount="1000000" Visible="False")", row))},
        // Cases()[3] above is the one the cancel runs: new cases go below.
        {"a million split bands 10^9 pixels high, in columns",
         Layout(Band("TfrxMasterData", "D", 1e9,
                     R"(RowCount="1000000" AllowSplit="True" Columns="3")", row))},
    };
}

int RunCase(const TCase &Case)
{
    TfrxReport report;
    if (!report.LoadFromBytes(Case.Bytes))
        return 2;
    const bool prepared = report.PrepareReport();
    std::printf("  %-50s %s: %s\n", Case.Name, prepared ? "prepared" : "stopped",
                qPrintable(prepared ? QString::number(report.PreviewPages().Count()) + " pages"
                                    : report.Errors.join(' ')));
    return 0;
}

// Cancels after two seconds and prints how long the engine took to stop.
int RunCancel()
{
    TfrxReport report;
    report.LoadFromBytes(Cases()[3].Bytes);
    QElapsedTimer clock;
    clock.start();
    qint64 cancelledAt = -1;
    report.OnProgress = [&](int) {
        if (cancelledAt < 0 && clock.elapsed() >= 2000)
            cancelledAt = clock.nsecsElapsed();
        return cancelledAt < 0;
    };
    const bool prepared = report.PrepareReport();
    const double stop = (clock.nsecsElapsed() - cancelledAt) / 1e9;
    std::printf("  %-50s %s %.4f s after Cancel (goal under 1 s)\n", "cancel after 2 s",
                prepared ? "NOT CANCELLED," : "stopped", stop);
    return 0;
}

// Runs Child in a forked process; prints its wall time and peak memory.
void InChild(const char *Name, const std::function<int()> &Child)
{
    QElapsedTimer clock;
    clock.start();
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const int code = Child();
        std::fflush(stdout);
        _exit(code);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    std::printf("  %-50s %8.2f s  peak %7.1f MB (goal under 1024)%s\n", Name,
                clock.nsecsElapsed() / 1e9, usage.ru_maxrss / 1024.0,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  CHILD FAILED");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("hostile layouts, each in a child process with the engine's limits\n");
    for (const TCase &c : Cases())
        InChild(c.Name, [&] { return RunCase(c); });
    InChild("cancel", RunCancel);
    return 0;
}
