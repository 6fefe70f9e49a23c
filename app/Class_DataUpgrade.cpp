/*
 * Finds out how far a data folder's saved version lags behind the newest step and runs the steps
 * in between. Constructing TDataUpgrade registers the steps, takes the last one's version as the
 * current one and reads the saved version. Upgrade() then acts on State(): it stamps the version,
 * asks the user, or offers a backup, runs the pending steps and stamps afterwards. The functions
 * in dataupgrade hold the comparisons and the work of the steps, the second of which rebuilds a
 * report setting from the old main window's ini section.
 */
#include "app/Class_DataUpgrade.h"

#include "app/Class_CommonConfig.h"
#include "app/Class_Data.h"
#include "app/Class_Settings.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "core/Type_Functions.h"
#include "framework/Class_Debug.h"
#include "reports/Class_CleanReport.h"
#include "reports/Class_TallyvoxSettings.h"
#include "reports/Class_TallyvoxSource.h"

#include <algorithm>

using TStringTypeHelper::CompareVersion;

bool TDataUpgradeProc::Active(const QString &CurrentVersion) const
{
    // The comparison is strict: data of 1.3.0 skip the 1.3.0 step and still need the 1.4.0 one.
    return CompareVersion(CurrentVersion, Version) < 0;
}

// Steps stay in the order they are added, and nothing sorts them. Upgrade runs them in that order
// and LastVersion takes the last, so adding 1.4.0 before 1.3.0 would make 1.3.0 the current
// version.
void TDataUpgradeProcList::Add(const QString &Version, bool Backup, std::function<void()> Proc)
{
    auto item = std::make_unique<TDataUpgradeProc>();
    item->Backup = Backup;
    item->Proc = std::move(Proc);
    item->Version = Version;
    FItems.push_back(std::move(item));
}

bool TDataUpgradeProcList::Active(const QString &CurrentVersion) const
{
    return std::any_of(FItems.begin(), FItems.end(),
                       [&](const auto &item) { return item->Active(CurrentVersion); });
}

bool TDataUpgradeProcList::Backup(const QString &CurrentVersion) const
{
    // The step must be both flagged and pending; a flagged step the data have already passed
    // raises no backup question.
    return std::any_of(FItems.begin(), FItems.end(), [&](const auto &item) {
        return item->Backup && item->Active(CurrentVersion);
    });
}

bool TDataUpgradeProcList::Upgrade(const QString &CurrentVersion, const TDebug &Debug) const
{
    // CurrentVersion stays the same throughout the loop, so data of 1.2.0 get 1.3.0 and then
    // 1.4.0. An exception from a step leaves the loop at once and the later steps do not run.
    bool ran = false;
    for (const auto &item : FItems) {
        // A step without a Proc does no work and does not count as run, yet its version still
        // counts in LastVersion.
        if (!item->Proc || !item->Active(CurrentVersion))
            continue;
        // An empty std::function throws when called, and the default Debug is empty.
        if (Debug)
            Debug(CurrentVersion, item->Version);
        item->Proc();
        ran = true;
    }
    return ran;
}

QString TDataUpgradeProcList::LastVersion() const
{
    // back() on an empty vector is undefined. The empty string returned instead makes VersionState
    // answer dvsNew and SaveDataVersion write nothing.
    return FItems.empty() ? QString() : FItems.back()->Version;
}

namespace dataupgrade {

TDataVersionState VersionState(const QString &Saved, const QString &Current,
                               const QString &ProgramVersion)
{
    if (Saved.isEmpty() || Current.isEmpty())
        return TDataVersionState::dvsNew;
    // Program version 2.1.3 gives 2.0.0: saved data of 1.9.0 are then unsupported, while 2.0.0
    // passes this half of the test.
    const QString major = ProgramVersion.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".0.0");
    if (CompareVersion(Current, Saved) < 0 || CompareVersion(major, Saved) > 0)
        return TDataVersionState::dvsUnsupported;
    if (CompareVersion(Current, Saved) == 0)
        return TDataVersionState::dvsEqual;
    return TDataVersionState::dvsOlder;
}

