#include "core/Type_Functions.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    const char *Line;
    const char *Key;
    const char *Value;
    bool Result;
};

TEST(StorageLine, KeyValueSplitsAtTheFirstEquals)
{
    const SplitCase cases[] = {
        {"A=B=C", "A", "B=C", true}, {"A=", "A", "", true}, {"A", "A", "", true},
        {"=x", "", "x", false},      {"", "", "", false},
    };
    for (const SplitCase &c : cases) {
        QString key = "old", value = "old";
        EXPECT_EQ(TStringTypeHelper::SplitAt(c.Line, "=", key, value), c.Result) << c.Line;
        EXPECT_EQ(key, c.Key) << c.Line;
        EXPECT_EQ(value, c.Value) << c.Line;
    }
}

} // namespace
