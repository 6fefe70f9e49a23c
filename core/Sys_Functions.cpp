/*
 * Wraps Linux and Qt calls for waiting, the wait cursor, system queries and processor or priority
 * settings. The waits alternate short sleeps with event processing, which takes place on the main
 * thread only. Any thread may change the wait cursor's depth under its lock, while the cursor
 * itself is switched on the main thread, through a queued call if need be. The processor functions
 * turn kernel affinities into 64-bit masks and leave the conversion between masks, counts and
 * texts to helpers that touch no system state.
 */
#include "core/Sys_Functions.h"

#include "core/Exception.h"
#include "core/MainThreadQueue.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QThread>
#include <QWindow>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWaitStepMs = 20;
constexpr int kWaitForPollMs = 100;
constexpr qint64 kWaitForLimitMs = 10000;
constexpr qint64 kMsPerDay = 86400000;
const char kProcessorAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr int kProcessorLetters = 32;
constexpr int kMaskBits = 64;

// Only touched on the main thread.
int gIteratorCnt = 0;

TSysWaitState &WaitState()
{
    static TSysWaitState state;
    return state;
}

// Niceness per priority: the scheduler's counterpart of the priority classes.
constexpr std::array<int, 7> kNiceOfPriority = {19, 10, 5, 0, -5, -10, -15};

QDate DateTimeEpoch()
{
    return QDate(1899, 12, 30);
}

// The fraction of a day counts away from zero on both sides of the epoch: 18:00 on 31 December
// 1899 is 1.75, and 18:00 on 29 December 1899 is -1.75.
TDateTime ToDateTime(const QDateTime &local)
{
    const qint64 days = DateTimeEpoch().daysTo(local.date());
    const double fraction = local.time().msecsSinceStartOfDay() / double(kMsPerDay);
    return days >= 0 ? days + fraction : days - fraction;
}

// Reads one thread's affinity; given the process id, that is the main thread's. Processors from 64
// up are left out, and mask stays untouched on failure.
bool ReadMask(pid_t tid, quint64 &mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(tid, sizeof(set), &set) != 0)
        return false;
    mask = 0;
    for (int i = 0; i < kMaskBits; ++i)
        if (CPU_ISSET(i, &set))
            mask |= quint64(1) << i;
    return true;
}

// Every processor the system has, as far as a 64-bit mask reaches.
bool ReadSystemMask(quint64 &mask)
{
    const long count = sysconf(_SC_NPROCESSORS_CONF);
    if (count <= 0)
        return false;
    mask = count >= kMaskBits ? ~quint64(0) : (quint64(1) << count) - 1;
    return true;
}

// The kernel applies an affinity to one thread; the process's is that of all
// its threads (threads started later inherit it from their creator).
void WriteProcessMask(quint64 mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < kMaskBits; ++i)
        if (mask & (quint64(1) << i))
            CPU_SET(i, &set);
    if (DIR *dir = opendir("/proc/self/task")) {
        while (const dirent *entry = readdir(dir)) {
            // The entries "." and ".." give 0 here and are skipped; 0 would address the calling
            // thread.
            const pid_t tid = pid_t(atoi(entry->d_name));
            if (tid > 0)
                sched_setaffinity(tid, sizeof(set), &set);
        }
        closedir(dir);
    } else {
        sched_setaffinity(0, sizeof(set), &set);
    }
}

} // namespace

// Event handlers run inside this call, so a caller must expect its own objects to change or its
// code to be entered again.
void TSysUtil::ServeMessages()
{
    if (QCoreApplication::instance() && IsMainThread())
        QCoreApplication::processEvents();
}

// All callers share one counter. With an Interval of 3, two calls only count, and the third serves
// events and starts over at 0.
void TSysUtil::ProcessMessages(int Interval)
{
    if (Interval == 0 || !IsMainThread())
        return;
    if (++gIteratorCnt >= Interval) {
        gIteratorCnt = 0;
        ServeMessages();
    }
}

void TSysUtil::Wait(int DelayMSec)
{
    if (DelayMSec <= 0)
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    do {
        // Each step has the same length, even the last: a delay of 50 ms sleeps 20 ms three times.
        // Time spent serving events counts towards the delay.
        std::this_thread::sleep_for(std::chrono::milliseconds(qMin(DelayMSec, kWaitStepMs)));
        ServeMessages();
    } while (elapsed.elapsed() < DelayMSec);
}

// The first poll comes after the first 100 ms, not at once. The caller is not told whether
// WaitProc or the limit ended the wait, and an empty WaitProc waits for the whole limit.
void TSysUtil::WaitFor(const TSysWaitProc &WaitProc, int /*DelayMSec*/)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        Wait(kWaitForPollMs);
        if (WaitProc && WaitProc())
            return;
        if (elapsed.elapsed() > kWaitForLimitMs)
            return;
    }
}

