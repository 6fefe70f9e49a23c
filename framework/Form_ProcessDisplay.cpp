/*
 * Shows the progress of a piece of work in a window, with the shared state kept in FParams and
 * widget changes handed over through TThreadUtil::Synchronize. ProcessStart clears an old cancel,
 * then ShowStarted picks the visible parts, sizes and centres the window and starts the timer.
 * Timer ticks run UpdateDisplay, which copies a snapshot of FParams into the title, label and bar.
 * The Cancel button and an attempt to close both lead to ProcessCancel, and closeEvent lets the
 * window go once the state is cancelled or finished. ProcessStop stops the timer before it hides
 * the window.
 */
#include "framework/Form_ProcessDisplay.h"

#include "core/Hooks.h"
#include "core/Sys_Functions.h"
#include "framework/BusyIndicator.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int ClientWidth = 400;
constexpr int ImageWidth = 70;
constexpr int MinClientHeight = 70;
constexpr int StatusExtraHeight = 40; // not scaled
constexpr int ButtonPanelHeight = 34;

// The two sets differ in the system menu and the close button. ShowStarted picks one by
// CanCancel(), so a run that cannot be cancelled offers no close button.
const Qt::WindowFlags WithClose = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
const Qt::WindowFlags WithoutButtons = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

} // namespace

TFormProcessDisplay::TFormProcessDisplay(QWidget *AOwner, const QString &ATitle,
                                         bool AHideProgressBar, bool AShowCancel,
                                         const TNotifyEvent &ACancelCallBack)
    : QDialog(AOwner ? AOwner->window() : nullptr), FImage(new TBusyIndicator(this)),
      FStatusLabel(new QLabel), FProgress(new QProgressBar), FPanelButtons(new QFrame(this)),
      FButtonLine(new QFrame(FPanelButtons)), FButtonCancel(new QPushButton(FPanelButtons)),
      FTimer(new QTimer(this)), FCancelCallBack(ACancelCallBack), FOwner(AOwner),
      FHideProgressBar(AHideProgressBar), FShowCancel(AShowCancel), FTitle(ATitle)
{
    setObjectName(QStringLiteral("FormProcessDisplay"));
    setWindowFlags(WithClose);
    setModal(false);
    FImage->setObjectName(QStringLiteral("Image"));
    FImage->setFixedWidth(ScaleByDPI(this, ImageWidth));
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("Panel_Right"));
    FStatusLabel->setObjectName(QStringLiteral("Status_Label"));
    // The label and the bar are created without a parent; from here the panel owns them, and the
    // dialog owns the panel.
    FStatusLabel->setParent(right);
    FStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FStatusLabel->setTextFormat(Qt::PlainText);
    FProgress->setObjectName(QStringLiteral("Progress"));
    FProgress->setParent(right);
    FProgress->setFixedHeight(ScaleByDPI(this, 20));
    FProgress->setTextVisible(false);
    SetMarginsByDPI(FProgress, 5, 0, 5, 5);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(FStatusLabel, 1);
    auto *barRow = new QHBoxLayout;
    // The row takes its margins from the bar, and AdjustWindowSize adds the same margins to the
    // height. Both must read them from one place, or the bar would not fit.
    barRow->setContentsMargins(ControlMargins(FProgress));
    barRow->addWidget(FProgress);
    rightLayout->addLayout(barRow);

    FPanelButtons->setObjectName(QStringLiteral("Panel_Buttons"));
    FPanelButtons->setFixedHeight(ScaleByDPI(this, ButtonPanelHeight));
    FButtonLine->setFrameShape(QFrame::HLine);
    FButtonLine->setFrameShadow(QFrame::Sunken);
    FButtonCancel->setObjectName(QStringLiteral("Button_Cancel"));
    FButtonCancel->setFixedSize(ScaleByDPI(this, 100), ScaleByDPI(this, 24));
    // Push buttons in a QDialog are auto-default, so without this Enter could press Cancel by
    // accident.
    FButtonCancel->setAutoDefault(false);
    connect(FButtonCancel, &QPushButton::clicked, this, [this] { ProcessCancel(); });
    auto *buttonsLayout = new QVBoxLayout(FPanelButtons);
    buttonsLayout->setContentsMargins(0, 0, ScaleByDPI(this, 5), ScaleByDPI(this, 5));
    buttonsLayout->addWidget(FButtonLine);
    buttonsLayout->addWidget(FButtonCancel, 0, Qt::AlignRight | Qt::AlignBottom);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(FImage);
    top->addWidget(right, 1);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addLayout(top, 1);
    root->addWidget(FPanelButtons);

    // Exceptions of the redraw are dropped: a redraw that failed is followed by the next one.
    FTimer->setObjectName(QStringLiteral("TFormProcessDisplay.UpdateProcessDisplay"));
    FTimer->setInterval(UpdateIntervalMs);
    connect(FTimer, &QTimer::timeout, this, [this] {
        try {
            UpdateDisplay();
        } catch (...) {
        }
    });

    FStatusLabel->clear();
    RetranslateTexts();
    FParams.Clear();
    FImage->Start();
    // Sets the starting width. AdjustWindowSize measures from it and only ever widens the window.
    resize(ClientWidth, height());
    TranslateFormIfPossible(this);
}

