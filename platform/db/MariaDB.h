#pragma once
// A thin layer over MariaDB Connector/C: one link to a server, statements
// with bound values, results read whole into memory, and the server's or the
// client library's error number with its message.
//
// Texts travel as UTF-8 (the link always speaks utf8mb4), so any character a
// QString holds reaches the server unchanged. Values are never written into
// SQL text: a statement marks them with "?" and they are bound in order.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <stdexcept>
#include <vector>

namespace MariaDB {

// Error numbers the callers look at.
enum : unsigned
{
    ErrBadDatabase = 1049, // unknown database
    ErrConnectionKilled = 1927,
    ErrCantConnect = 2003, // no server answers on that host and port (also what
                           // the client library reports as 2002 over TCP)
    ErrServerGone = 2006,  // the link broke between statements
    ErrServerLost = 2013   // the link broke during a statement
};

// An error of the server or of the client library.
class TError : public std::runtime_error
{
public:
    TError(unsigned ACode, const QString &AMessage);

    unsigned Code() const { return FCode; }
    const QString &Message() const { return FMessage; }

private:
    unsigned FCode;
    QString FMessage;
};

// Whether the error means that the link to the server is gone.
bool IsConnectionLoss(unsigned Code);
// Whether the error means that no server can be reached: the link is gone,
// timed out or cannot be made.
bool IsLinkFailure(unsigned Code);

// Whether Text holds a character beyond U+FFFF, which a "utf8" (three-byte)
// column can neither hold nor be compared with.
bool HasCharsBeyondBMP(const QString &Text);

struct TConnectParams
{
    QString Host;
    unsigned Port = 3306;
    QString User;
    QString Password;
    // Empty: no database selected.
    QString Database;
    unsigned ConnectTimeoutSec = 5;
    // How long one read or write of a statement may wait for the server; a
    // server that stops answering then ends the statement with
    // ErrServerLost instead of holding the program. 0: no limit.
    unsigned ReadTimeoutSec = 30;
    unsigned WriteTimeoutSec = 30;
};

// A result read whole. A NULL value is QVariant::fromValue(nullptr); integers
// are qlonglong (qulonglong above its range), floating-point and decimal
// columns double, dates QDate, date-times QDateTime (wall-clock time with
// Qt::UTC as a neutral zone), times QTime, binary columns QByteArray and
// every other column a QString.
struct TResult
{
    // Names of the columns; empty when the statement produced no result set.
    QStringList Names;
    std::vector<QVariantList> Rows;
    quint64 AffectedRows = 0;
    quint64 InsertId = 0;

    bool HasColumns() const { return !Names.isEmpty(); }
    // The column's position, its name compared ignoring case; -1 when absent.
    int IndexOf(const QString &Name) const;
    // Row readers look up a hundred columns of a wide join by name; after
    // this, each lookup is one hash probe instead of a scan of the names.
    void IndexNames();

private:
    // Case-folded name to the first column of that name; empty until
    // IndexNames, and then kept only while Names has not grown.
    QHash<QString, int> FFirstByName;
    qsizetype FIndexedNames = -1;
};

// One link to a server. Not for two threads at once.
class TLink
{
public:
    TLink();
    ~TLink();
    TLink(const TLink &) = delete;
    TLink &operator=(const TLink &) = delete;

    // Always over TCP (a host "localhost" included), with utf8mb4 and without
    // LOAD DATA LOCAL. Closes an open link first.
    void Open(const TConnectParams &Params);
    void Close();
    bool IsOpen() const;
    // The server's number for this link (what KILL takes).
    unsigned long ThreadId() const;

    // A statement on a link that is not open raises ErrServerGone.
    // Runs one statement as a prepared statement, binding Params to its "?"
    // marks in order. A null or invalid QVariant binds NULL.
    TResult Execute(const QString &Sql, const QVariantList &Params = {});
    // Runs statements separated by ";" as the server splits them, dropping
    // their results; the first failing statement stops the rest and raises.
    void ExecuteMulti(const QString &Sql);

    void StartTransaction();
    void Commit();
    void Rollback();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;

    void CheckOpen() const;
    [[noreturn]] void RaiseLinkError() const;
};

} // namespace MariaDB
