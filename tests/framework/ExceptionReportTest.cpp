/*
 * Checks the reports that TExceptionUtil writes for caught exceptions: their exact bytes, the
 * lines that drop out when facts are absent, the folder they land in and the separation of
 * threads. The fixture places the utility on a program path in a temporary folder and pins clock,
 * versions and system name, so expected texts can be spelled out. FUtil has to be created first,
 * normally through Make; then exceptions go in through Log, Throw or the global hooks, and the log
 * is read back and split at its separator lines. Details and a call stack are handed over before
 * the exception, since they belong to the report that comes next.
 */
#include "common/TestUtil.h"
#include "core/Exception.h"
#include "core/Hooks.h"
#include "framework/AppEvents.h"
#include "framework/CrashReport.h"
#include "framework/Exception_Functions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <barrier>
#include <thread>

namespace {

// Gives the tests an exception with a class name of its own, so the bracketed line of a report can
// be told from that of the base Exception.
TALLYVOX_DECLARE_EXCEPTION(EConvertError, Exception)

const QString kSeparator(80, u'=');

// A program file in a folder of its own, with the report's facts fixed.
class ReportFixture : public ::testing::Test
{
protected:
    // FUtil stays null until this has run. The function returns void because ASSERT_TRUE leaves it
    // with a plain return.
    void Make(const QStringList &args = {})
    {
        ASSERT_TRUE(FDir.isValid());
        // The folder must exist for the log to be created beside the program. The program file
        // itself is not created, only its path is used.
        QDir().mkpath(FDir.filePath(QStringLiteral("bin")));
        FExe = FDir.filePath(QStringLiteral("bin/Tallyvox"));
        FUtil = std::make_unique<TExceptionUtil>(FExe, args);
        // Keeps a log that cannot go beside the program inside the temporary folder as well.
        FUtil->SetFallbackLogFolder(FDir.filePath(QStringLiteral("data")));
        // Date and time are encoded separately and added to one value: 2024, 5, 6 and 7, 8, 9 come
        // out as 06.05.2024 07:08:09 at the head of a report.
        FUtil->Clock = [] {
            TDateTime date = 0, time = 0;
            TryEncodeDate(2024, 5, 6, date);
            TryEncodeTime(7, 8, 9, 0, time);
            return date + time;
        };
        // Fixed texts make the OS and EXE lines independent of the machine that runs the test.
        FUtil->AppInfo.OSVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm) 64bit");
        FUtil->AppInfo.ExeVersion = QStringLiteral("1.2.3.4");
        TDateTime date = 0, time = 0;
        TryEncodeDate(2024, 2, 1, date);
        TryEncodeTime(3, 4, 5, 0, time);
        FUtil->AppInfo.ExeCreateTime = date + time;
    }
    QString LogText() const
    {
        // fromUtf8 drops a leading byte order mark, so the first report begins directly with its
        // date, like later ones. A test that checks the mark has to read the bytes.
        return QString::fromUtf8(testutil::ReadBytes(FUtil->GetLogFileName()));
    }
    // The reports of the log, without their separator lines.
    QStringList Reports() const
    {
        // Every report ends with a separator line, so the split leaves an empty last piece, and an
        // empty log yields one too. Removing empty strings gives size 2 for two reports and size 0
        // for an empty log.
        QStringList reports = LogText().split(kSeparator + QStringLiteral("\r\n"));
        reports.removeAll(QString());
        return reports;
    }
    // Throws and catches, so the pointer refers to an exception that went through a real throw.
    // The throw copies e as its static type E; passed as a base reference, it would lose its class
    // name.
    template <typename E> static std::exception_ptr Raise(const E &e)
    {
        try {
            throw e;
        } catch (...) {
            return std::current_exception();
        }
    }

    // Declared before FUtil, so the folder is removed only after the utility that writes into it
    // is gone.
    QTemporaryDir FDir;
    QString FExe;
    std::unique_ptr<TExceptionUtil> FUtil;
};

