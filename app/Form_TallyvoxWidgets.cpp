/*
 * Main window that pairs a list of report settings with the media rows loaded from the chosen
 * setting's archive. The toolbar buttons, and the keys and double clicks caught by eventFilter,
 * end in the same slots, and a load runs from RepSettingsLoad through LoadArchive to the loader or
 * its hook. The loader owns the media list, while the two list views hold no rows of their own:
 * they are given a row count and ask for cell text through callbacks. So code that changes a list
 * must refresh its view afterwards. FLoading marks a running load, during which events still
 * arrive, and it holds back deleting, editing, searching, export and closing. Initialize belongs
 * after construction, since it reads the stored data and layout into controls that must already
 * exist.
 */
#include "app/Form_TallyvoxWidgets.h"

#include "app/Class_Data.h"
#include "app/Class_HTMLExport.h"
#include "app/Class_Settings.h"
#include "app/Class_TallyvoxOptions.h"
#include "core/Hooks.h"
#include "core/ThreadTimer.h"
#include "core/Time_Functions.h"
#include "framework/Form_ProcessDisplay.h"
#include "framework/Lang.h"
#include "framework/Language_Functions.h"
#include "framework/MessageBox_Functions.h"
#include "framework/OVListView.h"
#include "framework/ToolImages.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_Media.h"
#include "media/Class_MediaColumns.h"
#include "media/Class_MediaList.h"
#include "reports/Class_CommonDataReports.h"
#include "reports/Class_TallyvoxSettings.h"
#include "reports/Class_TallyvoxSettingsWidgets.h"
#include "reports/Form_Report_PlayList.h"
#include "reports/Form_Report_PlayListWidgets.h"
#include "reports/Frame_ReportsWidgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both SettingsLoad and SettingsSave use this section name, so changing it makes the window forget
// its stored layout.
const char SettingsSection[] = "Tallyvox";
// The media list sorts by log start time at first.
constexpr int DefaultSortTag = 102;
// The left panel's width before the user sets one, at 96 DPI.
constexpr int DefaultLeftWidth = 320;

// The object name matters beyond debugging: the constructor finds the toolbars by name, and the
// stored state uses control names as keys.
QWidget *NewPanel(QWidget *Parent, const char *Name)
{
    auto *Panel = new QWidget(Parent);
    Panel->setObjectName(QLatin1String(Name));
    return Panel;
}

// Adds the label to the given layout at once, so the order of the calls is the order on screen.
// The minimum width is scaled for the DPI of the parent.
QLabel *NewStatusPanel(QWidget *Parent, QHBoxLayout *Layout, const char *Name, const QString &Text)
{
    auto *Label = new QLabel(Text, Parent);
    Label->setObjectName(QLatin1String(Name));
    Label->setFrameShape(QFrame::StyledPanel);
    Label->setAlignment(Qt::AlignCenter);
    Label->setMinimumWidth(ScaleByDPI(Parent, 90));
    Layout->addWidget(Label);
    return Label;
}

// The box gets no parent, so the caller owns it and has to delete it.
QCheckBox *NewReportCheck(const char *Name, bool Checked)
{
    auto *Check = new QCheckBox;
    Check->setObjectName(QLatin1String(Name));
    Check->setChecked(Checked);
    return Check;
}

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so both are
// tested.
bool IsEnter(const QKeyEvent *Key)
{
    return Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
}

} // namespace

// The hooks object is built on the first call and shared by the whole process. It is returned by
// reference so that callers can fill in its members, and the code here tests a hook before calling
// it.
TTallyvoxFormHooks &TallyvoxFormHooks()
{
    static TTallyvoxFormHooks Hooks;
    return Hooks;
}

// The order of the steps matters. The controls and the three report boxes must exist before the
// language callback is set, because LanguageChanged writes to them. The timer is made later, which
// is why StartSelectionTimer accepts that there is none yet.
TTallyvoxForm::TTallyvoxForm(QWidget *AOwner)
    : QMainWindow(AOwner), RepLoader(std::make_unique<TTallyvoxLoader>(*this))
{
    setObjectName(QStringLiteral("TallyvoxForm"));
    // The report windows of templates read the archive loaded here.
    TFormReportPlayList::RegisterFactory();
    // The lambda looks RepLoader up at the time of the request and holds a bare pointer to this
    // window, so the destructor has to withdraw it.
    ReportLoaderProvider::Set([this] { return RepLoader.get(); });
    TLanguage *Language = CreateLanguage(this, QString::fromLatin1(LanguageSection));
    CreateControls();
    ReportCheck_Show = NewReportCheck("ReportCheck_Show", true);
    ReportCheck_Split = NewReportCheck("ReportCheck_Split", false);
    ReportCheck_Stat = NewReportCheck("ReportCheck_Stat", false);
    // Runs LanguageChanged again after a later change of language. The constructor also calls it
    // directly below, so the texts are set even if the first translation did not trigger the
    // callback.
    Language->OnAfterLoadLanguage = [this](QObject *) { LanguageChanged(); };
    TranslateFormIfPossible(this);
    FTimerSelection = std::make_unique<TThreadTimer>(
        QStringLiteral("TTallyvoxForm.FTimerSelection"), true, SelectionInterval,
        [this](QObject *) { UpdateSelectionTotals(); });
    LanguageManager().SetLanguageMenu(Menu_Language);
    CreateColumns();
    LanguageChanged();
    PageControl->setCurrentIndex(0);
    ListView_RepSettings->EnablePopup(findChild<QToolBar *>("ToolBar_RepSettings"), true);
    ListView_Media->EnablePopup(findChild<QToolBar *>("ToolBar_Media"), true);
    // Without a screen a fixed area of 1280 by 1024 stands in, so the size below is still usable.
    const QRect Work = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    const QSize Full = screen() ? screen()->size() : Work.size();
    // Takes three quarters of the full screen but at most nine tenths of the free area. On a 1920
    // by 1080 screen with 1040 free lines the width is min(1440, 1728) = 1440 and the height
    // min(810, 936) = 810.
    resize(std::min(Full.width() * 3 / 4, Work.width() * 9 / 10),
           std::min(Full.height() * 3 / 4, Work.height() * 9 / 10));
    // Subtracting the window's own centre from that of the free area gives the top left corner
    // that centres it.
    move(Work.center() - rect().center());
    UpdateMediaView();
    SetSelectedRepSettings(nullptr);
}

