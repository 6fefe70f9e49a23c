#include "platform/db/MariaDBImpl.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include <algorithm>
#include <mutex>

namespace MariaDB {

namespace {

// The client library sets itself up once per process, before any thread
// makes a handle.
void InitLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

QByteArray Utf8(const QString &Text)
{
    return Text.toUtf8();
}

} // namespace

TError::TError(unsigned ACode, const QString &AMessage)
    : std::runtime_error(AMessage.toStdString()), FCode(ACode), FMessage(AMessage)
{}

bool IsConnectionLoss(unsigned Code)
{
    return Code == CR_SERVER_GONE_ERROR || Code == CR_SERVER_LOST || Code == ER_CONNECTION_KILLED;
}

bool IsLinkFailure(unsigned Code)
{
    return IsConnectionLoss(Code) || Code == ErrCantConnect || Code == CR_CONNECTION_ERROR;
}

bool HasCharsBeyondBMP(const QString &Text)
{
    return std::any_of(Text.cbegin(), Text.cend(), [](QChar C) { return C.isSurrogate(); });
}

TError HandleError(MYSQL *Handle)
{
    return TError(mysql_errno(Handle), QString::fromUtf8(mysql_error(Handle)));
}

TError StatementError(MYSQL_STMT *Statement)
{
    return TError(mysql_stmt_errno(Statement), QString::fromUtf8(mysql_stmt_error(Statement)));
}

namespace {

// Column names are nearly always ASCII; folding those by hand spares the
// full Unicode folding, which cost more than reading the row.
QString FoldedName(const QString &Name)
{
    QString Folded = Name;
    for (QChar &C : Folded) {
        if (C.unicode() >= 0x80)
            return Name.toCaseFolded();
        if (C >= u'A' && C <= u'Z')
            C = QChar(C.unicode() + ('a' - 'A'));
    }
    return Folded;
}

} // namespace

void TResult::IndexNames()
{
    // Every row of a lookup comes back with the same wide column list: the
    // index of the last list is taken over when the names are the same.
    thread_local QStringList LastNames;
    thread_local QHash<QString, int> LastIndex;
    if (Names != LastNames) {
        QHash<QString, int> Index;
        Index.reserve(Names.size());
        for (int i = 0; i < Names.size(); ++i) {
            const QString Folded = FoldedName(Names[i]);
            if (!Index.contains(Folded))
                Index.insert(Folded, i);
        }
        LastNames = Names;
        LastIndex = std::move(Index);
    }
    FFirstByName = LastIndex;
    FIndexedNames = Names.size();
}

int TResult::IndexOf(const QString &Name) const
{
    if (FIndexedNames == Names.size())
        return FFirstByName.value(FoldedName(Name), -1);
    for (int i = 0; i < Names.size(); ++i)
        if (Names[i].compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TLink::TLink() : FImpl(std::make_unique<TImpl>()) {}

TLink::~TLink()
{
    Close();
}

void TLink::Open(const TConnectParams &Params)
{
    Close();
    InitLibrary();
    MYSQL *handle = mysql_init(nullptr);
    if (!handle)
        throw TError(CR_OUT_OF_MEMORY, QStringLiteral("The database client is out of memory"));
    // "localhost" would otherwise mean the server's socket file; the login
    // names a TCP port.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const unsigned timeout = Params.ConnectTimeoutSec;
    const unsigned readTimeout = Params.ReadTimeoutSec;
    const unsigned writeTimeout = Params.WriteTimeoutSec;
    // A server must not be able to ask for the client's files.
    const unsigned localInfile = 0;
    mysql_optionsv(handle, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(handle, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_optionsv(handle, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    mysql_optionsv(handle, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray host = Utf8(Params.Host), user = Utf8(Params.User),
                     password = Utf8(Params.Password), database = Utf8(Params.Database);
    if (!mysql_real_connect(handle, host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), Params.Port,
                            nullptr, CLIENT_MULTI_RESULTS)) {
        TError error = HandleError(handle);
        mysql_close(handle);
        // Over TCP the MySQL client calls an unreachable server 2003; this
        // library says 2002, which callers know as the socket's error.
        if (error.Code() == CR_CONNECTION_ERROR)
            error = TError(ErrCantConnect, error.Message());
        throw error;
    }
    FImpl->Handle = handle;
}

void TLink::Close()
{
    FImpl->Statements.Clear();
    if (FImpl->Handle)
        mysql_close(FImpl->Handle);
    FImpl->Handle = nullptr;
}

bool TLink::IsOpen() const
{
    return FImpl->Handle != nullptr;
}

unsigned long TLink::ThreadId() const
{
    return FImpl->Handle ? mysql_thread_id(FImpl->Handle) : 0;
}

void TLink::CheckOpen() const
{
    if (!FImpl->Handle)
        throw TError(ErrServerGone, QStringLiteral("Not connected to a database server"));
}

void TLink::RaiseLinkError() const
{
    throw HandleError(FImpl->Handle);
}

TResult TLink::Execute(const QString &Sql, const QVariantList &Params)
{
    CheckOpen();
    return ExecuteStatement(FImpl->Handle, FImpl->Statements, Utf8(Sql), Params);
}

void TLink::ExecuteMulti(const QString &Sql)
{
    CheckOpen();
    MYSQL *handle = FImpl->Handle;
    // Statements are split by the server only while a script runs; single
    // statements never are.
    if (mysql_set_server_option(handle, MYSQL_OPTION_MULTI_STATEMENTS_ON))
        RaiseLinkError();
    const auto fail = [handle] {
        const TError error = HandleError(handle);
        mysql_set_server_option(handle, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
        throw error;
    };
    const QByteArray sql = Utf8(Sql);
    if (mysql_real_query(handle, sql.constData(), sql.size()))
        fail();
    for (;;) {
        if (MYSQL_RES *result = mysql_store_result(handle))
            mysql_free_result(result);
        else if (mysql_field_count(handle) != 0)
            fail();
        const int next = mysql_next_result(handle);
        if (next < 0)
            break;
        if (next > 0)
            fail();
    }
    if (mysql_set_server_option(handle, MYSQL_OPTION_MULTI_STATEMENTS_OFF))
        RaiseLinkError();
}

void TLink::StartTransaction()
{
    CheckOpen();
    static const char sql[] = "START TRANSACTION";
    if (mysql_real_query(FImpl->Handle, sql, sizeof(sql) - 1))
        RaiseLinkError();
}

void TLink::Commit()
{
    CheckOpen();
    if (mysql_commit(FImpl->Handle))
        RaiseLinkError();
}

void TLink::Rollback()
{
    CheckOpen();
    if (mysql_rollback(FImpl->Handle))
        RaiseLinkError();
}

} // namespace MariaDB
