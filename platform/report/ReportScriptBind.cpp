// Binding a script to a layout: its objects, its events and every name the
// script uses, resolved once so that running looks nothing up by text.
#include "core/Hooks.h"
#include "core/Type_Functions.h"
#include "platform/report/Report.h"
#include "platform/report/ReportBuiltins.h"
#include "platform/report/ReportScriptImpl.h"
#include "platform/report/XMLDocument.h"

#include <optional>

namespace {

// Key picks the message text and Args fill it in. It never returns, which is why Name and Call can
// end with it.
[[noreturn]] void Fail(int Line, const QString &Key, const QVariantList &Args = {})
{
    throw EScriptError(Hooks::GetVarFormat(Key, Args), Line);
}

struct TNamedValue
{
    const char *Name;
    qint64 Value;
};

// Beside the named colours of the colour texts: two older colour names, and
// the ordinals of font styles and frame sides (members of sets).
const TNamedValue kConstants[] = {
    {"clLtGray", clLtGray}, {"clDkGray", clDkGray}, {"fsBold", 0}, {"fsItalic", 1},
    {"fsUnderline", 2},     {"fsStrikeOut", 3},     {"ftLeft", 0}, {"ftRight", 1},
    {"ftTop", 2},           {"ftBottom", 3}};

// The value of a constant's lower-case name.
std::optional<qint64> NamedConstant(const QString &Key)
{
    // Key must be in lower case already, as only the table names are lowered here. Colours are
    // searched first, so they win over an equal name in kConstants.
    for (const TColorConstant &colour : ColorConstants())
        if (Key == QLatin1String(colour.Name).toString().toLower())
            return qint64(colour.Value);
    for (const TNamedValue &constant : kConstants)
        if (Key == QLatin1String(constant.Name).toString().toLower())
            return constant.Value;
    // No value, rather than 0, means unknown: fsBold and ftLeft are real constants equal to 0.
    return std::nullopt;
}

struct TPropertyName
{
    const char *Path;
    TfrxScriptProp Prop;
};

// Several paths may lead to one property. PropertyName returns the first match, so the preferred
// spelling goes first: "Text" before "Memo.Text", "Color" before "Fill.BackColor".
const TPropertyName kProperties[] = {{"Visible", TfrxScriptProp::spVisible},
                                     {"Text", TfrxScriptProp::spText},
                                     {"Memo.Text", TfrxScriptProp::spText},
                                     {"Font.Color", TfrxScriptProp::spFontColor},
                                     {"Font.Style", TfrxScriptProp::spFontStyle},
                                     {"Font.Size", TfrxScriptProp::spFontSize},
                                     {"Color", TfrxScriptProp::spColor},
                                     {"Fill.BackColor", TfrxScriptProp::spColor},
                                     {"Height", TfrxScriptProp::spHeight},
                                     {"Width", TfrxScriptProp::spWidth},
                                     {"Left", TfrxScriptProp::spLeft},
                                     {"Top", TfrxScriptProp::spTop},
                                     {"Frame.Typ", TfrxScriptProp::spFrameTyp},
                                     {"Printable", TfrxScriptProp::spPrintable},
                                     {"Name", TfrxScriptProp::spName}};

// The position in this list becomes the Slot of an sxEngine node, so the order is part of what a
// bound script means.
const char *const kEngineValues[] = {"CurY", "PageNo", "TotalPages"};

// The events run, by the kind of object that carries them.
struct TEventName
{
    const char *Attribute;
    TfrxScriptEvent Event;
};

const TEventName kEvents[] = {{"OnStartReport", TfrxScriptEvent::seStartReport},
                              {"OnStopReport", TfrxScriptEvent::seStopReport},
                              {"OnBeforePrint", TfrxScriptEvent::seBeforePrint},
                              {"OnAfterPrint", TfrxScriptEvent::seAfterPrint},
                              {"OnAfterData", TfrxScriptEvent::seAfterData}};

// Reads Object.Band for bands asked about seAfterData, so an okBand object must have its Band set.
bool EventApplies(TfrxScriptEvent Event, const TfrxScriptObject &Object)
{
    using K = TfrxScriptObjectKind;
    switch (Event) {
    case TfrxScriptEvent::seStartReport:
    case TfrxScriptEvent::seStopReport:
        return Object.Kind == K::okReport;
    case TfrxScriptEvent::seBeforePrint:
        return Object.Kind != K::okReport;
    case TfrxScriptEvent::seAfterPrint:
        return Object.Kind == K::okPage || Object.Kind == K::okBand;
    case TfrxScriptEvent::seAfterData:
        return Object.Kind == K::okMemo ||
               (Object.Kind == K::okBand && (Object.Band->Type == TfrxBandType::btMasterData ||
                                             Object.Band->Type == TfrxBandType::btDetailData ||
                                             Object.Band->Type == TfrxBandType::btSubdetailData));
    default:
        return false;
    }
}

// Table entries and lookups both go through this, which makes "Memo1" and "MEMO1" one name.
QString Key(const QString &Name)
{
    return Name.toLower();
}

// Resolves the names of one routine (or of the program, Routine null).
class TResolver
{
public:
    // Gives the routine's names their slots before any expression is resolved. Without a routine
    // FLocals stays empty, and names fall through to the program's tables.
    TResolver(TfrxScriptRunner::TImpl &Impl, TfrxSxRoutine *Routine) : I(Impl), FRoutine(Routine)
    {
        if (!Routine)
            return;
        // Slot 0 is the result. With two parameters and one local variable the slots are 1, 2 and
        // 3, and FFirstConstant becomes 4, equal to SlotCount(); the constants follow from there.
        int slot = 1;
        for (const auto *list : {&Routine->Params, &Routine->Locals})
            for (const TfrxSxVariable &variable : *list)
                Declare(variable.Name, slot++, variable.Line);
        FFirstConstant = slot;
        for (const TfrxSxConstant &constant : Routine->Constants)
            Declare(constant.Name, slot++, constant.Line);
    }