// Takes things down in order of dependence: first the timer, whose callback reads the media list,
// then the global provider that hands out the loader, and only then the loader itself.
TTallyvoxForm::~TTallyvoxForm()
{
    FTimerSelection.reset();
    ReportLoaderProvider::Set(nullptr);
    ReportFormFactory::Set(nullptr);
    RepLoader.reset();
    // These three boxes were made without a parent, so the window deletes them itself.
    delete ReportCheck_Show;
    delete ReportCheck_Split;
    delete ReportCheck_Stat;
    ClearProgress();
}

// Builds the menu and the two tabs. The archive tab holds the splitter with the settings on the
// left and the media on the right.
void TTallyvoxForm::CreateControls()
{
    CreateMenu();
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    QWidget *Sheet_Archive = NewPanel(PageControl, "Sheet_Archive");
    QWidget *Sheet_Reports = NewPanel(PageControl, "Sheet_Reports");
    PageControl->addTab(Sheet_Archive, QStringLiteral("Archive"));
    PageControl->addTab(Sheet_Reports, QStringLiteral("Reports"));
    setCentralWidget(PageControl);

    auto *Layout = new QHBoxLayout(Sheet_Archive);
    Splitter = new QSplitter(Qt::Horizontal, Sheet_Archive);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->addWidget(CreateLeftPanel());
    Splitter->addWidget(CreateRightPanel());
    // Index 1 is the right panel: it takes the extra width when the window grows, and the settings
    // list keeps its own.
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({ScaleByDPI(this, DefaultLeftWidth), ScaleByDPI(this, 800)});
    Layout->addWidget(Splitter);
    // The sheet gets its layout before its content is made, so the hook and the built-in frame
    // both find one there. A hook wins over the frame, and the frame is made only when the data
    // object is of the reports type; otherwise the tab stays empty.
    new QVBoxLayout(Sheet_Reports);
    if (TallyvoxFormHooks().CreateReportsPage)
        TallyvoxFormHooks().CreateReportsPage(Sheet_Reports);
    else if (dynamic_cast<TCommonDataReports *>(CommonData()))
        new TFrameReports(Sheet_Reports);
}

void TTallyvoxForm::CreateMenu()
{
    QMenuBar *MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    const auto Menu = [&](const char *Name, const QString &Caption) {
        QMenu *Item = MainMenu->addMenu(Caption);
        Item->setObjectName(QLatin1String(Name));
        return Item;
    };
    // Returns the action so that the caller can go on with it, as the settings entry does to get
    // its F9 shortcut.
    const auto Item = [this](QMenu *Parent, const char *Name, const QString &Caption,
                             std::function<void()> Act) {
        QAction *Action = Parent->addAction(Caption);
        Action->setObjectName(QLatin1String(Name));
        connect(Action, &QAction::triggered, this, std::move(Act));
        return Action;
    };
    QMenu *Menu_File = Menu("Menu_File", QStringLiteral("File"));
    Item(Menu_File, "Menu_File_Profile", QStringLiteral("Profiles…"), [] {
        if (::Settings)
            ::Settings->RestartApplication(true, false);
    });
    Menu_File->addSeparator();
    Item(Menu_File, "Menu_File_Exit", QStringLiteral("Exit"), [this] { close(); });
    QMenu *Menu_Tools = Menu("Menu_Tools", QStringLiteral("Tools"));
    // The hook is looked up when the entry is chosen, not when the menu is built, so it may be
    // installed after the window. Without it the entry does nothing.
    Item(Menu_Tools, "Menu_Tools_Settings", QStringLiteral("Settings…"), [] {
        if (TallyvoxFormHooks().SettingsWindow)
            TallyvoxFormHooks().SettingsWindow();
    })->setShortcut(Qt::Key_F9);
    QMenu *Menu_About = Menu("Menu_About", QStringLiteral("About"));
    Item(Menu_About, "Menu_About_Program", QStringLiteral("About the program…"), [] {
        if (TallyvoxFormHooks().About)
            TallyvoxFormHooks().About();
    });
    Menu_Language = Menu("Menu_Language", QStringLiteral("Language"));
}

