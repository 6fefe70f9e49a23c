/*
 * Shows the profile manager window, carries out its commands on the profile list, and runs it at
 * start-up when the data folder is missing or the user asks for it. The list view holds no texts
 * of its own: CellData reads them from the manager's list by row number, so each change of the
 * list is followed by RefreshList and then by SaveProfiles. Toolbar, keys and double click end in
 * the same operations, which act on SelectedProfile or on the selected rows. ProfileCheck comes
 * first at start-up and either lets the program go on, with its settings rebuilt if need be, or
 * hands over to RunManager.
 */
#include "app/Form_ProfilerWidgets.h"

#include "BuildInfo.h"
#include "app/Class_Data.h"
#include "app/Class_Settings.h"
#include "app/Dialog_ButtonsWidgets.h"
#include "app/Form_MySQLSettingsWidgets.h"
#include "app/Form_ProfileWidgets.h"
#include "core/Exception.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "framework/Exception_Functions.h"
#include "framework/ImageList.h"
#include "framework/Lang.h"
#include "framework/Language_Functions.h"
#include "framework/MessageBox_Functions.h"
#include "framework/OVListView.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_Media.h"
#include "media/Class_Resources.h"
#include "reports/Class_ReportProp.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// At 96 DPI.
constexpr int FormWidth = 640;
constexpr int ExtraHeight = 30;
// Bounds for the rows the first window size makes room for; a longer list scrolls.
constexpr int MinRows = 5;
constexpr int MaxRows = 20;
// The section of "ProfilerForm.ini" and the name of the list's layout in it.
const char StateSection[] = "FormProfiler";
const char ListSection[] = "ProfileView";

// One row of the column table. Tag is what CellData receives to pick the text, and Key names the
// caption in the language texts, looked up again after each language load.
struct TColumnDef
{
    TFormProfiler::TProfileColumn Tag;
    int Width;
    TAlignment Align;
    bool Visible;
    const char *Key;
};

constexpr TColumnDef Columns[] = {
    {TFormProfiler::pcTitle, 200, TAlignment::taLeftJustify, true, "Column_Title"},
    {TFormProfiler::pcVersionData, 80, TAlignment::taRightJustify, true, "Column_Version_Data"},
    // Shown only when the user asks for it.
    {TFormProfiler::pcVersionApplication, 80, TAlignment::taRightJustify, false,
     "Column_Vesrion_Application"},
    {TFormProfiler::pcFolder, 350, TAlignment::taLeftJustify, true, "Column_Folder"},
};

// Why a removal kept a folder, by the guard's answer.
QString KeptReason(TFolderRefusal Refusal)
{
    // frNone stands for a folder the guard would have let go but whose deletion failed, so it has
    // a text of its own.
    static constexpr std::pair<TFolderRefusal, const char *> Keys[] = {
        {TFolderRefusal::frNone, "ProfileFolderKept.NotDeleted"},
        {TFolderRefusal::frRoot, "ProfileFolderKept.Root"},
        {TFolderRefusal::frHome, "ProfileFolderKept.Home"},
        {TFolderRefusal::frProgramData, "ProfileFolderKept.ProgramData"},
        {TFolderRefusal::frRunning, "ProfileFolderKept.Running"},
        {TFolderRefusal::frNotProfile, "ProfileFolderKept.NotProfile"},
    };
    for (const auto &[Key, Name] : Keys)
        if (Key == Refusal)
            return Hooks::GetVar(QLatin1String(Name));
    // Reached only by a value that the table lacks.
    return QString();
}

