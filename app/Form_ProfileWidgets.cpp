/*
 * Edits a profile's name, data folder and default flag, and closes with OK only once the folder
 * exists. Execute restores the dialog's place, loads the profile, and writes the values back only
 * if the dialog was accepted. In create mode the folder follows the name until the user changes
 * the folder, which FFolderTyped records; otherwise the folder cannot be edited. OkClicked lets
 * the caller's refusal function judge the values first, then checks the folder and offers to
 * create it.
 */
#include "app/Form_ProfileWidgets.h"

#include "app/Class_Settings.h"
#include "app/Dialog_ButtonsWidgets.h"
#include "app/Form_Profiler.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "framework/Class_BasicSettings.h"
#include "framework/Class_Profile.h"
#include "framework/Lang.h"
#include "framework/MessageBox_Functions.h"
#include "framework/OVButtonEdits.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// At 96 DPI.
constexpr int MinWidth = 460;
// The section of the user settings file that keeps the dialog's place.
const char StateSection[] = "FormProfile";

TIniFile32 *UserIni()
{
    return ::Settings ? ::Settings->IniFile_User : nullptr;
}

} // namespace

TFormProfile::TFormProfile(QWidget *AOwner, bool CreateMode, const QString &FolderAppData)
    : QDialog(AOwner ? AOwner->window() : nullptr, Qt::Dialog | Qt::WindowTitleHint |
                                                       Qt::WindowSystemMenuHint |
                                                       Qt::WindowCloseButtonHint),
      FCreateMode(CreateMode), FFolderAppData(FolderAppData)
{
    setObjectName(QStringLiteral("FormProfile"));
    setWindowTitle(QStringLiteral("Profile"));
    CreateLanguage(this, QString::fromLatin1(LanguageSection));
    // Reads FCreateMode, which the initializer list has already set.
    CreateControls();
    TranslateFormIfPossible(this);
    setMinimumWidth(ScaleByDPI(this, MinWidth));
    resize(minimumWidth(), sizeHint().height());
}

TFormProfile::~TFormProfile() = default;

void TFormProfile::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    auto *Form = new QFormLayout;
    Edit_ID = new QLineEdit(this);
    Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
    Form->addRow(NewNamedLabel(this, QStringLiteral("Label_ID"), QStringLiteral("Name")), Edit_ID);
    Edit_Folder = new TOVPathEdit(this);
    Edit_Folder->setObjectName(QStringLiteral("Edit_Folder"));
    Edit_Folder->SetButtonIcon(TOVButtonEditIcon::beiFolder);
    // The folder can be chosen only while a profile is being made; an existing one keeps the
    // folder it has.
    Edit_Folder->setEnabled(FCreateMode);
    Form->addRow(NewNamedLabel(this, QStringLiteral("Label_Folder"), QStringLiteral("Data folder")),
                 Edit_Folder);
    Check_Default = NewNamedCheck(this, "Check_Default", "Default profile");
    Form->addRow(QString(), Check_Default);
    Layout->addLayout(Form);
    Layout->addStretch(1);

    connect(Edit_ID, &QLineEdit::textChanged, this, [this](const QString &ID) { IDChanged(ID); });
    // Only the user's own changes stop the folder from following the name.
    connect(Edit_Folder->Edit(), &QLineEdit::textEdited, this, [this] { FFolderTyped = true; });
    // A folder picked in the dialog counts as the user's own too; textEdited reports only typing
    // in the field. A cancelled dialog leaves the folder following the name.
    Edit_Folder->OnAfterDialog = [this](QObject *, QString &, bool &Action) {
        if (Action)
            FFolderTyped = true;
    };

    QHBoxLayout *Buttons = NewOkCancelRow(this, Button_Ok, Button_Cancel);
    connect(Button_Ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Layout->addLayout(Buttons);
}

// Each change of the name proposes the folder anew, replacing the last proposal, until
// FFolderTyped is set.
void TFormProfile::IDChanged(const QString &ID)
{
    if (FCreateMode && !FFolderTyped)
        Edit_Folder->SetText(TProfileManagerSettings::AutoFolder(FFolderAppData, ID));
}

