#pragma once
// The inside of TfrxScriptRunner, shared by its binding (ReportScriptBind)
// and its running (ReportScriptRun) (internal).
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportScript.h"
#include "platform/report/ReportScriptRun.h"

#include <QMetaType>
#include <QVarLengthArray>

// A set of styles or frame sides: bit i stands for the member of ordinal i.
struct TfrxScriptSet
{
    quint32 Bits = 0;
};

// A page, band, object, Report or Engine, by its place in the object table.
struct TfrxScriptObjectRef
{
    int Index = -1;
};

Q_DECLARE_METATYPE(TfrxScriptSet)
Q_DECLARE_METATYPE(TfrxScriptObjectRef)

enum class TfrxScriptProp
{
    spVisible,
    spText,
    spFontColor,
    spFontStyle,
    spFontSize,
    spColor,
    spHeight,
    spWidth,
    spLeft,
    spTop,
    spFrameTyp,
    spPrintable,
    spName
};

enum class TfrxScriptObjectKind
{
    okReport,
    okEngine,
    okPage,
    okBand,
    okMemo,
    okView
};

// How a call names what it runs (TfrxSxExpr::Slot of an sxBuiltin).
enum TfrxScriptBuiltin
{
    sbShared,
    sbInc,
    sbDec,
    sbIgnored,
    sbReport
};

struct TfrxScriptObject
{
    TfrxScriptObjectKind Kind = TfrxScriptObjectKind::okView;
    QString Name;
    TfrxPage *Page = nullptr;
    TfrxBand *Band = nullptr;
    TfrxView *View = nullptr;
    // The routine of each event (-1: none) and the label the warning gives it.
    int Handlers[int(TfrxScriptEvent::seCount)] = {-1, -1, -1, -1, -1};
    QString EventNames[int(TfrxScriptEvent::seCount)];
    qint64 Stamps[int(TfrxScriptEvent::seCount)] = {-1, -1, -1, -1, -1};

    // What the script made of it in this pass.
    bool Visible = true;
    bool Printable = true;
    bool Changed = false;
    bool HasParts = false;
    std::vector<TfrxTextPart> Parts;

    // As the layout has it.
    TfrxView SavedView;
    bool SavedVisible = true;
    double SavedHeight = 0;
};

struct TfrxScriptProblem
{
    QString Event;
    int Line = 0;
    QString Message;
};

// The frame of a running routine: its slots, and where a "var" parameter
// points instead.
struct TfrxScriptFrame
{
    const TfrxSxRoutine *Routine = nullptr;
    // Most routines have a few slots: they stay on the stack.
    QVarLengthArray<QVariant, 8> Slots;
    QVarLengthArray<QVariant *, 8> Refs;

    QVariant &Slot(int Index) { return Refs[Index] ? *Refs[Index] : Slots[Index]; }
};

class TfrxScriptRunner::TImpl
{
public:
    TImpl(TfrxReport &Report, TfrxLayout &Layout) : Report(Report), Layout(Layout) {}

    // Statements and expressions nested this deep while running fail.
    static constexpr int MaxDepth = 2000;

    TfrxReport &Report;
    TfrxLayout &Layout;
    std::unique_ptr<TfrxSxProgram> Program;
    std::vector<TfrxScriptObject> Objects;
    QHash<const void *, int> ObjectOf;
    QHash<QString, int> ObjectByName;
    QHash<QString, int> GlobalByName;
    QHash<QString, int> RoutineByName;
    // Slots from here on are constants.
    int FirstGlobalConstant = 0;
    int RootObject = -1;

    // The script did not bind: nothing runs.
    bool Broken = false;
    TfrxScriptProblem ScriptProblem;
    bool HasScriptProblem = false;
    std::vector<TfrxScriptProblem> Problems;

    // --- Running
    std::vector<QVariant> Globals;
    QHash<QString, QVariant> Variables;
    IfrxExpressionContext *Context = nullptr;
    TfrxScriptEngineState State;
    std::function<void()> CheckCancel;
    qint64 MaxSteps = 0;
    qint64 Steps = 0;
    int Calls = 0;
    int Depth = 0;
    int Line = 0;
    bool Stopped = false;
    // Some object changed in this pass (most reports never change one), some
    // memo's text was set, some object (not a band or page) has an event.
    bool AnyChanged = false;
    bool AnyParts = false;
    bool ViewEvents = false;
    // The memo whose OnAfterData runs, and the text it shows.
    int AfterDataObject = -1;
    QString *AfterDataText = nullptr;

    // ReportScriptBind
    void Bind(const TfrxXMLItem &Root);
    static bool PropertyApplies(TfrxScriptProp Prop, TfrxScriptObjectKind Kind);
    static bool FindProperty(const QString &Path, TfrxScriptProp &Prop);
    static QString PropertyName(TfrxScriptProp Prop);
    static bool ReadOnly(TfrxScriptProp Prop) { return Prop == TfrxScriptProp::spName; }

    // ReportScriptRun
    void RestoreObjects();
    void RunMain();
    void RunEvent(TfrxScriptObject &Object, TfrxScriptEvent Event);
    QVariant CallRoutine(int Index, QVariantList Args, QVariant **Refs = nullptr);
    QVariant Eval(const TfrxSxExpr &Expr, TfrxScriptFrame *Frame);
    const TFormatSettings &Format() const { return Context->Format(); }
    [[noreturn]] void Raise(const QString &Key, const QVariantList &Args = {}) const;
    void Step();

private:
    enum class TFlow
    {
        fNormal,
        fExit,
        fBreak,
        fContinue
    };
    TFlow Exec(const TfrxSxStmt &Stmt, TfrxScriptFrame *Frame);
    TFlow ExecList(const std::vector<std::unique_ptr<TfrxSxStmt>> &List, TfrxScriptFrame *Frame);
    TFlow ExecFor(const TfrxSxStmt &Stmt, TfrxScriptFrame *Frame);
    TFlow ExecCase(const TfrxSxStmt &Stmt, TfrxScriptFrame *Frame);
    void Assign(const TfrxSxExpr &Target, QVariant Value, TfrxScriptFrame *Frame);
    QVariant *Variable(const TfrxSxExpr &Target, TfrxScriptFrame *Frame);
    QVariant Binary(const TfrxSxExpr &Expr, TfrxScriptFrame *Frame);
    QVariant Unary(const TfrxSxExpr &Expr, TfrxScriptFrame *Frame);
    QVariant Call(const TfrxSxExpr &Expr, TfrxScriptFrame *Frame);
    QVariant Builtin(const TfrxSxExpr &Expr, TfrxScriptFrame *Frame);
    TfrxScriptObject &ObjectOfValue(const QVariant &Value);
    QVariant GetProperty(TfrxScriptObject &Object, TfrxScriptProp Prop);
    void SetProperty(TfrxScriptObject &Object, TfrxScriptProp Prop, const QVariant &Value);
    QVariant EngineValue(int Which) const;
    QVariant Coerce(const QVariant &Value, TfrxSxType Type) const;

public:
    QVariant Initial(TfrxSxType Type) const;

private:
    void InitConstants(const std::vector<TfrxSxConstant> &Constants, int First,
                       TfrxScriptFrame *Frame);
};
