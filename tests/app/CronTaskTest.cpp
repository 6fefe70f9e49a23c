/*
 * Checks the crontask functions that build cron lines and edit the user's cron table. Built lines
 * are handed to sh after cron's own treatment, so quoting and the day test are judged by what the
 * program receives. The table tests create, replace, filter and delete lines and compare the table
 * file byte for byte. The fake has to be installed before a test body runs, because crontab is
 * found through PATH.
 */
#include "FakeCrontab.h"
#include "app/Frame_DataConfig.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using testutil::ReadBytes;
using testutil::WriteBytes;

namespace {

const QString TaskName = QStringLiteral("Tallyvox Pro  Backup (Night Desk)");

using apptest::WriteScript;

// Every test here works on a table in a temporary file through a fake
// "crontab" first on PATH; the user's own table is never touched.
class CronTask : public ::testing::Test
{
protected:
    // Dir and Table refer into Fake, so Fake has to stay declared before them.
    apptest::TFakeCrontab Fake;
    QTemporaryDir &Dir = Fake.Dir;
    const QString &Table = Fake.Table;

    void SetUp() override { Fake.Install(); }

    // What sh prints when cron runs the line: the five time fields are cut
    // off and cron's "%" rule applied (an unescaped one ends the command).
    QByteArray RunAsCron(const QByteArray &Line)
    {
        QByteArray command = Line;
        // Each pass drops the text up to and including the first space, so "5 17 * * * cmd" ends
        // as "cmd"; the fields must be separated by single spaces.
        for (int field = 0; field < 5; ++field)
            command = command.mid(command.indexOf(' ') + 1);
        QByteArray run;
        for (qsizetype i = 0; i < command.size(); ++i) {
            if (command[i] == '\\' && i + 1 < command.size() && command[i + 1] == '%') {
                run += '%';
                ++i;
            } else if (command[i] == '%') {
                break;
            } else {
                run += command[i];
            }
        }
        QProcess sh;
        sh.start("/bin/sh", {"-c", QString::fromUtf8(run)});
        EXPECT_TRUE(sh.waitForFinished());
        return sh.readAllStandardOutput();
    }
};

} // namespace

TEST_F(CronTask, CommandGivesTheProgramExactlyItsArguments)
{
    const QString program = Dir.path() + "/Tally vox's";
    // The script prints one bracketed line per argument, so an argument split at a space or
    // changed by the shell shows up.
    WriteScript(program, "printf '[%s]\\n' \"$@\"\n");
    const QString folder = Dir.path() + "/My \"Data\" 100% $HOME `x` 'q'";
    const QString command = crontask::BackupCommand(program, folder + "/");
    const QDate today = QDate::currentDate();
    const QByteArray expected = "[/Data=" + folder.toUtf8() + "]\n[/Backup]\n";

    EXPECT_EQ(RunAsCron(crontask::TaskLine(3 * 3600, 1, today, command, TaskName)), expected);
    // Every N days from the day of creation: today it runs, the day after not.
    EXPECT_EQ(RunAsCron(crontask::TaskLine(0, 7, today, command, TaskName)), expected);
    // One day has passed since creation and 1 % 7 is not 0, so the program is not started and
    // nothing is printed.
    EXPECT_EQ(RunAsCron(crontask::TaskLine(0, 7, today.addDays(-1), command, TaskName)), "");
}

TEST_F(CronTask, LineHoldsTimeClampedIntervalAndName)
{
    // The time is 61509 seconds, or 17:05:09: the seconds are dropped and the minute comes first.
    // The interval of 400 is cut to 365.
    const QByteArray line =
        crontask::TaskLine(17 * 3600 + 5 * 60 + 9, 400, QDate(2024, 1, 1), "'p'", TaskName);
    EXPECT_TRUE(line.startsWith("5 17 * * * ")) << line.constData();
    EXPECT_TRUE(line.contains("\\% 365 )) -eq ")) << line.constData();
    EXPECT_TRUE(line.endsWith(" 'p' # " + TaskName.toUtf8())) << line.constData();
    // An interval of 0 counts as daily, and a daily line has no day test before the command.
    EXPECT_TRUE(
        crontask::TaskLine(0, 0, QDate(2024, 1, 1), "'p'", TaskName).startsWith("0 0 * * * 'p'"));
}

TEST_F(CronTask, TextsCronCannotCarryAreRefused)
{
    // A line break would split the table line, and a backslash before a percent sign is cron's own
    // escape.
    for (const QString &text : {QString("/a\nb"), QString("/a\\%b"), QString("/a\rb")})
        EXPECT_THROW(crontask::BackupCommand("/usr/bin/tallyvox", text), ECronTaskError);
}

TEST_F(CronTask, CreateReplacesItsLineAndDeleteLeavesForeignLinesAlone)
{
    // The task's name in mid-line, or a shorter name at the end, does not make a line this task's
    // own.
    const QByteArray foreign = "# m h dom mon dow command\n"
                               "MAILTO=\"\"\n"
                               "*/5  * * * *\tbackup.sh   # " +
                               TaskName.toUtf8() +
                               " old\n"
                               "0 1 * * * other # Tallyvox Pro  Backup\n"
                               "\n";
    WriteBytes(Table, foreign);

    crontask::CreateTask(TaskName, "0 3 * * * first # " + TaskName.toUtf8());
    EXPECT_EQ(crontask::CreateTask(TaskName, "0 4 * * * second # " + TaskName.toUtf8()),
              "0 4 * * * second # " + TaskName);
    EXPECT_EQ(ReadBytes(Table), foreign + "0 4 * * * second # " + TaskName.toUtf8() + "\n");
    EXPECT_EQ(crontask::TaskLines(crontask::ReadTable(), TaskName),
              "0 4 * * * second # " + TaskName.toUtf8() + "\n");

    EXPECT_EQ(crontask::DeleteTask(TaskName), "0 4 * * * second # " + TaskName);
    EXPECT_EQ(ReadBytes(Table), foreign);
}

TEST_F(CronTask, ProgramLinesAreThoseOfEveryProfileOfThisProgramOnly)
{
    // Lines a and b count; c has a longer word, d goes on after the name, and e has the mark
    // inside a quoted argument.
    const QByteArray table = "0 1 * * * a # Tallyvox Pro  Backup\n"
                             "0 2 * * * b # Tallyvox Pro  Backup (Night Desk)\n"
                             "0 3 * * * c # Tallyvox Professional  Backup\n"
                             "0 4 * * * d # Tallyvox Pro  Backup # not ours\n"
                             "0 5 * * * echo '# Tallyvox Pro x'\n";
    EXPECT_EQ(crontask::ProgramLines(table, "Tallyvox Pro"),
              "0 1 * * * a # Tallyvox Pro  Backup\n"
              "0 2 * * * b # Tallyvox Pro  Backup (Night Desk)\n");
}

TEST_F(CronTask, AbsentTableReadsEmptyAndOtherFailuresRaise)
{
    EXPECT_EQ(crontask::ReadTable(), QByteArray());
    crontask::CreateTask(TaskName, "0 3 * * * x # " + TaskName.toUtf8());
    EXPECT_EQ(ReadBytes(Table), "0 3 * * * x # " + TaskName.toUtf8() + "\n");

    // From here the fake fails with this text, which has to reach the exception's message.
    Fake.Break("crontab: permission denied");
    try {
        crontask::ReadTable();
        FAIL() << "a failing crontab was taken as an empty table";
    } catch (const ECronTaskError &e) {
        EXPECT_TRUE(e.Message().contains("permission denied"));
    }
    EXPECT_THROW(crontask::WriteTable("x\n"), ECronTaskError);
}
