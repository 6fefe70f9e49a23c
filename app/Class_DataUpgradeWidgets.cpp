// The message boxes of the data upgrade; the restore it offers for data this
// program cannot read is the Configuration page's.
#include "app/Class_CommonConfig.h"
#include "app/Class_DataUpgrade.h"
#include "app/Frame_DataConfig.h"
#include "app/Frame_DataConfigWidgets.h"
#include "core/Hooks.h"
#include "framework/MessageBox_Functions.h"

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

    QString Backup(TCommonDataConfig &Config, const QString &UpgradeVersion) override
    {
        // The Configuration page's backup, with its result message.
        TFrameDataConfig *Page = TFrameDataConfig::Current();
        if (Page && &Page->DataConfig() == &Config)
            return Page->Backup(nullptr, true, true, UpgradeVersion);
        const QString Archive = Config.Backup(UpgradeVersion);
        if (Archive.isEmpty())
            TMessageBox::Warning(nullptr, Hooks::GetVar(QStringLiteral("Config_Backup_NoData")) +
                                              QLatin1Char('\n') + Config.BackupError());
        return Archive;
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