    // Rewrites the expression nodes of the statement in place, then goes down into its nested
    // statements. The tree must not be shared with another binding.
    void Statement(TfrxSxStmt &Stmt)
    {
        using K = TfrxSxStmtKind;
        switch (Stmt.Kind) {
        case K::ssAssign:
            Expression(*Stmt.Target, true);
            Expression(*Stmt.Value);
            // Must follow the resolving of Target, because it judges the Kind and Slot that
            // Expression has just set.
            NeedTarget(*Stmt.Target, false);
            break;
        case K::ssCall:
            Expression(*Stmt.Value);
            // Checked on the resolved kind: "TfrxMemoView(Sender);" looks like a call but turns
            // into plain Sender, which is no statement.
            if (Stmt.Value->Kind != TfrxSxKind::sxRoutine &&
                Stmt.Value->Kind != TfrxSxKind::sxBuiltin)
                Fail(Stmt.Line, QStringLiteral("Report.Script.NotStatement"));
            break;
        case K::ssFor:
            Expression(*Stmt.Target, true);
            NeedTarget(*Stmt.Target, true);
            Expression(*Stmt.Value);
            Expression(*Stmt.Limit);
            break;
        case K::ssCase:
            Expression(*Stmt.Value);
            for (TfrxSxBranch &branch : Stmt.Branches) {
                for (auto &label : branch.Labels)
                    Expression(*label);
                // An entry is null where the label is a single value and not a range.
                for (auto &range : branch.Ranges)
                    if (range)
                        Expression(*range);
                Statement(*branch.Body);
            }
            break;
        default:
            // Covers the conditions of if, while and repeat; blocks, exit, break and continue have
            // no Value.
            if (Stmt.Value)
                Expression(*Stmt.Value);
            break;
        }
        // Shared by all kinds: the branches of an if, the loop bodies, a block's statements and
        // the else part of a case. The entries must not be null.
        for (auto &body : Stmt.Body)
            Statement(*body);
    }

    // Target matters for a plain name only, where it lets a function's own name mean its result.
    // Constants, <...> references and nodes already resolved fall to the default and stay as they
    // are.
    void Expression(TfrxSxExpr &Expr, bool Target = false)
    {
        switch (Expr.Kind) {
        case TfrxSxKind::sxName:
            Name(Expr, Target);
            break;
        case TfrxSxKind::sxCall:
            Call(Expr);
            break;
        case TfrxSxKind::sxMember:
            Member(Expr);
            break;
        case TfrxSxKind::sxIndex:
            Index(Expr);
            break;
        case TfrxSxKind::sxUnary:
        case TfrxSxKind::sxBinary:
        case TfrxSxKind::sxSet:
            for (auto &arg : Expr.Args)
                Expression(*arg);
            break;
        default:
            break;
        }
    }

private:
    TfrxScriptRunner::TImpl &I;
    TfrxSxRoutine *FRoutine;
    QHash<QString, int> FLocals;
    // Slots from here on hold constants, which NeedTarget refuses to assign to.
    int FFirstConstant = 0;

