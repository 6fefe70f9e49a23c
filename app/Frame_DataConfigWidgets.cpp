/*
 * Shows the backup options as a settings page and runs backup, restore, reset and the crontab task
 * from it. The page owns the configuration object, and values travel between the two:
 * DataConfigToFrame fills the controls, FrameToDataConfig collects them, and the backup, restore
 * and reset buttons apply the controls before they act. A thread timer works on the same
 * configuration for scheduled backups, so BackupInProgress is the shared state that keeps a
 * rebuild of the groups and a running backup apart. The settings window reaches the page through
 * hooks, which look up the current page when called.
 */
#include "app/Frame_DataConfigWidgets.h"

#include "app/Class_Data.h"
#include "app/Class_Settings.h"
#include "app/Dialog_ButtonsWidgets.h"
#include "app/Form_SettingsWidgets.h"
#include "app/Frame_DataConfig.h"
#include "core/Exe_Functions.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "core/ThreadTimer.h"
#include "core/Thread_Functions.h"
#include "core/Zip_Functions.h"
#include "framework/Form_ProcessDisplay.h"
#include "framework/GridPanel.h"
#include "framework/MessageBox_Functions.h"
#include "framework/OVButtonEdits.h"
#include "framework/OVSpin.h"
#include "framework/OVTimeEdit.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The pointer empties itself when the page is destroyed, so the hooks find no page afterwards. A
// page created later takes the place of the one before.
QPointer<TFrameDataConfig> &CurrentPage()
{
    static QPointer<TFrameDataConfig> Page;
    return Page;
}

constexpr int RowHeight = 22;
constexpr int MaxSpin = 99999;

const char SettingsSection[] = "Settings";

QString Text(const char *Key)
{
    return Hooks::GetVar(QString::fromLatin1(Key));
}

QString TextFormat(const char *Key, const QVariantList &Args)
{
    return Hooks::GetVarFormat(QString::fromLatin1(Key), Args);
}

TOVSpinEdit *NewSpin(QWidget *Parent, const char *Name, int Max)
{
    auto *Spin = new TOVSpinEdit(Parent);
    Spin->setObjectName(QLatin1String(Name));
    // One is the floor for both edits made here, so neither an interval of zero days nor a count
    // of zero kept backups can be entered.
    Spin->SetMinValue(1);
    Spin->SetMaxValue(Max);
    Spin->SetIncrement(1);
    Spin->SetDecimalDigits(0);
    // Room for five digits and the buttons.
    Spin->setMinimumWidth(ScaleByDPI(Parent, 80));
    return Spin;
}

int SecondsOfDay(TDateTime Time)
{
    return int(std::lround((Time - std::floor(Time)) * 86400)) % 86400;
}