// Icon is a key into the table below. A name found there gives a standard picture of the style, as
// "play" gives SP_MediaPlay; a name not found, such as "add", goes to ToolIcon. The hint serves as
// both the caption and the tool tip.
QAction *TTallyvoxForm::AddButton(QToolBar *Bar, const char *Name, const char *Icon,
                                  const QString &Hint, void (TTallyvoxForm::*Slot)())
{
    // "add" and "copy" are our own drawings: the style's are too pale to tell from disabled ones.
    static const QHash<QByteArray, QStyle::StandardPixmap> Icons{
        {"delete", QStyle::SP_TrashIcon},
        {"edit", QStyle::SP_FileDialogContentsView},
        {"load", QStyle::SP_DialogOpenButton},
        {"play", QStyle::SP_MediaPlay},
        {"html", QStyle::SP_DialogSaveButton}};
    const auto Style = Icons.constFind(Icon);
    QAction *Action = Bar->addAction(Style != Icons.constEnd() ? style()->standardIcon(*Style)
                                                               : ToolIcon(QLatin1String(Icon)),
                                     Hint);
    Action->setObjectName(QLatin1String(Name));
    Action->setToolTip(Hint);
    connect(Action, &QAction::triggered, this, Slot);
    return Action;
}

// Builds the settings list and its toolbar. The toolbar is named because the constructor later
// finds it by that name to attach it to the list's popup.
QWidget *TTallyvoxForm::CreateLeftPanel()
{
    Panel_Log_Left = NewPanel(this, "Panel_Log_Left");
    auto *Layout = new QVBoxLayout(Panel_Log_Left);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto *Bar = new QToolBar(Panel_Log_Left);
    Bar->setObjectName(QStringLiteral("ToolBar_RepSettings"));
    AddButton(Bar, "Button_RepSettings_Add", "add", QStringLiteral("Add a report setting [Ins]"),
              &TTallyvoxForm::RepSettingsAdd);
    AddButton(Bar, "Button_RepSettings_Copy", "copy", QStringLiteral("Copy the report setting"),
              &TTallyvoxForm::RepSettingsCopy);
    AddButton(Bar, "Button_RepSettings_Delete", "delete",
              QStringLiteral("Delete the report setting [Del]"), &TTallyvoxForm::RepSettingsDelete);
    AddButton(Bar, "Button_RepSettings_Edit", "edit",
              QStringLiteral("Edit the report setting [Enter]"), &TTallyvoxForm::RepSettingsEdit);
    AddButton(Bar, "Button_RepSettings_Load", "load",
              QStringLiteral("Load the archive [Ctrl+Enter]"), &TTallyvoxForm::RepSettingsLoad);
    Layout->addWidget(Bar);
    // The tool bar is never cut: its buttons would hide behind the extension arrow.
    Panel_Log_Left->setMinimumWidth(Bar->sizeHint().width());
    ListView_RepSettings = new TOVListView(Panel_Log_Left);
    ListView_RepSettings->setObjectName(QStringLiteral("ListView_RepSettings"));
    // The view stores no rows: it shows as many as UpdateRepSettingsView sets and fetches each
    // cell through OnCellData, which leaves the cell alone while there is no data object.
    ListView_RepSettings->SetOwnerData(true);
    ListView_RepSettings->SetShowTextEllipses(true);
    ListView_RepSettings->OnCellData = [](TOVListView *, int ARow, int ACol, int ATag,
                                          TOVCellParams &Params) {
        if (Data)
            TTallyvoxSettingsColumns::OnCellData(*Data->RepSettingsList(), ARow, ACol, ATag,
                                                 Params);
    };
    // Two filters are needed because Qt sends key presses to the list itself but mouse events to
    // its viewport.
    ListView_RepSettings->installEventFilter(this);
    ListView_RepSettings->viewport()->installEventFilter(this);
    Layout->addWidget(ListView_RepSettings, 1);
    return Panel_Log_Left;
}

