#include "common/TestUtil.h"
#include "core/Exception.h"
#include "core/ThreadTimer.h"
#include "core/Thread_Functions.h"
#include "data/Class_ListFiles.h"
#include "framework/Exception_Functions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <csignal>
#include <future>
#include <thread>
#include <unistd.h>

namespace {

// The handlers are installed here, in the test process; the crash happens in a
// forked child, which inherits them and the prepared report texts.
class CrashFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "fast");
        ASSERT_TRUE(FDir.isValid());
    }
    void Make(const QStringList &args)
    {
        FUtil = std::make_unique<TExceptionUtil>(QCoreApplication::applicationFilePath(), args);
        FUtil->SetLogFolder(FDir.path());
    }
    QString Log() const { return QString::fromUtf8(testutil::ReadBytes(FUtil->GetLogFileName())); }

    QTemporaryDir FDir;
    std::unique_ptr<TExceptionUtil> FUtil;
};

TEST_F(CrashFixture, FatalSignalLeavesAReport)
{
    const struct
    {
        int Signal;
        const char *Class;
    } cases[] = {
        {SIGSEGV, "[SIGSEGV]"}, {SIGABRT, "[SIGABRT]"}, {SIGFPE, "[SIGFPE]"}, {SIGBUS, "[SIGBUS]"}};
    Make({QStringLiteral("/Debug")});
    for (const auto &c : cases) {
        const int signal = c.Signal;
        EXPECT_EXIT(raise(signal), ::testing::KilledBySignal(signal), "");
        const QByteArray bytes = testutil::ReadBytes(FUtil->GetLogFileName());
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << c.Class;
        EXPECT_EQ(bytes.count("\xEF\xBB\xBF"), 1);
        const QString log = Log();
        EXPECT_TRUE(log.contains(QLatin1String(c.Class) + QStringLiteral("\r\n"))) << c.Class;
    }
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("STACK:\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("DEBUG: YES\r\nEXE: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("\r\nCMD: ")));
    EXPECT_TRUE(log.endsWith(QString(80, u'=') + QStringLiteral("\r\n")));
    EXPECT_EQ(log.count(QString(80, u'=')), 4);
}

TEST_F(CrashFixture, CrashWithTheComponentOffHasNoStack)
{
    Make({});
    EXPECT_EXIT(raise(SIGSEGV), ::testing::KilledBySignal(SIGSEGV), "");
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("[SIGSEGV]\r\nSegmentation fault at address ")));
    EXPECT_FALSE(log.contains(QStringLiteral("STACK:")));
    EXPECT_TRUE(log.contains(QStringLiteral("DEBUG: NO")));
}

__attribute__((noinline)) void Throw()
{
    throw Exception(QStringLiteral("escaped everything"));
}

void ThrowThroughNoexcept() noexcept
{
    Throw();
}

TEST_F(CrashFixture, UncaughtExceptionIsReportedBeforeTheProcessEnds)
{
    Make({QStringLiteral("/Debug")});
    EXPECT_EXIT(ThrowThroughNoexcept(), ::testing::KilledBySignal(SIGABRT), "");
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("[Exception]\r\nescaped everything\r\n")))
        << log.toStdString();
    // One report: the abort that follows is not reported again.
    EXPECT_EQ(log.count(QString(80, u'=')), 1);
}

TEST_F(CrashFixture, UncaughtExceptionIsReportedWhileAnotherReportHangs)
{
    Make({});
    FUtil->SetReportLockWait(std::chrono::milliseconds(50));
    const auto hangThenTerminate = [this] {
        std::promise<void> locked;
        std::thread([&] {
            FUtil->ReportLock().lock();
            locked.set_value();
            for (;;)
                pause();
        }).detach();
        locked.get_future().wait();
        ThrowThroughNoexcept();
    };
    EXPECT_EXIT(hangThenTerminate(), ::testing::KilledBySignal(SIGABRT), "");
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("[Exception]\r\nescaped everything\r\n")))
        << log.toStdString();
    EXPECT_EQ(log.count(QString(80, u'=')), 1);
}

// Faults on the program's own threads. The child that crashes is a fresh run of
// this program (not a fork), so that it can start without what
// AddressSanitizer adds in the test build: its own signal stack on every thread
// and its own SIGSEGV handling. It then meets a fault as a build without the
// sanitizer does, and writes its log into the folder the parent names.
class ThreadCrashTest : public ::testing::Test
{
protected:
    static constexpr const char *kFolderVariable = "TALLYVOX_TEST_CRASH_FOLDER";

