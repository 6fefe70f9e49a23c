/*
 * Feeds a report with the loaded archive in three forms: playlists, a flat item list and a period.
 * PrepareData creates the data sets, asks the provider for the loader, copies its items into lists
 * owned by the window and points the data sets at those copies. DestroyData undoes this after an
 * operation, releasing the data sets before the lists they read. The split choice is kept in the
 * template's own settings.
 */
#include "reports/Form_Report_PlayListWidgets.h"

#include "framework/Lang.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_MediaList.h"
#include "media/Class_PlayLists.h"
#include "reports/Class_ReportProp.h"
#include "reports/Class_TallyvoxLoader.h"
#include "reports/Class_TallyvoxSettings.h"
#include "reports/DataSet_Media.h"
#include "reports/DataSet_Period.h"
#include "reports/DataSet_PlayList.h"
#include "reports/Form_Report_PlayList.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace {
const QString SectionSettings = QStringLiteral("Settings");
const QString KeySplit = QStringLiteral("Split");
} // namespace

TFormReportPlayList::TFormReportPlayList(QWidget *AOwner)
    : TFormReportBase(AOwner), FMedias(std::make_unique<TMediaList>(true)), FOwner(AOwner),
      FPlayLists(std::make_unique<TPlayLists>(true))
{
    setObjectName(QStringLiteral("FormReportPlayList"));
    Check_Split = new QCheckBox(this);
    Check_Split->setObjectName(QStringLiteral("Check_Split"));
    Check_Split->setChecked(false);
    MainLayout()->addWidget(Check_Split);
    MainLayout()->addStretch(1);
    InstallKeyPreview();
    CreateLanguage(this, QString::fromLatin1(LanguageSection));
    TranslateFormIfPossible(this);
}

TFormReportPlayList::~TFormReportPlayList()
{
    // Members die in reverse order of declaration, which would free FPlayLists and FMedias while
    // the data sets borrowing them still exist. This call drops the data sets first.
    TFormReportPlayList::DestroyData();
}

void TFormReportPlayList::RegisterFactory()
{
    ReportFormFactory::Set(
        [](TReportFormType AType, QWidget *AOwner) -> std::unique_ptr<IReportForm> {
            if (AType != TReportFormType::trtPlayList)
                return nullptr;
            return std::make_unique<TReportFormHandle>(new TFormReportPlayList(AOwner));
        });
}

void TFormReportPlayList::SettingsLoad()
{
    TFormReportBase::SettingsLoad();
    // A template without a settings file leaves the box as it was.
    if (Report() && Report()->SettingsIni)
        Check_Split->setChecked(Report()->SettingsIni->BooleanRead(SectionSettings, KeySplit, false));
}

void TFormReportPlayList::SettingsSave()
{
    TFormReportBase::SettingsSave();
    if (Report() && Report()->SettingsIni)
        Report()->SettingsIni->BooleanWrite(SectionSettings, KeySplit, Check_Split->isChecked());
}

bool TFormReportPlayList::PrepareData(bool NeedData)
{
    // The base answer is held back and returned at the end, so this window's data sets are created
    // even when it is false.
    const bool Answer = TFormReportBase::PrepareData(NeedData);
    TCommonDataSets *Sets = FDataSets.get();
    FPlayListDataSet = TCommonDataSet::Create<TPlayListDataSet>(Sets, QStringLiteral("PlayList"));
    FMediaDataSet = TCommonDataSet::Create<TMediaDataSet>(Sets, QStringLiteral("File"));
    FPeriodDataSet = TCommonDataSet::Create<TPeriodDataSet>(Sets, QStringLiteral("Period"));

    const TTallyvoxLoader *Loader = ReportLoaderProvider::Get();
    const TTallyvoxSettings *Loaded = Loader ? Loader->RepSettings : nullptr;
    if (!Loaded) {
        // The layout editor opens without an archive; a report needs one.
        if (NeedData) {
            Warning(QStringLiteral("Tallyvox.Warning.NoDataForReport"));
            return false;
        }
        return Answer;
    }
    FPeriodDataSet->FStartDateTime = Loaded->StartDateTime();
    FPeriodDataSet->FStopDateTime = Loaded->StopDateTime();

    // Split only where the user can see the box that asks for it.
    ReportPlayLists::Split(Loader->Medias, Check_Split->isChecked() && !Check_Split->isHidden(),
                           *FPlayLists);
    FPlayListDataSet->SetData(*FPlayLists);
    // A second, independent copy of the items: the playlists above own theirs, and this flat list
    // keeps the archive's items together for the "File" data set, whether or not they were split.
    FMedias->AssignCopy(Loader->Medias);
    FMediaDataSet->SetData(*FMedias);
    return Answer;
}

void TFormReportPlayList::DestroyData()
{
    TFormReportBase::DestroyData();
    FPlayListDataSet.reset();
    FPeriodDataSet.reset();
    FMediaDataSet.reset();
    // The window's copies go with the data sets that borrowed them.
    FPlayLists->Clear();
    FMedias->Clear();
}