const QStringList &ReportFieldRenames_1_3_0()
{
    // A flat list, old name at even positions and new name at odd ones. Were FileTime replaced
    // first, FileTimeAirStr would turn into DurationAirStr and its own pair would find nothing. No
    // new name contains an old one, so converted templates hold nothing left to rename.
    static const QStringList renames{
        QStringLiteral("FileTimeAirStr"), QStringLiteral("DurationLogStr"),
        QStringLiteral("FileTimeAir"),    QStringLiteral("DurationLog"),
        QStringLiteral("FileTimeStr"),    QStringLiteral("DurationStr"),
        QStringLiteral("FileTime"),       QStringLiteral("Duration"),
        QStringLiteral("FileTitle"),      QStringLiteral("Title"),
        QStringLiteral("TimesCount"),     QStringLiteral("SpotsCount"),
        QStringLiteral("SpotCount"),      QStringLiteral("SpotsCount"),
        QStringLiteral("FileStartTime"),  QStringLiteral("FileStartDateTime"),
        QStringLiteral("FileStopTime"),   QStringLiteral("FileStopDateTime"),
        QStringLiteral("ListStartTime"),  QStringLiteral("ListStartDateTime"),
    };
    return renames;
}

void UpgradeReports_1_3_0(const QString &ReportsFolder)
{
    TCleanReport cleaner;
    cleaner.CleanInFolder(ReportsFolder);
    cleaner.ReplaceInFolder(ReportsFolder, ReportFieldRenames_1_3_0());
}

QString VersionToStamp(const QString &Saved, const QString &Current)
{
    // With 1.4.0 as Current, a saved 1.5.0 stays 1.5.0, while 1.2.0 or an empty version becomes
    // 1.4.0.
    return !Saved.isEmpty() && CompareVersion(Saved, Current) > 0 ? Saved : Current;
}

} // namespace dataupgrade

// --- the old main window's report setting --------------------------------------------

namespace {

const QString OldReportSection = QStringLiteral("ReportSettings");

// The old window's check boxes and the play type each stood for.
const struct
{
    const char *Key;
    TPlayType PlayType;
} OldPlayTypeChecks[] = {
    {"Check_Files.Checked", TPlayType::ptFile},
    {"Check_Ads.Checked", TPlayType::ptAdvertise},
    {"Check_Jingles.Checked", TPlayType::ptJingle},
    {"Check_Music.Checked", TPlayType::ptMusic},
    {"Check_News.Checked", TPlayType::ptNews},
    {"Check_Programs.Checked", TPlayType::ptProgram},
};

// The old window's other check boxes and the field each fills.
const struct
{
    const char *Key;
    // A pointer to member lets one loop fill different fields, so a further check box needs just a
    // row here.
    bool TTallyvoxSettings::*Field;
} OldFlagChecks[] = {
    {"Check_InactivePlaylists.Checked", &TTallyvoxSettings::InactivePlaylists},
    {"Check_Include.Checked", &TTallyvoxSettings::UseInclude},
    {"Check_Exclude.Checked", &TTallyvoxSettings::UseExclude},
    {"Check_StartTime.Checked", &TTallyvoxSettings::UseStartTime},
    {"Check_Stat_UseFullPath.Checked", &TTallyvoxSettings::UseStatFullPath},
    {"Check_StopTime.Checked", &TTallyvoxSettings::UseStopTime},
};

bool OldFlag(const TIniFile32 &Ini, const char *Key)
{
    // A missing key reads as an unchecked box.
    return Ini.BooleanRead(OldReportSection, QString::fromLatin1(Key), false);
}

// A memo's lines, kept in one value with the two characters "\n" between them.
QStringList OldMemoLines(const TIniFile32 &Ini, const QString &Key)
{
    QString Text = Ini.StringRead(OldReportSection, Key, QString());
    // Splitting an empty text would give a list with one empty line instead of no lines.
    if (Text.isEmpty())
        return {};
    const QString Marker = QStringLiteral("\\n");
    // A memo's text ends with a line break that opens no line of its own.
    if (Text.endsWith(Marker))
        Text.chop(Marker.size());
    // The stored value a\nb\n loses its last marker and gives the lines a and b; blank lines in
    // between are kept.
    return Text.split(Marker);
}

} // namespace

