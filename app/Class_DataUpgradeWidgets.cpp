// The message boxes of the data upgrade; the restore it offers for data this
// program cannot read is the Configuration page's.
#include "app/Class_CommonConfig.h"
#include "app/Class_DataUpgrade.h"
#include "app/Frame_DataConfig.h"
#include "app/Frame_DataConfigWidgets.h"
#include "core/Exe_Functions.h"
#include "core/Hooks.h"
#include "core/Thread_Functions.h"
#include "framework/Form_ProcessDisplay.h"
#include "framework/MessageBox_Functions.h"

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
        // The Configuration page restores: its file dialog, version check
        // and reset question, then the request to restart on the restored data.
        TFrameDataConfig *Page = TFrameDataConfig::Current();
        return Page && &Page->DataConfig() == &Config && Page->Restore(nullptr, true);
    }
};

} // namespace

std::unique_ptr<IDataUpgradeDialogs> NewDataUpgradeWindowDialogs()
{
    return std::make_unique<TDataUpgradeWindowDialogs>();
}
