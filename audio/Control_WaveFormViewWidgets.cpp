/*
 * Turns mouse, wheel and key input, file reading and preview playback into changes of one FModel,
 * then asks for a repaint. Requests go to DelayedRepaint(), which only starts a timer;
 * RepaintTick() calls update() and keeps the timer running while the player is busy. A read goes
 * from LoadFromFile() through ReadFile() to OnReadFinished(), with FIsReadingFile and
 * FReadGeneration deciding whether a result still counts. Move, press, wheel and key handlers call
 * PrepareModel() with the current size before they use the model's geometry.
 */
#include "audio/Control_WaveFormViewWidgets.h"

#include "audio/Class_InfoData.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/ThreadTimer.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "framework/zphintWidgets.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using enum TWaveMarkType;

namespace {

// A 25 ms period allows at most 40 repaint requests a second (1000 / 25); loading refreshes the
// curve at half that rate.
constexpr int RepaintIntervalMs = 25;
constexpr int LoadIntervalMs = 50;
constexpr int HintHideMs = 500;
constexpr int HintOffset = 25;

} // namespace

// The order matters: Clear() at the end uses the analyzer and stops FLoadTimer, so both must exist
// by then.
TWaveFormView::TWaveFormView(QWidget *Parent, TUniPlayerEnvironment PlayerEnvironment)
    : QWidget(Parent), FUniPlayer(std::make_unique<TUniPlayer>(std::move(PlayerEnvironment))),
      FAnalyzer(std::make_unique<TAudioAnalyzer>())
{
    // Qt no longer erases the background before painting, so the paint code has to cover every
    // pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends moves only while a button is held, and marks could not be
    // selected by hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    FRepaintTimer = std::make_unique<TThreadTimer>(
        QStringLiteral("TWaveFormView.FRepaintTimer"), true, RepaintIntervalMs,
        [this](QObject *) { RepaintTick(); }, true);
    FLoadTimer = std::make_unique<TThreadTimer>(
        QStringLiteral("TWaveFormView.FLoadTimer"), true, LoadIntervalMs,
        [this](QObject *) { LoadTick(); }, true);
    FHint = new TZPHint(this);
    FHint->SetHintHidePause(HintHideMs);
    // The hooks capture a bare this; the destructor detaches them before anything else is torn
    // down.
    FModel.OnRepaint = [this](bool Force) { DelayedRepaint(Force); };
    FModel.OnUpdateEditors = [this] { UpdateEditors(); };
    FModel.OnFadeChange = [this](const TWaveMarkTypes &Types) { DoOnFadeChange(Types); };
    // The finish comes through the main thread's queue: the view may be gone.
    const QPointer<TWaveFormView> Self(this);
    // A finish that arrives after Clear(), or after ReadFile() has completed the read itself,
    // finds FIsReadingFile false and is dropped.
    FAnalyzer->SetOnFinshed([Self] {
        if (Self && Self->FIsReadingFile)
            Self->OnReadFinished(Self);
    });
    Clear();
    DelayedRepaint(false);
}

TWaveFormView::~TWaveFormView()
{
    // The model's hooks lead back here: nothing may call them any more.
    FModel.OnRepaint = nullptr;
    FModel.OnUpdateEditors = nullptr;
    FModel.OnFadeChange = nullptr;
    // Has to run while the timers exist, because Clear() inside it stops FLoadTimer.
    ResetData();
    // Editors may outlive the view, so their back pointers are emptied. Writing the field directly
    // leaves FEditors unchanged during the walk.
    for (TWaveFormEdit *Editor : FEditors)
        Editor->FWaveForm = nullptr;
    FEditors.clear();
    FRepaintTimer.reset();
    FLoadTimer.reset();
}

// --- properties ---------------------------------------------------------------------------

void TWaveFormView::SetAccuracy(TTimeAccuracy Value)
{
    FModel.Accuracy = Value;
    DelayedRepaint(false);
}

void TWaveFormView::SetFontSizeMark(int Value)
{
    FFontSizeMark = Value;
    DelayedRepaint(false);
}

