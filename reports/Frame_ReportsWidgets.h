#pragma once
// The Reports page: the user's report templates in a list with the selected
// one's preview picture below, the tool bar that adds, copies, deletes,
// renames, refreshes, exports and imports templates, and on the right the
// selected template's report window with its own tool bar. The page fills
// the main window's Reports sheet.
#include "framework/Class_UserProp.h"

#include <QImage>
#include <QSplitter>
#include <QWidget>

#include <functional>

class QAction;
class QToolBar;
class TCommonDataReports;
class TCommonSettingsReports;
class TOVListView;
class TReportProp;
class TReportPropList;

// A picture scaled smoothly to fit the area, keeping its proportions and
// centred; empty without picture.
class TReportImage : public QWidget
{
public:
    explicit TReportImage(QWidget *Parent = nullptr);

    // False, and the area empty, when the file is missing or no picture.
    bool LoadFromFile(const QString &FileName);
    void Clear();
    const QImage &Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QImage FPicture;
    // The picture at the size last drawn.
    QImage FScaled;
};

// A splitter whose one side keeps its size while the whole is resized, as a
// panel docked to that side; the user still moves the handle.
class TFixedSideSplitter : public QSplitter
{
public:
    TFixedSideSplitter(Qt::Orientation Orientation, int FixedIndex, QWidget *Parent = nullptr);

    int FixedSize() const { return FFixedSize; }
    void SetFixedSize(int Value);

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void ApplySizes();

    int FFixedIndex;
    int FFixedSize = 0;
};

class TFrameReports : public QWidget
{
public:
    static constexpr const char *LanguageSection = "Common.Frame.Reports";

    // Whether the user holds the right; a refusal is shown over Owner when
    // one is given.
    using TAccessCheck = std::function<bool(TUserAccess Access, QWidget *Owner)>;

    // AData null: the process's registry. Fills AOwner when it is given.
    explicit TFrameReports(QWidget *AOwner, TCommonDataReports *AData = nullptr);
    ~TFrameReports() override;

    TReportProp *SelectedReport() const { return FSelectedReport; }
    bool HasSelectedReport() const { return FSelectedReport != nullptr; }
    TOVListView *ReportView() const { return FReportView; }
    TReportImage *Image() const { return FImage; }
    // The template list shown (the registry's user templates).
    TReportPropList &Reports() const;

    // The settings' rights by default; tests give their own.
    void SetAccessCheck(TAccessCheck Check);

    void UpdateFrame();
    void UpdateSelectedReport();
    void UpdateReportImage();
    void UpdateButtons();
    void UpdateData();
    void RepaintReportView();
    void SelectReportByFileName(const QString &ReportFileName);

    void SettingsLoad(const QString &ParentSection);
    void SettingsSave(const QString &ParentSection);

    // The tool-bar commands.
    void AddReport();
    void CopyReport();
    void DeleteReport();
    void RenameReport();
    void RefreshReports();
    void ExportReport();
    void ImportReport();
    void CreateReport();
    void DesignReport();
    void DesignParentReport();
    void ReportScreenShot();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    QAction *AddTool(QToolBar *ToolBar, const char *Name, int Icon,
                     void (TFrameReports::*Command)());
    void CreateControls();
    void UpdateColumns();
    bool HasAccess(TUserAccess Access, bool ShowRefusal);
    void SaveReports();
    void SelectRow(int Row);
    void Select(const TReportProp *Report);
    bool ListKey(int Key, Qt::KeyboardModifiers Modifiers);
    TCommonSettingsReports *Settings() const;

    TCommonDataReports *FData;
    TAccessCheck FAccessCheck;
    TReportProp *FSelectedReport = nullptr;

    TFixedSideSplitter *FSplitter = nullptr;
    TFixedSideSplitter *FLeftSplitter = nullptr;
    QToolBar *FToolBar = nullptr;
    QToolBar *FToolBar_Report = nullptr;
    TOVListView *FReportView = nullptr;
    QWidget *FPanel_Image = nullptr;
    TReportImage *FImage = nullptr;
    QWidget *FPanel_Report = nullptr;

    QAction *FToolButton_Add = nullptr;
    QAction *FToolButton_Copy = nullptr;
    QAction *FToolButton_Delete = nullptr;
    QAction *FToolButton_Refresh = nullptr;
    QAction *FToolButton_Edit_FileName = nullptr;
    QAction *FToolButton_Export = nullptr;
    QAction *FToolButton_Import = nullptr;
    QAction *FToolButton_Report_Create = nullptr;
    QAction *FToolButton_Report_Edit = nullptr;
    QAction *FToolButton_Report_EditParent = nullptr;
    QAction *FToolButton_Report_ScreenShot = nullptr;
};