namespace dataupgrade {

void ReportSettingFromMain(const TIniFile32 &MainIni, const TTallyvoxSourceList &Sources,
                           TTallyvoxSettings &Setting)
{
    // Whatever play types the setting came with are dropped, so that just the checked ones remain.
    Setting.PlayTypes = TPlayTypeSet();
    for (const auto &Check : OldPlayTypeChecks)
        if (OldFlag(MainIni, Check.Key))
            Setting.PlayTypes.Include(Check.PlayType);
    // Member access binds tighter than .*, so Check.Field is read first and then applied to
    // Setting.
    for (const auto &Check : OldFlagChecks)
        Setting.*Check.Field = OldFlag(MainIni, Check.Key);
    Setting.Include = OldMemoLines(MainIni, QStringLiteral("Memo_Include.Lines"));
    Setting.Exclude = OldMemoLines(MainIni, QStringLiteral("Memo_Exclude.Lines"));
    const int Type =
        MainIni.IntegerRead(OldReportSection, QStringLiteral("Group_ReportType.ItemIndex"), 0);
    // An index outside the enum, such as -1 or ReportTypeCount itself, becomes rtList instead of
    // an invalid enum value.
    Setting.ReportType =
        Type >= 0 && Type < ReportTypeCount ? TReportType(Type) : TReportType::rtList;
    Setting.StartDate =
        MainIni.DateRead(OldReportSection, QStringLiteral("Edit_StartDate.Date"), 0);
    Setting.StartTime =
        MainIni.TimeRead(OldReportSection, QStringLiteral("Edit_StartTime.Time"), 0);
    Setting.StopDate = MainIni.DateRead(OldReportSection, QStringLiteral("Edit_StopDate.Date"), 0);
    Setting.StopTime = MainIni.TimeRead(OldReportSection, QStringLiteral("Edit_StopTime.Time"), 0);
    if (Sources.IsEmpty())
        return;
    // An index beyond the list takes the nearest source: with three sources 5 becomes 2, and -1
    // becomes 0. The empty list has to be ruled out before this, since std::clamp is undefined
    // when its upper bound, here -1, lies below the lower.
    const int Index = std::clamp(
        MainIni.IntegerRead(OldReportSection, QStringLiteral("Group_ReportSource.ItemIndex"), 0), 0,
        Sources.Count() - 1);
    const TTallyvoxSource *Source = Sources.Items(Index);
    Setting.SourceFolder = Source->SourceFolder;
    Setting.SourceType = Source->SourceType;
}

void UpgradeReportSettings_1_4_0(TData &Data, const TIniFile32 &MainIni)
{
    // The upgrade runs before the lists are loaded: settings already stored
    // are read first, so that saving the list keeps them.
    Data.Load(TDataType::dtTallyvoxSettings);
    TTallyvoxSourceList &Sources = *Data.RepSourceList();
    // The old setting stores its source as a position, so the list is emptied before the discovery
    // fills it.
    Sources.Clear();
    Sources.LoadSources();
    std::unique_ptr<TTallyvoxSettings> Setting = Data.RepSettingsList()->NewItem();
    // Initialised before it is filled: fields the old window had no control for keep these
    // starting values.
    Setting->InitNewItem();
    ReportSettingFromMain(MainIni, Sources, *Setting);
    // Found anew by the full load that follows.
    Sources.Clear();
    Data.RepSettingsList()->Add(std::move(Setting), false, -1);
    Data.Save(TDataType::dtTallyvoxSettings);
}

} // namespace dataupgrade

// --- the upgrade ------------------------------------------------------------------------

TCommonDataUpgrade::TCommonDataUpgrade(TBasicSettings &Settings, TCommonData *Data,
                                       IDataUpgradeDialogs &Dialogs)
    : FSettings(Settings), FData(Data), FDialogs(Dialogs)
{}

void TCommonDataUpgrade::Create()
{
    // The steps have to be registered first, because the current version is read from the last of
    // them.
    InitUpgrades();
    Version_Data_Current = Upgrades.LastVersion();
    LoadVersions();
}

void TCommonDataUpgrade::LoadVersions()
{
    FSettings.LoadVersions();
    // Kept apart from the settings' own field: SaveDataVersion does not refresh it, so State()
    // goes on answering for the version found at loading.
    Version_Data_Saved = FSettings.Info_Version_Saved_Data;
}

void TCommonDataUpgrade::SaveDataVersion()
{
    if (Version_Data_Current.isEmpty())
        return;
    FSettings.Info_Version_Saved_Data =
        dataupgrade::VersionToStamp(Version_Data_Saved, Version_Data_Current);
    FSettings.SaveVersions();
}

TDataVersionState TCommonDataUpgrade::State() const
{
    return dataupgrade::VersionState(Version_Data_Saved, Version_Data_Current,
                                     FSettings.Info_Version);
}

void TCommonDataUpgrade::Close()
{
    // Whatever was read so far must not be written back on the way out.
    FSettings.IsExitWithoutSaving = true;
    // The exception unwinds out of Upgrade(), so no version is stamped and no step runs after it.
    throw EDataUpgradeClose(QStringLiteral("The program was closed before its data were upgraded"));
}

