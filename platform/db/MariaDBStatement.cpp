// Prepared statements: binding values to "?" marks and reading results whole.
#include "platform/db/MariaDBImpl.h"

#include <QDateTime>

#include <errmsg.h>

#include <climits>
#include <utility>
#include <vector>

namespace MariaDB {

namespace {

// Owns a statement handle.
class TStatement
{
public:
    // Takes over Prepared when given, else makes a new statement.
    TStatement(MYSQL *Handle, MYSQL_STMT *Prepared)
        : FHandle(Prepared ? Prepared : mysql_stmt_init(Handle))
    {
        // With no statement there is nothing to ask for an error, so the connection handle
        // supplies it.
        if (!FHandle)
            throw HandleError(Handle);
    }
    ~TStatement()
    {
        if (FHandle)
            mysql_stmt_close(FHandle);
    }
    // Gives the handle away and leaves null behind, so the destructor closes nothing.
    MYSQL_STMT *Release() { return std::exchange(FHandle, nullptr); }
    TStatement(const TStatement &) = delete;
    TStatement &operator=(const TStatement &) = delete;

    MYSQL_STMT *Get() const { return FHandle; }
    [[noreturn]] void Raise() const { throw StatementError(FHandle); }

private:
    MYSQL_STMT *FHandle;
};

// The storage a bound parameter points into.
struct TParam
{
    long long Int = 0;
    double Float = 0;
    signed char Tiny = 0;
    MYSQL_TIME Time{};
    QByteArray Bytes;
    // The bind holds this field's address, so the object must stay where it is until the statement
    // has run.
    unsigned long Length = 0;
};

// An invalid date or time leaves its fields zero, which is how a caller sends a date alone or a
// time alone.
MYSQL_TIME ToTime(const QDate &Date, const QTime &Time, enum_mysql_timestamp_type Type)
{
    MYSQL_TIME t{};
    if (Date.isValid()) {
        t.year = unsigned(Date.year());
        t.month = unsigned(Date.month());
        t.day = unsigned(Date.day());
    }
    if (Time.isValid()) {
        t.hour = unsigned(Time.hour());
        t.minute = unsigned(Time.minute());
        t.second = unsigned(Time.second());
        // The client counts microseconds: 250 ms becomes 250000.
        t.second_part = static_cast<unsigned long>(Time.msec()) * 1000;
    }
    t.time_type = Type;
    return t;
}

void BindBytes(MYSQL_BIND &Bind, TParam &Param, QByteArray Bytes, enum_field_types Type)
{
    // The bytes move into Param before their address is taken, so the pointer outlives this call's
    // argument.
    Param.Bytes = std::move(Bytes);
    Param.Length = static_cast<unsigned long>(Param.Bytes.size());
    Bind.buffer_type = Type;
    Bind.buffer = Param.Bytes.data();
    Bind.buffer_length = Param.Length;
    Bind.length = &Param.Length;
}

void BindParam(const QVariant &Value, MYSQL_BIND &Bind, TParam &Param)
{
    if (!Value.isValid() || Value.isNull()) {
        Bind.buffer_type = MYSQL_TYPE_NULL;
        return;
    }
    switch (Value.metaType().id()) {
    case QMetaType::Bool:
        Param.Tiny = Value.toBool() ? 1 : 0;
        Bind.buffer_type = MYSQL_TYPE_TINY;
        Bind.buffer = &Param.Tiny;
        return;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        Param.Int = Value.toLongLong();
        Bind.buffer_type = MYSQL_TYPE_LONGLONG;
        Bind.buffer = &Param.Int;
        return;
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // The bits are kept in the signed field and is_unsigned says how to read them:
        // 18446744073709551615 is stored as -1 yet sent unchanged.
        Param.Int = static_cast<long long>(Value.toULongLong());
        Bind.buffer_type = MYSQL_TYPE_LONGLONG;
        Bind.is_unsigned = 1;
        Bind.buffer = &Param.Int;
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        Param.Float = Value.toDouble();
        Bind.buffer_type = MYSQL_TYPE_DOUBLE;
        Bind.buffer = &Param.Float;
        return;
    case QMetaType::QDateTime: {
        const QDateTime t = Value.toDateTime();
        // Date and clock go out as the value shows them in its own time zone, with no conversion;
        // TimeValue labels what it reads as UTC.
        Param.Time = ToTime(t.date(), t.time(), MYSQL_TIMESTAMP_DATETIME);
        Bind.buffer_type = MYSQL_TYPE_DATETIME;
        Bind.buffer = &Param.Time;
        return;
    }
    case QMetaType::QDate:
        Param.Time = ToTime(Value.toDate(), QTime(), MYSQL_TIMESTAMP_DATE);
        Bind.buffer_type = MYSQL_TYPE_DATE;
        Bind.buffer = &Param.Time;
        return;
    case QMetaType::QTime:
        Param.Time = ToTime(QDate(), Value.toTime(), MYSQL_TIMESTAMP_TIME);
        Bind.buffer_type = MYSQL_TYPE_TIME;
        Bind.buffer = &Param.Time;
        return;
    case QMetaType::QByteArray:
        BindBytes(Bind, Param, Value.toByteArray(), MYSQL_TYPE_BLOB);
        return;
    // QString lands here too, as does every type without a case of its own: it is sent as its
    // UTF-8 text form.
    default:
        BindBytes(Bind, Param, Value.toString().toUtf8(), MYSQL_TYPE_STRING);
    }
}

// How a result column is fetched.
enum class TKind
{
    Integer,
    Float,
    Time,
    Bytes
};

TKind KindOf(enum_field_types Type)
{
    switch (Type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return TKind::Integer;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return TKind::Float;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIME:
        return TKind::Time;
    // Texts, blobs, decimals and bit fields all arrive as bytes; BytesValue tells them apart.
    default:
        return TKind::Bytes;
    }
}

// The charset number of binary strings.
constexpr unsigned BinaryCharset = 63;
// What a text column reads at first; a longer value is fetched again whole.
constexpr int FirstChunk = 256;

// Where one result column lands on each fetch. The binds point into it, so a column must not move
// once Bind has run.
struct TColumn
{
    MYSQL_FIELD Field{};
    TKind Kind = TKind::Bytes;
    long long Int = 0;
    double Float = 0;
    MYSQL_TIME Time{};
    QByteArray Chunk;
    unsigned long Length = 0;
    my_bool IsNull = 0;
    my_bool Error = 0;

