/*
 * Paints and drives a pair of press-and-hold buttons. A press runs OnPress, then ClickMe, then
 * starts a timer whose Tick repeats ClickMe until the button is released, hidden or disabled.
 * FPressed and the timer carry that state between the event handlers. The container turns a click
 * of either button into OnUpClick or OnDownClick, with itself as the sender, and moves the focus
 * at the press. Its owner's height sets the size of both buttons.
 */
#include "framework/OVSpinButtons.h"

#include "core/Color_Functions.h"
#include "core/Hooks.h"
#include "core/Key_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

// --- TTimerSpeedButton --------------------------------------------------------------

TTimerSpeedButton::TTimerSpeedButton(QWidget *Parent, bool IsPlus)
    : QWidget(Parent), FIsPlus(IsPlus)
{
    setObjectName(IsPlus ? QStringLiteral("UpButton") : QStringLiteral("DownButton"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

TTimerSpeedButton::~TTimerSpeedButton()
{
    FreeTimer();
}

void TTimerSpeedButton::ClickMe()
{
    if (OnClickMe)
        OnClickMe(this);
}

void TTimerSpeedButton::mousePressEvent(QMouseEvent *Event)
{
    QWidget::mousePressEvent(Event);
    FPressed = true;
    if (OnPress)
        OnPress();
    // The first step comes before the timer starts. If it hides or disables the button, FPressed
    // is already false and the first Tick ends the repeat without another step.
    ClickMe();
    if (!FTimer) {
        FTimer = new QTimer(this);
        // A coarse timer may fire up to 5% early; the repeat delays are promised.
        FTimer->setTimerType(Qt::PreciseTimer);
        connect(FTimer, &QTimer::timeout, this, &TTimerSpeedButton::Tick);
    }
    FTimer->start(FirstRepeatMs);
}

void TTimerSpeedButton::mouseReleaseEvent(QMouseEvent *Event)
{
    QWidget::mouseReleaseEvent(Event);
    FPressed = false;
    FreeTimer();
}

void TTimerSpeedButton::Tick()
{
    // The first tick comes after FirstRepeatMs and switches the timer to the shorter interval, so
    // steps fall at about 0, 300, 400 and 500 ms.
    FTimer->setInterval(RepeatMs);
    // The press ends when the button is released or loses the mouse (hidden, disabled).
    if (!FPressed || !IsLeftButtonDown()) {
        FreeTimer();
        return;
    }
    try {
        // The handler may hide or disable the button, which deletes FTimer, so nothing after this
        // call may use the timer without a check.
        ClickMe();
    } catch (...) {
        // Qt cannot carry an exception through its event loop: the repeat stops and the
        // error goes to the error reporting.
        FreeTimer();
        Hooks::ExceptionThrow(std::current_exception());
    }
}

void TTimerSpeedButton::FreeTimer()
{
    // Deleting null does nothing, so each way of ending a press can call this. The pointer must be
    // reset because mousePressEvent creates a timer only when it is null.
    delete FTimer;
    FTimer = nullptr;
}

void TTimerSpeedButton::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    update();
}

void TTimerSpeedButton::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    update();
}

void TTimerSpeedButton::hideEvent(QHideEvent *Event)
{
    QWidget::hideEvent(Event);
    // A hidden button may not receive the release, so the press is ended here.
    FPressed = false;
    FreeTimer();
}

void TTimerSpeedButton::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange && !isEnabled()) {
        FPressed = false;
        FreeTimer();
    }
}

void TTimerSpeedButton::paintEvent(QPaintEvent *)
{
    TColor color;
    // Hover is read from the cursor position at paint time; the enter and leave handlers only ask
    // for the repaint.
    if (!isEnabled())
        color = ColorUtil().Lighter(ColorToRGB(clBtnShadow), 25);
    else if (rect().contains(mapFromGlobal(QCursor::pos())))
        color = ColorToRGB(clHighlight);
    else
        color = ColorUtil().Darker(ColorToRGB(clBtnShadow), 30);
    const QColor fill = ColorToQColor(color);
    // The sign spans the middle half of the height. At height 20, q is 5: the bar covers x 5 to 14
    // and y 9 to 10, and the plus adds an upright at x 9 to 10 and y 5 to 14.
    const int q = static_cast<int>(std::lround(height() / 4.0));
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(q, 2 * q - 1), QPoint(3 * q, 2 * q + 1)).adjusted(0, 0, -1, -1),
                     fill);
    if (FIsPlus)
        painter.fillRect(
            QRect(QPoint(2 * q - 1, q), QPoint(2 * q + 1, 3 * q)).adjusted(0, 0, -1, -1), fill);
}

// --- TOVSpinButtons -------------------------------------------------------------------------

TOVSpinButtons::TOVSpinButtons(QWidget *Owner)
    : QWidget(Owner), FOwner(Owner), FDownButton(new TTimerSpeedButton(this, false)),
      FUpButton(new TTimerSpeedButton(this, true))
{
    setObjectName(QStringLiteral("Buttons"));
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FUpButton);
    layout->addWidget(FDownButton);
    for (TTimerSpeedButton *button : {FDownButton, FUpButton}) {
        button->OnClickMe = [this](QObject *sender) { ButtonClick(sender); };
        button->OnPress = [this] { FocusOnPress(); };
    }
    SetControlMargins(this, QMargins(0, 0, 0, 2));
}

void TOVSpinButtons::UpdateSize()
{
    const int height = FOwner ? FOwner->height() : this->height();
    // An owner 24 pixels high gives two buttons 16 wide, plus the scaled margin on the right.
    const int b = static_cast<int>(std::lround(height * 2 / 3.0));
    setFixedWidth(ScaleByDPI(this, 2) + 2 * b);
    SetControlMargins(this, QMargins(0, 0, ScaleByDPI(this, 2), 0));
    layout()->setContentsMargins(0, 0, ScaleByDPI(this, 2), 0);
    FUpButton->setFixedWidth(b);
    FDownButton->setFixedWidth(b);
}

void TOVSpinButtons::ButtonClick(QObject *Sender)
{
    // Any sender other than the up button counts as down.
    const TNotifyEvent &event = Sender == FUpButton ? OnUpClick : OnDownClick;
    if (event)
        event(this);
}

void TOVSpinButtons::FocusOnPress()
{
    QWidget *control = FFocusControl;
    // The linked control gets the focus only if Tab could reach it and it is enabled and visible;
    // otherwise the pair itself is tried under its own focus policy.
    if (control && (control->focusPolicy() & Qt::TabFocus) && control->isEnabled() &&
        control->isVisible()) {
        if (!control->hasFocus())
            control->setFocus(Qt::MouseFocusReason);
    } else if ((focusPolicy() & Qt::TabFocus) && !hasFocus()) {
        setFocus(Qt::MouseFocusReason);
    }
}

void TOVSpinButtons::keyPressEvent(QKeyEvent *Event)
{
    // Each key event makes one step through ClickMe, without the focus move or the repeat timer of
    // a mouse press.
    if (Event->key() == Qt::Key_Up)
        FUpButton->ClickMe();
    else if (Event->key() == Qt::Key_Down)
        FDownButton->ClickMe();
    else
        QWidget::keyPressEvent(Event);
}
