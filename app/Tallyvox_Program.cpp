#include "app/Tallyvox_Program.h"

#include "BuildInfo.h"
#include "app/Class_Data.h"
#include "app/Class_DataUpgrade.h"
#include "app/Class_Settings.h"
#include "app/Form_AboutWidgets.h"
#include "app/Form_FadeWidgets.h"
#include "app/Form_FirmWidgets.h"
#include "app/Form_MediaPlayerWidgets.h"
#include "app/Form_MediaPropertyWidgets.h"
#include "app/Form_ProfilerWidgets.h"
#include "app/Form_SettingsWidgets.h"
#include "app/Form_TallyvoxWidgets.h"
#include "app/Frame_DataConfig.h"
#include "app/Frame_DataConfigWidgets.h"
#include "app/WebUpdate_FunctionsWidgets.h"
#include "audio/Audio_BassDll.h"
#include "core/Exception.h"
#include "core/File_Functions.h"
#include "framework/Application.h"
#include "framework/Class_Debug.h"
#include "framework/Exception_Functions.h"
#include "framework/Form_Exception.h"
#include "framework/TerminationSignals.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_Media.h"
#include "reports/Class_ReportProp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>

#include <cstdio>

namespace {

const QString ApplicationTitle = QStringLiteral(TALLYVOX_FULL_NAME);
constexpr int StartFailedExitCode = 1;

// The settings and data objects of a run, with every library pointed at
// them while they live. The data object comes first so that the settings'
// initialisation registers its lists and reads the users into it.
class TProcessObjects
{
public:
    // Made after the application object: the settings' "Delay" wait serves events.
    explicit TProcessObjects(const QStringList &Args)
        : FSettings(std::make_unique<TSettings>(Args)), FData(std::make_unique<TData>())
    {
        ::Data = FData.get();
        Bind();
        try {
            FSettings->Initialize(ApplicationTitle);
        } catch (...) {
            // A start that failed writes nothing on its way out.
            FSettings->IsExitWithoutSaving = true;
            Release();
            throw;
        }
    }
    ~TProcessObjects() { Release(); }
    TProcessObjects(const TProcessObjects &) = delete;
    TProcessObjects &operator=(const TProcessObjects &) = delete;

    TSettings &Settings() const { return *FSettings; }

    // Answers true when the profile manager ran in place of the program.
    bool ProfileCheck(bool Headless)
    {
        const auto &Check = StartupHooks().ProfileCheck;
        if (!Check)
            return false;
        const bool ManagerRan = Check(FSettings, Headless);
        // The check may have replaced the settings object.
        Bind();
        return ManagerRan;
    }

private:
    void Release()
    {
        // The data object goes before the settings object it reads.
        ::Data = nullptr;
        FData.reset();
        ReportPropHooks::SetSettings(nullptr);
        SetMediaSettings(nullptr);
        FSettings.reset();
        ::Settings = nullptr;
    }

    void Bind()
    {
        ::Settings = FSettings.get();
        // Media items and report templates read their options here.
        SetMediaSettings(FSettings.get());
        ReportPropHooks::SetSettings(FSettings.get());
        FData->SetSettings(FSettings.get());
    }