// Builds a stack of two pages, the media panel and a notice that nothing is loaded.
// UpdateMediaView and SetSelectedRepSettings reach the stack as the parent of Panel_Log_Right, so
// that panel must stay a direct page of it.
QWidget *TTallyvoxForm::CreateRightPanel()
{
    auto *Stack = new QStackedWidget(this);
    Panel_Log_Right = NewPanel(Stack, "Panel_Log_Right");
    auto *Layout = new QVBoxLayout(Panel_Log_Right);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto *Bar = new QToolBar(Panel_Log_Right);
    Bar->setObjectName(QStringLiteral("ToolBar_Media"));
    AddButton(Bar, "Button_Media_Delete", "delete", QStringLiteral("Remove from the list [Del]"),
              &TTallyvoxForm::MediaDelete);
    AddButton(Bar, "Button_Media_Edit", "edit", QStringLiteral("Properties [Enter]"),
              &TTallyvoxForm::MediaEdit);
    AddButton(Bar, "Button_Media_HeadPhones", "play", QStringLiteral("Listen [`]"),
              &TTallyvoxForm::MediaPreview);
    AddButton(Bar, "Button_Media_ExportHTML", "html", QStringLiteral("Export as an HTML page"),
              &TTallyvoxForm::ExportHTML);
    Layout->addWidget(Bar);

    ListView_Media = new TOVListView(Panel_Log_Right);
    ListView_Media->setObjectName(QStringLiteral("ListView_Media"));
    ListView_Media->SetOwnerData(true);
    ListView_Media->SetMultiSelect(true);
    ListView_Media->SetSortEnabled(true);
    // The default tag and the current one are both set, so the list starts out sorted by that
    // column before the user's stored columns are read.
    ListView_Media->SetSortTagDefault(DefaultSortTag);
    ListView_Media->SetSortTag(DefaultSortTag);
    ListView_Media->SetShowTextEllipses(true);
    // Cells are read from the loader's list at paint time, so a change to a media item needs only
    // a repaint, while a change in their number needs UpdateMediaView.
    ListView_Media->OnCellData = [this](TOVListView *, int ARow, int ACol, int ATag,
                                        TOVCellParams &Params) {
        TMediaColumns::OnCellData(Medias(), ARow, ACol, ATag, Params, nullptr, TPlayStatus::psStop,
                                  false, true);
    };
    ListView_Media->OnColumnSort = [this](TOVListView *, TListColumn *Column, bool) {
        if (Column && TMediaColumns::IsSortable(Column->Tag))
            SortMedias();
    };
    ListView_Media->OnColumnClick = [this](TOVListView *, TListColumn *Column) {
        MediaColumnClick(Column ? Column->Tag : -1);
    };
    // The connection belongs to the selection model the view has now; giving the view another
    // model would cut the totals off from selection changes.
    connect(ListView_Media->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { StartSelectionTimer(); });
    ListView_Media->installEventFilter(this);
    ListView_Media->viewport()->installEventFilter(this);
    Layout->addWidget(ListView_Media, 1);

    QWidget *Panel_History_Search = NewPanel(Panel_Log_Right, "Panel_History_Search");
    auto *Search = new QHBoxLayout(Panel_History_Search);
    Search->setContentsMargins(0, 0, 0, 0);
    Edit_History_Search = new QLineEdit(Panel_History_Search);
    Edit_History_Search->setObjectName(QStringLiteral("Edit_History_Search"));
    Edit_History_Search->setClearButtonEnabled(true);
    Edit_History_Search->setMinimumWidth(ScaleByDPI(this, 160));
    auto *Button_History_Search = new QToolButton(Panel_History_Search);
    Button_History_Search->setObjectName(QStringLiteral("Button_History_Search"));
    Button_History_Search->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    Button_History_Search->setToolTip(QStringLiteral("Find next [Enter]"));
    Search->addWidget(Edit_History_Search, 1);
    Search->addWidget(Button_History_Search);
    // The signal textEdited fires for typing but not for text set by code. Typing searches again
    // from the first row, while Enter and the arrow button go on from the selected row.
    connect(Edit_History_Search, &QLineEdit::textEdited, this, [this] { SearchFrom(0); });
    connect(Edit_History_Search, &QLineEdit::returnPressed, this, [this] { SearchNext(); });
    connect(Button_History_Search, &QToolButton::clicked, this, [this] { SearchNext(); });

    QWidget *Panel_Status = NewPanel(Panel_Log_Right, "Panel_Status");
    auto *Status = new QHBoxLayout(Panel_Status);
    Status->setContentsMargins(0, 0, 0, 0);
    // The four panels show zero until the selection timer first calls UpdateSelectionTotals.
    Panel_SelTime = NewStatusPanel(Panel_Status, Status, "Panel_SelTime", QStringLiteral("00:00"));
    Panel_SelCount = NewStatusPanel(Panel_Status, Status, "Panel_SelCount", QStringLiteral("0"));
    Status->addStretch(1);
    Panel_AllTime = NewStatusPanel(Panel_Status, Status, "Panel_AllTime", QStringLiteral("00:00"));
    Panel_AllCount = NewStatusPanel(Panel_Status, Status, "Panel_AllCount", QStringLiteral("0"));
    auto *Bottom = new QHBoxLayout;
    Bottom->addWidget(Panel_History_Search, 1);
    Bottom->addWidget(Panel_Status, 1);
    Layout->addLayout(Bottom);

    Panel_Log_Empty = NewPanel(Stack, "Panel_Log_Empty");
    auto *EmptyLayout = new QVBoxLayout(Panel_Log_Empty);
    auto *EmptyText = new QLabel(QStringLiteral("No archive is loaded."), Panel_Log_Empty);
    EmptyText->setObjectName(QStringLiteral("Label_Log_Empty"));
    EmptyText->setAlignment(Qt::AlignCenter);
    EmptyText->setWordWrap(true);
    EmptyLayout->addWidget(EmptyText);
    Stack->addWidget(Panel_Log_Right);
    Stack->addWidget(Panel_Log_Empty);
    return Stack;
}

// Runs at construction and again from LanguageChanged, since the column captions depend on the
// language.
void TTallyvoxForm::CreateColumns()
{
    TTallyvoxSettingsColumns::Update(*ListView_RepSettings);
    TMediaColumns::Update(ListView_Media, TMediaColumnsType::mctHistoryStat);
}

