#pragma once
// The report window of a template, shown on the Reports page while the
// template is selected: its title, its counter, and the operations that
// fill the layout from the program's data (the report with its preview,
// the preview picture, the layout editor). The data sets of an operation
// live only while it runs.
#include "reports/Class_ReportTypes.h"
#include "reports/DataSet_Common.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;
class TFirm;
class TFirmDataSet;
class TFrameReports;
class TfrxReport;
class TProfileDataSet;
class TReportDataSet;
class TReportProp;

class TFormReportBase : public QWidget
{
public:
    // What the window opens on a prepared report or a loaded layout: the
    // engine's preview and its layout editor, modal. Tests put their own.
    using TShowReport = std::function<void(TfrxReport &Report, QWidget *Owner)>;
    static TShowReport ShowPreview;
    static TShowReport ShowDesigner;

    // AOwner must be the Reports page.
    explicit TFormReportBase(QWidget *AOwner);
    ~TFormReportBase() override;

    TReportProp *Report() const { return FReport; }
    void SetReport(TReportProp *AReport);
    TCommonDataSets &DataSets() const { return *FDataSets; }

    virtual void SettingsLoad();
    virtual void SettingsSave();
    virtual void UpdateData() {}

    void CreateReport();
    void CreateReportScreenShot();
    void DesignReport();
    void DesignParentReport();

    // The program's report functions, then the engine's fallback.
    virtual QVariant DoUserFunction(const QString &MethodName, const QVariantList &Params);

    QLineEdit *Edit_Title = nullptr;
    QCheckBox *Check_Counter = nullptr;
    QSpinBox *Edit_Counter = nullptr;

protected:
    // Frees the data sets of an operation; runs after every one, also when
    // it failed or raised.
    virtual void DestroyData();
    // Makes the data sets; false stops the operation.
    virtual bool PrepareData(bool NeedData);
    virtual void PrepareFunctions();

    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    // The window sees the keys of every control it holds first.
    void InstallKeyPreview();
    QVBoxLayout *MainLayout() const { return FLayout; }
    TFrameReports *FrameReports() const { return FFrameReports; }
    void Warning(const QString &Key);

    bool IsLoading = false;
    std::unique_ptr<TCommonDataSets> FDataSets;

private:
    bool PrepareTemplate(bool NeedData, bool UseParent);
    void UpdateCaption();
    void TitleEdited(const QString &Text);
    void StepCounter();

    QGroupBox *Group_Title = nullptr;
    QGroupBox *Group_Counter = nullptr;
    QVBoxLayout *FLayout = nullptr;
    TFrameReports *FFrameReports = nullptr;
    TReportProp *FReport = nullptr;
    // Stands in for the station's firm while no firm list is registered.
    std::unique_ptr<TFirm> FNoFirm;
    std::unique_ptr<TFirmDataSet> FMyFirmData;
    std::unique_ptr<TProfileDataSet> FProfileData;
    std::unique_ptr<TReportDataSet> FReportData;
};

// The template's side of its window: the window may go on its own (with the
// page that holds it), so the template holds it only through a guarded
// pointer, and frees it when the template goes.
class TReportFormHandle : public IReportForm
{
public:
    explicit TReportFormHandle(TFormReportBase *AForm);
    ~TReportFormHandle() override;

    TFormReportBase *Form() const { return FForm.data(); }
    bool Alive() const override { return !FForm.isNull(); }
    void EmbedIn(QWidget *AParent) override;
    void SetReport(TReportProp *AReport) override;
    void SettingsLoad() override;
    void SettingsSave() override;
    void Show() override;
    void Hide() override;
    void UpdateData() override;
    void CreateReport() override;
    void CreateReportScreenShot() override;
    void DesignReport() override;
    void DesignParentReport() override;

private:
    QPointer<TFormReportBase> FForm;
};
