/*
 * Runs a bound script by walking its statement and expression trees, and lets it change the
 * layout's bands and views while a report is prepared. StartPass must come first: it undoes the
 * changes of the pass before, sets up the globals, runs the main block and fires the start event;
 * the Fire methods then run handlers, and StopPass fires the last one. Errors are thrown by Raise
 * with the current Line; RunMain and RunEvent turn them into entries for Problems(), so
 * preparation goes on. Steps, Calls and Depth bound the running time and the nesting. The engine
 * reads the outcome through ViewState, TextParts, NameValue and CallFunction.
 */
#include "platform/report/ReportScriptRun.h"

#include "core/Hooks.h"
#include "platform/report/Report.h"
#include "platform/report/ReportBuiltins.h"
#include "platform/report/ReportScriptImpl.h"
#include "platform/report/ReportValues.h"
#include "platform/report/XMLDocument.h"

#include <cmath>

namespace {

// Cancel is asked every this many steps: a few milliseconds at most.
constexpr qint64 CancelEvery = 4096;
// Positions a script sets are held between minus and plus this value, heights and widths between 0
// and it.
constexpr double MaxCoordinate = 1e5;

using TImpl = TfrxScriptRunner::TImpl;
// A Boolean as it is; anything else as expressions read it.
bool ToBoolean(const QVariant &Value)
{
    if (Value.typeId() == QMetaType::Bool)
        return *static_cast<const bool *>(Value.constData());
    return TfrxExpression::ToBoolean(Value);
}

// Counts the nesting of running statements, expressions and calls.
class TNesting
{
public:
    TNesting(int &Counter, int Limit, const TImpl &Impl, const char *Key) : FCounter(Counter)
    {
        if (++FCounter > Limit) {
            // A constructor that throws gets no destructor call, so the count is taken back here;
            // otherwise each refusal would leave the counter one too high for the rest of the run.
            --FCounter;
            Impl.Raise(QString::fromLatin1(Key), {Limit});
        }
    }
    ~TNesting() { --FCounter; }
    TNesting(const TNesting &) = delete;
    TNesting &operator=(const TNesting &) = delete;

private:
    int &FCounter;
};

bool IsSet(const QVariant &Value)
{
    return Value.metaType() == QMetaType::fromType<TfrxScriptSet>();
}

QVariant SetValue(quint32 Bits)
{
    return QVariant::fromValue(TfrxScriptSet{Bits});
}

// Names are matched without regard to case. Storing and looking up must both go through this, or
// an entry would not be found again.
QString Key(const QString &Name)
{
    return Name.toLower();
}

// The common cases without the general conversions: a whole number, a real
// number, a text.
bool IsWhole(const QVariant &Value)
{
    return Value.typeId() == QMetaType::LongLong;
}

// Call only after IsWhole: the data is read as a qint64 without a check of the type.
qint64 Whole(const QVariant &Value)
{
    return *static_cast<const qint64 *>(Value.constData());
}

bool IsText(const QVariant &Value)
{
    return Value.typeId() == QMetaType::QString;
}

// Call only after IsText. The reference points into the variant and lasts only as long as that
// variant keeps its value.
const QString &TextOf(const QVariant &Value)
{
    return *static_cast<const QString *>(Value.constData());
}

// An invalid result means that Op is no comparison, which tells Operate to go on to the general
// path.
template <typename T> QVariant Ordered(TfrxExprOp Op, const T &A, const T &B)
{
    switch (Op) {
    case TfrxExprOp::opEq:
        return A == B;
    case TfrxExprOp::opNe:
        return A != B;
    case TfrxExprOp::opLt:
        return A < B;
    case TfrxExprOp::opGt:
        return A > B;
    case TfrxExprOp::opLe:
        return A <= B;
    case TfrxExprOp::opGe:
        return A >= B;
    default:
        return QVariant();
    }
}

// Left Op Right as expressions compute it, quicker for two whole numbers and
// for comparing two texts (the same results).
QVariant Operate(TfrxExprOp Op, const QVariant &Left, const QVariant &Right,
                 const TFormatSettings &Format)
{
    if (IsWhole(Left) && IsWhole(Right)) {
        const qint64 a = Whole(Left), b = Whole(Right);
        qint64 result = 0;
        switch (Op) {
        case TfrxExprOp::opAdd:
            // On overflow the quick result is dropped and the general operation below decides, so
            // a sum too large for 64 bits does not wrap round here.
            if (!__builtin_add_overflow(a, b, &result))
                return result;
            break;
        case TfrxExprOp::opSub:
            if (!__builtin_sub_overflow(a, b, &result))
                return result;
            break;
        case TfrxExprOp::opMul:
            if (!__builtin_mul_overflow(a, b, &result))
                return result;
            break;
        default:
            if (QVariant ordered = Ordered(Op, a, b); ordered.isValid())
                return ordered;
            break;
        }
    } else if (IsText(Left) && IsText(Right)) {
        // The texts are reduced to their comparison result, which is then ordered against 0: "a" <
        // "b" compares below 0, so opLt yields True. Joining two texts is no comparison and goes
        // on to the general path.
        if (QVariant ordered = Ordered(Op, TextOf(Left).compare(TextOf(Right)), 0);
            ordered.isValid())
            return ordered;
    }
    return TfrxExpression::Operate(Op, Left, Right, Format);
}

} // namespace

void TImpl::Raise(const QString &Key, const QVariantList &Args) const
{
    // Line is the line of the statement or constant being run, so it must be kept up to date
    // before anything that can fail.
    throw EScriptError(Hooks::GetVarFormat(Key, Args), Line);
}

