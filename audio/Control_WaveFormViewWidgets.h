/*
 * Declares two widgets that know each other through plain pointers: a view lists its editors in
 * FEditors, and an editor holds its view in FWaveForm. The view owns the model, the player, the
 * analyzer and the timers, and passes much of its interface straight on to the model. Changes in
 * the model come back through its hooks as repaint requests, UpdateEditors() or OnFadeChanged.
 * Values reach the editors through ReadFromView() and return through WriteToView(); when a view is
 * destroyed, it empties the pointers of the editors still attached.
 */
#pragma once
// The wave-form view: the level curve of one audio file with the fade and cue
// marks of a media item over it, zooming, scrolling, dragging marks and
// playing through the view's own preview player; and the one-line value
// editors that show and edit single mark values of a view.
#include "audio/Audio_Analysis.h"
#include "audio/Audio_UniPlayer.h"
#include "audio/Control_WaveFormView.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QPainter;
class TOVSpinEdit;
// Only declared here although the view holds it in unique_ptr members, so the view's destructor
// must be defined where the full type is known.
class TThreadTimer;
class TZPHint;
class TWaveFormEdit;

using TOVWaveFormNotify = std::function<void(QObject *Sender, const TWaveMarkTypes &MarkTypes)>;

// Times, zoom, marks and selection live in FModel; the widget itself adds the file, the reading
// state, the player and the mouse state. Like any QWidget it belongs to the GUI thread.
class TWaveFormView : public QWidget
{
public:
    // The environment is taken by value and moved into the view's own player.
    explicit TWaveFormView(QWidget *Parent = nullptr, TUniPlayerEnvironment PlayerEnvironment =
                                                          TUniPlayerEnvironment::System());
    ~TWaveFormView() override;

    // --- colours (the owner may change them) -----------------------------------
    TColor ColorBg = clBtnFace;
    // These are plain fields: assigning one requests no repaint, so call DelayedRepaint(false)
    // after a change.
    TColor ColorFrameBg = clWindow;
    TColor ColorFrame = clBtnShadow;
    TColor ColorLightFrame = 0xBBBBBB;
    TColor ColorFont = clBlack;
    TColor ColorLeft = 0xFF2000;
    TColor ColorRight = 0x0020FF;
    TColor ColorMark = clTeal;
    TColor ColorCursor = 0x888888;
    TColor ColorPlayPosition = clGreen;
    TColor ColorSelected = clHighlight;
    TColor ColorIntro = clGreen;
    TColor ColorFade = clNavy;
    TColor ColorMix = 0xFF2000;
    TColor ColorStopFade = clMaroon;
    TColor ColorStopMix = 0x0020FF;
    TColor ColorTrim = 0x0040E1;

    // --- properties -----------------------------------------------------------------
    TWaveFormModel &Model() { return FModel; }
    const TWaveFormModel &Model() const { return FModel; }
    TTimeAccuracy Accuracy() const { return FModel.Accuracy; }
    void SetAccuracy(TTimeAccuracy Value);
    bool DisablePlayer() const { return FDisablePlayer; }
    // While set, IsValidPlayer() is false, so Play(), Pause() and Stop() return at once and fades
    // are not passed to the player. CloseMedia() still works.
    void SetDisablePlayer(bool Value) { FDisablePlayer = Value; }
    TDurationMs FileDurationMs() const { return FModel.FileDurationMs(); }
    void SetFileDurationMs(TDurationMs Value) { FModel.SetFileDurationMs(Value); }
    int FontSizeMark() const { return FFontSizeMark; }
    void SetFontSizeMark(int Value);
    bool PaintOnLoad() const { return FPaintOnLoad; }
    // Looked at only when a read starts; a change during a read counts from the next one.
    void SetPaintOnLoad(bool Value) { FPaintOnLoad = Value; }
    qint32 SamplesPerSec() const;
    bool SingleClickPositionChange() const { return FSingleClickPositionChange; }
    // When true, a click sets the play position. When false, a click leaves it alone and a double
    // click sets it, provided something is playing.
    void SetSingleClickPositionChange(bool Value) { FSingleClickPositionChange = Value; }
    TDurationMs StartMS() const { return FModel.StartMs(); }
    void SetStartMS(TDurationMs Value) { FModel.SetStartMs(Value); }
    TWaveFormOptions ViewOptions() const { return FModel.ViewOptions; }
    void SetViewOptions(const TWaveFormOptions &Value);
    double ZoomX() const { return FModel.ZoomX(); }
    bool AllowPositionChange() const { return FAllowPositionChange; }
    // When false, a click still updates the model's position and calls OnChangePlayPosition, but
    // the player is neither moved nor started by it.
    void SetAllowPositionChange(bool Value) { FAllowPositionChange = Value; }
    TAudioSamples AudioSamples() const;
    void SetAudioSamples(const TAudioSamples &Value);
    QString FileName() const { return FFileName; }
    // Stores the name without reading anything: the old samples stay until ReloadFromFile() or
    // ReadFile() is called, while Play() already uses the new file.
    void SetFileName(const QString &Value) { FFileName = Value; }
    // Null when no mark is selected. The pointer comes from the model and is not the caller's to
    // delete.
    TWaveMark *SelectedMark() const { return FModel.SelectedMark(); }
    const TSimpleFade &SimpleFade() const { return FModel.SimpleFade(); }
    void SetSimpleFade(const TSimpleFade &Value) { FModel.SetSimpleFade(Value); }
    TExtraMarks &ExtraMarks() { return FModel.ExtraMarks; }
    // The reference lasts as long as the view, which owns the player.
    TUniPlayer &UniPlayer() { return *FUniPlayer; }
    TAudioAnalyzer &Analyzer() { return *FAnalyzer; }
    TDurationMs CursorMs() const { return FModel.CursorMs; }
    void SetCursorMs(TDurationMs Value);
    TDurationMs PlayPositionMs() const { return FModel.PlayPositionMs; }
    bool IsReadingFile() const { return FIsReadingFile; }
    QString LastError() const { return FLastError; }
    // Pixel sizes follow the screen unless a resolution is fixed here (0:
    // the screen's again); pictures for other screens are made this way.
    void SetFixedPixelsPerInch(int Value);
    const std::vector<TWaveFormEdit *> &Editors() const { return FEditors; }

