/*
 * Checks how a program is entered in, found in and removed from the desktop's autostart folder.
 * Each test points XDG_CONFIG_HOME at a temporary folder, writes entries by hand or through
 * TAutoStartUtil, and then compares the files left or the name found. An entry is matched by its
 * command line, while its title decides which name a new entry gets.
 */
#include "common/TestUtil.h"
#include "framework/AutoStart_Functions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

const QString kTitle = QStringLiteral("Tallyvox Pro");
const QString kExe = QStringLiteral("/opt/Orvalis/Tallyvox/Tallyvox");
const QString kOther = QStringLiteral("/opt/Orvalis/Playout/Playout");

class AutoStartFixture : public ::testing::Test
{
protected:
    // FFolder is just a path here; the folder is not created, which the test of a missing folder
    // relies on.
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        qputenv("XDG_CONFIG_HOME", FDir.path().toUtf8());
        FFolder = FDir.filePath(QStringLiteral("autostart"));
    }
    // Keeps later tests from looking in a temporary folder that is deleted with the fixture.
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }
    void Entry(const QString &file, const QString &name, const QString &exec)
    {
        testutil::WriteBytes(
            FFolder + u'/' + file,
            ("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n").toUtf8());
    }
    // Sorting by name respects case, so "Tallyvox..." comes before "other...".
    QStringList Files() const { return QDir(FFolder).entryList(QDir::Files, QDir::Name); }
    QString Exec(const QString &file) const
    {
        const QString text = QString::fromUtf8(testutil::ReadBytes(FFolder + u'/' + file));
        // Takes the rest of the line after the first "Exec="; a file without one gives an empty
        // string.
        return text.section(QStringLiteral("Exec="), 1).section(u'\n', 0, 0);
    }

    QTemporaryDir FDir;
    QString FFolder;
    TAutoStartUtil FUtil;
};

TEST_F(AutoStartFixture, RemoveAllKeepsOnlyOtherPrograms)
{
    Entry("tallyvox.desktop", kTitle, '"' + kExe + '"');
    Entry("tallyvox-data.desktop", kTitle + " [1]",
          '"' + kExe + "\" /Data=\"/srv/data\" /Delay=1000");
    Entry("playout.desktop", "Playout", '"' + kOther + '"');
    testutil::WriteBytes(FFolder + "/notes.txt", '"' + kExe.toUtf8() + '"');
    // The last argument widens removal to entries with any parameters, so the one with /Data goes
    // too. notes.txt holds the same command but is no .desktop file, so it stays.
    FUtil.AutoStart(kTitle, kExe, QString(), true, true);
    EXPECT_EQ(Files(), (QStringList{"notes.txt", "playout.desktop"}));
}

TEST_F(AutoStartFixture, FurtherEntryOfATitleGetsANumberAndADelay)
{
    Entry("other.desktop", kTitle, '"' + kOther + '"');
    FUtil.AutoStart(kTitle, kExe, QString(), false);
    // The second call finds the entry of the first and adds nothing.
    FUtil.AutoStart(kTitle, kExe, QString(), false);
    // The title belongs to another program, so the new entry becomes "Tallyvox Pro [1]". In the
    // file name the spaces and brackets each turn into "_".
    ASSERT_EQ(Files(), (QStringList{"Tallyvox_Pro__1_.desktop", "other.desktop"}));
    EXPECT_EQ(Exec("Tallyvox_Pro__1_.desktop"), '"' + kExe + "\" /Delay=1000");
    // The entry is found although its command ends in /Delay=1000, so the delay is no part of the
    // comparison.
    EXPECT_EQ(FUtil.FindValueName(kTitle, kExe, QString()), kTitle + " [1]");
    EXPECT_TRUE(FUtil.IsAutoStart(kTitle, kExe, QString()));

    FUtil.AutoStart(kTitle, kExe, QString(), true);
    EXPECT_EQ(Files(), QStringList{"other.desktop"});
    EXPECT_FALSE(FUtil.IsAutoStart(kTitle, kExe, QString()));
}

TEST_F(AutoStartFixture, FindingComparesThePlainCommandWithoutCaseAndParametersWithCase)
{
    Entry("plain.desktop", "Plain", "\"/OPT/ORVALIS/TALLYVOX/TALLYVOX\"");
    Entry("data.desktop", "Data", "\"/OPT/ORVALIS/TALLYVOX/TALLYVOX\" /Data=\"/srv\"");
    EXPECT_EQ(FUtil.FindValueName(kTitle, kExe, QString()), QStringLiteral("Plain"));
    // With parameters the whole command is compared with case, so the upper-case path in
    // data.desktop no longer fits. The entry added next does, whatever its delay.
    EXPECT_EQ(FUtil.FindValueName(kTitle, kExe, "/Data=\"/srv\""), QString());
    Entry("exact.desktop", "Exact", '"' + kExe + "\" /Data=\"/srv\" /Delay=2000");
    EXPECT_EQ(FUtil.FindValueName(kTitle, kExe, "/Data=\"/srv\""), QStringLiteral("Exact"));
}

TEST_F(AutoStartFixture, MissingFolderFindsNothingAndSpecialCharactersStayQuoted)
{
    EXPECT_FALSE(FUtil.IsAutoStart(kTitle, kExe, QString()));
    FUtil.AutoStart(kTitle, kExe, QString(), true, true);
    // Removing must not create the folder when there is nothing to remove.
    EXPECT_FALSE(QDir(FFolder).exists());

    const QString odd = QStringLiteral("/opt/a \"b\" $HOME `x` 100%/prog");
    // Inside the quotes of an Exec line, quotes, dollar signs and backticks need a backslash, and
    // "%" is doubled because a single one starts a field code.
    EXPECT_EQ(TAutoStartUtil::QuoteArgument(odd),
              QStringLiteral("\"/opt/a \\\"b\\\" \\$HOME \\`x\\` 100%%/prog\""));
    FUtil.AutoStart(kTitle, odd, QString(), false);
    // Finding the entry again shows that the quoted form written to the file matches the one
    // searched for.
    EXPECT_TRUE(FUtil.IsAutoStart(kTitle, odd, QString()));
    FUtil.AutoStart(kTitle, odd, QString(), true, true);
    EXPECT_TRUE(Files().isEmpty());
}

} // namespace