void TTallyvoxForm::LanguageChanged()
{
    // The bar shows the language menu by its image: its translated caption is the tip.
    if (const QString Caption = Menu_Language->title(); !Caption.isEmpty()) {
        // The mark for the shortcut key is taken out, so "&Language" becomes "Language". The
        // removal works in place, hence the copy of the constant caption.
        Menu_Language->menuAction()->setToolTip(QString(Caption).remove(QLatin1Char('&')));
        // With the title now empty, a further call that brings no new caption skips this block and
        // keeps the tip already set.
        Menu_Language->setTitle(QString());
    }
    UpdateTitle();
    CreateColumns();
    if (TallyvoxFormHooks().LanguageChanged)
        TallyvoxFormHooks().LanguageChanged();
    ReportCheck_Split->setText(Hooks::GetVar(QStringLiteral("Report.SplitPlaylists")));
    ReportCheck_Stat->setText(Hooks::GetVar(QStringLiteral("Report.ShowStatistics")));
    ReportCheck_Show->setText(Hooks::GetVar(QStringLiteral("Report.ShowReport")));
}

// The user's own title comes first, then the program name from the settings, then the built-in
// name when there are no settings.
void TTallyvoxForm::UpdateTitle()
{
    const QString Title = TallyvoxOptions().View_Title;
    setWindowTitle(!Title.isEmpty() ? Title
                   : ::Settings     ? ::Settings->Info_FullProgramName
                                    : QStringLiteral("Tallyvox Pro"));
}

// --- start and stop -----------------------------------------------------------------------

void TTallyvoxForm::Initialize()
{
    // Loading has to come first: the row counts set by UpdateViews are taken from the loaded
    // lists.
    SettingsLoad();
    UpdateViews();
}

// Restores data first and layout second. The data is upgraded and loaded even when there is no
// settings object; only the layout part needs one.
void TTallyvoxForm::SettingsLoad()
{
    if (TallyvoxFormHooks().SettingsWindowLoad)
        TallyvoxFormHooks().SettingsWindowLoad();
    if (Data) {
        // The upgrade runs before the load, so LoadAll works on data that has already been through
        // it.
        Data->UpgradeData();
        Data->LoadAll();
    }
    if (!::Settings)
        return;
    const QString Section = QString::fromLatin1(SettingsSection);
    if (TIniFile32 *Columns = ::Settings->IniColumns_User) {
        ListView_Media->LoadColumns(*Columns, Section, QStringLiteral("LogView"), true);
        ListView_RepSettings->LoadColumns(*Columns, Section, QStringLiteral("ReSettingsView"),
                                          true);
    }
    if (TIniFile32 *Ini = ::Settings->IniFile_User) {
        // The window state comes before the splitter sizes, because the right part is worked out
        // from the window's width.
        Ini->StateRead(Section, this, {TStateOption::soAll});
        // Before the window's first layout the panel's own width means nothing.
        Panel_Log_Left->resize(ScaleByDPI(this, DefaultLeftWidth), Panel_Log_Left->height());
        Ini->ControlWidthRead(Section, QStringLiteral("Panel_Log_Left"), Panel_Log_Left);
        // The left part never gets narrower than its toolbar, and the right part gets at least one
        // pixel. With a left width of 320, a window 1200 wide gives 320 and 880, while one 300
        // wide gives 320 and 1 instead of a negative size.
        const int Left = std::max(Panel_Log_Left->width(), Panel_Log_Left->minimumWidth());
        Splitter->setSizes({Left, std::max(1, width() - Left)});
        Ini->ActivePageRead(Section, QStringLiteral("PageControl"), PageControl, 0);
        for (QCheckBox *Check : {ReportCheck_Split, ReportCheck_Stat, ReportCheck_Show})
            Ini->CheckRead(Section, Check->objectName(), Check);
    }
}

// Counterpart of SettingsLoad: section, view names and control names must match there, or a stored
// value is not found again. Nothing is written, data included, when there are no settings or the
// program is to exit without saving.
void TTallyvoxForm::SettingsSave()
{
    if (!::Settings || ::Settings->IsExitWithoutSaving)
        return;
    // The reports are saved only if the data object has that type registered.
    if (Data && Data->IsRegistered(TDataType::dtReports))
        Data->Save(TDataType::dtReports);
    if (TallyvoxFormHooks().SettingsWindowSave)
        TallyvoxFormHooks().SettingsWindowSave();
    const QString Section = QString::fromLatin1(SettingsSection);
    if (TIniFile32 *Columns = ::Settings->IniColumns_User) {
        ListView_Media->SaveColumns(*Columns, Section, QStringLiteral("LogView"));
        ListView_RepSettings->SaveColumns(*Columns, Section, QStringLiteral("ReSettingsView"));
    }
    if (TIniFile32 *Ini = ::Settings->IniFile_User) {
        Ini->StateWrite(Section, this, {TStateOption::soAll});
        Ini->ActivePageWrite(Section, QStringLiteral("PageControl"), PageControl);
        Ini->ControlWidthWrite(Section, QStringLiteral("Panel_Log_Left"), Panel_Log_Left);
        for (QCheckBox *Check : {ReportCheck_Split, ReportCheck_Stat, ReportCheck_Show})
            Ini->CheckWrite(Section, Check->objectName(), Check);
    }
}

void TTallyvoxForm::closeEvent(QCloseEvent *Event)
{
    // A load serves events while it runs: let it end first, then close.
    if (FLoading) {
        // The wish to close is remembered and the load is asked to cancel. LoadArchive calls close
        // again once the load has returned, and that second call gets past this test.
        FCloseAfterLoad = true;
        if (FProcessDisplay)
            FProcessDisplay->ProcessCancel();
        Event->ignore();
        return;
    }
    // Saving comes before the base class handles the event, while the window still has the size
    // and state to be stored.
    SettingsSave();
    QMainWindow::closeEvent(Event);
}

