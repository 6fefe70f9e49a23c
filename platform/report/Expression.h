#pragma once
// Expressions of memo texts: the parts of a text between "[" and "]".
//
//   field        <DataSet."Field">  or  DataSet."Field"   (data-set names may hold dots)
//   name         Page, Page#, TotalPages#, Line#, Date, a function without
//                arguments, or <Name>
//   constants    12, 1.5, 'text' (a doubled quote inside), "text", True, False
//   operators    not, unary -, * / div mod, + -, = <> < > <= >=, and, or
//   calls        IIF(c, a, b), FormatFloat(picture, x), FormatDateTime(picture, x),
//                SUM(x [, Band [, Flags]]), COUNT([Band [, Flags]]), AVG, MIN and
//                MAX as SUM, the built-ins of ReportBuiltins, and any other
//                name, which the context answers (the report's user functions)
//
// Parsing raises EExpressionError for a syntax error; evaluation raises it for
// an operation its values do not allow (a text where a number is needed, a
// division by zero). Names compare without regard to case.
#include "core/Exception.h"
#include "core/FormatSettings.h"
#include "platform/report/ReportValues.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

TALLYVOX_DECLARE_EXCEPTION(EExpressionError, Exception)

enum class TfrxExprKind
{
    ekConstant,
    ekField,
    ekName,
    ekCall,
    ekNegate,
    ekNot,
    ekBinary,
    ekAggregate
};

enum class TfrxExprOp
{
    opAdd,
    opSub,
    opMul,
    opDiv,
    opIntDiv,
    opMod,
    opEq,
    opNe,
    opLt,
    opGt,
    opLe,
    opGe,
    opAnd,
    opOr
};

struct TfrxExprNode
{
    TfrxExprKind Kind = TfrxExprKind::ekConstant;
    TfrxExprOp Op = TfrxExprOp::opAdd;
    // A constant's value; an aggregate's flags (TfrxAggregateFlag bits).
    QVariant Value;
    // Data set of a field; the name of a name, call or aggregate ("SUM", "COUNT").
    QString Name;
    // Field of a field; the band an aggregate counts (empty: the context's).
    QString Field;
    std::vector<std::unique_ptr<TfrxExprNode>> Args;
    int Depth = 1;
};

enum TfrxAggregateFlag
{
    afCountInvisible = 1,
    afRunningTotal = 2
};

// What an expression asks of the report being prepared.
class IfrxExpressionContext
{
public:
    virtual ~IfrxExpressionContext() = default;
    virtual QVariant FieldValue(const QString &DataSet, const QString &Field) = 0;
    // False when the name is unknown.
    virtual bool NameValue(const QString &Name, QVariant &Value) = 0;
    // False when no function of that name exists.
    virtual bool CallFunction(const QString &Name, const QVariantList &Args, QVariant &Result) = 0;
    virtual QVariant AggregateValue(const TfrxExprNode &Node) = 0;
    virtual const TFormatSettings &Format() const = 0;
};

namespace TfrxExpression {

// Nodes nested deeper than this are a syntax error.
inline constexpr int MaxDepth = 200;

std::unique_ptr<TfrxExprNode> Parse(const QString &Text);
QVariant Evaluate(const TfrxExprNode &Node, IfrxExpressionContext &Context);
// Node and every node below it, parents first.
void Walk(const TfrxExprNode &Node, const std::function<void(const TfrxExprNode &)> &Visit);
bool ToBoolean(const QVariant &Value);
// Left Op Right as expressions compute it: "+" joins texts, integers stay
// integers while they fit, "/" divides as real numbers (opAnd and opOr are
// not handled here: they need the short cut). Raises EExpressionError.
QVariant Operate(TfrxExprOp Op, const QVariant &Left, const QVariant &Right,
                 const TFormatSettings &Settings);
// A number or date-time as one number (an empty value is 0), and the same as
// a whole number; raise EExpressionError for anything else.
double NumberOf(const QVariant &Value, const TFormatSettings &Settings);
qint64 WholeOf(const QVariant &Value, const TFormatSettings &Settings);
// Where the decimal number written at From ends (digits, then a fraction,
// then an exponent, each only when a digit follows), and whether it had a
// fraction or an exponent; scripts write their numbers as expressions do.
qsizetype DecimalNumberEnd(QStringView Text, qsizetype From, bool &Real);

} // namespace TfrxExpression

// One piece of a memo text: plain text, or an expression with its raw text
// (brackets included), which is shown when the expression fails.
struct TfrxTextPart
{
    QString Text;
    std::unique_ptr<TfrxExprNode> Expression;
    // A format written after the expression ("[x #n%2.2f]", "#d", "#b"),
    // which wins over the memo's display format.
    bool HasFormat = false;
    TfrxDisplayFormat Format;
};

// Cuts Text at its bracketed expressions (nested brackets and quoted texts
// inside them are kept whole; a "[" without its "]" is plain text); a
// format after " #n", " #d" or " #b" at an expression's end is taken off. An
// expression that does not parse stays as plain raw text and its error is
// appended to Errors.
std::vector<TfrxTextPart> ParseMemoText(const QString &Text, QStringList &Errors);