// The rate of the loaded samples wins. Without one, the result is the rate last asked for or
// reported by the analyzer, and 20 before any read.
qint32 TWaveFormView::SamplesPerSec() const
{
    const qint32 Rate = FModel.Samples().SamplesPerSecond;
    return Rate > 0 ? Rate : FSamplesPerSec;
}

void TWaveFormView::SetViewOptions(const TWaveFormOptions &Value)
{
    FModel.ViewOptions = Value;
    // ViewOptions is assigned as a plain member, so the marks need this explicit update
    // afterwards.
    FModel.UpdateMarks();
    DelayedRepaint(false);
}

TAudioSamples TWaveFormView::AudioSamples() const
{
    return FAnalyzer->Samples();
}

void TWaveFormView::SetAudioSamples(const TAudioSamples &Value)
{
    // The model receives what the analyzer hands back, not Value itself, so both show the same
    // samples.
    FAnalyzer->SetSamples(Value);
    FModel.SetSamples(FAnalyzer->Samples());
    DelayedRepaint(false);
}

void TWaveFormView::SetCursorMs(TDurationMs Value)
{
    FModel.CursorMs = Value;
    DelayedRepaint(false);
}

void TWaveFormView::SetFixedPixelsPerInch(int Value)
{
    // Negative input becomes 0, which means that the screen's resolution is used.
    FFixedPixelsPerInch = std::max(0, Value);
    DelayedRepaint(false);
}

// --- loading -------------------------------------------------------------------------------

void TWaveFormView::Clear()
{
    // Dropping the flag makes a pending read harmless: its finish is ignored, and a ReadFile()
    // still waiting returns without calling OnReadFinished().
    FIsReadingFile = false;
    FLoadTimer->Stop();
    FFileName.clear();
    FAnalyzer->Clear();
    FModel.Clear();
    DelayedRepaint(false);
}

void TWaveFormView::ResetData()
{
    CloseMedia();
    // The running read is told to stop before Clear() empties the analyzer it fills.
    FAnalyzer->Abort();
    Clear();
    ResetZoom();
}

// Asks the disk on each call, so a file removed after loading makes Play() and ReadFile() return
// without doing anything. URLs and directories do not count as files.
bool TWaveFormView::IsValidFile() const
{
    return !FFileName.isEmpty() && !TFileUtil::IsURL(FFileName) && QFileInfo(FFileName).isFile();
}

// An empty name keeps the current one. A call during a running read is ignored; for a missing file
// the new name is kept, the old samples stay and only FLastError tells of the failure.
void TWaveFormView::LoadFromFile(const QString &AFileName, qint32 ASamplesPerSecond)
{
    if (FIsReadingFile)
        return;
    if (!AFileName.isEmpty())
        FFileName = AFileName;
    if (!IsValidFile()) {
        FLastError = Hooks::GetVar(QStringLiteral("Error.FileNotFound"));
        return;
    }
    FAnalyzer->Clear();
    FModel.SetSamples({});
    // ReadFile() returns only when the read is over, so the duration must be set first for the
    // model to know it meanwhile.
    ReadFileDuration();
    ReadFile(ASamplesPerSecond, false);
}

void TWaveFormView::ReadFileDuration()
{
    // Seconds become milliseconds: 2.5 s gives 2500. A result of zero or less leaves the model's
    // duration as it was.
    const auto Duration = TDurationMs(GetFileDurationSec(FFileName, true) * 1000);
    if (Duration > 0)
        SetFileDurationMs(Duration);
}

