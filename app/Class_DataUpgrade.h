#pragma once
// The steps that bring an older data folder up to the data format this
// program writes, and how the saved data version compares with it.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct TDataUpgradeProc
{
    bool Backup = false;        // a backup is offered before this step
    std::function<void()> Proc; // the step itself; may be empty
    QString Version;            // the data version the step brings the data to

    // Whether data of CurrentVersion still need this step.
    bool Active(const QString &CurrentVersion) const;
};

// The steps in ascending version order, as added.
class TDataUpgradeProcList
{
public:
    using TDebug = std::function<void(const QString &Saved, const QString &Step)>;

    void Add(const QString &Version, bool Backup, std::function<void()> Proc);
    bool Active(const QString &CurrentVersion) const;
    bool Backup(const QString &CurrentVersion) const;
    // Runs the pending steps in order, telling Debug before each; answers
    // whether any ran.
    bool Upgrade(const QString &CurrentVersion, const TDebug &Debug = TDebug()) const;
    // The newest data version: that of the last step.
    QString LastVersion() const;

private:
    std::vector<std::unique_ptr<TDataUpgradeProc>> FItems;
};

enum class TDataVersionState
{
    dvsNew,         // no data version yet: a new data folder
    dvsUnsupported, // newer than this program, or older than its major version
    dvsEqual,
    dvsOlder // steps are pending
};

namespace dataupgrade {

TDataVersionState VersionState(const QString &Saved, const QString &Current,
                               const QString &ProgramVersion);

// The data version to write when starting anyway: a newer program's data
// keep their version, so its steps are not run again by that program.
QString VersionToStamp(const QString &Saved, const QString &Current);

// The report field renames of data version 1.3.0, as pairs of old and new
// name; a longer name comes before the names it contains.
const QStringList &ReportFieldRenames_1_3_0();
// Cleans every template of the folder and renames the fields in them.
void UpgradeReports_1_3_0(const QString &ReportsFolder);

} // namespace dataupgrade
