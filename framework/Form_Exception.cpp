/*
 * Shows error reports in their own windows and links them to the error handler in both directions.
 * At program start the handler is given Execute and OpenWindowCount as its hooks. Execute passes a
 * report to the main thread, where Open builds the window, fills it, sizes it and shows it,
 * modally when many are open. The constructor and destructor keep the window list and its atomic
 * count in step. In the other direction, TSmartExceptionDialog passes an exception with its call
 * stack to the handler, which may open a window here.
 */
#include "framework/Form_Exception.h"

#include "core/Hooks.h"
#include "core/Sys_Functions.h"
#include "core/Thread_Functions.h"
#include "framework/ExceptionEureka7.h"
#include "framework/Exception_Functions.h"
#include "framework/FormStyles.h"
#include "framework/Lang.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>

#include <atomic>

namespace {

// The open windows, changed on the main thread only; the count is read anywhere.
QList<TFormSmartException *> &Windows()
{
    static QList<TFormSmartException *> windows;
    return windows;
}
std::atomic<int> gWindowCount{0};

// From this many open windows on (the new one included) a window is modal.
constexpr int kModalFrom = 4;
// UpdateLayout adds this same width to the content's width, so the picture column takes no room
// from the text.
constexpr int kPictureWidth = 60;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 26;
// Windows COLORREF $00B4FAFA: a pale yellow.
const QColor kDebugPanelColor(0xFA, 0xFA, 0xB4);

QLabel *NewPicture(QWidget *parent, const char *name, QStyle::StandardPixmap pixmap)
{
    auto *picture = new QLabel(parent);
    picture->setObjectName(QLatin1String(name));
    picture->setAlignment(Qt::AlignCenter);
    picture->setFixedWidth(ScaleByDPI(parent, kPictureWidth));
    const int size = ScaleByDPI(parent, 32);
    picture->setPixmap(parent->style()->standardIcon(pixmap).pixmap(size, size));
    return picture;
}

QPushButton *NewButton(QWidget *parent, const char *name, const QString &caption, int width,
                       int height)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(ScaleByDPI(parent, width), ScaleByDPI(parent, height));
    return button;
}

} // namespace

// The error handler opens windows through these; registered when the program
// starts, as this file is linked in with the handler's dialog class.
[[maybe_unused]] const bool gErrorWindowRegistered = [] {
    TExceptionUtil::RegisterErrorWindow(
        {&TFormSmartException::OpenWindowCount, &TFormSmartException::Execute});
    // The value carries no meaning; the variable exists so that its initializer runs.
    return true;
}();

void TFormSmartException::Execute(QWidget *AOwner, const QString &ExceptionMessage,
                                  const QString &DetailsData, bool ShowDetails)
{
    // The owner may be destroyed before the main thread gets to the lambda. The guarded pointer
    // then yields null, and the window opens without an owner. The strings are captured as copies
    // because Execute's caller may have dropped its own by then.
    const QPointer<QWidget> owner(AOwner);
    TThreadUtil::RunMain([owner, ExceptionMessage, DetailsData, ShowDetails] {
        Open(owner.data(), ExceptionMessage, DetailsData, ShowDetails);
    });
}

void TFormSmartException::Open(QWidget *AOwner, const QString &ExceptionMessage,
                               const QString &DetailsData, bool ShowDetails)
{
    try {
        auto *form = new TFormSmartException(AOwner);
        form->Fill(ExceptionMessage, DetailsData, ShowDetails);
        form->UpdateLayout();
        // The constructor has already counted this window. With three others open the count is 4,
        // which is not below kModalFrom, so the new one goes modal.
        if (OpenWindowCount() < kModalFrom) {
            form->show();
            BringFormToTop(form);
        } else {
            // Blocks until the window is closed. The dialog has WA_DeleteOnClose, so exec deletes
            // it before returning and form must not be used afterwards.
            ShowModalNormalized(form);
        }
    } catch (...) {
        // A failing error window must not produce another report.
    }
}