// Waits for the read while events keep running. Force lets a new read start over one that is still
// marked as running.
void TWaveFormView::ReadFile(qint32 ASamplesPerSecond, bool Force)
{
    if ((FIsReadingFile && !Force) || !IsValidFile())
        return;
    FIsReadingFile = true;
    FLastError.clear();
    if (FPaintOnLoad)
        FLoadTimer->Start();
    FSamplesPerSec = ASamplesPerSecond;
    FAnalyzer->SetPrefereBass(FUniPlayer->DirectShowTypes().isEmpty());
    FAnalyzer->SetSamplesPerSecond(ASamplesPerSecond);
    // Identifies this read. If read 1 is waiting and a forced read raises the counter to 2, read 1
    // finds 2 != 1 on return and leaves the result to the newer one.
    const quint64 Generation = ++FReadGeneration;
    const QPointer<TWaveFormView> Self(this);
    // Events are served while the file is read: the window may be closed, or
    // another read started, before the wait returns.
    // The name is the read's own: the view's may be gone when the wait ends.
    const QString Name = FFileName;
    FAnalyzer->LoadFromFileAsyncWait(Name);
    // Self must be tested first: FReadGeneration belongs to the view, which may be destroyed by
    // now.
    if (!Self || FReadGeneration != Generation)
        return;
    // A failed or aborted read sends no finish of its own.
    if (FIsReadingFile)
        OnReadFinished(this);
}

// Completes a read once: both callers, the analyzer's finish and the end of ReadFile(), test
// FIsReadingFile first, and it is cleared here.
void TWaveFormView::OnReadFinished(QObject *Sender)
{
    Q_UNUSED(Sender);
    FLoadTimer->Stop();
    FIsReadingFile = false;
    FLastError = FAnalyzer->LastError();
    FModel.SetSamples(FAnalyzer->Samples());
    FSamplesPerSec = FAnalyzer->SamplesPerSecond();
    DelayedRepaint(false);
    // Called last, with the flag already cleared, so that the handler may start another load;
    // LoadFromFile() would refuse it otherwise.
    if (OnAfterReadFile)
        OnAfterReadFile(this);
}

// Shows the part read so far. ReadFile() starts this timer only when FPaintOnLoad is set.
void TWaveFormView::LoadTick()
{
    if (!FIsReadingFile)
        return;
    const TAudioSamples Samples = FAnalyzer->Samples();
    // Nothing has been read yet, so the model keeps what it has.
    if (Samples.IsEmpty())
        return;
    FModel.SetSamples(Samples);
    DelayedRepaint(false);
}

// --- repainting --------------------------------------------------------------------------------

void TWaveFormView::DelayedRepaint(bool Force)
{
    if (!FRepaintTimer)
        return;
    // Nothing is painted here. Force restarts a running timer; otherwise it is just started, and
    // several requests can share one tick.
    if (Force && FRepaintTimer->Enabled())
        FRepaintTimer->Restart();
    else
        FRepaintTimer->Start();
}

void TWaveFormView::RepaintTick()
{
    update();
    // When the player is stopped, one tick is enough and the timer ends itself. While playing or
    // paused it goes on, so the picture is refreshed without further requests.
    if (FUniPlayer->Status() == TPlayStatus::psStop)
        FRepaintTimer->Stop();
}

// --- the fade and the editors
// ---------------------------------------------------------------------

void TWaveFormView::DoOnFadeChange(const TWaveMarkTypes &AMarkTypes)
{
    if (OnFadeChanged)
        OnFadeChanged(this, AMarkTypes);
    // With no media loaded the fade is not lost: Play() hands the current one to the player after
    // loading.
    if (IsValidPlayer())
        FUniPlayer->SetSimpleFade(FModel.SimpleFade());
}

void TWaveFormView::UpdateEditors()
{
    // An editor's reaction may attach or detach editors: walk a copy.
    const std::vector<TWaveFormEdit *> Editors = FEditors;
    for (TWaveFormEdit *Editor : Editors)
        Editor->ReadFromView();
}

void TWaveFormView::UpdateFromEditors()
{
    const std::vector<TWaveFormEdit *> Editors = FEditors;
    for (TWaveFormEdit *Editor : Editors)
        Editor->WriteToView();
}

void TWaveFormView::AddEditor(TWaveFormEdit *Editor)
{
    // An editor added twice is kept once, so each pass over the list reads or writes it a single
    // time.
    if (std::find(FEditors.begin(), FEditors.end(), Editor) == FEditors.end())
        FEditors.push_back(Editor);
}

