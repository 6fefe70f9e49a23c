/*
 * Compiles report expressions into node trees, evaluates them and splits memo text into literal
 * and expression parts. TParser descends through one method per precedence level and builds
 * TfrxExprNode objects, whose depth is limited because later passes recurse over them. TEvaluator
 * walks a finished tree without changing it, asks the IfrxExpressionContext for fields, names and
 * aggregates, and leaves operators to Arithmetic. Faults travel as EExpressionError: ParseMemoText
 * catches those of parsing and keeps the bracket as plain text, while those of evaluation reach
 * the caller.
 */
#include "platform/report/Expression.h"

#include "core/Hooks.h"
#include "platform/report/ReportBuiltins.h"
#include "platform/report/ReportValues.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void RaiseSyntax(const QString &Text, qsizetype Position)
{
    // Position counts from 0, the message from 1.
    throw EExpressionError(
        Hooks::GetVarFormat(QStringLiteral("Report.Error.ExprSyntax"), {Position + 1, Text}));
}

[[noreturn]] void RaiseValue(const QString &Key, const QVariantList &Args = {})
{
    throw EExpressionError(Hooks::GetVarFormat(Key, Args));
}

bool SameName(const QString &A, const char *B)
{
    return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

struct TOperator
{
    const char *Text;
    TfrxExprOp Op;
};

// Longest texts first, so that "<=" wins over "<".
const TOperator kComparisons[] = {{"<=", TfrxExprOp::opLe}, {">=", TfrxExprOp::opGe},
                                  {"<>", TfrxExprOp::opNe}, {"=", TfrxExprOp::opEq},
                                  {"<", TfrxExprOp::opLt},  {">", TfrxExprOp::opGt}};
const TOperator kAdditive[] = {{"+", TfrxExprOp::opAdd}, {"-", TfrxExprOp::opSub}};
const TOperator kMultiplicative[] = {{"*", TfrxExprOp::opMul},
                                     {"/", TfrxExprOp::opDiv},
                                     {"div", TfrxExprOp::opIntDiv},
                                     {"mod", TfrxExprOp::opMod}};

std::unique_ptr<TfrxExprNode> MakeNode(TfrxExprKind Kind)
{
    auto node = std::make_unique<TfrxExprNode>();
    node->Kind = Kind;
    return node;
}

// Recursive descent over one text, from the loosest binding to the tightest: or, and, not,
// comparison, + and -, * / div mod, sign, primary. Each rule starts at FPos and leaves it behind
// what it consumed. The text is held by reference, and a parser serves for one Parse.
class TParser
{
public:
    explicit TParser(const QString &Text) : FText(Text) {}

    std::unique_ptr<TfrxExprNode> Parse()
    {
        auto node = ParseOr();
        SkipBlanks();
        // Whatever the grammar did not consume is an error: "1 2" stops at index 2 and is reported
        // at position 3.
        if (FPos < FText.size())
            Fail();
        return node;
    }

private:
    const QString &FText;
    qsizetype FPos = 0;
    // Rules open at this moment, counted by Nested. It protects the call stack during parsing,
    // whereas the Depth of the nodes protects later walks over the tree.
    int FNesting = 0;

    [[noreturn]] void Fail() const { RaiseSyntax(FText, FPos); }

    QChar Peek(qsizetype Ahead = 0) const
    {
        // Past the end this gives a null character, which is no digit, letter or operator, so
        // scanning loops stop there without a check of their own.
        return FPos + Ahead < FText.size() ? FText.at(FPos + Ahead) : QChar();
    }

    void SkipBlanks()
    {
        while (FPos < FText.size() && FText.at(FPos).isSpace())
            ++FPos;
    }

    static bool IsHexDigit(QChar Ch)
    {
        return (Ch >= u'0' && Ch <= u'9') || (Ch >= u'a' && Ch <= u'f') ||
               (Ch >= u'A' && Ch <= u'F');
    }
    static bool IsIdentStart(QChar Ch) { return Ch.isLetter() || Ch == u'_'; }
    // "#" may stand inside a name but not begin one.
    static bool IsIdentChar(QChar Ch) { return Ch.isLetterOrNumber() || Ch == u'_' || Ch == u'#'; }

    // A word operator must not run on into an identifier ("order" is no "or").
    bool Accept(const char *Token)
    {
        // The blanks stay skipped even when the token does not match, so a failed Accept can still
        // move FPos.
        SkipBlanks();
        const QLatin1String token(Token);
        if (!QStringView(FText).mid(FPos).startsWith(token, Qt::CaseInsensitive))
            return false;
        if (IsIdentStart(QLatin1Char(Token[0])) && IsIdentChar(Peek(token.size())))
            return false;
        FPos += token.size();
        return true;
    }

    void Expect(const char *Token)
    {
        if (!Accept(Token))
            Fail();
    }

    // Call this once the arguments are complete: it sets Depth to one more than the deepest
    // argument. A long "1+1+1+..." grows a deep left-hand tree without any nesting in the parser,
    // so FNesting alone would not limit it.
    std::unique_ptr<TfrxExprNode> Finish(std::unique_ptr<TfrxExprNode> Node)
    {
        for (const auto &arg : Node->Args)
            Node->Depth = std::max(Node->Depth, arg->Depth + 1);
        if (Node->Depth > TfrxExpression::MaxDepth)
            Fail();
        return Node;
    }

    std::unique_ptr<TfrxExprNode> Binary(TfrxExprOp Op, std::unique_ptr<TfrxExprNode> Left,
                                         std::unique_ptr<TfrxExprNode> Right)
    {
        auto node = MakeNode(TfrxExprKind::ekBinary);
        node->Op = Op;
        node->Args.push_back(std::move(Left));
        node->Args.push_back(std::move(Right));
        return Finish(std::move(node));
    }

    // Parses a left-associative level: each operator found wraps all that was read so far as its
    // left operand. "10 - 4 - 3" becomes (10 - 4) - 3 = 3, and "8 div 2 * 3" becomes (8 div 2) * 3
    // = 12. After a match the search restarts at the first operator, so those of one level mix
    // freely.
    template <typename Next, size_t N>
    std::unique_ptr<TfrxExprNode> Chain(const TOperator (&Ops)[N], Next ParseNext)
    {
        auto left = (this->*ParseNext)();
        for (bool found = true; found;) {
            found = false;
            for (const TOperator &op : Ops)
                if (Accept(op.Text)) {
                    left = Binary(op.Op, std::move(left), (this->*ParseNext)());
                    found = true;
                    break;
                }
        }
        return left;
    }

    std::unique_ptr<TfrxExprNode> ParseOr()
    {
        auto left = ParseAnd();
        while (Accept("or"))
            left = Binary(TfrxExprOp::opOr, std::move(left), ParseAnd());
        return left;
    }

    std::unique_ptr<TfrxExprNode> ParseAnd()
    {
        auto left = ParseNot();
        while (Accept("and"))
            left = Binary(TfrxExprOp::opAnd, std::move(left), ParseNot());
        return left;
    }

    // Binds looser than a comparison: "not a = b" negates the result of a = b. It calls itself for
    // the operand, so "not not a" is accepted.
    std::unique_ptr<TfrxExprNode> ParseNot()
    {
        if (!Accept("not"))
            return ParseComparison();
        auto node = MakeNode(TfrxExprKind::ekNot);
        node->Args.push_back(Nested(&TParser::ParseNot));
        return Finish(std::move(node));
    }

    std::unique_ptr<TfrxExprNode> ParseComparison()
    {
        auto left = ParseAdditive();
        // At most one comparison is taken. In "a < b < c" the second "<" stays unread and ends in
        // a syntax error; "(a < b) = c" works because the parentheses start a new ParseOr.
        for (const TOperator &op : kComparisons)
            if (Accept(op.Text))
                return Binary(op.Op, std::move(left), ParseAdditive());
        return left;
    }

    std::unique_ptr<TfrxExprNode> ParseAdditive()
    {
        return Chain(kAdditive, &TParser::ParseMultiplicative);
    }

    std::unique_ptr<TfrxExprNode> ParseMultiplicative()
    {
        return Chain(kMultiplicative, &TParser::ParseUnary);
    }

    // A sign binds tighter than "*", so "-2 * 3" is (-2) * 3. A plus sign leaves no node behind.
    std::unique_ptr<TfrxExprNode> ParseUnary()
    {
        if (Accept("-")) {
            auto node = MakeNode(TfrxExprKind::ekNegate);
            node->Args.push_back(Nested(&TParser::ParseUnary));
            return Finish(std::move(node));
        }
        if (Accept("+"))
            return Nested(&TParser::ParseUnary);
        return ParsePrimary();
    }

    // Guards the recursion of prefix operators and parentheses.
    std::unique_ptr<TfrxExprNode> Nested(std::unique_ptr<TfrxExprNode> (TParser::*Rule)())
    {
        // A throw skips the decrement below, which does no harm because the failed parser is not
        // used again.
        if (++FNesting > TfrxExpression::MaxDepth)
            Fail();
        auto node = (this->*Rule)();
        --FNesting;
        return node;
    }

    std::unique_ptr<TfrxExprNode> ParsePrimary()
    {
        SkipBlanks();
        const QChar ch = Peek();
        // A number may begin with its decimal point, as in ".5".
        if (ch.isDigit() || (ch == u'.' && Peek(1).isDigit()))
            return Number();
        if (ch == u'$')
            return HexNumber();
        if (ch == u'\'' || ch == u'"')
            return Constant(QuotedText(ch));
        if (ch == u'<')
            return AngleReference();
        if (ch == u'(') {
            ++FPos;
            auto node = Nested(&TParser::ParseOr);
            Expect(")");
            return node;
        }
        if (IsIdentStart(ch))
            return NameOrCall();
        Fail();
    }

    std::unique_ptr<TfrxExprNode> Constant(const QVariant &Value)
    {
        auto node = MakeNode(TfrxExprKind::ekConstant);
        node->Value = Value;
        return node;
    }

    // A whole number that fits qint64 stays an integer. A larger one, such as 9223372036854775808,
    // falls through to the conversion to double, while a value beyond the range of double, such as
    // 1e999, is a syntax error.
    std::unique_ptr<TfrxExprNode> Number()
    {
        const qsizetype start = FPos;
        bool real = false;
        FPos = TfrxExpression::DecimalNumberEnd(FText, FPos, real);
        const QStringView text = QStringView(FText).mid(start, FPos - start);
        bool ok = false;
        if (!real) {
            const qlonglong whole = text.toLongLong(&ok);
            if (ok)
                return Constant(whole);
        }
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            Fail();
        return Constant(value);
    }

    // "$FF" gives 255. The conversion refuses an empty digit string, so a lone "$" fails here, as
    // does a value above $7FFFFFFFFFFFFFFF.
    std::unique_ptr<TfrxExprNode> HexNumber()
    {
        const qsizetype start = ++FPos;
        while (IsHexDigit(Peek()))
            ++FPos;
        bool ok = false;
        const qlonglong value = QStringView(FText).mid(start, FPos - start).toLongLong(&ok, 16);
        if (!ok)
            Fail();
        return Constant(value);
    }

    // A text in Quote characters, a doubled quote standing for one.
    QString QuotedText(QChar Quote)
    {
        QString result;
        // FPos stands on the opening quote at entry and just behind the closing one at return.
        // With single quotes, 'it''s' gives it's. A text that is never closed fails at the end of
        // the input.
        for (++FPos; FPos < FText.size(); ++FPos) {
            if (FText.at(FPos) != Quote) {
                result += FText.at(FPos);
            } else if (Peek(1) == Quote) {
                result += Quote;
                ++FPos;
            } else {
                ++FPos;
                return result;
            }
        }
        Fail();
    }

    std::unique_ptr<TfrxExprNode> Field(const QString &DataSet, const QString &FieldName)
    {
        if (DataSet.isEmpty())
            Fail();
        auto node = MakeNode(TfrxExprKind::ekField);
        node->Name = DataSet;
        node->Field = FieldName;
        return node;
    }

    // <DataSet."Field"> or <Name>; the data-set name runs up to the dot before the quote.
    std::unique_ptr<TfrxExprNode> AngleReference()
    {
        const qsizetype start = ++FPos;
        const qsizetype close = FText.indexOf(u'>', start);
        const qsizetype quote = FText.indexOf(QStringLiteral(".\""), start);
        if (close < 0)
            Fail();
        // A quote found behind the ">" belongs to a later reference. In <Total> + <Q."n"> the
        // close is at 6 and the quote mark at 12, so the first one is the plain name Total.
        if (quote < 0 || quote > close) {
            auto node = MakeNode(TfrxExprKind::ekName);
            node->Name = FText.mid(start, close - start).trimmed();
            if (node->Name.isEmpty())
                Fail();
            FPos = close + 1;
            return node;
        }
        const QString dataSet = FText.mid(start, quote - start).trimmed();
        // Moves to the quotation mark itself, where QuotedText expects to start. The field name
        // ends at its own quote and not at the position in close, so it may contain ">".
        FPos = quote + 1;
        auto node = Field(dataSet, QuotedText(u'"'));
        Expect(">");
        return node;
    }

    // Blanks are skipped first, so a dotted name may have them after a dot: "a. b" is read as
    // "a.b".
    QString Identifier()
    {
        SkipBlanks();
        if (!IsIdentStart(Peek()))
            Fail();
        const qsizetype start = FPos;
        while (IsIdentChar(Peek()))
            ++FPos;
        return FText.mid(start, FPos - start);
    }

    // Decides between a field, a plain name, an aggregate and a call by what follows the name.
    // Blanks are allowed before the opening parenthesis, but a dot must follow its name at once.
    std::unique_ptr<TfrxExprNode> NameOrCall()
    {
        QString name = Identifier();
        // A dotted data-set name ends at the dot before a quoted field name.
        while (Peek() == u'.') {
            if (Peek(1) == u'"') {
                ++FPos;
                return Field(name, QuotedText(u'"'));
            }
            ++FPos;
            name += u'.' + Identifier();
        }
        SkipBlanks();
        if (Peek() != u'(') {
            // A function without parentheses also ends up here; the evaluator tries such names as
            // calls without arguments.
            auto node = MakeNode(TfrxExprKind::ekName);
            node->Name = name;
            return node;
        }
        ++FPos;
        // Tested before ordinary calls, so these five names followed by "(" do not reach the
        // built-in or context functions. The upper-case form is what Aggregate compares with
        // "COUNT".
        for (const char *aggregate : {"SUM", "COUNT", "AVG", "MIN", "MAX"})
            if (SameName(name, aggregate))
                return Aggregate(name.toUpper());
        auto node = MakeNode(TfrxExprKind::ekCall);
        node->Name = name;
        // Accepts an empty argument list; otherwise at least one argument is required, and another
        // after each comma.
        if (!Accept(")")) {
            do
                node->Args.push_back(Nested(&TParser::ParseOr));
            while (Accept(","));
            Expect(")");
        }
        return Finish(std::move(node));
    }

    // SUM(x [, Band [, Flags]]) and COUNT([Band [, Flags]]), AVG, MIN and MAX as
    // SUM; Flags (a whole number: 1 counts invisible bands, 2 keeps a running
    // total) lands in Value.
    std::unique_ptr<TfrxExprNode> Aggregate(const QString &Name)
    {
        // The value to aggregate becomes the only argument, the band goes into Field and the flags
        // into Value. COUNT has no argument node.
        auto node = MakeNode(TfrxExprKind::ekAggregate);
        node->Name = Name;
        node->Value = qint64(0);
        const bool hasValue = Name != u"COUNT";
        bool more = true;
        if (hasValue) {
            node->Args.push_back(Nested(&TParser::ParseOr));
            more = Accept(",");
        } else {
            // For COUNT this already consumes the closing parenthesis when the list is empty,
            // which is why the last branch below expects one only for the others.
            more = !Accept(")");
        }
        if (more) {
            node->Field = Identifier();
            if (Accept(",")) {
                const auto flags = Nested(&TParser::ParseOr);
                // Only a plain whole number is taken. Another expression is parsed but leaves
                // Value at 0, and so does "-1", because a sign makes a negation node and not a
                // constant.
                if (flags->Kind == TfrxExprKind::ekConstant &&
                    ReportValues::IsInteger(flags->Value))
                    node->Value = flags->Value.toLongLong();
            }
            Expect(")");
        } else if (hasValue) {
            Expect(")");
        }
        return Finish(std::move(node));
    }
};

// ---------------------------------------------------------------------------
// Evaluation

using ReportValues::ToNumber;

bool IsTextual(const QVariant &Value)
{
    return Value.typeId() == QMetaType::QString || Value.typeId() == QMetaType::QChar;
}

bool IsEmptyValue(const QVariant &Value)
{
    return !Value.isValid() || Value.isNull();
}

using TfrxExpression::NumberOf;
using TfrxExpression::WholeOf;

// Adds, subtracts or multiplies, keeping whole numbers exact. An empty operand counts as the
// integer 0. When the qint64 result overflows, the operation is repeated in double:
// 9223372036854775807 + 1 gives about 9.22e18 instead of wrapping round.
QVariant IntegerOrReal(TfrxExprOp Op, const QVariant &A, const QVariant &B,
                       const TFormatSettings &Settings)
{
    const bool integral = (ReportValues::IsInteger(A) || IsEmptyValue(A)) &&
                          (ReportValues::IsInteger(B) || IsEmptyValue(B));
    if (integral) {
        const qint64 x = A.toLongLong(), y = B.toLongLong();
        qint64 result = 0;
        const bool overflow = Op == TfrxExprOp::opAdd   ? __builtin_add_overflow(x, y, &result)
                              : Op == TfrxExprOp::opSub ? __builtin_sub_overflow(x, y, &result)
                                                        : __builtin_mul_overflow(x, y, &result);
        if (!overflow)
            return result;
    }
    const double x = NumberOf(A, Settings), y = NumberOf(B, Settings);
    return Op == TfrxExprOp::opAdd ? x + y : Op == TfrxExprOp::opSub ? x - y : x * y;
}

// Two empty values give an empty one and not 0. One text is enough to turn "+" into joining, so
// the text "5" plus the number 1 is not summed; this test must come before the numeric path.
QVariant Add(const QVariant &A, const QVariant &B, const TFormatSettings &Settings)
{
    if (IsEmptyValue(A) && IsEmptyValue(B))
        return QVariant();
    if (IsTextual(A) || IsTextual(B))
        return ReportValues::ToText(A, Settings) + ReportValues::ToText(B, Settings);
    return IntegerOrReal(TfrxExprOp::opAdd, A, B, Settings);
}

int Compare(const QVariant &A, const QVariant &B, const TFormatSettings &Settings)
{
    double x = 0, y = 0;
    // Two texts are not compared as numbers, even when both hold digits. Otherwise each side is
    // tried as a number and then as a date, so a date can be compared with a number. If either
    // side is neither, both are compared as texts, with regard to case.
    const bool numeric = !(IsTextual(A) && IsTextual(B)) &&
                         (ToNumber(A, x, Settings) || ReportValues::ToDateTime(A, x)) &&
                         (ToNumber(B, y, Settings) || ReportValues::ToDateTime(B, y));
    if (numeric)
        return x < y ? -1 : x > y ? 1 : 0;
    return ReportValues::ToText(A, Settings).compare(ReportValues::ToText(B, Settings));
}

// The arithmetic operators return from the first switch, and the rest share one call of Compare
// and only interpret its sign. The last default stands for opGe, so a new operator needs a case of
// its own before it.
QVariant Arithmetic(TfrxExprOp Op, const QVariant &A, const QVariant &B,
                    const TFormatSettings &Settings)
{
    switch (Op) {
    case TfrxExprOp::opAdd:
        return Add(A, B, Settings);
    case TfrxExprOp::opSub:
    case TfrxExprOp::opMul:
        return IntegerOrReal(Op, A, B, Settings);
    case TfrxExprOp::opDiv: {
        const double divisor = NumberOf(B, Settings);
        if (divisor == 0)
            RaiseValue(QStringLiteral("Report.Error.ExprDivision"));
        // "/" gives a double even when it divides evenly.
        return NumberOf(A, Settings) / divisor;
    }
    case TfrxExprOp::opIntDiv:
    case TfrxExprOp::opMod: {
        // Both operands lose their fraction before the division: 7.9 div 2 is 7 / 2 = 3.
        const qint64 x = WholeOf(A, Settings), y = WholeOf(B, Settings);
        if (y == 0)
            RaiseValue(QStringLiteral("Report.Error.ExprDivision"));
        // Dividing by -1 is a negation with remainder 0. WholeOf keeps x below 9.2e18 in size, so
        // the negation fits into qint64.
        if (y == -1)
            return Op == TfrxExprOp::opMod ? qint64(0) : qint64(0) - x;
        // Rounds towards zero, and the remainder takes the sign of x: -7 div 2 is -3 and -7 mod 2
        // is -1.
        return Op == TfrxExprOp::opMod ? x % y : x / y;
    }
    default:
        break;
    }
    const int order = Compare(A, B, Settings);
    switch (Op) {
    case TfrxExprOp::opEq:
        return order == 0;
    case TfrxExprOp::opNe:
        return order != 0;
    case TfrxExprOp::opLt:
        return order < 0;
    case TfrxExprOp::opGt:
        return order > 0;
    case TfrxExprOp::opLe:
        return order <= 0;
    default:
        return order >= 0;
    }
}

// Computes a value by recursion over the nodes. It keeps nothing but the reference to the context,
// which must outlive it.
class TEvaluator
{
public:
    explicit TEvaluator(IfrxExpressionContext &Context) : FContext(Context) {}

    QVariant Eval(const TfrxExprNode &Node)
    {
        switch (Node.Kind) {
        case TfrxExprKind::ekConstant:
            return Node.Value;
        case TfrxExprKind::ekField:
            return FContext.FieldValue(Node.Name, Node.Field);
        case TfrxExprKind::ekName:
            return Name(Node);
        case TfrxExprKind::ekCall:
            return Call(Node);
        case TfrxExprKind::ekNegate:
            // Computed as 0 - x, so it follows the rules of subtraction: integers stay integers
            // and an empty value gives 0.
            return Arithmetic(TfrxExprOp::opSub, qint64(0), Eval(*Node.Args[0]), Format());
        case TfrxExprKind::ekNot:
            return !TfrxExpression::ToBoolean(Eval(*Node.Args[0]));
        case TfrxExprKind::ekBinary:
            return Binary(Node);
        case TfrxExprKind::ekAggregate:
            // The node is handed over whole, with its argument unevaluated, because an aggregate
            // needs that expression for many rows and not just its present value.
            return FContext.AggregateValue(Node);
        }
        return QVariant();
    }

private:
    IfrxExpressionContext &FContext;

    const TFormatSettings &Format() const { return FContext.Format(); }

    QVariant Name(const TfrxExprNode &Node)
    {
        QVariant value;
        // The first source that knows the name wins: a value of the context, then a built-in
        // function without arguments, then a function of the context. A name unknown to all three
        // gives an empty value and no error.
        if (FContext.NameValue(Node.Name, value) ||
            TfrxBuiltins::Call(Node.Name, {}, Format(), value) ||
            FContext.CallFunction(Node.Name, {}, value))
            return value;
        return QVariant();
    }

    QVariant Binary(const TfrxExprNode &Node)
    {
        const QVariant left = Eval(*Node.Args[0]);
        // The right operand is skipped when the left one decides. "x <> 0 and 10 / x > 1"
        // therefore raises no division error when x is 0.
        if (Node.Op == TfrxExprOp::opAnd && !TfrxExpression::ToBoolean(left))
            return false;
        if (Node.Op == TfrxExprOp::opOr && TfrxExpression::ToBoolean(left))
            return true;
        const QVariant right = Eval(*Node.Args[1]);
        if (Node.Op == TfrxExprOp::opAnd || Node.Op == TfrxExprOp::opOr)
            return TfrxExpression::ToBoolean(right);
        return Arithmetic(Node.Op, left, right, Format());
    }

    void NeedArgs(const TfrxExprNode &Node, size_t Count)
    {
        if (Node.Args.size() != Count)
            RaiseValue(QStringLiteral("Report.Error.ExprArguments"), {Node.Name, int(Count)});
    }

    QVariant Call(const TfrxExprNode &Node)
    {
        // Handled before the arguments are evaluated, so only the chosen branch runs. IIF(x = 0,
        // 0, 10 / x) depends on this when x is 0.
        if (SameName(Node.Name, "IIF")) {
            NeedArgs(Node, 3);
            return Eval(*Node.Args[TfrxExpression::ToBoolean(Eval(*Node.Args[0])) ? 1 : 2]);
        }
        QVariantList args;
        for (const auto &arg : Node.Args)
            args << Eval(*arg);
        QVariant result;
        // Built-in functions come before those of the context. A function known to neither leaves
        // the result empty.
        if (!TfrxBuiltins::Call(Node.Name, args, Format(), result))
            FContext.CallFunction(Node.Name, args, result);
        return result;
    }
};

// A bracket that closes Open at Start, skipping nested brackets and quoted
// texts; -1 when there is none.
qsizetype MatchingBracket(const QString &Text, qsizetype Open)
{
    // Brackets opened and not yet closed. For "[a[1]]" it goes 1, 2, 1, 0 and the result is index
    // 5.
    int level = 0;
    QChar quote;
    for (qsizetype i = Open; i < Text.size(); ++i) {
        const QChar ch = Text.at(i);
        // Inside quotes only the same quote character matters, so brackets and the other kind of
        // quote are plain text. A doubled quote closes and reopens at once, which comes to the
        // same.
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (ch == u'[') {
            ++level;
        } else if (ch == u']' && --level == 0) {
            return i;
        }
    }
    return -1;
}

// The start of a format " #n..." (or #d, #b) outside quotes; -1 when none.
qsizetype FormatStart(const QString &Inner)
{
    QChar quote;
    // The bound demands at least one character behind the kind letter. The blank required before
    // "#" keeps names that contain "#" from being cut.
    for (qsizetype i = 0; i + 2 < Inner.size(); ++i) {
        const QChar ch = Inner.at(i);
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (ch == u'#' && i > 0 && Inner.at(i - 1).isSpace() &&
                   QStringLiteral("nNdDbB").contains(Inner.at(i + 1))) {
            return i;
        }
    }
    return -1;
}

// Moves the format from Inner to Part, leaving only the expression to parse. "Total #n%2.2f" has
// its format at index 6: the kind is numeric, FormatStr is "%2.2f" and Inner becomes "Total ",
// whose last blank the parser skips. Without a format both stay unchanged.
void TakeFormat(QString &Inner, TfrxTextPart &Part)
{
    const qsizetype start = FormatStart(Inner);
    if (start < 0)
        return;
    const QChar kind = Inner.at(start + 1).toLower();
    Part.HasFormat = true;
    // FormatStart accepts only n, d and b, so the last case is b.
    Part.Format.Kind = kind == u'n'   ? TfrxFormatKind::fkNumeric
                       : kind == u'd' ? TfrxFormatKind::fkDateTime
                                      : TfrxFormatKind::fkBoolean;
    Part.Format.FormatStr = Inner.mid(start + 2);
    Inner.truncate(start);
}

void AppendText(std::vector<TfrxTextPart> &Parts, QStringView Text)
{
    if (Text.isEmpty())
        return;
    // A part with an Expression is closed to further text. Other text is added to the last part,
    // so two literal parts never stand side by side.
    if (Parts.empty() || Parts.back().Expression)
        Parts.push_back({});
    Parts.back().Text += Text;
}

} // namespace