void TImpl::Step()
{
    // StartPass does not reset Steps, so the count runs on from pass to pass. Once past the limit,
    // Stopped keeps later events and function calls from running too, instead of each failing
    // anew.
    if (++Steps > MaxSteps) {
        Stopped = true;
        Raise(QStringLiteral("Report.Script.TooLong"), {MaxSteps});
    }
    // The mask works because CancelEvery is a power of two: the low 12 bits are zero at steps
    // 4096, 8192 and so on.
    if ((Steps & (CancelEvery - 1)) == 0 && CheckCancel)
        CheckCancel();
}

// --- Values

QVariant TImpl::Initial(TfrxSxType Type) const
{
    switch (Type) {
    case TfrxSxType::stInteger:
        return qint64(0);
    case TfrxSxType::stFloat:
        return 0.0;
    case TfrxSxType::stBoolean:
        return false;
    case TfrxSxType::stString:
        return QString(u""_qs);
    default:
        return QVariant();
    }
}

// Converts a value to the declared type of the slot it is stored in. A real number stored as an
// integer is rounded by the shared Round function, so both follow one rule; types without a case
// here keep the value as it is.
QVariant TImpl::Coerce(const QVariant &Value, TfrxSxType Type) const
{
    switch (Type) {
    case TfrxSxType::stInteger: {
        if (IsWhole(Value))
            return Value;
        if (ReportValues::IsInteger(Value))
            return Value.toLongLong();
        QVariant rounded;
        TfrxBuiltins::Call(QStringLiteral("Round"), {Value}, Format(), rounded);
        return rounded;
    }
    case TfrxSxType::stFloat:
        return TfrxExpression::NumberOf(Value, Format());
    case TfrxSxType::stBoolean:
        return ToBoolean(Value);
    case TfrxSxType::stString:
        return ReportValues::ToText(Value, Format());
    default:
        return Value;
    }
}

// A value that is no set is read as a whole number holding the bits, so a script may write 3 for
// the set of members 0 and 1.
quint32 SetBits(const TImpl &Impl, const QVariant &Value)
{
    if (IsSet(Value))
        return Value.value<TfrxScriptSet>().Bits;
    return quint32(TfrxExpression::WholeOf(Value, Impl.Format()));
}

// --- Objects

TfrxScriptObject &TImpl::ObjectOfValue(const QVariant &Value)
{
    if (Value.metaType() != QMetaType::fromType<TfrxScriptObjectRef>())
        Raise(QStringLiteral("Report.Script.NotObject"), {ReportValues::ToText(Value, Format())});
    return Objects[size_t(Value.value<TfrxScriptObjectRef>().Index)];
}

QVariant TImpl::GetProperty(TfrxScriptObject &Object, TfrxScriptProp Prop)
{
    using P = TfrxScriptProp;
    if (!PropertyApplies(Prop, Object.Kind))
        Raise(QStringLiteral("Report.Script.NoProperty"), {Object.Name, PropertyName(Prop)});
    // This is null for objects that are not views. The cases below use it without a test and rely
    // on PropertyApplies having refused such a property.
    TfrxView *view = Object.View;
    switch (Prop) {
    case P::spName:
        return Object.Name;
    case P::spVisible:
        // A band keeps its visibility in the layout itself; for other objects it lives in the
        // script object and reaches the engine through ViewState.
        return Object.Band ? Object.Band->Visible : Object.Visible;
    case P::spPrintable:
        return Object.Printable;
    case P::spText:
        // While a memo's OnAfterData runs, its text is the finished one handed to FireAfterData,
        // not the template in the layout. AfterDataText is tested first because AfterDataObject is
        // -1 at other times.
        return AfterDataText && &Objects[size_t(AfterDataObject)] == &Object ? *AfterDataText
                                                                             : view->Text;
    case P::spFontColor:
        return qint64(view->Font.Color);
    case P::spFontStyle: {
        quint32 bits = 0;
        for (int i = 0; i < 4; ++i)
            if (view->Font.Style.Contains(TFontStyle(i)))
                bits |= 1u << i;
        return SetValue(bits);
    }
    case P::spFontSize:
        // The height is stored in negative pixels at 96 per inch, the size in points at 72 per
        // inch. Size 10 is stored as -13 (13.33 rounded) and read back as 9.75, rounded to 10.
        return qint64(std::lround(-view->Font.Height * 72.0 / 96.0));
    case P::spColor:
        return qint64(view->FillColor);
    case P::spHeight:
        return Object.Band ? Object.Band->Height : view->Bounds.height();
    case P::spWidth:
        return view->Bounds.width();
    case P::spLeft:
        return view->Bounds.left();
    case P::spTop:
        return view->Bounds.top();
    case P::spFrameTyp:
        return SetValue(quint32(view->Frame.Typ));
    }
    return QVariant();
}

