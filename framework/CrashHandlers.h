#pragma once
// The crash-report component's last word: handlers of the fatal signals
// (SIGSEGV, SIGABRT, SIGFPE, SIGBUS) and of std::terminate that append a report
// to the crash log before the process ends.
//
// A signal may arrive anywhere, also while the error reporting holds its lock
// or the allocator's, so the signal handler uses no Qt, allocates nothing and
// takes no lock: everything it writes beyond the signal and the stack was put
// into fixed buffers beforehand (SetLogFile, SetReportTail). The stack is only
// written while the component is on.
#include <QByteArray>
#include <QString>

#include <exception>

class TCrashHandlers
{
public:
    // Installs the handlers once; later calls do nothing.
    static void Install();
    // The file crash reports are appended to.
    static void SetLogFile(const QString &FileName);
    // The lines that end every report ("EXE: ...", "CMD: ...", "OS: ..."),
    // separated by line breaks.
    static void SetReportTail(const QString &Lines);
    // The error reporting's own report of an exception that ends the process;
    // answers false when it could not write one (then the raw report is written).
    using TTerminateReport = bool (*)(std::exception_ptr Error);
    static void SetTerminateReport(TTerminateReport Report);

    // Appends the raw report of a fatal signal, as the handler does.
    static void WriteSignalReport(int Signal, const void *FaultAddress);
    // Appends a raw report with the given class and message.
    static void WriteRawReport(const char *ClassName, const char *Message);
    // Appends ready-made report bytes to a log without any lock (a new file
    // begins with the byte-order mark); false when they could not be written.
    static bool AppendRaw(const QString &FileName, const QByteArray &Text);
};