// Brings the override cursor in line with the depth; the cursor belongs to the
// main thread, so other threads ask it to do this.
void TSysUtil::ApplyWaitCursor()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (!IsMainThread()) {
        // The queued call reads the depth when it runs, so it applies the state of that moment,
        // not the one that caused it.
        MainThreadQueue::Post([] { ApplyWaitCursor(); });
        return;
    }
    TSysWaitState &state = WaitState();
    std::lock_guard lock(state.CS);
    const bool wanted = state.WaitCount > 0;
    // Qt stacks override cursors, so each set needs exactly one restore. This test keeps them
    // paired when several calls arrive for one change or the depth has already changed back.
    if (wanted == state.CursorShown)
        return;
    state.CursorShown = wanted;
    if (wanted)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

// Only the step from 0 to 1 touches the cursor. The lock is released first because ApplyWaitCursor
// takes the same mutex, which is not recursive.
void TSysUtil::SetWait()
{
    TSysWaitState &state = WaitState();
    bool entered;
    {
        std::lock_guard lock(state.CS);
        entered = ++state.WaitCount == 1;
    }
    if (entered)
        ApplyWaitCursor();
    ServeMessages();
}

void TSysUtil::ReleaseWait()
{
    TSysWaitState &state = WaitState();
    bool left;
    {
        std::lock_guard lock(state.CS);
        // A release without a matching SetWait leaves the depth at 0; ApplyWaitCursor then finds
        // nothing to change.
        state.WaitCount = qMax(0, state.WaitCount - 1);
        left = state.WaitCount == 0;
    }
    if (left) {
        ApplyWaitCursor();
        ServeMessages();
    }
}

int TSysUtil::WaitCount()
{
    TSysWaitState &state = WaitState();
    std::lock_guard lock(state.CS);
    return state.WaitCount;
}

// The main thread of a Linux process is the one whose id is the process id.
bool TSysUtil::IsMainThread()
{
    return CurrentThreadId() == getpid();
}

qint64 TSysUtil::CurrentThreadId()
{
    return gettid();
}

// Follows the local wall clock, so the value jumps when the clock is set or daylight saving time
// changes.
qint64 TSysUtil::GetTimeMSec()
{
    const QDateTime now = QDateTime::currentDateTime();
    return DateTimeEpoch().daysTo(now.date()) * kMsPerDay + now.time().msecsSinceStartOfDay();
}

// A variable that is set but empty answers the empty text, not DefaultValue.
QString TSysUtil::EnvironmentVariable(TRegRootKey ARootKey, const QString &VariableName,
                                      const QString &DefaultValue)
{
    if (ARootKey != TRegRootKey::HKEY_CURRENT_USER && ARootKey != TRegRootKey::HKEY_LOCAL_MACHINE)
        return DefaultValue;
    const QByteArray name = VariableName.toLocal8Bit();
    if (name.isEmpty() || !qEnvironmentVariableIsSet(name.constData()))
        return DefaultValue;
    return qEnvironmentVariable(name.constData());
}

QString TSysUtil::EnvironmentVariable(const QString &VariableName, const QString &DefaultValue)
{
    return EnvironmentVariable(TRegRootKey::HKEY_CURRENT_USER, VariableName, DefaultValue);
}

QString TSysUtil::SystemPath()
{
    return EnvironmentVariable(TRegRootKey::HKEY_LOCAL_MACHINE, QStringLiteral("PATH"));
}

void TSysUtil::ExitProcess(int ExitCode)
{
    _exit(ExitCode);
}

TDateTime TSysUtil::GetAppBuildTime()
{
    // The linker writes the program file last, so its modification time is the
    // link time.
    const QString program = QCoreApplication::instance()
                                ? QCoreApplication::applicationFilePath()
                                : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QDateTime linked = QFileInfo(program).lastModified();
    return linked.isValid() ? ToDateTime(linked.toLocalTime()) : 0.0;
}

QString TSysUtil::GetDLLVersion(const QString &FileName)
{
    static const QRegularExpression versioned(
        QStringLiteral(R"(\.so\.(\d+)(?:\.(\d+))?(?:\.(\d+))?(?:\.(\d+))?$)"));
    const QFileInfo info(FileName);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !info.isFile())
        return QStringLiteral("Unknown");
    const QRegularExpressionMatch match = versioned.match(QFileInfo(real).fileName());
    if (!match.hasMatch())
        return QStringLiteral("Unknown");
    QStringList parts;
    for (int i = 1; i <= 4; ++i)
        parts << QString::number(match.captured(i).toUInt());
    return parts.join(u'.');
}