    void Declare(const QString &Name, int Slot, int Line)
    {
        // Parameters, local variables and constants share one scope. A clash with a global name is
        // allowed, and the local one hides it because Name looks here first.
        if (FLocals.contains(Key(Name)))
            Fail(Line, QStringLiteral("Report.Script.Redeclared"), {Name});
        FLocals.insert(Key(Name), Slot);
    }

    // A variable to assign to (a for loop's or a "var" argument: no property).
    void NeedTarget(const TfrxSxExpr &Target, bool VariableOnly) const
    {
        // The result slot 0 lies below FFirstConstant and so passes. With two global variables
        // FirstGlobalConstant is 2: slots 0 and 1 can be assigned, slot 2 is a constant.
        const bool variable =
            (Target.Kind == TfrxSxKind::sxLocal && (Target.Slot < FFirstConstant || !FRoutine)) ||
            (Target.Kind == TfrxSxKind::sxGlobal && Target.Slot < I.FirstGlobalConstant);
        // Properties that can be written and Report.Variables are accepted in plain assignments
        // only; loops, inc, dec and "var" arguments need a real variable.
        const bool other =
            !VariableOnly && (Target.Kind == TfrxSxKind::sxVariable ||
                              (Target.Kind == TfrxSxKind::sxProperty &&
                               !TfrxScriptRunner::TImpl::ReadOnly(TfrxScriptProp(Target.Slot))));
        if (!variable && !other)
            Fail(Target.Line, QStringLiteral("Report.Script.NotVariable"));
    }

    // Leaves Name and Args alone, so a caller that needs other arguments must arrange them itself.
    static void Become(TfrxSxExpr &Expr, TfrxSxKind Kind, int Slot)
    {
        Expr.Kind = Kind;
        Expr.Slot = Slot;
    }

    static void Constant(TfrxSxExpr &Expr, const QVariant &Value)
    {
        Expr.Kind = TfrxSxKind::sxConstant;
        Expr.Value = Value;
    }

    // The search order sets what hides what: the function result, local names, global names, and
    // then whatever Call finds.
    void Name(TfrxSxExpr &Expr, bool Target)
    {
        const QString key = Key(Expr.Name);
        // In function F the statement "F := F + 1" stores into slot 0, while the F on the right is
        // read and so becomes a call of F. The name "result" means slot 0 in both places.
        if (FRoutine && FRoutine->IsFunction &&
            (key == u"result" || (Target && key == Key(FRoutine->Name))))
            return Become(Expr, TfrxSxKind::sxLocal, 0);
        if (FLocals.contains(key))
            return Become(Expr, TfrxSxKind::sxLocal, FLocals.value(key));
        if (I.GlobalByName.contains(key))
            return Become(Expr, TfrxSxKind::sxGlobal, I.GlobalByName.value(key));
        // A routine or object used as a target still goes through Call, so that it is refused as
        // not being a variable and not as undeclared.
        if (I.RoutineByName.contains(key) || I.ObjectByName.contains(key) || !Target) {
            Call(Expr);
            return;
        }
        Fail(Expr.Line, QStringLiteral("Report.Script.Undeclared"), {Expr.Name});
    }

