/*
 * Gives each test a database of its own on a running MariaDB server and removes it afterwards. The
 * port comes from a file in the state folder; a port of 0 makes SetUp fail and TearDown skip the
 * server. Databases and users get unique names that are noted in two lists before they are
 * created, and TearDown drops what the lists hold over a link of its own. Exec and Scalar share
 * Admin's one query object, so each call replaces the result of the call before.
 */
#include "DBTestServer.h"

#include "framework/Language_Functions.h"
#include "platform/db/SqlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

namespace dbtest {

namespace {

// An environment variable that is set but empty counts as unset, and the folder compiled in is
// used.
QString StateFolder()
{
    const QByteArray fromEnvironment = qgetenv("TALLYVOX_MARIADB_STATE");
    return fromEnvironment.isEmpty() ? QStringLiteral(TALLYVOX_MARIADB_STATE)
                                     : QString::fromLocal8Bit(fromEnvironment);
}

} // namespace

int ServerPort()
{
    QFile file(StateFolder() + QStringLiteral("/port"));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no test server: " << file.fileName().toStdString()
                      << " is missing. ctest starts the server (fixture \"mariadb\"); by hand run"
                         " scripts/test-mariadb.sh start <folder> and set"
                         " TALLYVOX_MARIADB_STATE=<folder>";
        return 0;
    }
    // toInt gives 0 for a text that is no number, which callers treat like a missing server.
    return QString::fromLatin1(file.readAll()).trimmed().toInt();
}

TDBLogin RootLogin()
{
    TDBLogin login;
    login.Host = QStringLiteral("127.0.0.1");
    login.Port = ServerPort();
    login.User = QStringLiteral("root");
    return login;
}

QString UniqueName(const QString &Prefix)
{
    static std::atomic<int> counter{0};
    // The process number keeps parallel test programs apart, the counter the calls within one: in
    // process 4711 a first call with the prefix db gives tvx_db_4711_1, the next one
    // tvx_db_4711_2.
    return QStringLiteral("tvx_%1_%2_%3")
        .arg(Prefix)
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

void TServerTest::SetUp()
{
    Admin.DBLogin = RootLogin();
    ASSERT_NE(Admin.DBLogin.Port, 0);
    DBName = NewDatabase();
    Admin.Connect(DBName);
}

void TServerTest::TearDown()
{
    FLanguage.reset();
    // GoogleTest calls TearDown even after a fatal failure in SetUp; with port 0 nothing was
    // created and no server can be asked.
    if (Admin.DBLogin.Port == 0)
        return;
    // A fresh link: the test may have broken or closed the admin's.
    TDBConnection cleaner;
    cleaner.DBLogin = RootLogin();
    cleaner.Connect(QString());
    for (const QString &name : FDatabases)
        cleaner.ExecuteQuery(QStringLiteral("DROP DATABASE IF EXISTS `:Table`"), name);
    for (const QString &user : FUsers)
        cleaner.ExecuteQuery(QStringLiteral("DROP USER IF EXISTS `:Table`@'%'"), user);
}

QString TServerTest::NewDatabase(const QString &Prefix)
{
    const QString name = UniqueName(Prefix);
    FDatabases << name;
    TDBConnection creator;
    creator.DBLogin = RootLogin();
    creator.Connect(QString());
    creator.ExecuteQuery(QStringLiteral("CREATE DATABASE `:Table` DEFAULT CHARACTER SET utf8"),
                         name);
    return name;
}

QString TServerTest::NewUser(const QString &Password)
{
    const QString name = UniqueName(QStringLiteral("u"));
    FUsers << name;
    // The server takes no parameter for a password.
    EXPECT_FALSE(Password.contains(u'\'') || Password.contains(u'\\'));
    Admin.ExecuteQuery(
        QStringLiteral("CREATE USER `:Table`@'%' IDENTIFIED BY '") + Password + u'\'', name);
    return name;
}

void TServerTest::Exec(const QString &Sql)
{
    Admin.Query().SetSQL(Sql);
    Admin.Query().Execute();
}

QVariant TServerTest::Scalar(const QString &Sql)
{
    Exec(Sql);
    // Eof right after the run means an empty result; the invalid QVariant returned then reads as 0
    // or an empty text.
    if (Admin.Query().Eof()) {
        ADD_FAILURE() << "no record from " << Sql.toStdString();
        return {};
    }
    return Admin.Query().Fields(0).Value;
}

std::unique_ptr<TDBConnection> TServerTest::NewConnection(const QString &User,
                                                          const QString &Password)
{
    auto connection = std::make_unique<TDBConnection>();
    connection->DBLogin = RootLogin();
    connection->DBLogin.User = User;
    connection->DBLogin.Password = Password;
    return connection;
}

void TServerTest::UseEnglish()
{
    static QTemporaryDir data;
    QFile choice(data.path() + QStringLiteral("/Language.ini"));
    ASSERT_TRUE(choice.open(QIODevice::WriteOnly | QIODevice::Truncate));
    choice.write("[Language]\r\nLanguage=ENG\r\n");
    choice.close();
    FLanguage = std::make_unique<TLanguageManager>();
    FLanguage->SetArguments({});
    FLanguage->InitLanguage(QStringLiteral(TALLYVOX_SOURCE_DIR) + "/resources/Language",
                            QStringLiteral("Tallyvox"), data.path() + u'/', nullptr);
    ASSERT_EQ(FLanguage->Locale(), "ENG");
}

} // namespace dbtest
