// A link killed by the server: what runs again and what does not.
#include "DBTestServer.h"

#include <QElapsedTimer>
#include <QThread>

using dbtest::TServerTest;

namespace {

// Asks over the link under test itself, since CONNECTION_ID() names the session that runs it. The
// answer replaces whatever result the connection's Query() held.
qint64 ConnectionId(TDBConnection &Connection)
{
    Connection.ExecuteQuery(QStringLiteral("SELECT CONNECTION_ID()"), QString());
    return Connection.Query().Fields(0).AsLargeInt();
}

} // namespace

class ConnectionLoss : public TServerTest
{
protected:
    void SetUp() override
    {
        TServerTest::SetUp();
        // A failed ASSERT in the base only leaves the base's SetUp, so without this check the
        // statements below would run on an Admin that was never connected.
        if (HasFatalFailure())
            return;
        // InnoDB keeps transactions, so an insert left uncommitted is undone when its link dies.
        Exec("CREATE TABLE `t` (`x` int) ENGINE=InnoDB");
        Exec("INSERT INTO `t` VALUES (1)");
    }

    // Kills the connection's link from the admin's and waits until the
    // server has let go of it.
    void Kill(TDBConnection &Connection)
    {
        const qint64 id = ConnectionId(Connection);
        Exec(QStringLiteral("KILL CONNECTION %1").arg(id));
        QElapsedTimer waited;
        waited.start();
        // KILL can return before the server has ended the session. Without the wait, the next
        // statement could still meet a half-closed link and the outcome would depend on timing.
        while (Scalar(QStringLiteral("SELECT COUNT(*) FROM `information_schema`.`PROCESSLIST` "
                                     "WHERE `ID` = %1")
                          .arg(id))
                   .toInt() > 0) {
            ASSERT_LT(waited.elapsed(), 10000) << "the server keeps connection " << id;
            QThread::msleep(10);
        }
    }

    int Rows(int X)
    {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM `t` WHERE `x` = %1").arg(X)).toInt();
    }
};

TEST_F(ConnectionLoss, ASelectRunsAgainOnceUntilTheNextConnect)
{
    auto c = NewConnection();
    c->Connect(DBName);
    Kill(*c);
    EXPECT_TRUE(c->ExecuteQuery("SELECT COUNT(*) FROM `t`", QString()));
    EXPECT_EQ(c->Query().Fields(0).AsInteger(), 1);
    EXPECT_EQ(c->ReconnectionCount, 1);

    // A second loss before a new connect raises and leaves the link closed.
    Kill(*c);
    try {
        c->ExecuteQuery("SELECT COUNT(*) FROM `t`", QString());
        ADD_FAILURE() << "a second loss ran the statement again";
    } catch (const EMyError &error) {
        EXPECT_TRUE(MariaDB::IsConnectionLoss(unsigned(error.ErrorCode())))
            << error.ErrorCode() << " " << error.Message().toStdString();
    }
    EXPECT_FALSE(c->Connected());
    // A closed link stays closed: even a statement that touches no table does not open it again.
    EXPECT_THROW(c->ExecuteQuery("SELECT 1", QString()), EMyError);

    c->Connect(DBName);
    // An explicit Connect sets the count back to 0, which gives the next lost SELECT its one
    // repeat again.
    EXPECT_EQ(c->ReconnectionCount, 0);
    Kill(*c);
    EXPECT_TRUE(c->ExecuteQuery("SELECT COUNT(*) FROM `t`", QString()));
}

TEST_F(ConnectionLoss, WhatMayHaveBeenDoneRaisesAfterReconnecting)
{
    const struct
    {
        const char *Name;
        // Before may be null, when a case needs no preparation; Run is the call that meets the
        // dead link.
        std::function<void(TDBConnection &)> Before, Run;
    } cases[] = {
        {"insert", nullptr,
         [](TDBConnection &c) { c.ExecuteQuery("INSERT INTO `t` VALUES (2)", QString()); }},
        {"last insert ID", nullptr, [](TDBConnection &c) { c.Query().GetLastID(); }},
        {"select in a transaction",
         [](TDBConnection &c) {
             // The same SELECT alone would be repeated. Here it must raise, because the insert
             // went with the old link and a repeat would count 1 row where the transaction had 2.
             c.StartTransaction();
             c.ExecuteQuery("INSERT INTO `t` VALUES (2)", QString());
         },
         [](TDBConnection &c) { c.ExecuteQuery("SELECT COUNT(*) FROM `t`", QString()); }},
        {"script", nullptr,
         [](TDBConnection &c) {
             c.Script().ExecuteScript(QStringList{"INSERT INTO `t` VALUES (2);"});
         }},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.Name);
        auto c = NewConnection();
        c->Connect(DBName);
        if (test.Before)
            test.Before(*c);
        Kill(*c);
        try {
            test.Run(*c);
            ADD_FAILURE() << "ran again after the loss";
        } catch (const EMyError &error) {
            EXPECT_TRUE(MariaDB::IsConnectionLoss(unsigned(error.ErrorCode())))
                << error.ErrorCode() << " " << error.Message().toStdString();
        }
        EXPECT_TRUE(c->Connected());
        EXPECT_FALSE(c->InTransaction());
        // Admin does the counting, so a repeated INSERT that committed would show as 1.
        EXPECT_EQ(Rows(2), 0);
        EXPECT_TRUE(c->ExecuteQuery("SELECT COUNT(*) FROM `t`", QString()));
        EXPECT_EQ(c->Query().Fields(0).AsInteger(), 1);
    }
}
