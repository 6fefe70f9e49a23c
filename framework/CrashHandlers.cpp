/*
 * Appends a text report to the crash log when a fatal signal arrives or std::terminate is called,
 * then lets the process end in the usual way. Ordinary code prepares the ground: Install sets up a
 * pipe, the time offset and an alternate stack before it registers the handlers, and the setters
 * fill shared buffers. Both handlers lead to WriteReport, unless a registered terminate report has
 * already done the work. WriteReport takes the path and closing lines from the buffers and sends
 * its text through TRawWriter with plain write() calls.
 */
#include "framework/CrashHandlers.h"

#include "framework/CrashReport.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kPathSize = 4096;
constexpr std::size_t kTailSize = 8192;
constexpr int kMaxFrames = 64;

// Double buffers: a writer fills the idle one and then publishes it, so the
// handler always reads a whole text.
template <std::size_t Size> struct TSharedText
{
    std::array<std::array<char, Size>, 2> Buffers{};
    std::atomic<int> Current{0};
    std::mutex WriteLock;

    // The lock only keeps writers apart; readers never take it, which is why the new index is
    // stored last, after the text and its terminator are in place. Text beyond Size - 1 bytes is
    // cut, so a path keeps at most 4095 bytes.
    void Set(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        std::lock_guard lock(WriteLock);
        const int idle = 1 - Current.load();
        const std::size_t n = std::min<std::size_t>(utf8.size(), Size - 1);
        std::memcpy(Buffers[idle].data(), utf8.constData(), n);
        Buffers[idle][n] = '\0';
        Current.store(idle);
    }
    const char *Get() const { return Buffers[Current.load()].data(); }
};

TSharedText<kPathSize> gLogFile;
TSharedText<kTailSize> gTail;
std::atomic<long> gUtcOffset{0};
std::atomic<bool> gCrashing{false};
std::atomic<TCrashHandlers::TTerminateReport> gTerminateReport{nullptr};
// Read end and write end of the pipe WriteStack passes symbol lines through; both are -1 when
// there is no pipe.
int gPipe[2] = {-1, -1};
std::array<char, 1 << 16> gAltStack{};

// A fixed buffer written out in pieces; no allocation.
class TRawWriter
{
public:
    explicit TRawWriter(int fd) : FFd(fd) {}
    ~TRawWriter() { Flush(); }

    void Text(const char *text)
    {
        for (; text && *text; ++text)
            Char(*text);
    }
    void Line(const char *text = "")
    {
        Text(text);
        Text("\r\n");
    }
    // Digits are produced lowest first and then written in reverse, padded with zeros up to width:
    // 7 with width 2 gives "07". The do loop makes sure that 0 still yields one digit. A value
    // longer than width is written whole.
    void Number(unsigned long value, int width, int base = 10)
    {
        char digits[32];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[value % base];
            value /= base;
        } while (value && n < 32);
        for (int i = n; i < width; ++i)
            Char('0');
        while (n > 0)
            Char(digits[--n]);
    }
    void Char(char c)
    {
        if (FUsed == FBuffer.size())
            Flush();
        FBuffer[FUsed++] = c;
    }
    void Flush()
    {
        // write() may take only part of the buffer, so the loop goes on from what is done and
        // repeats after an interruption. On another error the rest is dropped, and the buffer is
        // emptied either way so that Char can go on.
        std::size_t done = 0;
        while (done < FUsed) {
            const ssize_t n = write(FFd, FBuffer.data() + done, FUsed - done);
            if (n <= 0 && errno != EINTR)
                break;
            if (n > 0)
                done += static_cast<std::size_t>(n);
        }
        FUsed = 0;
    }

private:
    int FFd;
    std::array<char, 1024> FBuffer{};
    std::size_t FUsed = 0;
};

void RefreshUtcOffset()
{
    // localtime_r may take the C library's time zone lock, so it is called here, ahead of time,
    // and the handler merely adds the stored offset. That offset stays as it was at the latest
    // Install or SetLogFile.
    const time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local))
        gUtcOffset.store(local.tm_gmtoff);
}

