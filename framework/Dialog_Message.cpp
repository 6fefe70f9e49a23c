/*
 * Builds and runs a modal message dialog with an icon, wrapped text, buttons, optional check boxes
 * and an optional text or number field. Each Show method calls Prepare to create the parts,
 * reveals its own field or starts the count-down, and then enters the modal loop. The layout waits
 * for showEvent, when it is settled which parts are hidden. Button clicks, the end of the
 * count-down and an allowed close of the visible window end in done(), which stops the timer.
 * Prepare adds buttons and check boxes without removing earlier ones, so use a new object for each
 * message.
 */
#include "framework/Dialog_Message.h"

#include "core/Key_Functions.h"
#include "core/Sys_Functions.h"
#include "framework/FormStyles.h"
#include "framework/OVSpin.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// MaxMessageWidth and IconSize are used as they are, while MinClientHeight and MaxSpinWidth pass
// through Scaled.
constexpr int MaxMessageWidth = 1024;
constexpr int MinClientHeight = 100;
constexpr int MaxSpinWidth = 265;
constexpr int IconSize = 32;

QElapsedTimer &CountDownClock()
{
    // One clock serves every dialog and starts at the first call; deadlines are milliseconds on
    // this clock, so changes of the system time do not move them.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}

QPixmap IconPixmap(TMessageBoxIcon icon, const QStyle *style)
{
    QStyle::StandardPixmap standard;
    switch (icon) {
    case TMessageBoxIcon::mbiDefault:
        return QApplication::windowIcon().pixmap(IconSize, IconSize);
    case TMessageBoxIcon::mbiWarning:
    case TMessageBoxIcon::mbiError:
        standard = QStyle::SP_MessageBoxWarning;
        break;
    case TMessageBoxIcon::mbiInformation:
        standard = QStyle::SP_MessageBoxInformation;
        break;
    case TMessageBoxIcon::mbiCriticalError:
        standard = QStyle::SP_MessageBoxCritical;
        break;
    case TMessageBoxIcon::mbiQuestion:
        standard = QStyle::SP_MessageBoxQuestion;
        break;
    default:
        // The null pixmap tells SetImage to hide the icon label.
        return QPixmap();
    }
    return style->standardIcon(standard).pixmap(IconSize, IconSize);
}

QWidget *Panel(QWidget *parent, const char *name)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    return panel;
}

} // namespace

