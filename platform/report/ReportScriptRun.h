#pragma once
// Runs the script of a layout during a preparation: binds its names to the
// layout's objects (pages, bands, memos and the other objects by name,
// Report, Engine, colour and style constants, built-in and report functions),
// runs its main block and its event procedures when the engine reaches them,
// and lets the engine see what the script changed.
//
// The script changes the drawing view of the layout (TfrxLayout) in place;
// each pass of a preparation starts from the objects as the layout has them,
// and the layout document is never touched. A script reaches nothing outside
// the report: it has no file, process, network or memory functions. Every
// run is bounded: MaxSteps statements and loop rounds in one preparation,
// calls nested MaxCalls deep, texts of MaxTextLength characters,
// MaxVariables report variables, and the
// engine's Cancel asked every few thousand steps.
//
// An error (syntax or at run time) never stops the preparation: a script
// that does not parse runs nothing, an event that fails runs no more, and
// Problems() names each for the preparation's one warning.
#include "platform/report/Expression.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TfrxReport;
class TfrxXMLItem;
struct TfrxLayout;
struct TfrxView;
struct TfrxSxProgram;

enum class TfrxScriptEvent
{
    seStartReport,
    seStopReport,
    seBeforePrint,
    seAfterPrint,
    seAfterData,
    seCount
};

// The engine values a script reads (Engine.CurY, Engine.PageNo, Engine.TotalPages).
struct TfrxScriptEngineState
{
    const double *CurY = nullptr;
    const int *PageNo = nullptr;
    const int *TotalPages = nullptr;
};

class TfrxScriptRunner
{
public:
    static constexpr int MaxCalls = 100;
    static constexpr qsizetype MaxTextLength = 1 << 20;
    static constexpr qsizetype MaxVariables = 10000;

    // Reads "ScriptText.Text", "ScriptLanguage" and the event attributes of
    // Root, whose drawing view is Layout; the events it runs leave Layout's
    // list of what is not run.
    TfrxScriptRunner(const TfrxXMLItem &Root, TfrxLayout &Layout, TfrxReport &Report);
    ~TfrxScriptRunner();
    TfrxScriptRunner(const TfrxScriptRunner &) = delete;
    TfrxScriptRunner &operator=(const TfrxScriptRunner &) = delete;

    // Statements and loop rounds one preparation may run.
    qint64 MaxSteps = 50000000;

    // Whether the script bound and runs.
    bool Active() const;
    // Nothing to run and nothing to report (no script, or "begin end.").
    bool Empty() const;

    // A pass of the preparation: objects as the layout has them, variables
    // empty; runs the main block and OnStartReport. CheckCancel raises to cancel.
    void StartPass(IfrxExpressionContext &Context, const TfrxScriptEngineState &State,
                   std::function<void()> CheckCancel);
    void StopPass();

    // The event of a page, band or object (by its drawing-view address). A
    // Stamp other than -1 fires the event once for the same stamp (a band
    // drawn again on the next page after it did not fit).
    void Fire(const void *Object, TfrxScriptEvent Event, qint64 Stamp = -1);
    // An object's event (cheaper when no object has one).
    void FireView(const TfrxView *View, TfrxScriptEvent Event, qint64 Stamp = -1);
    // A memo's OnAfterData: Text is the text it shows, which the script may read and change.
    void FireAfterData(const TfrxView *View, QString &Text, qint64 Stamp = -1);

    // What the script made of an object: changed since the pass began
    // (look, size, text), hidden (Visible or Printable false), its text parts
    // after the script set its text (null: the layout's own).
    enum TViewState
    {
        vsChanged = 1,
        vsHidden = 2
    };
    // Index (optional): the object's place among the script's objects, the
    // same for the whole preparation, for the caller's own caches.
    int ViewState(const TfrxView *View, int *Index = nullptr) const;
    const std::vector<TfrxTextPart> *TextParts(const TfrxView *View) const;

    // Memo expressions see the script's global variables, Report.Variables
    // and its functions.
    bool NameValue(const QString &Name, QVariant &Value);
    bool CallFunction(const QString &Name, const QVariantList &Args, QVariant &Result);

    // Parts of the preparation's warning: the script that did not run or the
    // events that failed, each with line and message.
    QStringList Problems() const;

    // The first error of a script bound to a layout (a syntax error, an
    // unknown name, an event naming no procedure); false when there is none.
    static bool Check(const TfrxXMLItem &Root, TfrxReport &Report, int &Line, QString &Message);
    // The event attributes run for an element of that tag ("OnBeforePrint"...).
    static QStringList EventsOf(const QString &Tag);

    class TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
};