    // Called after failed reads too, so look at LastError() in the handler. A read dropped by
    // Clear() does not call it.
    TNotifyEvent OnAfterReadFile;
    // Called when the mouse has set a new position; PlayPositionMs() already holds it, but the
    // player has not been moved yet.
    TNotifyEvent OnChangePlayPosition;
    // Called before the player gets the new fade, with the kinds of marks that changed.
    TOVWaveFormNotify OnFadeChanged;

    // --- operations -----------------------------------------------------------------
    void Clear();
    // Goes further than Clear(): it also closes the player's media, aborts a running read and
    // resets the zoom.
    void ResetData();
    void ResetZoom() { FModel.ResetZoom(); }
    // Returns only after the read has ended, with events served meanwhile. The view may have been
    // destroyed by then, so a caller should hold it by QPointer if it goes on using it.
    void LoadFromFile(const QString &AFileName, qint32 ASamplesPerSecond);
    void ReloadFromFile(qint32 ASamplesPerSecond) { LoadFromFile(FFileName, ASamplesPerSecond); }
    void ReadFile(qint32 ASamplesPerSecond, bool Force);
    void ReadFileDuration();
    void OnReadFinished(QObject *Sender);
    void CloseMedia();
    // Player failures (no sound device, a file it cannot open) reach the
    // caller; the view stays as it was.
    void Play(TDurationMs Position);
    void Pause();
    void Stop();
    bool IsPlaying() const;
    bool IsValidFile() const;
    bool IsValidPlayer() const;
    void SetAbsFade(const TSimpleFade &AAbsFade) { FModel.SetAbsFade(AAbsFade); }
    bool SetExtraMark(TWaveMarkType MarkType, TDurationMs Position)
    {
        return FModel.SetExtraMark(MarkType, Position);
    }
    void SetFromCursor(TWaveMarkType AMarkType);
    void TrimFade(bool ApplyToFade);
    // The model calls this through its OnUpdateEditors hook; UpdateFromEditors() is the opposite
    // direction.
    void UpdateEditors();
    void UpdateFromEditors();
    void UpdateSimpleFade(const TWaveMarkTypes &AMarkTypes) { FModel.UpdateSimpleFade(AMarkTypes); }
    void DoOnFadeChange(const TWaveMarkTypes &AMarkTypes);
    void Zoom(bool ZoomIn, int XPos, TDurationMs TimeMs, int Multiplier)
    {
        FModel.Zoom(ZoomIn, XPos, TimeMs, Multiplier);
    }
    void ZoomIn(int X) { FModel.ZoomIn(X); }
    void ZoomOut(int X) { FModel.ZoomOut(X); }
    // Safe to call often: it only starts the repaint timer, or restarts a running one if Force is
    // set.
    void DelayedRepaint(bool Force);

    // The whole picture at the control's size, as the control shows it.
    QImage Picture();
    // Draws the picture into an image of any size (the buffer, a benchmark).
    void Render(QImage &Image);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    // AddEditor() and RemoveEditor() are private, so outside the view only an editor can register
    // or remove itself.
    friend class TWaveFormEdit;
    class TPainter;

    // Members are destroyed in reverse order, so the model outlives the player, the analyzer and
    // the timers declared below it.
    TWaveFormModel FModel;
    std::unique_ptr<TUniPlayer> FUniPlayer;
    std::unique_ptr<TAudioAnalyzer> FAnalyzer;
    std::unique_ptr<TThreadTimer> FRepaintTimer;
    std::unique_ptr<TThreadTimer> FLoadTimer;
    TZPHint *FHint = nullptr;
    // Not owned, and without duplicates. Walk a copy when calling into editors, as the list may
    // change meanwhile.
    std::vector<TWaveFormEdit *> FEditors;
    QImage FBuffer;