TEST_F(ReportFixture, ReportOfAWorkerErrorHasTheExactForm)
{
    // The argument with a space must return in quotes on the CMD line, the other one stays bare.
    Make({QStringLiteral("/Profile=Main"), QStringLiteral("two words")});
    FUtil->Details(QStringLiteral("DebugThread: TThreadUtil.PerformThread"));
    // A stack handed over explicitly is written although the component is off, as DEBUG: NO below
    // shows.
    FUtil->SetCallStack(QStringLiteral("Class_Media => TMediaList.Sort => 812 [14]\r\n"));
    // The blanks and the line end around the message must not reach the report.
    FUtil->Log(Raise(EConvertError(QStringLiteral("  '12x' is not a valid integer value \r\n"))));

    // The byte order mark needs a literal of its own: a hex escape takes all hex digits that
    // follow, so \xBF joined to the date would be read as \xBF06.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "06.05.2024 07:08:09\r\n"
                                "[EConvertError]\r\n"
                                "'12x' is not a valid integer value\r\n"
                                "\r\n"
                                "DETAILS:\r\n"
                                "DebugThread: TThreadUtil.PerformThread\r\n"
                                "\r\n"
                                "STACK:\r\n"
                                "Class_Media => TMediaList.Sort => 812 [14]\r\n"
                                "\r\n"
                                "DEBUG: NO\r\n"
                                "EXE: Tallyvox v.1.2.3.4 (01.02.2024 03:04:05)\r\n"
                                "CMD: " +
                                FExe.toUtf8() +
                                " /Profile=Main \"two words\"\r\n"
                                "OS: Debian GNU/Linux 12 (bookworm) 64bit\r\n" +
                                kSeparator.toUtf8() + "\r\n";
    // The path is spelled out instead of asked from FUtil, so that name and place of the log are
    // tested too.
    EXPECT_EQ(testutil::ReadBytes(FDir.filePath(QStringLiteral("bin/Tallyvox-error.log"))),
              expected);
}

TEST_F(ReportFixture, EmptyMessageAndMissingFactsLeaveTheirLinesOut)
{
    Make();
    // An empty version and a creation time of 0 count as unknown, and the EXE line shrinks to the
    // bare program name.
    FUtil->AppInfo.ExeVersion.clear();
    FUtil->AppInfo.ExeCreateTime = 0;
    // Sections 0 to 4 are the first five lines. The class name is passed in, yet the text opens
    // with DETAILS:, so an empty message takes the bracketed class line away with it.
    EXPECT_EQ(FUtil
                  ->BuildReportText({QString(), QStringLiteral("EConvertError"),
                                     QStringLiteral("detail"), QString()})
                  .section(QStringLiteral("\r\n"), 0, 4),
              QStringLiteral("DETAILS:\r\ndetail\r\n\r\nDEBUG: NO\r\nEXE: Tallyvox"));
}

TEST_F(ReportFixture, PendingDetailsGoToTheNextReportOnly)
{
    Make();
    FUtil->Details(QStringLiteral("first"));
    // An empty detail must add no line: first and second stand directly below each other in the
    // report.
    FUtil->Details(QString());
    FUtil->Details(QStringLiteral("second"));
    FUtil->Log(Raise(Exception(QStringLiteral("one"))));
    FUtil->Log(Raise(Exception(QStringLiteral("two"))));
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("DETAILS:\r\nfirst\r\nsecond\r\n\r\n")));
    // The first Log used up the collected details, so the second report lacks the whole block,
    // heading included.
    EXPECT_FALSE(reports[1].contains(QStringLiteral("DETAILS:")));
}

TEST_F(ReportFixture, ReportsOfOtherExceptionKinds)
{
    Make();
    FUtil->Log(std::make_exception_ptr(std::runtime_error("plain")));
    // An int has neither message nor class to show, so DEBUG: follows directly on the date line,
    // as section 1 of the second report.
    FUtil->Log(std::make_exception_ptr(42));
    // A null pointer writes nothing: three calls leave two reports.
    FUtil->Log(nullptr);
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("[std::runtime_error]\r\nplain\r\n")));
    EXPECT_TRUE(reports[1].section(QStringLiteral("\r\n"), 1, 1).startsWith("DEBUG: "));
}