// The wait cursor for as long as it lives.
class TWaitCursor
{
public:
    // Qt stacks override cursors, so each one set needs exactly one restore. The flag is kept for
    // the destructor, and copying is ruled out because a copy would restore a second time.
    explicit TWaitCursor(bool Show) : FShown(Show)
    {
        if (FShown)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TWaitCursor()
    {
        if (FShown)
            QApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;

private:
    bool FShown;
};

// A progress window titled "WindowBackup" that names each group as its turn
// comes, for as long as it lives; nothing when not Shown.
class TBackupProgress
{
public:
    // Config must outlive this object, which keeps a reference to it. NameKey must stay valid as
    // long as the callback does, since only the pointer is captured; the callers here pass
    // literals.
    TBackupProgress(TDataConfig &Config, QWidget *Owner, bool Shown, const char *NameKey)
        : FConfig(Config)
    {
        if (!Shown)
            return;
        FWindow = new TFormProcessDisplay(Owner, Text("WindowBackup"), true, false);
        FWindow->ProcessStart();
        // The callback holds its own guarded pointer, so a window that its owner has destroyed
        // early is skipped.
        QPointer<TFormProcessDisplay> Window = FWindow;
        FConfig.OnGroupStarted = [Window, NameKey](const QString &Title) {
            if (Window)
                Window->ProcessName(TextFormat(NameKey, {Title}));
        };
    }
    ~TBackupProgress()
    {
        // The callback goes before the window it talks to. It is cleared even when no window was
        // shown.
        FConfig.OnGroupStarted = nullptr;
        if (!FWindow)
            return;
        FWindow->ProcessStop();
        delete FWindow.data();
    }
    TBackupProgress(const TBackupProgress &) = delete;
    TBackupProgress &operator=(const TBackupProgress &) = delete;

    bool Shown() const { return !FWindow.isNull(); }
    // The work on a worker while the window keeps being drawn.
    void Run(const std::function<void()> &Work) const
    {
        // Callers use what Work wrote by reference as soon as this returns, so the work has to be
        // finished by then in both branches. With no window there is nothing to keep drawn, and
        // the calling thread does the work itself.
        if (Shown())
            TThreadUtil::RunWait(Work);
        else
            Work();
    }

private:
    TDataConfig &FConfig;
    QPointer<TFormProcessDisplay> FWindow;
};

} // namespace

// AConfig must not be null: ownership moves in here and the controls are filled from it at once.
// The controls have to exist before DataConfigToFrame runs.
TFrameDataConfig::TFrameDataConfig(QWidget *Parent, std::unique_ptr<TDataConfig> AConfig)
    : QWidget(Parent), FDataConfig(std::move(AConfig))
{
    setObjectName(QStringLiteral("FrameDataConfig"));
    CreateControls();
    DataConfigToFrame();
    CurrentPage() = this;
    // The timer starts last, when controls and configuration are complete. Its callback keeps a
    // plain pointer to the configuration, so the timer must be gone before FDataConfig is, which
    // the destructor sees to.
    FTimer = std::make_unique<TThreadTimer>(
        QStringLiteral("TFrameDataConfig.Timer_Backup"), false, TimerInterval,
        [Config = FDataConfig.get()](QObject *) { Config->Backup_Auto(dataconfig::LocalNow()); });
    FTimer->Start();
}

TFrameDataConfig::~TFrameDataConfig()
{
    // A scheduled backup under way ends before the exit backup begins.
    FTimer.reset();
    const bool Saving = !::Settings || !::Settings->IsExitWithoutSaving;
    // The box itself is read, so a tick counts here even if it was not applied. It still exists,
    // because Qt deletes child widgets only after this body has run. The backup runs directly,
    // with no progress window or message.
    if (Saving && Check_Backup_CreateOnExit->isChecked())
        FDataConfig->Backup();
}

TFrameDataConfig *TFrameDataConfig::Current()
{
    return CurrentPage().data();
}

void TFrameDataConfig::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    FitWindow();
}

// The window around the page grows to show all of it: captions differ in
// length between the languages.
void TFrameDataConfig::FitWindow()
{
    QWidget *Window = window();
    // The larger of each dimension is taken, so the minimum never shrinks: 400 x 300 against a
    // hint of 450 x 280 gives 450 x 300. A page that is its own window is left alone.
    if (Window != this)
        Window->setMinimumSize(Window->minimumSize().expandedTo(Window->minimumSizeHint()));
}

// The answer holds for the moment only, as a scheduled backup can begin right after it. It serves
// to refuse early; work that needs the groups undisturbed has to own a TBackupGuard, as
// RecreateGroups does.
bool TFrameDataConfig::IsBackuping() const
{
    return FDataConfig->BackupInProgress.Busy();
}

// --- controls -----------------------------------------------------------------------------

void TFrameDataConfig::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    // The groups must be built before the connections below, which use buttons and check boxes
    // created in CreateBackupGroup and CreateScheduleGroup.
    Layout->addWidget(CreateBackupGroup());
    Layout->addWidget(CreateScheduleGroup());
    Layout->addWidget(CreateDataGroup());
    auto *Buttons = new QHBoxLayout;
    Button_BackupConfig_Save = NewDialogButton(this, "Button_BackupConfig_Save", "Back up now");
    Button_BackupData_Load = NewDialogButton(this, "Button_BackupData_Load", "Restore…");
    Button_Config_Reset = NewDialogButton(this, "Button_Config_Reset", "Reset…");
    for (QPushButton *Button :
         {Button_BackupConfig_Save, Button_BackupData_Load, Button_Config_Reset})
        Buttons->addWidget(Button);
    Buttons->addStretch(1);
    Layout->addLayout(Buttons);
    Layout->addStretch(1);

    connect(Button_BackupConfig_Save, &QPushButton::clicked, this, [this] {
        // The controls are applied and saved to file before the archive is made, because the
        // settings folder is one of the backed-up groups and its files should hold the options now
        // on screen.
        SettingsApply();
        if (::Settings)
            ::Settings->SaveSettingsToFile();
        Backup(this, true, true);
    });
    connect(Button_BackupData_Load, &QPushButton::clicked, this, [this] {
        // Restore takes its folder and archive format from the configuration, so what the controls
        // show has to be applied first.
        SettingsApply();
        Restore(this, false);
    });
    connect(Button_Config_Reset, &QPushButton::clicked, this, [this] {
        SettingsApply();
        Reset(this);
    });
    connect(Button_Backup_ShowFolder, &QPushButton::clicked, this, [this] { ShowFolder(); });
    connect(Button_Synch_Create, &QPushButton::clicked, this, [this] { SynchCreate(); });
    connect(Button_Synch_Delete, &QPushButton::clicked, this, [this] { SynchDelete(); });
    connect(Button_Synch_Show, &QPushButton::clicked, this, [this] { SynchShow(); });
    for (QCheckBox *Box : {Check_Backup_Auto, Check_Backup_DeleteOld})
        connect(Box, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
}