// --- host operations ----------------------------------------------------------------------

IProcessDisplay *TTallyvoxForm::InitProgress(const QString &Title)
{
    // One display serves the whole load: the first call creates and starts it, and later calls
    // only change the name shown.
    if (!FProcessDisplay) {
        QWidget *Owner = ApplicationMainForm() ? ApplicationMainForm() : this;
        FProcessDisplay = new TFormProcessDisplay(Owner, Title, false, true);
        FProcessDisplay->ProcessStart();
    }
    FProcessDisplay->ProcessName(Title);
    return FProcessDisplay;
}

// Does nothing when no display is open, so the destructor and both ways out of LoadArchive can
// call it without a test.
void TTallyvoxForm::ClearProgress()
{
    if (!FProcessDisplay)
        return;
    FProcessDisplay->ProcessStop();
    delete FProcessDisplay.data();
}

TMediaList &TTallyvoxForm::Medias()
{
    return RepLoader->Medias;
}

// To be called after the number of media rows changes. It sets the row count, shows the notice
// page for an empty list and requests new totals.
void TTallyvoxForm::UpdateMediaView()
{
    ListView_Media->SetRowCount(Medias().Count());
    auto *Stack = qobject_cast<QStackedWidget *>(Panel_Log_Right->parentWidget());
    Stack->setCurrentWidget(Medias().Count() > 0 ? Panel_Log_Right : Panel_Log_Empty);
    StartSelectionTimer();
}

// The mode in the settings object decides when there is one; the option is only the fallback.
bool TTallyvoxForm::UseMixTime() const
{
    return ::Settings ? ::Settings->Mode_UseMixTime() : TallyvoxOptions().UseMixTime;
}

void TTallyvoxForm::UpdateRepSettingsView()
{
    ListView_RepSettings->SetRowCount(Data ? Data->RepSettingsList()->Count() : 0);
}

void TTallyvoxForm::UpdateViews()
{
    UpdateRepSettingsView();
    UpdateMediaView();
}

// SortByTag takes a flag for reverse order while the view tells whether it sorts upwards, hence
// the negation. The number of rows stays the same, so a repaint is enough.
void TTallyvoxForm::SortMedias()
{
    Medias().SortByTag(ListView_Media->SortTag(), !ListView_Media->SortUp());
    ListView_Media->RepaintVisibleRows();
}

// Tag and direction are copied into the returned function, so it can be used on another list and
// keeps the order that was set when it was made, even if the user sorts the view differently
// meanwhile.
std::function<void(TMediaList &)> TTallyvoxForm::MediaSorter()
{
    const int Tag = ListView_Media->SortTag();
    const bool Reverse = !ListView_Media->SortUp();
    return [Tag, Reverse](TMediaList &List) { List.SortByTag(Tag, Reverse); };
}

// Rebuilds the shared fade list from the loaded media: first the default fade, then copies of
// fades whose ID is not yet present. If three items carry the IDs 5, 5 and 7, the second is passed
// over, and the first item with an ID supplies the copy.
void TTallyvoxForm::UpdateFadeList()
{
    TFadeIDList *Fades = Data ? Data->Fades() : nullptr;
    if (!Fades)
        return;
    Fades->Clear();
    Fades->CreateDefaultFade();
    for (int I = 0; I < Medias().Count(); ++I) {
        const TFade &Fade = Medias().Items(I)->Fade;
        if (Fades->HasID(Fade.ID()))
            continue;
        // The list gets a copy of its own, so it does not depend on the media items, which can be
        // deleted.
        auto Copy = std::make_unique<TFade>();
        Copy->Assign(static_cast<const TBasicProp &>(Fade));
        Fades->Add(std::move(Copy));
    }
}

// Chooses the page by the setting alone. UpdateMediaView chooses it by the row count, so whichever
// runs last decides what is seen.
void TTallyvoxForm::SetSelectedRepSettings(TTallyvoxSettings *Value)
{
    FSelectedRepSettings = Value;
    auto *Stack = qobject_cast<QStackedWidget *>(Panel_Log_Right->parentWidget());
    Stack->setCurrentWidget(Value ? Panel_Log_Right : Panel_Log_Empty);
}

// --- report settings ----------------------------------------------------------------------

TTallyvoxSettings *TTallyvoxForm::SelectedRowSetting() const
{
    // Answers null without data, without a selected row or with a row past the end of the list, so
    // callers need only test the pointer.
    const int Row = ListView_RepSettings->SelectedIndex();
    return Data && Row >= 0 && Row < Data->RepSettingsList()->Count()
               ? Data->RepSettingsList()->Items(Row)
               : nullptr;
}

void TTallyvoxForm::RepSettingsAdd()
{
    if (Data)
        Data->Add(ListView_RepSettings, TDataType::dtTallyvoxSettings);
    UpdateRepSettingsView();
}

// A successful copy is followed by a load, which works on the row selected once Copy has returned.
void TTallyvoxForm::RepSettingsCopy()
{
    if (Data && Data->Copy(ListView_RepSettings, nullptr, TDataType::dtTallyvoxSettings))
        RepSettingsLoad();
    UpdateRepSettingsView();
}

