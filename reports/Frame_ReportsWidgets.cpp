/*
 * Keeps a list, a report window and the buttons in step through one pointer, FSelectedReport. Both
 * a click on a row and a call of SelectRow end in UpdateSelectedReport, which swaps the shown
 * window, reloads the preview and recomputes the buttons. UpdateFrame drops the pointer, recounts
 * the rows and selects again, so it has to run after a change to the template list and before
 * Select looks for a particular template. Add, copy and import follow that path: save,
 * UpdateFrame, Select. The two splitters hold one pane at a remembered size, which SettingsLoad
 * and SettingsSave carry between runs.
 */
#include "reports/Frame_ReportsWidgets.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "framework/Lang.h"
#include "framework/OVListView.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_CommonSettings_Reports.h"
#include "reports/Class_CommonDataReports.h"
#include "reports/Class_ReportProp.h"
#include "reports/Form_SelectReport.h"
#include "reports/Frame_Reports.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sizes at 96 DPI.
constexpr int DefaultTableWidth = 420;
constexpr int DefaultImageHeight = 220;
constexpr int MinListHeight = 64;
constexpr int ToolIconSize = 20;

QString Section(const QString &ParentSection)
{
    return ReportsPage::SettingsSection(ParentSection);
}

QToolBar *NewToolBar(const char *Name, QWidget *Parent)
{
    auto *Bar = new QToolBar(Parent);
    Bar->setObjectName(QLatin1String(Name));
    Bar->setIconSize(QSize(ScaleByDPI(Parent, ToolIconSize), ScaleByDPI(Parent, ToolIconSize)));
    Bar->setMovable(false);
    Bar->setFloatable(false);
    return Bar;
}

} // namespace

// --- TReportImage -----------------------------------------------------------

TReportImage::TReportImage(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("Image"));
    // No size hint depends on the picture, so a large one cannot push the panes around it.
    setMinimumSize(1, 1);
}

bool TReportImage::LoadFromFile(const QString &FileName)
{
    // Clearing first leaves the area blank on failure. It also drops FScaled, which paintEvent
    // checks by size alone: a new picture of the same size would otherwise be drawn as the old
    // one.
    Clear();
    QImage Loaded;
    if (FileName.isEmpty() || !TFileUtil::FileExists(FileName) || !Loaded.load(FileName))
        return false;
    // Premultiplied ARGB is a format QPainter draws quickly, so the conversion is paid once here
    // and not at each paint.
    FPicture = Loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    update();
    return true;
}

void TReportImage::Clear()
{
    FPicture = QImage();
    FScaled = QImage();
    update();
}