    // A name with or without arguments.
    void Call(TfrxSxExpr &Expr)
    {
        const QString key = Key(Expr.Name);
        // Tells a bare name from a call: constants and objects are looked up for the first, type
        // casts for the second.
        const bool named = Expr.Kind == TfrxSxKind::sxName;
        // Comes first because the checks below look at resolved arguments. They are resolved as
        // reads, so a function's own name given here is a call and not its result slot.
        for (auto &arg : Expr.Args)
            Expression(*arg);
        // The script's own routines come before everything else, so a script can replace a
        // built-in function by declaring one of the same name.
        if (I.RoutineByName.contains(key))
            return Routine(Expr, I.RoutineByName.value(key));
        if (key == u"inc" || key == u"dec") {
            if (Expr.Args.empty() || Expr.Args.size() > 2)
                Fail(Expr.Line, QStringLiteral("Report.Error.ExprArguments"), {Expr.Name, 2});
            // The first argument is changed by the call, so a property or a constant will not do.
            NeedTarget(*Expr.Args[0], true);
            return Become(Expr, TfrxSxKind::sxBuiltin, key == u"inc" ? sbInc : sbDec);
        }
        // Accepted with any number of arguments; they have been resolved above, so an unknown name
        // among them still fails.
        if (key == u"set8087cw")
            return Become(Expr, TfrxSxKind::sxBuiltin, sbIgnored);
        if (TfrxBuiltins::Exists(Expr.Name))
            return Become(Expr, TfrxSxKind::sxBuiltin, sbShared);
        if (named && Value(Expr, key))
            return;
        // A type cast of an object ("TfrxMemoView(Sender)") leaves it as it is.
        if (!named && Expr.Args.size() == 1 && (key.startsWith(u"tfrx") || key == u"tobject")) {
            // The argument is moved out first: Expr owns it through Args, and assigning to Expr
            // straight from it would free the node while it is being read.
            auto arg = std::move(Expr.Args[0]);
            Expr = std::move(*arg);
            return;
        }
        const int function = I.Report.Functions().IndexOf(Expr.Name);
        if (function >= 0) {
            // The function list's own spelling replaces the one typed in the script.
            Expr.Name = I.Report.Functions().Items(function).Name;
            return Become(Expr, TfrxSxKind::sxBuiltin, sbReport);
        }
        Fail(Expr.Line, QStringLiteral("Report.Script.Undeclared"), {Expr.Name});
    }

    // A constant or an object named without arguments.
    bool Value(TfrxSxExpr &Expr, const QString &Key)
    {
        // These names come before the objects, so a layout object called fsBold cannot be reached
        // by its bare name.
        if (const std::optional<qint64> constant = NamedConstant(Key)) {
            Constant(Expr, *constant);
            return true;
        }
        if (Key == u"true" || Key == u"false") {
            Constant(Expr, Key == u"true");
            return true;
        }
        if (Key == u"null" || Key == u"nil") {
            Constant(Expr, QVariant());
            return true;
        }
        if (I.ObjectByName.contains(Key)) {
            // The object is held by its index in Objects, which Member reads back to check
            // properties. The object table must therefore be complete before any name is resolved.
            Constant(Expr, QVariant::fromValue(TfrxScriptObjectRef{I.ObjectByName.value(Key)}));
            return true;
        }
        return false;
    }

    void Routine(TfrxSxExpr &Expr, int Index)
    {
        // The count must match exactly, as there are no default parameters. A "var" parameter
        // takes a plain variable; a literal, a constant or a property is refused.
        const TfrxSxRoutine &routine = *I.Program->Routines[size_t(Index)];
        if (Expr.Args.size() != routine.Params.size())
            Fail(Expr.Line, QStringLiteral("Report.Error.ExprArguments"),
                 {routine.Name, int(routine.Params.size())});
        for (size_t i = 0; i < Expr.Args.size(); ++i)
            if (routine.Params[i].ByReference)
                NeedTarget(*Expr.Args[i], true);
        Become(Expr, TfrxSxKind::sxRoutine, Index);
    }