QWidget *TFrameDataConfig::CreateBackupGroup()
{
    auto *Group = new QGroupBox(QStringLiteral("Backup"), this);
    Group->setObjectName(QStringLiteral("Group_Backup"));
    auto *Layout = new QVBoxLayout(Group);

    auto *FolderRow = new QHBoxLayout;
    FolderRow->addWidget(
        NewNamedLabel(Group, QStringLiteral("Label_BackupFolder"), QStringLiteral("Folder")));
    Edit_BackupFolder = new TOVPathEdit(Group);
    Edit_BackupFolder->setObjectName(QStringLiteral("Edit_BackupFolder"));
    Edit_BackupFolder->SetButtonIcon(TOVButtonEditIcon::beiFolder);
    // Stands only until DataConfigToFrame, called later in the constructor, puts in the configured
    // folder.
    Edit_BackupFolder->SetText(QStringLiteral("Backup/"));
    // The dialog starts from the full path; the edit keeps it relative.
    Edit_BackupFolder->OnBeforeDialog = [this](QObject *, QString &Path, bool &) {
        Path = ExcludeFolderSlash(
            dataconfig::BackupFolderFromStored(Path, FDataConfig->Paths().DataFolder));
    };
    Edit_BackupFolder->OnAfterDialog = [this](QObject *, QString &Path, bool &) {
        Path = FolderAsShown(Path);
    };
    FolderRow->addWidget(Edit_BackupFolder, 1);
    Button_Backup_ShowFolder = NewDialogButton(Group, "Button_Backup_ShowFolder", "Open");
    FolderRow->addWidget(Button_Backup_ShowFolder);
    Layout->addLayout(FolderRow);

    // The three options on the left, the archive format beside them.
    auto *Options = new QHBoxLayout;
    auto *Checks = new QVBoxLayout;
    Check_Backup_OnePerDay = NewNamedCheck(Group, "Check_Backup_OnePerDay", "One backup a day");
    Check_Backup_CreateOnExit =
        NewNamedCheck(Group, "Check_Backup_CreateOnExit", "Back up when the program closes");
    Checks->addWidget(Check_Backup_OnePerDay);
    Checks->addWidget(Check_Backup_CreateOnExit);
    auto *DeleteRow = new QHBoxLayout;
    Check_Backup_DeleteOld =
        NewNamedCheck(Group, "Check_Backup_DeleteOld", "Delete old backups, keeping");
    Edit_Backup_DeleteOld_Count = NewSpin(Group, "Edit_Backup_DeleteOld_Count", MaxSpin);
    DeleteRow->addWidget(Check_Backup_DeleteOld);
    DeleteRow->addWidget(Edit_Backup_DeleteOld_Count);
    DeleteRow->addStretch(1);
    Checks->addLayout(DeleteRow);
    Options->addLayout(Checks, 1);

    Group_Backup_ArchiveExt = new QGroupBox(QStringLiteral("Archive format"), Group);
    Group_Backup_ArchiveExt->setObjectName(QStringLiteral("Group_Backup_ArchiveExt"));
    auto *ExtColumn = new QVBoxLayout(Group_Backup_ArchiveExt);
    // Both buttons have the same parent, so Qt keeps them exclusive and FrameToDataConfig needs to
    // ask only one of them.
    Radio_Backup_Zip = new QRadioButton(QStringLiteral("Zip"), Group_Backup_ArchiveExt);
    Radio_Backup_7Zip = new QRadioButton(QStringLiteral("7-Zip"), Group_Backup_ArchiveExt);
    Radio_Backup_Zip->setObjectName(QStringLiteral("Radio_Backup_Zip"));
    Radio_Backup_7Zip->setObjectName(QStringLiteral("Radio_Backup_7Zip"));
    ExtColumn->addWidget(Radio_Backup_Zip);
    ExtColumn->addWidget(Radio_Backup_7Zip);
    Options->addWidget(Group_Backup_ArchiveExt, 0, Qt::AlignTop);
    Layout->addLayout(Options);
    return Group;
}