TEST_F(ReportFixture, RepeatedStackLineNearestTheEndIsDropped)
{
    // In the first case B equals b without regard to case, and the later line goes. In the second
    // only the pair b, b shrinks, while a, a further from the end stays. Without equal neighbours
    // the text is unchanged.
    const struct
    {
        const char *Stack;
        const char *Expected;
    } cases[] = {
        {"a\r\nb\r\nB\r\n", "a\r\nb\r\n"},
        {"a\r\na\r\nb\r\nb\r\nc\r\n", "a\r\na\r\nb\r\nc\r\n"},
        {"a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TExceptionUtil::DropRepeatedLine(QString::fromLatin1(c.Stack)),
                  QString::fromLatin1(c.Expected))
            << c.Stack;
}

TEST_F(ReportFixture, SwitchesTurnTheComponentOnAndChooseTheNamedThreads)
{
    // The switches work with a dash, a slash or no prefix, and in any case of letters. Either
    // special switch also turns the component on; when both are given, threads win and timers stay
    // off.
    const struct
    {
        QStringList Args;
        bool Active;
        bool Timers;
        bool Threads;
    } cases[] = {
        {{}, false, false, false},
        {{"-debug"}, true, false, false},
        {{"/DebugTimers"}, true, true, false},
        {{"DEBUGTHREADS"}, true, false, true},
        {{"/DebugTimers", "/DebugThreads"}, true, false, true},
    };
    for (const auto &c : cases) {
        // Destroys the old utility before Make builds the next. The hooks below take no object, so
        // they depend on process-wide state that the late end of an old utility could disturb.
        FUtil.reset();
        Make(c.Args);
        const QString args = c.Args.join(u' ');
        EXPECT_EQ(FUtil->IsActive(), c.Active) << args.toStdString();
        EXPECT_EQ(FUtil->DebugLevel().Contains(TExceptionDebugLevel::edlTimer), c.Timers)
            << args.toStdString();
        EXPECT_EQ(FUtil->DebugLevel().Contains(TExceptionDebugLevel::edlThread), c.Threads)
            << args.toStdString();
        // Naming acts on the component only for the chosen kind of thread.
        std::thread([&] {
            // Each case uses a new thread, so a name given in the previous case cannot satisfy
            // this one.
            Hooks::ExceptionThreadName(QStringLiteral("worker"));
            Hooks::ExceptionTimerName(QStringLiteral("timer"));
            const QString expected = c.Threads  ? QStringLiteral("worker")
                                     : c.Timers ? QStringLiteral("timer")
                                                : QString();
            EXPECT_EQ(TCrashReport::ThreadName(), expected) << args.toStdString();
        }).join();
    }
}

TEST_F(ReportFixture, NoStackWhileTheComponentIsOff)
{
    Make();
    FUtil->Log(Raise(Exception(QStringLiteral("off"))));
    // From here on Log must collect a stack by itself, as no SetCallStack is called.
    FUtil->Enable(true);
    FUtil->Log(Raise(Exception(QStringLiteral("on"))));
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_FALSE(reports[0].contains(QStringLiteral("STACK:")));
    EXPECT_TRUE(reports[0].contains(QStringLiteral("DEBUG: NO")));
    EXPECT_TRUE(reports[1].contains(QStringLiteral("STACK:")));
    EXPECT_TRUE(reports[1].contains(QStringLiteral("DEBUG: YES")));
}

TEST_F(ReportFixture, ThreadsReportingAtOnceKeepTheirOwnLines)
{
    Make({QStringLiteral("/Debug")});
    // The frames of this test belong to the test program.
    FUtil->AppInfo.ModuleName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    constexpr int kThreads = 8;
    // Releases the eight workers together, so that their Details and Log calls overlap.
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The number is captured by value because the loop changes i while the threads run.
        // Everything else is shared by reference and outlives them through the joins.
        threads.emplace_back([&, i] {
            TCrashReport::SetThreadName(QStringLiteral("Worker %1").arg(i));
            start.arrive_and_wait();
            try {
                FUtil->Details(QStringLiteral("detail %1").arg(i));
                throw Exception(QStringLiteral("message %1").arg(i));
            } catch (...) {
                FUtil->Log(std::current_exception());
            }
        });
    }
    for (std::thread &t : threads)
        t.join();

    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), kThreads);
    QSet<int> seen;
    for (const QString &report : reports) {
        // Cuts the number out of the message: "message 5" followed by a line end gives 5. The set
        // must end up with eight different numbers, so no report may be lost or written twice.
        const int i = report.section(QStringLiteral("message "), 1).section(u'\r', 0, 0).toInt();
        seen << i;
        EXPECT_TRUE(report.contains(QStringLiteral("DETAILS:\r\ndetail %1\r\n\r\n").arg(i)))
            << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("Name=Worker %1\r\n").arg(i)))
            << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("ExceptionReportTest => ")))
            << report.toStdString();
        // A count of 1 shows that no detail or name of another thread slipped in.
        EXPECT_EQ(report.count(QStringLiteral("detail ")), 1) << report.toStdString();
        EXPECT_EQ(report.count(QStringLiteral("Name=Worker")), 1) << report.toStdString();
        EXPECT_TRUE(
            report.endsWith(QStringLiteral("OS: Debian GNU/Linux 12 (bookworm) 64bit\r\n")));
    }
    EXPECT_EQ(seen.size(), kThreads);
}

