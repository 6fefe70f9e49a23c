#pragma once
// The preview of a prepared report: the pages one below the other at a zoom,
// a navigator, find, print, the exports and the page setup. Only the pages
// that meet the viewport are painted, so long reports scroll smoothly.
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"

#include <QAbstractScrollArea>
#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QRadioButton;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QSpinBox;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TfrxReport;

enum class TfrxZoomMode
{
    zmCustom,
    zmWholePage,
    zmPageWidth
};

class TfrxPreviewPages : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TfrxPreviewPages(QWidget *Parent = nullptr);

    void SetReport(const TfrxPreparedReport *Report);
    // Lays the pages out again after the report changed.
    void Reload();

    double Zoom() const { return FZoom; }
    TfrxZoomMode ZoomMode() const { return FZoomMode; }
    // A custom zoom, kept between 5 % and 800 %.
    void SetZoom(double Zoom);
    void SetZoomMode(TfrxZoomMode Mode);
    void ZoomIn();
    void ZoomOut();

    // 0-based: the page at the top of the view.
    int CurrentPage() const;
    void SetCurrentPage(int Index);
    // Shows page Index from Top (pixels at 96 dpi from the paper's top) down.
    void ShowPosition(int Index, double Top);
    int PageCount() const;

    // Marks a found memo and scrolls it into view.
    void SetHighlight(const TfrxFoundText &Found);
    const TfrxFoundText &Highlight() const { return FHighlight; }

    // How many pages the last paint drew.
    int PaintedPages() const { return FPaintedPages; }

signals:
    void CurrentPageChanged(int Index);
    void ZoomChanged(double Zoom);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void scrollContentsBy(int Dx, int Dy) override;

private:
    void ApplyZoom(double Zoom, bool KeepPage);
    void UpdateScrollBars();
    void PaintPage(QPainter &Painter, int Index, const QRectF &Rect);
    void ScrollTo(int Value);
    void NotifyPage();

    const TfrxPreparedReport *FReport = nullptr;
    TfrxPreview::TPageStack FStack;
    double FZoom = 1;
    TfrxZoomMode FZoomMode = TfrxZoomMode::zmPageWidth;
    TfrxFoundText FHighlight;
    int FPaintedPages = 0;
    int FLastPage = -1;
    // The page the navigator chose, until the user scrolls.
    int FCurrent = 0;
    bool FSettingPage = false;
};

class TfrxPreviewForm : public QDialog
{
    Q_OBJECT
public:
    TfrxPreviewForm(TfrxReport &Report, QWidget *Parent = nullptr);
    ~TfrxPreviewForm() override;

    // The report's show-prepared operation: the preview of what Report
    // prepared last, modal.
    static void ShowPreparedReport(TfrxReport &Report, QWidget *Parent = nullptr);

    TfrxPreviewPages *Pages() const { return FPages; }
    // The outline panel: one item per entry, children under their parents;
    // the outline button shows and hides it.
    QTreeWidget *Outline() const { return FOutline; }
    QAction *Action(const QString &Name) const;

    // Finds the next memo holding Text after the last one found; false when none.
    bool FindNext(const QString &Text);
    // Prints the printer's page range and copies of the prepared report.
    bool PrintTo(QPrinter &Printer);
    // The export of Format, through its dialog unless switched off in its settings.
    bool ExportTo(TfrxExportFormat Format);
    // Writes the page setup into the layout and prepares the report again.
    bool ApplyPageSetup(const TfrxPreview::TPageSetup &Setup);

    // Saves the prepared pages as a ".fp3" file, or replaces them with those of
    // one; false (the error shown) when that fails, and nothing changes then.
    bool SaveTo(const QString &FileName);
    bool LoadFrom(const QString &FileName);
    // The page tools on the current page.
    void AddPage();
    void DeletePage();
    // By -1 moves the current page up, by 1 down.
    void MovePage(int By);
    // Opens the layout editor on the report's layout, then prepares it again.
    void EditLayout();

    // Replaces the export's dialog in tests: answers whether to go on.
    std::function<bool(TfrxCustomExport &Export)> OnExportDialog;
    // Replaces the layout editor in tests.
    std::function<void(TfrxReport &Report)> OnEditLayout;

protected:
    void changeEvent(QEvent *Event) override;

private:
    void CreateActions();
    void CreateToolBar();
    void RetranslateTexts();
    void UpdateNavigator();
    void Print();
    void PageSetup();
    void QuickExport();
    void Save();
    void Open();
    void PagesChanged(int Current);
    void FillOutline();
    void OutlineChosen(const QTreeWidgetItem *Item);
    static QString FileFilter();
    void FindFromEdit();
    void LoadSettings();
    void SaveSettings() const;

    TfrxReport &FReport;
    TfrxPreviewPages *FPages;
    QTreeWidget *FOutline;
    QToolBar *FToolBar;
    QToolBar *FFindBar;
    QMenu *FExportMenu;
    QSpinBox *FPageNumber;
    QLabel *FPageCount;
    QLineEdit *FFindEdit;
    QLabel *FStatus;
    std::map<QString, QAction *> FActions;
    // The format of the last export, for the quick export.
    TfrxExportFormat FLastExport = TfrxExportFormat::efPDF;
};

// Paper, orientation and margins of the report's pages.
class TfrxPageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    TfrxPageSetupDialog(const TfrxPreview::TPageSetup &Setup, QWidget *Parent = nullptr);
    TfrxPreview::TPageSetup Setup() const;

private:
    void PaperChosen(int Index);
    void SizeEdited();

    QComboBox *FPaper;
    QDoubleSpinBox *FWidth;
    QDoubleSpinBox *FHeight;
    QRadioButton *FPortrait;
    QRadioButton *FLandscape;
    QDoubleSpinBox *FMargins[4];
};
