// The records, the query, the script and the transaction of the MySQL access.
#include "database/Class_DB_Types.h"

#include "core/Class_NullTypes.h"
#include "core/Hooks.h"
#include "core/Type_Functions.h"
#include "platform/db/SqlText.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

// ---- EMyError ---------------------------------------------------------------

EMyError::EMyError(int AErrorCode, const QString &AMessage)
    : Exception(AMessage), FErrorCode(AErrorCode)
{}

EMyError::EMyError(const MariaDB::TError &Error) : EMyError(int(Error.Code()), Error.Message()) {}

// ---- TDBType ----------------------------------------------------------------

namespace {

// Indexed by the ordinal of TDBType, so the order must follow the enum and DBTypeCount the number
// of texts.
const char *const DBTypeTexts[] = {"basoran", "sorvanto", ""};
constexpr int DBTypeCount = 3;

} // namespace

QString TDBTypeHelper::ToString(const TDBType &Self)
{
    const int ordinal = int(Self);
    if (ordinal < 0 || ordinal >= DBTypeCount)
        throw Exception(QStringLiteral("No ToString for TDBType = ") + QString::number(ordinal));
    return QString::fromLatin1(DBTypeTexts[ordinal]);
}

TDBType TDBTypeHelper::FromString(TDBType &Self, const QString &Text)
{
    // The result for a text that matches nothing. So "SORVANTO" gives ordinal 1, an empty text
    // ordinal 2, and "other" stays dbBasoran.
    Self = TDBType::dbBasoran;
    for (int i = 0; i < DBTypeCount; ++i)
        if (Text.compare(QLatin1String(DBTypeTexts[i]), Qt::CaseInsensitive) == 0) {
            Self = TDBType(i);
            break;
        }
    return Self;
}

// ---- TDBLogin ---------------------------------------------------------------

void TDBLogin::Clear()
{
    Host = QStringLiteral("localhost");
    Port = 3306;
    User = QStringLiteral("root");
    Password.clear();
    ReadTimeout = DefaultIOTimeout;
    WriteTimeout = DefaultIOTimeout;
}

bool TDBLogin::IsValid() const
{
    // An empty password is allowed. The port is only checked for 0 here; its upper limit is
    // checked by Connect.
    return !Host.isEmpty() && Port != 0 && !User.isEmpty();
}

// ---- date-times -------------------------------------------------------------

