/*
 * Throws an exception declared by the macro and catches it as Exception; message, class name and
 * UTF-8 text must come through.
 */
#include "core/Exception.h"

#include <gtest/gtest.h>

TALLYVOX_DECLARE_EXCEPTION(ETestError, Exception)

TEST(Exception, CarriesMessageAndClassName)
{
    try {
        throw ETestError(QStringLiteral("Ошибка: %1").arg(5));
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка: 5"));
        EXPECT_EQ(e.ClassName(), QStringLiteral("ETestError"));
        EXPECT_STREQ(e.what(), "Ошибка: 5");
    }
}