void TReportImage::paintEvent(QPaintEvent *Event)
{
    Q_UNUSED(Event);
    if (FPicture.isNull())
        return;
    // An 800 x 600 picture in a 400 x 220 area gives 293 x 220, drawn at x = (400 - 293) / 2 = 53
    // and y = 0.
    const QSize Fit = FPicture.size().scaled(size(), Qt::KeepAspectRatio);
    // A very flat picture can round to nothing: 1000 x 1 in a width of 400 gets the height 400 * 1
    // / 1000 = 0.
    if (Fit.isEmpty())
        return;
    // Rescaled only when the fitted size changes. Fit already has the right proportions; keeping
    // them a second time could round to another size, and this test would then fail at each paint.
    if (FScaled.size() != Fit)
        FScaled = FPicture.scaled(Fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter Painter(this);
    Painter.drawImage((width() - Fit.width()) / 2, (height() - Fit.height()) / 2, FScaled);
}

// --- TFixedSideSplitter -----------------------------------------------------

TFixedSideSplitter::TFixedSideSplitter(Qt::Orientation Orientation, int FixedIndex, QWidget *Parent)
    : QSplitter(Orientation, Parent), FFixedIndex(FixedIndex)
{
    // A pane dragged small stops at its minimum size instead of vanishing.
    setChildrenCollapsible(false);
    // Qt emits splitterMoved when the handle is moved, not for setSizes, so FFixedSize records the
    // user's choice and is not overwritten by the sizes ApplySizes sets.
    connect(this, &QSplitter::splitterMoved, this, [this] {
        const QList<int> Sizes = sizes();
        if (FFixedIndex < Sizes.size())
            FFixedSize = Sizes[FFixedIndex];
    });
}

// May be called before both panes exist: the value is kept, and a later resize applies it.
void TFixedSideSplitter::SetFixedSize(int Value)
{
    FFixedSize = std::max(0, Value);
    ApplySizes();
}

void TFixedSideSplitter::resizeEvent(QResizeEvent *Event)
{
    // The base class shares the new size out among both panes first; ApplySizes then gives the
    // fixed pane its own size back.
    QSplitter::resizeEvent(Event);
    ApplySizes();
}

void TFixedSideSplitter::ApplySizes()
{
    if (count() != 2)
        return;
    const int Whole = (orientation() == Qt::Horizontal ? width() : height()) - handleWidth();
    // The limit applies to the local value alone, so a squeezed pane recovers. With FFixedSize 420
    // and a handle of 5, a width of 300 gives Whole 295 and Fixed 295; widened to 1000, Fixed is
    // 420 again and the other pane gets 575. The inner max keeps the upper bound from dropping
    // below 0, for which std::clamp is undefined.
    const int Fixed = std::clamp(FFixedSize, 0, std::max(0, Whole));
    // Both entries start as the remainder and the fixed one is then overwritten, which serves
    // either side. FFixedIndex must be 0 or 1.
    QList<int> Sizes{Whole - Fixed, Whole - Fixed};
    Sizes[FFixedIndex] = Fixed;
    setSizes(Sizes);
}

// --- TFrameReports ----------------------------------------------------------

TFrameReports::TFrameReports(QWidget *AOwner, TCommonDataReports *AData)
    : QWidget(AOwner), FData(AData ? AData : dynamic_cast<TCommonDataReports *>(CommonData()))
{
    // FData can still be null here, since dynamic_cast gives null when the registry is of another
    // type. Code that has to work without data therefore tests it first.
    setObjectName(QStringLiteral("FrameReports"));
    TLanguage *Language = CreateLanguage(this, QString::fromLatin1(LanguageSection));
    // Has to come before the calls below: UpdateColumns needs the list, EnablePopup the tool bar
    // and UpdateButtons the actions.
    CreateControls();
    UpdateColumns();
    FReportView->EnablePopup(FToolBar, true);
    // Column captions follow the interface language.
    Language->OnAfterLoadLanguage = [this](TLanguage *) { UpdateColumns(); };
    TranslateFormIfPossible(this);
    if (AOwner)
        EmbedForm(this, AOwner, TAlign::alClient);
    // Nothing is selected and no rows are counted yet; that waits for UpdateFrame or SettingsLoad.
    UpdateButtons();
}

TFrameReports::~TFrameReports() = default;

// Throws when there is no list, so methods that may run without one, such as UpdateFrame and
// UpdateSelectedReport, ask FData directly.
TReportPropList &TFrameReports::Reports() const
{
    if (!FData || !FData->Reports())
        throw Exception(QStringLiteral("The Reports page has no template list."));
    return *FData->Reports();
}

// Asked anew on each use and not kept; the result may be null, and callers provide for that.
TCommonSettingsReports *TFrameReports::Settings() const
{
    return ReportPropHooks::Settings();
}

// The buttons are recomputed at once because their states depend on the check. An empty Check
// brings the settings' rights back.
void TFrameReports::SetAccessCheck(TAccessCheck Check)
{
    FAccessCheck = std::move(Check);
    UpdateButtons();
}

// The check given by SetAccessCheck decides alone when there is one, then the settings; with
// neither, access is granted. ShowRefusal false passes a null owner, so that UpdateButtons can ask
// about rights without a message appearing.
bool TFrameReports::HasAccess(TUserAccess Access, bool ShowRefusal)
{
    QWidget *Owner = ShowRefusal ? this : nullptr;
    if (FAccessCheck)
        return FAccessCheck(Access, Owner);
    const TCommonSettingsReports *S = Settings();
    return !S || S->HasAccess(Access, Owner);
}

QAction *TFrameReports::AddTool(QToolBar *ToolBar, const char *Name, int Icon,
                                void (TFrameReports::*Command)())
{
    QAction *Action = ToolBar->addAction(
        style()->standardIcon(static_cast<QStyle::StandardPixmap>(Icon)), QString());
    Action->setObjectName(QLatin1String(Name));
    connect(Action, &QAction::triggered, this, [this, Command] { (this->*Command)(); });
    return Action;
}

void TFrameReports::CreateControls()
{
    // A widget created with a splitter as its parent becomes the next pane. Left is made before
    // Right, which makes it pane 0, the one held at a fixed width; swapping the two would fix the
    // report side instead.
    FSplitter = new TFixedSideSplitter(Qt::Horizontal, 0, this);
    FSplitter->setObjectName(QStringLiteral("Splitter"));
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(FSplitter);

    auto *Left = new QWidget(FSplitter);
    Left->setObjectName(QStringLiteral("Panel_Left"));
    auto *LeftLayout = new QVBoxLayout(Left);
    LeftLayout->setContentsMargins(0, 0, 0, 0);
    LeftLayout->setSpacing(0);
    FToolBar = NewToolBar("ToolBar", Left);
    FToolButton_Add =
        AddTool(FToolBar, "ToolButton_Add", QStyle::SP_FileIcon, &TFrameReports::AddReport);
    FToolButton_Copy =
        AddTool(FToolBar, "ToolButton_Copy", QStyle::SP_FileLinkIcon, &TFrameReports::CopyReport);
    FToolButton_Delete =
        AddTool(FToolBar, "ToolButton_Delete", QStyle::SP_TrashIcon, &TFrameReports::DeleteReport);
    FToolBar->addSeparator();
    FToolButton_Refresh = AddTool(FToolBar, "ToolButton_Refresh", QStyle::SP_BrowserReload,
                                  &TFrameReports::RefreshReports);
    FToolButton_Edit_FileName =
        AddTool(FToolBar, "ToolButton_Edit_FileName", QStyle::SP_FileDialogDetailedView,
                &TFrameReports::RenameReport);
    FToolBar->addSeparator();
    FToolButton_Export = AddTool(FToolBar, "ToolButton_Export", QStyle::SP_DialogSaveButton,
                                 &TFrameReports::ExportReport);
    FToolButton_Import = AddTool(FToolBar, "ToolButton_Import", QStyle::SP_DialogOpenButton,
                                 &TFrameReports::ImportReport);
    LeftLayout->addWidget(FToolBar);

    // Pane 1 is the picture: the list is created first and takes the height that is left over.
    FLeftSplitter = new TFixedSideSplitter(Qt::Vertical, 1, Left);
    FLeftSplitter->setObjectName(QStringLiteral("Splitter_Image"));
    FReportView = new TOVListView(FLeftSplitter);
    FReportView->setObjectName(QStringLiteral("ReportView"));
    FReportView->SetOwnerData(true);
    FReportView->SetColumnClick(false);
    FReportView->SetShowTextEllipses(true);
    FReportView->setMinimumHeight(ScaleByDPI(this, MinListHeight));
    // The list holds no texts from this page, only a row count set by UpdateFrame; cells are
    // looked up by index when asked for. When there is no template for a row, Params is left as it
    // came.
    FReportView->OnCellData = [this](TOVListView *, int ARow, int, int ATag,
                                     TOVCellParams &Params) {
        if (FData && FData->Reports())
            if (const TReportProp *Report = FData->Reports()->ByIndex(ARow))
                Params.Text = ReportsPage::CellText(ATag, ARow, *Report);
    };
    // Tied to the selection model the view has now. Setting another model on the view would bring
    // a new selection model, and this connection would have to be made again.
    connect(FReportView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateSelectedReport(); });
    // Two filters are needed: key presses arrive at the view itself, mouse events at its viewport.
    // eventFilter tells them apart by Watched.
    FReportView->installEventFilter(this);
    FReportView->viewport()->installEventFilter(this);
    auto *ImageFrame = new QFrame(FLeftSplitter);
    ImageFrame->setFrameShape(QFrame::StyledPanel);
    FPanel_Image = ImageFrame;
    FPanel_Image->setObjectName(QStringLiteral("Panel_Image"));
    auto *ImageLayout = new QVBoxLayout(FPanel_Image);
    ImageLayout->setContentsMargins(2, 2, 2, 2);
    FImage = new TReportImage(FPanel_Image);
    ImageLayout->addWidget(FImage);
    FLeftSplitter->SetFixedSize(ScaleByDPI(this, DefaultImageHeight));
    LeftLayout->addWidget(FLeftSplitter, 1);

    auto *Right = new QWidget(FSplitter);
    Right->setObjectName(QStringLiteral("Panel_Right"));
    auto *RightLayout = new QVBoxLayout(Right);
    RightLayout->setContentsMargins(0, 0, 0, 0);
    RightLayout->setSpacing(0);
    FToolBar_Report = NewToolBar("ToolBar_Report", Right);
    FToolButton_Report_Create = AddTool(FToolBar_Report, "ToolButton_Report_Create",
                                        QStyle::SP_MediaPlay, &TFrameReports::CreateReport);
    FToolButton_Report_Edit =
        AddTool(FToolBar_Report, "ToolButton_Report_Edit", QStyle::SP_FileDialogContentsView,
                &TFrameReports::DesignReport);
    FToolButton_Report_EditParent =
        AddTool(FToolBar_Report, "ToolButton_Report_EditParent", QStyle::SP_FileDialogToParent,
                &TFrameReports::DesignParentReport);
    FToolButton_Report_ScreenShot =
        AddTool(FToolBar_Report, "ToolButton_Report_ScreenShot", QStyle::SP_DesktopIcon,
                &TFrameReports::ReportScreenShot);
    RightLayout->addWidget(FToolBar_Report);
    FPanel_Report = new QWidget(Right);
    FPanel_Report->setObjectName(QStringLiteral("Panel_Report"));
    auto *ReportLayout = new QVBoxLayout(FPanel_Report);
    ReportLayout->setContentsMargins(0, 0, 0, 0);
    RightLayout->addWidget(FPanel_Report, 1);

    // Both panes exist by now, so the width is applied directly and not just remembered.
    FSplitter->SetFixedSize(ScaleByDPI(this, DefaultTableWidth));
}