// An accepted edit loads the archive again, since the rows shown were read under the former
// values. The number of settings does not change, so the row count is left alone.
void TTallyvoxForm::RepSettingsEdit()
{
    TTallyvoxSettings *Setting = SelectedRowSetting();
    if (Data && Setting && Data->Edit(ListView_RepSettings, Setting, TDataType::dtTallyvoxSettings))
        RepSettingsLoad();
}

void TTallyvoxForm::RepSettingsDelete()
{
    // The pointer is fetched before the deletion and afterwards only compared, never followed,
    // because the object may be gone by then.
    TTallyvoxSettings *Setting = SelectedRowSetting();
    if (Data && Setting &&
        Data->Delete(ListView_RepSettings, Setting, TDataType::dtTallyvoxSettings)) {
        // The loaded archive stays; only its setting is gone.
        if (FLoadedRepSettings == Setting)
            FLoadedRepSettings = nullptr;
    }
    UpdateRepSettingsView();
}

// Loads the setting of the selected row after checking that its folder exists; if not, the message
// names the folder and the rows already loaded stay. The test of FLoading keeps a click made
// during a load from starting a second one.
void TTallyvoxForm::RepSettingsLoad()
{
    TTallyvoxSettings *Setting = SelectedRowSetting();
    if (FLoading || !Setting)
        return;
    const QString Folder = Setting->SourceFolder;
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir()) {
        TMessageBox::Error(this, Hooks::GetVarFormat(
                                     QStringLiteral("Tallyvox.Warning.ArchiveNotFound"), {Folder}));
        return;
    }
    LoadArchive(*Setting);
}

// Runs the load and brings the window back to a usable state on both ways out. A hook, if set,
// replaces the loader's own call.
void TTallyvoxForm::LoadArchive(TTallyvoxSettings &Setting)
{
    FLoading = true;
    try {
        if (TallyvoxFormHooks().LoadReport)
            TallyvoxFormHooks().LoadReport(Setting);
        else
            RepLoader->LoadReport(&Setting);
    } catch (...) {
        // A failed load leaves FLoadedRepSettings and the selected setting as they were, but the
        // view is still brought in line with whatever rows the list now holds. The exception then
        // goes on to the caller.
        FLoading = false;
        ClearProgress();
        UpdateMediaView();
        throw;
    }
    // Must be cleared before the close call at the end, or closeEvent would ignore that one too.
    FLoading = false;
    // Only the address is kept. ExportHTML reads the period from this setting later, so
    // RepSettingsDelete has to clear the pointer when the setting goes.
    FLoadedRepSettings = &Setting;
    SetSelectedRepSettings(&Setting);
    ClearProgress();
    // Comes after SetSelectedRepSettings so that the row count has the last word: an archive that
    // loads without rows shows the notice page.
    UpdateMediaView();
    if (FCloseAfterLoad)
        close();
}

// --- loaded archive -----------------------------------------------------------------------

TRowRanges TTallyvoxForm::SelectedMediaRows() const
{
    return ListView_Media->SelectedRanges();
}

void TTallyvoxForm::MediaDelete()
{
    if (FLoading || !ListView_Media->HasSelection())
        return;
    TTallyvoxOptions &Options = TallyvoxOptions();
    // The question carries a ticked box that decides whether it is asked next time. Its state is
    // stored before the answer is tested, so it counts after a No as well.
    if (Options.ConfirmDelete) {
        QCheckBox Confirm(Hooks::GetVar(QStringLiteral("Tallyvox.ConfirmDelete")));
        Confirm.setObjectName(QStringLiteral("Check_ConfirmDelete"));
        Confirm.setChecked(true);
        const bool Yes =
            TMessageBox::YesNo(this, Hooks::GetVar(QStringLiteral("DeleteSelected")), {&Confirm});
        Options.ConfirmDelete = Confirm.isChecked();
        if (!Yes)
            return;
    }
    DeleteMediaRows(Medias(), SelectedMediaRows());
    // The selected row numbers belong to the list before the deletion, so they are dropped before
    // the view gets its new row count.
    ListView_Media->ClearSelection();
    UpdateMediaView();
}

// Works on the selected row only. Items of type ptSource are passed over, and without a Properties
// hook nothing happens; the rows are repainted only if the hook reports a change.
void TTallyvoxForm::MediaEdit()
{
    const int Row = ListView_Media->SelectedIndex();
    if (FLoading || Row < 0 || Row >= Medias().Count())
        return;
    TMedia &Media = *Medias().Items(Row);
    if (Media.PlayType == TPlayType::ptSource || !TallyvoxFormHooks().Properties)
        return;
    if (TallyvoxFormHooks().Properties(Media))
        ListView_Media->RepaintVisibleRows();
}

void TTallyvoxForm::MediaPreview()
{
    const int Row = ListView_Media->SelectedIndex();
    if (FLoading || Row < 0 || Row >= Medias().Count() || !TallyvoxFormHooks().Preview)
        return;
    TallyvoxFormHooks().Preview(*Medias().Items(Row));
}

