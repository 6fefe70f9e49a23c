/*
 * Reads Pascal-style script text into a TfrxSxProgram tree of declarations, statements and
 * expressions; nothing is executed here. Parse checks the length and hands the text to TParser,
 * which pulls tokens from TLexer one at a time and descends recursively from program to statement
 * to expression. Lexer and parser refer to the same text, so a "<...>" reference can be cut from
 * it raw, after which the lexer is moved past it. Faults end the reading with an EScriptError that
 * carries a line number. IsEmpty runs the same parse and looks at what came out.
 */
#include "platform/report/ReportScript.h"

#include "core/Hooks.h"
#include "platform/report/Expression.h"

#include <cmath>

namespace {

// Reserved words have no kind of their own: they arrive as tkIdent, and the parser tells them from
// names with IsWord and IsReserved.
enum class TTokenKind
{
    tkEnd,
    tkIdent,
    tkNumber,
    tkString,
    tkSymbol
};

// Text is filled for identifiers and symbols, Value for numbers and strings. Pos is the index of
// the token's first character, which Reference needs to go back to the raw text. A default token
// means the end of the text.
struct TToken
{
    TTokenKind Kind = TTokenKind::tkEnd;
    QString Text;
    QVariant Value;
    int Line = 1;
    qsizetype Pos = 0;
};

// Words that may not serve as names. "exit", "break", "continue", "forward" and "out" are not
// among them; the parser recognises those by the place where they stand.
const char *const kReserved[] = {
    "and",   "array",  "begin",     "case",    "const",    "div",    "do",   "downto", "else",
    "end",   "except", "finally",   "for",     "function", "if",     "in",   "mod",    "not",
    "of",    "or",     "procedure", "program", "record",   "repeat", "then", "to",     "try",
    "until", "uses",   "var",       "while",   "with",     "xor"};

bool Same(const QString &A, const char *B)
{
    return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

bool IsReserved(const QString &Word)
{
    for (const char *reserved : kReserved)
        if (Same(Word, reserved))
            return true;
    return false;
}

bool IsIdentStart(QChar Ch)
{
    return Ch.isLetter() || Ch == u'_';
}

bool IsIdentChar(QChar Ch)
{
    return Ch.isLetterOrNumber() || Ch == u'_';
}

bool IsHexDigit(QChar Ch)
{
    return Ch.isDigit() || (Ch >= u'a' && Ch <= u'f') || (Ch >= u'A' && Ch <= u'F');
}

// Being noreturn, it lets functions that must return a value end in a failing path without a dummy
// return.
[[noreturn]] void Fail(int Line, const QString &Key, const QVariantList &Args = {})
{
    throw EScriptError(Hooks::GetVarFormat(Key, Args), Line);
}

// Moves forward through the text and keeps the line number in step: code that may pass a line
// break has to go through Advance or MoveTo, or later errors would name the wrong line. It holds a
// reference, so the text must outlive it.
class TLexer
{
public:
    explicit TLexer(const QString &Text) : FText(Text) {}

    int Line() const { return FLine; }

    TToken Next()
    {
        SkipBlanksAndComments();
        TToken token;
        // Taken after the blanks are skipped, so that line and position are those of the token
        // itself and not of the gap before it.
        token.Line = FLine;
        token.Pos = FPos;
        // At the end the default tkEnd token is returned, and further calls return it again.
        if (FPos >= FText.size())
            return token;
        const QChar ch = FText.at(FPos);
        if (IsIdentStart(ch)) {
            const qsizetype start = FPos;
            while (FPos < FText.size() && IsIdentChar(FText.at(FPos)))
                ++FPos;
            token.Kind = TTokenKind::tkIdent;
            token.Text = FText.mid(start, FPos - start);
        } else if (ch.isDigit() || ch == u'$') {
            token.Kind = TTokenKind::tkNumber;
            token.Value = Number();
        } else if (ch == u'\'' || ch == u'#') {
            token.Kind = TTokenKind::tkString;
            token.Value = Text();
        } else {
            token.Kind = TTokenKind::tkSymbol;
            token.Text = Symbol();
        }
        return token;
    }

    // Continues after Pos (used after a reference read from the raw text).
    void MoveTo(qsizetype Pos)
    {
        // Walks character by character to count the line breaks it passes. Pos may not lie beyond
        // the text; a Pos already passed changes nothing.
        for (; FPos < Pos; ++FPos)
            if (FText.at(FPos) == u'\n')
                ++FLine;
    }

private:
    const QString &FText;
    qsizetype FPos = 0;
    int FLine = 1;

    // Past the end it gives a null character, which matches none of the characters tested for, so
    // the scanning loops that use it need no bounds check.
    QChar Peek(qsizetype Ahead = 0) const
    {
        return FPos + Ahead < FText.size() ? FText.at(FPos + Ahead) : QChar();
    }

    void Advance()
    {
        if (FText.at(FPos) == u'\n')
            ++FLine;
        ++FPos;
    }

    // Starts behind the opening mark and stops behind the first Close, so comments do not nest: "{
    // a { b }" ends at that one brace. StartLine makes an unclosed comment be reported where it
    // begins, not at the end of the text.
    void SkipUntil(const QString &Close, int StartLine)
    {
        while (FPos < FText.size()) {
            if (QStringView(FText).mid(FPos).startsWith(Close)) {
                FPos += Close.size();
                return;
            }
            Advance();
        }
        Fail(StartLine, QStringLiteral("Report.Script.Unterminated"));
    }

    void SkipBlanksAndComments()
    {
        while (FPos < FText.size()) {
            const QChar ch = FText.at(FPos);
            if (ch.isSpace()) {
                Advance();
            } else if (ch == u'/' && Peek(1) == u'/') {
                // Stops before the line break and leaves it to Advance on the next round, which
                // counts the line.
                while (FPos < FText.size() && FText.at(FPos) != u'\n')
                    ++FPos;
            } else if (ch == u'{') {
                ++FPos;
                SkipUntil(QStringLiteral("}"), FLine);
            } else if (ch == u'(' && Peek(1) == u'*') {
                // Both characters are passed before the search, so that "(*)" does not close
                // itself with its own star.
                FPos += 2;
                SkipUntil(QStringLiteral("*)"), FLine);
            } else {
                return;
            }
        }
    }

    // A whole decimal number that fits 64 bits becomes a qint64; a larger one, such as
    // 9223372036854775808, falls through to a double. Hexadecimal has no such way out: $FF gives
    // 255, but $FFFFFFFFFFFFFFFF exceeds the signed range and fails, as does a "$" without digits.
    QVariant Number()
    {
        const qsizetype start = FPos;
        bool ok = false;
        if (Peek() == u'$') {
            ++FPos;
            while (IsHexDigit(Peek()))
                ++FPos;
            const qlonglong value =
                QStringView(FText).mid(start + 1, FPos - start - 1).toLongLong(&ok, 16);
            if (!ok)
                Fail(FLine, QStringLiteral("Report.Script.BadNumber"),
                     {FText.mid(start, FPos - start)});
            return qint64(value);
        }
        bool real = false;
        FPos = TfrxExpression::DecimalNumberEnd(FText, FPos, real);
        const QStringView text = QStringView(FText).mid(start, FPos - start);
        if (!real) {
            const qlonglong whole = text.toLongLong(&ok);
            if (ok)
                return qint64(whole);
        }
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            Fail(FLine, QStringLiteral("Report.Script.BadNumber"), {text.toString()});
        return value;
    }

    // Quoted parts ('it''s') and character codes (#13, #$0A) run together.
    QString Text()
    {
        QString result;
        // Goes on while a quote or "#" follows directly, so 'a'#13'b' is one token of three
        // characters. A blank in between ends the string.
        for (;;) {
            if (Peek() == u'\'') {
                for (++FPos;; ++FPos) {
                    // A string may not run over a line end. A missing quote is thus reported on
                    // its own line instead of swallowing the script after it.
                    if (FPos >= FText.size() || FText.at(FPos) == u'\n')
                        Fail(FLine, QStringLiteral("Report.Script.Unterminated"));
                    if (FText.at(FPos) != u'\'') {
                        result += FText.at(FPos);
                    } else if (Peek(1) == u'\'') {
                        result += u'\'';
                        // Steps onto the second quote of the pair; the loop's own increment then
                        // passes it. For 'it''s' this adds one quote to the result and keeps
                        // reading.
                        ++FPos;
                    } else {
                        ++FPos;
                        break;
                    }
                }
            } else if (Peek() == u'#') {
                ++FPos;
                const bool hex = Peek() == u'$';
                // For hexadecimal codes the "$" is passed first, so that start is the first digit
                // in both cases.
                const qsizetype start = hex ? ++FPos : FPos;
                while (hex ? IsHexDigit(Peek()) : Peek().isDigit())
                    ++FPos;
                bool ok = false;
                const uint code =
                    QStringView(FText).mid(start, FPos - start).toUInt(&ok, hex ? 16 : 10);
                // An empty code, one beyond the Unicode range and a lone surrogate half are
                // refused, since none of them is a character.
                if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    Fail(FLine, QStringLiteral("Report.Script.BadNumber"),
                         {FText.mid(start - 1, FPos - start + 1)});
                const char32_t ucs = code;
                // Codes above $FFFF become two QChars, so one "#" code can lengthen the string by
                // two.
                result += QString::fromUcs4(&ucs, 1);
            } else {
                return result;
            }
        }
    }

    QString Symbol()
    {
        static const char *const pairs[] = {":=", "..", "<=", ">=", "<>"};
        // The pairs are tried before single characters; otherwise ":=" would be split into ":" and
        // "=".
        for (const char *pair : pairs)
            if (Peek() == QLatin1Char(pair[0]) && Peek(1) == QLatin1Char(pair[1])) {
                FPos += 2;
                return QString::fromLatin1(pair);
            }
        const QChar ch = FText.at(FPos);
        // "^" and "@" pass here although no rule of the parser takes them, so they are reported as
        // unexpected tokens and not as bad characters.
        if (!QStringLiteral(";:,.()[]+-*/=<>^@").contains(ch))
            Fail(FLine, QStringLiteral("Report.Script.BadCharacter"), {QString(ch)});
        ++FPos;
        return QString(ch);
    }
};

// One row of an operator table. With soExpression the operator is the one in Op; the other
// ScriptOp values name it themselves. "or" and "xor" both carry opOr, so ScriptOp has to be looked
// at first.
struct TBinaryOp
{
    const char *Text;
    TfrxSxOp ScriptOp;
    TfrxExprOp Op;
};

// The three tables are the three levels of precedence, this one binding loosest. As in Pascal,
// "and" and "or" bind tighter than comparisons, so "a = 1 or b = 2" starts as a = (1 or b) and
// needs parentheses.
const TBinaryOp kRelational[] = {{"=", TfrxSxOp::soExpression, TfrxExprOp::opEq},
                                 {"<>", TfrxSxOp::soExpression, TfrxExprOp::opNe},
                                 {"<", TfrxSxOp::soExpression, TfrxExprOp::opLt},
                                 {">", TfrxSxOp::soExpression, TfrxExprOp::opGt},
                                 {"<=", TfrxSxOp::soExpression, TfrxExprOp::opLe},
                                 {">=", TfrxSxOp::soExpression, TfrxExprOp::opGe},
                                 {"in", TfrxSxOp::soIn, TfrxExprOp::opEq}};
const TBinaryOp kAdditive[] = {{"+", TfrxSxOp::soExpression, TfrxExprOp::opAdd},
                               {"-", TfrxSxOp::soExpression, TfrxExprOp::opSub},
                               {"or", TfrxSxOp::soOr, TfrxExprOp::opOr},
                               {"xor", TfrxSxOp::soXor, TfrxExprOp::opOr}};
const TBinaryOp kMultiplicative[] = {{"*", TfrxSxOp::soExpression, TfrxExprOp::opMul},
                                     {"/", TfrxSxOp::soExpression, TfrxExprOp::opDiv},
                                     {"div", TfrxSxOp::soExpression, TfrxExprOp::opIntDiv},
                                     {"mod", TfrxSxOp::soExpression, TfrxExprOp::opMod},
                                     {"and", TfrxSxOp::soAnd, TfrxExprOp::opAnd}};

std::unique_ptr<TfrxSxExpr> MakeExpr(TfrxSxKind Kind, int Line)
{
    auto expr = std::make_unique<TfrxSxExpr>();
    expr->Kind = Kind;
    expr->Line = Line;
    return expr;
}

// Recursive descent with one token of look-ahead. A parsing method starts with FToken on the first
// token of its construct and leaves it on the first token after it; a change must keep to this, as
// callers test FToken straight away.
class TParser
{
public:
    // FToken is filled before any rule runs, so a bad first token already throws from the
    // constructor.
    explicit TParser(const QString &Text) : FText(Text), FLexer(Text) { Next(); }

    std::unique_ptr<TfrxSxProgram> Program()
    {
        auto program = std::make_unique<TfrxSxProgram>();
        // The program name and the names in "uses" are checked for form and then dropped; the tree
        // does not hold them.
        if (AcceptWord("program")) {
            Identifier();
            ExpectSymbol(";");
        }
        if (AcceptWord("uses")) {
            do
                Identifier();
            while (AcceptSymbol(","));
            ExpectSymbol(";");
        }
        // Declaration sections may come in any order and repeat. Text with declarations alone, or
        // none at all, is accepted and leaves Main null.
        for (;;) {
            if (AcceptWord("var"))
                Variables(program->Globals);
            else if (AcceptWord("const"))
                Constants(program->Constants);
            else if (IsWord("procedure") || IsWord("function"))
                program->Routines.push_back(Routine());
            else
                break;
        }
        if (IsWord("begin")) {
            program->Main = Block();
            AcceptSymbol(".");
            // The text after the final "end." is not read, as the language has it.
        } else if (FToken.Kind != TTokenKind::tkEnd) {
            Unexpected(QStringLiteral("begin"));
        }
        program->Lines = FLexer.Line();
        return program;
    }

private:
    const QString &FText;
    TLexer FLexer;
    TToken FToken;
    int FNesting = 0;

    void Next() { FToken = FLexer.Next(); }

    // Shows strings in single quotes, as a script writes them, and other tokens in double quotes.
    // The end of the text has no spelling and gets a worded description.
    [[noreturn]] void Unexpected(const QString &Expected) const
    {
        const QString found =
            FToken.Kind == TTokenKind::tkEnd
                ? Hooks::GetVar(QStringLiteral("Report.Script.EndOfText"))
            : FToken.Kind == TTokenKind::tkString
                ? u'\'' + FToken.Value.toString() + u'\''
                : u'"' +
                      (FToken.Kind == TTokenKind::tkNumber ? FToken.Value.toString()
                                                           : FToken.Text) +
                      u'"';
        Fail(FToken.Line, QStringLiteral("Report.Script.Expected"), {Expected, found});
    }

    bool IsWord(const char *Word) const
    {
        return FToken.Kind == TTokenKind::tkIdent && Same(FToken.Text, Word);
    }
    bool IsSymbol(const char *Symbol) const
    {
        return FToken.Kind == TTokenKind::tkSymbol && FToken.Text == QLatin1String(Symbol);
    }
    // The token is passed on a match alone, so callers can try alternatives one after another. The
    // Expect methods turn a mismatch into an error.
    bool AcceptWord(const char *Word)
    {
        if (!IsWord(Word))
            return false;
        Next();
        return true;
    }
    bool AcceptSymbol(const char *Symbol)
    {
        if (!IsSymbol(Symbol))
            return false;
        Next();
        return true;
    }
    void ExpectWord(const char *Word)
    {
        if (!AcceptWord(Word))
            Unexpected(u'"' + QString::fromLatin1(Word) + u'"');
    }
    void ExpectSymbol(const char *Symbol)
    {
        if (!AcceptSymbol(Symbol))
            Unexpected(QStringLiteral("\"%1\"").arg(QLatin1String(Symbol)));
    }

    // Refuses reserved words. The four that open constructs this parser does not take get an
    // "unsupported" message; Statement and Factor call it with a reserved word just to raise the
    // fitting error.
    QString Identifier()
    {
        if (FToken.Kind != TTokenKind::tkIdent || IsReserved(FToken.Text)) {
            if (FToken.Kind == TTokenKind::tkIdent &&
                (IsWord("array") || IsWord("record") || IsWord("try") || IsWord("with")))
                Fail(FToken.Line, QStringLiteral("Report.Script.Unsupported"), {FToken.Text});
            Unexpected(Hooks::GetVar(QStringLiteral("Report.Script.Identifier")));
        }
        // Copied before Next, which overwrites FToken.
        QString name = FToken.Text;
        Next();
        return name;
    }

    // Guards the recursion of blocks, statements and expressions.
    struct TNested
    {
        TParser &Parser;
        explicit TNested(TParser &P) : Parser(P)
        {
            // Levels of the grammar are counted, not brackets in the script: each pair of
            // parentheses costs two, one in Factor and one in Expression, and so does a nested
            // begin block, through Statement and Block. When this throws, the destructor does not
            // run and the count stays raised, which does no harm because the exception ends the
            // parse.
            if (++Parser.FNesting > TfrxScript::MaxNesting)
                Fail(Parser.FToken.Line, QStringLiteral("Report.Script.TooDeep"),
                     {TfrxScript::MaxNesting});
        }
        ~TNested() { --Parser.FNesting; }
    };

    TfrxSxType TypeName()
    {
        if (IsWord("array") || IsWord("record"))
            Fail(FToken.Line, QStringLiteral("Report.Script.Unsupported"), {FToken.Text});
        // A type name that is not known is no error; it becomes stVariant.
        return TfrxScript::TypeOf(Identifier());
    }

    // For "a, b: Integer; c: String;" the first round adds a and b and types entries 0 and 1, the
    // second starts at 2. The section ends at a reserved word such as "begin", and at least one
    // declaration must follow "var".
    void Variables(std::vector<TfrxSxVariable> &Into)
    {
        do {
            // An index and not a pointer, because push_back may move the elements.
            const size_t first = Into.size();
            do {
                TfrxSxVariable variable;
                variable.Line = FToken.Line;
                variable.Name = Identifier();
                Into.push_back(variable);
            } while (AcceptSymbol(","));
            ExpectSymbol(":");
            const TfrxSxType type = TypeName();
            for (size_t i = first; i < Into.size(); ++i)
                Into[i].Type = type;
            ExpectSymbol(";");
        } while (FToken.Kind == TTokenKind::tkIdent && !IsReserved(FToken.Text));
    }

    void Constants(std::vector<TfrxSxConstant> &Into)
    {
        do {
            TfrxSxConstant constant;
            constant.Line = FToken.Line;
            constant.Name = Identifier();
            if (AcceptSymbol(":"))
                TypeName();
            ExpectSymbol("=");
            constant.Value = Expression();
            ExpectSymbol(";");
            Into.push_back(std::move(constant));
        } while (FToken.Kind == TTokenKind::tkIdent && !IsReserved(FToken.Text));
    }

    void Parameters(TfrxSxRoutine &Routine)
    {
        // Both a missing list and "()" give no parameters.
        if (!AcceptSymbol("("))
            return;
        if (AcceptSymbol(")"))
            return;
        do {
            // "out" is treated exactly like "var". A leading "const" is accepted and leaves no
            // trace in the tree.
            const bool byReference = AcceptWord("var") || (IsWord("out") ? (Next(), true) : false);
            if (!byReference)
                AcceptWord("const");
            const size_t first = Routine.Params.size();
            do {
                TfrxSxVariable param;
                param.Line = FToken.Line;
                param.Name = Identifier();
                param.ByReference = byReference;
                Routine.Params.push_back(param);
            } while (AcceptSymbol(","));
            // The type may be left out; those parameters then keep the default type of
            // TfrxSxVariable.
            if (AcceptSymbol(":")) {
                const TfrxSxType type = TypeName();
                for (size_t i = first; i < Routine.Params.size(); ++i)
                    Routine.Params[i].Type = type;
            }
        } while (AcceptSymbol(";"));
        ExpectSymbol(")");
    }

    // Expects FToken on "procedure" or "function"; Program has checked this. Forward declarations
    // and routines inside routines are refused by name, so the author of a script sees what is not
    // supported.
    std::unique_ptr<TfrxSxRoutine> Routine()
    {
        auto routine = std::make_unique<TfrxSxRoutine>();
        routine->IsFunction = IsWord("function");
        routine->Line = FToken.Line;
        Next();
        routine->Name = Identifier();
        Parameters(*routine);
        if (routine->IsFunction) {
            ExpectSymbol(":");
            routine->ResultType = TypeName();
        }
        ExpectSymbol(";");
        if (IsWord("forward"))
            Fail(FToken.Line, QStringLiteral("Report.Script.Unsupported"), {FToken.Text});
        for (;;) {
            if (AcceptWord("var"))
                Variables(routine->Locals);
            else if (AcceptWord("const"))
                Constants(routine->Constants);
            else if (IsWord("procedure") || IsWord("function"))
                Fail(FToken.Line, QStringLiteral("Report.Script.Unsupported"),
                     {QStringLiteral("procedure in procedure")});
            else
                break;
        }
        routine->Body = Block();
        ExpectSymbol(";");
        return routine;
    }

    // --- Statements

    std::unique_ptr<TfrxSxStmt> MakeStmt(TfrxSxStmtKind Kind, int Line)
    {
        auto stmt = std::make_unique<TfrxSxStmt>();
        stmt->Kind = Kind;
        stmt->Line = Line;
        return stmt;
    }

    // Statements separated by ";" up to (not including) one of the closing words.
    void Statements(std::vector<std::unique_ptr<TfrxSxStmt>> &Into, const char *Close)
    {
        // The closing word is left for the caller. Since ";" separates statements, "begin x; end"
        // yields two: the call of x and an ssEmpty one, because Statement meets "end" after the
        // semicolon.
        for (;;) {
            Into.push_back(Statement());
            if (!AcceptSymbol(";")) {
                if (!IsWord(Close))
                    Unexpected(QStringLiteral("\";\""));
                return;
            }
        }
    }

    std::unique_ptr<TfrxSxStmt> Block()
    {
        TNested nested(*this);
        auto block = MakeStmt(TfrxSxStmtKind::ssBlock, FToken.Line);
        ExpectWord("begin");
        Statements(block->Body, "end");
        ExpectWord("end");
        return block;
    }

    std::unique_ptr<TfrxSxStmt> Statement()
    {
        TNested nested(*this);
        // Kept before the keyword is passed, so that the node has the line on which the statement
        // starts.
        const int line = FToken.Line;
        if (IsWord("begin"))
            return Block();
        if (AcceptWord("if"))
            return If(line);
        if (AcceptWord("case"))
            return Case(line);
        if (AcceptWord("for"))
            return For(line);
        if (AcceptWord("while")) {
            auto stmt = MakeStmt(TfrxSxStmtKind::ssWhile, line);
            stmt->Value = Expression();
            ExpectWord("do");
            stmt->Body.push_back(Statement());
            return stmt;
        }
        if (AcceptWord("repeat")) {
            auto stmt = MakeStmt(TfrxSxStmtKind::ssRepeat, line);
            Statements(stmt->Body, "until");
            ExpectWord("until");
            stmt->Value = Expression();
            return stmt;
        }
        // These words are not reserved, so they must be tested before Simple, which would take
        // them for procedure calls. Empty parentheses are allowed; a value in them is an error.
        for (const auto &[word, kind] : {std::pair{"exit", TfrxSxStmtKind::ssExit},
                                         std::pair{"break", TfrxSxStmtKind::ssBreak},
                                         std::pair{"continue", TfrxSxStmtKind::ssContinue}})
            if (AcceptWord(word)) {
                if (AcceptSymbol("("))
                    ExpectSymbol(")");
                return MakeStmt(kind, line);
            }
        if (FToken.Kind == TTokenKind::tkIdent && !IsReserved(FToken.Text))
            return Simple(line);
        // The token is not consumed, as it belongs to the caller. In "if a then else b" this gives
        // an empty first branch, which keeps the else part at index 1.
        if (IsSymbol(";") || IsWord("end") || IsWord("until") || IsWord("else"))
            return MakeStmt(TfrxSxStmtKind::ssEmpty, line);
        if (FToken.Kind == TTokenKind::tkIdent)
            Identifier(); // names the unsupported word
        Unexpected(Hooks::GetVar(QStringLiteral("Report.Script.Statement")));
    }

    // An assignment or a procedure call.
    std::unique_ptr<TfrxSxStmt> Simple(int Line)
    {
        // Reading the left side first and then looking for ":=" settles which statement it is
        // without further look-ahead. A call without parentheses arrives as a plain sxName node
        // inside ssCall.
        auto target = Designator();
        if (AcceptSymbol(":=")) {
            auto stmt = MakeStmt(TfrxSxStmtKind::ssAssign, Line);
            stmt->Target = std::move(target);
            stmt->Value = Expression();
            return stmt;
        }
        auto stmt = MakeStmt(TfrxSxStmtKind::ssCall, Line);
        stmt->Value = std::move(target);
        return stmt;
    }

    // Body[0] is the then part; Body[1] exists just when there is an else. In nested ifs the
    // innermost call sees "else" first and takes it.
    std::unique_ptr<TfrxSxStmt> If(int Line)
    {
        auto stmt = MakeStmt(TfrxSxStmtKind::ssIf, Line);
        stmt->Value = Expression();
        ExpectWord("then");
        stmt->Body.push_back(Statement());
        if (AcceptWord("else"))
            stmt->Body.push_back(Statement());
        return stmt;
    }

    std::unique_ptr<TfrxSxStmt> Case(int Line)
    {
        auto stmt = MakeStmt(TfrxSxStmtKind::ssCase, Line);
        stmt->Value = Expression();
        ExpectWord("of");
        while (!IsWord("else") && !IsWord("end")) {
            TfrxSxBranch branch;
            do {
                branch.Labels.push_back(Expression());
                // Labels and Ranges run in parallel: 'a', 'c'..'e' gives the labels 'a' and 'c'
                // with the range ends null and 'e'. A null end marks a single value.
                branch.Ranges.push_back(AcceptSymbol("..") ? Expression() : nullptr);
            } while (AcceptSymbol(","));
            ExpectSymbol(":");
            branch.Body = Statement();
            stmt->Branches.push_back(std::move(branch));
            // The semicolon before "else" or "end" is optional, but it decides ownership: after
            // "1: if a then b" an "else" goes to the if, whereas after "b;" it opens the default
            // part of the case.
            if (!AcceptSymbol(";") && !IsWord("else") && !IsWord("end"))
                Unexpected(QStringLiteral("\";\""));
        }
        // The default part goes into the statement's own Body, apart from the branches.
        if (AcceptWord("else"))
            Statements(stmt->Body, "end");
        ExpectWord("end");
        return stmt;
    }

    std::unique_ptr<TfrxSxStmt> For(int Line)
    {
        auto stmt = MakeStmt(TfrxSxStmtKind::ssFor, Line);
        // The loop variable has to be a plain name; a member or an indexed element fails at ":=".
        auto target = MakeExpr(TfrxSxKind::sxName, FToken.Line);
        target->Name = Identifier();
        stmt->Target = std::move(target);
        ExpectSymbol(":=");
        stmt->Value = Expression();
        if (AcceptWord("downto"))
            stmt->Down = true;
        else
            ExpectWord("to");
        stmt->Limit = Expression();
        ExpectWord("do");
        stmt->Body.push_back(Statement());
        return stmt;
    }

    // --- Expressions

    template <size_t N> const TBinaryOp *MatchOp(const TBinaryOp (&Ops)[N]) const
    {
        for (const TBinaryOp &op : Ops) {
            // Words are compared without regard to case, symbols exactly. The token is not
            // consumed, which lets callers note its line before Next.
            const bool word = QChar::fromLatin1(op.Text[0]).isLetter();
            if (word ? IsWord(op.Text) : IsSymbol(op.Text))
                return &op;
        }
        return nullptr;
    }

    std::unique_ptr<TfrxSxExpr> Binary(const TBinaryOp &Op, std::unique_ptr<TfrxSxExpr> Left,
                                       std::unique_ptr<TfrxSxExpr> Right, int Line)
    {
        auto expr = MakeExpr(TfrxSxKind::sxBinary, Line);
        expr->ScriptOp = Op.ScriptOp;
        expr->Op = Op.Op;
        expr->Args.push_back(std::move(Left));
        expr->Args.push_back(std::move(Right));
        return expr;
    }

    std::unique_ptr<TfrxSxExpr> Expression()
    {
        TNested nested(*this);
        auto left = SimpleExpression();
        // An if and not a loop: one comparison per expression. In "a < b < c" the second "<" is
        // left over, and the caller reports it.
        if (const TBinaryOp *op = MatchOp(kRelational)) {
            const int line = FToken.Line;
            Next();
            left = Binary(*op, std::move(left), SimpleExpression(), line);
        }
        return left;
    }

    std::unique_ptr<TfrxSxExpr> SimpleExpression()
    {
        auto left = Term();
        // Folding into left makes the operators group from the left: 10 - 4 - 3 is built as (10 -
        // 4) - 3, which is 3 and not 9.
        while (const TBinaryOp *op = MatchOp(kAdditive)) {
            const int line = FToken.Line;
            Next();
            left = Binary(*op, std::move(left), Term(), line);
        }
        return left;
    }

    std::unique_ptr<TfrxSxExpr> Term()
    {
        auto left = Factor();
        // Runs below SimpleExpression, so 2 + 3 * 4 becomes an addition whose right side is the
        // product.
        while (const TBinaryOp *op = MatchOp(kMultiplicative)) {
            const int line = FToken.Line;
            Next();
            left = Binary(*op, std::move(left), Factor(), line);
        }
        return left;
    }

    std::unique_ptr<TfrxSxExpr> Constant(const QVariant &Value, int Line)
    {
        auto expr = MakeExpr(TfrxSxKind::sxConstant, Line);
        expr->Value = Value;
        return expr;
    }

    // The tightest level. Words such as True have no literal form here and come out as names.
    std::unique_ptr<TfrxSxExpr> Factor()
    {
        TNested nested(*this);
        const int line = FToken.Line;
        if (FToken.Kind == TTokenKind::tkNumber || FToken.Kind == TTokenKind::tkString) {
            auto expr = Constant(FToken.Value, line);
            Next();
            return expr;
        }
        const bool negate = IsSymbol("-");
        if (negate || AcceptWord("not")) {
            // AcceptWord has already passed "not", while "-" was merely looked at and still has to
            // be passed.
            if (negate)
                Next();
            auto expr = MakeExpr(TfrxSxKind::sxUnary, line);
            expr->ScriptOp = negate ? TfrxSxOp::soExpression : TfrxSxOp::soNot;
            // Set for "not" as well, so ScriptOp must be checked before Op. The operand is one
            // Factor, so "not a = b" means (not a) = b and "-a * b" means (-a) * b.
            expr->Op = TfrxExprOp::opSub;
            expr->Args.push_back(Factor());
            return expr;
        }
        if (AcceptSymbol("+"))
            return Factor();
        if (AcceptSymbol("(")) {
            auto expr = Expression();
            ExpectSymbol(")");
            return expr;
        }
        if (AcceptSymbol("["))
            return Set(line);
        // Where a value is due, "<" can open nothing but a reference; as a comparison it is met in
        // Expression, after a left operand. So "a < <b>" reads correctly.
        if (IsSymbol("<"))
            return Reference(line);
        if (FToken.Kind == TTokenKind::tkIdent && !IsReserved(FToken.Text))
            return Designator();
        if (FToken.Kind == TTokenKind::tkIdent)
            Identifier();
        Unexpected(Hooks::GetVar(QStringLiteral("Report.Script.Value")));
    }

    std::unique_ptr<TfrxSxExpr> Set(int Line)
    {
        auto expr = MakeExpr(TfrxSxKind::sxSet, Line);
        if (AcceptSymbol("]"))
            return expr;
        do
            expr->Args.push_back(Expression());
        while (AcceptSymbol(","));
        ExpectSymbol("]");
        return expr;
    }

    // <DataSet."Field"> or <Name>, read by the expressions' own parser.
    std::unique_ptr<TfrxSxExpr> Reference(int Line)
    {
        // Searches the raw text, since tokens would break up a quoted field name. A ">" between
        // double quotes does not close: <Orders."A>B"> ends at its last character. The search
        // stays on one line, so a stray "<" cannot reach a ">" further down.
        qsizetype close = -1;
        bool quoted = false;
        for (qsizetype i = FToken.Pos + 1; i < FText.size() && FText.at(i) != u'\n'; ++i) {
            if (FText.at(i) == u'"')
                quoted = !quoted;
            else if (!quoted && FText.at(i) == u'>') {
                close = i;
                break;
            }
        }
        if (close < 0)
            Unexpected(Hooks::GetVar(QStringLiteral("Report.Script.Value")));
        const QString raw = FText.mid(FToken.Pos, close - FToken.Pos + 1);
        auto expr = MakeExpr(TfrxSxKind::sxReference, Line);
        try {
            expr->Reference = TfrxExpression::Parse(raw);
        } catch (const EExpressionError &error) {
            // Rethrown as a script error with the script's line, so callers of Parse meet the same
            // exception type as for other faults.
            throw EScriptError(error.Message(), Line);
        }
        expr->Name = raw;
        // The lexer still stands just behind "<". Without this move, Next would read the inside of
        // the reference again as script tokens.
        FLexer.MoveTo(close + 1);
        Next();
        return expr;
    }

    // Builds from the inside out, each step wrapping what was read so far as Args[0]: a.b[1]
    // becomes an index node over a member node "b" over the name a.
    std::unique_ptr<TfrxSxExpr> Designator()
    {
        auto expr = MakeExpr(TfrxSxKind::sxName, FToken.Line);
        expr->Name = Identifier();
        for (;;) {
            const int line = FToken.Line;
            if (AcceptSymbol(".")) {
                auto member = MakeExpr(TfrxSxKind::sxMember, line);
                member->Name = Identifier();
                member->Args.push_back(std::move(expr));
                expr = std::move(member);
            } else if (AcceptSymbol("[")) {
                TNested nested(*this);
                auto index = MakeExpr(TfrxSxKind::sxIndex, line);
                index->Args.push_back(std::move(expr));
                index->Args.push_back(Expression());
                ExpectSymbol("]");
                expr = std::move(index);
            } else if (IsSymbol("(")) {
                // Calls are taken on a plain name only: a.b(1) and f(1)(2) are refused, the latter
                // because its node has become sxCall by then. A call may still be followed by "."
                // or "[".
                if (expr->Kind != TfrxSxKind::sxName)
                    Fail(line, QStringLiteral("Report.Script.Unsupported"),
                         {QStringLiteral("( )")});
                Next();
                TNested nested(*this);
                // The name node turns into the call in place, its Args holding the arguments
                // alone. "f()" is thus an sxCall without arguments, whereas a bare "f" stays an
                // sxName.
                expr->Kind = TfrxSxKind::sxCall;
                if (!AcceptSymbol(")")) {
                    do
                        expr->Args.push_back(Expression());
                    while (AcceptSymbol(","));
                    ExpectSymbol(")");
                }
            } else {
                return expr;
            }
        }
    }
};

struct TTypeName
{
    const char *Name;
    TfrxSxType Type;
};

// Widths and signs are not told apart: the integer names share one type, dates and times count as
// floating-point numbers, and Char is a string.
const TTypeName kTypeNames[] = {
    {"Integer", TfrxSxType::stInteger},   {"Int64", TfrxSxType::stInteger},
    {"LongInt", TfrxSxType::stInteger},   {"Cardinal", TfrxSxType::stInteger},
    {"Word", TfrxSxType::stInteger},      {"Byte", TfrxSxType::stInteger},
    {"SmallInt", TfrxSxType::stInteger},  {"ShortInt", TfrxSxType::stInteger},
    {"TColor", TfrxSxType::stInteger},    {"Double", TfrxSxType::stFloat},
    {"Extended", TfrxSxType::stFloat},    {"Real", TfrxSxType::stFloat},
    {"Single", TfrxSxType::stFloat},      {"Currency", TfrxSxType::stFloat},
    {"TDateTime", TfrxSxType::stFloat},   {"TDate", TfrxSxType::stFloat},
    {"TTime", TfrxSxType::stFloat},       {"Boolean", TfrxSxType::stBoolean},
    {"String", TfrxSxType::stString},     {"AnsiString", TfrxSxType::stString},
    {"WideString", TfrxSxType::stString}, {"Char", TfrxSxType::stString},
};

} // namespace

namespace TfrxScript {

std::unique_ptr<TfrxSxProgram> Parse(const QString &Text)
{
    // Checked before any token is read; the size counts UTF-16 units, and a text of exactly
    // MaxLength is accepted.
    if (Text.size() > MaxLength)
        Fail(1, QStringLiteral("Report.Script.TooLarge"), {MaxLength});
    return TParser(Text).Program();
}

// True for blank text and for "begin end.", whose body is a single ssEmpty statement. Program and
// uses lines do not count, as the tree omits them, but a nested "begin end" does, being an
// ssBlock.
bool IsEmpty(const QString &Text)
{
    try {
        const auto program = Parse(Text);
        return program->Globals.empty() && program->Routines.empty() &&
               program->Constants.empty() &&
               (!program->Main || std::all_of(program->Main->Body.begin(),
                                              program->Main->Body.end(), [](const auto &stmt) {
                                                  return stmt->Kind == TfrxSxStmtKind::ssEmpty;
                                              }));
    } catch (const EScriptError &) {
        // A script that cannot be parsed counts as not empty, so its fault is not passed over as
        // if there were no script.
        return false;
    }
}

TfrxSxType TypeOf(const QString &Name)
{
    for (const TTypeName &type : kTypeNames)
        if (Same(Name, type.Name))
            return type.Type;
    return TfrxSxType::stVariant;
}

} // namespace TfrxScript