QWidget *TFrameDataConfig::CreateScheduleGroup()
{
    // Two separate routes share the interval and the time: the check box belongs to the schedule
    // kept by the running program, while creating the crontab task reads the same two edits
    // whatever the box says.
    auto *Group = new QGroupBox(QStringLiteral("Scheduled backup"), this);
    Group->setObjectName(QStringLiteral("Group_Backup_Schedule"));
    auto *Layout = new QVBoxLayout(Group);
    Check_Backup_Auto = NewNamedCheck(Group, "Check_Backup_Auto", "Back up on a schedule");
    Layout->addWidget(Check_Backup_Auto);

    auto *When = new QHBoxLayout;
    Edit_Backup_Interval = NewSpin(Group, "Edit_Backup_Interval", MaxSpin);
    Edit_Backup_Time = new TOVHMSTimePicker(Group);
    Edit_Backup_Time->setObjectName(QStringLiteral("Edit_Backup_Time"));
    When->addWidget(NewNamedLabel(Group, QStringLiteral("Label_Backup_Interval"),
                                  QStringLiteral("Every (days)")));
    When->addWidget(Edit_Backup_Interval);
    When->addSpacing(ScaleByDPI(this, 12));
    When->addWidget(
        NewNamedLabel(Group, QStringLiteral("Label_Backup_Time"), QStringLiteral("at")));
    When->addWidget(Edit_Backup_Time);
    When->addStretch(1);
    Layout->addLayout(When);

    auto *Cron = new QHBoxLayout;
    Cron->addWidget(
        NewNamedLabel(Group, QStringLiteral("Label_Synch"), QStringLiteral("Crontab task:")));
    Button_Synch_Create = NewDialogButton(Group, "Button_Synch_Create", "Create");
    Button_Synch_Delete = NewDialogButton(Group, "Button_Synch_Delete", "Delete");
    Button_Synch_Show = NewDialogButton(Group, "Button_Synch_Show", "Show");
    for (QPushButton *Button : {Button_Synch_Create, Button_Synch_Delete, Button_Synch_Show})
        Cron->addWidget(Button);
    Cron->addStretch(1);
    Layout->addLayout(Cron);
    return Group;
}

QWidget *TFrameDataConfig::CreateDataGroup()
{
    Group_Backup_Data = new QGroupBox(QStringLiteral("What to back up"), this);
    Group_Backup_Data->setObjectName(QStringLiteral("Group_Backup_Data"));
    auto *Layout = new QVBoxLayout(Group_Backup_Data);
    // The grid starts without rows; LayOutGroups adds them with the check boxes, and does so again
    // each time the groups are rebuilt.
    GridPanel_Backup_Data = new TGridPanel(Group_Backup_Data);
    GridPanel_Backup_Data->setObjectName(QStringLiteral("GridPanel_Backup_Data"));
    GridPanel_Backup_Data->SetColumnCollection(
        {{TSizeStyle::ssPercent, 50}, {TSizeStyle::ssPercent, 50}});
    Layout->addWidget(GridPanel_Backup_Data);
    return Group_Backup_Data;
}

void TFrameDataConfig::UpdateEnabled()
{
    // Disabled edits keep their values and FrameToDataConfig still stores them, so ticking the box
    // again brings back the former numbers.
    Edit_Backup_Interval->setEnabled(Check_Backup_Auto->isChecked());
    Edit_Backup_Time->setEnabled(Check_Backup_Auto->isChecked());
    Edit_Backup_DeleteOld_Count->setEnabled(Check_Backup_DeleteOld->isChecked());
}