// Members are initialized in the order of their declaration, not of this list, so a panel must be
// declared before the children that take it as parent. The dialog's parent is the owner's
// top-level window, while FOwner keeps the widget itself for placing the dialog.
TDialogMessage::TDialogMessage(QWidget *AOwner)
    : QDialog(AOwner ? AOwner->window() : nullptr), FMessageImage(new QLabel(this)),
      FPanelMessage(Panel(this, "Panel_Message")), FLabelMessage(new QLabel(FPanelMessage)),
      FEditString(new QLineEdit(FPanelMessage)),
      FPanelCheckBoxes(Panel(FPanelMessage, "Panel_CheckBoxes")),
      FEditSpin(new TOVSpinEdit(FPanelMessage)), FPanelBottom(new QFrame(this)),
      FPanelButtons(Panel(FPanelBottom, "Panel_Buttons")), FTimer(new QTimer(this)), FOwner(AOwner)
{
    setObjectName(QStringLiteral("DialogMessage"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    FMessageImage->setObjectName(QStringLiteral("MessageImage"));
    FMessageImage->setAlignment(Qt::AlignCenter);
    FLabelMessage->setObjectName(QStringLiteral("Label_Message"));
    FLabelMessage->setWordWrap(true);
    // Markup in a message is shown literally and not interpreted.
    FLabelMessage->setTextFormat(Qt::PlainText);
    FLabelMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FEditString->setObjectName(QStringLiteral("Edit_String"));
    // An explicit hide() keeps the field hidden when the dialog shows its children; only the Show
    // method that needs it calls show(), and the layout skips hidden fields.
    FEditString->hide();
    FPanelCheckBoxes->hide();
    FEditSpin->setObjectName(QStringLiteral("Edit_Spin"));
    FEditSpin->hide();
    FPanelBottom->setObjectName(QStringLiteral("Panel_Bottom"));
    // The flat line along the top of the button row.
    auto *line = new QFrame(FPanelBottom);
    line->setObjectName(QStringLiteral("Line_Bottom"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    FTimer->setObjectName(QStringLiteral("Timer"));
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, &TDialogMessage::CountDown);
    TranslateFormIfPossible(this);
}

TDialogMessage::~TDialogMessage() = default;

int TDialogMessage::Scaled(int Value) const
{
    return ScaleByDPI(this, Value);
}

int TDialogMessage::GetImageWidth() const
{
    // Without an icon the two margins remain, so the text keeps its distance from the left edge.
    const int icon = FMessageImage->isHidden() ? 0 : FMessageImage->pixmap().width();
    return icon + 2 * Scaled(Margin);
}

// --- Building -----------------------------------------------------------------------------

void TDialogMessage::Prepare(const QString &Title, const QString &MsgText,
                             const TMessageBoxButtons &Buttons, TMessageBoxIcon DialogIcon,
                             const TCheckBoxes &ACheckBox)
{
    CreateCheckBoxes(ACheckBox);
    CreateButtons(Buttons);
    setWindowTitle(Title);
    FLabelMessage->setText(MsgText);
    SetImage(DialogIcon);
}

void TDialogMessage::SetImage(TMessageBoxIcon DialogIcon)
{
    const QPixmap pixmap = IconPixmap(DialogIcon, style());
    FMessageImage->setPixmap(pixmap);
    FMessageImage->setVisible(!pixmap.isNull());
}

void TDialogMessage::CreateButtons(const TMessageBoxButtons &Buttons)
{
    TMessageBoxButtons buttons = Buttons;
    // An empty set becomes a single Ok button, so FButtonList.front() below has an element and
    // FDefaultButton is never null afterwards.
    if (buttons.Count() == 0)
        buttons.AddButton(QStringLiteral("Ok"), mrOk); // literal: the lookup may be broken
    int x = 0;
    for (int i = 0; i < buttons.Count(); ++i) {
        const int id = buttons.IDs[i];
        auto *button = new QPushButton(buttons.Captions[i], FPanelButtons);
        button->setObjectName(QStringLiteral("Button") + QString::number(i));
        // With auto-default on, moving the focus to a button would make it the one that Enter
        // presses.
        button->setAutoDefault(false);
        // closeEvent reads this flag to decide whether the window may be closed without a button.
        if (id == mrCancel)
            FHasCancelButton = true;
        // At 100% scaling, a caption 50 pixels wide gives the minimum of 100, and one of 90 gives
        // 120.
        const int width =
            std::max(Scaled(100), ControlTextWidth(button, button->text()) + Scaled(30));
        SetControlMargins(button, QMargins(Scaled(ButtonGap), 0, 0, 0));
        // The gap comes before each button, the first included: with a gap of 10 and widths of 100
        // the buttons start at 10 and 120.
        x += Scaled(ButtonGap);
        button->setGeometry(x, 0, width, Scaled(ButtonRowHeight));
        x += width;
        connect(button, &QPushButton::clicked, this,
                [this, button, id] { ButtonClicked(button, id); });
        FButtonList.append(button);
        // If several buttons carry the default ID, the first one wins; if none does, the first
        // button of the row becomes the default.
        if (id == buttons.DefaultID && !FDefaultButton)
            FDefaultButton = button;
    }
    if (!FDefaultButton)
        FDefaultButton = FButtonList.front();
    FDefaultButton->setDefault(true);
    FPanelButtons->resize(VisibleControlsWidth(FPanelButtons), Scaled(ButtonRowHeight));
}

void TDialogMessage::CreateCheckBoxes(const TCheckBoxes &ACheckBox)
{
    if (ACheckBox.isEmpty())
        return;
    // The caller's check boxes stay where they are; the dialog shows copies and passes their
    // changes back.
    FCheckBoxes = ACheckBox;
    int y = 0;
    int widest = 0;
    for (int i = 0; i < ACheckBox.size(); ++i) {
        QCheckBox *model = ACheckBox[i];
        // Null entries are skipped but still count for the object name, so the names can have
        // gaps.
        if (!model)
            continue;
        auto *copy = new QCheckBox(model->text(), FPanelCheckBoxes);
        copy->setObjectName(QStringLiteral("CheckBox") + QString::number(i));
        copy->setChecked(model->isChecked());
        // A non-zero tag widens the space above the box. With copies 20 high at 100% scaling, the
        // first starts at 3 and the second at 26, or at 33 if its tag is set.
        SetMarginsByDPI(copy, 0, ControlTag(model) != 0 ? 10 : 3, 0, 0);
        y += ControlMargins(copy).top();
        copy->move(0, y);
        copy->resize(copy->sizeHint());
        y += copy->height();
        widest = std::max(widest, ControlTextWidth(copy, copy->text()));
        // The original may be destroyed while the dialog is open, and the guarded pointer then
        // becomes null. A change reaches the original at once, so it stays whichever button ends
        // the dialog.
        QPointer<QCheckBox> target = model;
        connect(copy, &QCheckBox::toggled, this, [target](bool checked) {
            if (target)
                target->setChecked(checked);
        });
    }
    // The extra 30 leaves room for the indicator beside the text.
    FChecksMaxWidth = widest + Scaled(30);
    FPanelCheckBoxes->show();
    FPanelCheckBoxes->resize(FChecksMaxWidth, VisibleControlsHeight(FPanelCheckBoxes));
}

// --- Layout --------------------------------------------------------------------------------

// Stacks the visible content of the message panel at Width; answers its height.
int TDialogMessage::ArrangeMessagePanel(int Width)
{
    int y = 0;
    if (!FLabelMessage->isHidden()) {
        FLabelMessage->setGeometry(0, y, Width, FLabelMessage->height());
        y += FLabelMessage->height();
    }
    const int gap = Scaled(8);
    if (!FEditString->isHidden()) {
        y += gap;
        FEditString->setGeometry(0, y, Width, FEditString->sizeHint().height());
        y += FEditString->height();
    }
    // No gap is added here, because the copies carry their own top margins.
    if (!FPanelCheckBoxes->isHidden()) {
        FPanelCheckBoxes->setGeometry(0, y, Width, FPanelCheckBoxes->height());
        for (QWidget *copy : FPanelCheckBoxes->findChildren<QCheckBox *>())
            copy->resize(Width, copy->height());
        y += FPanelCheckBoxes->height();
    }
    if (!FEditSpin->isHidden()) {
        y += gap;
        FEditSpin->setGeometry(0, y, std::min(Width, Scaled(MaxSpinWidth)),
                               FEditSpin->sizeHint().height());
        y += FEditSpin->height();
    }
    return y;
}

void TDialogMessage::ArrangeControls()
{
    QWidget *reference = FOwner ? FOwner.data() : ApplicationMainForm();
    QRect workArea = WorkAreaOf(reference);
    // Without a usable work area, a screen of 1024 by 768 is assumed.
    if (workArea.isEmpty())
        workArea = QRect(0, 0, MaxMessageWidth, 768);
    const int margin = Scaled(Margin);
    const int bottom = Scaled(BottomRowHeight);
    const int imageWidth = GetImageWidth();

    // The message, word-wrapped within the widest width the screen allows.
    const int maxText = std::min(workArea.width(), MaxMessageWidth) - imageWidth - 3 * margin;
    // The rectangle limits only the width, its height being far beyond any usual message. The
    // measured size is that of the wrapped text, so a short message gives a narrow dialog.
    QSize text(0, 0);
    if (!FLabelMessage->text().isEmpty()) {
        const QFontMetrics metrics(FLabelMessage->font());
        text = metrics
                   .boundingRect(QRect(0, 0, std::max(maxText, 1), 100000), Qt::TextWordWrap,
                                 FLabelMessage->text())
                   .size();
    }
    FLabelMessage->setVisible(!FLabelMessage->text().isEmpty());
    FLabelMessage->resize(text.width(), text.height());

    const int gap = Scaled(ButtonGap);
    // The wider of content and button row decides. With a margin of 10, an icon column of 60, text
    // of 200, a gap of 10 and buttons of 400, the width is max(270, 410) = 410, and the message
    // panel gets 410 - 60 - 10 = 340.
    const int clientWidth = std::max(margin + std::max(text.width(), FChecksMaxWidth) + imageWidth,
                                     gap + FPanelButtons->width());
    const int messageWidth = clientWidth - imageWidth - margin;
    const int content = ArrangeMessagePanel(messageWidth);
    // The inner max keeps the upper bound from falling below the lower one, for which std::clamp
    // is undefined. On a work area 1080 high at 100% scaling, a wanted height of 1300 becomes 1060
    // and one of 80 becomes 100.
    const int clientHeight = std::clamp(2 * margin + content + bottom, Scaled(MinClientHeight),
                                        std::max(Scaled(MinClientHeight), workArea.height() - 20));

    const int contentArea = clientHeight - bottom;
    // The content is centred above the button row: 60 in an area of 200 starts at 70. Content
    // taller than the area starts at 0, so its beginning stays visible.
    FPanelMessage->setGeometry(imageWidth, std::max(0, (contentArea - content) / 2), messageWidth,
                               content);
    FMessageImage->setGeometry(0, 0, imageWidth, contentArea);
    FPanelBottom->setGeometry(0, contentArea, clientWidth, bottom);
    if (auto *line = FPanelBottom->findChild<QFrame *>(QStringLiteral("Line_Bottom")))
        line->setGeometry(0, 0, clientWidth, 2);
    FPanelButtons->move(clientWidth - gap - FPanelButtons->width(),
                        (bottom - FPanelButtons->height()) / 2);
    // The size must be final before the dialog is centred on its owner.
    setFixedSize(clientWidth, clientHeight);

    CenterFormOnOwner(this, FOwner.data());
    // Each showing starts with no button clicked, so closeEvent applies its rules afresh.
    FIsButtonClicked = false;
    // An input field takes the focus before the default button, so the user can type at once.
    if (!FEditString->isHidden())
        FocusControlIfPossible(FEditString);
    else if (!FEditSpin->isHidden())
        FocusControlIfPossible(FEditSpin);
    else
        FocusControlIfPossible(FDefaultButton);
    raise();
    activateWindow();
}

void TDialogMessage::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    ArrangeControls();
    // The deadline was already set by StartCountDown; the timer only refreshes the caption and
    // checks the time once a second.
    if (FCountDown)
        FTimer->start();
}

// --- Showing -----------------------------------------------------------------------------------

int TDialogMessage::ShowMessage(const QString &Title, const QString &MsgText,
                                const TMessageBoxButtons &Buttons, TMessageBoxIcon DialogIcon,
                                const TCheckBoxes &ACheckBox)
{
    Prepare(Title, MsgText, Buttons, DialogIcon, ACheckBox);
    return ShowModalNormalized(this);
}

int TDialogMessage::ShowMessageTimer(const QString &Title, const QString &MsgText,
                                     const TMessageBoxButtons &Buttons, TMessageBoxIcon DialogIcon,
                                     int TimerModalResult, int ReactionTime,
                                     const TCheckBoxes &ACheckBox)
{
    Prepare(Title, MsgText, Buttons, DialogIcon, ACheckBox);
    FTimerModalResult = TimerModalResult;
    // This needs the default button, so it must follow Prepare.
    StartCountDown(ReactionTime);
    return ShowModalNormalized(this);
}

int TDialogMessage::ShowStringInput(const QString &Title, const QString &Question, QString &InText,
                                    const TMessageBoxButtons &Buttons, TMessageBoxIcon DialogIcon,
                                    const TCheckBoxes &ACheckBox)
{
    Prepare(Title, Question, Buttons, DialogIcon, ACheckBox);
    FEditString->setText(InText);
    FEditString->show();
    const int result = ShowModalNormalized(this);
    // The text is handed back whatever button ended the dialog, so the caller must look at the
    // result before using it.
    InText = FEditString->text();
    return result;
}

int TDialogMessage::ShowSpinEditInput(const QString &Title, const QString &Question, double &Value,
                                      double MinValue, double MaxValue, double Increment,
                                      const TMessageBoxButtons &Buttons,
                                      const TCheckBoxes &ACheckBox)
{
    Prepare(Title, Question, Buttons, TMessageBoxIcon::mbiNone, ACheckBox);
    // The range is set before the value, so the value meets the new limits and not those the field
    // had before.
    FEditSpin->SetMinValue(MinValue);
    FEditSpin->SetMaxValue(MaxValue);
    FEditSpin->SetIncrement(Increment);
    FEditSpin->SetValue(Value);
    FEditSpin->show();
    const int result = ShowModalNormalized(this);
    // As with the text input, the number is written back after a cancel too.
    Value = FEditSpin->Value();
    return result;
}

// --- Buttons, keys, count-down, closing
// -----------------------------------------------------------

void TDialogMessage::ButtonClicked(QPushButton *, int ID)
{
    FIsButtonClicked = true;
    // Holding Ctrl while clicking copies the message to the clipboard; the button then acts as
    // usual.
    if (IsCtrlDown())
        QApplication::clipboard()->setText(FLabelMessage->text());
    // A button with mrNone leaves the dialog open.
    if (ID != mrNone)
        done(ID);
}

void TDialogMessage::keyPressEvent(QKeyEvent *Event)
{
    // Plain Escape acts as the last button of the row, so the order of the buttons decides its
    // result. Passed on to QDialog, it would reject the dialog without regard to the buttons.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        if (!FButtonList.isEmpty())
            FButtonList.back()->click();
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TDialogMessage::closeEvent(QCloseEvent *Event)
{
    // A Yes/No question without Cancel refuses to close until a button is clicked, whereas a lone
    // Ok can be closed from the title bar and then answers mrCancel.
    const bool allowed = FIsButtonClicked || FHasCancelButton || FButtonList.size() == 1;
    if (!allowed) {
        Event->ignore();
        return;
    }
    Event->accept();
    if (isVisible())
        done(mrCancel);
}

void TDialogMessage::done(int Result)
{
    FTimer->stop();
    // Set before the base call, so that a close event arriving while the dialog ends is not
    // refused.
    FIsButtonClicked = true;
    QDialog::done(Result);
}

void TDialogMessage::StartCountDown(int ReactionTime)
{
    FCountDown = true;
    // Widening before the multiplication avoids int overflow for long times. With the clock at
    // 5000 ms and 10 seconds given, the deadline is 15000.
    FAutoOperateTime = CountDownClock().elapsed() + qint64(ReactionTime) * 1000;
    // The plain caption is kept because each tick builds the text anew from it; appending to the
    // shown text would pile up the numbers.
    FDefaultButtonCaption = FDefaultButton->text();
    FDefaultButton->setText(FDefaultButtonCaption + QStringLiteral(" - ") +
                            QString::number(ReactionTime));
}

void TDialogMessage::CountDown()
{
    // The remaining time comes from the clock and not from counting ticks, so late ticks do not
    // lengthen the wait.
    const qint64 left = FAutoOperateTime - CountDownClock().elapsed();
    // Rounding is to the nearest second, in the default mode with halves going to the even number:
    // 8997 ms shows 9, 1500 shows 2, and 500 gives 0. The dialog therefore ends at the first tick
    // with half a second or less left.
    const int seconds = static_cast<int>(std::nearbyint(left / 1000.0));
    if (seconds > 0) {
        FDefaultButton->setText(FDefaultButtonCaption + QStringLiteral(" - ") +
                                QString::number(seconds));
        return;
    }
    done(FTimerModalResult);
}