void TImpl::SetProperty(TfrxScriptObject &Object, TfrxScriptProp Prop, const QVariant &Value)
{
    using P = TfrxScriptProp;
    if (!PropertyApplies(Prop, Object.Kind))
        Raise(QStringLiteral("Report.Script.NoProperty"), {Object.Name, PropertyName(Prop)});
    if (ReadOnly(Prop))
        Raise(QStringLiteral("Report.Script.ReadOnly"), {Object.Name});
    TfrxView *view = Object.View;
    const auto number = [&](double Low, double High) {
        return std::clamp(IsWhole(Value) ? double(Whole(Value))
                                         : TfrxExpression::NumberOf(Value, Format()),
                          Low, High);
    };
    const auto color = [&] {
        return TColor(
            quint32(IsWhole(Value) ? Whole(Value) : TfrxExpression::WholeOf(Value, Format())));
    };
    // Set for every accepted property, since ViewState looks at no object while AnyChanged is
    // false. RestoreObjects clears both for the next pass.
    Object.Changed = true;
    AnyChanged = true;
    switch (Prop) {
    case P::spName:
        break;
    case P::spVisible:
        (Object.Band ? Object.Band->Visible : Object.Visible) = ToBoolean(Value);
        break;
    case P::spPrintable:
        Object.Printable = ToBoolean(Value);
        break;
    case P::spText: {
        const QString text = ReportValues::ToText(Value, Format());
        if (text.size() > TfrxScriptRunner::MaxTextLength)
            Raise(QStringLiteral("Report.Script.TextTooLong"), {TfrxScriptRunner::MaxTextLength});
        if (AfterDataText && &Objects[size_t(AfterDataObject)] == &Object) {
            *AfterDataText = text;
            // The finished text is replaced in place; the layout's template and its parsed parts
            // stay as they are, so later prints of the memo are not affected.
            break;
        }
        view->Text = text;
        QStringList errors;
        // The new text is parsed at once and kept with the object, so TextParts can hand out these
        // parts in place of those the layout was read with.
        Object.Parts = ParseMemoText(text, errors);
        Object.HasParts = true;
        AnyParts = true;
        break;
    }
    case P::spFontColor:
        view->Font.Color = color();
        break;
    case P::spFontStyle: {
        const quint32 bits = SetBits(*this, Value);
        view->Font.Style = TFontStyles();
        for (int i = 0; i < 4; ++i)
            if (bits & (1u << i))
                view->Font.Style.Include(TFontStyle(i));
        break;
    }
    case P::spFontSize:
        view->Font.Height = -int(std::lround(number(1, 1000) * 96.0 / 72.0));
        break;
    case P::spColor:
        view->FillColor = color();
        break;
    case P::spHeight:
        if (Object.Band)
            Object.Band->Height = number(0, MaxCoordinate);
        else
            view->Bounds.setHeight(number(0, MaxCoordinate));
        break;
    case P::spWidth:
        view->Bounds.setWidth(number(0, MaxCoordinate));
        break;
    case P::spLeft:
        view->Bounds.moveLeft(number(-MaxCoordinate, MaxCoordinate));
        break;
    case P::spTop:
        view->Bounds.moveTop(number(-MaxCoordinate, MaxCoordinate));
        break;
    case P::spFrameTyp:
        // Keeps the lowest four bits, one for each frame side; other members of the set are
        // dropped.
        view->Frame.Typ = int(SetBits(*this, Value) & 15);
        break;
    }
}

// State holds pointers, so a script sees the engine's value at the moment it asks, not the one
// from the start of the pass. A pointer that is not set reads as 0.
QVariant TImpl::EngineValue(int Which) const
{
    switch (Which) {
    case 0:
        return State.CurY ? *State.CurY : 0.0;
    case 1:
        return State.PageNo ? *State.PageNo : 0;
    default:
        return State.TotalPages ? *State.TotalPages : 0;
    }
}

// --- Expressions

QVariant *TImpl::Variable(const TfrxSxExpr &Target, TfrxScriptFrame *Frame)
{
    if (Target.Kind == TfrxSxKind::sxLocal)
        return &Frame->Slot(Target.Slot);
    return &Globals[size_t(Target.Slot)];
}

// Slot 0 is the result, then come the parameters, then the locals. With two parameters, slot 3
// gives index 2 and so Locals[0]. Slots of constants have no type here and must not be asked for.
static TfrxSxType SlotType(const TfrxSxRoutine &Routine, int Slot)
{
    if (Slot == 0)
        return Routine.ResultType;
    const size_t index = size_t(Slot - 1);
    if (index < Routine.Params.size())
        return Routine.Params[index].Type;
    return Routine.Locals[index - Routine.Params.size()].Type;
}

void TImpl::Assign(const TfrxSxExpr &Target, QVariant Value, TfrxScriptFrame *Frame)
{
    switch (Target.Kind) {
    case TfrxSxKind::sxLocal:
        Frame->Slot(Target.Slot) = Coerce(Value, SlotType(*Frame->Routine, Target.Slot));
        break;
    case TfrxSxKind::sxGlobal:
        Globals[size_t(Target.Slot)] = Coerce(Value, Program->Globals[size_t(Target.Slot)].Type);
        break;
    case TfrxSxKind::sxProperty:
        SetProperty(Target.Object >= 0 ? Objects[size_t(Target.Object)]
                                       : ObjectOfValue(Eval(*Target.Args[0], Frame)),
                    TfrxScriptProp(Target.Slot), Value);
        break;
    case TfrxSxKind::sxVariable: {
        const QString name = Key(ReportValues::ToText(Eval(*Target.Args[0], Frame), Format()));
        // At the limit only new names are refused; a variable that exists can still be given
        // another value.
        if (Variables.size() >= TfrxScriptRunner::MaxVariables && !Variables.contains(name))
            Raise(QStringLiteral("Report.Script.TooManyVariables"),
                  {TfrxScriptRunner::MaxVariables});
        Variables.insert(name, std::move(Value));
        break;
    }
    default:
        Raise(QStringLiteral("Report.Script.NotVariable"));
    }
}