QString TSysUtil::GetOSVersion()
{
    const QString bits =
        QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")) ? "64" : "32";
    return QStringLiteral("%1 (%2) %3bit")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(), bits);
}

QString TSysUtil::GetWindowsUserName()
{
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(16384);
    const int error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error != 0)
        throw Exception(QString::fromLocal8Bit(strerror(error)));
    // A lookup without a match is no error for getpwuid_r; it reports success and leaves the
    // result null.
    if (!found)
        throw Exception(QStringLiteral("No user entry for user id %1").arg(geteuid()));
    // The name points into buffer, so it is converted before the buffer goes.
    return QString::fromLocal8Bit(found->pw_name);
}

QRect TSysUtil::GetWorkAreaRect(const QWindow *Window)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QRect();
    QScreen *screen = Window ? Window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool TSysUtil::IsDarkStyle()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    // Equal lightness counts as not dark.
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

// Answers the highest set bit's position plus one, not the number of set bits: mask 5 (processors
// 0 and 2) gives 3, and an empty mask gives 0.
quint32 TSysUtil::ProcessorsOfMask(quint64 Mask)
{
    quint32 count = 0;
    for (int i = 0; i < kMaskBits; ++i)
        if (Mask & (quint64(1) << i))
            count = quint32(i + 1);
    return count;
}

// One character per processor in ascending order: mask 1037 (bits 0, 2, 3 and 10) gives "023A".
// Processors from 32 up have no character and are left out.
QString TSysUtil::AffinityTextOfMask(quint64 Mask)
{
    QString text;
    for (int i = 0; i < kProcessorLetters; ++i)
        if (Mask & (quint64(1) << i))
            text += QLatin1Char(kProcessorAlphabet[i]);
    return text;
}

// Order and repetition do not matter, and characters outside the alphabet, lower-case letters
// among them, are ignored: "A0" gives 1025, bits 10 and 0.
quint64 TSysUtil::MaskOfAffinityText(const QString &StringMask)
{
    quint64 mask = 0;
    for (int i = 0; i < kProcessorLetters; ++i)
        if (StringMask.contains(QLatin1Char(kProcessorAlphabet[i])))
            mask |= quint64(1) << i;
    return mask;
}

quint32 TSysUtil::GetProcessors(bool ForProcess)
{
    quint64 mask = 0;
    const bool read = ForProcess ? ReadMask(getpid(), mask) : ReadSystemMask(mask);
    // A mask that cannot be read counts as one processor.
    return read ? ProcessorsOfMask(mask) : 1;
}

void TSysUtil::SetProcessors(quint32 Number)
{
    if (Number > GetProcessors(false))
        throw Exception(QStringLiteral("Wrong processors count."));
    // Number 4 gives mask 15, processors 0 to 3. 64 is handled apart because shifting a 64-bit
    // value by its full width is undefined.
    WriteProcessMask(Number >= kMaskBits ? ~quint64(0) : (quint64(1) << Number) - 1);
}

QString TSysUtil::GetProcessAffinity()
{
    quint64 mask = 0;
    if (!ReadMask(getpid(), mask))
        mask = 1;
    return AffinityTextOfMask(mask);
}

void TSysUtil::SetProcessAffinity(const QString &StringMask)
{
    quint64 process = 0;
    quint64 system = 0;
    if (!ReadMask(getpid(), process) || !ReadSystemMask(system))
        return;
    const quint64 mask = MaskOfAffinityText(StringMask);
    // The system mask is an unbroken run of ones from bit 0, so a greater number means a bit
    // beyond it. With four processors the limit is 15: "03" gives 9 and is applied, "4" gives 16
    // and is ignored without an error.
    if (mask <= system)
        WriteProcessMask(mask);
}

// The priority's ordinal is the index into kNiceOfPriority, so both must keep the same order;
// tpNormal, ordinal 3, gives niceness 0. Linux applies the value to the single thread whose id is
// given.
void TSysUtil::ApplyThreadPriority(qint64 ThreadId, TThreadPriority Priority)
{
    // Raising a priority needs a privilege the program usually lacks; the
    // scheduler then keeps the old one, which is all a caller could do anyway.
    setpriority(PRIO_PROCESS, id_t(ThreadId), kNiceOfPriority[size_t(Priority)]);
}

// Other threads already running keep their niceness; threads the caller starts afterwards inherit
// the new one.
void TSysUtil::SetProcessPriority(TThreadPriority Priority)
{
    ApplyThreadPriority(CurrentThreadId(), Priority);
}