    void Bind(MYSQL_BIND &B)
    {
        B.is_null = &IsNull;
        B.length = &Length;
        B.error = &Error;
        B.is_unsigned = (Field.flags & UNSIGNED_FLAG) ? 1 : 0;
        switch (Kind) {
        // The client widens every integer type to 64 bits, so one buffer serves them all.
        case TKind::Integer:
            B.buffer_type = MYSQL_TYPE_LONGLONG;
            B.buffer = &Int;
            break;
        case TKind::Float:
            B.buffer_type = MYSQL_TYPE_DOUBLE;
            B.buffer = &Float;
            break;
        case TKind::Time:
            // TIME keeps its own type because it can be negative or pass 24 hours; the other kinds
            // are read as date and time together.
            B.buffer_type = Field.type == MYSQL_TYPE_TIME ? MYSQL_TYPE_TIME : MYSQL_TYPE_DATETIME;
            B.buffer = &Time;
            break;
        case TKind::Bytes:
            // Sized before its address is taken, since a resize may move the data.
            Chunk.resize(FirstChunk);
            B.buffer_type = MYSQL_TYPE_BLOB;
            B.buffer = Chunk.data();
            B.buffer_length = FirstChunk;
            break;
        }
    }
};

// A valid variant holding nullptr, not an invalid one, stands for NULL in a row.
QVariant Null()
{
    return QVariant::fromValue(nullptr);
}

// An unsigned value above the signed range shows up negative in Int and is turned back: -1 becomes
// 18446744073709551615. Smaller unsigned values come out as signed, so the variant's type can
// differ between rows of one column.
QVariant IntegerValue(const TColumn &C)
{
    if ((C.Field.flags & UNSIGNED_FLAG) && C.Int < 0)
        return QVariant(static_cast<qulonglong>(C.Int));
    return QVariant(static_cast<qlonglong>(C.Int));
}

QVariant TimeValue(const TColumn &C)
{
    const MYSQL_TIME &t = C.Time;
    // Microseconds are cut to milliseconds: 123456 gives 123.
    const QTime time(int(t.hour), int(t.minute), int(t.second), int(t.second_part / 1000));
    if (C.Field.type == MYSQL_TYPE_TIME) {
        // QTime covers only one day from midnight. Other values become text: hour 25, minute 10
        // gives "25:10:00", and a negative hour and a half gives "-01:30:00". Callers may
        // therefore get a QTime or a QString from the same column.
        if (!t.neg && time.isValid())
            return time;
        return QString::asprintf("%s%02u:%02u:%02u", t.neg ? "-" : "", t.hour, t.minute, t.second);
    }
    // A zero date ("0000-00-00") is no date.
    const QDate date(int(t.year), int(t.month), int(t.day));
    if (!date.isValid())
        return Null();
    if (C.Field.type == MYSQL_TYPE_DATE || C.Field.type == MYSQL_TYPE_NEWDATE)
        return date;
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

QVariant BytesValue(const TColumn &C, const QByteArray &Bytes)
{
    switch (C.Field.type) {
    case MYSQL_TYPE_BIT: {
        qulonglong bits = 0;
        // Bit fields come with the highest byte first: bytes 1 and 2 give 1 * 256 + 2 = 258. The
        // unsigned cast keeps a byte above 127 from spilling its sign into the higher bits.
        for (const char c : Bytes)
            bits = (bits << 8) | static_cast<unsigned char>(c);
        return QVariant(static_cast<qlonglong>(bits));
    }
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        // Decimals arrive as digits in text and are answered as a double.
        return QString::fromLatin1(Bytes).toDouble();
    default:
        break;
    }
    // BLOB and TEXT share their type codes, as do BINARY and CHAR, so the charset decides between
    // raw bytes and text.
    if (C.Field.charsetnr == BinaryCharset)
        return Bytes;
    return QString::fromUtf8(Bytes);
}

// The bytes of a text column of the current row, fetched again whole when
// the first chunk was too short.
QByteArray FetchBytes(const TStatement &Statement, TColumn &C, unsigned Index)
{
    // Length is the full size of the value even when only the first chunk was copied: 256 bytes
    // still fit, 300 need the second fetch. The chunk is reused for the next row, so the bytes are
    // copied out.
    if (C.Length <= static_cast<unsigned long>(C.Chunk.size()))
        return QByteArray(C.Chunk.constData(), qsizetype(C.Length));
    QByteArray whole(qsizetype(C.Length), '\0');
    unsigned long length = 0;
    MYSQL_BIND bind{};
    bind.buffer_type = MYSQL_TYPE_BLOB;
    bind.buffer = whole.data();
    bind.buffer_length = C.Length;
    bind.length = &length;
    // Offset 0 reads from the start of the value again. This works on the current row only, so it
    // must come before the next fetch.
    if (mysql_stmt_fetch_column(Statement.Get(), &bind, Index, 0))
        Statement.Raise();
    return whole;
}

QVariant ColumnValue(const TStatement &Statement, TColumn &C, unsigned Index)
{
    // Checked first, since the value buffers say nothing about a NULL.
    if (C.IsNull)
        return Null();
    switch (C.Kind) {
    case TKind::Integer:
        return IntegerValue(C);
    case TKind::Float:
        return C.Float;
    case TKind::Time:
        return TimeValue(C);
    case TKind::Bytes:
        return BytesValue(C, FetchBytes(Statement, C, Index));
    }
    return Null();
}

void BindParams(const TStatement &Statement, const QVariantList &Params,
                std::vector<MYSQL_BIND> &Binds, std::vector<TParam> &Storage)
{
    // The client reads one bind for each mark and is never told the array's size, so a wrong count
    // has to stop here.
    const unsigned long marks = mysql_stmt_param_count(Statement.Get());
    if (marks != static_cast<unsigned long>(Params.size()))
        throw TError(CR_PARAMS_NOT_BOUND,
                     QStringLiteral("The statement has %1 parameter marks but %2 values were given")
                         .arg(marks)
                         .arg(Params.size()));
    if (Params.isEmpty())
        return;
    // Both lists get their final size before the first bind: growing Storage later would move the
    // elements the binds point into. The caller owns both, as they must last until the statement
    // has run.
    Binds.resize(size_t(Params.size()));
    Storage.resize(size_t(Params.size()));
    for (qsizetype i = 0; i < Params.size(); ++i)
        BindParam(Params[i], Binds[size_t(i)], Storage[size_t(i)]);
    if (mysql_stmt_bind_param(Statement.Get(), Binds.data()))
        Statement.Raise();
}

void ReadRows(const TStatement &Statement, MYSQL_RES *Meta, TResult &Result)
{
    const unsigned count = mysql_num_fields(Meta);
    const MYSQL_FIELD *fields = mysql_fetch_fields(Meta);
    std::vector<TColumn> columns(count);
    std::vector<MYSQL_BIND> binds(count);
    for (unsigned i = 0; i < count; ++i) {
        columns[i].Field = fields[i];
        columns[i].Kind = KindOf(fields[i].type);
        columns[i].Bind(binds[i]);
        Result.Names << QString::fromUtf8(fields[i].name, int(fields[i].name_length));
    }
    Result.IndexNames();
    // Storing brings the whole result to the client before the first row is read, so the loop
    // below walks rows already held here.
    if (mysql_stmt_bind_result(Statement.Get(), binds.data()) ||
        mysql_stmt_store_result(Statement.Get()))
        Statement.Raise();
    for (;;) {
        const int status = mysql_stmt_fetch(Statement.Get());
        if (status == MYSQL_NO_DATA)
            break;
        // Truncation is expected when a value is longer than the first chunk; FetchBytes then gets
        // the rest.
        if (status != 0 && status != MYSQL_DATA_TRUNCATED)
            Statement.Raise();
        QVariantList row;
        row.reserve(count);
        for (unsigned i = 0; i < count; ++i)
            row << ColumnValue(Statement, columns[i], i);
        Result.Rows.push_back(std::move(row));
    }
}

} // namespace

// The entry leaves the cache, so a statement in use has one owner. If its run fails it is closed
// there, and the next run of the text prepares a new one.
MYSQL_STMT *TStatementCache::Take(const QByteArray &Sql)
{
    for (auto It = FItems.begin(); It != FItems.end(); ++It)
        if (It->first == Sql) {
            MYSQL_STMT *Statement = It->second;
            FItems.erase(It);
            return Statement;
        }
    return nullptr;
}

// Entries are added at the back and Take removes them, so the front is the one unused for longest.
// With A to H held, running A again moves it to the back, and a ninth text closes B. Texts stay
// unique because ExecuteStatement takes before it puts.
void TStatementCache::Put(const QByteArray &Sql, MYSQL_STMT *Statement)
{
    if (FItems.size() >= Capacity) {
        mysql_stmt_close(FItems.front().second);
        FItems.erase(FItems.begin());
    }
    FItems.emplace_back(Sql, Statement);
}

void TStatementCache::Clear()
{
    for (const auto &Item : FItems)
        mysql_stmt_close(Item.second);
    // Forgetting the closed handles lets Clear run again, as the destructor does, without closing
    // one twice.
    FItems.clear();
}

// Takes or prepares the statement, binds, runs, reads everything and only then gives the statement
// to the cache. A throw at any step leaves it with its local owner, which closes it.
TResult ExecuteStatement(MYSQL *Handle, TStatementCache &Cache, const QByteArray &Sql,
                         const QVariantList &Params)
{
    MYSQL_STMT *prepared = Cache.Take(Sql);
    // A statement that fails is closed, never kept.
    TStatement statement(Handle, prepared);
    if (!prepared && mysql_stmt_prepare(statement.Get(), Sql.constData(),
                                        static_cast<unsigned long>(Sql.size())))
        statement.Raise();
    // These hold the memory the binds point to, so they live in this scope, past the execute call.
    std::vector<MYSQL_BIND> binds;
    std::vector<TParam> storage;
    BindParams(statement, Params, binds, storage);
    if (mysql_stmt_execute(statement.Get()))
        statement.Raise();
    TResult result;
    // A statement without a result set, such as an INSERT, has no metadata and leaves the rows
    // empty.
    if (MYSQL_RES *meta = mysql_stmt_result_metadata(statement.Get())) {
        try {
            ReadRows(statement, meta, result);
        } catch (...) {
            // The metadata is a raw pointer, so it is freed on this path too.
            mysql_free_result(meta);
            throw;
        }
        mysql_free_result(meta);
    }
    // Both numbers belong to this run, so they are read before the statement is handed on.
    result.AffectedRows = mysql_stmt_affected_rows(statement.Get());
    result.InsertId = mysql_stmt_insert_id(statement.Get());
    // Drops the stored rows, so the kept statement holds no old result and can run again.
    mysql_stmt_free_result(statement.Get());
    Cache.Put(Sql, statement.Release());
    return result;
}

} // namespace MariaDB
