/*
 * Builds the settings window, a tree beside tabbed pages, and moves its values between the
 * controls, the ini objects and the running program. SettingsLoad fills the controls and applies
 * them at once; OK applies them and has the settings written to file, while Cancel fills the
 * controls again from the ini objects. An apply pushes the values into the shared options first,
 * saves them next and tells the main window last. The form object is kept between showings, so
 * Execute and Cancel have to bring its controls up to date. Other parts join in through
 * SettingsFormHooks, where an unset hook is skipped.
 */
#include "app/Form_SettingsWidgets.h"

#include "app/Class_Data.h"
#include "app/Class_Settings.h"
#include "app/Class_TallyvoxOptions.h"
#include "app/Form_MySQLSettingsWidgets.h"
#include "app/Form_Settings.h"
#include "app/Form_TallyvoxWidgets.h"
#include "app/Frame_DebugWidgets.h"
#include "core/Hooks.h"
#include "core/Time_FunctionsWidgets.h"
#include "framework/APHeadLabel.h"
#include "framework/Class_SettingsTree.h"
#include "framework/DataComboBox.h"
#include "framework/Exception_Functions.h"
#include "framework/FormStyles.h"
#include "framework/Lang.h"
#include "framework/MessageBox_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// One set of hooks for the whole program, created at the first call, so a hook can be set before a
// window exists. CreateConfigPage has to be set by then, because the constructor is where it is
// called.
TSettingsFormHooks &SettingsFormHooks()
{
    static TSettingsFormHooks Hooks;
    return Hooks;
}

namespace {

// At 96 DPI.
constexpr int MinWidth = 640;
constexpr int MinHeight = 420;
constexpr int TreeWidth = 180;
// The section of the user settings file that keeps the tree's width.
const char StateSection[] = "SettingsForm";

// A stored check box: its key in section "Settings" and its state in a new installation.
struct TStoredCheck
{
    // A pointer to member, so the table can exist before a window does; "this->*Check" picks the
    // box of the window at hand.
    QCheckBox *TSettingsForm::*Check;
    const char *Key;
    bool Default;
};

// This table drives the defaults, the loading and the saving of its boxes, so a new stored box
// needs an entry here and no code of its own. LoadControls and SettingsSave use the pointers
// without a null test, so every listed box must have been created by then. A renamed key loses the
// value stored under the old one.
const TStoredCheck StoredChecks[] = {
    {&TSettingsForm::Check_Main_AutoUpdates, "Main_AutoUpdates", true},
    {&TSettingsForm::Check_LaunchReport, "Check_LaunchReport.Checked", true},
    {&TSettingsForm::Check_UseMixTime, "Check_UseMixTime.Checked", false},
    {&TSettingsForm::Check_SplitBlocks_Archive, "Check_SplitBlocks_Archive.Checked", true},
    {&TSettingsForm::Check_ReloadTag, "Check_ReloadTag.Checked", false},
    {&TSettingsForm::Check_ReloadInfo, "Check_ReloadInfo.Checked", false},
    {&TSettingsForm::Check_ReadWaveForm, "Check_ReadWaveForm.Checked", false},
    {&TSettingsForm::Check_ConfirmDelete, "Check_ConfirmDelete.Checked", true},
    {&TSettingsForm::Check_Basoran_FileLookup, "Check_Basoran_FileLookup.Checked", false},
    {&TSettingsForm::Check_Basoran_UseFullFileName, "Check_Basoran_UseFullFileName.Checked",
     false},
};

QCheckBox *NewCheck(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Check = new QCheckBox(QString::fromLatin1(Caption), Parent);
    Check->setObjectName(QLatin1String(Name));
    return Check;
}

QPushButton *NewButton(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Button = new QPushButton(QString::fromLatin1(Caption), Parent);
    Button->setObjectName(QLatin1String(Name));
    // Buttons in a QDialog are auto-default unless told otherwise, and plain Enter in an edit
    // field would press one of them. Here OK is reached by Ctrl+Enter instead, see keyPressEvent.
    Button->setAutoDefault(false);
    Button->setMinimumSize(ScaleByDPI(Parent, 100), ScaleByDPI(Parent, 26));
    return Button;
}

QLabel *NewLabel(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Label = new QLabel(QString::fromLatin1(Caption), Parent);
    Label->setObjectName(QLatin1String(Name));
    return Label;
}

// The databases of the server, read when the list drops down.
class TBasesComboBox : public TDataComboBox
{
public:
    using TDataComboBox::TDataComboBox;
    std::function<void()> BeforePopup;