void TFrameReports::UpdateColumns()
{
    FReportView->ReadColumns(true);
    // The first run creates the columns. Later runs, after a language change or loaded columns,
    // only replace captions by tag, so widths and visibility are not put back to the defaults.
    if (FReportView->OVColumns().IsEmpty()) {
        for (const ReportsPage::TColumnDef &Column : ReportsPage::Columns)
            FReportView->CreateColumn(Column.Tag, Column.Width, Column.Alignment, Column.Visible,
                                      Hooks::GetVar(QLatin1String(Column.CaptionKey)));
    } else {
        for (const ReportsPage::TColumnDef &Column : ReportsPage::Columns)
            FReportView->SetColumnCaption(Column.Tag,
                                          Hooks::GetVar(QLatin1String(Column.CaptionKey)));
    }
    FReportView->UpdateColumns();
}

void TFrameReports::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // A second way to the same update, beside the OnAfterLoadLanguage handler. Should both run,
    // the same captions are simply set twice.
    if (Event->type() == QEvent::LanguageChange)
        UpdateColumns();
}

// --- Selection ----------------------------------------------------------------

void TFrameReports::UpdateFrame()
{
    // The selected template may be gone with a reload: only the list is
    // asked, and the window of whichever template stays is hidden.
    FSelectedReport = nullptr;
    if (FData && FData->Reports())
        FData->Reports()->HideForms(nullptr);
    const int Count = FData && FData->Reports() ? FData->Reports()->Count() : 0;
    // Read before SetRowCount, which may alter the selection.
    const int Row = FReportView->SelectedIndex();
    {
        // Without the blocker, a selection change caused by the new count would run
        // UpdateSelectedReport halfway through; SelectRow does it once at the end.
        const QSignalBlocker Blocker(FReportView->selectionModel());
        FReportView->SetRowCount(Count);
    }
    // FSelectedReport is null at this point, so even an unchanged row counts as a change and its
    // window, hidden above, is shown again.
    SelectRow(ReportsPage::RowAfterRefresh(Row, Count));
}