namespace TfrxExpression {

// Throws EExpressionError on a syntax fault. The tree holds its own names and values and does not
// depend on Text afterwards.
std::unique_ptr<TfrxExprNode> Parse(const QString &Text)
{
    return TParser(Text).Parse();
}

QVariant Evaluate(const TfrxExprNode &Node, IfrxExpressionContext &Context)
{
    return TEvaluator(Context).Eval(Node);
}

// Visits a node before its arguments, from left to right. Unlike evaluation it reaches both
// branches of IIF, the skipped side of "and" and "or", and the argument of an aggregate.
void Walk(const TfrxExprNode &Node, const std::function<void(const TfrxExprNode &)> &Visit)
{
    Visit(Node);
    for (const auto &arg : Node.Args)
        Walk(*arg, Visit);
}

// Gives other code the same operator rules as expressions have, for two values at hand. It is
// meant for arithmetic and comparison; "and" and "or" are settled in the evaluator.
QVariant Operate(TfrxExprOp Op, const QVariant &Left, const QVariant &Right,
                 const TFormatSettings &Settings)
{
    return Arithmetic(Op, Left, Right, Settings);
}

double NumberOf(const QVariant &Value, const TFormatSettings &Settings)
{
    double result = 0;
    // An empty value leaves the result at 0. A date is tried last and gives its number, so it can
    // take part in arithmetic.
    if (IsEmptyValue(Value) || ToNumber(Value, result, Settings) ||
        ReportValues::ToDateTime(Value, result))
        return result;
    RaiseValue(QStringLiteral("Report.Error.ExprNotNumber"),
               {ReportValues::ToText(Value, Settings)});
}

qint64 WholeOf(const QVariant &Value, const TFormatSettings &Settings)
{
    const double number = NumberOf(Value, Settings);
    // Written as a negation so that NaN, which fails every comparison, is refused too. The limit
    // lies a little below 2^63, beyond which the conversion to qint64 would be undefined.
    if (!(std::abs(number) < 9.2e18))
        RaiseValue(QStringLiteral("Report.Error.ExprNotNumber"),
                   {ReportValues::ToText(number, Settings)});
    return qint64(number);
}

bool ToBoolean(const QVariant &Value)
{
    // A text is true unless it is empty, "0" or "False".
    if (Value.typeId() == QMetaType::QString) {
        const QString text = Value.toString();
        return !text.isEmpty() && text != u"0" &&
               text.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
    }
    // Other types follow QVariant: numbers are true unless 0, and an empty value is false.
    return Value.toBool();
}

// Returns the index behind the number that begins at From, and sets Real when it has a fraction or
// an exponent. If no number begins there, From itself comes back. For "1.5e-3" the fraction ends
// at index 3, the sign and digit after "e" are confirmed, and the result is 6.
qsizetype DecimalNumberEnd(QStringView Text, qsizetype From, bool &Real)
{
    const auto at = [&](qsizetype Pos) { return Pos < Text.size() ? Text.at(Pos) : QChar(); };
    qsizetype pos = From;
    while (at(pos).isDigit())
        ++pos;
    Real = false;
    // The dot counts only with a digit behind it, so in "1." the number ends before the dot.
    if (at(pos) == u'.' && at(pos + 1).isDigit()) {
        Real = true;
        for (++pos; at(pos).isDigit();)
            ++pos;
    }
    const QChar sign = at(pos + 1);
    // An exponent is taken only when it is complete; "2e" ends behind the 2 and leaves the letter
    // to the caller.
    if ((at(pos) == u'e' || at(pos) == u'E') &&
        (sign.isDigit() || ((sign == u'+' || sign == u'-') && at(pos + 2).isDigit()))) {
        Real = true;
        for (pos += 2; at(pos).isDigit();)
            ++pos;
    }
    return pos;
}

} // namespace TfrxExpression

