#pragma once
// Balloon hints for the whole application: once switched on, the component
// catches every tool-tip request and shows the hint in its own shaped window
// (rectangle, ellipse, cut or rounded corners) with an arrow at the pointer,
// flipped to stay on the desktop.
#include "core/Type_Functions.h"
#include "framework/zphint.h"

#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QTimer;
class TZPHint;

// The balloon window; it takes its settings from the hint component at each showing.
class TRegionHint : public QWidget
{
    Q_OBJECT
public:
    explicit TRegionHint(TZPHint *AHint);

    // Shapes, places and shows the balloon for AHint at the pointer Pos.
    void ActivateHint(const QPoint &Pos, const QString &AHint);
    const TBalloonPlacement &Placement() const { return FPlacement; }
    QRect TextRect() const { return FTextRect; }

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    void PaintText(QPainter &Canvas);

    TZPHint *FZPHint;
    TBalloonPlacement FPlacement;
    QRegion FRegion;
    QRect FTextRect;
};

class TZPHint : public QObject
{
    Q_OBJECT
public:
    explicit TZPHint(QObject *AOwner = nullptr);
    ~TZPHint() override;

    bool Active() const { return FActive; }
    // On: every tool tip of the application shows as a balloon. Off: the plain tool tips.
    void SetActive(bool Value);

    TDisplayedHint DisplayedHint() const { return FDisplayedHnt; }
    void SetDisplayedHint(TDisplayedHint Value) { FDisplayedHnt = Value; }
    THintDirection HintDirection() const { return FHntDirection; }
    void SetHintDirection(THintDirection Value) { FHntDirection = Value; }
    const QPixmap &WallPaper() const { return FWallPaper; }
    // An empty picture switches UseWallPaper off.
    void SetWallPaper(const QPixmap &Value);
    bool UseWallPaper() const { return FUseWallPaper; }
    // Stays off while there is no picture.
    void SetUseWallPaper(bool Value) { FUseWallPaper = Value && !FWallPaper.isNull(); }
    TColor HintColor() const { return FHintColor; }
    void SetHintColor(TColor Value) { FHintColor = Value; }
    const QFont &HintFont() const { return FHintFont; }
    void SetHintFont(const QFont &Value) { FHintFont = Value; }
    TColor HintFontColor() const { return FHintFontColor; }
    void SetHintFontColor(TColor Value) { FHintFontColor = Value; }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { FBorderColor = Value; }
    TAlignTXT AlignText() const { return FAlignText; }
    void SetAlignText(TAlignTXT Value) { FAlignText = Value; }
    // Pauses in ms; 0 and negative values are ignored. The pause before a hint shows is the
    // desktop's tool-tip delay; the hide pause ends the balloon.
    int HintPause() const { return FHintPause; }
    void SetHintPause(int Value);
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int Value);
    int HintShortPause() const { return FHintShortPause; }
    void SetHintShortPause(int Value);
    // Stored, not applied to the drawing.
    int Transparency() const { return FTransparency; }
    void SetTransparency(int Value) { FTransparency = qBound(0, Value, 100); }
    int EndTransparency() const { return FEndTransparency; }
    void SetEndTransparency(int Value) { FEndTransparency = qBound(0, Value, 100); }
    TTransparencyStyle TransparencyStyle() const { return FTransparencyStyle; }
    void SetTransparencyStyle(TTransparencyStyle Value) { FTransparencyStyle = Value; }
    // The shape: style, arrow, border, corners.
    TBalloonShape &Shape() { return FShape; }
    const TBalloonShape &Shape() const { return FShape; }

    // May change the text of a hint or refuse it (answering false) before it shows.
    std::function<bool(QString &HintStr, QWidget *Control)> OnShowHint;

    // Shows Text as a balloon at the pointer Pos (global); hides it for an empty text.
    void ShowHint(const QPoint &Pos, const QString &Text);
    void HideHint();
    // The balloon window while a hint is shown, else none.
    TRegionHint *HintWindow() const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    bool FActive = false;
    TDisplayedHint FDisplayedHnt = TDisplayedHint::dhAuto;
    THintDirection FHntDirection = THintDirection::hdAuto;
    QPixmap FWallPaper;
    TColor FHintColor = 0xFFFFFF;
    QFont FHintFont;
    TColor FHintFontColor = clBlack;
    TColor FBorderColor = clBlack;
    TAlignTXT FAlignText = TAlignTXT::atCenter;
    int FHintPause = 500;
    int FHintHidePause = 5000;
    int FHintShortPause = 25;
    int FTransparency = 50;
    int FEndTransparency = 100;
    TTransparencyStyle FTransparencyStyle = TTransparencyStyle::tsConstant;
    TBalloonShape FShape;
    bool FUseWallPaper = false;
    QPointer<TRegionHint> FWindow;
    QPointer<QWidget> FHintControl;
    QTimer *FHideTimer;
};
