#pragma once
// The MySQL access of the suite's programs: a connection with its own query
// and script, builders of INSERT and UPDATE texts, the login, the databases
// of a server, the kinds of suite database, transactions and a small file
// store in the table `Storage`.
//
// Safety: every value reaches the server as a bound parameter (":Name" in a
// statement). Table and database names are names, never values: they come
// from the program's own constants or the server's own lists and are written
// back-quoted with every back-quote doubled.
//
// Transactions: MySQL commits implicitly before and after every DDL statement
// (CREATE, ALTER, DROP, TRUNCATE, RENAME). A script run "in a transaction"
// (ExecuteScriptFile, ExecuteScriptText, CleanTables) therefore rolls back on
// failure only the rows changed since its last DDL statement; tables it
// created or dropped before the failing statement stay as they are.
//
// Connection loss: the first loss after a connect reconnects. Only a
// statement that changes nothing and reads nothing of the lost session (a
// SELECT or SHOW, outside a transaction) then runs again; anything else raises
// after reconnecting, because the server may have done it before the link
// broke. A further loss before the next Connect raises and leaves the
// connection closed.
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "core/Sets.h"
#include "data/Class_BasicIDPropList.h"
#include "database/Class_DB_DataSet.h"
#include "platform/db/MariaDB.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A MySQL error with the number the server or the client library gave it.
class EMyError : public Exception
{
public:
    EMyError(int AErrorCode, const QString &AMessage);
    explicit EMyError(const MariaDB::TError &Error);

    int ErrorCode() const { return FErrorCode; }
    QString ClassName() const override { return QStringLiteral("EMyError"); }

private:
    int FErrorCode;
};

// The kind of a suite database, stored in `Setting`.`DB_Type`.
enum class TDBType : quint8
{
    dbBasoran,
    dbSorvanto,
    dbUnknown
};
using TDBTypes = TSet<TDBType, 8>;

namespace TDBTypeHelper {
// "basoran", "sorvanto" or the empty text.
QString ToString(const TDBType &Self);
// The first stored text equal ignoring case; an unknown text is dbBasoran,
// the empty text dbUnknown.
TDBType FromString(TDBType &Self, const QString &Text);
} // namespace TDBTypeHelper

// The login to a MySQL server.
struct TDBLogin
{
    QString Host;
    qint32 Port = 0;
    QString Password;
    QString User;
    // Seconds one read or write of a statement may wait for the server.
    unsigned ReadTimeout = DefaultIOTimeout;
    unsigned WriteTimeout = DefaultIOTimeout;

    static constexpr unsigned DefaultIOTimeout = 30;

    // "localhost", 3306, "root", no password and the default time-outs.
    void Clear();
    // A host, a port and a user; the password may be empty.
    bool IsValid() const;
};

class TDBQuery;

// One file kept in the table `Storage`.
struct TDBFile
{
    // The group the file belongs to.
    QString Alias;
    // The path relative to the stored folder.
    QString Name;
    QString Data;
    TDateTime Modified = 0;

    // The current record's columns; missing or NULL: empty, 0.
    void Parse(const TDBQuery &DataSet);
    // Sets the parameters Alias, Name, Data and Modified.
    void Fill(TDBQuery &Query) const;
};

// One database found on a server: its name is the ID.
class TDBSchema : public TBasicIDProp
{
    TALLYVOX_DATA_CLASS(TDBSchema)

public:
    TDBType DBType = TDBType::dbUnknown;
    QString Version;

    using TBasicIDProp::Assign;
    void Assign(const TBasicProp &Value) override;
    // The name, and " (v." + version + ")" when there is a version.
    QString GetCaption() const override;
};

class TDBSchemas : public TBasicIDPropList<TDBSchema>
{
public:
    using TBasicIDPropList<TDBSchema>::TBasicIDPropList;
};

// Column names in order, each at most once (compared with regard to case).
class TDBFields
{
public:
    TDBFields() = default;
    TDBFields(std::initializer_list<QString> Names) { Append(Names); }

    void Add(const QString &Name);
    void Append(const QStringList &Names);
    const QStringList &Names() const { return FNames; }
    int Count() const { return int(FNames.size()); }

private:
    QStringList FNames;
};

