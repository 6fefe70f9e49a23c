#include "common/TestUtil.h"
#include "core/Exception.h"
#include "framework/Exception_Functions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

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

} // namespace
