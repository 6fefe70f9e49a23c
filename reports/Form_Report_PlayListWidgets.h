#pragma once
// The report window of playlist templates: the loaded archive as the
// playlists it was played from (or as one list), its items and its period.
#include "reports/Form_Report_BaseWidgets.h"

class TMediaDataSet;
class TMediaList;
class TPeriodDataSet;
class TPlayListDataSet;
class TPlayLists;

class TFormReportPlayList : public TFormReportBase
{
public:
    static constexpr const char *LanguageSection = "Tallyvox.ReportPlayList";

    explicit TFormReportPlayList(QWidget *AOwner);
    ~TFormReportPlayList() override;

    void SettingsLoad() override;
    void SettingsSave() override;

    // Installs the window as the one of playlist templates.
    static void RegisterFactory();

    QCheckBox *Check_Split = nullptr;

protected:
    void DestroyData() override;
    bool PrepareData(bool NeedData) override;

private:
    std::unique_ptr<TPlayListDataSet> FPlayListDataSet;
    std::unique_ptr<TMediaDataSet> FMediaDataSet;
    std::unique_ptr<TMediaList> FMedias;
    QWidget *FOwner;
    std::unique_ptr<TPlayLists> FPlayLists;
    std::unique_ptr<TPeriodDataSet> FPeriodDataSet;
};