// A parameter of a query; unassigned parameters bind NULL.
class TDBParam
{
public:
    explicit TDBParam(const QString &AName) : FName(AName) {}

    const QString &Name() const { return FName; }
    const QVariant &Value() const { return FValue; }
    void SetValue(const QVariant &AValue) { FValue = AValue; }
    void SetAsString(const QString &AValue) { FValue = AValue; }
    void SetAsInteger(qint64 AValue) { FValue = QVariant(qlonglong(AValue)); }
    void SetAsBoolean(bool AValue) { FValue = AValue; }
    void SetAsDateTime(TDateTime AValue);
    void Clear() { FValue = QVariant(); }

private:
    QString FName;
    QVariant FValue;
};

class TDBConnection;

// A statement on a connection, with ":Name" parameters and a result read
// whole into memory.
class TDBQuery : public TDataSet
{
public:
    explicit TDBQuery(TDBConnection *AConnection);

    TDBConnection *Connection() const { return FConnection; }
    const QString &SQL() const { return FSQL; }
    // Finds the parameters of the text anew; their values start unassigned.
    void SetSQL(const QString &Value);
    // Raises when the text has no parameter of that name (case ignored).
    TDBParam &ParamByName(const QString &Name);
    TDBParam *FindParam(const QString &Name);
    const std::vector<TDBParam> &Params() const { return FParams; }

    // Runs the statement; a result set is read whole and opened at its first record.
    void Execute();
    void Close();
    // The result has at least one column (an empty result set too).
    bool HasData() const { return FResult.HasColumns(); }
    bool Eof() const override { return FRecNo >= RecordCount(); }
    void First() { FRecNo = 0; }
    void Next() override;
    int RecordCount() const { return int(FResult.Rows.size()); }
    qint64 RowsAffected() const { return qint64(FResult.AffectedRows); }

    int FieldCount() const { return int(FResult.Names.size()); }
    // The column of the current record (NULL after the last record).
    TDBField Fields(int Index) const;
    std::optional<TDBField> FindField(const QString &Name) const override;
    // Raises when the result has no column of that name (case ignored).
    TDBField FieldByName(const QString &Name) const;

    // "SELECT Last_Insert_Id()" on this query; -1 without a result set.
    qint64 GetLastID();

    // "INSERT INTO `T` (`a`, `b`) VALUES (:a, :b);"
    static QString InsertSQL(const QString &Table, const TDBFields &Fields);
    static QString InsertSQL(const QString &Table, const QStringList &Fields);
    // "UPDATE `T` SET `a` = :a, `b` = :b WHERE `id` = :id;" without the
    // where field (case ignored) in the SET list.
    static QString UpdateSQL(const QString &Table, const TDBFields &Fields,
                             const QString &WhereField);
    static QString UpdateSQL(const QString &Table, const QStringList &Fields,
                             const QString &WhereField);
    // A value as an SQL literal, for texts shown to people; the program's
    // statements bind their values instead.
    static QString SQLValue(qint64 Value);
    // The text in double quotes with backslashes doubled and quotes escaped;
    // "**" becomes "*" when the text has a pair, else every "*" becomes "%".
    static QString SQLValue(const QString &Value);

private:
    TDBConnection *FConnection;
    QString FSQL;
    QString FStatement;
    QStringList FMarks;
    std::vector<TDBParam> FParams;
    MariaDB::TResult FResult;
    int FRecNo = 0;
    // Raises, naming the parameter, for a text the tables cannot hold.
    void CheckStorableText(const QString &Name, const QVariant &Value) const;
};

// A macro of a script: "&Name" in the script becomes Value as a quoted name.
struct TDBMacro
{
    QString Name;
    QString Value;
};

// Statements separated by ";" run one after the other by the server; the
// first failing statement stops the script and raises its EMyError.
class TDBScript
{
public:
    explicit TDBScript(TDBConnection *AConnection);

    QStringList SQL;

