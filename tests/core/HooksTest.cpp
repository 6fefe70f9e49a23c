/*
 * Checks the process-wide hooks that look up texts, take errors and name threads and timers. The
 * tests install plain functions, which record what they get in globals, then call Hooks and
 * compare. Installed functions outlive a test, so each test puts nullptr back, which restores the
 * default answers.
 */
#include "core/Hooks.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

namespace {
QStringList gDetails;
QString gThrown;

void RecordDetails(const QString &d)
{
    gDetails << d;
}
void RecordThrow(std::exception_ptr e)
{
    try {
        // An exception_ptr gives no direct access to its exception; rethrowing it is the way to
        // read the message.
        std::rethrow_exception(e);
    } catch (const Exception &ex) {
        gThrown = ex.Message();
    }
}
QString Upper(const QString &key)
{
    return key.toUpper();
}
} // namespace

TEST(Hooks, KeysAnswerThemselvesUntilALookupIsInstalled)
{
    EXPECT_EQ(Hooks::GetVar("Yes"), "Yes");
    EXPECT_EQ(Hooks::GetVarFormat("Value %s of %d%%", {"a", 5}), "Value a of 5%");
    Hooks::SetTextLookup(&Upper);
    EXPECT_EQ(Hooks::GetVar("Yes"), "YES");
    Hooks::SetTextLookup(nullptr);
    // Clearing the lookup takes effect at once: the upper-case answer is not remembered.
    EXPECT_EQ(Hooks::GetVar("Yes"), "Yes");
}

TEST(Hooks, ErrorsReachTheInstalledSink)
{
    Hooks::SetErrorSink(&RecordDetails, &RecordThrow);
    Hooks::ExceptionDetails("DebugThread: here");
    Hooks::ExceptionThrow(std::make_exception_ptr(Exception("boom")));
    Hooks::SetErrorSink(nullptr, nullptr);
    EXPECT_EQ(gDetails, QStringList{"DebugThread: here"});
    EXPECT_EQ(gThrown, "boom");
    // Without a sink nothing raises.
    Hooks::ExceptionThrow(std::make_exception_ptr(Exception("ignored")));
}

namespace {
QStringList gNames;
void RecordThreadName(const QString &name)
{
    gNames << "thread:" + name;
}
void RecordTimerName(const QString &name)
{
    gNames << "timer:" + name;
}
bool Inactive()
{
    return false;
}
} // namespace

TEST(Hooks, ThreadNamingAndTheActiveSwitchReachTheInstalledReporting)
{
    // Without a reporting, naming does nothing and errors count as reported.
    Hooks::ExceptionThreadName("ignored");
    EXPECT_TRUE(Hooks::ExceptionIsActive());
    Hooks::SetThreadNaming(&RecordThreadName, &RecordTimerName);
    Hooks::SetErrorActive(&Inactive);
    Hooks::ExceptionThreadName("worker");
    Hooks::ExceptionTimerName("timer");
    // The answer now comes from Inactive, since without a function installed it is true.
    EXPECT_FALSE(Hooks::ExceptionIsActive());
    Hooks::SetThreadNaming(nullptr, nullptr);
    Hooks::SetErrorActive(nullptr);
    EXPECT_EQ(gNames, (QStringList{"thread:worker", "timer:timer"}));
    EXPECT_TRUE(Hooks::ExceptionIsActive());
}
