#include "app/Class_DataUpgrade.h"

#include "core/Type_Functions.h"
#include "reports/Class_CleanReport.h"

#include <algorithm>

using TStringTypeHelper::CompareVersion;

bool TDataUpgradeProc::Active(const QString &CurrentVersion) const
{
    return CompareVersion(CurrentVersion, Version) < 0;
}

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
    return std::any_of(FItems.begin(), FItems.end(), [&](const auto &item) {
        return item->Backup && item->Active(CurrentVersion);
    });
}

bool TDataUpgradeProcList::Upgrade(const QString &CurrentVersion, const TDebug &Debug) const
{
    bool ran = false;
    for (const auto &item : FItems) {
        if (!item->Proc || !item->Active(CurrentVersion))
            continue;
        if (Debug)
            Debug(CurrentVersion, item->Version);
        item->Proc();
        ran = true;
    }
    return ran;
}

QString TDataUpgradeProcList::LastVersion() const
{
    return FItems.empty() ? QString() : FItems.back()->Version;
}

namespace dataupgrade {

TDataVersionState VersionState(const QString &Saved, const QString &Current,
                               const QString &ProgramVersion)
{
    if (Saved.isEmpty() || Current.isEmpty())
        return TDataVersionState::dvsNew;
    const QString major = ProgramVersion.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".0.0");
    if (CompareVersion(Current, Saved) < 0 || CompareVersion(major, Saved) > 0)
        return TDataVersionState::dvsUnsupported;
    if (CompareVersion(Current, Saved) == 0)
        return TDataVersionState::dvsEqual;
    return TDataVersionState::dvsOlder;
}

const QStringList &ReportFieldRenames_1_3_0()
{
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
    return !Saved.isEmpty() && CompareVersion(Saved, Current) > 0 ? Saved : Current;
}

} // namespace dataupgrade