void TFrameReports::SelectRow(int Row)
{
    {
        // Signals are held back and the update is called by hand. It then runs exactly once, also
        // when Row was selected already and no signal would come.
        const QSignalBlocker Blocker(FReportView->selectionModel());
        FReportView->SelectSingleItem(Row, true);
    }
    UpdateSelectedReport();
}

void TFrameReports::Select(const TReportProp *Report)
{
    // Null becomes row -1. The template is searched by pointer in the current list, so this
    // belongs after UpdateFrame has set the row count.
    SelectRow(Report ? Reports().IndexOf(const_cast<TReportProp *>(Report)) : -1);
}

void TFrameReports::UpdateSelectedReport()
{
    const int Row = FReportView->SelectedIndex();
    TReportProp *Report = FData && FData->Reports() ? FData->Reports()->ByIndex(Row) : nullptr;
    // Choosing the same template again leaves its open window alone. No template passes the test
    // each time, so the preview is cleared even if nothing was selected before.
    if (Report != FSelectedReport || !Report) {
        // The old window goes before the new one comes, as both use FPanel_Report. FSelectedReport
        // must still point to a live template here; code that removes templates sets it to null
        // beforehand.
        if (FSelectedReport)
            FSelectedReport->HideForm();
        FSelectedReport = Report;
        if (Report)
            Report->ShowForm(this, FPanel_Report);
        UpdateReportImage();
    }
    // Outside the test on purpose: rights can change while the template stays the same.
    UpdateButtons();
}