// Two groups to a row, each row 22 pixels at 96 DPI.
void TFrameDataConfig::LayOutGroups()
{
    // The ticks are lost with the boxes, so RecreateGroups has to read them before it calls this.
    // The list holds plain pointers and is emptied at once, before anything can follow a dead one.
    qDeleteAll(FGroupChecks);
    FGroupChecks.clear();
    const int Count = int(FDataConfig->Groups.size());
    // The division rounds up and one row remains when there are no groups: 5 groups give (5 + 1) /
    // 2 = 3 rows, and the fifth, with index 4, lands in column 0 of row 2.
    const int Rows = std::max(1, (Count + 1) / 2);
    GridPanel_Backup_Data->SetRowCollection(
        QList<TCellItem>(Rows, TCellItem{TSizeStyle::ssAbsolute, RowHeight}));
    for (int I = 0; I < Count; ++I) {
        const TConfigGroup &Group = *FDataConfig->Groups.at(size_t(I));
        auto *Box = new QCheckBox(Group.Title, GridPanel_Backup_Data);
        // The group's name is the way back from box to group: FrameToDataConfig and RecreateGroups
        // look the group up by it, so two groups must not share a name.
        Box->setObjectName(Group.Name);
        Box->setChecked(Group.Enabled());
        GridPanel_Backup_Data->AddControl(Box, I % 2, I / 2);
        FGroupChecks << Box;
    }
    GridPanel_Backup_Data->setFixedHeight(ScaleByDPI(this, Rows * RowHeight));
}

QString TFrameDataConfig::FolderAsShown(const QString &Folder) const
{
    return dataconfig::BackupFolderToStored(Folder, FDataConfig->Paths().DataFolder);
}

QString TFrameDataConfig::FolderFromShown(const QString &Text) const
{
    // Turns the text of the edit back into the folder that the options hold, the reverse of
    // FolderAsShown. Blanks typed around the path are cut before it is resolved.
    return dataconfig::BackupFolderFromStored(Text.trimmed(), FDataConfig->Paths().DataFolder);
}

// --- options ------------------------------------------------------------------------------

void TFrameDataConfig::SettingsLoad(const TIniFile32 &Ini, const QString &)
{
    // The section handed in is ignored in favour of the constant, which SettingsSave uses too, so
    // both always meet in the same place.
    FDataConfig->SettingsLoad(Ini, QString::fromLatin1(SettingsSection));
    DataConfigToFrame();
    // A hidden page can wait, since showEvent fits the window when the page appears.
    if (isVisible())
        FitWindow();
}

void TFrameDataConfig::SettingsSave(TIniFile32 &Ini, const QString &)
{
    // The controls are collected first; otherwise edits made since the last apply would be missing
    // from the file.
    FrameToDataConfig();
    FDataConfig->SettingsSave(Ini, QString::fromLatin1(SettingsSection));
}

void TFrameDataConfig::SettingsApply()
{
    FrameToDataConfig();
    RecreateGroups();
}

void TFrameDataConfig::DataConfigToFrame()
{
    RecreateGroups();
    const TDataConfigSettings S = FDataConfig->Options();
    Edit_BackupFolder->SetText(FolderAsShown(S.Backup_Folder));
    Check_Backup_CreateOnExit->setChecked(S.Backup_CreateOnExit);
    Check_Backup_OnePerDay->setChecked(S.Backup_OnePerDay);
    Check_Backup_Auto->setChecked(S.Backup_Auto);
    Edit_Backup_Interval->SetValueInt(S.Backup_Interval);
    // Only the fraction is a time of day: a value of 45000.25 is shown as 06:00.
    Edit_Backup_Time->SetTime(S.Backup_Time - std::floor(S.Backup_Time));
    Check_Backup_DeleteOld->setChecked(S.Backup_DeleteOld);
    Edit_Backup_DeleteOld_Count->SetValueInt(S.Backup_DeleteOld_Count);
    (S.Backup_ArchiveExt == u".7z" ? Radio_Backup_7Zip : Radio_Backup_Zip)->setChecked(true);
    // Called outright, because a box that already had the value set above sends no toggled signal.
    UpdateEnabled();
}

void TFrameDataConfig::FrameToDataConfig()
{
    // Starting from the current options keeps the fields that have no control on this page; a
    // fresh structure would reset them in SetOptions.
    TDataConfigSettings S = FDataConfig->Options();
    S.Backup_Folder = FolderFromShown(Edit_BackupFolder->Text());
    S.Backup_CreateOnExit = Check_Backup_CreateOnExit->isChecked();
    S.Backup_OnePerDay = Check_Backup_OnePerDay->isChecked();
    S.Backup_Auto = Check_Backup_Auto->isChecked();
    S.Backup_Interval = Edit_Backup_Interval->ValueInt();
    S.Backup_Time = Edit_Backup_Time->Time();
    S.Backup_DeleteOld = Check_Backup_DeleteOld->isChecked();
    S.Backup_DeleteOld_Count = Edit_Backup_DeleteOld_Count->ValueInt();
    S.Backup_ArchiveExt =
        Radio_Backup_7Zip->isChecked() ? QStringLiteral(".7z") : QStringLiteral(".zip");
    FDataConfig->SetOptions(S);
    // The enabled state lives in the groups and not in the options, so it is written separately. A
    // box whose group no longer exists is passed over.
    for (QCheckBox *Box : FGroupChecks)
        if (TConfigGroup *Group = FDataConfig->FindGroup(Box->objectName()))
            Group->Enable(Box->isChecked());
}