// "dd.mm.yyyy hh:nn:ss" of the local time, by calendar arithmetic only.
void WriteDateLine(TRawWriter &out)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long local = static_cast<long long>(now.tv_sec) + gUtcOffset.load();
    long long days = local / 86400;
    long long secs = local % 86400;
    // Division rounds towards zero, so a time before 1970 leaves a negative remainder. For -1 this
    // turns day 0, second -1 into day -1, second 86399, which is 31.12.1969 23:59:59.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Civil date of a day count since 1970-01-01.
    const long long z = days + 719468;
    // The count is moved to start on 1 March of year 0, so a leap day comes last in its year, and
    // is split into eras of 400 years (146097 days). Day 0 gives z = 719468, era 4, doe 135080,
    // yoe 369, doy 306 and mp 10, hence day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    out.Number(day, 2);
    out.Char('.');
    out.Number(month, 2);
    out.Char('.');
    out.Number(year, 4);
    out.Char(' ');
    out.Number(secs / 3600, 2);
    out.Char(':');
    out.Number(secs % 3600 / 60, 2);
    out.Char(':');
    out.Number(secs % 60, 2);
    out.Line();
}

// Creates the missing folders of the file's path.
void CreateFolders(const char *file)
{
    char path[kPathSize];
    std::size_t n = strnlen(file, kPathSize - 1);
    std::memcpy(path, file, n);
    path[n] = '\0';
    // Each slash ends the path for a moment: "/a/b/c.log" makes "/a" and then "/a/b", never the
    // last part. Starting at 1 skips the root's slash. The result of mkdir is ignored because it
    // also fails for folders that exist; a real failure shows when the file is opened.
    for (std::size_t i = 1; i < n; ++i) {
        if (path[i] != '/')
            continue;
        path[i] = '\0';
        mkdir(path, 0777);
        path[i] = '/';
    }
}

// Opens a log for appending; a new file begins with the byte-order mark.
int OpenLog(const char *file)
{
    if (!*file)
        return -1;
    CreateFolders(file);
    // O_EXCL makes this succeed only for the one who creates the file, so the mark is written
    // once. If the file exists, the second open below appends to it without a mark.
    int fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        static const char bom[] = "\xEF\xBB\xBF";
        if (write(fd, bom, 3) != 3) {
            // Nothing more can be done in a crash; the report follows anyway.
        }
        return fd;
    }
    return open(file, O_WRONLY | O_APPEND | O_CLOEXEC);
}

// The frames of the crashing thread, one line each, resolved by the C library
// from the dynamic symbols (no debug information can be read here).
void WriteStack(TRawWriter &out)
{
    void *frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    char line[512];
    for (int i = 0; i < count; ++i) {
        if (gPipe[1] < 0)
            break;
        // This call can only write to a descriptor and ends its lines with "\n". Going through the
        // pipe one frame at a time lets the line break be replaced by the log's "\r\n".
        backtrace_symbols_fd(&frames[i], 1, gPipe[1]);
        // The pipe must stay non-blocking: this read and the draining loop below rely on an empty
        // pipe returning an error instead of waiting.
        const ssize_t n = read(gPipe[0], line, sizeof(line) - 1);
        if (n <= 0)
            continue;
        line[n] = '\0';
        for (ssize_t j = 0; j < n; ++j)
            if (line[j] == '\n' || line[j] == '\r')
                line[j] = '\0';
        out.Line(line);
        // Whatever did not fit in the line buffer is dropped.
        while (read(gPipe[0], line, sizeof(line)) > 0) {
        }
    }
    out.Line();
}

void WriteReport(const char *className, const char *message, const char *address)
{
    const int fd = OpenLog(gLogFile.Get());
    if (fd < 0)
        return;
    {
        // The inner block matters: the writer's destructor flushes the last buffered bytes, which
        // has to happen before close(fd).
        TRawWriter out(fd);
        WriteDateLine(out);
        out.Text("[");
        out.Text(className);
        out.Line("]");
        out.Text(message);
        out.Line(address);
        out.Line();
        out.Line("DETAILS:");
        out.Text("Thread: ID=");
        out.Number(static_cast<unsigned long>(gettid()), 1);
        if (const char *name = TCrashReport::ThreadNameUtf8(); *name) {
            out.Text("; Name=");
            out.Text(name);
        }
        out.Line();
        out.Line();
        if (TCrashReport::GetState()) {
            out.Line("STACK:");
            WriteStack(out);
        }
        out.Line(TCrashReport::GetState() ? "DEBUG: YES" : "DEBUG: NO");
        out.Line(gTail.Get());
        for (int i = 0; i < 80; ++i)
            out.Char('=');
        out.Line();
    }
    close(fd);
}

struct TSignalName
{
    int Signal;
    const char *Name;
    const char *Message;
    bool HasAddress;
};