QVariant TImpl::Eval(const TfrxSxExpr &Expr, TfrxScriptFrame *Frame)
{
    switch (Expr.Kind) {
    case TfrxSxKind::sxConstant:
        return Expr.Value;
    case TfrxSxKind::sxLocal:
        return Frame->Slot(Expr.Slot);
    case TfrxSxKind::sxGlobal:
        return Globals[size_t(Expr.Slot)];
    // A reference is worked out by the report's own expression evaluator in the context given to
    // StartPass, so it needs a pass to have started.
    case TfrxSxKind::sxReference:
        return TfrxExpression::Evaluate(*Expr.Reference, *Context);
    case TfrxSxKind::sxProperty:
        return GetProperty(Expr.Object >= 0 ? Objects[size_t(Expr.Object)]
                                            : ObjectOfValue(Eval(*Expr.Args[0], Frame)),
                           TfrxScriptProp(Expr.Slot));
    case TfrxSxKind::sxEngine:
        return EngineValue(Expr.Slot);
    case TfrxSxKind::sxVariable:
        // A name that was never set yields an invalid value and is not created by being read.
        return Variables.value(Key(ReportValues::ToText(Eval(*Expr.Args[0], Frame), Format())));
    case TfrxSxKind::sxRoutine:
    case TfrxSxKind::sxBuiltin:
        return Call(Expr, Frame);
    case TfrxSxKind::sxUnary:
        return Unary(Expr, Frame);
    case TfrxSxKind::sxBinary:
        return Binary(Expr, Frame);
    case TfrxSxKind::sxSet: {
        quint32 bits = 0;
        for (const auto &arg : Expr.Args) {
            const qint64 member = TfrxExpression::WholeOf(Eval(*arg, Frame), Format());
            // The set has 32 bits, and shifting by a number outside 0 to 31 is undefined, so such
            // a member raises an error instead.
            if (member < 0 || member > 31)
                Raise(QStringLiteral("Report.Error.ExprNotNumber"), {QString::number(member)});
            bits |= 1u << member;
        }
        return SetValue(bits);
    }
    default:
        Raise(QStringLiteral("Report.Script.Undeclared"), {Expr.Name});
    }
}

QVariant TImpl::Unary(const TfrxSxExpr &Expr, TfrxScriptFrame *Frame)
{
    TNesting nesting(Depth, MaxDepth, *this, "Report.Script.TooDeep");
    const QVariant value = Eval(*Expr.Args[0], Frame);
    if (Expr.ScriptOp == TfrxSxOp::soNot) {
        // Not on an integer turns over its bits: not 5 is -6. Anything else is read as a Boolean.
        if (ReportValues::IsInteger(value))
            return ~value.toLongLong();
        return !ToBoolean(value);
    }
    // Negation is 0 minus the value, so it shares the overflow handling and the conversions of a
    // subtraction.
    return Operate(TfrxExprOp::opSub, qint64(0), value, Format());
}

static QVariant SetOperation(const TImpl &Impl, TfrxExprOp Op, quint32 A, quint32 B)
{
    switch (Op) {
    case TfrxExprOp::opAdd:
        return SetValue(A | B);
    case TfrxExprOp::opSub:
        return SetValue(A & ~B);
    case TfrxExprOp::opMul:
        return SetValue(A & B);
    case TfrxExprOp::opEq:
        return A == B;
    case TfrxExprOp::opNe:
        return A != B;
    case TfrxExprOp::opLe:
        // True when A has no member that B lacks: members 1 against 3 leave nothing over, while 4
        // against 3 leave 4.
        return (A & ~B) == 0;
    case TfrxExprOp::opGe:
        return (B & ~A) == 0;
    default:
        Impl.Raise(QStringLiteral("Report.Script.SetOperation"));
    }
}

QVariant TImpl::Binary(const TfrxSxExpr &Expr, TfrxScriptFrame *Frame)
{
    TNesting nesting(Depth, MaxDepth, *this, "Report.Script.TooDeep");
    const QVariant left = Eval(*Expr.Args[0], Frame);
    switch (Expr.ScriptOp) {
    case TfrxSxOp::soAnd:
    case TfrxSxOp::soOr:
    case TfrxSxOp::soXor: {
        const bool isAnd = Expr.ScriptOp == TfrxSxOp::soAnd;
        // For "and" a False settles the result, for "or" a True does, and the right side is then
        // not run, nor are its side effects. Integers take no short cut because they are combined
        // bit by bit.
        if (!ReportValues::IsInteger(left) && Expr.ScriptOp != TfrxSxOp::soXor &&
            ToBoolean(left) != isAnd)
            return !isAnd; // the short cut: False and ..., True or ...
        const QVariant right = Eval(*Expr.Args[1], Frame);
        if (ReportValues::IsInteger(left) && ReportValues::IsInteger(right)) {
            // Two integers give an integer: 6 and 3 is 2, 6 or 3 is 7, 6 xor 3 is 5.
            const qint64 a = left.toLongLong(), b = right.toLongLong();
            return isAnd ? a & b : Expr.ScriptOp == TfrxSxOp::soOr ? a | b : a ^ b;
        }
        if (Expr.ScriptOp == TfrxSxOp::soXor)
            return ToBoolean(left) != ToBoolean(right);
        return ToBoolean(right);
    }
    case TfrxSxOp::soIn: {
        const qint64 member = TfrxExpression::WholeOf(left, Format());
        const quint32 bits = SetBits(*this, Eval(*Expr.Args[1], Frame));
        // A number outside 0 to 31 is simply not in the set; testing it first also keeps the shift
        // in range.
        return member >= 0 && member < 32 && (bits & (1u << member)) != 0;
    }
    default:
        break;
    }
    const QVariant right = Eval(*Expr.Args[1], Frame);
    if (IsSet(left) || IsSet(right))
        return SetOperation(*this, Expr.Op, SetBits(*this, left), SetBits(*this, right));
    QVariant result = Operate(Expr.Op, left, right, Format());
    // Limits how far a script can grow a text by joining it to itself in a loop, where each round
    // doubles the length.
    if (result.typeId() == QMetaType::QString &&
        result.toString().size() > TfrxScriptRunner::MaxTextLength)
        Raise(QStringLiteral("Report.Script.TextTooLong"), {TfrxScriptRunner::MaxTextLength});
    return result;
}

