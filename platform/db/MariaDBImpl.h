#pragma once
// What the link's source files share; not for users of the layer.
#include "platform/db/MariaDB.h"

#include <mysql.h>

namespace MariaDB {

struct TLink::TImpl
{
    MYSQL *Handle = nullptr;
};

// The error of a handle or a statement as an exception.
TError HandleError(MYSQL *Handle);
TError StatementError(MYSQL_STMT *Statement);

// Runs a prepared statement on an open handle.
TResult ExecuteStatement(MYSQL *Handle, const QByteArray &Sql, const QVariantList &Params);

} // namespace MariaDB