QVariant DateTimeToVariant(TDateTime Value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDate(Value, year, month, day);
    DecodeTime(Value, hour, minute, second, msec);
    // UTC has no clock changes, so each time of day exists; as local time, an hour skipped in
    // spring would make the QDateTime invalid or shift it.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

TDateTime VariantToDateTime(const QVariant &Value)
{
    return Value.isValid() && !Value.isNull() ? VarToDateTime(Value) : 0;
}

// ---- TDBFile ----------------------------------------------------------------

void TDBFile::Parse(const TDBQuery &DataSet)
{
    Alias = GetFieldValue(DataSet, QStringLiteral("Alias"), QString());
    Name = GetFieldValue(DataSet, QStringLiteral("Name"), QString());
    Data = GetFieldValue(DataSet, QStringLiteral("Data"), QString());
    Modified = VariantToDateTime(GetFieldValue(DataSet, QStringLiteral("Modified"), QVariant()));
}

// The statement set in Query must name all four parameters, otherwise ParamByName throws.
void TDBFile::Fill(TDBQuery &Query) const
{
    Query.ParamByName(QStringLiteral("Alias")).SetAsString(Alias);
    Query.ParamByName(QStringLiteral("Name")).SetAsString(Name);
    Query.ParamByName(QStringLiteral("Data")).SetAsString(Data);
    Query.ParamByName(QStringLiteral("Modified")).SetAsDateTime(Modified);
}

// ---- TDBSchema --------------------------------------------------------------

void TDBSchema::Assign(const TBasicProp &Value)
{
    TBasicIDProp::Assign(Value);
    const auto *Source = dynamic_cast<const TDBSchema *>(&Value);
    if (!Source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    DBType = Source->DBType;
    Version = Source->Version;
}

QString TDBSchema::GetCaption() const
{
    if (Version.isEmpty())
        return ID();
    return ID() + QStringLiteral(" (v.") + Version + u')';
}

// ---- TDBFields --------------------------------------------------------------

void TDBFields::Add(const QString &Name)
{
    // Keeps the order of first adding and drops repeats, since a column named twice makes an
    // INSERT fail.
    if (!FNames.contains(Name, Qt::CaseSensitive))
        FNames << Name;
}

void TDBFields::Append(const QStringList &Names)
{
    for (const QString &name : Names)
        Add(name);
}

// ---- TDBParam ----------------------------------------------------------

void TDBParam::SetAsDateTime(TDateTime AValue)
{
    FValue = DateTimeToVariant(AValue);
}

// ---- TDBQuery ---------------------------------------------------------------

TDBQuery::TDBQuery(TDBConnection *AConnection) : FConnection(AConnection) {}

// Prepares the statement and forgets the previous result and all values. FMarks gets a name for
// each place in the text, in order, while FParams gets each name once, ignoring case: "A = :X OR B
// = :X" has two marks and one parameter, so one value set by the caller fills both places.
void TDBQuery::SetSQL(const QString &Value)
{
    Close();
    FSQL = Value;
    const MariaDB::TParsedSql parsed = MariaDB::ParseParams(Value);
    FStatement = parsed.Sql;
    FMarks = parsed.Names;
    FParams.clear();
    for (const QString &name : FMarks)
        if (!FindParam(name))
            FParams.emplace_back(name);
}

TDBParam *TDBQuery::FindParam(const QString &Name)
{
    for (TDBParam &param : FParams)
        if (param.Name().compare(Name, Qt::CaseInsensitive) == 0)
            return &param;
    return nullptr;
}

TDBParam &TDBQuery::ParamByName(const QString &Name)
{
    if (TDBParam *param = FindParam(Name))
        return *param;
    throw Exception(QStringLiteral("Parameter '%1' not found").arg(Name));
}

// A value beyond U+FFFF cannot be stored in a "utf8" column, and the
// server's answer ("Illegal mix of collations") names neither the field nor
// the cause. A read is left to the server: it may not touch such a column.
void TDBQuery::CheckStorableText(const QString &Name, const QVariant &Value) const
{
    // Concerns text alone, and only while ThreeByteTables says the columns are of that kind. An
    // emoji such as U+1F600 is caught; a letter up to U+FFFF passes.
    if (!FConnection->ThreeByteTables || Value.typeId() != QMetaType::QString ||
        !MariaDB::HasCharsBeyondBMP(Value.toString()))
        return;
    const QString Statement = FStatement.trimmed();
    if (!Statement.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
        !Statement.startsWith(QLatin1String("SHOW"), Qt::CaseInsensitive))
        throw Exception(Hooks::GetVarFormat(QStringLiteral("DBTextBeyondBMP"), {Name}));
}

void TDBQuery::Execute()
{
    // Drops the old result first, so a statement that fails leaves an empty one, not the rows of
    // the run before.
    Close();
    QVariantList values;
    values.reserve(FMarks.size());
    for (const QString &name : FMarks) {
        // FindParam cannot return null here: SetSQL made a parameter for each mark. The values are
        // listed in the order of the marks, which is how the server matches them to the
        // placeholders.
        values << FindParam(name)->Value();
        CheckStorableText(name, values.constLast());
    }
    FResult = FConnection->RunStatement(FStatement, values);
}

void TDBQuery::Close()
{
    FResult = MariaDB::TResult();
    FRecNo = 0;
}

void TDBQuery::Next()
{
    if (!Eof())
        ++FRecNo;
}

TDBField TDBQuery::Fields(int Index) const
{
    if (Index < 0 || Index >= FieldCount())
        throw Exception(QStringLiteral("Field index %1 out of range").arg(Index));
    // After the last record a column still has its name, with NULL as the value, so readers get
    // their defaults instead of an access past the rows.
    const QVariant value =
        Eof() ? QVariant::fromValue(nullptr) : FResult.Rows[size_t(FRecNo)][Index];
    return {FResult.Names[Index], value};
}

std::optional<TDBField> TDBQuery::FindField(const QString &Name) const
{
    const int index = FResult.IndexOf(Name);
    if (index < 0)
        return std::nullopt;
    return Fields(index);
}

TDBField TDBQuery::FieldByName(const QString &Name) const
{
    if (const std::optional<TDBField> field = FindField(Name))
        return *field;
    throw Exception(QStringLiteral("Field '%1' not found").arg(Name));
}

qint64 TDBQuery::GetLastID()
{
    // Replaces the statement, the parameters and the result of this query. The server keeps the
    // number per session, so this has to run on the connection that did the insert, before it is
    // reopened.
    SetSQL(QStringLiteral("SELECT Last_Insert_Id()"));
    Execute();
    return HasData() ? Fields(0).AsLargeInt() : -1;
}

QString TDBQuery::InsertSQL(const QString &Table, const TDBFields &Fields)
{
    return InsertSQL(Table, Fields.Names());
}

QString TDBQuery::InsertSQL(const QString &Table, const QStringList &Fields)
{
    QStringList names, params;
    for (const QString &field : Fields) {
        names << MariaDB::QuoteName(field);
        // The parameter has the field's name, so the caller sets values by column: Alias and Name
        // give (`Alias`, `Name`) VALUES (:Alias, :Name).
        params << u':' + field;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
        .arg(MariaDB::QuoteName(Table), names.join(QStringLiteral(", ")),
             params.join(QStringLiteral(", ")));
}

QString TDBQuery::UpdateSQL(const QString &Table, const TDBFields &Fields,
                            const QString &WhereField)
{
    return UpdateSQL(Table, Fields.Names(), WhereField);
}

QString TDBQuery::UpdateSQL(const QString &Table, const QStringList &Fields,
                            const QString &WhereField)
{
    QStringList sets;
    // The key is left out of the SET list and only picks the row: fields ID and Name with
    // WhereField ID give SET `Name` = :Name WHERE `ID` = :ID. At least one other field is needed,
    // or the list is empty.
    for (const QString &field : Fields)
        if (field.compare(WhereField, Qt::CaseInsensitive) != 0)
            sets << MariaDB::QuoteName(field) + QStringLiteral(" = :") + field;
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :%4;")
        .arg(MariaDB::QuoteName(Table), sets.join(QStringLiteral(", ")),
             MariaDB::QuoteName(WhereField), WhereField);
}

QString TDBQuery::SQLValue(qint64 Value)
{
    return QString::number(Value);
}

// Makes a quoted literal for a search pattern. Quotes and backslashes are escaped first; then "*"
// becomes the wildcard "%", unless the text contains "**", which stands for a star itself and
// turns this replacement off for the whole text. So abc* gives "abc%", a**b gives "a*b", and
// a**b*c gives "a*b*c".
QString TDBQuery::SQLValue(const QString &Value)
{
    QString text;
    text.reserve(Value.size() + 2);
    for (const QChar c : Value) {
        if (c == u'\\' || c == u'"' || c == u'\'')
            text += u'\\';
        text += c;
    }
    if (text.contains(QStringLiteral("**")))
        text.replace(QStringLiteral("**"), QStringLiteral("*"));
    else
        text.replace(u'*', u'%');
    return u'"' + text + u'"';
}

// ---- TDBScript --------------------------------------------------------------

TDBScript::TDBScript(TDBConnection *AConnection) : FConnection(AConnection) {}

TDBMacro &TDBScript::MacroByName(const QString &Name)
{
    for (TDBMacro &macro : FMacros)
        if (macro.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return macro;
    FMacros.push_back({Name, QString()});
    return FMacros.back();
}

void TDBScript::Execute()
{
    QString text = SQL.join(QStringLiteral("\r\n"));
    // Replaced one after the other in the order they were added, so a later macro also sees the
    // text an earlier one put in.
    for (const TDBMacro &macro : FMacros)
        text = MariaDB::SubstituteName(text, u'&' + macro.Name, macro.Value, Qt::CaseInsensitive);
    // The server rejects an empty statement, so a blank script is not sent.
    if (!text.trimmed().isEmpty())
        FConnection->RunScript(text);
}

bool TDBScript::ExecuteScript(const QString &ScripFileName)
{
    QStringList lines;
    if (!QFileInfo::exists(ScripFileName))
        return false;
    TStringsTypeHelper::LoadFromFileUTF8(lines, ScripFileName);
    SQL = lines;
    Execute();
    return true;
}

bool TDBScript::ExecuteScript(const QStringList &ASQL)
{
    if (ASQL.isEmpty())
        return false;
    SQL = ASQL;
    Execute();
    return true;
}

// ---- transactions -----------------------------------------------------------

IDBTransaction::~IDBTransaction() = default;

TDBTransactor::TDBTransactor(TDBConnection *AConnection) : DBConnection(AConnection)
{
    // If this throws, the object was never built and its destructor does not run, so there is no
    // rollback without a start.
    DBConnection->StartTransaction();
}

TDBTransactor::~TDBTransactor()
{
    // After Commit or Rollback nothing is left to do; otherwise leaving the scope, by an exception
    // too, undoes the work.
    if (!DBConnection->InTransaction())
        return;
    // An exception that leaves a destructor ends the program.
    try {
        DBConnection->Rollback();
    } catch (const std::exception &) {
        // The link is gone, and the server rolled back with it.
    }
}

void TDBTransactor::Commit()
{
    DBConnection->Commit();
}

void TDBTransactor::Rollback()
{
    DBConnection->Rollback();
}

// ---- column readers ---------------------------------------------------------

namespace {

// The column's value, or nothing when it is missing or NULL.
std::optional<QVariant> PresentValue(const TDataSet &DataSet, const QString &FieldName)
{
    const std::optional<TDBField> field = DataSet.FindField(FieldName);
    if (!field || field->IsNull())
        return std::nullopt;
    return field->Value;
}

// A value that does not convert (text in a number column of a database that
// another program filled) reads like a missing one instead of raising.
template <typename R>
R Converted(const TDataSet &DataSet, const QString &FieldName, R Default,
            R (*Convert)(const QVariant &))
{
    const std::optional<QVariant> value = PresentValue(DataSet, FieldName);
    if (!value)
        return Default;
    // Text "abc" in a number column gives Default. Only the conversion error is caught; others go
    // through.
    try {
        return Convert(*value);
    } catch (const EVariantTypeCastError &) {
        return Default;
    }
}

} // namespace

QVariant GetFieldValue(const TDataSet &DataSet, const QString &FieldName, const QVariant &Default)
{
    return PresentValue(DataSet, FieldName).value_or(Default);
}

int GetFieldValue(const TDataSet &DataSet, const QString &FieldName, int Default)
{
    return Converted(DataSet, FieldName, Default, VarToInt32);
}

bool GetFieldValue(const TDataSet &DataSet, const QString &FieldName, bool Default)
{
    return Converted(DataSet, FieldName, Default, VarToBool);
}

QString GetFieldValue(const TDataSet &DataSet, const QString &FieldName, const QString &Default)
{
    const std::optional<QVariant> value = PresentValue(DataSet, FieldName);
    return value ? VarToText(*value) : Default;
}

// Without this overload a literal default would pick the bool one: the built-in conversion from
// pointer to bool is preferred to the one that makes a QString.
QString GetFieldValue(const TDataSet &DataSet, const QString &FieldName, const char *Default)
{
    return GetFieldValue(DataSet, FieldName, QString::fromUtf8(Default));
}

double GetFieldValue(const TDataSet &DataSet, const QString &FieldName, double Default)
{
    return Converted(DataSet, FieldName, Default, VarToDouble);
}

// ---- passwords --------------------------------------------------------------

QString DBPasswordHash(const QString &Password)
{
    // No password stays an empty text rather than becoming the hash of one.
    if (Password.isEmpty())
        return {};
    const QByteArray stage1 = QCryptographicHash::hash(Password.toUtf8(), QCryptographicHash::Sha1);
    // Hashes the 20 raw bytes of the first stage, not their hex text. With the star in front the
    // result has 1 + 2 * 20 = 41 characters, the letters in capitals.
    const QByteArray stage2 = QCryptographicHash::hash(stage1, QCryptographicHash::Sha1);
    return u'*' + QString::fromLatin1(stage2.toHex().toUpper());
}