int TFormSmartException::OpenWindowCount()
{
    return gWindowCount.load();
}

QList<TFormSmartException *> TFormSmartException::OpenWindows()
{
    // Returns a copy, so a caller can close windows while walking the list without upsetting its
    // own iteration.
    return Windows();
}

TFormSmartException::TFormSmartException(QWidget *AOwner)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FOwner(AOwner)
{
    setObjectName(QStringLiteral("FormSmartException"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Parentless so that it outlives the window that raised it, yet it must
    // not keep the program running once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    CreateLanguage(this, QStringLiteral("Common.Exception"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setMinimumSize(ScaleByDPI(this, 500), ScaleByDPI(this, 150));
    BuildControls();
    // Runs once the controls exist, and before Fill, which appends its sentences to whatever text
    // the debug label has by then.
    TranslateFormIfPossible(this);
    // Registered as the last step: if something above throws, the destructor does not run, and an
    // earlier entry would stay in the list as a dangling pointer.
    Windows() << this;
    gWindowCount.store(static_cast<int>(Windows().size()));
}

TFormSmartException::~TFormSmartException()
{
    Windows().removeOne(this);
    gWindowCount.store(static_cast<int>(Windows().size()));
}

void TFormSmartException::BuildControls()
{
    auto *top = new QWidget(this);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    FImage = NewPicture(this, "Image", QStyle::SP_MessageBoxCritical);
    topLayout->addWidget(FImage);

    FLabelError = new QLabel(top);
    FLabelError->setObjectName(QStringLiteral("Label_Error"));
    FLabelError->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FLabelError->setWordWrap(false);
    FLabelError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const int labelMargin = ScaleByDPI(this, 20);
    FLabelError->setContentsMargins(labelMargin, labelMargin, labelMargin, labelMargin);
    // ContentSize reads these margins back through ControlMargins and adds them to the text size.
    // They must match the contents margins set above, or the window gets the wrong size for its
    // message.
    SetControlMargins(FLabelError, QMargins(labelMargin, labelMargin, labelMargin, labelMargin));
    topLayout->addWidget(FLabelError, 1);

    FMemoDetails = new QPlainTextEdit(top);
    FMemoDetails->setObjectName(QStringLiteral("Memo_Details"));
    FMemoDetails->setReadOnly(true);
    FMemoDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    FMemoDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FMemoDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(QStringLiteral("Courier New"), 8);
    courier.setStyleHint(QFont::Monospace);
    FMemoDetails->setFont(courier);
    FMemoDetails->setBackgroundRole(QPalette::Window);
    const int memoMargin = ScaleByDPI(this, 10);
    SetControlMargins(FMemoDetails, QMargins(memoMargin, memoMargin, memoMargin, memoMargin));
    // The label and the memo share the same place with equal stretch; UpdateLayout shows one and
    // hides the other.
    topLayout->addWidget(FMemoDetails, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only this row stretches, so extra height goes to the message or the details while both
    // panels keep their fixed heights.
    layout->addWidget(top, 1);
    layout->addWidget(BuildDebugPanel());
    layout->addWidget(BuildActionPanel());
}

QWidget *TFormSmartException::BuildDebugPanel()
{
    FPanelDebug = new QWidget(this);
    FPanelDebug->setObjectName(QStringLiteral("Panel_Debug"));
    // Without this a plain child widget does not paint its palette's background, and the panel
    // colour would not show.
    FPanelDebug->setAutoFillBackground(true);
    QPalette palette = FPanelDebug->palette();
    palette.setColor(QPalette::Window, kDebugPanelColor);
    // Fixed to black so that the text stays readable on the pale panel under a dark theme too.
    palette.setColor(QPalette::WindowText, Qt::black);
    FPanelDebug->setPalette(palette);
    FPanelDebug->setFixedHeight(ScaleByDPI(this, 60));
    auto *layout = new QHBoxLayout(FPanelDebug);
    layout->setContentsMargins(0, 0, ScaleByDPI(this, 10), 0);
    layout->addWidget(NewPicture(this, "Image_1", QStyle::SP_MessageBoxInformation));
    FLabelDebug = new QLabel(
        QStringLiteral("Для отображения расширенной информации об ошибке включите отладку в "
                       "настройках приложения."),
        FPanelDebug);
    FLabelDebug->setObjectName(QStringLiteral("Label_Debug"));
    FLabelDebug->setWordWrap(true);
    FLabelDebug->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FLabelDebug->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(FLabelDebug, 1);
    QPushButton *settings =
        NewButton(this, "Button_Settings", QStringLiteral("Настройки"), kButtonWidth, 30);
    connect(settings, &QPushButton::clicked, this, [this] { OpenDebugSettings(); });
    layout->addWidget(settings);
    return FPanelDebug;
}

QWidget *TFormSmartException::BuildActionPanel()
{
    FPanelAction = new QWidget(this);
    FPanelAction->setObjectName(QStringLiteral("Panel_Action"));
    FPanelAction->setFixedHeight(ScaleByDPI(this, 50));
    auto *layout = new QHBoxLayout(FPanelAction);
    SetPaddingByDPI(FPanelAction, 4, 7, 4, 7);

    QPushButton *terminate = NewButton(this, "Button_Terminate", QString(), 32, kButtonHeight);
    terminate->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    terminate->setToolTip(QStringLiteral("Завершить работу приложения"));
    connect(terminate, &QPushButton::clicked, this, [] { TSysUtil::ExitProcess(1); });
    layout->addWidget(terminate);
    layout->addStretch(1);

    QPushButton *details =
        NewButton(this, "Button_Details", QStringLiteral("Детали"), kButtonWidth, kButtonHeight);
    connect(details, &QPushButton::clicked, this, [this] { ToggleDetails(); });
    QPushButton *copy =
        NewButton(this, "Button_Copy", QStringLiteral("Копировать"), kButtonWidth, kButtonHeight);
    connect(copy, &QPushButton::clicked, this, [this] { CopyReport(); });
    QPushButton *ok =
        NewButton(this, "Button_OK", QStringLiteral("ОК"), kButtonWidth, kButtonHeight);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(details);
    layout->addWidget(copy);
    layout->addWidget(ok);
    return FPanelAction;
}

// Meant to run once per window, since the sentences for threads and timers are appended to the
// label's current text. The kind of exception is found by searching the report for a marker,
// ignoring case: a line with "debugthread:" sets FThreadException. Details only takes effect with
// the UpdateLayout call that follows in Open.
void TFormSmartException::Fill(const QString &ExceptionMessage, const QString &DetailsData,
                               bool ShowDetails)
{
    FThreadException = DetailsData.contains(QStringLiteral("DebugThread:"), Qt::CaseInsensitive);
    FTimerException = DetailsData.contains(QStringLiteral("DebugTimer:"), Qt::CaseInsensitive);
    FLabelError->setText(ExceptionMessage);
    // Kept apart from the memo because the text edit turns line breaks into its own form, and
    // reading the report back from it could change them.
    FDetailsData = DetailsData;
    FMemoDetails->setPlainText(DetailsData);
    setWindowTitle(QGuiApplication::applicationDisplayName() + QStringLiteral(" - ") +
                   Hooks::GetVar(QStringLiteral("Error")));
    Details = ShowDetails;
    if (FThreadException)
        FLabelDebug->setText(FLabelDebug->text() + u' ' +
                             Hooks::GetVar(QStringLiteral("Debug_EnableThread")));
    if (FTimerException)
        FLabelDebug->setText(FLabelDebug->text() + u' ' +
                             Hooks::GetVar(QStringLiteral("Debug_EnableTimer")));
}

// The panel is useful only if its button has settings to open and a setting could still add
// information. With the handler active and only edlTimer set, a thread exception shows the panel;
// once edlThread is set too, it stays hidden.
bool TFormSmartException::IsDebugPanelUseful() const
{
    const TExceptionUtil &util = ExceptionUtil();
    if (!util.OnDebugSettings)
        return false;
    const TExceptionDebugLevelSet level = util.DebugLevel();
    return !util.IsActive() ||
           (FThreadException && !level.Contains(TExceptionDebugLevel::edlThread)) ||
           (FTimerException && !level.Contains(TExceptionDebugLevel::edlTimer));
}

// Size wanted by the visible view, without picture and panels. The details view counts lines: 10
// lines of height 13 give (13 + 2) * (10 + 2) = 180 pixels. It is capped at two thirds of the work
// area's width and half its height, and the scroll bars reach the rest. The short view is not
// capped here; UpdateLayout limits it to the work area.
QSize TFormSmartException::ContentSize() const
{
    const QRect work = WorkAreaOf(FOwner ? FOwner.data() : ApplicationMainForm());
    if (Details) {
        const QString text = FMemoDetails->toPlainText();
        const int width = ControlTextWidth(FMemoDetails, text) + 50;
        const int lines = static_cast<int>(text.split(u'\n').size());
        const int height = (ControlTextHeight(FMemoDetails, QStringLiteral("X")) + 2) * (lines + 2);
        return {std::min(width, work.width() * 2 / 3), std::min(height, work.height() / 2)};
    }
    const QString text = FLabelError->text();
    const QMargins m = ControlMargins(FLabelError);
    return {ControlTextWidth(FLabelError, text) + m.left() + m.right(),
            ControlTextHeight(FLabelError, text) + m.top() + m.bottom()};
}

void TFormSmartException::UpdateLayout()
{
    // Visibility is settled first because the height sum below depends on whether this panel is
    // shown.
    FPanelDebug->setVisible(IsDebugPanelUseful());
    FLabelError->setVisible(!Details);
    FMemoDetails->setVisible(Details);
    const QRect work = WorkAreaOf(FOwner ? FOwner.data() : ApplicationMainForm());
    const QSize content = ContentSize();
    const int width = std::min(work.width(), content.width() + ScaleByDPI(this, kPictureWidth));
    // Asks isVisibleTo rather than isVisible: on the first call the dialog itself is not shown
    // yet, so isVisible would be false and the panel's height would be missed.
    const int panels = (FPanelDebug->isVisibleTo(this) ? ControlFullHeight(FPanelDebug) : 0) +
                       ControlFullHeight(FPanelAction);
    const int height = std::min(work.height(), panels + content.height());
    // The minimum size is applied last and wins over the work area. At unscaled DPI, a 300 pixel
    // message plus the 60 pixel picture makes 360, which is raised to 500.
    resize(std::max(width, minimumWidth()), std::max(height, minimumHeight()));
    // Has to follow the resize, since centring depends on the final size. Switching the details
    // view therefore also centres the window again.
    CenterFormOnOwner(this, FOwner.data());
}

void TFormSmartException::CopyReport()
{
    // Copies the full report even while the short view is showing.
    QApplication::clipboard()->setText(FDetailsData);
    close();
}

void TFormSmartException::ToggleDetails()
{
    Details = !Details;
    UpdateLayout();
}

void TFormSmartException::OpenDebugSettings()
{
    close();
    if (!ExceptionUtil().OnDebugSettings)
        return;
    // The lambda captures nothing, so it does not depend on this window, which is being closed. It
    // tests the handler again in case it was cleared since the check above.
    TThreadUtil::Run(
        [] {
            if (const auto &event = ExceptionUtil().OnDebugSettings)
                event(nullptr);
        },
        true);
}

// The call stack is stored for the calling thread's next report and used once, so it must be set
// right before Show and on the same thread. In the other order this report would lack it and a
// later one would carry it.
void TSmartExceptionDialog::Show(std::exception_ptr Error, const TCrashRecordPtr &Record)
{
    TExceptionUtil &util = ExceptionUtil();
    util.SetCallStack(TException7::GetCallStack(Record));
    util.Show(nullptr, Error, true);
}