void TWaveFormView::RemoveEditor(TWaveFormEdit *Editor)
{
    FEditors.erase(std::remove(FEditors.begin(), FEditors.end(), Editor), FEditors.end());
}

void TWaveFormView::SetFromCursor(TWaveMarkType AMarkType)
{
    // IsPlaying() looks at PlayPositionMs, so the position has to be refreshed before it is asked.
    UpdatePlayPosition();
    FModel.SetFromCursor(AMarkType, IsPlaying());
}

void TWaveFormView::TrimFade(bool ApplyToFade)
{
    // The search for trim marks runs on the same analyzer that holds the displayed samples. They
    // are kept here and put back into analyzer and model before the marks are applied.
    const TAudioSamples Kept = AudioSamples();
    if (Kept.SamplesPerSecond > 0)
        FAnalyzer->SetSamplesPerSecond(Kept.SamplesPerSecond);
    TDurationMs TrimStart = FModel.ExtraMarks.GetValue(wmTrimStart);
    TDurationMs TrimEnd = FModel.ExtraMarks.GetValue(wmTrimEnd);
    const TSimpleFade &Fade = FModel.SimpleFade();
    FAnalyzer->FindTrimMarks(FFileName, TrimStart, TrimEnd, Fade.GetValueSec(wmAutoVolume),
                             Fade.GetValue(wmAutoLength));
    SetAudioSamples(Kept);
    FModel.ApplyTrimMarks(TrimStart, TrimEnd, ApplyToFade);
}

// --- playback
// ---------------------------------------------------------------------------------------

bool TWaveFormView::IsValidPlayer() const
{
    return !FDisablePlayer && FUniPlayer->IsLoaded();
}

// A paused player counts as playing, and so does any stored position of 0 or more; -1 stands for
// no position.
bool TWaveFormView::IsPlaying() const
{
    return FModel.PlayPositionMs >= 0 || FUniPlayer->Status() != TPlayStatus::psStop;
}

void TWaveFormView::Play(TDurationMs Position)
{
    if (FDisablePlayer || !IsValidFile())
        return;
    // Media of another file is closed first, so the loading step below opens the current one.
    if (FUniPlayer->IsLoaded() && FUniPlayer->MediaName() != FFileName)
        FUniPlayer->CloseMedia();
    if (!FUniPlayer->IsLoaded())
        FUniPlayer->LoadMedia(FFileName);
    // The fade is set before the start, so playback begins with the marks as they are now.
    if (IsValidPlayer())
        FUniPlayer->SetSimpleFade(FModel.SimpleFade());
    FUniPlayer->Play(Position);
    DelayedRepaint(true);
}

void TWaveFormView::Pause()
{
    if (!IsValidPlayer())
        return;
    if (FUniPlayer->Status() == TPlayStatus::psPause)
        FUniPlayer->UnPause();
    else
        FUniPlayer->Pause();
    DelayedRepaint(false);
}

void TWaveFormView::Stop()
{
    if (!IsValidPlayer())
        return;
    FUniPlayer->Stop();
    DelayedRepaint(false);
}

void TWaveFormView::CloseMedia()
{
    FUniPlayer->CloseMedia();
}

void TWaveFormView::UpdatePlayPosition()
{
    if (!IsValidPlayer())
        return;
    // Paused media still reports its position; only a stopped player gives -1. Without a valid
    // player the old value stays.
    FModel.PlayPositionMs =
        FUniPlayer->Status() != TPlayStatus::psStop ? FUniPlayer->PositionMs() : TDurationMs(-1);
}

// --- mouse and keys
// ----------------------------------------------------------------------------------

bool TWaveFormView::MouseInArea(const QPoint &Pos) const
{
    return FModel.WaveRect().ContainsPoint(Pos.x(), Pos.y());
}