QVariant TImpl::Call(const TfrxSxExpr &Expr, TfrxScriptFrame *Frame)
{
    if (Expr.Kind == TfrxSxKind::sxBuiltin)
        return Builtin(Expr, Frame);
    const TfrxSxRoutine &routine = *Program->Routines[size_t(Expr.Slot)];
    QVariantList args;
    std::vector<QVariant *> refs(Expr.Args.size(), nullptr);
    for (size_t i = 0; i < Expr.Args.size(); ++i) {
        if (routine.Params[i].ByReference) {
            // The callee works on the caller's storage through this pointer. It stays good during
            // the call: the caller's frame outlives it, and Globals is not resized while a script
            // runs. The empty argument only keeps the positions and the count right.
            refs[i] = Variable(*Expr.Args[i], Frame);
            args << QVariant();
        } else {
            args << Eval(*Expr.Args[i], Frame);
        }
    }
    const int line = Line;
    QVariant result = CallRoutine(Expr.Slot, std::move(args), refs.data());
    // The callee moved Line to its own statements. Putting it back lets an error in the rest of
    // this expression name the caller's line.
    Line = line;
    return result;
}

QVariant TImpl::Builtin(const TfrxSxExpr &Expr, TfrxScriptFrame *Frame)
{
    if (Expr.Slot == sbInc || Expr.Slot == sbDec) {
        QVariant *variable = Variable(*Expr.Args[0], Frame);
        const QVariant step =
            Expr.Args.size() > 1 ? Eval(*Expr.Args[1], Frame) : QVariant(qint64(1));
        *variable = Operate(Expr.Slot == sbInc ? TfrxExprOp::opAdd : TfrxExprOp::opSub, *variable,
                            step, Format());
        return QVariant();
    }
    QVariantList args;
    for (const auto &arg : Expr.Args)
        args << Eval(*arg, Frame);
    QVariant result;
    // Calls of other kinds, such as sbIgnored, still have their arguments evaluated, with any
    // errors and side effects these have, and then give an empty value.
    if (Expr.Slot == sbShared)
        TfrxBuiltins::Call(Expr.Name, args, Format(), result);
    else if (Expr.Slot == sbReport)
        Context->CallFunction(Expr.Name, args, result);
    return result;
}

// Runs a routine in a fresh frame: result in slot 0, then parameters, locals and constants. With
// two parameters and one local these take slots 1, 2 and 3. Refs may be null, as for events and
// calls from expressions; a "var" parameter then works on its own copy in the frame. The count of
// arguments must match, or an error is raised before the frame is built.
QVariant TImpl::CallRoutine(int Index, QVariantList Args, QVariant **Refs)
{
    TNesting calls(Calls, TfrxScriptRunner::MaxCalls, *this, "Report.Script.TooManyCalls");
    const TfrxSxRoutine &routine = *Program->Routines[size_t(Index)];
    if (Args.size() != qsizetype(routine.Params.size()))
        Raise(QStringLiteral("Report.Error.ExprArguments"),
              {routine.Name, int(routine.Params.size())});
    TfrxScriptFrame frame;
    frame.Routine = &routine;
    const size_t size = size_t(routine.SlotCount()) + routine.Constants.size();
    frame.Slots.resize(qsizetype(size));
    frame.Refs.resize(qsizetype(size));
    // Slot() tests each entry for null to choose between the reference and the frame's own slot,
    // so all of them must be cleared before the first access.
    std::fill(frame.Refs.begin(), frame.Refs.end(), nullptr);
    frame.Slots[0] = Initial(routine.ResultType);
    for (size_t i = 0; i < routine.Params.size(); ++i) {
        if (Refs && Refs[i])
            frame.Refs[qsizetype(i) + 1] = Refs[i];
        else
            frame.Slots[qsizetype(i) + 1] = Coerce(Args[qsizetype(i)], routine.Params[i].Type);
    }
    for (size_t i = 0; i < routine.Locals.size(); ++i)
        frame.Slots[qsizetype(1 + routine.Params.size() + i)] = Initial(routine.Locals[i].Type);
    // Comes after parameters and locals are filled, since the constants are worked out in this
    // same frame.
    InitConstants(routine.Constants, routine.SlotCount(), &frame);
    // The flow is dropped: Exit has done its work once it has unwound to here, and the result is
    // whatever slot 0 holds then.
    Exec(*routine.Body, &frame);
    return frame.Slots[0];
}

void TImpl::InitConstants(const std::vector<TfrxSxConstant> &Constants, int First,
                          TfrxScriptFrame *Frame)
{
    // Worked out in order, so a constant can use those before it. Without a frame they go into
    // Globals, which must already have room for them.
    for (size_t i = 0; i < Constants.size(); ++i) {
        Line = Constants[i].Line;
        const QVariant value = Eval(*Constants[i].Value, Frame);
        if (Frame)
            Frame->Slots[qsizetype(size_t(First) + i)] = value;
        else
            Globals[size_t(First) + i] = value;
    }
}

