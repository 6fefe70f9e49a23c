#pragma once
// The scripts of layouts: a small Pascal, parsed here into a tree that
// ReportScriptRun binds to a layout and runs.
//
//   program      [program Name;] { var | const | procedure | function } [begin ... end] [.]
//   routines     procedure Name[(params)]; function Name[(params)]: Type;
//                params "[var|const] a, b: Type; ..."; local var and const sections
//   statements   begin/end, :=, if/then/else, case/of/else, for/to/downto, while/do,
//                repeat/until, exit, break, continue, procedure calls
//   expressions  not - (unary); * / div mod and; + - or xor; = <> < > <= >= in;
//                numbers (12, 1.5, 1e3, $FF), 'texts' with #13 character codes,
//                [set, members], designators (Memo1.Font.Color, Report.Variables['x'],
//                Call(args)), <DataSet."Field"> and <Name> references
//   comments     // to the line end, { }, (* *)
//
// Names compare without regard to case. The parser checks only the form; the
// names are resolved when the program is bound to a layout.
#include "core/Exception.h"
#include "platform/report/Expression.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// A script's syntax or run-time error with the line it was met on.
class EScriptError : public Exception
{
public:
    EScriptError(const QString &Message, int Line) : Exception(Message), FLine(Line) {}
    QString ClassName() const override { return QStringLiteral("EScriptError"); }
    int Line() const { return FLine; }

private:
    int FLine = 0;
};

enum class TfrxSxKind
{
    // Expressions
    sxConstant,
    sxName,      // an identifier, resolved when bound
    sxReference, // <DataSet."Field">, <Name>: Reference holds the expression
    sxCall,      // Name(Args)
    sxMember,    // Args[0].Name
    sxIndex,     // Args[0][Args[1]]
    sxUnary,     // Op: opSub (negation) or the script's Not
    sxBinary,
    sxSet,      // [Args]
                // Resolved expressions
    sxLocal,    // Slot of the running routine
    sxGlobal,   // Slot of the program
    sxRoutine,  // Slot: the routine called with Args
    sxBuiltin,  // Name: a built-in function or a report function
    sxProperty, // Slot: a property of the object Args[0]
    sxEngine,   // Slot: an engine value
    sxVariable  // Report.Variables[Args[0]]
};

// Operators beside those of expressions.
enum class TfrxSxOp
{
    soExpression, // Op holds the expression operator
    soAnd,
    soOr,
    soXor,
    soNot,
    soIn
};

struct TfrxSxExpr
{
    TfrxSxKind Kind = TfrxSxKind::sxConstant;
    TfrxSxOp ScriptOp = TfrxSxOp::soExpression;
    TfrxExprOp Op = TfrxExprOp::opAdd;
    int Line = 0;
    int Slot = -1;
    // A property of an object named in the text: the object, found once.
    int Object = -1;
    QVariant Value;
    QString Name;
    std::unique_ptr<TfrxExprNode> Reference;
    std::vector<std::unique_ptr<TfrxSxExpr>> Args;
};

enum class TfrxSxStmtKind
{
    ssEmpty,
    ssAssign, // Target := Value
    ssCall,   // Value (a call)
    ssBlock,
    ssIf,     // Value, Body[0], Body[1] (optional)
    ssCase,   // Value, Branches, Body (the else part)
    ssFor,    // Target := Value to/downto Limit do Body[0]
    ssWhile,  // Value do Body[0]
    ssRepeat, // Body until Value
    ssExit,
    ssBreak,
    ssContinue
};

struct TfrxSxStmt;

struct TfrxSxBranch
{
    // A label is one value (Args[i]) or a range (Args[i] .. Ranges[i]).
    std::vector<std::unique_ptr<TfrxSxExpr>> Labels;
    std::vector<std::unique_ptr<TfrxSxExpr>> Ranges;
    std::unique_ptr<TfrxSxStmt> Body;
};

struct TfrxSxStmt
{
    TfrxSxStmtKind Kind = TfrxSxStmtKind::ssEmpty;
    int Line = 0;
    std::unique_ptr<TfrxSxExpr> Target;
    std::unique_ptr<TfrxSxExpr> Value;
    std::unique_ptr<TfrxSxExpr> Limit;
    bool Down = false;
    std::vector<std::unique_ptr<TfrxSxStmt>> Body;
    std::vector<TfrxSxBranch> Branches;
};

// How a declared type treats the values stored into it.
enum class TfrxSxType
{
    stVariant,
    stInteger,
    stFloat,
    stBoolean,
    stString
};

struct TfrxSxVariable
{
    QString Name;
    TfrxSxType Type = TfrxSxType::stVariant;
    bool ByReference = false;
    int Line = 0;
};

struct TfrxSxConstant
{
    QString Name;
    std::unique_ptr<TfrxSxExpr> Value;
    int Line = 0;
};

struct TfrxSxRoutine
{
    QString Name;
    bool IsFunction = false;
    TfrxSxType ResultType = TfrxSxType::stVariant;
    int Line = 0;
    // Slots of a call: the result, the parameters, then the local variables.
    std::vector<TfrxSxVariable> Params;
    std::vector<TfrxSxVariable> Locals;
    std::vector<TfrxSxConstant> Constants;
    std::unique_ptr<TfrxSxStmt> Body;
    int SlotCount() const { return 1 + int(Params.size() + Locals.size()); }
};

struct TfrxSxProgram
{
    std::vector<TfrxSxVariable> Globals;
    std::vector<TfrxSxConstant> Constants;
    std::vector<std::unique_ptr<TfrxSxRoutine>> Routines;
    // The main block; null when the script has none.
    std::unique_ptr<TfrxSxStmt> Main;
    int Lines = 0;
};

namespace TfrxScript {

// Blocks, statements and expressions nested deeper than this are an error.
inline constexpr int MaxNesting = 200;
// Longer scripts are refused.
inline constexpr qsizetype MaxLength = 4 * 1024 * 1024;

// Raises EScriptError with the line of the first syntax error.
std::unique_ptr<TfrxSxProgram> Parse(const QString &Text);
// A script that holds nothing to run ("begin end.", comments, blanks).
bool IsEmpty(const QString &Text);
// The type a declaration names ("Integer", "String"...); stVariant for others.
TfrxSxType TypeOf(const QString &Name);

} // namespace TfrxScript