void TWaveFormView::SelectMark(TWaveMark *Mark)
{
    // Moves over the same mark end here, so the hint is not shown again for each of them.
    if (Mark == FModel.SelectedMark())
        return;
    FModel.SetSelectedMark(Mark);
    if (!Mark) {
        unsetCursor();
        FHint->HideHint();
        return;
    }
    setCursor(Qt::PointingHandCursor);
    // The hint is placed above the mark: a mark at y = 100 gives y = 75 before the change to
    // screen coordinates.
    const QPoint At = mapToGlobal(QPoint(Mark->Point.x(), Mark->Point.y() - HintOffset));
    FHint->ShowHint(At, TWaveMarkTypeHelper::ToCaption(Mark->MarkType));
}

void TWaveFormView::mouseMoveEvent(QMouseEvent *Event)
{
    PrepareModel(width(), height());
    const QPoint Pos = Event->position().toPoint();
    FMouse = Pos;
    FMouseInside = true;
    if (Event->buttons() == Qt::NoButton) {
        // A selected mark takes precedence over the progress bar. The selection tested is the one
        // left by the previous move, as SelectMark() runs below.
        FOverProgressBar = !FModel.SelectedMark() &&
                           FModel.ViewOptions.Contains(TWaveFormOption::wfoProgressBar) &&
                           FModel.ProgressRect().ContainsPoint(Pos.x(), Pos.y());
        if (FModel.ViewOptions.Contains(TWaveFormOption::wfoEditable))
            SelectMark(FModel.MarkAt(Pos.x(), Pos.y()));
    } else if (Event->buttons() == Qt::LeftButton && Event->modifiers() == Qt::NoModifier) {
        // A mark is dragged first, then the curve, then the progress bar. For the curve, a press
        // at x = 300 moved to 250 with 2 pixels per ms starts the view (300 - 250) / 2 = 25 ms
        // later; the test for 0 guards that division.
        if (FModel.SelectedMark())
            FModel.DragSelectedMark(Pos.x(), Pos.y());
        else if (FMoving && FModel.PixelsPerZoomMs() != 0)
            FModel.SetStartMs(FMovingStartMS +
                              TDurationMs((FMovingX - Pos.x()) / FModel.PixelsPerZoomMs()));
        else if (FMovingProgressBar)
            FModel.CenterOnProgressX(Pos.x());
    }
    DelayedRepaint(false);
}

void TWaveFormView::mousePressEvent(QMouseEvent *Event)
{
    PrepareModel(width(), height());
    const QPoint Pos = Event->position().toPoint();
    if (Event->button() == Qt::RightButton) {
        FModel.CursorMs = -1;
        if (FModel.ViewOptions.Contains(TWaveFormOption::wfoStopOnRightClick))
            Stop();
    }
    FMoveDelta = 0;
    if (FOverProgressBar) {
        FMovingProgressBar = true;
        FModel.CenterOnProgressX(Pos.x());
    } else {
        FMoving = true;
        FMovingX = Pos.x();
        // The start at the press is kept, so each move is computed from this anchor and rounding
        // does not add up.
        FMovingStartMS = FModel.StartMs();
    }
    DelayedRepaint(false);
}

void TWaveFormView::mouseReleaseEvent(QMouseEvent *Event)
{
    const QPoint Pos = Event->position().toPoint();
    // Only the net horizontal distance counts: pressed at 100 and released at 103 gives 3, and
    // DoClick() then does no more than take the focus.
    if (FMoving)
        FMoveDelta = std::abs(Pos.x() - FMovingX);
    FMoving = false;
    FMovingProgressBar = false;
    if (Event->button() == Qt::LeftButton && rect().contains(Pos))
        DoClick(Pos);
    DelayedRepaint(false);
}

void TWaveFormView::DoClick(const QPoint &Pos)
{
    setFocus(Qt::MouseFocusReason);
    if (FMoveDelta != 0)
        return;
    if (!FModel.SelectedMark()) {
        const bool Mark = MouseInArea(Pos) && FModel.ViewOptions.Contains(TWaveFormOption::wfoMark);
        // A click outside the wave area, or without wfoMark, removes the cursor by setting -1.
        FModel.CursorMs = Mark ? FModel.XToTime(Pos.x()) : -1;
    }
    if (FSingleClickPositionChange)
        SetPlayPositionFromMouse(Pos);
}

