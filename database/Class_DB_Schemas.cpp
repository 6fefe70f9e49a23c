// The databases of a server and the tables of the current one.
#include "database/Class_DB_Types.h"

#include "core/Hooks.h"
#include "core/Type_Functions.h"
#include "platform/db/SqlText.h"

namespace {

// Its row carries the database's type and version; CleanTables skips it, so both survive the
// emptying.
const QString SettingTable = QStringLiteral("Setting");

// One statement per line: "DROP TABLE" with Files and Users gives a line for each, the name
// quoted. No tables give no lines.
QStringList StatementsPerTable(const QString &Statement, const QStringList &Tables)
{
    QStringList lines;
    for (const QString &table : Tables)
        lines << Statement + u' ' + MariaDB::QuoteName(table) + u';';
    return lines;
}

} // namespace

bool TDBConnection::SchemaExists(const QString &BaseName)
{
    EnsureConnected();
    // SHOW DATABASES LIKE would take "_" and "%" for wildcards; the server's
    // comparison here ignores case, so the name is compared again exactly.
    Query().SetSQL(QStringLiteral("SELECT `SCHEMA_NAME` FROM `information_schema`.`SCHEMATA` "
                                  "WHERE `SCHEMA_NAME` = :Base"));
    Query().ParamByName(QStringLiteral("Base")).SetAsString(BaseName);
    Query().Execute();
    for (; !Query().Eof(); Query().Next())
        if (Query().Fields(0).AsString() == BaseName)
            return true;
    return false;
}

// An existing database is accepted as long as it is empty: ThrowIfExists looks at its tables after
// connecting, not at the name. When it throws, the connection stays on that database.
void TDBConnection::CreateSchemaUTF(const QString &DataBase, bool ThrowIfExists)
{
    if (!SchemaExists(DataBase)) {
        try {
            ExecuteQuery(
                QStringLiteral("CREATE SCHEMA IF NOT EXISTS `:Table` DEFAULT CHARACTER SET utf8"),
                DataBase);
        } catch (EMyError &error) {
            if (IsAccessDenied(error))
                error.SetMessage(
                    Hooks::GetVarFormat(QStringLiteral("CannotCreateSchema"), {DataBase}));
            throw;
        }
    }
    Connect(DataBase);
    if (ThrowIfExists && !BaseTables.isEmpty())
        throw Exception(Hooks::GetVarFormat(QStringLiteral("WarningDataBaseExists"), {DataBase}));
}

// Lets tables go in any order, whatever refers to them. The switch belongs to the session, so it
// travels in the same script as Lines and has to be turned back on for the statements that follow.
void TDBConnection::RunWithoutForeignKeys(const QStringList &Lines)
{
    // Straight to the link: the script's macros must not touch the names.
    static const QString off = QStringLiteral("SET FOREIGN_KEY_CHECKS = 0;");
    static const QString on = QStringLiteral("SET FOREIGN_KEY_CHECKS = 1;");
    try {
        RunScript(
            QStringList{off, Lines.join(QStringLiteral("\r\n")), on}.join(QStringLiteral("\r\n")));
    } catch (...) {
        // A statement that failed stopped the script before the checks came back on.
        try {
            // After a lost link there may be no session left to restore. An error here is
            // swallowed so that the one from Lines reaches the caller.
            if (Connected())
                RunScript(on);
        } catch (const Exception &) {
        }
        throw;
    }
}

void TDBConnection::DropSchema(const QString &DataBase)
{
    if (!SchemaExists(DataBase))
        return;
    try {
        RunWithoutForeignKeys(
            {QStringLiteral("DROP DATABASE ") + MariaDB::QuoteName(DataBase) + u';'});
    } catch (EMyError &error) {
        if (IsAccessDenied(error))
            error.SetMessage(Hooks::GetVarFormat(QStringLiteral("CannotDropSchema"), {DataBase}));
        throw;
    }
    // What was read of the dropped database no longer holds: the next Connect
    // to that name opens and reads it anew.
    if (FParams.Database == DataBase)
        Disconnect();
}

void TDBConnection::DropTables()
{
    // Read again, since tables may have come or gone since Connect.
    ReadBaseTables();
    RunWithoutForeignKeys(StatementsPerTable(QStringLiteral("DROP TABLE"), BaseTables));
    // The list describes the database as it is now: empty.
    BaseTables.clear();
}

void TDBConnection::CleanTables()
{
    ReadBaseTables();
    QStringList tables;
    for (const QString &table : BaseTables)
        if (!TStringTypeHelper::SameText(table, SettingTable))
            tables << table;
    StartTransaction();
    try {
        RunWithoutForeignKeys(StatementsPerTable(QStringLiteral("TRUNCATE TABLE"), tables));
        Commit();
    } catch (...) {
        RollbackQuietly();
        throw;
    }
}

// Searches the list from the last ReadBaseTables and asks the server nothing, so a table created
// later is not found until the list is read again.
bool TDBConnection::TableExists(const QString &TableName) const
{
    for (const QString &table : BaseTables)
        if (TStringTypeHelper::SameText(table, TableName))
            return true;
    return false;
}

void TDBConnection::SetVersion(const QString &AVersion)
{
    ExecuteQuery(QStringLiteral("UPDATE `:Table` SET `DB_Version` = :Version"), SettingTable,
                 {{QStringLiteral("Version"), AVersion}});
    // Changed only after the server took the update; a failure leaves the old value.
    Version = AVersion;
}

TDBType TDBConnection::SchemaDBType(const QString &DBName)
{
    // Leaves this connection on DBName. A failure to connect is raised, while a failure to read
    // the type is answered with dbUnknown.
    Connect(DBName);
    TDBType result = TDBType::dbUnknown;
    try {
        if (ExecuteQuery(QStringLiteral("SELECT `DB_Type` FROM `:Table`"), SettingTable))
            TDBTypeHelper::FromString(result,
                                      GetFieldValue(Query(), QStringLiteral("DB_Type"), QString()));
    } catch (const Exception &) {
        return TDBType::dbUnknown;
    }
    return result;
}

void TDBConnection::ReadSchemas(TDBTypes ABaseTypes, TDBSchemas &BaseList,
                                const QString &MinVersion, const QString &MaxVersion)
{
    EnsureConnected();
    BaseList.Clear();
    QStringList names;
    ExecuteQuery(QStringLiteral("SHOW DATABASES"), QString());
    for (; !Query().Eof(); Query().Next())
        names << GetFieldValue(Query(), QStringLiteral("database"), QString());
    for (const QString &name : names) {
        // A connection of its own for each database keeps this one's current database and table
        // list as they are. A database that cannot be opened is left out of the list.
        TDBConnection probe;
        probe.AssignConnection(*this);
        try {
            probe.Connect(name);
        } catch (const Exception &) {
            continue;
        }
        // Both bounds are inclusive and an empty one does not limit: with MinVersion 2.0, version
        // 1.9 is skipped and 2.0 kept.
        if ((!MinVersion.isEmpty() &&
             TStringTypeHelper::CompareVersion(probe.Version, MinVersion) < 0) ||
            (!MaxVersion.isEmpty() &&
             TStringTypeHelper::CompareVersion(probe.Version, MaxVersion) > 0) ||
            !ABaseTypes.Contains(probe.DBType))
            continue;
        auto schema = std::make_unique<TDBSchema>();
        schema->SetID(name);
        schema->DBType = probe.DBType;
        schema->Version = probe.Version;
        // Released only after Add has returned, so the schema is still freed if Add throws; from
        // then on the list owns it.
        BaseList.Add(schema.get());
        schema.release();
    }
    BaseList.SortByID();
}