void TFrameReports::UpdateReportImage()
{
    // LoadFromFile clears by itself; this call is for the case without a selected template.
    FImage->Clear();
    if (FSelectedReport)
        FImage->LoadFromFile(FSelectedReport->GetPreviewFile());
}

void TFrameReports::UpdateButtons()
{
    // A null template is passed on when nothing is selected, and the rights are asked for
    // silently.
    const ReportsPage::TButtonStates States = ReportsPage::ButtonStates(
        FSelectedReport, [this](TUserAccess Access) { return HasAccess(Access, false); });
    FToolButton_Add->setEnabled(States.Add);
    FToolButton_Copy->setEnabled(States.Copy);
    FToolButton_Delete->setEnabled(States.Delete);
    FToolButton_Refresh->setEnabled(States.Refresh);
    FToolButton_Edit_FileName->setEnabled(States.Edit_FileName);
    FToolButton_Export->setEnabled(States.Export);
    FToolButton_Import->setEnabled(States.Import);
    FToolButton_Report_Create->setEnabled(States.Report_Create);
    FToolButton_Report_Edit->setEnabled(States.Report_Edit);
    FToolButton_Report_EditParent->setEnabled(States.Report_EditParent);
    FToolButton_Report_ScreenShot->setEnabled(States.Report_ScreenShot);
}