void TWaveFormView::mouseDoubleClickEvent(QMouseEvent *Event)
{
    const QPoint Pos = Event->position().toPoint();
    if (Event->button() != Qt::LeftButton)
        return;
    // With FSingleClickPositionChange the click before has already moved the position, so it is
    // not repeated here.
    if (!IsPlaying())
        Play(FModel.XToTime(Pos.x()));
    else if (!FSingleClickPositionChange)
        SetPlayPositionFromMouse(Pos);
}

// The model and OnChangePlayPosition get the new time in any case; the conditions after them
// restrict only the player. A player that is not in psPlay, even a paused one, is started at that
// time.
void TWaveFormView::SetPlayPositionFromMouse(const QPoint &Pos)
{
    const TDurationMs Time = FModel.XToTime(Pos.x());
    FModel.PlayPositionMs = Time;
    if (OnChangePlayPosition)
        OnChangePlayPosition(this);
    if (!IsValidPlayer() || FModel.SelectedMark() || !MouseInArea(Pos) || !FAllowPositionChange)
        return;
    if (FUniPlayer->Status() == TPlayStatus::psPlay)
        FUniPlayer->SetPositionMs(Time);
    else
        Play(Time);
}

void TWaveFormView::wheelEvent(QWheelEvent *Event)
{
    PrepareModel(width(), height());
    const int X = int(Event->position().x());
    if (Event->angleDelta().y() >= 2)
        ZoomIn(X);
    else
        ZoomOut(X);
    Event->accept();
}

void TWaveFormView::keyPressEvent(QKeyEvent *Event)
{
    PrepareModel(width(), height());
    const bool Keypad = Event->modifiers() & Qt::KeypadModifier;
    // Other flags, such as the keypad one, are masked out so that they do not count as a held
    // modifier.
    const Qt::KeyboardModifiers Held =
        Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (Event->key()) {
    case Qt::Key_Space:
        // With a modifier Space toggles the pause. Alone it stops an active player, or else starts
        // at the cursor, at the mouse if it is over the wave, or at 0.
        if (Held != Qt::NoModifier)
            Pause();
        else if (FUniPlayer->Status() != TPlayStatus::psStop)
            Stop();
        else if (FModel.CursorMs >= 0)
            Play(FModel.CursorMs);
        else
            Play(FMouseInside && MouseInArea(FMouse) ? FModel.XToTime(FMouse.x()) : 0);
        break;
    case Qt::Key_PageUp:
        FModel.PageUp();
        break;
    case Qt::Key_PageDown:
        FModel.PageDown();
        break;
    case Qt::Key_Home:
        FModel.Home();
        break;
    case Qt::Key_End:
        FModel.End();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (!Keypad) {
            QWidget::keyPressEvent(Event);
            return;
        }
        FModel.Zoom(Event->key() == Qt::Key_Plus, -1, 0, 2);
        break;
    default:
        // The base class leaves the event unaccepted, so a parent can still handle the key.
        QWidget::keyPressEvent(Event);
        return;
    }
    Event->accept();
}

void TWaveFormView::leaveEvent(QEvent *Event)
{
    // Also restores the mouse pointer and hides the hint.
    SelectMark(nullptr);
    FMouseInside = false;
    FOverProgressBar = false;
    DelayedRepaint(false);
    QWidget::leaveEvent(Event);
}

void TWaveFormView::focusInEvent(QFocusEvent *Event)
{
    DelayedRepaint(false);
    QWidget::focusInEvent(Event);
}

void TWaveFormView::focusOutEvent(QFocusEvent *Event)
{
    DelayedRepaint(false);
    QWidget::focusOutEvent(Event);
}

void TWaveFormView::resizeEvent(QResizeEvent *Event)
{
    // Release and double-click handlers turn x into time without preparing the model, so they rely
    // on the geometry set here or by an earlier event.
    PrepareModel(width(), height());
    QWidget::resizeEvent(Event);
}