void TFrameDataConfig::RecreateGroups()
{
    // Taken now because LayOutGroups deletes the boxes at the end. On the first call there are
    // none, and the groups' own states stand.
    QMap<QString, bool> Ticks;
    for (QCheckBox *Box : FGroupChecks)
        Ticks.insert(Box->objectName(), Box->isChecked());
    {
        // A backup on the timer's worker reads the groups: they are rebuilt
        // only while nothing else works on them; the ticks are kept anyway.
        const TBackupGuard Guard(FDataConfig->BackupInProgress);
        if (Guard.Owned()) {
            // The new groups know nothing of the old states, so these are carried over by name. A
            // group that was not there before starts enabled.
            QMap<QString, bool> Stored;
            for (const auto &Group : FDataConfig->Groups)
                Stored.insert(Group->Name, Group->Enabled());
            FDataConfig->Clear();
            // Init asks for the group titles again, so they follow the texts of the current
            // interface language.
            FDataConfig->Init();
            for (const auto &Group : FDataConfig->Groups)
                Group->Enable(Stored.value(Group->Name, true));
        }
    }
    // The ticks are laid over last, so they win over the carried states, and they are applied even
    // when the rebuild was skipped. The guard has been released by then.
    for (auto It = Ticks.cbegin(); It != Ticks.cend(); ++It)
        if (TConfigGroup *Group = FDataConfig->FindGroup(It.key()))
            Group->Enable(It.value());
    LayOutGroups();
}

// --- backup, restore, reset ---------------------------------------------------------------

QString TFrameDataConfig::Backup(QWidget *Owner, bool ShowProcess, bool ShowResult,
                                 const QString &UpgradeVersion)
{
    // An empty result stands for each case without an archive. A missing archiver is reported only
    // with ShowResult, while a backup already under way is refused without a message.
    if (TZipUtil::GetZipExePath(false).isEmpty()) {
        if (ShowResult)
            TMessageBox::Error(Owner, Text("Error.7zip"));
        return QString();
    }
    if (IsBackuping())
        return QString();
    QString Archive;
    {
        // Without an owner neither window nor wait cursor appears. The block ends before any
        // message is shown: the progress window goes first, then the cursor, so the user answers
        // with the normal one.
        const bool Shown = ShowProcess && Owner;
        const TWaitCursor Cursor(Shown);
        const TBackupProgress Progress(*FDataConfig, Owner, Shown, "Info_BackupData");
        Progress.Run([&] { Archive = FDataConfig->Backup(UpgradeVersion); });
    }
    if (!ShowResult)
        return Archive;
    if (Archive.isEmpty()) {
        TMessageBox::Warning(Owner, Text("Config_Backup_NoData") + QLatin1Char('\n') +
                                        FDataConfig->BackupError());
        return Archive;
    }
    const int Choice = TMessageBox::Custom(
        Owner, TextFormat("Config_Backup_Done", {QDir::toNativeSeparators(Archive)}),
        {Text("ShowInExplorer"), ShowInExplorerResult, Text("Ok"), mrOk},
        TMessageBoxIcon::mbiInformation, {}, QString(), mrOk);
    if (Choice == ShowInExplorerResult)
        SelectInExplorer(Archive);
    return Archive;
}

