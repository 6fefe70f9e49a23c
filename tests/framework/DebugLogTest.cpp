/*
 * Checks the debug log by the bytes it leaves on disk, and what happens when logging is off or its
 * folder cannot be made. TDebug is used through static members, so the fixture swaps its Clock for
 * a fixed time, and the logging tests call InitByFolder with a scratch folder and the arguments
 * that decide whether logging is on. TearDown finalises the log and resets clock and locale, so
 * that nothing carries over into the next test.
 */
#include "common/TestUtil.h"
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "framework/Class_Debug.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

namespace {

constexpr qint64 kMsPerDay = 86400000;

class DebugLogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        SetUserLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        FFolder = FDir.filePath(QStringLiteral("Debug"));
        // The clock stands at 13:05:07.042 on 9 March 2024, which the expected prefixes spell out.
        SetNow(2024, 3, 9, 13 * 3600000LL + 5 * 60000 + 7 * 1000 + 42);
    }
    void TearDown() override
    {
        // Done while the scratch folder still exists; FDir removes it only when the fixture is
        // destroyed, after TearDown.
        TDebug::Finalize();
        TDebug::Clock = [] { return qint64(0); };
        ResetUserLocale();
    }
    void SetNow(int year, int month, int day, qint64 msOfDay)
    {
        TDateTime date = 0;
        TryEncodeDate(year, month, day, date);
        // Whole days times 86400000 plus the milliseconds into the day. The lambda below copies
        // the sum, so time stands still until the next SetNow.
        const qint64 now = static_cast<qint64>(date) * kMsPerDay + msOfDay;
        TDebug::Clock = [now] { return now; };
    }
    QString File(const char *date) const
    {
        return FFolder + QStringLiteral("/debug-") + QLatin1String(date) + QStringLiteral(".log");
    }

    QTemporaryDir FDir;
    QString FFolder;
};

TEST_F(DebugLogFixture, WithoutTheSwitchNothingIsCreated)
{
    // This argument merely begins with the word of the switch and must not count as it.
    TDebug::InitByFolder(FFolder, {QStringLiteral("/debugger")});
    TDebug::Log(QStringLiteral("text"));
    TDebug::Log(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    TDebug::Log(QStringLiteral("Call"), {QStringLiteral("x")}, QStringLiteral("y"));
    TDebug().New(QStringLiteral("direct")).Save();
    EXPECT_FALSE(QDir(FFolder).exists());
}

TEST_F(DebugLogFixture, LineForms)
{
    TDebug::InitByFolder(FFolder, {QStringLiteral("-DEBUG")});
    TDebug::Log(QStringLiteral("started"));
    TDebug::Log(QStringLiteral("CommonData.Load"), {QStringLiteral("dtUser")},
                QStringLiteral("True"));
    TDebug::Log(QStringLiteral("CommonData.Save"), {QStringLiteral("a"), QStringLiteral("b")},
                QString());
    TDebug::Log(QStringLiteral("Bare"), {}, QString());
    TDebug::Log(QStringLiteral("DataUpgrade"), Exception(QStringLiteral("disk full")));
    TDebug::Log(
        QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")});

    // The byte order mark comes once, at the start of the file. An empty result drops the arrow,
    // and an empty argument list drops the brackets. Later lines of a list are indented by 13
    // spaces, the width of the time and its blank, so the bars line up.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "13:05:07.042 | started\r\n"
                                "13:05:07.042 | CommonData.Load(dtUser) => True\r\n"
                                "13:05:07.042 | CommonData.Save(a, b)\r\n"
                                "13:05:07.042 | Bare\r\n"
                                "13:05:07.042 | DataUpgrade => Error:disk full\r\n"
                                "13:05:07.042 | first\r\n"
                                "             | second\r\n"
                                "             | third\r\n";
    EXPECT_EQ(testutil::ReadBytes(File("2024-03-09")), expected);
}

TEST_F(DebugLogFixture, TimePrefixUsesTheUserTimeSeparator)
{
    SetUserLocale(QLocale(QLocale::Finnish, QLocale::Finland));
    // Only the separators between hours, minutes and seconds follow the locale; the point before
    // the milliseconds is fixed.
    const QChar sep = UserFormatSettings().TimeSeparator;
    EXPECT_EQ(TDebug::GetTimePrefix(), QStringLiteral("13") + sep + QStringLiteral("05") + sep +
                                           QStringLiteral("07.042 | "));
}

TEST_F(DebugLogFixture, EachDayHasItsOwnFile)
{
    TDebug::InitByFolder(FFolder, {QStringLiteral("debug")});
    // One millisecond short of a full day is 23:59:59.999. The clock moves on after InitByFolder,
    // so the file has to be chosen when a line is logged.
    SetNow(2024, 3, 9, kMsPerDay - 1);
    TDebug::Log(QStringLiteral("before midnight"));
    SetNow(2024, 3, 10, 0);
    TDebug::Log(QStringLiteral("after midnight"));
    EXPECT_EQ(testutil::ReadBytes(File("2024-03-09")), "\xEF\xBB\xBF"
                                                       "23:59:59.999 | before midnight\r\n");
    EXPECT_EQ(testutil::ReadBytes(File("2024-03-10")), "\xEF\xBB\xBF"
                                                       "00:00:00.000 | after midnight\r\n");
}

TEST_F(DebugLogFixture, FolderWithoutSeparatorAndUnwritableFolder)
{
    // The folder is named without its final separator: the files still go inside it.
    TDebug::InitByFolder(FFolder, {QStringLiteral("debug")});
    EXPECT_TRUE(TDebug::DebugFolder().endsWith(u'/'));
    // A folder that cannot be created drops the lines without a word.
    testutil::WriteBytes(FDir.filePath(QStringLiteral("file")), "x");
    TDebug::InitByFolder(FDir.filePath(QStringLiteral("file/Debug")), {QStringLiteral("debug")});
    EXPECT_NO_THROW(TDebug::Log(QStringLiteral("lost")));
    TDebug::Finalize();
    // An empty folder name selects a default folder that ends in /Debug/.
    TDebug::InitByFolder(QString(), {});
    EXPECT_TRUE(TDebug::DebugFolder().endsWith(QStringLiteral("/Debug/")));
}

} // namespace
