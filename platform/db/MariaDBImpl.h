#pragma once
// What the link's source files share; not for users of the layer.
#include "platform/db/MariaDB.h"

#include <mysql.h>

#include <QByteArray>

#include <utility>
#include <vector>

namespace MariaDB {

// The prepared statements of the texts a link ran last, so that a text run
// again and again (a lookup runs the same select for every item) is parsed
// and planned by the server once, not once a run. Freed before the handle
// is closed.
class TStatementCache
{
public:
    TStatementCache() = default;
    ~TStatementCache() { Clear(); }
    TStatementCache(const TStatementCache &) = delete;
    TStatementCache &operator=(const TStatementCache &) = delete;

    // The statement prepared for Sql, now the caller's; none when there is none.
    MYSQL_STMT *Take(const QByteArray &Sql);
    // Keeps a statement that ran well; the oldest is closed when full.
    void Put(const QByteArray &Sql, MYSQL_STMT *Statement);
    void Clear();

private:
    static constexpr size_t Capacity = 8;
    std::vector<std::pair<QByteArray, MYSQL_STMT *>> FItems;
};

struct TLink::TImpl
{
    MYSQL *Handle = nullptr;
    TStatementCache Statements;
};

// The error of a handle or a statement as an exception.
TError HandleError(MYSQL *Handle);
TError StatementError(MYSQL_STMT *Statement);

// Runs a prepared statement on an open handle.
TResult ExecuteStatement(MYSQL *Handle, TStatementCache &Cache, const QByteArray &Sql,
                         const QVariantList &Params);

} // namespace MariaDB