bool TFrameDataConfig::Restore(QWidget *Owner, bool AllData)
{
    if (TZipUtil::GetZipExePath(false).isEmpty()) {
        TMessageBox::Error(Owner, Text("Error.7zip"));
        return false;
    }
    if (IsBackuping())
        return false;
    const TDataConfigSettings S = FDataConfig->Options();
    const QString Folder = TFileUtil::GetExistingFolder(S.Backup_Folder);
    const QStringList Filters{QStringLiteral("Zip (*.zip)"), QStringLiteral("7-Zip (*.7z)"),
                              Text("Mask.AllFiles") + QStringLiteral(" (*)")};
    // The filter of the configured format is preselected. Any value but ".7z" counts as Zip, the
    // same choice DataConfigToFrame makes for the radio buttons.
    QString Selected = S.Backup_ArchiveExt == u".7z" ? Filters.at(1) : Filters.at(0);
    // The button's translated caption serves as the dialog title, without the "&" that marks its
    // shortcut key. The proposed name is a pattern such as "Tallyvox-Backup*.zip".
    const QString Archive =
        QFileDialog::getOpenFileName(Owner, Button_BackupData_Load->text().remove(QLatin1Char('&')),
                                     QDir(Folder).filePath(FDataConfig->Backup_FileName +
                                                           QLatin1Char('*') + S.Backup_ArchiveExt),
                                     Filters.join(QStringLiteral(";;")), &Selected);
    if (Archive.isEmpty())
        return false;
    return RestoreFrom(Owner, Archive, AllData);
}

bool TFrameDataConfig::CheckVersion(QWidget *Owner, const QString &Archive)
{
    QString Version;
    // Only an archive of the same major version passes unasked; otherwise the user decides. An
    // unknown version leaves the switch and gets the question at the end.
    switch (FDataConfig->CheckArchiveVersion(Archive, Version)) {
    case TCommonDataConfig::TArchiveVersion::avSameMajor:
        return true;
    case TCommonDataConfig::TArchiveVersion::avOtherMajor:
        return TMessageBox::YesNo(Owner,
                                  TextFormat("Error.IncompatibleBackupVersion",
                                             {Version, FDataConfig->Paths().ProgramVersion}));
    case TCommonDataConfig::TArchiveVersion::avUnknown:
        break;
    }
    return TMessageBox::YesNo(Owner, Text("Error.UnknownBackupVersion"));
}

bool TFrameDataConfig::RestoreFrom(QWidget *Owner, const QString &Archive, bool AllData)
{
    // Tested again although Restore has done so, because a scheduled backup may have begun while
    // the file dialog was open.
    if (IsBackuping() || !CheckVersion(Owner, Archive))
        return false;
    // Yes and No both go on, and only the flag given to RestoreArchive differs. Any other answer
    // stops here, before a file is touched.
    const int Answer = TMessageBox::YesNoCancel(Owner, Text("Config_Restore_Reset_Confirm"));
    if (Answer != mrYes && Answer != mrNo)
        return false;
    // The data's folder monitor would report the restored files as the
    // user's changes; it stays off, as the program restarts afterwards.
    const bool MonitorWasOn = ::Data && !::Data->DiskMonitor.Paused();
    // Only a running monitor is paused, and the flag remembers it, so the failure branch does not
    // resume one that was already paused before.
    if (MonitorWasOn)
        ::Data->DiskMonitor.Pause();
    bool Restored = false;
    {
        const TBackupProgress Progress(*FDataConfig, Owner, true, "Info_RestoreData");
        Progress.Run(
            [&] { Restored = FDataConfig->RestoreArchive(Archive, Answer == mrYes, AllData); });
    }
    // After a failure the program keeps running, so the monitor has to watch again. The progress
    // window is already closed at this point and does not cover the error message.
    if (!Restored) {
        if (MonitorWasOn && ::Data)
            ::Data->DiskMonitor.Resume();
        TMessageBox::Error(Owner, FDataConfig->BackupError());
        return false;
    }
    // The files on disk are the restored ones: nothing in memory may be
    // written over them on the way out.
    if (::Settings)
        ::Settings->RestartApplication(false, true);
    // Also true without settings, in which case the files are restored but no restart is asked
    // for.
    return true;
}

void TFrameDataConfig::Reset(QWidget *Owner)
{
    if (IsBackuping() || !TMessageBox::YesNo(Owner, Text("Config_Reset_Confirm")))
        return;
    {
        const TWaitCursor Cursor(Owner != nullptr);
        // The busy test above was made before the question was answered, and a backup may have
        // begun meanwhile; a refusal here is reported as that.
        if (!FDataConfig->ResetConfiguration()) {
            TMessageBox::Error(Owner, Text("Error.BackupBusy"));
            return;
        }
    }
    // As after a restore, what is in memory must not be written over the files just reset.
    if (::Settings)
        ::Settings->RestartApplication(false, true);
}

// --- folder and crontab -------------------------------------------------------------------