void TFormProfile::LoadFrom(const TProfile &Profile)
{
    // The stored folder is shown as it is, not as the name would propose it.
    const bool Typed = FFolderTyped;
    // setText calls IDChanged at once, so the flag is raised for that one call and then put back.
    // In create mode the folder can thus go on following the name when the user types.
    FFolderTyped = true;
    Edit_ID->setText(Profile.ID());
    FFolderTyped = Typed;
    Edit_Folder->SetText(Profile.Folder);
    Check_Default->setChecked(Profile.IsDefault);
}

QString TFormProfile::Folder() const
{
    return TFileUtil::AddSlash(Edit_Folder->Text().trimmed());
}

// Valid is worked out from the folder stored two lines earlier, so the order matters. OkClicked
// also uses this for a trial profile, whose folder may not exist yet; Valid is then false.
void TFormProfile::SaveTo(TProfile &Profile) const
{
    Profile.SetID(Edit_ID->text().trimmed());
    Profile.Folder = Folder();
    Profile.IsDefault = Check_Default->isChecked();
    Profile.Valid = QFileInfo(Profile.Folder).isDir();
}

void TFormProfile::OkClicked()
{
    // Without a name OK does nothing, and the dialog stays open.
    if (Edit_ID->text().trimmed().isEmpty())
        return;
    // A refusal function is optional. It gets a scratch profile, so the caller's own is untouched,
    // and an empty answer means the values are accepted.
    if (FRefusal) {
        TProfile Entered;
        SaveTo(Entered);
        const QString Refused = FRefusal(Entered);
        if (!Refused.isEmpty()) {
            TMessageBox::Warning(this, Refused);
            Edit_ID->setFocus();
            return;
        }
    }
    // The same form that SaveTo stores, so the folder checked and created here is the one the
    // profile gets.
    const QString Path = Folder();
    // A folder relative to wherever the program happens to run is no place for data.
    if (QDir::isRelativePath(Edit_Folder->Text().trimmed())) {
        TMessageBox::Error(this, Hooks::GetVarFormat(QStringLiteral("CantCreateFolder"), {Path}));
        Edit_Folder->setFocus();
        return;
    }
    if (QFileInfo(Path).isDir()) {
        accept();
        return;
    }
    // Answering no returns to the open dialog, where another folder can be entered.
    if (!TMessageBox::YesNo(
            this, Hooks::GetVarFormat(QStringLiteral("WarningFolderNotFoundCreate"), {Path})))
        return;
    // Creates missing parent folders too.
    if (!QDir().mkpath(Path)) {
        TMessageBox::Error(this, Hooks::GetVarFormat(QStringLiteral("CantCreateFolder"), {Path}));
        return;
    }
    accept();
}

void TFormProfile::keyPressEvent(QKeyEvent *Event)
{
    const int Key = Event->key();
    // Enter presses the button instead of calling accept(), so the name, refusal and folder checks
    // in OkClicked still apply.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !Event->modifiers()) {
        Button_Ok->click();
        return;
    }
    if (Key == Qt::Key_Escape) {
        Button_Cancel->click();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TFormProfile::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    Edit_ID->setFocus();
}

bool TFormProfile::Execute(QWidget *AOwner, TProfile &Profile, bool CreateMode,
                           const QString &FolderAppData, TRefusal Refusal)
{
    TFormProfile Form(AOwner, CreateMode, FolderAppData);
    Form.SetRefusal(std::move(Refusal));
    if (TIniFile32 *Ini = UserIni())
        Ini->StateRead(QString::fromLatin1(StateSection), &Form, {TStateOption::soAll}, nullptr,
                       AOwner);
    Form.LoadFrom(Profile);
    const bool Ok = Form.exec() == QDialog::Accepted;
    if (Ok)
        Form.SaveTo(Profile);
    // The place is stored after Cancel as well. The settings file is asked for again, because the
    // dialog has served events in the meantime.
    if (TIniFile32 *Ini = UserIni())
        Ini->StateWrite(QString::fromLatin1(StateSection), &Form, {TStateOption::soAll});
    return Ok;
}