    QString FFileName;
    QString FLastError;
    bool FDisablePlayer = false;
    bool FPaintOnLoad = false;
    bool FSingleClickPositionChange = false;
    bool FAllowPositionChange = true;
    // True from the start of ReadFile() until OnReadFinished() or Clear(). It blocks a second load
    // and marks late finishes as outdated.
    bool FIsReadingFile = false;
    // Raised by each read that starts; a read whose number no longer matches after its wait leaves
    // the result alone.
    quint64 FReadGeneration = 0;
    int FFontSizeMark = 8;
    int FFixedPixelsPerInch = 0;
    // The default of 20 samples a second means one level for every 50 ms (1000 / 20).
    qint32 FSamplesPerSec = 20;

    // The mouse: where it is (when inside), and the two drags.
    bool FMouseInside = false;
    QPoint FMouse;
    // Set by a press outside the progress bar. FMovingX and FMovingStartMS are then the fixed
    // anchor from which the drag is computed.
    bool FMoving = false;
    int FMovingX = 0;
    TDurationMs FMovingStartMS = 0;
    // Zero after a press and after a release at the same x; any other value keeps DoClick() from
    // treating the release as a click.
    int FMoveDelta = 0;
    bool FMovingProgressBar = false;
    // Updated only by moves without a button, so it stays fixed during a drag and the next press
    // can choose between the two drags.
    bool FOverProgressBar = false;

    void RepaintTick();
    void LoadTick();
    void AddEditor(TWaveFormEdit *Editor);
    void RemoveEditor(TWaveFormEdit *Editor);
    void UpdatePlayPosition();
    // Takes the size in pixels; call it before asking the model for rectangles, marks or times at
    // a point.
    void PrepareModel(int Width, int Height);
    void SelectMark(TWaveMark *Mark);
    void DoClick(const QPoint &Pos);
    void SetPlayPositionFromMouse(const QPoint &Pos);
    bool MouseInArea(const QPoint &Pos) const;
};

// A button of a value editor: its font keeps its size when the window is
// scaled to another resolution.
class TWaveBitBtn : public QPushButton
{
public:
    explicit TWaveBitBtn(QWidget *Parent = nullptr);
};

// Bound to one view and one kind of mark. Either side may be destroyed first, so FWaveForm can
// become null during the editor's life.
class TWaveFormEdit : public QWidget
{
public:
    explicit TWaveFormEdit(QWidget *Parent = nullptr);
    ~TWaveFormEdit() override;

    QString Caption() const;
    void SetCaption(const QString &Value);
    int DecimalDigits() const;
    void SetDecimalDigits(int Value);
    double DefaultValue() const { return FDefaultValue; }
    // Only stores the value; the number shown in the edit does not change.
    void SetDefaultValue(double Value) { FDefaultValue = Value; }
    double Increment() const;
    void SetIncrement(double Value);
    TWaveMarkType MarkType() const { return FMarkType; }
    void SetMarkType(TWaveMarkType Value);
    double MaxValue() const;
    void SetMaxValue(double Value);
    double MinValue() const;
    void SetMinValue(double Value);
    bool ShowClearButton() const;
    void SetShowClearButton(bool Value);
    bool ShowSetButton() const;
    void SetShowSetButton(bool Value);
    double Value() const;
    void SetValue(double Value);
    // Null while unbound, and again after the view has been destroyed.
    TWaveFormView *WaveForm() const { return FWaveForm; }
    void SetWaveForm(TWaveFormView *Value);
    TNotifyEvent OnChange;

    TOVSpinEdit *Edit() const { return FEdit; }
    TWaveBitBtn *ButtonClear() const { return FButtonClear; }
    TWaveBitBtn *ButtonSet() const { return FButtonSet; }
    QLabel *Label() const { return FLabel; }

    void AlignChildren();
    void SetAccuracy(TTimeAccuracy Accuracy);
    void OnButtonClearClick();
    void OnButtonSetFromCursorClick();
    void OnEditChange();
    // Shows the view's value of the kind (on binding and when the view asks).
    void ReadFromView();
    // Puts the shown value into the view.
    void WriteToView();

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    // The view's destructor writes FWaveForm directly to detach its editors.
    friend class TWaveFormView;

    // The child widget pointers have no initialisers, so the constructor must set them before
    // anything uses them.
    TWaveBitBtn *FButtonClear;
    TWaveBitBtn *FButtonSet;
    double FDefaultValue = 0;
    TOVSpinEdit *FEdit;
    bool FIsChanging = false;
    QLabel *FLabel;
    // No kind of mark is chosen until SetMarkType() is called.
    TWaveMarkType FMarkType = TWaveMarkType::wmNone;
    TWaveFormView *FWaveForm = nullptr;

    void UpdateColors();
    // Runs Work with the edit's change event detached.
    void Quietly(const std::function<void()> &Work);
};