    void showPopup() override
    {
        // Runs before the base class opens the list, so entries replaced by the callback are the
        // ones shown. BasesDropDown catches a failed read itself, and the list then opens with its
        // former entries.
        if (BeforePopup)
            BeforePopup();
        TDataComboBox::showPopup();
    }
};

// Rethrows the stored exception to find out its type. Error must not be null, which holds for
// std::current_exception() inside a handler. The program's own Exception is asked first for its
// message; an object of neither known type gives empty text.
QString ErrorText(std::exception_ptr Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const Exception &E) {
        return E.Message();
    } catch (const std::exception &E) {
        return QString::fromLocal8Bit(E.what());
    } catch (...) {
        return QString();
    }
}

} // namespace

// Without ALogin the window works on FOwnLogin. A login passed in is kept by address and edited in
// place, so it must outlive the window.
TSettingsForm::TSettingsForm(QWidget *AOwner, TDBLogin *ALogin)
    : QDialog(AOwner ? AOwner->window() : nullptr,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      FDBLogin(ALogin ? ALogin : &FOwnLogin)
{
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Settings"));
    FOwnLogin.Clear();
    TLanguage *Language = CreateLanguage(this, QString::fromLatin1(LanguageSection));
    CreateControls();
    // The place between the two calls matters: the controls have to exist before they can be
    // translated, and CreateTree copies the tab captions into its nodes, so they should be
    // translated by then.
    TranslateFormIfPossible(this);
    CreateTree();
    // The tree's nodes carry the pages' captions.
    Language->OnAfterLoadLanguage = [this](QObject *) {
        if (FSettingTree)
            FSettingTree->UpdateCaptions();
    };
    // Takes the larger of the scaled 640 x 420 and what the layout needs, in width and height
    // separately. It comes after the translation so that longer captions count.
    setMinimumSize(QSize(ScaleByDPI(this, MinWidth), ScaleByDPI(this, MinHeight))
                       .expandedTo(layout()->minimumSize()));
    resize(minimumSize());
    // Lets the error handling open this window on its debug page. The test for visibility keeps a
    // window that is already open from being run a second time inside itself.
    ExceptionUtil().OnDebugSettings = [this](QObject *) {
        if (!isVisible())
            Execute(ApplicationMainForm(), QStringLiteral("Settings_Debug"));
    };
}

TSettingsForm::~TSettingsForm()
{
    // The handler captured this window's address and would be called on a destroyed object if it
    // stayed.
    ExceptionUtil().OnDebugSettings = nullptr;
}

void TSettingsForm::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // Keeps a drag of the handle from shrinking the tree or the pages to nothing.
    Splitter->setChildrenCollapsible(false);
    Panel_SettingsTree = new QWidget(Splitter);
    Panel_SettingsTree->setObjectName(QStringLiteral("Panel_SettingsTree"));
    auto *TreeLayout = new QVBoxLayout(Panel_SettingsTree);
    TreeLayout->setContentsMargins(0, 0, 0, 0);
    TreeView_Settings = new QTreeWidget(Panel_SettingsTree);
    TreeView_Settings->setObjectName(QStringLiteral("TreeView_Settings"));
    TreeView_Settings->setHeaderHidden(true);
    TreeLayout->addWidget(TreeView_Settings);
    Panel_SettingsTree->resize(ScaleByDPI(this, TreeWidth), Panel_SettingsTree->height());

    auto *Pages = new QWidget(Splitter);
    auto *PagesLayout = new QVBoxLayout(Pages);
    PagesLayout->setContentsMargins(0, 0, 0, 0);
    Label_Settings = new TAPHeadLabel(Pages);
    Label_Settings->setObjectName(QStringLiteral("Label_Settings"));
    PageControl = new QTabWidget(Pages);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PagesLayout->addWidget(Label_Settings);
    PagesLayout->addWidget(PageControl, 1);
    Splitter->addWidget(Panel_SettingsTree);
    Splitter->addWidget(Pages);
    // Index 1 is the pages' side: it takes the extra width when the window grows, and the tree
    // keeps its own.
    Splitter->setStretchFactor(1, 1);
    // At 96 DPI this is 180 for the tree and 640 - 180 = 460 for the pages.
    Splitter->setSizes({ScaleByDPI(this, TreeWidth), ScaleByDPI(this, MinWidth - TreeWidth)});
    Layout->addWidget(Splitter, 1);

    CreateProgramPage();
    FrameDebug = new TFrameDebug(NewPage("Settings_Debug", "Debugging"));
    // NewPage has just appended the page, so the last tab is the one that FrameDebug was created
    // on.
    PageControl->widget(PageControl->count() - 1)->layout()->addWidget(FrameDebug);
    CreateViewPage();
    CreateBasoranPage();
    QWidget *Config = NewPage("Settings_Config", "Configuration");
    // With no hook set the page stays empty, yet it still gets its node in the tree.
    if (SettingsFormHooks().CreateConfigPage)
        SettingsFormHooks().CreateConfigPage(Config);
    CreateAutoloadPage();

    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Button_Ok = NewButton(this, "Button_Ok", "OK");
    Button_Cancel = NewButton(this, "Button_Cancel", "Cancel");
    Buttons->addWidget(Button_Ok);
    Buttons->addWidget(Button_Cancel);
    Layout->addLayout(Buttons);
    connect(Button_Ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
}

// Name is more than a label: CreateTree finds the page by it, and callers of Execute name the page
// to open with it. The tab is appended, so the order of the calls is the order of the tabs.
QWidget *TSettingsForm::NewPage(const char *Name, const char *Caption)
{
    auto *Page = new QWidget(PageControl);
    Page->setObjectName(QLatin1String(Name));
    // The page owns this layout. The Create...Page methods cast Page->layout() back to QVBoxLayout
    // without a check, so the type must stay the same.
    new QVBoxLayout(Page);
    PageControl->addTab(Page, QString::fromLatin1(Caption));
    return Page;
}

void TSettingsForm::CreateProgramPage()
{
    QWidget *Page = NewPage("Settings_Program", "Program");
    auto *Layout = static_cast<QVBoxLayout *>(Page->layout());
    Check_Main_AutoUpdates = NewCheck(Page, "Check_Main_AutoUpdates", "Check for updates");
    Check_LaunchReport = NewCheck(Page, "Check_LaunchReport", "Open the report when it is made");
    Check_UseMixTime = NewCheck(Page, "Check_UseMixTime", "Use mix times");
    Check_SplitBlocks_Archive =
        NewCheck(Page, "Check_SplitBlocks_Archive", "Split the archive into blocks");
    Check_ConfirmDelete = NewCheck(Page, "Check_ConfirmDelete", "Confirm deleting");
    for (QCheckBox *Box : {Check_Main_AutoUpdates, Check_LaunchReport, Check_UseMixTime,
                           Check_SplitBlocks_Archive, Check_ConfirmDelete})
        Layout->addWidget(Box);

    auto *Group_MediaRead = new QGroupBox(QStringLiteral("Reading files"), Page);
    Group_MediaRead->setObjectName(QStringLiteral("Group_MediaRead"));
    auto *ReadLayout = new QVBoxLayout(Group_MediaRead);
    Check_ReloadTag = NewCheck(Group_MediaRead, "Check_ReloadTag", "Read tags");
    Check_ReloadInfo = NewCheck(Group_MediaRead, "Check_ReloadInfo", "Read technical data");
    Check_ReadWaveForm = NewCheck(Group_MediaRead, "Check_ReadWaveForm", "Read level curves");
    for (QCheckBox *Box : {Check_ReloadTag, Check_ReloadInfo, Check_ReadWaveForm})
        ReadLayout->addWidget(Box);
    Layout->addWidget(Group_MediaRead);

    Button_ChangeMyFirm = NewButton(Page, "Button_ChangeMyFirm", "Own requisites...");
    connect(Button_ChangeMyFirm, &QPushButton::clicked, this, [this] { ChangeMyFirm(); });
    auto *Row = new QHBoxLayout;
    Row->addWidget(Button_ChangeMyFirm);
    Row->addStretch(1);
    Layout->addLayout(Row);
    Layout->addStretch(1);
    // Gives the boxes their state for a new installation, which remains when there is no ini file
    // to load. The null test passes over the two Basoran boxes, which CreateBasoranPage makes
    // later; their default is false, as in any new check box.
    for (const TStoredCheck &Stored : StoredChecks)
        if (this->*Stored.Check)
            (this->*Stored.Check)->setChecked(Stored.Default);
}

void TSettingsForm::CreateViewPage()
{
    QWidget *Page = NewPage("Settings_View", "View");
    auto *Layout = static_cast<QVBoxLayout *>(Page->layout());
    auto *Form = new QFormLayout;
    Edit_Program_Title = new QLineEdit(Page);
    Edit_Program_Title->setObjectName(QStringLiteral("Edit_Program_Title"));
    Combo_Accuracy_Show = new QComboBox(Page);
    Combo_Accuracy_Show->setObjectName(QStringLiteral("Combo_Accuracy_Show"));
    Combo_Accuracy_Edit = new QComboBox(Page);
    Combo_Accuracy_Edit->setObjectName(QStringLiteral("Combo_Accuracy_Edit"));
    for (QComboBox *Combo : {Combo_Accuracy_Show, Combo_Accuracy_Edit})
        TTimeAccuracyHelper::FillCombo(Combo);
    // Filled first, then selected, since there is nothing to select in an empty box. Starting from
    // the accuracies in use means that an apply before a load hands the same values back.
    TTimeAccuracyHelper::ToCombo(TimeUtil().AccuracyShow, Combo_Accuracy_Show);
    TTimeAccuracyHelper::ToCombo(TimeUtil().AccuracyEdit, Combo_Accuracy_Edit);
    Form->addRow(NewLabel(Page, "Label_Program_Title", "Window title"), Edit_Program_Title);
    Form->addRow(NewLabel(Page, "Label_Accuracy_Show", "Times shown with"), Combo_Accuracy_Show);
    Form->addRow(NewLabel(Page, "Label_Accuracy_Edit", "Times edited with"), Combo_Accuracy_Edit);
    Layout->addLayout(Form);
    Layout->addStretch(1);
}

void TSettingsForm::CreateBasoranPage()
{
    QWidget *Page = NewPage("Settings_Basoran", "Basoran");
    auto *Layout = static_cast<QVBoxLayout *>(Page->layout());
    Check_Basoran_FileLookup =
        NewCheck(Page, "Check_Basoran_FileLookup", "Look files up in the media database");
    Layout->addWidget(Check_Basoran_FileLookup);
    auto *Form = new QFormLayout;
    auto *Bases = new TBasesComboBox(Page);
    Bases->BeforePopup = [this] { BasesDropDown(); };
    Combo_Bases = Bases;
    Combo_Bases->setObjectName(QStringLiteral("Combo_Bases"));
    // The combo works on FSchemas itself, so code that changes the list calls UpdateData
    // afterwards, as LoadControls and ReadBases do.
    Combo_Bases->SetData(&FSchemas, {});
    Button_MySQL = NewButton(Page, "Button_MySQL", "MySQL server...");
    connect(Button_MySQL, &QPushButton::clicked, this, [this] { ChangeMySQL(); });
    auto *BaseRow = new QHBoxLayout;
    BaseRow->addWidget(Combo_Bases, 1);
    BaseRow->addWidget(Button_MySQL);
    Form->addRow(NewLabel(Page, "Label_Bases", "Database"), BaseRow);
    Layout->addLayout(Form);
    Check_Basoran_UseFullFileName =
        NewCheck(Page, "Check_Basoran_UseFullFileName", "Only by the full path");
    Layout->addWidget(Check_Basoran_UseFullFileName);
    Layout->addStretch(1);
}

void TSettingsForm::CreateAutoloadPage()
{
    // Kept for the layout of older windows: neither in the tree, nor stored, nor used.
    QWidget *Page = NewPage("Settings_Autoload", "Loading");
    auto *Layout = static_cast<QVBoxLayout *>(Page->layout());
    Check_TagPreserveTimeStamp =
        NewCheck(Page, "Check_TagPreserveTimeStamp", "Keep the file time when writing tags");
    auto *Group = new QGroupBox(QStringLiteral("Create automatically"), Page);
    Group->setObjectName(QStringLiteral("Group_AutoCreate"));
    Group_AutoCreate = Group;
    Check_Autoload_Period = NewCheck(Group, "Check_Autoload_Period", "Load the last period");
    (new QVBoxLayout(Group))->addWidget(Check_Autoload_Period);
    Layout->addWidget(Check_TagPreserveTimeStamp);
    Layout->addWidget(Group);
    Layout->addStretch(1);
}

void TSettingsForm::CreateTree()
{
    FSettingTree = std::make_unique<TSettingTree>(Label_Settings, TreeView_Settings, PageControl);
    // The search goes through all levels, which it needs to: QTabWidget keeps its pages under an
    // inner stacked widget, not as direct children. A misspelt name gives nullptr.
    const auto Page = [this](const char *Name) {
        return PageControl->findChild<QWidget *>(QLatin1String(Name));
    };
    // Read from the tab instead of being written out again, so the node shows the translated
    // caption.
    const auto Caption = [this, &Page](const char *Name) {
        return PageControl->tabText(PageControl->indexOf(Page(Name)));
    };
    QTreeWidgetItem *Program =
        FSettingTree->NewSetting(Page("Settings_Program"), nullptr, -1, Caption("Settings_Program"));
    // Program as the parent puts debugging one level below it; the other nodes stand at the top
    // level.
    FSettingTree->NewSetting(Page("Settings_Debug"), Program, -1, Caption("Settings_Debug"));
    for (const char *Name : {"Settings_View", "Settings_Basoran", "Settings_Config"})
        FSettingTree->NewSetting(Page(Name), nullptr, -1, Caption(Name));
    FSettingTree->FullExpand();
    FSettingTree->ActivateControl(Page("Settings_Program"));
}

// --- the options --------------------------------------------------------------------------

void TSettingsForm::OptionsFromControls() const
{
    TTallyvoxOptions &Options = TallyvoxOptions();
    Options.View_Title = Edit_Program_Title->text();
    Options.ConfirmDelete = Check_ConfirmDelete->isChecked();
    Options.UseMixTime = Check_UseMixTime->isChecked();
}

// Brings back the one option that is also changed outside this window. Execute and CancelClicked
// call it so that an outdated box is neither shown nor applied later.
void TSettingsForm::OptionsToControls()
{
    // The main window's delete question may have changed its box since.
    Check_ConfirmDelete->setChecked(TallyvoxOptions().ConfirmDelete);
}

// Applying also saves, so keys that were missing enter the ini object with the defaults the
// controls had.
void TSettingsForm::SettingsLoad()
{
    LoadControls();
    SettingsApply();
}

// Cancel uses this too, so more than the controls goes back to the stored state: a login changed
// in the MySQL dialog but not applied is replaced by the one in the ini object. Without settings
// the method leaves everything as it is.
void TSettingsForm::LoadControls()
{
    if (!::Settings || !::Settings->IniFile_Main)
        return;
    TIniFile32 &Ini = *::Settings->IniFile_Main;
    const QString Section = QString::fromLatin1(SettingsSection);
    for (const TStoredCheck &Stored : StoredChecks)
        (this->*Stored.Check)
            ->setChecked(Ini.BooleanRead(Section, QLatin1String(Stored.Key), Stored.Default));
    Edit_Program_Title->setText(Ini.StringRead(Section, QStringLiteral("View_Title"), QString()));
    TallyvoxOptions().HTMLExport_LastFolder =
        Ini.StringRead(Section, QStringLiteral("HTMLExport_LastFolder"), QString());
    const auto ReadAccuracy = [&](const char *Key, TTimeAccuracy Current, QComboBox *Combo) {
        // Works on a copy: a missing key selects the accuracy in use, and TimeUtil itself is not
        // changed until SettingsApply.
        TTimeAccuracy Accuracy = Current;
        if (Ini.ValueExists(Section, QLatin1String(Key)))
            TTimeAccuracyHelper::FromString(Accuracy, Ini.StringRead(Section, QLatin1String(Key)));
        TTimeAccuracyHelper::ToCombo(Accuracy, Combo);
    };
    ReadAccuracy("TimeAccuracy_Show", TimeUtil().AccuracyShow, Combo_Accuracy_Show);
    ReadAccuracy("TimeAccuracy_Edit", TimeUtil().AccuracyEdit, Combo_Accuracy_Edit);

    // ReadDBLogin keeps the present value where a key is missing, so without Clear parts of an
    // edited login would survive the reload.
    FDBLogin->Clear();
    ReadDBLogin(Ini, Section, *FDBLogin);
    const QString Base = Ini.StringRead(Section, QStringLiteral("MySQL.Base"), QString());
    // The stored name shows without asking the server.
    if (!Base.isEmpty() && FSchemas.Count() == 0) {
        // A name can be selected only if the list has it. With "media" stored and the list still
        // empty, one entry "media" is made and selected; ReadBases later replaces it with what the
        // server reports. A list that already has entries is left alone. release() hands the
        // schema over to the list.
        auto Schema = std::make_unique<TDBSchema>();
        Schema->SetID(Base);
        Schema->DBType = TDBType::dbBasoran;
        FSchemas.Add(Schema.release());
    }
    // The entries have to be renewed before the selection, which looks for Base among them.
    Combo_Bases->UpdateData(-1);
    Combo_Bases->SetSelectedDataID(Base);

    if (SettingsFormHooks().ConfigLoad)
        SettingsFormHooks().ConfigLoad(Ini, Section);
    if (TIniFile32 *User = ::Settings->IniFile_User) {
        FrameDebug->SettingsLoad(*User, Section);
        User->ControlWidthRead(QString::fromLatin1(StateSection),
                               QStringLiteral("Panel_SettingsTree"), Panel_SettingsTree);
        // The splitter decides the widths of its children, so the width just read into the panel
        // has to be passed on to it. Before the window is laid out the splitter can be narrower
        // than the panel: 100 - 180 would give -80, and qMax makes it 1.
        Splitter->setSizes({Panel_SettingsTree->width(),
                            qMax(1, Splitter->width() - Panel_SettingsTree->width())});
    }
}

// Makes the controls' values take effect and stores them. Without settings the options and the
// accuracies still change, while the media modes are left out and SettingsSave returns at once.
void TSettingsForm::SettingsApply()
{
    if (SettingsFormHooks().ConfigApply)
        SettingsFormHooks().ConfigApply();
    FrameDebug->SettingsApply();
    // Must come before SettingsSave, which calls OptionsToControls: with the old option still in
    // place, the user's click on Check_ConfirmDelete would be reset and the old value stored.
    OptionsFromControls();
    TTimeAccuracyHelper::FromCombo(TimeUtil().AccuracyShow, Combo_Accuracy_Show);
    TTimeAccuracyHelper::FromCombo(TimeUtil().AccuracyEdit, Combo_Accuracy_Edit);
    if (::Settings) {
        TMediaReadChecks Checks;
        Checks.ReloadTag = Check_ReloadTag->isChecked();
        Checks.ReloadInfo = Check_ReloadInfo->isChecked();
        Checks.ReadWaveForm = Check_ReadWaveForm->isChecked();
        Checks.FileLookup = Check_Basoran_FileLookup->isChecked();
        // Passed with the lookup off as well; ApplyMediaReadMode then ignores it.
        Checks.BaseName = Combo_Bases->SelectedDataID();
        Checks.UseFullFileName = Check_Basoran_UseFullFileName->isChecked();
        ApplyMediaReadMode(Checks, ::Settings->Mode_MediaLoad, ::Settings->Mode_MediaPlay);
    }
    SettingsSave();
    // Last, so that the main window finds the new options, accuracies and media modes in place
    // when it redraws.
    if (SettingsFormHooks().MainApply)
        SettingsFormHooks().MainApply();
}

// Writes to the ini objects; OkClicked calls SaveSettingsToFile afterwards. The debug switches and
// the tree's width go to the user settings, the rest to the main ones.
void TSettingsForm::SettingsSave()
{
    if (!::Settings || !::Settings->IniFile_Main)
        return;
    OptionsToControls();
    TIniFile32 &Ini = *::Settings->IniFile_Main;
    const QString Section = QString::fromLatin1(SettingsSection);
    for (const TStoredCheck &Stored : StoredChecks)
        Ini.BooleanWrite(Section, QLatin1String(Stored.Key), (this->*Stored.Check)->isChecked());
    Ini.StringWrite(Section, QStringLiteral("View_Title"), Edit_Program_Title->text());
    Ini.StringWrite(Section, QStringLiteral("HTMLExport_LastFolder"),
                    TallyvoxOptions().HTMLExport_LastFolder);
    // A scratch variable for FromCombo to fill, so saving leaves the accuracies of TimeUtil alone.
    TTimeAccuracy Accuracy = TTimeAccuracy::taSec;
    Ini.StringWrite(Section, QStringLiteral("TimeAccuracy_Show"),
                    TTimeAccuracyHelper::ToString(
                        TTimeAccuracyHelper::FromCombo(Accuracy, Combo_Accuracy_Show)));
    Ini.StringWrite(Section, QStringLiteral("TimeAccuracy_Edit"),
                    TTimeAccuracyHelper::ToString(
                        TTimeAccuracyHelper::FromCombo(Accuracy, Combo_Accuracy_Edit)));
    WriteDBLogin(Ini, Section, *FDBLogin);
    Ini.StringWrite(Section, QStringLiteral("MySQL.Base"), Combo_Bases->SelectedDataID());
    Ini.StringWrite(Section, QStringLiteral("Version"), ::Settings->Info_Version);
    if (SettingsFormHooks().ConfigSave)
        SettingsFormHooks().ConfigSave(Ini, Section);
    if (TIniFile32 *User = ::Settings->IniFile_User) {
        FrameDebug->SettingsSave(*User, Section);
        User->ControlWidthWrite(QString::fromLatin1(StateSection),
                                QStringLiteral("Panel_SettingsTree"), Panel_SettingsTree);
    }
}

// --- the database -------------------------------------------------------------------------

void TSettingsForm::ReadBases()
{
    // Remembered before the list is replaced, so the user's choice can be selected again at the
    // end.
    const QString Selected = Combo_Bases->SelectedDataID();
    TDBConnection Connection;
    Connection.DBLogin = *FDBLogin;
    // The server's answer goes into a list of its own. If the read raises an error, FSchemas has
    // not been cleared yet and the combo keeps its entries.
    TDBSchemas Found(true);
    Connection.ReadSchemas({TDBType::dbBasoran}, Found, QString(), QString());
    FSchemas.Clear();
    // Copies, because Found and its items are gone when the method ends.
    for (int I = 0; I < Found.Count(); ++I)
        FSchemas.AddCopy(Found.Items(I));
    Combo_Bases->UpdateData(-1);
    Combo_Bases->SetSelectedDataID(Selected);
}

void TSettingsForm::BasesDropDown()
{
    try {
        // Lives inside the try block, so it is destroyed before the handler runs and the error
        // message appears with the normal cursor.
        TWaitCursor Busy;
        ReadBases();
        return;
    } catch (...) {
        TMessageBox::Error(this, Hooks::GetVar(QStringLiteral("NotStartSqLServer")) +
                                     QStringLiteral("\n\n") + ErrorText(std::current_exception()));
    }
    // Reached after a failed read only, to let the user correct the login. The list is not read
    // again here; the next drop-down uses the new login.
    ChangeMySQL();
}

void TSettingsForm::ChangeMySQL()
{
    // Edits the login in place. It reaches the ini object with the next SettingsSave, and Cancel
    // reads the stored one back.
    TFormMySQLSettings::Execute(this, *FDBLogin);
}

void TSettingsForm::ChangeMyFirm()
{
    // The button does nothing when there is no data or when this type is not registered.
    if (!::Data || !::Data->IsRegistered(TDataType::dtMyFirm))
        return;
    IPropList *Firms = ::Data->List(TDataType::dtMyFirm);
    // The entry at index 0 stands for the own firm. A missing list or entry gives nullptr and
    // nothing opens.
    if (TBasicProp *MyFirm = Firms ? Firms->PropByIndex(0) : nullptr)
        ::Data->Edit(this, MyFirm, TDataType::dtMyFirm, this);
}

// --- the window ---------------------------------------------------------------------------

void TSettingsForm::Execute(QWidget *AOwner, const QString &ActiveSettings)
{
    OptionsToControls();
    // An empty name leaves the tree on the page it was on, which is how the main window opens it.
    if (!ActiveSettings.isEmpty())
        FSettingTree->ActivateByControlName(ActiveSettings);
    CenterFormOnOwner(this, AOwner);
    ShowModalNormalized(this);
}

void TSettingsForm::OkClicked()
{
    // The apply fills the ini objects, so it has to come before they are written to file.
    SettingsApply();
    if (::Settings)
        ::Settings->SaveSettingsToFile();
    accept();
}

void TSettingsForm::CancelClicked()
{
    // The boxes show the stored state again; nothing else changes.
    LoadControls();
    // The stored delete option can be older than the one in use, which the main window may have
    // changed, so the one in use is put back over what LoadControls read.
    OptionsToControls();
    reject();
}

void TSettingsForm::keyPressEvent(QKeyEvent *Event)
{
    const bool Enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    // Tests the Ctrl bit instead of comparing the whole value, because Enter on the keypad brings
    // the keypad modifier along.
    if (Enter && (Event->modifiers() & Qt::ControlModifier)) {
        Button_Ok->click();
        return;
    }
    // Caught here because QDialog would call reject() directly, and the edited controls would keep
    // their unsaved state until the next showing.
    if (Event->key() == Qt::Key_Escape) {
        Button_Cancel->click();
        return;
    }
    QDialog::keyPressEvent(Event);
}

// Links the two windows in both directions. The hooks hold references, so both windows must live
// for as long as the hooks can be called. A SettingsLoad that runs before this call applies the
// settings without the main window following, since MainApply is still unset.
void BindSettingsWindow(TTallyvoxForm &MainForm, TSettingsForm &SettingsForm)
{
    TallyvoxFormHooks().SettingsWindow = [&MainForm, &SettingsForm] {
        SettingsForm.Execute(&MainForm, QString());
    };
    SettingsFormHooks().MainApply = [&MainForm] {
        MainForm.SettingsApply();
        MainForm.UpdateViews();
    };
}
