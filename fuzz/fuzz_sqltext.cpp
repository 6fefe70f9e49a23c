// Arbitrary bytes as the outside input of the SQL text handling: a statement
// with ":Name" parameters, a name written in for a marker, and the conditions
// of a file search with their values. Values must never reach the statement
// text: the text of a search is the same whatever its values are (only
// whether a value is empty, and whether it holds characters the tables
// cannot, may choose a condition), every ":Name" of it has its value, and a
// name written in never adds, hides or ends anything around it.
//
// Input: sections split by a 0x00 byte, read as UTF-8: the statement, the
// name, then one section per search condition (field, operator, logic and
// case flag from its first bytes, the value from the rest).
#include "database/Class_Basoran_Search.h"
#include "platform/db/MariaDB.h"
#include "platform/db/SqlText.h"

#include <QByteArrayList>

#include <cstddef>
#include <cstdint>

namespace {

// What a quoted text, a back-quoted name and a comment become in a shape:
// characters that no SQL text of the program holds.
constexpr QChar TextMark(0x01), NameMark(0x02), CommentMark(0x03);

// A reference reading of SQL text, written apart from the one under test:
// every quoted text, back-quoted name and comment becomes one mark of its
// kind, so that two texts of the same shape read alike.
QString Shape(const QString &Sql)
{
    QString Out;
    qsizetype I = 0;
    const auto QuotedRun = [&](QChar Quote, QChar Kind) {
        qsizetype J = I + 1;
        while (J < Sql.size()) {
            if (Quote != u'`' && Sql[J] == u'\\') {
                J += 2;
                continue;
            }
            if (Sql[J] == Quote) {
                if (J + 1 < Sql.size() && Sql[J + 1] == Quote) {
                    J += 2;
                    continue;
                }
                ++J;
                break;
            }
            ++J;
        }
        Out += Kind;
        I = std::min(J, Sql.size());
    };
    while (I < Sql.size()) {
        const QStringView Rest = QStringView(Sql).mid(I);
        if (Rest[0] == u'\'' || Rest[0] == u'"') {
            QuotedRun(Rest[0], TextMark);
        } else if (Rest[0] == u'`') {
            QuotedRun(Rest[0], NameMark);
        } else if (Rest[0] == u'#' ||
                   (Rest.startsWith(u"--") && (Rest.size() == 2 || Rest[2].isSpace()))) {
            const qsizetype End = Sql.indexOf(u'\n', I);
            Out += CommentMark;
            I = End < 0 ? Sql.size() : End;
        } else if (Rest.startsWith(u"/*") && !Rest.startsWith(u"/*!")) {
            const qsizetype End = Sql.indexOf(u"*/", I + 2);
            Out += CommentMark;
            I = End < 0 ? Sql.size() : End + 2;
        } else {
            Out += Rest[0];
            ++I;
        }
    }
    return Out;
}

[[noreturn]] void Fail()
{
    __builtin_trap();
}

void CheckParams(const QString &Sql)
{
    const MariaDB::TParsedSql Parsed = MariaDB::ParseParams(Sql);
    // Only the marks change: the texts, names and comments stay as they were.
    const QString Before = Shape(Sql), After = Shape(Parsed.Sql);
    if (After.count(TextMark) != Before.count(TextMark) ||
        After.count(NameMark) != Before.count(NameMark) ||
        After.count(CommentMark) != Before.count(CommentMark))
        Fail();
    // Every mark is read once: the parsed text has none left.
    const MariaDB::TParsedSql Again = MariaDB::ParseParams(Parsed.Sql);
    if (!Again.Names.isEmpty() || Again.Sql != Parsed.Sql)
        Fail();
}

void CheckName(const QString &Sql, const QString &Name)
{
    for (const QString &Marker : {QStringLiteral(":Table"), QStringLiteral("&Macro")}) {
        const QString Plain = MariaDB::SubstituteName(Sql, Marker, QStringLiteral("x"));
        const QString Written = MariaDB::SubstituteName(Sql, Marker, Name);
        // The name is one back-quoted name wherever the plain one is.
        if (Shape(Written) != Shape(Plain))
            Fail();
        if (MariaDB::ParseParams(Written).Names != MariaDB::ParseParams(Plain).Names)
            Fail();
        if (MariaDB::IsRepeatable(Written) != MariaDB::IsRepeatable(Plain))
            Fail();
    }
}

struct TCondition
{
    quint8 Field, Operator, Flags;
    QString Value;
};

// A text value in the form that may choose a condition's text, and nothing
// else of it: its lines (each a condition of its own), which are empty, and
// which hold characters the tables cannot.
QString StandIn(const QString &Value)
{
    QStringList Lines = Value.split(QStringLiteral("\r\n"));
    for (QString &Line : Lines)
        if (!Line.isEmpty())
            Line = MariaDB::HasCharsBeyondBMP(Line) ? QStringLiteral("v\U0001F3B5")
                                                    : QStringLiteral("v");
    return Lines.join(QStringLiteral("\r\n"));
}

TBasoranSearchQuery Search(const QList<TCondition> &Conditions, bool StandIns)
{
    TBasoranSearchParamList List;
    constexpr int Fields = int(TBasoranSearchFieldType::prmTypeName) + 1;
    for (const TCondition &C : Conditions) {
        const auto Field = TBasoranSearchFieldType(C.Field % Fields);
        const auto Operator = TBasoranSearchOperator(
            C.Operator % (int(TBasoranSearchOperator::opGreaterOrEqual) + 1));
        const auto Logic = TBasoranSearchLogic(C.Flags & 1);
        // A divider's value is its joining word; numbers are bound as numbers.
        const bool Text = TBasoranSearchField(Field).IsText();
        const QString Value = StandIns && Text ? StandIn(C.Value) : C.Value;
        TBasoranSearchParam *Param = List.Add(Field, Operator, QVariant(), Logic);
        Param->SetValueStr(Value);
        Param->CaseSensitive = (C.Flags & 2) != 0;
    }
    return List.GetSearchQuery();
}

void CheckSearch(const QList<TCondition> &Conditions)
{
    const TBasoranSearchQuery Real = Search(Conditions, false);
    const TBasoranSearchQuery Standing = Search(Conditions, true);
    if (Real.Text != Standing.Text || Real.Params.size() != Standing.Params.size())
        Fail();
    // Every mark of the text has a value, in order, and nothing else is a mark.
    QStringList Names;
    for (const auto &[Name, Value] : Real.Params) {
        Names << Name;
        // The server could neither compare nor store such a value.
        if (Value.typeId() == QMetaType::QString && MariaDB::HasCharsBeyondBMP(Value.toString()))
            Fail();
    }
    if (MariaDB::ParseParams(Real.Text).Names != Names)
        Fail();
    if (Shape(Real.Text).contains(TextMark) || Shape(Real.Text).contains(CommentMark))
        Fail();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArrayList Sections =
        QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)).split('\0');
    const QString Sql = QString::fromUtf8(Sections.value(0));
    CheckParams(Sql);
    CheckName(Sql, QString::fromUtf8(Sections.value(1)));
    QList<TCondition> Conditions;
    for (qsizetype I = 2; I < Sections.size() && Conditions.size() < 16; ++I) {
        const QByteArray &Bytes = Sections[I];
        if (Bytes.size() < 3)
            continue;
        Conditions.append({quint8(Bytes[0]), quint8(Bytes[1]), quint8(Bytes[2]),
                           QString::fromUtf8(Bytes.mid(3))});
    }
    if (!Conditions.isEmpty())
        CheckSearch(Conditions);
    return 0;
}
