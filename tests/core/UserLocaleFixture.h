#pragma once
// Runs a suite once per user locale the program must handle: English (".",
// ":") and Russian (decimal comma, non-breaking group separator).
#include "core/FormatSettings.h"

#include <gtest/gtest.h>

class UserLocaleTest : public testing::TestWithParam<const char *>
{
protected:
    void SetUp() override { SetUserLocale(QLocale(QString::fromLatin1(GetParam()))); }
    void TearDown() override { ResetUserLocale(); }

    bool IsRussian() const { return QString::fromLatin1(GetParam()).startsWith(u"ru"); }
    // An English expectation with the locale's decimal separator.
    QString Dec(QString english) const
    {
        return IsRussian() ? english.replace(u'.', u',') : english;
    }
};

#define INSTANTIATE_FOR_USER_LOCALES(Suite)                                                        \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Locales, Suite, testing::Values("en_US", "ru_RU"),                                         \
        [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); })