// A five-pointed star: the mark of the default profile.
QPixmap DefaultMark(int Size)
{
    QPixmap Picture(Size, Size);
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    Painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath Star;
    const QPointF Centre(Size / 2.0, Size / 2.0 + 0.5);
    // Ten corners, 36 degrees apart, start at the top and alternate between the outer and the
    // inner radius. For Size 16 the centre is (8, 8.5) and the radii are 7.5 and 3.15, so the
    // first point lies at (8, 1).
    for (int Point = 0; Point < 10; ++Point) {
        const double Radius = (Point % 2 ? 0.42 : 1.0) * (Size / 2.0 - 0.5);
        const double Angle = -M_PI / 2 + Point * M_PI / 5;
        const QPointF At = Centre + QPointF(Radius * std::cos(Angle), Radius * std::sin(Angle));
        Point ? Star.lineTo(At) : Star.moveTo(At);
    }
    Star.closeSubpath();
    Painter.setPen(QPen(QColor(176, 120, 0), 1));
    Painter.setBrush(QColor(255, 196, 0));
    Painter.drawPath(Star);
    return Picture;
}

// The order of the Add calls gives each picture its index, which the image constants used in
// CellData rely on; a new picture belongs at the end.
std::unique_ptr<TImageList> ProfileImages()
{
    auto Images = std::make_unique<TImageList>(16, 16);
    Images->Add(DefaultMark(16));
    Images->Add(
        TCommonResources::Instance().Images_List_Type.Image(TCommonResources::imgListFolder));
    Images->Add(TCommonResources::Instance().Images_Error.Image(0));
    return Images;
}

QString DuplicateMessage(const TProfile &Profile)
{
    return Hooks::GetVarFormat(QStringLiteral("DuplicateProfile"), {Profile.ID()});
}

bool IsEnter(const QKeyEvent &Key)
{
    return Key.key() == Qt::Key_Return || Key.key() == Qt::Key_Enter;
}

} // namespace

// Manager is held by reference and must outlive the window. The controls come before anything that
// translates or fills them, and the saved layout comes last so that it overrides the size worked
// out from the number of profiles.
TFormProfiler::TFormProfiler(TProfileManagerSettings &Manager, TProfilerPlaces Places,
                             QWidget *AOwner)
    : QMainWindow(AOwner), FManager(Manager), FPlaces(std::move(Places)), FImages(ProfileImages())
{
    setObjectName(QStringLiteral("FormProfiler"));
    setWindowTitle(QStringLiteral("Profiles"));
    TLanguage *Language = CreateLanguage(this, QString::fromLatin1(LanguageSection));
    CreateControls();
    // Set only after CreateControls, because LanguageChanged uses the list view.
    Language->OnAfterLoadLanguage = [this](TLanguage *) { LanguageChanged(); };
    // Filled before the translation, which gives it its caption.
    LanguageManager().SetLanguageMenu(Menu_Language);
    Menu_Language->setTitle(QStringLiteral("Language"));
    // Without a visible language menu the bar would be an empty strip.
    menuBar()->setVisible(Menu_Language->menuAction()->isVisible());
    TranslateFormIfPossible(this);
    // Called directly as well, so that the full caption and the column texts are set even if no
    // language load has called the hook.
    LanguageChanged();

    FManager.Ini_Profiles = FPlaces.Ini_Profiles;
    FManager.Data_Profiles.LoadFromFile(FManager.Ini_Profiles, true);
    // An empty list gets a default profile so that there is something to start. It is not saved
    // here; the next operation that calls SaveProfiles writes it.
    if (FManager.Data_Profiles.Count() == 0) {
        FManager.Data_Profiles.CreateDefaultProfile(FPlaces.FullProgramName);
        for (TProfile *Profile : FManager.Data_Profiles)
            Profile->LoadVesions();
    }
    RefreshList();
    SizeToProfiles();
    try {
        LoadLayout();
    } catch (...) {
        // A layout file that cannot be read leaves the window as designed.
    }
}

TFormProfiler::~TFormProfiler()
{
    // An exception that left a destructor would end the process, so it is caught and passed to the
    // hook. The child widgets still exist at this point, which SaveLayout needs.
    try {
        SaveLayout();
    } catch (...) {
        Hooks::ExceptionThrow(std::current_exception());
    }
}