TFormProcessDisplay::~TFormProcessDisplay()
{
    FImage->Stop();
    FTimer->stop();
}

// The title needs no refresh here: UpdateDisplay asks GetTitle() at each redraw, so the default
// title follows a language change by itself.
void TFormProcessDisplay::RetranslateTexts()
{
    FButtonCancel->setText(Hooks::GetVar(QStringLiteral("Cancel")));
}

void TFormProcessDisplay::changeEvent(QEvent *Event)
{
    QDialog::changeEvent(Event);
    if (Event->type() == QEvent::LanguageChange)
        RetranslateTexts();
}

QString TFormProcessDisplay::GetTitle() const
{
    return FTitle.isEmpty() ? Hooks::GetVar(QStringLiteral("OperationInProgress")) : FTitle;
}

// Stores the title without touching the window; the next UpdateDisplay sees the difference and
// shows it. An empty title brings back the default text.
void TFormProcessDisplay::ProcessTitle(const QString &ATitle)
{
    FTitle = ATitle;
}

bool TFormProcessDisplay::IsUpdating() const
{
    return FTimer->isActive();
}

// --- Runs -------------------------------------------------------------------------------

void TFormProcessDisplay::ProcessStart()
{
    // A cancel left from an earlier run must not carry over: with IsCanceled() still true,
    // closeEvent would hide the window without calling ProcessCancel.
    FParams.ResetCancel();
    TProcessDisplayBase::ProcessStart();
    TThreadUtil::Synchronize([this] {
        FButtonCancel->setEnabled(true);
        ShowStarted();
    });
}

void TFormProcessDisplay::ShowStarted()
{
    FProgress->setVisible(!FHideProgressBar);
    // The separator line stands in for the bar: it is shown above the button when the bar is
    // hidden.
    FButtonLine->setVisible(FHideProgressBar);
    FPanelButtons->setVisible(CanCancel());
    const Qt::WindowFlags flags = CanCancel() ? WithClose : WithoutButtons;
    // Changing the flags hides a visible window in Qt, and hideEvent then stops the timer. So this
    // is done only on a real change, and before the timer starts and show() is called.
    if (windowFlags() != flags)
        setWindowFlags(flags);
    // The size must be final before centring, which depends on it.
    AdjustWindowSize();
    FTimer->start();
    CenterFormOnOwner(this, FOwner.data());
    show();
}

void TFormProcessDisplay::ProcessStop()
{
    // The timer goes first, so no tick redraws the window while the base class ends the run. The
    // hiding comes last.
    TThreadUtil::Synchronize([this] { FTimer->stop(); });
    TProcessDisplayBase::ProcessStop();
    TThreadUtil::Synchronize([this] { hide(); });
}

void TFormProcessDisplay::ProcessUpdate()
{
    TThreadUtil::Synchronize([this] { UpdateDisplay(); });
}

void TFormProcessDisplay::ResetCancel()
{
    // Undoes a cancel so that the work can go on. The bar, set to 0 by CancelRequested, gets its
    // position back with the next redraw.
    FParams.ResetCancel();
    TThreadUtil::Synchronize([this] { FButtonCancel->setEnabled(true); });
}