void TFrameReports::UpdateData()
{
    if (FSelectedReport)
        FSelectedReport->UpdateData();
}

void TFrameReports::RepaintReportView()
{
    RepaintIfMainThread(FReportView->viewport());
}

void TFrameReports::SelectReportByFileName(const QString &ReportFileName)
{
    if (ReportFileName.isEmpty() || !FData || !FData->Reports())
        return;
    const int Row = ReportsPage::IndexOfFileName(*FData->Reports(), ReportFileName);
    // An unknown name keeps the current selection, unlike SettingsLoad, which then falls back to
    // another row.
    if (Row >= 0)
        SelectRow(Row);
}

// --- Settings -------------------------------------------------------------------

void TFrameReports::SettingsLoad(const QString &ParentSection)
{
    const QString Name = Section(ParentSection);
    const TCommonSettingsReports *S = Settings();
    TIniFile32 *Ini = S ? S->IniFile_User : nullptr;
    // The column store and the settings file are separate pointers, and either may be missing
    // without holding up the other.
    if (S && S->IniColumns_User)
        FReportView->LoadColumns(*S->IniColumns_User, Name,
                                 QLatin1String(ReportsPage::ColumnsSectionName), true);
    if (Ini) {
        // The defaults go in at their 96 DPI values, not through ScaleByDPI as in CreateControls.
        FSplitter->SetFixedSize(Ini->IntegerReadDPI(Name, QLatin1String(ReportsPage::KeyTable),
                                                    this, DefaultTableWidth));
        FLeftSplitter->SetFixedSize(Ini->IntegerReadDPI(Name, QLatin1String(ReportsPage::KeyImage),
                                                        this, DefaultImageHeight));
    }
    // Sets the row count that RowCount and SelectRow rely on below.
    UpdateFrame();
    // The stored template, else the first one.
    const QString Stored =
        Ini ? Ini->StringRead(Name, QLatin1String(ReportsPage::KeySelectedReport)) : QString();
    const int Row =
        FData && FData->Reports() ? ReportsPage::IndexOfFileName(*FData->Reports(), Stored) : -1;
    SelectRow(Row >= 0 ? Row : ReportsPage::RowAfterRefresh(-1, FReportView->RowCount()));
    if (FData && FData->Reports())
        FData->Reports()->SettingsLoad();
}

void TFrameReports::SettingsSave(const QString &ParentSection)
{
    // Comes before the test for settings, so the templates are saved even when there are none.
    SaveReports();
    TCommonSettingsReports *S = Settings();
    if (!S)
        return;
    const QString Name = Section(ParentSection);
    if (S->IniColumns_User)
        FReportView->SaveColumns(*S->IniColumns_User, Name,
                                 QLatin1String(ReportsPage::ColumnsSectionName));
    if (TIniFile32 *Ini = S->IniFile_User) {
        // FixedSize gives the wanted size, not the one squeezed into a small window, so closing a
        // narrow page does not lose the width.
        Ini->IntegerWriteDPI(Name, QLatin1String(ReportsPage::KeyTable), FSplitter->FixedSize(),
                             this);
        Ini->IntegerWriteDPI(Name, QLatin1String(ReportsPage::KeyImage), FLeftSplitter->FixedSize(),
                             this);
        // With nothing selected, the name stored earlier stays.
        if (FSelectedReport)
            Ini->StringWrite(Name, QLatin1String(ReportsPage::KeySelectedReport),
                             FSelectedReport->DataFile.FileNameOnly);
    }
}

void TFrameReports::SaveReports()
{
    if (FData && FData->IsRegistered(TDataType::dtReports))
        FData->Save(TDataType::dtReports);
}

// --- Commands -------------------------------------------------------------------