bool TCommonDataUpgrade::Upgrade(bool SkipBackup, TCommonDataConfig *DataConfig)
{
    switch (State()) {
    case TDataVersionState::dvsNew:
    case TDataVersionState::dvsEqual:
        // A new folder has nothing to convert and is stamped with the current version without
        // running a step.
        SaveDataVersion();
        return false;
    case TDataVersionState::dvsUnsupported:
        AskUnsupported(DataConfig);
        return false;
    case TDataVersionState::dvsOlder:
        break;
    }
    FSettings.SetStatus(Hooks::GetVar(QStringLiteral("InfoUpdatingData")));
    // Asked before the defaults are copied and the steps run, so that the archive holds the data
    // as they were. SkipBackup drops the question, not the steps.
    if (!SkipBackup && Upgrades.Backup(Version_Data_Saved))
        AskBackup(DataConfig);
    if (FData)
        FData->LoadDefaultData();
    const bool Ran =
        Upgrades.Upgrade(Version_Data_Saved, [](const QString &Saved, const QString &Step) {
            TDebug::Log(QStringLiteral("Data.Upgrade"), {Saved, Step}, QString());
        });
    // Reached once the steps have returned. If one throws, the old version stays stored and the
    // pending steps come up again at the next start.
    SaveDataVersion();
    return Ran;
}

void TCommonDataUpgrade::AskUnsupported(TCommonDataConfig *DataConfig)
{
    QList<TUpgradeAnswer> Answers;
    if (DataConfig)
        Answers << TUpgradeAnswer::uaRestoreBackup;
    Answers << TUpgradeAnswer::uaStartAnyway << TUpgradeAnswer::uaCloseApplication;
    const QString Text =
        Hooks::GetVarFormat(QStringLiteral("WarningUnsupportedDataVersion"), {Version_Data_Saved});
    switch (FDialogs.Ask(Text, Answers)) {
    case TUpgradeAnswer::uaStartAnyway:
        // No step runs on this path. A newer saved version is kept; an older one is raised to the
        // current version.
        SaveDataVersion();
        return;
    case TUpgradeAnswer::uaRestoreBackup:
        // The restore asked for the restart; the start-up runs on to its end.
        if (DataConfig && FDialogs.RestoreBackup(*DataConfig))
            return;
        Close();
    default:
        Close();
    }
}

void TCommonDataUpgrade::AskBackup(TCommonDataConfig *DataConfig)
{
    QList<TUpgradeAnswer> Answers;
    if (DataConfig)
        Answers << TUpgradeAnswer::uaCreateBackup;
    Answers << TUpgradeAnswer::uaSkipBackup << TUpgradeAnswer::uaCloseApplication;
    // Returning means the upgrade may go on; the other outcomes, a closed box included, throw
    // through Close(), so the caller needs no result.
    switch (FDialogs.Ask(Hooks::GetVar(QStringLiteral("QuestionConfigBackup")), Answers)) {
    case TUpgradeAnswer::uaSkipBackup:
        return;
    case TUpgradeAnswer::uaCreateBackup:
        // Without an archive the data stay as they are and the program closes.
        if (DataConfig && !FDialogs.Backup(*DataConfig, Version_Data_Saved).isEmpty())
            return;
        Close();
    default:
        Close();
    }
}

TDataUpgrade::TDataUpgrade(TSettings &Settings, TData &Data, IDataUpgradeDialogs &Dialogs)
    : TCommonDataUpgrade(Settings, &Data, Dialogs), FTallyvoxSettings(Settings), FTallyvoxData(Data)
{
    // Called here, InitUpgrades reaches this class's override, and the references that the steps
    // use are already set.
    Create();
}

void TDataUpgrade::InitUpgrades()
{
    // The lambdas capture this, so the folder and the ini file are looked up when a step runs, not
    // when it is added. A new step goes last, with a higher version, and thereby becomes the
    // current data version.
    Upgrades.Add(QStringLiteral("1.3.0"), true,
                 [this] { dataupgrade::UpgradeReports_1_3_0(FTallyvoxSettings.Folder_Reports); });
    Upgrades.Add(QStringLiteral("1.4.0"), true, [this] {
        dataupgrade::UpgradeReportSettings_1_4_0(FTallyvoxData, *FTallyvoxSettings.IniFile_Main);
    });
}
