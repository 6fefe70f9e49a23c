/*
 * Runs the built-in functions of the report language from one table of names, argument counts and
 * function pointers. Call finds the row, checks the count and only then runs it, with the
 * arguments wrapped in TArgs, which converts each one when it is asked for. Arguments that cannot
 * be used end in an EExpressionError, and Result is then left as it was.
 */
#include "platform/report/ReportBuiltins.h"

#include "core/Hooks.h"
#include "platform/report/Expression.h"
#include "platform/report/ReportValues.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

using TfrxExpression::NumberOf;

// Holds references only, so it must not outlive the Call that made it. The indexes are not checked
// here; Call has compared the count before.
struct TArgs
{
    const QVariantList &Values;
    const TFormatSettings &Format;

    QString Text(int Index) const { return ReportValues::ToText(Values.at(Index), Format); }
    double Number(int Index) const { return NumberOf(Values.at(Index), Format); }
    qint64 Whole(int Index) const { return TfrxExpression::WholeOf(Values.at(Index), Format); }
};

[[noreturn]] void Raise(const QString &Key, const QVariantList &Args)
{
    throw EExpressionError(Hooks::GetVarFormat(Key, Args));
}

// Halves to even, as the report language has always rounded.
QVariant Rounded(double Value, const TFormatSettings &Settings)
{
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(Value);
    // Written as a negated comparison so that NaN fails too. The bound lies just under the largest
    // qint64, which keeps the cast below defined.
    if (!(std::abs(rounded) < 9.2e18))
        Raise(QStringLiteral("Report.Error.ExprNotNumber"),
              {ReportValues::ToText(Value, Settings)});
    return qint64(rounded);
}

QVariant Copy(const TArgs &A)
{
    const QString text = A.Text(0);
    // An index under 1 counts as 1: Copy('report', 0, 2) gives 're', and Copy('report', 3, 2)
    // gives 'po'.
    const qint64 index = std::max<qint64>(A.Whole(1), 1);
    const qint64 count = A.Whole(2);
    if (count <= 0 || index > text.size())
        return QString();
    return text.mid(qsizetype(index - 1), qsizetype(std::min<qint64>(count, text.size())));
}

QVariant StrToInt(const TArgs &A)
{
    const QString text = A.Text(0).trimmed();
    bool ok = false;
    // A leading $ marks hexadecimal, so '$1F' gives 31. Empty text or trailing letters raise the
    // error.
    const qlonglong value =
        text.startsWith(u'$') ? text.mid(1).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    if (!ok)
        Raise(QStringLiteral("Report.Error.ExprNotNumber"), {text});
    return qint64(value);
}

QVariant Abs(const TArgs &A)
{
    const QVariant &value = A.Values.at(0);
    // Integers stay integers. The smallest qint64 has no positive counterpart and is therefore
    // answered as a floating-point number.
    if (ReportValues::IsInteger(value) && value.toLongLong() != std::numeric_limits<qint64>::min())
        return qint64(std::abs(value.toLongLong()));
    return std::abs(A.Number(0));
}

struct TBuiltin
{
    const char *Name;
    int Arguments;
    QVariant (*Run)(const TArgs &);
};

// Arguments must cover the highest index that Run reads. IIF receives both branches already
// evaluated and hands one back unchanged; Pos gives 0 when nothing is found, as indexOf answers
// -1.
const TBuiltin kBuiltins[] = {
    {"IIF", 3,
     [](const TArgs &A) { return A.Values.at(TfrxExpression::ToBoolean(A.Values.at(0)) ? 1 : 2); }},
    {"FormatFloat", 2,
     [](const TArgs &A) {
         return QVariant(ReportValues::FormatFloat(A.Text(0), A.Number(1), A.Format));
     }},
    {"FormatDateTime", 2,
     [](const TArgs &A) { return QVariant(FormatDateTime(A.Text(0), A.Number(1), A.Format)); }},
    {"Copy", 3, Copy},
    {"Pos", 2, [](const TArgs &A) { return QVariant(qint64(A.Text(1).indexOf(A.Text(0)) + 1)); }},
    {"Length", 1, [](const TArgs &A) { return QVariant(qint64(A.Text(0).size())); }},
    {"UpperCase", 1, [](const TArgs &A) { return QVariant(A.Text(0).toUpper()); }},
    {"LowerCase", 1, [](const TArgs &A) { return QVariant(A.Text(0).toLower()); }},
    {"Trim", 1, [](const TArgs &A) { return QVariant(A.Text(0).trimmed()); }},
    {"IntToStr", 1,
     [](const TArgs &A) {
         // Goes through Rounded, so a fraction is rounded to even rather than refused.
         return QVariant(QString::number(Rounded(A.Number(0), A.Format).toLongLong()));
     }},
    {"StrToInt", 1, StrToInt},
    {"FloatToStr", 1,
     [](const TArgs &A) { return QVariant(ReportValues::ToText(A.Number(0), A.Format)); }},
    {"Now", 0, [](const TArgs &) { return QVariant(QDateTime::currentDateTime()); }},
    {"Date", 0, [](const TArgs &) { return QVariant(QDate::currentDate()); }},
    {"Round", 1, [](const TArgs &A) { return Rounded(A.Number(0), A.Format); }},
    {"Trunc", 1, [](const TArgs &A) { return Rounded(std::trunc(A.Number(0)), A.Format); }},
    {"Abs", 1, Abs},
};

const TBuiltin *Find(const QString &Name)
{
    for (const TBuiltin &builtin : kBuiltins)
        if (Name.compare(QLatin1String(builtin.Name), Qt::CaseInsensitive) == 0)
            return &builtin;
    return nullptr;
}

} // namespace

namespace TfrxBuiltins {

bool Call(const QString &Name, const QVariantList &Args, const TFormatSettings &Settings,
          QVariant &Result)
{
    const TBuiltin *builtin = Find(Name);
    if (!builtin)
        return false;
    // Must come before Run, which reads its arguments by position.
    if (Args.size() != builtin->Arguments)
        Raise(QStringLiteral("Report.Error.ExprArguments"),
              {QString::fromLatin1(builtin->Name), builtin->Arguments});
    Result = builtin->Run(TArgs{Args, Settings});
    return true;
}

bool Exists(const QString &Name)
{
    return Find(Name) != nullptr;
}

} // namespace TfrxBuiltins