void TFormProcessDisplay::CancelRequested()
{
    // The work sees the flag and ends itself; the window only shows that a cancel is on.
    TThreadUtil::Synchronize([this] {
        FButtonCancel->setEnabled(false);
        FProgress->setValue(0);
    });
    // Called after the button is disabled, so a callback that calls ResetCancel leaves the button
    // enabled.
    if (FCancelCallBack)
        FCancelCallBack(this);
}

// --- Drawing ------------------------------------------------------------------------------

void TFormProcessDisplay::UpdateDisplay()
{
    // One copy serves the whole redraw, so the name, maximum and position come from the same
    // reading.
    const TProcessDisplayParams params = FParams.Params();
    const QString title = GetTitle();
    if (windowTitle() != title)
        setWindowTitle(title);
    // The size is worked out again only when the status text changes, not at each tick.
    if (FStatusLabel->text() != params.Name) {
        FStatusLabel->setText(params.Name);
        AdjustWindowSize();
    }
    // The maximum must be set before the position, since QProgressBar ignores a value above its
    // maximum. With a bar of 0 to 100, position 150 of 200 would otherwise be lost.
    if (FProgress->maximum() != params.Max)
        FProgress->setMaximum(params.Max);
    if (FProgress->value() != params.Pos)
        SetProgressPosition(FProgress, params.Max, params.Pos);
    // A tag of -1 keeps the window from being raised above the others.
    if (isVisible() && !isActiveWindow() && ControlTag(this) != -1)
        BringFormToTop(this);
    TSysUtil::ProcessMessages(1);
}

void TFormProcessDisplay::AdjustWindowSize()
{
    const QString text = FStatusLabel->text();
    // At 96 DPI a text 16 high gives 16 + 40 = 56, and a bar of 20 with margins of 5 makes it 81,
    // above the minimum of 70. The button panel adds 34, so the result is 115. Without the bar, 56
    // is raised to 70.
    int content = ControlTextHeight(FStatusLabel, text) + StatusExtraHeight;
    if (!FHideProgressBar)
        content += FProgress->height() + ControlMargins(FProgress).top() +
                   ControlMargins(FProgress).bottom();
    int clientHeight = std::max(ScaleByDPI(this, MinClientHeight), content);
    if (CanCancel())
        clientHeight += FPanelButtons->height();

    const QRect work = WorkAreaOf(this);
    const int widest = static_cast<int>(work.width() * 0.9);
    // The text, the picture and some space set the width, but no more than nine tenths of the work
    // area and no less than ClientWidth. On a work area of 1920 the limit is 1728.
    const int wanted = std::max(ClientWidth, std::min(widest, ControlTextWidth(FStatusLabel, text) +
                                                                  ControlFullWidth(FImage) +
                                                                  ScaleByDPI(this, 40)));
    int clientWidth = width();
    if (wanted > clientWidth) {
        // Moving left by half the growth keeps the centre in place: from 400 to 710 the window
        // moves 155 to the left. A shorter text later does not narrow it, so the window does not
        // jump about.
        move(x() - (wanted - clientWidth) / 2, y());
        clientWidth = wanted;
    }
    setFixedSize(clientWidth, clientHeight);
}

// --- Closing ------------------------------------------------------------------------------

void TFormProcessDisplay::closeEvent(QCloseEvent *Event)
{
    // Closing a run that can be cancelled counts as a cancel. The flag is then read again, so the
    // window hides at once if the cancel was taken. A run that cannot be cancelled keeps its
    // window until it is finished.
    if (CanCancel() && !FParams.IsCanceled())
        ProcessCancel();
    if (FParams.IsCanceled() || FParams.IsFinished()) {
        Event->accept();
        hide();
    } else {
        Event->ignore();
    }
}

// The reject of QDialog would hide the window directly and pass by the checks in closeEvent.
void TFormProcessDisplay::reject()
{
    // Escape closes like the title-bar button.
    close();
}

void TFormProcessDisplay::hideEvent(QHideEvent *Event)
{
    QDialog::hideEvent(Event);
    // However the window came to be hidden, redraws end here; ShowStarted starts them again.
    FTimer->stop();
}