// --- Statements

TImpl::TFlow TImpl::ExecList(const std::vector<std::unique_ptr<TfrxSxStmt>> &List,
                             TfrxScriptFrame *Frame)
{
    for (const auto &stmt : List) {
        const TFlow flow = Exec(*stmt, Frame);
        // Exit, Break and Continue skip the rest of the list and travel upwards until a loop or
        // the routine takes them.
        if (flow != TFlow::fNormal)
            return flow;
    }
    return TFlow::fNormal;
}

TImpl::TFlow TImpl::Exec(const TfrxSxStmt &Stmt, TfrxScriptFrame *Frame)
{
    using K = TfrxSxStmtKind;
    TNesting nesting(Depth, MaxDepth, *this, "Report.Script.TooDeep");
    // Set before Step and before any expression, so that an error or the step limit names this
    // statement.
    Line = Stmt.Line;
    Step();
    switch (Stmt.Kind) {
    case K::ssAssign:
        Assign(*Stmt.Target, Eval(*Stmt.Value, Frame), Frame);
        break;
    case K::ssCall:
        Eval(*Stmt.Value, Frame);
        break;
    case K::ssBlock:
        return ExecList(Stmt.Body, Frame);
    case K::ssIf:
        if (ToBoolean(Eval(*Stmt.Value, Frame)))
            return Exec(*Stmt.Body[0], Frame);
        if (Stmt.Body.size() > 1)
            return Exec(*Stmt.Body[1], Frame);
        break;
    case K::ssCase:
        return ExecCase(Stmt, Frame);
    case K::ssFor:
        return ExecFor(Stmt, Frame);
    case K::ssWhile:
        while (ToBoolean(Eval(*Stmt.Value, Frame))) {
            const TFlow flow = Exec(*Stmt.Body[0], Frame);
            if (flow == TFlow::fBreak)
                break;
            if (flow == TFlow::fExit)
                return flow;
            // The body has left Line at its own last statement. It is put back so that an error in
            // the next test names the loop. Continue also arrives here and so leads to the test.
            Line = Stmt.Line;
            Step();
        }
        break;
    case K::ssRepeat:
        for (;;) {
            const TFlow flow = ExecList(Stmt.Body, Frame);
            if (flow == TFlow::fBreak)
                break;
            if (flow == TFlow::fExit)
                return flow;
            Line = Stmt.Line;
            // An empty body runs no statement and counts nothing by itself; this step lets the
            // limit and the cancel check reach such a loop.
            Step();
            if (ToBoolean(Eval(*Stmt.Value, Frame)))
                break;
        }
        break;
    case K::ssExit:
        return TFlow::fExit;
    case K::ssBreak:
        return TFlow::fBreak;
    case K::ssContinue:
        return TFlow::fContinue;
    case K::ssEmpty:
        break;
    }
    return TFlow::fNormal;
}

TImpl::TFlow TImpl::ExecFor(const TfrxSxStmt &Stmt, TfrxScriptFrame *Frame)
{
    const qint64 from = TfrxExpression::WholeOf(Eval(*Stmt.Value, Frame), Format());
    const qint64 to = TfrxExpression::WholeOf(Eval(*Stmt.Limit, Frame), Format());
    // Both bounds are worked out once, before the first round. When there is nothing to run, the
    // loop variable keeps its old value.
    if (Stmt.Down ? from < to : from > to)
        return TFlow::fNormal;
    for (qint64 i = from;; Stmt.Down ? --i : ++i) {
        // The count is kept in i and written to the variable each round, so a body that changes
        // the variable does not change the number of rounds.
        Assign(*Stmt.Target, i, Frame);
        const TFlow flow = Exec(*Stmt.Body[0], Frame);
        if (flow == TFlow::fBreak)
            break;
        if (flow == TFlow::fExit)
            return flow;
        // Tested before stepping on: the variable ends at the limit, and a limit at the edge of
        // the 64-bit range does not overflow. From 1 to 3 the body runs for 1, 2 and 3.
        if (i == to)
            break;
        Line = Stmt.Line;
        Step();
    }
    return TFlow::fNormal;
}

TImpl::TFlow TImpl::ExecCase(const TfrxSxStmt &Stmt, TfrxScriptFrame *Frame)
{
    const QVariant value = Eval(*Stmt.Value, Frame);
    const auto compare = [&](const TfrxSxExpr &Label, TfrxExprOp Op) {
        // A constant label is compared in place, without copying its value through Eval.
        if (Label.Kind == TfrxSxKind::sxConstant)
            return ToBoolean(Operate(Op, value, Label.Value, Format()));
        return ToBoolean(Operate(Op, value, Eval(Label, Frame), Format()));
    };
    for (const TfrxSxBranch &branch : Stmt.Branches)
        for (size_t i = 0; i < branch.Labels.size(); ++i) {
            // A label with a range matches from the label to the range's end, both included: 2..5
            // takes 2 and 5. The first match wins, and labels after it are not evaluated.
            const bool match = branch.Ranges[i] ? compare(*branch.Labels[i], TfrxExprOp::opGe) &&
                                                      compare(*branch.Ranges[i], TfrxExprOp::opLe)
                                                : compare(*branch.Labels[i], TfrxExprOp::opEq);
            if (match)
                return Exec(*branch.Body, Frame);
        }
    // No label matched: the statement's own body is the else part, and an empty one does nothing.
    return ExecList(Stmt.Body, Frame);
}

// --- Passes and events

