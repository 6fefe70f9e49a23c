// Connecting, running statements and scripts, transactions and the rules
// for a lost link.
#include "database/Class_DB_Types.h"

#include "core/Hooks.h"
#include "core/Type_Functions.h"
#include "platform/db/SqlText.h"

#include <QFile>

namespace {

// Has the form of a query parameter, so ExecuteQuery must replace it before SetSQL parses the
// text. Left in place it would be bound as a value, and a table name cannot be a bound value.
const QString TableMarker = QStringLiteral(":Table");
const QString SettingTable = QStringLiteral("Setting");

} // namespace

// Tests the message text, not the error code, so it must be asked before SetMessage puts a
// translated text in its place.
bool TDBConnection::IsAccessDenied(const Exception &Error)
{
    return Error.Message().contains(QStringLiteral("Access denied for user"), Qt::CaseInsensitive);
}

TDBConnection::TDBConnection()
    : FQuery(std::make_unique<TDBQuery>(this)), FScript(std::make_unique<TDBScript>(this))
{
    FParams.ConnectTimeoutSec = 5;
}

TDBConnection::~TDBConnection() = default;

// ---- connecting -------------------------------------------------------------

void TDBConnection::ApplyLogin()
{
    FParams.Host = DBLogin.Host;
    FParams.Port = unsigned(DBLogin.Port);
    FParams.User = DBLogin.User;
    FParams.Password = DBLogin.Password;
    FParams.ReadTimeoutSec = DBLogin.ReadTimeout;
    FParams.WriteTimeoutSec = DBLogin.WriteTimeout;
}

void TDBConnection::OpenLink()
{
    try {
        FLink.Open(FParams);
    } catch (const MariaDB::TError &error) {
        RaiseConnectError(EMyError(error));
    }
}

// Never returns. Works on a copy, so the error code reaches the caller unchanged and only the
// message is replaced; an error that fits no case is thrown with its own text.
void TDBConnection::RaiseConnectError(const EMyError &Error) const
{
    EMyError translated = Error;
    switch (Error.ErrorCode()) {
    case MariaDB::ErrBadDatabase:
        translated.SetMessage(Hooks::GetVarFormat(QStringLiteral("BadDB"), {FParams.Database}));
        break;
    case MariaDB::ErrCantConnect:
        translated.SetMessage(
            Hooks::GetVarFormat(QStringLiteral("CantConnectToServer"),
                                {FParams.Host + u':' + QString::number(FParams.Port)}) +
            QStringLiteral("\r\n") + Error.Message());
        break;
    default:
        if (IsAccessDenied(Error))
            translated.SetMessage(
                Hooks::GetVarFormat(QStringLiteral("DBAccessDenied"), {FParams.Database}));
    }
    throw translated;
}

void TDBConnection::Connect(const QString &ADataBase)
{
    // The name is compared with its case, so asking for "Media" while "media" is open reconnects.
    // An empty name connects to the server without choosing a database.
    if (Connected() && FParams.Database == ADataBase)
        return;
    Disconnect();
    // A port outside TCP's range would reach another port once the client
    // cuts it to 16 bits.
    if (!DBLogin.IsValid() || DBLogin.Port < 1 || DBLogin.Port > 65535)
        throw Exception(Hooks::GetVar(QStringLiteral("DBLoginInvalid")));
    ApplyLogin();
    FParams.Database = ADataBase;
    OpenLink();
    // The link is open by now, but a database that could not be inspected must not count as
    // connected, so each failure closes the link before it is passed on.
    try {
        AfterConnect();
    } catch (const EMyError &error) {
        Disconnect();
        RaiseConnectError(error);
    } catch (...) {
        Disconnect();
        throw;
    }
}

void TDBConnection::Disconnect()
{
    // FParams is kept, which lets OpenLink reopen the same database. The transaction ends with the
    // session, so its flag goes too.
    FLink.Close();
    FInTransaction = false;
}

void TDBConnection::AssignConnection(const TDBConnection &AConnection)
{
    FCharSet = AConnection.FCharSet;
    DBLogin = AConnection.DBLogin;
    FParams = AConnection.FParams;
    FUseUnicode = AConnection.FUseUnicode;
    ApplyLogin();
}

void TDBConnection::AfterConnect()
{
    // A link reopened by Guarded does not pass through here, so it keeps its count until the next
    // Connect.
    ReconnectionCount = 0;
    InspectDatabase();
}

void TDBConnection::ReadBaseTables()
{
    BaseTables.clear();
    Query().SetSQL(QStringLiteral("SHOW TABLES;"));
    Query().Execute();
    for (; !Query().Eof(); Query().Next())
        BaseTables << Query().Fields(0).AsString();
}

void TDBConnection::InspectDatabase()
{
    if (FParams.Database.isEmpty())
        return;
    ReadBaseTables();
    // Reset before the Setting table is looked for, so a database without one ends up with an
    // unknown type and no version instead of the values of the one before.
    Version.clear();
    DBType = TDBType::dbUnknown;
    if (!TableExists(SettingTable) ||
        !ExecuteQuery(QStringLiteral("SELECT * FROM `:Table`"), SettingTable))
        return;
    TDBTypeHelper::FromString(DBType, GetFieldValue(Query(), QStringLiteral("DB_Type"), QString()));
    Version = GetFieldValue(Query(), QStringLiteral("DB_Version"), QString());
}

void TDBConnection::EnsureConnected()
{
    if (!Connected())
        Connect(QString());
}

// ---- the link and its loss --------------------------------------------------

