#pragma once
// The picker of factory report templates: their kinds and titles, the
// selected one's preview picture, OK and Cancel.
#include <QDialog>

class QPushButton;
class TOVListView;
class TReportImage;
class TReportProp;
class TReportPropList;

class TFormSelectReport : public QDialog
{
public:
    static constexpr const char *LanguageSection = "Common.SelectReport";

    // AList null: the factory templates of the process's registry.
    TFormSelectReport(QWidget *AOwner, const TReportPropList *AList);
    ~TFormSelectReport() override;

    // Shows the picker over AOwner; on OK with a row selected ReportProp
    // becomes a copy of that template and the answer is true.
    static bool Execute(QWidget *AOwner, TReportProp &ReportProp,
                        const TReportPropList *AList = nullptr);

    TOVListView *ReportView() const { return FReportView; }
    TReportImage *Image() const { return FImage; }
    // The template of the selected row; null for none.
    const TReportProp *Selected() const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateControls();
    void SelectionChanged();

    const TReportPropList *FList;
    TOVListView *FReportView = nullptr;
    TReportImage *FImage = nullptr;
    QPushButton *FButton_Ok = nullptr;
    QPushButton *FButton_Cancel = nullptr;
};