void TFrameReports::AddReport()
{
    // The access test stands last, so no refusal is shown when there is no list to add to.
    if (!FData || !FData->Reports() || !HasAccess(TUserAccess::uaAddReports, true))
        return;
    // Chosen is handed to the list only after the dialog is accepted; a cancel returns before
    // anything is saved or refreshed.
    auto Chosen = Reports().NewItem();
    if (!TFormSelectReport::Execute(this, *Chosen, FData->Default_Reports()))
        return;
    const TCommonSettingsReports *S = Settings();
    TReportProp *Added =
        ReportsPage::AddReport(Reports(), std::move(Chosen), S ? S->Folder_Reports : QString());
    if (!Added)
        return;
    SaveReports();
    // UpdateFrame must precede Select: the view has to count the new row before it can be
    // selected, and UpdateFrame picks a row of its own.
    UpdateFrame();
    Select(Added);
}

void TFrameReports::CopyReport()
{
    if (!FSelectedReport || !HasAccess(TUserAccess::uaAddReports, true))
        return;
    const TCommonSettingsReports *S = Settings();
    TReportProp *Copy =
        ReportsPage::CopyReport(Reports(), *FSelectedReport, S ? S->Folder_Reports : QString());
    if (!Copy)
        return;
    SaveReports();
    UpdateFrame();
    Select(Copy);
}

void TFrameReports::DeleteReport()
{
    if (!FSelectedReport || !HasAccess(TUserAccess::uaDeleteReports, true))
        return;
    // The pointer is kept here because the member is cleared before the deletion.
    TReportProp *Report = FSelectedReport;
    if (!ReportPropDialogs::Get().Confirm(
            Hooks::GetVarFormat(QStringLiteral("QuestionDeleteReport"), {Report->Title})))
        return;
    // Cleared first, so that nothing running during or after the deletion calls HideForm on a
    // template that is gone.
    FSelectedReport = nullptr;
    ReportsPage::DeleteReport(Reports(), Report);
    SaveReports();
    UpdateFrame();
}

void TFrameReports::RenameReport()
{
    if (!FSelectedReport || !HasAccess(TUserAccess::uaEditReports, true))
        return;
    const TCommonSettingsReports *S = Settings();
    const QString Folder = S ? S->Folder_Reports : QString();
    const QString Chosen = ReportPropDialogs::Get().SaveLayoutName(
        TFileUtil::GetFileName(FSelectedReport->GetReportFile()),
        TFileUtil::GetExistingFolder(Folder));
    if (Chosen.isEmpty())
        return;
    // Kept because UpdateFrame resets FSelectedReport. After the sort the old row may hold another
    // template, and Select finds this one at its new place.
    TReportProp *Report = FSelectedReport;
    // The leading :: picks the free function; the plain name would find this method.
    switch (::RenameReport(*Report, Chosen, Folder)) {
    case TReportRenameResult::rrExists:
        ReportPropDialogs::Get().Error(Hooks::GetVar(QStringLiteral("WarningReportExists")));
        return;
    case TReportRenameResult::rrUnchanged:
        return;
    case TReportRenameResult::rrRenamed:
        break;
    }
    // The file name takes part in the order.
    Reports().Sort();
    UpdateFrame();
    Select(Report);
}

void TFrameReports::RefreshReports()
{
    if (!FData || !FData->IsRegistered(TDataType::dtReports))
        return;
    // Remembered as a position, since pointers to templates may not outlive the load.
    const int Row = FReportView->SelectedIndex();
    // The windows are hidden and the pointer is dropped while the old templates still exist; after
    // Load neither could be relied on.
    Reports().HideForms(nullptr);
    FSelectedReport = nullptr;
    FData->Load(TDataType::dtReports);
    UpdateFrame();
    // UpdateFrame went by the row the view had after loading; this returns to the one from before
    // it.
    SelectRow(ReportsPage::RowAfterRefresh(Row, FReportView->RowCount()));
}

