#pragma once
// A pair of plus and minus buttons that repeat while held: one step at the press,
// the next after 300 ms, then one every 100 ms until release. They report to the
// control they belong to (a spin edit, a time picker) and give it the focus.
#include "core/Thread_Functions.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QTimer;

// The self-painted repeating button.
class TTimerSpeedButton : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FirstRepeatMs = 300;
    static constexpr int RepeatMs = 100;

    TTimerSpeedButton(QWidget *Parent, bool IsPlus);
    ~TTimerSpeedButton() override;

    bool IsPlus() const { return FIsPlus; }
    // Fires OnClickMe.
    void ClickMe();
    // The repeat timer exists only while the button is held.
    const QTimer *RepeatTimer() const { return FTimer; }

    TNotifyEvent OnClickMe;
    // Runs on every press before the first step (the focus handler of the owner).
    std::function<void()> OnPress;

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    void Tick();
    void FreeTimer();

    bool FIsPlus;
    bool FPressed = false;
    QTimer *FTimer = nullptr;
};

class TOVSpinButtons : public QWidget
{
    Q_OBJECT
public:
    // Owner is the control the buttons sit in; its height drives their size.
    explicit TOVSpinButtons(QWidget *Owner);

    QWidget *FocusControl() const { return FFocusControl; }
    void SetFocusControl(QWidget *Control) { FFocusControl = Control; }

    TTimerSpeedButton *UpButton() const { return FUpButton; }
    TTimerSpeedButton *DownButton() const { return FDownButton; }

    // Sizes the buttons from the owner's height.
    void UpdateSize();

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void ButtonClick(QObject *Sender);
    void FocusOnPress();

    QWidget *FOwner;
    QPointer<QWidget> FFocusControl;
    TTimerSpeedButton *FDownButton;
    TTimerSpeedButton *FUpButton;
};
