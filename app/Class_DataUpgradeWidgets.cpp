// The message boxes of the data upgrade, and the restore it offers for data
// this program cannot read.
#include "app/Class_CommonConfig.h"
#include "app/Class_DataUpgrade.h"
#include "app/Class_Settings.h"
#include "core/Exe_Functions.h"
#include "core/Extension_Functions.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Thread_Functions.h"
#include "framework/Form_ProcessDisplay.h"
#include "framework/MessageBox_Functions.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QVariantList>

namespace {

// The language key of each answer's button.
const struct
{
    TUpgradeAnswer Answer;
    const char *Key;
} AnswerCaptions[] = {
    {TUpgradeAnswer::uaRestoreBackup, "RestoreBackup"},
    {TUpgradeAnswer::uaStartAnyway, "StartAnyway"},
    {TUpgradeAnswer::uaCloseApplication, "CloseApplication"},
    {TUpgradeAnswer::uaCreateBackup, "UpdateCreateBackup"},
    {TUpgradeAnswer::uaSkipBackup, "UpdateSkipBackup"},
};

// Button results well clear of the standard ones (Cancel is the title-bar close).
constexpr int AnswerBase = 100;

QString AnswerCaption(TUpgradeAnswer Answer)
{
    for (const auto &Item : AnswerCaptions)
        if (Item.Answer == Answer)
            return Hooks::GetVar(QString::fromLatin1(Item.Key));
    return {};
}

// "caption (*.a *.b)" for the file dialog.
QString NameFilter(TExtensionType Type)
{
    QString Masks = TExtension::GetMask(Type);
    Masks.replace(QLatin1Char(';'), QLatin1Char(' '));
    return TExtension::Caption(Type) + QStringLiteral(" (") + Masks + QLatin1Char(')');
}

// The archive to restore from, chosen in the backup folder; empty on cancel.
QString ChooseArchive(const TCommonDataConfig &Config)
{
    const QString Folder = TFileUtil::GetExistingFolder(Config.DataConfigSettings.Backup_Folder);
    QFileDialog Dialog(nullptr, Hooks::GetVar(QStringLiteral("RestoreBackup")),
                       Folder.isEmpty() ? QDir::homePath() : Folder);
    Dialog.setObjectName(QStringLiteral("OpenDialog_Backup"));
    Dialog.setFileMode(QFileDialog::ExistingFile);
    Dialog.setNameFilters({NameFilter(TExtensionType::extZip), NameFilter(TExtensionType::ext7Zip),
                           NameFilter(TExtensionType::extAll)});
    if (Config.DataConfigSettings.Backup_ArchiveExt.compare(QStringLiteral(".7z"),
                                                            Qt::CaseInsensitive) == 0)
        Dialog.selectNameFilter(NameFilter(TExtensionType::ext7Zip));
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return {};
    return Dialog.selectedFiles().constFirst();
}

// An archive of another major version, or of none, is restored only when the user agrees.
bool AcceptArchiveVersion(TCommonDataConfig &Config, const QString &Archive)
{
    QString Version;
    switch (Config.CheckArchiveVersion(Archive, Version)) {
    case TCommonDataConfig::TArchiveVersion::avSameMajor:
        return true;
    case TCommonDataConfig::TArchiveVersion::avOtherMajor:
        return TMessageBox::YesNo(
            nullptr,
            Hooks::GetVarFormat(QStringLiteral("Error.IncompatibleBackupVersion"), {Version}));
    case TCommonDataConfig::TArchiveVersion::avUnknown:
        break;
    }
    return TMessageBox::YesNo(nullptr, Hooks::GetVar(QStringLiteral("Error.UnknownBackupVersion")));
}

class TDataUpgradeWindowDialogs : public IDataUpgradeDialogs
{
public:
    TUpgradeAnswer Ask(const QString &Text, const QList<TUpgradeAnswer> &Answers) override
    {
        QVariantList Buttons;
        for (const TUpgradeAnswer Answer : Answers)
            Buttons << AnswerCaption(Answer) << AnswerBase + int(Answer);
        const int Result =
            TMessageBox::Custom(nullptr, Text, Buttons, TMessageBoxIcon::mbiWarning, {}, QString(),
                                Answers.isEmpty() ? -1 : AnswerBase + int(Answers.constFirst()));
        for (const TUpgradeAnswer Answer : Answers)
            if (Result == AnswerBase + int(Answer))
                return Answer;
        return TUpgradeAnswer::uaNone;
    }

    void BackupDone(const QString &Archive) override
    {
        constexpr int ShowInExplorer = AnswerBase - 1;
        const QVariantList Buttons{Hooks::GetVar(QStringLiteral("ShowInExplorer")), ShowInExplorer,
                                   Hooks::GetVar(QStringLiteral("Ok")), mrOk};
        if (TMessageBox::Custom(
                nullptr, Hooks::GetVarFormat(QStringLiteral("Config_Backup_Done"), {Archive}),
                Buttons, TMessageBoxIcon::mbiInformation, {}, QString(), mrOk) == ShowInExplorer)
            SelectInExplorer(Archive);
    }

    void BackupFailed(const QString &Reason) override
    {
        QString Text = Hooks::GetVar(QStringLiteral("Config_Backup_NoData"));
        if (!Reason.isEmpty())
            Text += QLatin1Char('\n') + Reason;
        TMessageBox::Warning(nullptr, Text);
    }

    void Busy(const std::function<void()> &Work) override
    {
        TFormProcessDisplay Progress(nullptr, Hooks::GetVar(QStringLiteral("WindowBackup")), true,
                                     false);
        Progress.ProcessStart();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto Done = [&Progress] {
            QGuiApplication::restoreOverrideCursor();
            Progress.ProcessStop();
        };
        try {
            // On a worker, so that the window keeps being drawn while 7-Zip packs.
            TThreadUtil::RunWait(Work);
        } catch (...) {
            Done();
            throw;
        }
        Done();
    }

    bool RestoreBackup(TCommonDataConfig &Config) override
    {
        const QString Archive = ChooseArchive(Config);
        if (Archive.isEmpty() || !AcceptArchiveVersion(Config, Archive))
            return false;
        const int Reset = TMessageBox::YesNoCancel(
            nullptr, Hooks::GetVar(QStringLiteral("Config_Restore_Reset_Confirm")));
        if (Reset != mrYes && Reset != mrNo)
            return false;
        if (!Config.RestoreArchive(Archive, Reset == mrYes, true)) {
            TMessageBox::Error(nullptr, Config.BackupError());
            return false;
        }
        // The start-up sees the request and ends without a message loop;
        // the settings object then starts the program on the restored data.
        if (Settings)
            Settings->RestartApplication(false, true);
        return true;
    }
};

} // namespace

std::unique_ptr<IDataUpgradeDialogs> NewDataUpgradeWindowDialogs()
{
    return std::make_unique<TDataUpgradeWindowDialogs>();
}