// Cuts a memo's text at its outermost brackets. "Sum: [x] kg" has its bracket from 5 to 7 and
// gives the literal "Sum: ", the expression x and the literal " kg". Faulty expressions do not
// stop the work: each adds a line to Errors, which is not cleared here.
std::vector<TfrxTextPart> ParseMemoText(const QString &Text, QStringList &Errors)
{
    std::vector<TfrxTextPart> parts;
    qsizetype done = 0;
    for (qsizetype open = Text.indexOf(u'['); open >= 0; open = Text.indexOf(u'[', done)) {
        const qsizetype close = MatchingBracket(Text, open);
        // Without a closing bracket the rest, "[" included, is plain text; done still points
        // behind the last bracket handled, so nothing is lost.
        if (close < 0)
            break;
        AppendText(parts, QStringView(Text).mid(done, open - done));
        const QString raw = Text.mid(open, close - open + 1);
        try {
            // Stored only after parsing has succeeded, so a failed expression leaves no
            // half-filled part.
            TfrxTextPart part;
            QString inner = raw.mid(1, raw.size() - 2);
            TakeFormat(inner, part);
            part.Expression = TfrxExpression::Parse(inner);
            // An expression part keeps its source with brackets and format.
            part.Text = raw;
            parts.push_back(std::move(part));
        } catch (const EExpressionError &error) {
            Errors << raw + QStringLiteral(": ") + error.Message();
            AppendText(parts, raw);
        }
        // Continues behind the whole bracket, so nested brackets do not become parts of their own.
        done = close + 1;
    }
    AppendText(parts, QStringView(Text).mid(done));
    return parts;
}