void TFormProfiler::CreateControls()
{
    Menu_Language = menuBar()->addMenu(QStringLiteral("Language"));
    Menu_Language->setObjectName(QStringLiteral("Menu_Language"));
    CreateToolBar();

    auto *Central = new QWidget(this);
    auto *Layout = new QVBoxLayout(Central);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    ProfileView = new TOVListView(Central);
    ProfileView->setObjectName(QStringLiteral("ProfileView"));
    // The rows exist only as a count; their contents are asked for through OnCellData when needed.
    ProfileView->SetOwnerData(true);
    ProfileView->SetMultiSelect(true);
    ProfileView->SetColumnClick(false);
    ProfileView->SetShowTextEllipses(true);
    CreateColumns();
    ProfileView->OnCellData = [this](TOVListView *, int ARow, int, int ATag,
                                     TOVCellParams &Params) { CellData(ARow, ATag, Params); };
    // SelectedProfile depends on both the selection and the focused row, so a change of either one
    // has to update the buttons.
    connect(ProfileView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateButtons(); });
    connect(ProfileView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateButtons(); });
    // Key presses reach the list itself but mouse events reach its viewport, so eventFilter has to
    // watch both objects.
    ProfileView->installEventFilter(this);
    ProfileView->viewport()->installEventFilter(this);
    ProfileView->EnablePopup(ToolBar, true);
    Layout->addWidget(ProfileView, 1);

    Panel_Buttons = new QWidget(Central);
    Panel_Buttons->setObjectName(QStringLiteral("Panel_Buttons"));
    auto *Row = new QHBoxLayout(Panel_Buttons);
    Row->addStretch(1);
    Button_Ok = NewDialogButton(Panel_Buttons, "Button_Ok", "Start");
    Button_Cancel = NewDialogButton(Panel_Buttons, "Button_Cancel", "Cancel");
    Row->addWidget(Button_Ok);
    Row->addWidget(Button_Cancel);
    connect(Button_Ok, &QPushButton::clicked, this, [this] { StartProfile(); });
    // Closing is also what ends the event loop in RunManager.
    connect(Button_Cancel, &QPushButton::clicked, this, &QWidget::close);
    Layout->addWidget(Panel_Buttons);
    setCentralWidget(Central);
}

