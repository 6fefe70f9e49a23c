/*
 * Turns four check boxes into the state of the exception reporter and back, and gives access to
 * its log. SettingsLoad fills the boxes from the stored settings and from what the reporter
 * already does, SettingsSave stores them, and SettingsApply passes them on to the reporter. A key
 * press caught by the event filter goes to RaiseTestError, which applies the boxes first and then
 * raises an error on the main thread, the page's timer or a worker, depending on the box. The two
 * log buttons ask the reporter for the file name at each click.
 */
#include "app/Frame_DebugWidgets.h"

#include "app/Class_Settings.h"
#include "app/Form_Settings.h"
#include "core/Exe_Functions.h"
#include "core/Hooks.h"
#include "core/ThreadTimer.h"
#include "core/Thread_Functions.h"
#include "framework/Exception_Functions.h"
#include "framework/MessageBox_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QCheckBox *NewCheck(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Check = new QCheckBox(QString::fromLatin1(Caption), Parent);
    Check->setObjectName(QLatin1String(Name));
    return Check;
}

QPushButton *NewButton(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Button = new QPushButton(QString::fromLatin1(Caption), Parent);
    Button->setObjectName(QLatin1String(Name));
    // In a dialog an auto-default button answers Enter; with this off, Enter does not open or mail
    // the log by accident.
    Button->setAutoDefault(false);
    return Button;
}

// The prefix brings its own trailing space: "Timer " gives "Timer Test Error Message", and an
// empty prefix gives the bare message.
Exception TestError(const char *Prefix)
{
    return Exception(QString::fromLatin1(Prefix) + QString::fromLatin1(TestErrorMessage));
}

} // namespace

TFrameDebug::TFrameDebug(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("FrameDebug"));
    auto *Layout = new QVBoxLayout(this);
    Check_Debug = NewCheck(this, "Check_Debug", "Debugging on");
    Check_Debug_Timers = NewCheck(this, "Check_Debug_Timers", "Name the timers in reports");
    Check_Debug_Threads = NewCheck(this, "Check_Debug_Threads", "Name the threads in reports");
    Check_Debug_Load = NewCheck(this, "Check_Debug_Load", "Keep these settings at the next start");
    Layout->addWidget(Check_Debug);
    for (QCheckBox *Box : {Check_Debug_Timers, Check_Debug_Threads}) {
        Box->setContentsMargins(ScaleByDPI(this, 20), 0, 0, 0);
        Layout->addWidget(Box);
    }
    Layout->addWidget(Check_Debug_Load);
    Layout->addSpacing(ScaleByDPI(this, 8));
    Button_ShowLog = NewButton(this, "Button_ShowLog", "Show the error log");
    Button_SendLogFile = NewButton(this, "Button_SendLogFile", "Send the error log by e-mail");
    auto *Buttons = new QHBoxLayout;
    Buttons->addWidget(Button_ShowLog);
    Buttons->addWidget(Button_SendLogFile);
    Buttons->addStretch(1);
    Layout->addLayout(Buttons);
    Layout->addStretch(1);
    // toggled also fires when code changes the tick, so loading settings updates the dependent
    // boxes as a click does.
    connect(Check_Debug, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(Button_ShowLog, &QPushButton::clicked, this, [this] { ShowLog(); });
    connect(Button_SendLogFile, &QPushButton::clicked, this, [this] { SendLogFile(); });
    // Check_Debug_Load is left out because RaiseTestError has no error for it.
    for (QCheckBox *Box : {Check_Debug, Check_Debug_Timers, Check_Debug_Threads})
        Box->installEventFilter(this);
    // Created switched off; RaiseTestError switches it on. The tick switches it off again before
    // throwing, since nothing after the throw would run and the error would repeat at each
    // interval.
    FErrTimer = std::make_unique<TThreadTimer>(
        QStringLiteral("FErrTimer"), false, ErrTimerInterval, [this](QObject *) {
            FErrTimer->SetEnabled(false);
            throw TestError("Timer ");
        });
    UpdateEnabled();
}

TFrameDebug::~TFrameDebug()
{
    // Waits for a tick that runs.
    FErrTimer.reset();
}

// Greys out the two boxes without clearing them, so their ticks are still saved and applied while
// debugging is off.
void TFrameDebug::UpdateEnabled()
{
    Check_Debug_Timers->setEnabled(Check_Debug->isChecked());
    Check_Debug_Threads->setEnabled(Check_Debug->isChecked());
}