    // The macro of that name (case ignored), added when missing.
    TDBMacro &MacroByName(const QString &Name);
    void Execute();
    // False when the file does not exist; otherwise runs its lines.
    bool ExecuteScript(const QString &ScripFileName);
    // False when ASQL is empty; otherwise runs its lines.
    bool ExecuteScript(const QStringList &ASQL);

private:
    TDBConnection *FConnection;
    std::vector<TDBMacro> FMacros;
};

// Commit and roll back of one transaction.
class IDBTransaction
{
public:
    virtual ~IDBTransaction();
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
};

// Starts a transaction on a connection; rolls it back when destroyed while
// the connection is still in a transaction.
class TDBTransactor : public IDBTransaction
{
public:
    explicit TDBTransactor(TDBConnection *AConnection);
    ~TDBTransactor() override;
    TDBTransactor(const TDBTransactor &) = delete;
    TDBTransactor &operator=(const TDBTransactor &) = delete;

    TDBConnection *DBConnection;

    void Commit() override;
    void Rollback() override;
};

// Name and value of a parameter, set as text.
using TDBParamPairs = QList<std::pair<QString, QString>>;

// What to do when the link to the server is lost under a statement.
enum class TRetryMode
{
    rmRaise,
    rmReconnect,
    rmReconnectExecute
};

class TDBConnection
{
public:
    TDBConnection();
    virtual ~TDBConnection();
    TDBConnection(const TDBConnection &) = delete;
    TDBConnection &operator=(const TDBConnection &) = delete;

    // Reconnections made since the last Connect.
    int ReconnectionCount = 0;
    // The tables hold "utf8" text, three bytes a character: a statement that
    // writes refuses a text beyond U+FFFF, naming its parameter, before the
    // server sees it.
    bool ThreeByteTables = false;
    // The tables of the current database, as SHOW TABLES lists them.
    QStringList BaseTables;
    // The login the next Connect applies.
    TDBLogin DBLogin;
    // Kind and version of the current database, read at connect.
    TDBType DBType = TDBType::dbUnknown;
    QString Version;

    TDBQuery &Query() { return *FQuery; }
    TDBScript &Script() { return *FScript; }

    // Kept as settings; the link always speaks utf8mb4, which holds every
    // character of the program's texts.
    const QString &CharSet() const { return FCharSet; }
    void SetCharSet(const QString &Value) { FCharSet = Value; }
    bool UseUnicode() const { return FUseUnicode; }
    void SetUseUnicode(bool Value) { FUseUnicode = Value; }
    unsigned ConnectionTimeout() const { return FParams.ConnectTimeoutSec; }
    void SetConnectionTimeout(unsigned Seconds) { FParams.ConnectTimeoutSec = Seconds; }

    bool Connected() const { return FLink.IsOpen(); }
    // The database of the last Connect (empty: none).
    const QString &Database() const { return FParams.Database; }
    // Opens the link to ADataBase with DBLogin and reads what the database
    // is; nothing happens when it is open on that database already. An
    // incomplete login is not tried. Errors get translated messages.
    virtual void Connect(const QString &ADataBase);
    void Disconnect();
    // Takes the settings and the login of another connection (not its link).
    void AssignConnection(const TDBConnection &AConnection);

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return FInTransaction; }

    // Runs SQLText on Query with ":Table" written as the name Table and the
    // pairs set as text; answers whether it produced a result set.
    bool ExecuteQuery(const QString &SQLText, const QString &Table);
    bool ExecuteQuery(const QString &SQLText, const QString &Table, const TDBParamPairs &Params);
    // The script's lines from a file or a text, run in a transaction with
    // the macro ParamName set to ParamValue when a name is given; any error
    // rolls back and raises a plain Exception with its message.
    void ExecuteScriptFile(const QString &ScripFileName, const QString &ParamName = QString(),
                           const QString &ParamValue = QString());
    void ExecuteScriptText(const QString &ScriptText, const QString &ParamName = QString(),
                           const QString &ParamValue = QString());

    // Operations on the server's databases connect without a database when
    // the connection is closed.
    bool SchemaExists(const QString &BaseName);
    virtual void CreateSchemaUTF(const QString &DataBase, bool ThrowIfExists);
    // Dropping the database the connection is on closes the connection, so
    // that the next Connect to that name reads it anew.
    void DropSchema(const QString &DataBase);
    // Both turn the foreign-key checks back on even when a statement fails.
    virtual void DropTables();
    // Empties every table but `Setting`.
    void CleanTables();
    bool TableExists(const QString &TableName) const;
    bool IsEmpty() const { return BaseTables.isEmpty(); }
    void SetVersion(const QString &AVersion);
    TDBType SchemaDBType(const QString &DBName);
    void ReadSchemas(TDBTypes ABaseTypes, TDBSchemas &BaseList, const QString &MinVersion,
                     const QString &MaxVersion);
    QString Info_DB_Version() const;
    QString Info_SQL_Version();
    virtual QString GetParentDBName() { return QString(); }
    std::unique_ptr<IDBTransaction> CreateTransaction();

    // Only where the table `Storage` exists. Files are stored under their
    // path relative to Folder with "\" between its parts, as the suite's
    // other programs store them; a row newer than its file stays.
    void FolderToStorage(const QString &Alias, const QString &Folder, bool Recurse,
                         const QString &FileMask, bool OverriteAll);
    // Writes the alias's rows as text files (ANSI code page) into Folder, each
    // beside its target first and then renamed over it. A row whose name
    // would leave the folder (absolute, with a drive or a server, or with a
    // ".." part) is skipped like a file that cannot be written.
    void StorageToFolder(const QString &Alias, const QString &Folder, bool OverriteAll);