void TFormProfiler::CreateToolBar()
{
    ToolBar = addToolBar(QStringLiteral("Profiles"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // With this action disabled and the main window's own context menu turned off below, the user
    // cannot hide the toolbar and lose its commands.
    ToolBar->toggleViewAction()->setEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Makes one action and connects it to a member function. The object name identifies the action
    // independently of its caption, which is only the initial English text.
    const auto Add = [this](const char *Name, QStyle::StandardPixmap Icon, const char *Caption,
                            void (TFormProfiler::*Slot)()) {
        QAction *Action =
            ToolBar->addAction(style()->standardIcon(Icon), QString::fromLatin1(Caption));
        Action->setObjectName(QLatin1String(Name));
        connect(Action, &QAction::triggered, this, Slot);
        return Action;
    };
    ToolButton_Add =
        Add("ToolButton_Add", QStyle::SP_FileDialogNewFolder, "Add", &TFormProfiler::AddProfile);
    ToolButton_Edit = Add("ToolButton_Edit", QStyle::SP_FileDialogDetailedView, "Edit",
                          &TFormProfiler::EditProfile);
    ToolButton_Delete =
        Add("ToolButton_Delete", QStyle::SP_TrashIcon, "Remove", &TFormProfiler::RemoveProfiles);
    ToolBar->addSeparator();
    ToolButton_Default = Add("ToolButton_Default", QStyle::SP_DialogApplyButton, "Default",
                             &TFormProfiler::MakeDefault);
    ToolButton_Shortcut = Add("ToolButton_Shortcut", QStyle::SP_DesktopIcon, "Shortcut",
                              &TFormProfiler::CreateShortcut);
}

void TFormProfiler::CreateColumns()
{
    // The folder column takes the room the window leaves it.
    for (const TColumnDef &Column : Columns)
        ProfileView->CreateColumn(Column.Tag, Column.Width, Column.Align, Column.Visible,
                                  Hooks::GetVar(QLatin1String(Column.Key)), Column.Tag == pcFolder);
    ProfileView->UpdateColumns();
}

// Builds the caption from the plain title without letting it grow. On the first call the title
// "Profiles" differs from the empty FCaption and becomes the base; on a second call without a new
// title it equals FCaption, so the old base is used again instead of adding the program name
// twice.
void TFormProfiler::LanguageChanged()
{
    // The language loads the plain caption; a language without one leaves
    // the full caption of the last load, which must not grow.
    if (windowTitle() != FCaption)
        FBaseCaption = windowTitle();
    FCaption = FBaseCaption + QStringLiteral(" - ") + FPlaces.FullProgramName +
               QStringLiteral(" - v.") +
               TFileUtil::ExeVersion(true, Hooks::GetVar(QStringLiteral("Build")));
    setWindowTitle(FCaption);
    ProfileView->ReadColumns(true);
    const QFontMetrics Metrics = ProfileView->header()->fontMetrics();
    for (const TColumnDef &Column : Columns) {
        // The text is measured in screen pixels but widths are kept unscaled, hence the conversion
        // back. At 96 DPI a caption of 90 pixels needs 106 and widens a column of 80, while one of
        // 60 needs 76 and leaves it alone. Columns are never narrowed here, so a wider setting
        // survives.
        const QString Caption = Hooks::GetVar(QLatin1String(Column.Key));
        ProfileView->SetColumnCaption(Column.Tag, Caption);
        // A narrow column is widened until its caption is read whole.
        if (TOVColumn *Entry = ProfileView->OVColumns().GetTagColumn(Column.Tag))
            Entry->Width =
                std::max(Entry->Width, UnscaleByDPI(this, Metrics.horizontalAdvance(Caption) +
                                                              ScaleByDPI(this, 16)));
    }
    ProfileView->UpdateColumns();
}

void TFormProfiler::SizeToProfiles()
{
    // The style and font must be applied before the size hints and row heights below are read.
    ensurePolished();
    // Two profiles still get 5 rows, 12 get 12, and 50 get 20.
    const int Rows = std::clamp(FManager.Data_Profiles.Count(), MinRows, MaxRows);
    const int Height = (menuBar()->isVisible() ? menuBar()->sizeHint().height() : 0) +
                       ToolBar->sizeHint().height() + Panel_Buttons->sizeHint().height() +
                       ProfileView->GetHeaderHeight() + ScaleByDPI(this, ExtraHeight) +
                       Rows * (ProfileView->ItemHeight() + 2);
    resize(ScaleByDPI(this, FormWidth), Height);
}

// A missing file is normal before the first save and leaves the designed layout in place. Reading
// errors are left to the constructor, which swallows them.
void TFormProfiler::LoadLayout()
{
    if (FPlaces.Ini_ProfilerForm.isEmpty() || !QFileInfo::exists(FPlaces.Ini_ProfilerForm))
        return;
    TIniFile32 Ini(FPlaces.Ini_ProfilerForm);
    ProfileView->LoadColumns(Ini, QString::fromLatin1(StateSection),
                             QString::fromLatin1(ListSection), true);
    Ini.StateRead(QString::fromLatin1(StateSection), this, {TStateOption::soAll});
}

// Uses the same section and list names as LoadLayout; changing them in one place only would lose
// the user's layout. An empty path means that nothing is kept.
void TFormProfiler::SaveLayout()
{
    if (FPlaces.Ini_ProfilerForm.isEmpty())
        return;
    TIniFile32 Ini(FPlaces.Ini_ProfilerForm);
    ProfileView->SaveColumns(Ini, QString::fromLatin1(StateSection),
                             QString::fromLatin1(ListSection));
    Ini.StateWrite(QString::fromLatin1(StateSection), this, {TStateOption::soAll});
    Ini.SaveToFile();
}

// A failed write is passed to the hook, and the change stays in memory: the window then shows a
// list that the file does not have yet.
void TFormProfiler::SaveProfiles()
{
    try {
        FManager.Save_Profiles();
    } catch (...) {
        Hooks::ExceptionThrow(std::current_exception());
    }
}

// The focused row counts only while it is selected. With rows 2 to 4 selected and the focus on 4
// the answer is row 4; if the focus has moved to an unselected row 6, SelectedIndex decides.
TProfile *TFormProfiler::SelectedProfile() const
{
    int Index = ProfileView->FocusedIndex();
    if (!ProfileView->IsSelected(Index))
        Index = ProfileView->SelectedIndex();
    // The view can still hold old row numbers while the list is already shorter, for instance when
    // RemoveProfiles clears the selection before it refreshes, so the range is checked against the
    // list.
    return Index >= 0 && Index < FManager.Data_Profiles.Count()
               ? FManager.Data_Profiles.Items(Index)
               : nullptr;
}

void TFormProfiler::SelectProfile(const TProfile *Profile)
{
    // A null or unknown profile gives -1, which leaves the selection as it was.
    const int Index = Profile ? FManager.Data_Profiles.IndexOfProp(Profile) : -1;
    if (Index >= 0)
        ProfileView->SelectSingleItem(Index, true);
    UpdateButtons();
}

void TFormProfiler::SelectDefault()
{
    SelectProfile(FManager.Data_Profiles.GetDefaultProfile());
}

// Needed after each change to the list, since the view knows only the row count it was last given.
void TFormProfiler::RefreshList()
{
    ProfileView->SetRowCount(FManager.Data_Profiles.Count());
    ProfileView->RepaintVisibleRows();
    UpdateButtons();
}

// Starting needs a profile marked Valid; the other commands need only a selected one, so a profile
// whose folder is gone can still be renamed or removed. Adding does not depend on the selection
// and is left out.
void TFormProfiler::UpdateButtons()
{
    const TProfile *Profile = SelectedProfile();
    Button_Ok->setEnabled(Profile && Profile->Valid);
    for (QAction *Action :
         {ToolButton_Edit, ToolButton_Delete, ToolButton_Shortcut, ToolButton_Default})
        Action->setEnabled(Profile != nullptr);
}

void TFormProfiler::CellData(int ARow, int ATag, TOVCellParams &Params) const
{
    // A row beyond the list leaves Params untouched.
    if (ARow < 0 || ARow >= FManager.Data_Profiles.Count())
        return;
    const TProfile *Profile = FManager.Data_Profiles.Items(ARow);
    Params.FontColor = Profile->Valid ? clWindowText : clBtnShadow;
    switch (ATag) {
    case pcTitle:
        Params.Text = Profile->ID();
        // There is one picture per title, and the missing mark wins: a default profile that is not
        // Valid shows no star.
        if (!Profile->Valid || Profile->IsDefault) {
            Params.ImageList[0] = FImages.get();
            Params.ImageIndex[0] = Profile->Valid ? piDefault : piMissing;
        }
        break;
    case pcVersionData:
        Params.Text = Profile->Version_Data;
        break;
    case pcVersionApplication:
        Params.Text = Profile->Version_App;
        break;
    case pcFolder:
        Params.Text = Profile->Folder;
        break;
    }
}

// --- operations --------------------------------------------------------------------------

void TFormProfiler::AddProfile()
{
    auto Profile = std::make_unique<TProfile>();
    // The name is set first because the proposed folder is derived from it.
    Profile->SetID(Hooks::GetVar(QStringLiteral("Profile")));
    Profile->Folder = TProfileManagerSettings::AutoFolder(FPlaces.FolderAppData, Profile->ID());
    // Refused while the dialog is open, before it makes any folder.
    const auto Refusal = [this](const TProfile &Entered) {
        return FManager.Data_Profiles.HasProfile(Entered) ? DuplicateMessage(Entered) : QString();
    };
    // The same check runs once more on the accepted result, so no duplicate enters the list even
    // if the dialog let one through.
    if (!TFormProfile::Execute(this, *Profile, true, FPlaces.FolderAppData, Refusal) ||
        !Refusal(*Profile).isEmpty())
        return;
    Profile->LoadVesions();
    // The list takes ownership here. Added is still used after the sort, so sorting must not move
    // the profile objects themselves.
    TProfile *Added = FManager.Data_Profiles.Add(std::move(Profile));
    // The dialog sets the flag on this one profile only; SetDefaultProfile makes the choice known
    // to the list.
    if (Added->IsDefault)
        FManager.Data_Profiles.SetDefaultProfile(Added);
    FManager.Data_Profiles.SortByID();
    RefreshList();
    SelectProfile(Added);
    SaveProfiles();
}

void TFormProfiler::EditProfile()
{
    TProfile *Profile = SelectedProfile();
    if (!Profile)
        return;
    // The dialog works on a copy, so cancelling leaves the listed profile untouched.
    TProfile Edited;
    Edited.Assign(*Profile);
    // Another profile of the new name would make two of one name.
    const auto Refusal = [this, Profile](const TProfile &Entered) {
        // The profile itself is skipped, so "Work" may become "work", while another profile called
        // "WORK" blocks the change.
        for (const TProfile *Other : FManager.Data_Profiles)
            if (Other != Profile && Other->ID().compare(Entered.ID(), Qt::CaseInsensitive) == 0)
                return DuplicateMessage(Entered);
        return QString();
    };
    if (!TFormProfile::Execute(this, Edited, false, FPlaces.FolderAppData, Refusal) ||
        !Refusal(Edited).isEmpty())
        return;
    // Fields are copied one by one and the folder is not among them: editing never points a
    // profile at another folder.
    Profile->SetID(Edited.ID());
    Profile->IsDefault = Edited.IsDefault;
    Profile->Valid = Edited.Valid;
    Profile->LoadVesions();
    if (Profile->IsDefault)
        FManager.Data_Profiles.SetDefaultProfile(Profile);
    // The ID was changed on the profile directly, without the list, so the hash is brought up to
    // date before the list is used again.
    FManager.Data_Profiles.UpdateHash();
    FManager.Data_Profiles.SortByID();
    RefreshList();
    SelectProfile(Profile);
    SaveProfiles();
}

void TFormProfiler::RemoveProfiles()
{
    if (!SelectedProfile())
        return;
    // Kept on the stack of this method because its state is read after the question has been
    // answered.
    QCheckBox FromDisk(Hooks::GetVar(QStringLiteral("QuestionProfilerDeleteFromDisk")));
    if (!TMessageBox::YesNo(this, Hooks::GetVar(QStringLiteral("QuestionProfilerDelete")),
                            TCheckBoxes{&FromDisk}))
        return;
    // Collects all the selected rows, whereas the check at the top needs only one.
    QList<int> Indices;
    for (int Index = 0; Index < FManager.Data_Profiles.Count(); ++Index)
        if (ProfileView->IsSelected(Index))
            Indices << Index;
    QStringList Kept;
    {
        // The block ends the wait cursor before a message about kept folders can appear.
        const TWaitCursor Wait;
        Kept = FManager.Remove_Profiles(Indices, FromDisk.isChecked(), FPlaces.Guard);
    }
    // Row numbers now mean other profiles: once row 1 is removed, the former row 2 stands there
    // and would seem selected.
    ProfileView->ClearSelection();
    RefreshList();
    // Saved before the message, so the file is up to date while the user reads it.
    SaveProfiles();
    if (!Kept.isEmpty())
        ReportKeptFolders(Kept);
}

void TFormProfiler::ReportKeptFolders(const QStringList &Kept)
{
    QStringList Lines;
    // Remove_Profiles answers paths without reasons, so the guard is asked again for each folder.
    // If it has no objection, the reason is that the deletion failed.
    for (const QString &Folder : Kept)
        Lines << Folder + QStringLiteral(" (") +
                     KeptReason(TProfileManagerSettings::FolderRefusal(Folder, FPlaces.Guard)) +
                     QLatin1Char(')');
    TMessageBox::Warning(this, Hooks::GetVarFormat(QStringLiteral("ProfileFoldersKept"),
                                                   {Lines.join(QLatin1Char('\n'))}));
}

void TFormProfiler::MakeDefault()
{
    TProfile *Profile = SelectedProfile();
    if (!Profile)
        return;
    // No sort follows, since the order goes by ID and the selection can stay where it is.
    FManager.Data_Profiles.SetDefaultProfile(Profile);
    RefreshList();
    SaveProfiles();
}

void TFormProfiler::CreateShortcut()
{
    const TProfile *Profile = SelectedProfile();
    if (!Profile)
        return;
    // Making the link can throw; the exception is passed to the hook instead of leaving an event
    // handler.
    try {
        ProfileLaunch::CreateShortcut(
            FPlaces.ProgramFile, Profile->Folder, FPlaces.DesktopFolder,
            TProfileManagerSettings::ShortcutName(Profile->ID(), FPlaces.FullProgramName));
    } catch (...) {
        Hooks::ExceptionThrow(std::current_exception());
    }
}

void TFormProfiler::StartProfile()
{
    const TProfile *Profile = SelectedProfile();
    if (!Profile || !Profile->Valid)
        return;
    QString Error;
    // On failure the window stays open so that another profile can be tried. On success it closes,
    // as the new process takes over with the chosen folder.
    if (!ProfileLaunch::StartProfile(FPlaces.ProgramFile, Profile->Folder, &Error)) {
        TMessageBox::Error(this, Hooks::GetVarFormat(QStringLiteral("CantRunProgram"),
                                                     {FPlaces.ProgramFile, Error}));
        return;
    }
    close();
}

// --- keys and mouse ----------------------------------------------------------------------

bool TFormProfiler::HandleListKey(const QKeyEvent &Key)
{
    // The Enter key of the number pad carries the keypad modifier, which would make the exact
    // comparisons below fail. Other modifiers still count, so Shift+Delete removes nothing.
    const Qt::KeyboardModifiers Mods = Key.modifiers() & ~Qt::KeypadModifier;
    // click() does nothing on a disabled button, so the shortcut obeys the same condition as the
    // mouse. Plain Enter edits and does not start.
    if (IsEnter(Key) && Mods == Qt::ControlModifier)
        Button_Ok->click();
    else if (IsEnter(Key) && Mods == Qt::NoModifier)
        EditProfile();
    else if (Key.key() == Qt::Key_Insert && Mods == Qt::NoModifier)
        AddProfile();
    else if (Key.key() == Qt::Key_Delete && Mods == Qt::NoModifier)
        RemoveProfiles();
    else if (Key.key() == Qt::Key_L && Mods == Qt::ControlModifier)
        CreateShortcut();
    else if (Key.key() == Qt::Key_P && Mods == Qt::ControlModifier)
        MakeDefault();
    else
        return false;
    return true;
}

bool TFormProfiler::eventFilter(QObject *Watched, QEvent *Event)
{
    // A handled key is consumed here; any other goes on to the list for its normal navigation.
    if (Watched == ProfileView && Event->type() == QEvent::KeyPress &&
        HandleListKey(*static_cast<QKeyEvent *>(Event)))
        return true;
    if (Watched == ProfileView->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        const auto *Mouse = static_cast<QMouseEvent *>(Event);
        // The position is relative to the viewport, as RowAt expects for an event caught there. A
        // double click on empty space gives a negative row and is passed on.
        const int Row = ProfileView->RowAt(Mouse->position().toPoint());
        if (Mouse->button() == Qt::LeftButton && Row >= 0) {
            // The row is selected first because starting acts on the selection; the change also
            // updates Button_Ok before it is clicked.
            ProfileView->SelectSingleItem(Row, false);
            Button_Ok->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TFormProfiler::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    // A window is shown again after being hidden or minimised; only the first time may the default
    // profile replace the user's selection.
    if (FShownOnce)
        return;
    FShownOnce = true;
    SelectDefault();
    ProfileView->setFocus();
}

// --- the start-up's check ------------------------------------------------------------------

namespace {

// Every library reads the settings object through its own pointer.
void BindSettings(TSettings *Value)
{
    ::Settings = Value;
    SetMediaSettings(Value);
    ReportPropHooks::SetSettings(Value);
    // The data object may not exist yet this early, so it is told only when it does.
    if (::Data)
        ::Data->SetSettings(Value);
}

// The settings of a data folder that has just been made: read afresh.
void ReplaceSettings(std::unique_ptr<TSettings> &Settings)
{
    // Both values are taken out first because the old object is destroyed below.
    const QStringList Args = Settings->Arguments();
    const bool ExitWithoutSaving = Settings->IsExitWithoutSaving;
    // Unbound before the old object goes, so that none of the pointers is left dangling.
    BindSettings(nullptr);
    Settings.reset();
    Settings = std::make_unique<TSettings>(Args);
    Settings->IsExitWithoutSaving = ExitWithoutSaving;
    // Bound before Initialize, so that code it calls already finds the new object through the
    // shared pointers.
    BindSettings(Settings.get());
    Settings->Initialize(QStringLiteral(TALLYVOX_FULL_NAME));
}

void RunManager(TSettings &Settings)
{
    // Declared outside the block because the form refers to it until its destructor has run. The
    // block itself destroys the form, and so saves its layout, before the settings are dealt with.
    TProfileManagerSettings Manager;
    {
        TFormProfiler Form(Manager, TProfilerPlaces::FromSettings(Settings));
        SetApplicationMainForm(&Form);
        // Ends the loop whether or not the process quits on its last window.
        struct TQuitOnClose : QObject
        {
            using QObject::QObject;
            bool eventFilter(QObject *Watched, QEvent *Event) override
            {
                // The quit is queued, so the loop ends after the close event has been handled, not
                // in the middle of it.
                if (Event->type() == QEvent::Close && Event->isAccepted())
                    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
                return QObject::eventFilter(Watched, Event);
            }
        } QuitOnClose;
        // The filter object is declared after the form and is therefore destroyed first; Qt then
        // removes it from the form by itself.
        Form.installEventFilter(&QuitOnClose);
        Form.show();
        QCoreApplication::exec();
        // Cleared while the form still exists, so the application never points at a destroyed
        // window.
        SetApplicationMainForm(nullptr);
    }
    // A data folder that is missing stays missing: nothing is written into it.
    if (QFileInfo(Settings.Folder_Data).isDir())
        Settings.SaveSettingsToFile();
    else
        Settings.IsExitWithoutSaving = true;
}

} // namespace

// Answers true when the manager has been run and false when the data folder is there to work with.
// Settings may hold a new object afterwards, so pointers taken from it before the call must not be
// used any more.
bool ProfileCheck(std::unique_ptr<TSettings> &Settings, bool Headless)
{
    // A windowless run has no manager to show.
    const bool ManagerAsked =
        !Headless && TFileUtil::HasParam(QStringLiteral("Profile"), Settings->Arguments());
    const QString Folder = Settings->Folder_Data;
    switch (
        TProfileManagerSettings::CheckDataFolder(ManagerAsked, Folder, Settings->Folder_AppData)) {
    case TDataFolderState::dsReady:
        return false;
    case TDataFolderState::dsCreated:
        // The old settings were read while the folder was missing, so they are rebuilt before the
        // program goes on.
        ReplaceSettings(Settings);
        return false;
    case TDataFolderState::dsMissing: {
        const QString Message =
            Hooks::GetVarFormat(QStringLiteral("ProfileFolderNotFound"), {Folder});
        // Nobody could answer a message box in a windowless run, so the error goes to the caller
        // as an exception. With windows the message is shown, and the manager then opens to let
        // the user choose another profile.
        if (Headless)
            throw Exception(Message);
        TMessageBox::Error(nullptr, Message);
        break;
    }
    case TDataFolderState::dsManager:
        break;
    }
    RunManager(*Settings);
    return true;
}