    std::unique_ptr<TSettings> FSettings;
    std::unique_ptr<TData> FData;
};

QStringList ArgumentsAfterProgram(int argc, char **argv)
{
    QStringList Args;
    for (int Index = 1; Index < argc; ++Index)
        Args << QString::fromLocal8Bit(argv[Index]);
    return Args;
}

// One line on standard error for whoever started the program: what failed
// and where the report is.
void TellStandardError(std::exception_ptr Error, const QString &What)
{
    QString ClassName, Message;
    TExceptionUtil::Describe(Error, ClassName, Message);
    const QByteArray Line =
        (ApplicationTitle + QStringLiteral(": ") + What + QStringLiteral(": ") + Message +
         QStringLiteral(" (details: ") + ExceptionUtil().GetLogFileName() + QStringLiteral(")\n"))
            .toLocal8Bit();
    std::fputs(Line.constData(), stderr);
    std::fflush(stderr);
}

void ReportBackupFailure(std::exception_ptr Error)
{
    ExceptionUtil().Log(Error);
    TellStandardError(Error, QStringLiteral("backup failed"));
}

// A start that failed: the report goes to the error log and the error
// window, and the program ends once the user has closed that window.
int ReportStartFailure(std::exception_ptr Error)
{
    // Shown also where reports otherwise only go to the log: the program ends,
    // and the user must learn why.
    const bool WasForceLog = ExceptionUtil().IsForceLog();
    ExceptionUtil().SetIsForceLog(false);
    ExceptionUtil().Show(nullptr, Error, true);
    ExceptionUtil().SetIsForceLog(WasForceLog);
    TellStandardError(Error, QStringLiteral("start failed"));
    // The window opens through a worker's hand-over to this thread: a few
    // seconds are given for it to come.
    // Events are served by hand: the application may have been told to quit
    // already, which ends any event loop at once.
    constexpr qint64 OpenWaitMs = 5000;
    QElapsedTimer Clock;
    Clock.start();
    bool Opened = false;
    for (;;) {
        const bool Open = TFormSmartException::OpenWindowCount() > 0;
        Opened = Opened || Open;
        if ((Opened && !Open) || (!Opened && Clock.elapsed() > OpenWaitMs))
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return StartFailedExitCode;
}

// The way out has begun: code that may still run (a list view painting)
// must no longer lean on the settings.
void BeginShutdown()
{
    if (::Settings)
        ::Settings->IsAlive = false;
}

// A start that failed ends without writing anything.
void AbandonStart()
{
    BeginShutdown();
    if (::Settings)
        ::Settings->IsExitWithoutSaving = true;
}

// The interactive start's data upgrade, with its questions and the
// configuration of the data folder for the backup it offers.
void UpgradeDataAsking(IDataUpgradeDialogs &Dialogs)
{
    if (!::Settings || !::Data)
        return;
    // The Configuration page's object, so that its timer's backups and the
    // upgrade backup never run at once.
    std::unique_ptr<TDataConfig> Own;
    TDataConfig *Config = nullptr;
    if (TFrameDataConfig *Page = TFrameDataConfig::Current())
        Config = &Page->DataConfig();
    else
        Config = (Own = TDataConfig::FromSettings(*::Settings)).get();
    TDataUpgrade Upgrade(*::Settings, *::Data, Dialogs);
    Upgrade.Upgrade(false, Config);
}

// The backup run asks nothing: data that need an upgrade, or that this
// program cannot read, wait for the next interactive start and are backed
// up as they are.
class TUnattendedUpgradeDialogs : public IDataUpgradeDialogs
{
public:
    TUpgradeAnswer Ask(const QString &, const QList<TUpgradeAnswer> &) override
    {
        return TUpgradeAnswer::uaNone;
    }
    QString Backup(TCommonDataConfig &, const QString &) override { return QString(); }
    bool RestoreBackup(TCommonDataConfig &) override { return false; }
};

void UpgradeDataUnattended()
{
    if (!::Settings || !::Data)
        return;
    TUnattendedUpgradeDialogs Nobody;
    const TDataUpgrade Upgrade(*::Settings, *::Data, Nobody);
    const TDataVersionState State = Upgrade.State();
    if (State == TDataVersionState::dvsOlder || State == TDataVersionState::dvsUnsupported)
        TDebug::Log(QStringLiteral("Data.Upgrade"),
                    {Upgrade.Version_Data_Saved, Upgrade.Version_Data_Current},
                    QStringLiteral("waits for an interactive start"));
}

// The main window's hooks into the settings window, for as long as both live.
class TSettingsWindowBinding
{
public:
    TSettingsWindowBinding(TTallyvoxForm &MainForm, TSettingsForm &SettingsForm)
    {
        BindSettingsWindow(MainForm, SettingsForm);
        TallyvoxFormHooks().SettingsWindowLoad = [&SettingsForm] { SettingsForm.SettingsLoad(); };
        TallyvoxFormHooks().SettingsWindowSave = [&SettingsForm] { SettingsForm.SettingsSave(); };
    }
    ~TSettingsWindowBinding()
    {
        TallyvoxFormHooks().SettingsWindow = {};
        TallyvoxFormHooks().SettingsWindowLoad = {};
        TallyvoxFormHooks().SettingsWindowSave = {};
        SettingsFormHooks().MainApply = {};
    }
    TSettingsWindowBinding(const TSettingsWindowBinding &) = delete;
    TSettingsWindowBinding &operator=(const TSettingsWindowBinding &) = delete;
};

// Loads the settings and data into the main window. False when the start
// ends there: closed at the data upgrade's question, or a restore made
// during it asked for a restart on the restored data.
bool InitializeMainWindow(TTallyvoxForm &Form)
{
    try {
        Form.Initialize();
    } catch (const EDataUpgradeClose &) {
        return false;
    } catch (...) {
        // Before the windows go: they save their state and make the exit backup.
        AbandonStart();
        throw;
    }
    return !::Settings || ::Settings->RestartMode == TRestartMode::rmNone;
}

// The main window's preview hook, for as long as the window lives; the
// preview windows go before it.
class TPreviewPlayerBinding
{
public:
    explicit TPreviewPlayerBinding(TTallyvoxForm &MainForm) { BindPreviewPlayer(MainForm); }
    ~TPreviewPlayerBinding() { UnbindPreviewPlayer(); }
    TPreviewPlayerBinding(const TPreviewPlayerBinding &) = delete;
    TPreviewPlayerBinding &operator=(const TPreviewPlayerBinding &) = delete;
};

// The main window and the settings window from their creation to the end
// of the message loop; answers the loop's exit code. StopAsked: SIGTERM or
// SIGINT came before the window existed.
int RunMainWindow(const bool &StopAsked)
{
    TTallyvoxForm Form;
    SetApplicationMainForm(&Form);
    BindMediaPropertyDialog(Form);
    // The Configuration page is built with the settings window; it makes
    // the exit backup when the window goes.
    const TDataConfigPageBinding ConfigPage;
    // The settings window edits the data object's database login.
    TSettingsForm SettingsWindow(nullptr, &Data->DBLogin);
    // The about box builds the help menu and asks for the automatic update checks.
    auto *About = new TAboutForm(&Form);
    About->Initialize(Form.menuBar(), Form.findChild<QMenu *>(QStringLiteral("Menu_About")));
    int Result = 0;
    {
        const TSettingsWindowBinding Binding(Form, SettingsWindow);
        const TWebUpdateBinding Updates(WebUpdater(), &Form, SettingsWindow.Check_Main_AutoUpdates,
                                        *About);
        const TPreviewPlayerBinding Preview(Form);
        if (!InitializeMainWindow(Form)) {
            SetApplicationMainForm(nullptr);
            return 0;
        }
        Form.show();
        if (StopAsked)
            QMetaObject::invokeMethod(&Form, &QWidget::close, Qt::QueuedConnection);
        Result = QCoreApplication::exec();
        BeginShutdown();
    }
    SetApplicationMainForm(nullptr);
    return Result;
}

// The dialog hooks for as long as the run's objects live.
class TDataDialogBinding
{
public:
    TDataDialogBinding()
    {
        // The firm dialog edits the firms of the data object, the fade dialog its fade presets.
        DataDialogHooks().Firm = &TFormFirm::Execute;
        DataDialogHooks().Fade = &TFormFade::Execute;
    }
    ~TDataDialogBinding()
    {
        DataDialogHooks().Firm = {};
        DataDialogHooks().Fade = {};
    }
    TDataDialogBinding(const TDataDialogBinding &) = delete;
    TDataDialogBinding &operator=(const TDataDialogBinding &) = delete;
};

int RunWithObjects(TProcessObjects &Objects, const bool &StopAsked)
{
    const TDataDialogBinding Dialogs;
    const std::unique_ptr<IDataUpgradeDialogs> UpgradeDialogs = NewDataUpgradeWindowDialogs();
    Data->SetUpgradeData([&UpgradeDialogs] { UpgradeDataAsking(*UpgradeDialogs); });
    const int Result = Objects.ProfileCheck(false) ? 0 : RunMainWindow(StopAsked);
    // The upgrade's dialogs go before the data object that holds the call.
    if (Data)
        Data->SetUpgradeData(nullptr);
    return Result;
}

} // namespace

TStartupHooks &StartupHooks()
{
    static TStartupHooks Hooks;
    return Hooks;
}

bool IsBackupRun(const QStringList &Args)
{
    return TFileUtil::HasParam(QStringLiteral("Backup"), Args);
}

int RunProgram(const QStringList &Args)
{
    // A stop asked by the system ends the program as the close button does:
    // a running load is cancelled first, then everything is saved. Caught
    // from the start, so that an early signal is not the default death.
    bool StopAsked = false;
    const TTerminationSignals Signals([&StopAsked](int) {
        StopAsked = true;
        if (QWidget *Main = ApplicationMainForm())
            Main->close();
    });
    // The error handler and the debug log are up before anything else runs.
    ExceptionUtil();
    TDebug::InitByFolder(QString(), Args);
    // The optional audio library and its device lists come before any window.
    BassInitialize();
    int Result = 0;
    try {
        TProcessObjects Objects(Args);
        try {
            Result = RunWithObjects(Objects, StopAsked);
        } catch (...) {
            // Reported while the settings still translate the window; then
            // nothing is written on the way out.
            AbandonStart();
            Result = ReportStartFailure(std::current_exception());
        }
    } catch (...) {
        Result = ReportStartFailure(std::current_exception());
    }
    BassFinalize();
    return Result;
}

int RunBackup(const QStringList &Args)
{
    ExceptionUtil();
    // Reports go to the error log only: nobody may be there to close a window.
    const bool WasForceLog = ExceptionUtil().IsForceLog();
    ExceptionUtil().SetIsForceLog(true);
    TDebug::InitByFolder(QString(), Args);
    int Result = 1;
    try {
        TProcessObjects Objects(Args);
        // Whatever happens, the run rewrites no settings file afterwards.
        Objects.Settings().IsExitWithoutSaving = true;
        if (Objects.ProfileCheck(true))
            throw Exception(QStringLiteral("The profile manager cannot run in a backup run"));
        // The check may have put a new settings object in place.
        Objects.Settings().IsExitWithoutSaving = true;
        Data->SetUpgradeData(&UpgradeDataUnattended);
        Data->UpgradeData();
        Data->LoadAll();
        if (!StartupHooks().Backup)
            throw Exception(QStringLiteral("This build makes no configuration backups"));
        if (!StartupHooks().Backup())
            throw Exception(QStringLiteral("No backup archive was written"));
        Result = 0;
    } catch (...) {
        ReportBackupFailure(std::current_exception());
    }
    ExceptionUtil().SetIsForceLog(WasForceLog);
    return Result;
}

int TallyvoxMain(int &argc, char **argv)
{
    try {
        const QStringList Args = ArgumentsAfterProgram(argc, argv);
        if (!StartupHooks().ProfileCheck)
            StartupHooks().ProfileCheck = &ProfileCheck;
        // Read before the application object exists: the backup run makes no
        // widget and so needs no display.
        if (IsBackupRun(Args)) {
            QCoreApplication App(argc, argv);
            if (!StartupHooks().Backup)
                StartupHooks().Backup = &RunConfigBackup;
            return RunBackup(Args);
        }
        TApplication App(argc, argv);
        return RunProgram(Args);
    } catch (...) {
        // Before or after the runs, where no window can be trusted.
        ExceptionUtil().Log(std::current_exception());
        TellStandardError(std::current_exception(), QStringLiteral("start failed"));
        return StartFailedExitCode;
    }
}