protected:
    // After a Connect: the count of reconnections starts again and the
    // database is inspected.
    virtual void AfterConnect();
    // The first loss after a connect reconnects and may run the statement
    // again; a further one raises.
    TRetryMode ConnectionLost();
    // The server refused the login or a right.
    static bool IsAccessDenied(const Exception &Error);

private:
    friend class TDBQuery;
    friend class TDBScript;

    MariaDB::TLink FLink;
    MariaDB::TConnectParams FParams;
    QString FCharSet = QStringLiteral("UTF8");
    bool FUseUnicode = true;
    bool FInTransaction = false;
    std::unique_ptr<TDBQuery> FQuery;
    std::unique_ptr<TDBScript> FScript;

    // Runs one statement on the link, with the connection-loss rules.
    MariaDB::TResult RunStatement(const QString &Sql, const QVariantList &Params);
    // Runs a script on the link; never run again after a loss.
    void RunScript(const QString &Sql);
    void ApplyLogin();
    void OpenLink();
    void InspectDatabase();
    void ReadBaseTables();
    void EnsureConnected();
    void Guarded(const std::function<void()> &Run, bool Repeatable);
    [[noreturn]] void RaiseConnectError(const EMyError &Error) const;
    // Runs lines with foreign-key checks off, turning them on again even
    // when a line fails.
    void RunWithoutForeignKeys(const QStringList &Lines);
    void RollbackQuietly();
    void RunScriptInTransaction(const QString &ParamName, const QString &ParamValue);
    void StoreFile(const QString &Alias, const QString &Folder, const QString &FileName,
                   bool OverriteAll);
};

// A column of the current record of a data set, or Default when the data
// set has no such column (name compared ignoring case) or its value is NULL;
// a number or a switch also reads as Default when the value does not convert.
QVariant GetFieldValue(const TDataSet &DataSet, const QString &FieldName, const QVariant &Default);
int GetFieldValue(const TDataSet &DataSet, const QString &FieldName, int Default);
bool GetFieldValue(const TDataSet &DataSet, const QString &FieldName, bool Default);
QString GetFieldValue(const TDataSet &DataSet, const QString &FieldName, const QString &Default);
QString GetFieldValue(const TDataSet &DataSet, const QString &FieldName, const char *Default);
double GetFieldValue(const TDataSet &DataSet, const QString &FieldName, double Default);

// A date-time as the wall-clock value a DATETIME column holds, and back.
QVariant DateTimeToVariant(TDateTime Value);
TDateTime VariantToDateTime(const QVariant &Value);

// What the server's PASSWORD() stores (its native password hashing): "*"
// and the upper-case hex of SHA-1 over the SHA-1 digest of the UTF-8 bytes;
// the empty text for an empty password.
QString DBPasswordHash(const QString &Password);