constexpr std::array<TSignalName, 4> kSignals = {{
    {SIGSEGV, "SIGSEGV", "Segmentation fault", true},
    {SIGABRT, "SIGABRT", "Aborted", false},
    {SIGFPE, "SIGFPE", "Floating-point exception", true},
    {SIGBUS, "SIGBUS", "Bus error", true},
}};

void OnFatalSignal(int signal, siginfo_t *info, void *)
{
    // Only the first crash writes a report; OnTerminate shares the flag. A further fault during
    // the report therefore goes straight to raise().
    if (!gCrashing.exchange(true))
        TCrashHandlers::WriteSignalReport(signal, info ? info->si_addr : nullptr);
    // The handler was reset on entry: the signal now ends the process as usual.
    raise(signal);
}

[[noreturn]] void OnTerminate()
{
    if (!gCrashing.exchange(true)) {
        const std::exception_ptr error = std::current_exception();
        const TCrashHandlers::TTerminateReport report = gTerminateReport.load();
        bool written = false;
        try {
            // The registered report runs first and may use the exception itself. If there is none,
            // or it answers false or throws, the raw report takes its place.
            written = error && report && report(error);
        } catch (...) {
            written = false;
        }
        if (!written)
            TCrashHandlers::WriteRawReport("Terminate", error ? "Unhandled exception"
                                                              : "Terminated without an exception");
    }
    // Without this, abort() would enter OnFatalSignal through the SIGABRT handler instead of
    // ending the process directly.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

void TCrashHandlers::Install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The first backtrace() loads the unwinder; never let that happen in a handler.
        void *warmUp[4];
        backtrace(warmUp, 4);
        if (pipe2(gPipe, O_NONBLOCK | O_CLOEXEC) != 0)
            gPipe[0] = gPipe[1] = -1;
        RefreshUtcOffset();
        // A handler needs this separate stack when the fault is an exhausted stack. sigaltstack
        // applies to the calling thread, and SA_ONSTACK below makes the handler use it.
        stack_t stack{};
        stack.ss_sp = gAltStack.data();
        stack.ss_size = gAltStack.size();
        sigaltstack(&stack, nullptr);
        for (const TSignalName &item : kSignals) {
            struct sigaction action
            {
            };
            action.sa_sigaction = &OnFatalSignal;
            action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            sigaction(item.Signal, &action, nullptr);
        }
        std::set_terminate(&OnTerminate);
    });
}

void TCrashHandlers::SetLogFile(const QString &FileName)
{
    RefreshUtcOffset();
    gLogFile.Set(FileName);
}

void TCrashHandlers::SetReportTail(const QString &Lines)
{
    QString text = Lines;
    // Existing pairs are reduced first, otherwise the second replacement would turn "\r\n" into
    // "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    gTail.Set(text);
}

void TCrashHandlers::SetTerminateReport(TTerminateReport Report)
{
    gTerminateReport.store(Report);
}

void TCrashHandlers::WriteSignalReport(int Signal, const void *FaultAddress)
{
    for (const TSignalName &item : kSignals) {
        if (item.Signal != Signal)
            continue;
        char address[40] = "";
        if (item.HasAddress) {
            // The prefix fills places 0 to 11, the 16 hex digits 12 to 27, and place 28 ends the
            // text. The loop writes the lowest digit at place 27 first, so 0x10 becomes
            // "0000000000000010".
            std::memcpy(address, " at address ", 12);
            unsigned long value = reinterpret_cast<unsigned long>(FaultAddress);
            for (int i = 0; i < 16; ++i)
                address[12 + 15 - i] = "0123456789ABCDEF"[(value >> (4 * i)) & 0xF];
            address[28] = '\0';
        }
        WriteReport(item.Name, item.Message, address);
        return;
    }
    WriteReport("Signal", "Fatal signal", "");
}

void TCrashHandlers::WriteRawReport(const char *ClassName, const char *Message)
{
    WriteReport(ClassName, Message, "");
}

bool TCrashHandlers::AppendRaw(const QString &FileName, const QByteArray &Text)
{
    const int fd = OpenLog(FileName.toUtf8().constData());
    if (fd < 0)
        return false;
    // One write where the system allows it, so that a report written at the
    // same time under the lock is not cut into.
    qsizetype done = 0;
    // An empty Text skips the loop and answers true once the file is open. After a partial write
    // followed by an error the answer is false, but the bytes already written stay in the log.
    while (done < Text.size()) {
        const ssize_t n = write(fd, Text.constData() + done, Text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    close(fd);
    return done == Text.size();
}