void TFrameDebug::SettingsLoad(const TIniFile32 &Ini, const QString &Section)
{
    Q_UNUSED(Section)
    TDebugSettings Stored;
    Stored.Read(Ini);
    Check_Debug_Load->setChecked(Stored.Load);
    Check_Debug->setChecked(Stored.Debug);
    Check_Debug_Timers->setChecked(Stored.Timers);
    Check_Debug_Threads->setChecked(Stored.Threads);
    // Debugging switched on from the command line shows here.
    TExceptionUtil &Util = ExceptionUtil();
    // A running reporter adds ticks to the stored ones and removes none: with Timers stored as off
    // but edlTimer among the active levels, the timer box ends up ticked.
    if (Util.IsActive()) {
        const TExceptionDebugLevelSet Levels = Util.DebugLevel();
        Check_Debug->setChecked(true);
        Check_Debug_Timers->setChecked(Stored.Timers ||
                                       Levels.Contains(TExceptionDebugLevel::edlTimer));
        Check_Debug_Threads->setChecked(Stored.Threads ||
                                        Levels.Contains(TExceptionDebugLevel::edlThread));
    }
    // setChecked emits toggled only on a change, so this call covers a load that leaves
    // Check_Debug as it was.
    UpdateEnabled();
}

void TFrameDebug::SettingsSave(TIniFile32 &Ini, const QString &Section) const
{
    Q_UNUSED(Section)
    TDebugSettings Stored;
    Stored.Load = Check_Debug_Load->isChecked();
    Stored.Debug = Check_Debug->isChecked();
    Stored.Timers = Check_Debug_Timers->isChecked();
    Stored.Threads = Check_Debug_Threads->isChecked();
    Stored.Write(Ini);
}

void TFrameDebug::SettingsApply()
{
    TExceptionUtil &Util = ExceptionUtil();
    const bool Debug = Check_Debug->isChecked();
    Util.Enable(Debug);
    // The flag is set only with the box unticked and the variable absent. A variable that exists
    // but is empty counts as set.
    Util.SetIsForceLog(!Debug && !qEnvironmentVariableIsSet("QUORVANE_DEBUG"));
    // Starts from an empty set, so an unticked box takes away a level that was active before.
    TExceptionDebugLevelSet Levels;
    if (Check_Debug_Timers->isChecked())
        Levels.Include(TExceptionDebugLevel::edlTimer);
    if (Check_Debug_Threads->isChecked())
        Levels.Include(TExceptionDebugLevel::edlThread);
    Util.SetDebugLevel(Levels);
}

// Applying first makes the test run under the boxes as they stand now, even if they were not
// applied yet. A null or other box matches no branch and only has the settings applied.
void TFrameDebug::RaiseTestError(QCheckBox *Box)
{
    SettingsApply();
    // The error is handed over as a pointer and not thrown, because this runs inside an event
    // filter and Qt does not support exceptions passing through its event dispatch.
    if (Box == Check_Debug)
        Hooks::ExceptionThrow(std::make_exception_ptr(TestError("")));
    else if (Box == Check_Debug_Timers)
        FErrTimer->SetEnabled(true);
    else if (Box == Check_Debug_Threads)
        TThreadUtil::Run([] { throw TestError("Thread "); });
}

bool TFrameDebug::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto *Key = static_cast<QKeyEvent *>(Event);
        // Drops the keypad and similar modifiers before the exact comparison; Ctrl+Shift+Alt+E
        // still does not match.
        const auto Mods = Key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                              Qt::AltModifier | Qt::MetaModifier);
        if (Key->key() == Qt::Key_E && Mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            RaiseTestError(qobject_cast<QCheckBox *>(Watched));
            // Swallows the key so that the box does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TFrameDebug::ShowLog()
{
    const QString LogFile = ExceptionUtil().GetLogFileName();
    if (!QFileInfo::exists(LogFile)) {
        TMessageBox::Error(this, Hooks::GetVarFormat(QStringLiteral("FileDoesNotExist"),
                                                     {QDir::toNativeSeparators(LogFile)}));
        return;
    }
    SelectInExplorer(LogFile);
}

void TFrameDebug::SendLogFile()
{
    const QString LogFile = ExceptionUtil().GetLogFileName();
    if (!QFileInfo::exists(LogFile)) {
        TMessageBox::Error(this, Hooks::GetVarFormat(QStringLiteral("FileDoesNotExist"),
                                                     {QDir::toNativeSeparators(LogFile)}));
        return;
    }
    // Without a settings object the three texts stay empty and the subject becomes "Debug:  [ver.
    // ]"; the mail is attempted all the same.
    const QString Program = ::Settings ? ::Settings->Info_FullProgramName : QString();
    const QString Version = ::Settings ? ::Settings->Info_Version : QString();
    const QString Address = ::Settings ? ::Settings->Info_Email : QString();
    const QString Subject = QStringLiteral("Debug: ") + Program + QStringLiteral(" [ver. ") +
                            Version + QStringLiteral("]");
    // An empty answer means success; other text is the reason, shown below the general message.
    const QString Failure = SendLogByMail(Subject, LogFile, Address);
    if (!Failure.isEmpty())
        TMessageBox::Error(this, Hooks::GetVar(QStringLiteral("ErroMAPI")) + u'\n' + Failure);
}
