#include "core/Exception.h"
#include "core/Hooks.h"

#include <gtest/gtest.h>

namespace {
QStringList gDetails;
QString gThrown;

void RecordDetails(const QString &d) { gDetails << d; }
void RecordThrow(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const Exception &ex) {
        gThrown = ex.Message();
    }
}
QString Upper(const QString &key) { return key.toUpper(); }
} // namespace

TEST(Hooks, KeysAnswerThemselvesUntilALookupIsInstalled)
{
    EXPECT_EQ(Hooks::GetVar("Yes"), "Yes");
    EXPECT_EQ(Hooks::GetVarFormat("Value %s of %d%%", {"a", 5}), "Value a of 5%");
    Hooks::SetTextLookup(&Upper);
    EXPECT_EQ(Hooks::GetVar("Yes"), "YES");
    Hooks::SetTextLookup(nullptr);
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