void TImpl::RestoreObjects()
{
    for (TfrxScriptObject &object : Objects) {
        if (object.View)
            *object.View = object.SavedView;
        if (object.Band) {
            object.Band->Visible = object.SavedVisible;
            object.Band->Height = object.SavedHeight;
        }
        object.Visible = object.Printable = true;
        object.Changed = object.HasParts = false;
        object.Parts.clear();
        // Forgets the stamps, so that a stamp used in the last pass fires again in this one.
        std::fill(std::begin(object.Stamps), std::end(object.Stamps), -1);
    }
    AnyChanged = AnyParts = false;
}

void TImpl::RunMain()
{
    if (Stopped)
        return;
    try {
        InitConstants(Program->Constants, FirstGlobalConstant, nullptr);
        if (Program->Main)
            Exec(*Program->Main, nullptr);
    } catch (const Exception &error) {
        // Replaces the problem of an earlier pass, so a main block that fails in every pass is
        // reported once. The events can still run after it.
        ScriptProblem = {QString(), Line, error.Message()};
        HasScriptProblem = true;
    }
}

// Object must be an element of Objects, as its place there is worked out from its address, and it
// must have a handler for Event; Fire sees to both.
void TImpl::RunEvent(TfrxScriptObject &Object, TfrxScriptEvent Event)
{
    if (Stopped)
        return;
    const int handler = Object.Handlers[int(Event)];
    QVariantList args;
    // A routine with parameters is given the object as its one argument. If it declares more,
    // CallRoutine refuses the call and the event is noted as a problem.
    if (!Program->Routines[size_t(handler)]->Params.empty())
        args << QVariant::fromValue(TfrxScriptObjectRef{int(&Object - Objects.data())});
    try {
        CallRoutine(handler, args);
    } catch (const Exception &error) {
        Problems.push_back({Object.EventNames[int(Event)], Line, error.Message()});
        // The preparation goes on without this event.
        Object.Handlers[int(Event)] = -1;
    }
}

// ---------------------------------------------------------------------------

TfrxScriptRunner::TfrxScriptRunner(const TfrxXMLItem &Root, TfrxLayout &Layout, TfrxReport &Report)
    : FImpl(std::make_unique<TImpl>(Report, Layout))
{
    TImpl &impl = *FImpl;
    Layout.NotDrawn.Script = false;
    const QString text = Root.Prop(QStringLiteral("ScriptText.Text"));
    const QString language = Root.Prop(QStringLiteral("ScriptLanguage")).trimmed();
    const bool pascal = language.isEmpty() ||
                        language.compare(QLatin1String("PascalScript"), Qt::CaseInsensitive) == 0;
    try {
        if (!pascal && !TfrxScript::IsEmpty(text))
            throw EScriptError(
                Hooks::GetVarFormat(QStringLiteral("Report.Script.Language"), {language}), 0);
        impl.Bind(Root);
    } catch (const EScriptError &error) {
        impl.Broken = true;
        impl.ScriptProblem = {QString(), error.Line(), error.Message()};
        impl.HasScriptProblem = true;
    }
}

TfrxScriptRunner::~TfrxScriptRunner() = default;

bool TfrxScriptRunner::Active() const
{
    return !FImpl->Broken && FImpl->Program;
}

// True when running the script could change nothing: no problem to report, no handler, no
// declarations, and a main block that is missing or made of empty statements.
bool TfrxScriptRunner::Empty() const
{
    const TImpl &impl = *FImpl;
    if (impl.Broken || impl.HasScriptProblem || !impl.Problems.empty())
        return false;
    if (!impl.Program)
        return true;
    const bool handlers =
        std::any_of(impl.Objects.begin(), impl.Objects.end(), [](const TfrxScriptObject &Object) {
            return std::any_of(std::begin(Object.Handlers), std::end(Object.Handlers),
                               [](int Handler) { return Handler >= 0; });
        });
    return !handlers && impl.Program->Globals.empty() && impl.Program->Routines.empty() &&
           impl.Program->Constants.empty() &&
           (!impl.Program->Main || impl.Program->Main->Body.empty() ||
            std::all_of(impl.Program->Main->Body.begin(), impl.Program->Main->Body.end(),
                        [](const auto &Stmt) { return Stmt->Kind == TfrxSxStmtKind::ssEmpty; }));
}

void TfrxScriptRunner::StartPass(IfrxExpressionContext &Context, const TfrxScriptEngineState &State,
                                 std::function<void()> CheckCancel)
{
    TImpl &impl = *FImpl;
    impl.Context = &Context;
    impl.State = State;
    impl.CheckCancel = std::move(CheckCancel);
    impl.MaxSteps = MaxSteps;
    // Done before the test for Active, so the reset does not depend on whether a script can run.
    impl.RestoreObjects();
    if (!Active())
        return;
    impl.Globals.clear();
    for (const TfrxSxVariable &variable : impl.Program->Globals)
        impl.Globals.push_back(impl.Initial(variable.Type));
    // Constants follow the variables. The full size is set before anything runs, since "var"
    // parameters hold pointers into this vector and growing it later would break them.
    impl.Globals.resize(impl.Globals.size() + impl.Program->Constants.size());
    impl.Variables.clear();
    impl.RunMain();
    Fire(nullptr, TfrxScriptEvent::seStartReport);
}

void TfrxScriptRunner::StopPass()
{
    Fire(nullptr, TfrxScriptEvent::seStopReport);
}