void TFrameReports::ExportReport()
{
    // No right is asked for here, unlike in the commands that change the list.
    if (!FSelectedReport)
        return;
    FSelectedReport->SaveToFile(QString());
    Reports().ExportReport(FSelectedReport);
}

void TFrameReports::ImportReport()
{
    if (!FData || !FData->Reports() || !HasAccess(TUserAccess::uaAddReports, true))
        return;
    TReportProp *Imported = Reports().ImportReport();
    if (!Imported)
        return;
    SaveReports();
    UpdateFrame();
    Select(Imported);
}

void TFrameReports::CreateReport()
{
    if (FSelectedReport)
        FSelectedReport->CreateReport();
}

void TFrameReports::DesignReport()
{
    if (FSelectedReport && HasAccess(TUserAccess::uaEditReports, true))
        FSelectedReport->DesignReport();
}

void TFrameReports::DesignParentReport()
{
    if (FSelectedReport && HasAccess(TUserAccess::uaEditReports, true))
        FSelectedReport->DesignParentReport();
}

void TFrameReports::ReportScreenShot()
{
    if (!FSelectedReport || !HasAccess(TUserAccess::uaEditReports, true))
        return;
    // The selection stays the same, so UpdateSelectedReport would not reload the preview; it has
    // to be done directly.
    FSelectedReport->CreateReportScreenShot();
    // The picture was made anew.
    UpdateReportImage();
}

// --- Keys and mouse -------------------------------------------------------------

bool TFrameReports::ListKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    // Enter on the numeric pad carries KeypadModifier; without this mask it would match none of
    // the combinations below. Keys call the commands directly, past the enabled state of the
    // buttons, which is why the commands check selection and rights themselves.
    const Qt::KeyboardModifiers Mods = Modifiers & ~Qt::KeypadModifier;
    const bool Enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    // Modifiers are compared as a whole: Ctrl+Enter runs the report, while Ctrl+Shift+Enter
    // matches nothing and goes on to the list.
    if (Enter && (Mods == Qt::NoModifier || Mods == Qt::ControlModifier))
        CreateReport();
    else if (Enter && Mods == Qt::ShiftModifier)
        DesignReport();
    else if (Key == Qt::Key_Insert && Mods == Qt::NoModifier)
        AddReport();
    else if (Key == Qt::Key_Delete && Mods == Qt::NoModifier)
        DeleteReport();
    else if (Key == Qt::Key_E && Mods == Qt::ControlModifier)
        ExportReport();
    else if (Key == Qt::Key_I && Mods == Qt::ControlModifier)
        ImportReport();
    else if (Key == Qt::Key_F5 && Mods == Qt::NoModifier)
        RefreshReports();
    else
        return false;
    // The key counts as used even if the command found nothing to do, so the list does not act on
    // it as well.
    return true;
}

bool TFrameReports::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FReportView && Event->type() == QEvent::KeyPress) {
        const auto *Key = static_cast<QKeyEvent *>(Event);
        // False for other keys, which leaves arrows and the like to the list.
        return ListKey(Key->key(), Key->modifiers());
    }
    if (Watched == FReportView->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        const auto *Mouse = static_cast<QMouseEvent *>(Event);
        // The event was sent to the viewport, so its position is already in viewport coordinates.
        const int Row = FReportView->RowAt(Mouse->position().toPoint());
        // Other buttons and the empty area below the rows are left to the view.
        if (Mouse->button() != Qt::LeftButton || Row < 0)
            return false;
        // The row clicked, whatever the first click of the two did.
        if (FReportView->SelectedIndex() != Row || FReportView->SelectedCount() != 1)
            SelectRow(Row);
        // Only the Shift bit is tested, so Ctrl+Shift also opens the designer here, unlike in
        // ListKey.
        if (Mouse->modifiers() & Qt::ShiftModifier)
            DesignReport();
        else
            CreateReport();
        // Stops the view from handling the double click a second time.
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
