#pragma once
// A fake "crontab" first on PATH that keeps its table in a temporary file, so
// that no test ever reads or changes the user's own table. The set-up fails
// when the crontab found is not this one.
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace apptest {

inline void WriteScript(const QString &Path, const QByteArray &Body)
{
    testutil::WriteBytes(Path, "#!/bin/sh\n" + Body);
    ASSERT_TRUE(
        QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

class TFakeCrontab
{
public:
    QTemporaryDir Dir;
    QString Table = Dir.path() + "/table";
    testutil::ScopedEnv Path{"PATH",
                             (Dir.path() + ":" + qEnvironmentVariable("PATH")).toLocal8Bit()};
    testutil::ScopedEnv TableVar{"FAKE_CRONTAB_TABLE", Table.toLocal8Bit()};

    // Call from the test's SetUp: an ASSERT stops the test there.
    void Install()
    {
        WriteScript(Dir.path() + "/crontab", "case \"$1\" in\n"
                                             "-l) [ -f \"$FAKE_CRONTAB_TABLE\" ] || { echo \"no "
                                             "crontab for tester\" >&2; exit 1; }\n"
                                             "    cat \"$FAKE_CRONTAB_TABLE\";;\n"
                                             "-) cat > \"$FAKE_CRONTAB_TABLE\";;\n"
                                             "*) exit 2;;\n"
                                             "esac\n");
        ASSERT_EQ(QStandardPaths::findExecutable("crontab"), Dir.path() + "/crontab")
            << "the crontab found is not the test's own";
    }
    // A crontab that refuses everything with Message.
    void Break(const QByteArray &Message)
    {
        WriteScript(Dir.path() + "/crontab", "echo '" + Message + "' >&2\nexit 1\n");
    }
};

} // namespace apptest