void TfrxScriptRunner::Fire(const void *Object, TfrxScriptEvent Event, qint64 Stamp)
{
    TImpl &impl = *FImpl;
    if (!Active())
        return;
    const int index = Object ? impl.ObjectOf.value(Object, -1) : impl.RootObject;
    if (index < 0)
        return;
    TfrxScriptObject &object = impl.Objects[size_t(index)];
    if (object.Handlers[int(Event)] < 0)
        return;
    // A stamp keeps an event from running twice in a row for the same occasion: 7, 7, 8 runs the
    // handler twice. With -1 it runs at every call.
    if (Stamp != -1) {
        if (object.Stamps[int(Event)] == Stamp)
            return;
        object.Stamps[int(Event)] = Stamp;
    }
    impl.RunEvent(object, Event);
}

void TfrxScriptRunner::FireView(const TfrxView *View, TfrxScriptEvent Event, qint64 Stamp)
{
    // A quick way out for reports in which no such object has an event, which saves a lookup for
    // each view.
    if (FImpl->ViewEvents)
        Fire(View, Event, Stamp);
}

void TfrxScriptRunner::FireAfterData(const TfrxView *View, QString &Text, qint64 Stamp)
{
    TImpl &impl = *FImpl;
    if (!impl.ViewEvents)
        return;
    // An unknown view gives -1 here, but Fire then runs nothing, so no property access sees the
    // text together with that index.
    impl.AfterDataObject = impl.ObjectOf.value(View, -1);
    impl.AfterDataText = &Text;
    Fire(View, TfrxScriptEvent::seAfterData, Stamp);
    // Text belongs to the caller and may be gone after this call, so the pointer must not stay
    // behind.
    impl.AfterDataText = nullptr;
    impl.AfterDataObject = -1;
}

int TfrxScriptRunner::ViewState(const TfrxView *View, int *Index) const
{
    // Index is not written on this path, so a caller that passes it must give it a value
    // beforehand.
    if (!FImpl->AnyChanged)
        return 0;
    const int index = FImpl->ObjectOf.value(View, -1);
    if (Index)
        *Index = index;
    if (index < 0)
        return 0;
    const TfrxScriptObject &object = FImpl->Objects[size_t(index)];
    return (object.Changed ? vsChanged : 0) | (!object.Visible || !object.Printable ? vsHidden : 0);
}

const std::vector<TfrxTextPart> *TfrxScriptRunner::TextParts(const TfrxView *View) const
{
    if (!FImpl->AnyParts)
        return nullptr;
    const int index = FImpl->ObjectOf.value(View, -1);
    // The pointer leads into the object table: the parts change when a script sets the text again
    // and are cleared at the next pass.
    return index >= 0 && FImpl->Objects[size_t(index)].HasParts
               ? &FImpl->Objects[size_t(index)].Parts
               : nullptr;
}

bool TfrxScriptRunner::NameValue(const QString &Name, QVariant &Value)
{
    TImpl &impl = *FImpl;
    if (!Active())
        return false;
    const int slot = impl.GlobalByName.value(Key(Name), -1);
    // Globals is empty until the first pass starts, so the size is tested as well. A declared
    // global hides a script variable of the same name.
    if (slot >= 0 && size_t(slot) < impl.Globals.size()) {
        Value = impl.Globals[size_t(slot)];
        return true;
    }
    const auto it = impl.Variables.constFind(Key(Name));
    if (it == impl.Variables.constEnd())
        return false;
    Value = *it;
    return true;
}

bool TfrxScriptRunner::CallFunction(const QString &Name, const QVariantList &Args, QVariant &Result)
{
    TImpl &impl = *FImpl;
    if (!Active() || impl.Stopped)
        return false;
    const int routine = impl.RoutineByName.value(Key(Name), -1);
    if (routine < 0)
        return false;
    // Errors are not caught here, unlike those of events: they go on to whoever is evaluating the
    // expression that made the call.
    Result = impl.CallRoutine(routine, Args);
    return true;
}

QStringList TfrxScriptRunner::Problems() const
{
    const auto where = [](const TfrxScriptProblem &Problem) {
        return Problem.Line > 0 ? Hooks::GetVarFormat(QStringLiteral("Report.Script.AtLine"),
                                                      {Problem.Line, Problem.Message})
                                : Problem.Message;
    };
    QStringList parts;
    if (FImpl->HasScriptProblem)
        parts << Hooks::GetVarFormat(QStringLiteral("Report.NotDrawn.ScriptProblem"),
                                     {where(FImpl->ScriptProblem)});
    for (const TfrxScriptProblem &problem : FImpl->Problems)
        parts << Hooks::GetVarFormat(QStringLiteral("Report.NotDrawn.EventProblem"),
                                     {problem.Event, where(problem)});
    return parts;
}

bool TfrxScriptRunner::Check(const TfrxXMLItem &Root, TfrxReport &Report, int &Line,
                             QString &Message)
{
    // The check reads a layout of its own. It is declared before the runner, which keeps a
    // reference to it and so must be destroyed first.
    TfrxLayout layout = TfrxLayoutReader::Read(Root);
    TfrxScriptRunner runner(Root, layout, Report);
    const TImpl &impl = *runner.FImpl;
    // The script is bound but no pass is started, so nothing of it runs. A problem of the script
    // itself goes before those of events, of which the first is taken.
    const TfrxScriptProblem *problem = impl.HasScriptProblem   ? &impl.ScriptProblem
                                       : impl.Problems.empty() ? nullptr
                                                               : &impl.Problems.front();
    // Line and Message are left untouched when there is no problem.
    if (!problem)
        return false;
    Line = problem->Line;
    Message = problem->Event.isEmpty() ? problem->Message
                                       : problem->Event + QStringLiteral(": ") + problem->Message;
    return true;
}
