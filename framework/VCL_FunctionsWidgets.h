#pragma once
// Shared operations on windows and controls: DPI scaling, text measuring,
// lining up controls, placing windows over their owners, focus and the fix-ups
// run on every window after it is translated.
//
// Controls keep two facts that Qt widgets lack, as dynamic properties so that
// any widget carries them: "Tag" (an integer; -1 on a window whose stay-on-top
// style is set aside while a modal window runs) and "Margins" (the outer
// spacing a control keeps from its neighbours when lined up by these helpers).
#include "core/Type_Functions.h"

#include <QMargins>
#include <QRect>
#include <QString>

#include <functional>
#include <initializer_list>

class QObject;
class QPainter;
class QPixmap;
class QColor;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class QWidget;
class TGridPanel;

// --- Colours ---------------------------------------------------------------------
// A stored colour (system colours resolved from the palette) as Qt draws it, and back.
QColor ColorToQColor(TColor Color);
TColor QColorToColor(const QColor &Color);
// A rounded box (corners of 2) filled with Color and outlined slightly darker.
void DrawColorBox(QPainter &Canvas, int X, int Y, int Width, int Height, TColor Color);
// A new transparent picture with a colour box over its whole area.
QPixmap CreateColorBoxBitmap(int Width, int Height, TColor Color);

// --- Tags and margins -------------------------------------------------------
int ControlTag(const QObject *Control);
void SetControlTag(QObject *Control, int Tag);
QMargins ControlMargins(const QWidget *Control);
void SetControlMargins(QWidget *Control, const QMargins &Margins);
// Whether the control itself is shown (its own visible flag, as set by show/hide).
bool IsControlVisible(const QWidget *Control);

// --- The application's main window -------------------------------------------
// The shell registers its main window; helpers fall back on it when a control
// has no window of its own.
void SetApplicationMainForm(QWidget *Form);
QWidget *ApplicationMainForm();

// --- DPI ------------------------------------------------------------------------
int GetControlPixelsPerInch(const QWidget *Control);
double GetDPIFactor(const QWidget *Control);
int ScaleByDPI(const QWidget *Control, int Value);
int UnscaleByDPI(const QWidget *Control, int Value);
void SetMarginsByDPI(QWidget *Control, int Left, int Top, int Right, int Bottom);
void SetPaddingByDPI(QWidget *Panel, int Left, int Top, int Right, int Bottom);

// --- Measuring text (main thread) -------------------------------------------------
int ControlTextHeight(const QWidget *Control, const QString &Text);
int ControlTextWidth(const QWidget *Control, const QString &Text);
// The widest advance of the digits 0 to 9 in the control's font, at the DPI of
// the control's screen.
int WidestDigitWidth(const QWidget *Control);
// The width a line edit needs to lay out TextWidth pixels of text without
// scrolling or clipping it: the style's frame, the text margins, the inner
// margin the edit keeps on each side of its text and the cursor's column are
// added.
int LineEditWidthForText(const QLineEdit *Edit, int TextWidth);

// --- Layout -----------------------------------------------------------------------
int ControlFullHeight(const QWidget *Control);
int ControlFullWidth(const QWidget *Control);
int VisibleControlsHeight(const QWidget *Parent);
int VisibleControlsWidth(const QWidget *Parent);
void ArrangeControlsVertically(int Start, std::initializer_list<QWidget *> Controls);
void ArrangeControlsHorizontally(int Start, std::initializer_list<QWidget *> Controls);
void PlaceFormBelow(QWidget *Form, const QWidget *Control);
// A progress bar jumps to Value at once.
void SetProgressPosition(QProgressBar *Bar, int Max, int Value);
// The page at Index clamped to the pages; a hidden tab gives way to the last visible one.
void SetActivePageSafe(QTabWidget *PageControl, int Index);

// --- Placing windows -----------------------------------------------------------------
// The work area of the monitor nearest to the control (the primary one without a control).
QRect WorkAreaOf(const QWidget *Control);
// Places Child at Control by Align (TPlaceAlign) inside the work area; true when it fitted.
// Raises Exception for a missing child or an unsupported align.
bool PlaceFormAtControl(QWidget *Control, QWidget *Child, int Align, QWidget *FocusControl);
void CenterFormOnScreen(QWidget *Form);
// Centres Form over Owner (a widget), the visible main window without one, or the work
// area; nothing while the pin button of PinPanel is down.
void CenterFormOnOwner(QWidget *Form, QObject *Owner, QWidget *PinPanel = nullptr);
void EnsureFormOnScreen(QWidget *Form);
void SetFormSizeLimited(QWidget *Form, int Width, int Height, double Fraction, bool SetMinimum);
void BringFormToTop(QWidget *Form);

// The pin button of a pin panel (control state in settings files) answers whether the
// user pinned the window where it is. By default the panel's "Button_PinButton" is asked;
// nullptr means no window is pinned.
using TPinButtonQuery = bool (*)(QWidget *PinPanel);
// Answers the query it replaces.
TPinButtonQuery SetPinButtonQuery(TPinButtonQuery Query);

// --- Windows and focus ----------------------------------------------------------------
QWidget *GetParentFormOf(QWidget *Control, bool TopMost = false);
QWidget *GetTopLevelForm(QWidget *Control);
void SafeSetFocus(QWidget *Control);
void FocusControlIfPossible(QWidget *Control);
void RepaintIfMainThread(QWidget *Control);
bool ChooseControlFont(QWidget *Control, bool ShowEffects);

// --- Walking and fixing whole windows ----------------------------------------------------
// Every widget below Root (Root excluded), children before their parent, later ones first;
// for a page control its pages.
void ForEachWinControl(QWidget *Root, bool Recursive, const std::function<void(QWidget *)> &Proc);
void FixFlickering(QWidget *Control);
void FixDragDrop(QWidget *Form);
void ReRegisterDropTargets(QWidget *Form, QObject *Component);
void FixGridPanelDPI(TGridPanel *Panel);
void RealignGridPanel(TGridPanel *Panel);
void FixDPIScale(QWidget *Form);
void RealignAll(QWidget *Form);
void FixFormControls(QWidget *Form);

// Shows Form inside Owner, in the owner's box layout after AfterControl (or at the end);
// alClient lets it take all the free space. Nothing without an owner; raises Exception for
// an owner that is no widget.
void EmbedForm(QWidget *Form, QObject *Owner, TAlign Align, QWidget *AfterControl = nullptr);

// --- Translation of whole windows ------------------------------------------------------------
// The language layer installs the translation of a window by its component names; every
// window of this library calls TranslateFormIfPossible once its controls exist. Without a
// translator the window keeps the texts it set itself and only gets its fix-ups.
using TFormTranslator = void (*)(QWidget *Form);
void SetFormTranslator(TFormTranslator Translator);
void TranslateFormIfPossible(QWidget *Form);