void TFrameDataConfig::ShowFolder()
{
    // Reads the edit and not the configuration, so a folder just typed can be opened before it is
    // applied. A path that leads to a file is reported as not found too.
    const QString Folder = FolderFromShown(Edit_BackupFolder->Text());
    if (QFileInfo(Folder).isDir())
        ShellOpen(Folder);
    else
        TMessageBox::Error(this, Text("FolderNotFound") + QLatin1Char('\n') +
                                     QDir::toNativeSeparators(Folder));
}

QString TFrameDataConfig::TaskName() const
{
    // This name ends the crontab line, so SynchCreate and SynchDelete must both take it from here
    // to meet the same entry.
    return ::Settings ? ::Settings->Info_TaskName(QStringLiteral("Backup")) : QString();
}

void TFrameDataConfig::SynchCreate()
{
    try {
        // The time and interval come from the edits as they stand, applied or not. A time of 0.25
        // with interval 1 gives a line starting "0 6 * * * "; a longer interval counts its days
        // from today.
        const QByteArray Line =
            crontask::TaskLine(SecondsOfDay(Edit_Backup_Time->Time()),
                               Edit_Backup_Interval->ValueInt(), QDate::currentDate(),
                               crontask::BackupCommand(QCoreApplication::applicationFilePath(),
                                                       FDataConfig->Paths().DataFolder),
                               TaskName());
        // CreateTask replaces an entry of the same name, so pressing the button again changes the
        // schedule and adds no second line. Errors from building the line and from crontab both
        // end in the handler below.
        TMessageBox::Info(this, crontask::CreateTask(TaskName(), Line));
    } catch (const Exception &E) {
        TMessageBox::Error(this, Text("Error.CronTask") + QLatin1Char('\n') + E.Message());
    }
}

void TFrameDataConfig::SynchDelete()
{
    try {
        TMessageBox::Info(this, crontask::DeleteTask(TaskName()));
    } catch (const Exception &E) {
        TMessageBox::Error(this, Text("Error.CronTask") + QLatin1Char('\n') + E.Message());
    }
}

void TFrameDataConfig::SynchShow()
{
    try {
        // The search goes by program name and not by TaskName, so tasks of other profiles are
        // listed as well. When none is found a text says so, as the message would otherwise be
        // empty.
        const QString Lines =
            QString::fromUtf8(
                crontask::ProgramLines(crontask::ReadTable(),
                                       ::Settings ? ::Settings->Info_FullProgramName : QString()))
                .trimmed();
        TMessageBox::Info(this, Lines.isEmpty() ? Text("Info_CronTaskNone") : Lines);
    } catch (const Exception &E) {
        TMessageBox::Error(this, Text("Error.CronTask") + QLatin1Char('\n') + E.Message());
    }
}

// --- the settings window's hooks ----------------------------------------------------------

TDataConfigPageBinding::TDataConfigPageBinding()
{
    // The hooks are held outside this object, so it has to exist before the settings window asks
    // for its page. Load, save and apply look the page up at call time and do nothing when there
    // is none.
    TSettingsFormHooks &Hooks = SettingsFormHooks();
    Hooks.CreateConfigPage = [](QWidget *Sheet) {
        if (!::Settings)
            return;
        // Sheet becomes the parent and so deletes the page, which runs the page's backup on exit
        // if that is ticked.
        auto *Page = new TFrameDataConfig(Sheet, TDataConfig::FromSettings(*::Settings));
        if (Sheet->layout())
            Sheet->layout()->addWidget(Page);
    };
    Hooks.ConfigLoad = [](TIniFile32 &Ini, const QString &Section) {
        if (TFrameDataConfig *Page = TFrameDataConfig::Current())
            Page->SettingsLoad(Ini, Section);
    };
    Hooks.ConfigSave = [](TIniFile32 &Ini, const QString &Section) {
        if (TFrameDataConfig *Page = TFrameDataConfig::Current())
            Page->SettingsSave(Ini, Section);
    };
    Hooks.ConfigApply = [] {
        if (TFrameDataConfig *Page = TFrameDataConfig::Current())
            Page->SettingsApply();
    };
}

TDataConfigPageBinding::~TDataConfigPageBinding()
{
    TSettingsFormHooks &Hooks = SettingsFormHooks();
    // All four hooks are emptied, whoever set them last, so a second binding alive at the same
    // time would lose its hooks here.
    Hooks.CreateConfigPage = {};
    Hooks.ConfigLoad = {};
    Hooks.ConfigSave = {};
    Hooks.ConfigApply = {};
}