    // Object.Property.Path, Engine.Value.
    void Member(TfrxSxExpr &Expr)
    {
        QStringList path;
        std::unique_ptr<TfrxSxExpr> *base = nullptr;
        // Walks from the last name back to the object. For Memo1.Font.Color it collects "Color",
        // then "Font" in front of it, and leaves base at the pointer that owns Memo1. Expr is
        // itself an sxMember, so base is always set.
        for (TfrxSxExpr *at = &Expr; at->Kind == TfrxSxKind::sxMember; at = base->get()) {
            path.prepend(at->Name);
            base = &at->Args[0];
        }
        const QString joined = path.join(u'.');
        TfrxSxExpr &object = **base;
        // A variable or constant named Engine hides the engine object, so the path is then looked
        // up as an ordinary property.
        const bool shadowed =
            FLocals.contains(Key(object.Name)) || I.GlobalByName.contains(Key(object.Name));
        if (object.Kind == TfrxSxKind::sxName && !shadowed && Key(object.Name) == u"engine") {
            for (int i = 0; i < int(std::size(kEngineValues)); ++i)
                if (joined.compare(QLatin1String(kEngineValues[i]), Qt::CaseInsensitive) == 0) {
                    // An engine value needs no object. The reference named object points into Args
                    // and is dead after this line.
                    Expr.Args.clear();
                    return Become(Expr, TfrxSxKind::sxEngine, i);
                }
            Fail(Expr.Line, QStringLiteral("Report.Script.NoProperty"), {object.Name, joined});
        }
        TfrxScriptProp prop;
        if (!TfrxScriptRunner::TImpl::FindProperty(joined, prop))
            Fail(Expr.Line, QStringLiteral("Report.Script.NoProperty"), {object.Name, joined});
        Expression(object);
        // Only an object named in the text, directly or inside a cast, is known now and can be
        // checked: a band has no "Text", for example. For a variable such as Sender the kind is
        // open, and Object stays -1.
        if (object.Kind == TfrxSxKind::sxConstant &&
            object.Value.metaType() == QMetaType::fromType<TfrxScriptObjectRef>()) {
            Expr.Object = object.Value.value<TfrxScriptObjectRef>().Index;
            const TfrxScriptObject &target = I.Objects[size_t(Expr.Object)];
            if (!TfrxScriptRunner::TImpl::PropertyApplies(prop, target.Kind))
                Fail(Expr.Line, QStringLiteral("Report.Script.NoProperty"), {target.Name, joined});
        }
        // The object is taken out before Args is cleared, since base points into the chain being
        // freed. Afterwards Args[0] is the object itself, with no member nodes between.
        auto owned = std::move(*base);
        Expr.Args.clear();
        Expr.Args.push_back(std::move(owned));
        Become(Expr, TfrxSxKind::sxProperty, int(prop));
    }

    // Report.Variables['Name'].
    void Index(TfrxSxExpr &Expr)
    {
        const TfrxSxExpr &base = *Expr.Args[0];
        // Compared as written, before any resolving, because "Variables" is not in the property
        // table and Member would refuse it. Any other use of brackets is an error.
        const bool variables =
            base.Kind == TfrxSxKind::sxMember &&
            base.Name.compare(QLatin1String("Variables"), Qt::CaseInsensitive) == 0 &&
            base.Args[0]->Kind == TfrxSxKind::sxName && Key(base.Args[0]->Name) == u"report";
        if (!variables)
            Fail(Expr.Line, QStringLiteral("Report.Script.Unsupported"), {QStringLiteral("[ ]")});
        // Moved out before the clear that frees it. The name may be any expression, such as
        // 'Total' + Suffix.
        auto name = std::move(Expr.Args[1]);
        Expression(*name);
        Expr.Args.clear();
        Expr.Args.push_back(std::move(name));
        Become(Expr, TfrxSxKind::sxVariable, 0);
    }
};

} // namespace

// The whole path must match. Prop is left untouched when the result is false.
bool TfrxScriptRunner::TImpl::FindProperty(const QString &Path, TfrxScriptProp &Prop)
{
    for (const TPropertyName &property : kProperties)
        if (Path.compare(QLatin1String(property.Path), Qt::CaseInsensitive) == 0) {
            Prop = property.Prop;
            return true;
        }
    return false;
}

// Builds a throwaway object for the tag so that EventApplies stays the one rule. "TfrxMasterData"
// gives OnBeforePrint, OnAfterPrint and OnAfterData; "TfrxReportPage" gives the first two.
QStringList TfrxScriptRunner::EventsOf(const QString &Tag)
{
    using K = TfrxScriptObjectKind;
    TfrxBand band;
    // The memo tags also end in "View", so they must be tested before the general case. A tag that
    // matches nothing counts as a band.
    TfrxScriptObject object{Tag == u"TfrxReport"                                  ? K::okReport
                            : Tag == u"TfrxReportPage"                            ? K::okPage
                            : Tag == u"TfrxMemoView" || Tag == u"TfrxSysMemoView" ? K::okMemo
                            : Tag.endsWith(u"View") || Tag == u"TfrxSubreport"    ? K::okView
                                                                                  : K::okBand};
    // One data type can stand for all three, as EventApplies treats them alike.
    band.Type = Tag.endsWith(u"Data") ? TfrxBandType::btMasterData : TfrxBandType::btHeader;
    object.Band = &band;
    QStringList result;
    for (const TEventName &event : kEvents)
        if (EventApplies(event.Event, object))
            result << QString::fromLatin1(event.Attribute);
    return result;
}

