/*
 * Connects the update checker to the windows of the running program. The binding gives the checker
 * its address, version and stored state, then sets the callbacks through which a finished check
 * opens the announcement or the "no update" message. Requests from the about box and the main
 * window's hook both end in Check, which adds the clock and the start time. Fetch errors go
 * another way: the worker waits in the error hook while the main thread shows them. The settings
 * must outlive the binding, whose destructor saves through them.
 */
#include "app/WebUpdate_FunctionsWidgets.h"

#include "app/Class_Settings.h"
#include "app/Form_AboutWidgets.h"
#include "app/Form_TallyvoxWidgets.h"
#include "app/Form_WhatisNewWidgets.h"
#include "core/Exe_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "core/Sys_Functions.h"
#include "core/Thread_Functions.h"
#include "framework/Language_Functions.h"
#include "framework/MessageBox_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QCheckBox>
#include <QPointer>
#include <QWidget>

namespace {

const QString StateSection = QStringLiteral("Settings");
// The modal results of the announcement's buttons.
constexpr int FirstChoiceID = 100;

TDateTime Now()
{
    // Milliseconds become days, the unit of TDateTime: 43200000 ms are 0.5.
    return TSysUtil::GetTimeMSec() / 86400000.0;
}

TIniFile32 *UserIni()
{
    // Null while there are no settings; the binding then skips both loading and saving.
    return ::Settings ? ::Settings->IniFile_User : nullptr;
}

// The list of changes at an address, read on a worker while the main thread
// keeps serving its events (the error message comes through them).
QString FetchChangesOnWorker(const QString &URL)
{
    QString Text;
    // RunWait returns after the job has ended, so the job can write to the local Text by
    // reference.
    TThreadUtil::RunWait(
        [&Text, URL] { Text = TUHTTP::LoadFromURL(URL, WebUpdater().AgentName, true); });
    return Text;
}

} // namespace

TWebUpdate &WebUpdater()
{
    static auto *Instance = new TWebUpdate;
    return *Instance;
}

void ShowUpdateAnnouncement(QWidget *Owner, const TWebUpdateAnswer &Answer,
                            const QString &CurrentVersion, QCheckBox *AutoBox,
                            const std::function<QString(const QString &URL)> &FetchChanges)
{
    using WebUpdate::TAnnounceChoice;
    const QList<TAnnounceChoice> Choices = WebUpdate::AnnounceChoices(Answer);
    QVariantList Buttons;
    // Captions and results alternate in the list. A result is 100 plus the enum value, whichever
    // buttons were left out, so the list of changes answers 102 even when it is the first button.
    for (const TAnnounceChoice Choice : Choices)
        Buttons << Hooks::GetVar(WebUpdate::AnnounceChoiceKey(Choice))
                << FirstChoiceID + int(Choice);
    const QString Text =
        Hooks::GetVarFormat(QStringLiteral("ServerUpdateAvailable"),
                            {Answer.AppName, CurrentVersion, Answer.Version, Answer.DateStr});
    TCheckBoxes Boxes;
    if (AutoBox)
        Boxes << AutoBox;
    for (;;) {
        const int ID = TMessageBox::Question(Owner, Text, Buttons, Boxes,
                                             Hooks::GetVar(QStringLiteral("ServerUpdate")));
        // A result below 100, or one whose button was not offered, ends the announcement. The test
        // also ensures that an address opened below has passed IsSafeURL, since AnnounceChoices
        // offers no button for the others.
        const auto Choice = static_cast<TAnnounceChoice>(ID - FirstChoiceID);
        if (ID < FirstChoiceID || !Choices.contains(Choice))
            return;
        switch (Choice) {
        case TAnnounceChoice::acDownload:
            ShellOpenFile(Answer.DownloadURL);
            return;
        case TAnnounceChoice::acOpen:
            ShellOpenFile(Answer.URL);
            return;
        case TAnnounceChoice::acShowLog: {
            const QString Changes =
                FetchChanges(WebUpdate::ChangesURL(Answer.UpdatesURL, LanguageManager().Locale()));
            if (!Changes.isEmpty())
                TWhatisNew::Execute(Changes);
            // Leaves just the switch, so the loop asks again and the user can still download after
            // reading the changes. An empty list returns straight to the question.
            break;
        }
        case TAnnounceChoice::acCancel:
            return;
        }
    }
}