TEST_F(ReportFixture, AReportThatCannotTakeTheLockIsWrittenWithoutIt)
{
    Make();
    FUtil->SetReportLockWait(std::chrono::milliseconds(50));
    // The test itself holds the lock below, so the report has to come from another thread to find
    // it taken.
    const auto logFromAWorker = [this] {
        std::thread([this] {
            FUtil->Log(Raise(Exception(QStringLiteral("stuck behind"))));
        }).join();
    };
    {
        // Another report hangs inside the lock.
        const std::lock_guard hung(FUtil->ReportLock());
        // The worker is joined while the lock is still held; this would hang if Log waited without
        // a limit.
        logFromAWorker();
    }
    logFromAWorker();
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 2) << LogText().toStdString();
    // With clock and message fixed, the report written without the lock must match the ordinary
    // one exactly.
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("06.05.2024 07:08:09\r\n[Exception]\r\n")))
        << reports[0].toStdString();
    // The mark belongs at the start of the file only, so the second report must be appended
    // without one.
    EXPECT_EQ(testutil::ReadBytes(FUtil->GetLogFileName()).count("\xEF\xBB\xBF"), 1);
}

TEST_F(ReportFixture, LogGoesToTheDataFolderWhenTheProgramFolderIsNotWritable)
{
    ASSERT_TRUE(FDir.isValid());
    // A program folder that cannot hold files: its path runs through a file.
    testutil::WriteBytes(FDir.filePath(QStringLiteral("blocker")), "x");
    // A path through a file fails for every user, while withdrawn write permission would not stop
    // an administrator.
    FExe = FDir.filePath(QStringLiteral("blocker/bin/Tallyvox"));
    FUtil = std::make_unique<TExceptionUtil>(FExe, QStringList());
    // No fallback has been set yet, so this compares with the utility's own default and writes
    // nothing there.
    EXPECT_EQ(FUtil->LogFolder(), FUtil->FallbackLogFolder());

    // A log folder that turns unwritable later still loses no report.
    const QString data = FDir.filePath(QStringLiteral("data"));
    FUtil->SetLogFolder(FDir.filePath(QStringLiteral("blocker/logs")));
    FUtil->SetFallbackLogFolder(data);
    FUtil->Log(Raise(Exception(QStringLiteral("lands somewhere"))));
    EXPECT_TRUE(QString::fromUtf8(testutil::ReadBytes(data + QStringLiteral("/Tallyvox-error.log")))
                    .contains(QStringLiteral("lands somewhere")));
}

TEST_F(ReportFixture, WorkerErrorsReachTheReportThroughTheHooks)
{
    Make();
    FUtil->SetIsForceLog(true);
    // The lambda captures nothing: the worker can reach the utility only through the global hooks.
    std::thread([] {
        try {
            throw Exception(QStringLiteral("from a worker"));
        } catch (...) {
            // The details must go first, because ExceptionThrow writes the report and takes them
            // along.
            Hooks::ExceptionDetails(QStringLiteral("DebugThread: test"));
            Hooks::ExceptionThrow(std::current_exception());
        }
    }).join();
    const QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(
        QStringLiteral("from a worker\r\n\r\nDETAILS:\r\nDebugThread: test\r\n")));
}

TEST_F(ReportFixture, SilentAbortIsNotReported)
{
    Make();
    // EAbort ends an operation silently, so Throw must leave the log empty.
    FUtil->Throw(std::make_exception_ptr(EAbort(QStringLiteral("quiet"))));
    EXPECT_TRUE(LogText().isEmpty());
}

} // namespace