QString TfrxScriptRunner::TImpl::PropertyName(TfrxScriptProp Prop)
{
    // The first entry wins where a property has several paths; a property without an entry gives
    // an empty string.
    for (const TPropertyName &property : kProperties)
        if (property.Prop == Prop)
            return QString::fromLatin1(property.Path);
    return QString();
}

bool TfrxScriptRunner::TImpl::PropertyApplies(TfrxScriptProp Prop, TfrxScriptObjectKind Kind)
{
    using K = TfrxScriptObjectKind;
    using P = TfrxScriptProp;
    switch (Prop) {
    case P::spName:
        return Kind != K::okEngine;
    case P::spVisible:
    case P::spHeight:
        return Kind == K::okBand || Kind == K::okMemo || Kind == K::okView;
    case P::spText:
    case P::spFontColor:
    case P::spFontStyle:
    case P::spFontSize:
        return Kind == K::okMemo;
    // Position, width, colour, frame and printing belong to memos and other views, not to bands. A
    // property added without its own case lands here.
    default:
        return Kind == K::okMemo || Kind == K::okView;
    }
}

// The order is fixed: objects, program, declared names, bodies, events. Syntax errors and unknown
// names raise EScriptError, while an event without a usable procedure is only noted in Problems.
// Pointers into Layout are kept, so its pages, bands and views must not move afterwards.
void TfrxScriptRunner::TImpl::Bind(const TfrxXMLItem &Root)
{
    // The object table: Report and Engine, then pages, bands and objects.
    const auto add = [&](TfrxScriptObject Object, const void *Address) {
        const int index = int(Objects.size());
        // The first object of a name keeps it. Unnamed objects get an index too, but no script can
        // name them.
        if (!Object.Name.isEmpty() && !ObjectByName.contains(Key(Object.Name)))
            ObjectByName.insert(Key(Object.Name), index);
        if (Address)
            ObjectOf.insert(Address, index);
        Objects.push_back(std::move(Object));
        return index;
    };
    // Report and Engine go in first, so no page, band or view can take their names.
    RootObject = add({TfrxScriptObjectKind::okReport, QStringLiteral("Report")}, nullptr);
    add({TfrxScriptObjectKind::okEngine, QStringLiteral("Engine")}, nullptr);
    // The loops run by reference, since the addresses of the layout's own items are stored and
    // later looked up in ObjectOf.
    for (TfrxPage &page : Layout.Pages) {
        TfrxScriptObject object{TfrxScriptObjectKind::okPage, page.Name};
        object.Page = &page;
        add(std::move(object), &page);
        for (TfrxBand &band : page.Bands) {
            TfrxScriptObject bandObject{TfrxScriptObjectKind::okBand, band.Name};
            bandObject.Band = &band;
            // The values as they stand at binding, before any handler has run.
            bandObject.SavedVisible = band.Visible;
            bandObject.SavedHeight = band.Height;
            add(std::move(bandObject), &band);
            for (TfrxView &view : band.Views) {
                TfrxScriptObject viewObject{view.Type == TfrxViewType::vtMemo
                                                ? TfrxScriptObjectKind::okMemo
                                                : TfrxScriptObjectKind::okView,
                                            view.Name};
                viewObject.View = &view;
                viewObject.SavedView = view;
                add(std::move(viewObject), &view);
            }
        }
    }

    // The program and its names.
    Program = TfrxScript::Parse(Root.Prop(QStringLiteral("ScriptText.Text")));
    const auto declare = [&](QHash<QString, int> &Into, const QString &Name, int Slot, int Line) {
        // Variables, constants and routines share one scope though they sit in two tables. Layout
        // objects are not checked: a global variable of the same name hides the object.
        if (GlobalByName.contains(Key(Name)) || RoutineByName.contains(Key(Name)))
            Fail(Line, QStringLiteral("Report.Script.Redeclared"), {Name});
        Into.insert(Key(Name), Slot);
    };
    // Globals have no result slot and start at 0. Two variables and one constant take slots 0, 1
    // and 2, with FirstGlobalConstant at 2.
    int slot = 0;
    for (const TfrxSxVariable &variable : Program->Globals)
        declare(GlobalByName, variable.Name, slot++, variable.Line);
    FirstGlobalConstant = slot;
    for (const TfrxSxConstant &constant : Program->Constants)
        declare(GlobalByName, constant.Name, slot++, constant.Line);
    for (int i = 0; i < int(Program->Routines.size()); ++i)
        declare(RoutineByName, Program->Routines[size_t(i)]->Name, i,
                Program->Routines[size_t(i)]->Line);

    // Bodies are resolved only after every global name is declared, so a routine may call one that
    // stands further down in the script.
    TResolver global(*this, nullptr);
    for (TfrxSxConstant &constant : Program->Constants)
        global.Expression(*constant.Value);
    for (auto &routine : Program->Routines) {
        TResolver local(*this, routine.get());
        for (TfrxSxConstant &constant : routine->Constants)
            local.Expression(*constant.Value);
        local.Statement(*routine->Body);
    }
    if (Program->Main)
        global.Statement(*Program->Main);

    // The events, matched to their objects by name within their owners.
    const auto bindEvents = [&](const TfrxXMLItem &Item, int Object) {
        for (int p = 0; p < Item.PropCount(); ++p)
            for (const TEventName &event : kEvents) {
                const QString handler = Item.PropValue(p).trimmed();
                // The attribute name must match in case, unlike the handler's name. An event that
                // does not apply to the object is passed over and stays listed in NotDrawn.
                if (Item.PropName(p) != QLatin1String(event.Attribute) || handler.isEmpty() ||
                    Object < 0 || !EventApplies(event.Event, Objects[size_t(Object)]))
                    continue;
                TfrxScriptObject &object = Objects[size_t(Object)];
                // This is the form used to find the entry in NotDrawn; the name shown to the user
                // may differ, as a report without a Name is shown as "Report.".
                const QString label = Item.Prop(QStringLiteral("Name")) + u'.' + Item.PropName(p);
                object.EventNames[int(event.Event)] =
                    Object == RootObject && Item.Prop(QStringLiteral("Name")).isEmpty()
                        ? QStringLiteral("Report.") + Item.PropName(p)
                        : label;
                const int routine = RoutineByName.value(Key(handler), -1);
                // A handler takes at most one parameter, so "(Sender: TObject)" fits and two
                // parameters do not. The remaining events are still bound after a problem.
                if (routine < 0 || Program->Routines[size_t(routine)]->Params.size() > 1) {
                    Problems.push_back(
                        {object.EventNames[int(event.Event)], 0,
                         Hooks::GetVarFormat(QStringLiteral("Report.Script.NoProcedure"),
                                             {handler})});
                } else {
                    object.Handlers[int(event.Event)] = routine;
                    ViewEvents = ViewEvents || object.View;
                }
                // Also done when the procedure was not found, since that case is already in
                // Problems.
                Layout.NotDrawn.Events.removeOne(label);
            }
    };
    bindEvents(Root, RootObject);
    int pageIndex = 0;
    for (int i = 0; i < Root.Count(); ++i) {
        const TfrxXMLItem &pageItem = *Root.Items(i);
        if (pageItem.Name != u"TfrxReportPage")
            continue;
        // Pages are matched by position: the second TfrxReportPage item goes with the second page
        // of the layout. Other items are skipped without moving pageIndex.
        TfrxPage *page =
            pageIndex < int(Layout.Pages.size()) ? &Layout.Pages[size_t(pageIndex++)] : nullptr;
        if (!page)
            break;
        bindEvents(pageItem, ObjectOf.value(page, -1));
        for (int b = 0; b < pageItem.Count(); ++b) {
            const TfrxXMLItem &bandItem = *pageItem.Items(b);
            const QString bandName = bandItem.Prop(QStringLiteral("Name"));
            TfrxBand *band = nullptr;
            // Bands are matched by name within their page, and the first match wins. An item
            // without a name or a matching band is skipped together with its children.
            for (TfrxBand &candidate : page->Bands)
                if (!bandName.isEmpty() && candidate.Name == bandName) {
                    band = &candidate;
                    break;
                }
            if (!band)
                continue;
            bindEvents(bandItem, ObjectOf.value(band, -1));
            for (int v = 0; v < bandItem.Count(); ++v) {
                const TfrxXMLItem &viewItem = *bandItem.Items(v);
                const QString viewName = viewItem.Prop(QStringLiteral("Name"));
                // Searched in this band only, so a view of the same name in another band cannot
                // receive the handler.
                for (TfrxView &view : band->Views)
                    if (!viewName.isEmpty() && view.Name == viewName) {
                        bindEvents(viewItem, ObjectOf.value(&view, -1));
                        break;
                    }
            }
        }
    }
}