// Exports the whole loaded list, not just the selection. The three boxes are lent to the question
// as its options; as members they keep their ticks until the next export, and SettingsSave stores
// them.
void TTallyvoxForm::ExportHTML()
{
    if (FLoading || Medias().Count() == 0)
        return;
    if (!TMessageBox::OkCancel(this, Hooks::GetVar(QStringLiteral("Report.HTMLExport")),
                               {ReportCheck_Split, ReportCheck_Stat, ReportCheck_Show}))
        return;
    // This is null when the loaded setting has been deleted while its rows stayed. Start and stop
    // are then both 0.
    const TTallyvoxSettings *Setting = FLoadedRepSettings;
    const TDateTime Start = Setting ? Setting->StartDateTime() : 0;
    const TDateTime Stop = Setting ? Setting->StopDateTime() : 0;
    TTallyvoxHTMLExport::ExportList(Medias(), *ListView_Media, Start, Stop,
                                    ReportCheck_Split->isChecked(), ReportCheck_Stat->isChecked(),
                                    ReportCheck_Show->isChecked());
}

void TTallyvoxForm::MediaColumnClick(int Tag)
{
    // A sortable column was sorted as the view took it; any other shows no sort mark.
    if (!TMediaColumns::IsSortable(Tag))
        ListView_Media->SetSortTag(-1);
}

// Selects the first match from StartRow onwards; when there is none, the present selection stays.
void TTallyvoxForm::SearchFrom(int StartRow)
{
    if (FLoading)
        return;
    const int Row = FindMediaRow(Medias(), Edit_History_Search->text(), StartRow);
    if (Row >= 0)
        ListView_Media->SelectSingleItem(Row, true);
}

void TTallyvoxForm::SearchNext()
{
    if (FLoading)
        return;
    // The selected row is the starting point, so repeated calls step from one match to the next.
    const int Row =
        FindNextMediaRow(Medias(), Edit_History_Search->text(), ListView_Media->SelectedIndex());
    if (Row >= 0)
        ListView_Media->SelectSingleItem(Row, true);
}

// Also called while the window is being built, before the timer exists, hence the test for null.
void TTallyvoxForm::StartSelectionTimer()
{
    // A burst of changes gives one update: a running timer is not restarted.
    if (FTimerSelection && !FTimerSelection->Enabled())
        FTimerSelection->Start();
}

void TTallyvoxForm::UpdateSelectionTotals()
{
    // The timer has to be stopped here, because StartSelectionTimer leaves a running one alone and
    // would not arm it for the next change.
    FTimerSelection->Stop();
    TSelectionTotals Totals;
    // If the sums fail, the panels keep their former texts. The timer is already stopped, so the
    // next change of selection tries again.
    try {
        Totals = SumSelectionTotals(Medias(), SelectedMediaRows());
    } catch (const std::exception &) {
        return;
    }
    Panel_SelTime->setText(TimeUtil().ToStrShow(Totals.SelTime));
    Panel_AllTime->setText(TimeUtil().ToStrShow(Totals.AllTime));
    Panel_SelCount->setText(QString::number(Totals.SelCount));
    Panel_AllCount->setText(QString::number(Totals.AllCount));
}

// Handles keys on the two lists and double clicks on their viewports. Answering true ends the
// event there, so the view does not act on it as well; whatever is not handled goes to the base
// class.
bool TTallyvoxForm::eventFilter(QObject *Watched, QEvent *Event)
{
    const bool OnSettings = Watched == ListView_RepSettings;
    const bool OnMedia = Watched == ListView_Media;
    if ((OnSettings || OnMedia) && Event->type() == QEvent::KeyPress) {
        const auto *Key = static_cast<QKeyEvent *>(Event);
        const bool Ctrl = Key->modifiers() & Qt::ControlModifier;
        if (OnSettings && IsEnter(Key)) {
            // Enter edits the setting and Ctrl+Enter loads its archive; the double click below
            // follows the same rule.
            Ctrl ? RepSettingsLoad() : RepSettingsEdit();
            return true;
        }
        if (OnSettings && Key->key() == Qt::Key_Insert) {
            RepSettingsAdd();
            return true;
        }
        // Both lists share this key, and the watched list decides whether a setting or the media
        // rows are deleted.
        if (Key->key() == Qt::Key_Delete) {
            OnSettings ? RepSettingsDelete() : MediaDelete();
            return true;
        }
        if (OnMedia && IsEnter(Key)) {
            MediaEdit();
            return true;
        }
        if (OnMedia && Key->key() == Qt::Key_QuoteLeft) {
            MediaPreview();
            return true;
        }
    }
    if (Event->type() == QEvent::MouseButtonDblClick) {
        const auto *Mouse = static_cast<QMouseEvent *>(Event);
        if (Watched == ListView_RepSettings->viewport()) {
            // The position is relative to the viewport, which is what was watched. A negative row
            // means empty space below the rows, and that click is passed on.
            const int Row = ListView_RepSettings->RowAt(Mouse->position().toPoint());
            if (Row >= 0) {
                // The row is selected first because the slots called next take their target from
                // the selection, not from the mouse.
                ListView_RepSettings->SelectSingleItem(Row, false);
                (Mouse->modifiers() & Qt::ControlModifier) ? RepSettingsLoad() : RepSettingsEdit();
                return true;
            }
        }
        if (Watched == ListView_Media->viewport()) {
            const int Row = ListView_Media->RowAt(Mouse->position().toPoint());
            if (Row >= 0) {
                // As with the settings, MediaEdit reads the selected index, so the clicked row
                // must be selected before the call.
                ListView_Media->SelectSingleItem(Row, false);
                MediaEdit();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}