TRetryMode TDBConnection::ConnectionLost()
{
    // The first loss is answered with a reconnect, a further one with the error. This bound also
    // ends the recursion in Guarded.
    if (ReconnectionCount > 0)
        return TRetryMode::rmRaise;
    ++ReconnectionCount;
    return TRetryMode::rmReconnectExecute;
}

// Runs one piece of work on the link and turns the driver's errors into EMyError. After a lost
// link it reconnects, and repeats Run only if Repeatable is true and no transaction was open;
// otherwise the caller gets the original error, though the link is open again. For example, a
// repeatable SELECT outside a transaction is sent again, while a COMMIT is reported as failed.
void TDBConnection::Guarded(const std::function<void()> &Run, bool Repeatable)
{
    if (!Connected())
        throw EMyError(MariaDB::ErrServerGone,
                       QStringLiteral("Not connected to a database server"));
    try {
        Run();
        return;
    } catch (const MariaDB::TError &error) {
        if (!MariaDB::IsConnectionLoss(error.Code()))
            throw EMyError(error);
        // Read before Disconnect clears the flag.
        const bool wasInTransaction = FInTransaction;
        const TRetryMode mode = ConnectionLost();
        Disconnect();
        if (mode == TRetryMode::rmRaise)
            throw EMyError(error);
        // If reopening fails, the connect error raised here replaces the loss that led to it.
        OpenLink();
        // What changes data or reads the lost session's state may have been
        // done before the link broke: it is not sent a second time.
        if (mode != TRetryMode::rmReconnectExecute || !Repeatable || wasInTransaction)
            throw EMyError(error);
    }
    Guarded(Run, Repeatable);
}

MariaDB::TResult TDBConnection::RunStatement(const QString &Sql, const QVariantList &Params)
{
    MariaDB::TResult result;
    Guarded([&] { result = FLink.Execute(Sql, Params); }, MariaDB::IsRepeatable(Sql));
    return result;
}

void TDBConnection::RunScript(const QString &Sql)
{
    // Never repeated: the statements ahead of the break may already have taken effect.
    Guarded([&] { FLink.ExecuteMulti(Sql); }, false);
}

// ---- transactions -----------------------------------------------------------

void TDBConnection::StartTransaction()
{
    Guarded([this] { FLink.StartTransaction(); }, false);
    // Set only once the server has accepted the start, so a failed start leaves nothing to roll
    // back.
    FInTransaction = true;
}

void TDBConnection::Commit()
{
    // Lowered before the statement is sent, so it is down even when the commit throws.
    FInTransaction = false;
    Guarded([this] { FLink.Commit(); }, false);
}

void TDBConnection::Rollback()
{
    FInTransaction = false;
    Guarded([this] { FLink.Rollback(); }, false);
}

std::unique_ptr<IDBTransaction> TDBConnection::CreateTransaction()
{
    return std::make_unique<TDBTransactor>(this);
}

// ---- statements and scripts -------------------------------------------------

bool TDBConnection::ExecuteQuery(const QString &SQLText, const QString &Table)
{
    return ExecuteQuery(SQLText, Table, {});
}

bool TDBConnection::ExecuteQuery(const QString &SQLText, const QString &Table,
                                 const TDBParamPairs &Params)
{
    // The table name goes in as text before the parameters are parsed; the values are bound.
    // ParamByName throws for a pair whose name the statement does not contain.
    Query().SetSQL(MariaDB::SubstituteName(SQLText, TableMarker, Table));
    for (const auto &[name, value] : Params)
        Query().ParamByName(name).SetAsString(value);
    Query().Execute();
    return Query().HasData();
}

void TDBConnection::RollbackQuietly()
{
    if (!InTransaction())
        return;
    try {
        Rollback();
    } catch (const Exception &) {
        // The link is gone, and the server rolled back with it.
    }
}

void TDBConnection::RunScriptInTransaction(const QString &ParamName, const QString &ParamValue)
{
    try {
        StartTransaction();
        if (!ParamName.isEmpty())
            Script().MacroByName(ParamName).Value = ParamValue;
        Script().Execute();
        Commit();
    } catch (const Exception &error) {
        RollbackQuietly();
        // Passes on the message alone: an EMyError leaves here as a plain Exception without its
        // code.
        throw Exception(error.Message());
    } catch (...) {
        RollbackQuietly();
        throw;
    }
}

void TDBConnection::ExecuteScriptFile(const QString &ScripFileName, const QString &ParamName,
                                      const QString &ParamValue)
{
    // A script that cannot be read must not pass for one that ran.
    QFile file(ScripFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(Hooks::GetVarFormat(QStringLiteral("CantReadFile"),
                                            {ScripFileName, file.errorString()}));
    file.close();
    QStringList lines;
    TStringsTypeHelper::LoadFromFileUTF8(lines, ScripFileName);
    Script().SQL = lines;
    RunScriptInTransaction(ParamName, ParamValue);
}

void TDBConnection::ExecuteScriptText(const QString &ScriptText, const QString &ParamName,
                                      const QString &ParamValue)
{
    QStringList lines;
    TStringsTypeHelper::SetText(lines, ScriptText);
    Script().SQL = lines;
    RunScriptInTransaction(ParamName, ParamValue);
}

// ---- information ------------------------------------------------------------

QString TDBConnection::Info_DB_Version() const
{
    // Database "media" at version 2.1 gives "media (v.2.1)"; without a version the brackets hold
    // just "v.".
    return FParams.Database + QStringLiteral(" (v.") + Version + u')';
}

QString TDBConnection::Info_SQL_Version()
{
    if (!ExecuteQuery(QStringLiteral("SELECT Version()"), QString()) || Query().Eof())
        return QString();
    return Query().Fields(0).AsString();
}