TWebUpdateBinding::TWebUpdateBinding(TWebUpdate &Update, QWidget *MainForm, QCheckBox *AutoBox,
                                     TAboutForm &About)
    : FUpdate(Update), FAbout(&About)
{
    if (::Settings)
        FUpdate.Initialize(::Settings->Info_WebSite, ::Settings->Info_Version,
                           ::Settings->Info_FullProgramName);
    // Must follow Initialize, which sets CurrentVersion; before it, the user agent would lack the
    // version.
    TUHTTP::AgentVersion() = FUpdate.CurrentVersion;
    // Loaded before checks can be requested: with the time still 0, an automatic check would
    // ignore the day's wait.
    if (TIniFile32 *Ini = UserIni())
        FUpdate.SettingsLoad(*Ini, StateSection);
    // A QPointer turns null when its widget is destroyed. A check that ends after the main window
    // has gone then shows no result, and a missing box counts as unticked.
    QPointer<QCheckBox> AutoCheck = AutoBox;
    QPointer<QWidget> Main = MainForm;
    FUpdate.IsAutoUpdates = [AutoCheck] { return AutoCheck && AutoCheck->isChecked(); };
    FUpdate.OnAnnounce = [this, Main, AutoCheck](const TWebUpdateAnswer &Answer) {
        if (Main)
            ShowUpdateAnnouncement(Main, Answer, FUpdate.CurrentVersion, AutoCheck,
                                   &FetchChangesOnWorker);
    };
    FUpdate.OnNoUpdate = [Main] {
        if (Main)
            TMessageBox::Info(Main, Hooks::GetVar(QStringLiteral("ServerNoUpdate")));
    };
    // Errors come from the worker and are shown before it goes on. The hook
    // stays set for good: a worker may read it while the window goes away.
    TUHTTP::ShowErrorHook() = [](const QString &ErrorText) {
        TThreadUtil::Synchronize([ErrorText] {
            if (QWidget *Owner = ApplicationMainForm())
                TMessageBox::Error(Owner, ErrorText);
        });
    };
    About.OnCheckUpdates = [this](bool AutoUpdate) { Check(AutoUpdate); };
    About.EnableUpdates();
    TallyvoxFormHooks().About = [Box = FAbout] {
        if (Box)
            Box->Execute();
    };
    TallyvoxFormHooks().Update = [this] { Check(false); };
}

TWebUpdateBinding::~TWebUpdateBinding()
{
    // Several of these functions hold this object, so they are cleared before it goes. A check
    // still on its worker then finds empty callbacks and ends without an announcement.
    TallyvoxFormHooks().About = nullptr;
    TallyvoxFormHooks().Update = nullptr;
    if (FAbout)
        FAbout->OnCheckUpdates = nullptr;
    FUpdate.IsAutoUpdates = nullptr;
    FUpdate.OnAnnounce = nullptr;
    FUpdate.OnNoUpdate = nullptr;
    // A non-null Ini implies that ::Settings exists, so its flag can be read in the same
    // condition.
    if (TIniFile32 *Ini = UserIni(); Ini && !::Settings->IsExitWithoutSaving)
        FUpdate.SettingsSave(*Ini, StateSection);
}

void TWebUpdateBinding::Check(bool AutoUpdate)
{
    // Without settings the start time is 0, far in the past, so the start delay holds nothing
    // back.
    const TDateTime StartTime = ::Settings ? ::Settings->Info_StartTime : 0;
    FUpdate.CheckUpdates(AutoUpdate, Now(), StartTime);
}