    void SetUp() override
    {
        FStyle = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        QString folder = qEnvironmentVariable(kFolderVariable);
        if (folder.isEmpty()) {
            FDir.emplace();
            ASSERT_TRUE(FDir->isValid());
            folder = FDir->path();
        }
        FUtil = std::make_unique<TExceptionUtil>(QCoreApplication::applicationFilePath(),
                                                 QStringList{QStringLiteral("/DebugThreads")});
        FUtil->SetLogFolder(folder);
    }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, FStyle); }
    // Runs Crash in a child, which must end by Signal; answers its log.
    QString LogOfChild(const std::function<void()> &Crash, int Signal)
    {
        QFile::remove(FUtil->GetLogFileName());
        QByteArray asan = qgetenv("ASAN_OPTIONS");
        if (!asan.isEmpty())
            asan += ':';
        asan += "handle_segv=0:use_sigaltstack=0:allow_user_segv_handler=1";
        const testutil::ScopedEnv options("ASAN_OPTIONS", asan);
        const testutil::ScopedEnv folder(kFolderVariable, FUtil->LogFolder().toUtf8());
        EXPECT_EXIT(Crash(), ::testing::KilledBySignal(Signal), "");
        return QString::fromUtf8(testutil::ReadBytes(FUtil->GetLogFileName()));
    }

    std::string FStyle;
    std::optional<QTemporaryDir> FDir;
    std::unique_ptr<TExceptionUtil> FUtil;
};

volatile bool gDeeper = true;

// Eats the stack 4 KiB a call until it runs out.
__attribute__((noinline)) int Overflow(int depth)
{
    volatile char frame[4096];
    frame[depth % sizeof(frame)] = static_cast<char>(depth);
    return gDeeper ? Overflow(depth + 1) + frame[depth % sizeof(frame)] : 0;
}

// A real fault; the sanitizers must not turn it into a report of their own.
__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThroughNull()
{
    volatile int *volatile target = nullptr;
    *target = 1;
}

[[noreturn]] void WaitForTheEnd()
{
    for (;;)
        pause();
}

TEST_F(ThreadCrashTest, StackOverflowOnAThreadOfTheProgramLeavesAReport)
{
    const struct
    {
        const char *Thread;
        std::function<void()> Crash;
    } cases[] = {
        {"worker",
         [] {
             TThreadUtil::Run([] { Overflow(0); });
             WaitForTheEnd();
         }},
        {"thread timer",
         [] {
             TThreadTimer timer(QStringLiteral("OverflowTimer"), false, 1,
                                [](QObject *) { Overflow(0); });
             timer.Start();
             WaitForTheEnd();
         }},
        {"play-log reader",
         [] {
             // The calling thread reads too: only a reader of the pool overflows.
             const std::thread::id Caller = std::this_thread::get_id();
             ListFiles::ForEachIndex(2, 2, [Caller](qsizetype) {
                 if (std::this_thread::get_id() == Caller)
                     WaitForTheEnd();
                 Overflow(0);
             });
         }},
    };
    for (const auto &c : cases) {
        const QString log = LogOfChild(c.Crash, SIGSEGV);
        EXPECT_TRUE(log.contains(QStringLiteral("[SIGSEGV]\r\nSegmentation fault at address ")))
            << c.Thread << "\n"
            << log.toStdString();
        EXPECT_EQ(log.count(QString(80, u'=')), 1) << c.Thread;
    }
    // Without a signal stack of its own the thread dies silently: the child
    // really runs without the sanitizer's.
    const QString log = LogOfChild(
        [] {
            std::thread([] { Overflow(0); }).detach();
            WaitForTheEnd();
        },
        SIGSEGV);
    EXPECT_FALSE(log.contains(QStringLiteral("[SIGSEGV]"))) << log.toStdString();
}

TEST_F(ThreadCrashTest, NullWriteOnAWorkerLeavesAReportNamingTheThread)
{
    const QString log = LogOfChild(
        [] {
            TThreadUtil::Run(&WriteThroughNull);
            WaitForTheEnd();
        },
        SIGSEGV);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "[SIGSEGV]\r\nSegmentation fault at address 0000000000000000\r\n\r\nDETAILS:\r\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("; Name=ThreadUtil.AnonymousThread\r\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("STACK:\r\n"))) << log.toStdString();
}

} // namespace
