#pragma once
// The MariaDB server of the database tests (started by the ctest fixture
// "mariadb", or by hand with scripts/test-mariadb.sh start <folder> and
// TALLYVOX_MARIADB_STATE=<folder>): its port, a root login, names no other
// test uses, and a test base that gives each test its own database and drops
// everything the test made.
#include "database/Class_DB_Types.h"
#include "framework/Language_Functions.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace dbtest {

// The test server's port; 0 (with a failure recorded) when there is none.
int ServerPort();
// root on 127.0.0.1, without a password.
TDBLogin RootLogin();
// A name no other test process and no earlier test of this one used.
QString UniqueName(const QString &Prefix);

class TServerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A root connection to the test's own database (created empty).
    TDBConnection Admin;
    QString DBName;

    // A further database, dropped after the test.
    QString NewDatabase(const QString &Prefix = QStringLiteral("db"));
    // A database the test makes itself, dropped after the test.
    void Track(const QString &Database) { FDatabases << Database; }
    // A user with that password, dropped after the test; it may log in
    // from anywhere and has no rights yet.
    QString NewUser(const QString &Password);
    // Runs a statement as root on the test's database.
    void Exec(const QString &Sql);
    // The first column of the first record of a query as root.
    QVariant Scalar(const QString &Sql);
    // A connection with the login, not yet connected.
    std::unique_ptr<TDBConnection> NewConnection(const QString &User = QStringLiteral("root"),
                                                 const QString &Password = QString());
    // English texts for the translated messages, until the test ends.
    void UseEnglish();

private:
    QStringList FDatabases;
    QStringList FUsers;
    std::unique_ptr<TLanguageManager> FLanguage;
};

} // namespace dbtest
