/*
 * Asks for the server, port, user and password of a MySQL login and can try them before they are
 * accepted. Execute fills a dialog from the caller's login and writes back only after OK, so
 * Cancel leaves the login as it was. LoadFrom keeps the whole login, and CurrentLogin lays the
 * typed values over a copy of it, so LoadFrom has to come first. The test and OK both take their
 * values from CurrentLogin, so a test tries what OK would hand back.
 */
#include "app/Form_MySQLSettingsWidgets.h"

#include "app/Dialog_ButtonsWidgets.h"
#include "app/Form_Settings.h"
#include "core/Hooks.h"
#include "core/Sys_Functions.h"
#include "framework/Exception_Functions.h"
#include "framework/Lang.h"
#include "framework/MessageBox_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The destructor releases what this sets, also when an exception leaves the block. Copying is
// forbidden because a copy would release the cursor a second time.
TWaitCursor::TWaitCursor()
{
    TSysUtil::SetWait();
}

TWaitCursor::~TWaitCursor()
{
    TSysUtil::ReleaseWait();
}

namespace {

QLineEdit *NewEdit(QWidget *Parent, const char *Name)
{
    auto *Edit = new QLineEdit(Parent);
    Edit->setObjectName(QLatin1String(Name));
    return Edit;
}

} // namespace

TFormMySQLSettings::TFormMySQLSettings(QWidget *AOwner)
    : QDialog(AOwner ? AOwner->window() : nullptr,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormMySQLSettings"));
    setWindowTitle(QStringLiteral("MySQL server"));
    CreateLanguage(this, QString::fromLatin1(LanguageSection));
    auto *Layout = new QVBoxLayout(this);
    auto *Form = new QFormLayout;
    Edit_MySQL_Server = NewEdit(this, "Edit_MySQL_Server");
    Edit_MySQL_Port = NewEdit(this, "Edit_MySQL_Port");
    Edit_MySQL_User = NewEdit(this, "Edit_MySQL_User");
    Edit_MySQL_Password = NewEdit(this, "Edit_MySQL_Password");
    Edit_MySQL_Password->setEchoMode(QLineEdit::Password);
    Form->addRow(NewNamedLabel(this, "Label_MySQL_Server", "Server"), Edit_MySQL_Server);
    Form->addRow(NewNamedLabel(this, "Label_MySQL_Port", "Port"), Edit_MySQL_Port);
    Form->addRow(NewNamedLabel(this, "Label_MySQL_User", "User"), Edit_MySQL_User);
    Form->addRow(NewNamedLabel(this, "Label_MySQL_Password", "Password"), Edit_MySQL_Password);
    Layout->addLayout(Form);
    Layout->addSpacing(ScaleByDPI(this, 8));
    Layout->addStretch(1);

    auto *Buttons = new QHBoxLayout;
    Button_Test = NewDialogButton(this, "Button_Test", "Test");
    Button_Ok = NewDialogButton(this, "Button_Ok", "OK");
    Button_Cancel = NewDialogButton(this, "Button_Cancel", "Cancel");
    Buttons->addWidget(Button_Test);
    Buttons->addStretch(1);
    Buttons->addWidget(Button_Ok);
    Buttons->addWidget(Button_Cancel);
    Layout->addLayout(Buttons);
    connect(Button_Test, &QPushButton::clicked, this, [this] { TestClicked(); });
    connect(Button_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    TranslateFormIfPossible(this);
    setMinimumWidth(ScaleByDPI(this, 380));
    // Measured after the translation, so longer captions can make the dialog wider than the scaled
    // 380; shorter ones do not make it narrower.
    resize(minimumSizeHint().expandedTo(QSize(ScaleByDPI(this, 380), 0)));
}

void TFormMySQLSettings::LoadFrom(const TDBLogin &Login)
{
    FLoaded = Login;
    Edit_MySQL_Server->setText(Login.Host);
    Edit_MySQL_Port->setText(QString::number(Login.Port));
    Edit_MySQL_User->setText(Login.User);
    Edit_MySQL_Password->setText(Login.Password);
}

// Server and user lose spaces at their ends, so " db1 " becomes "db1". The password is taken
// exactly as typed, since a space may belong to it.
TDBLogin TFormMySQLSettings::CurrentLogin() const
{
    TDBLogin Login = FLoaded;
    Login.Host = Edit_MySQL_Server->text().trimmed();
    Login.Port = PortFromText(Edit_MySQL_Port->text());
    Login.User = Edit_MySQL_User->text().trimmed();
    Login.Password = Edit_MySQL_Password->text();
    return Login;
}

void TFormMySQLSettings::TestClicked()
{
    QString Version;
    try {
        // Lives only inside the try block: the wait cursor is gone before either the error or the
        // success message waits for the user, as a throw destroys it before the handler runs.
        TWaitCursor Busy;
        Version = TestDBLogin(CurrentLogin());
    } catch (...) {
        ExceptionUtil().Show(this, std::current_exception(), true);
        return;
    }
    TMessageBox::Info(this, Hooks::GetVarFormat(QStringLiteral("MySQLConnectSuccess"), {Version}));
}

void TFormMySQLSettings::keyPressEvent(QKeyEvent *Event)
{
    if (HandleDialogKeys(Event, Button_Ok, Button_Cancel))
        return;
    QDialog::keyPressEvent(Event);
}

bool TFormMySQLSettings::Execute(QWidget *AOwner, TDBLogin &ALogin)
{
    TFormMySQLSettings Form(AOwner);
    Form.LoadFrom(ALogin);
    CenterFormOnOwner(&Form, AOwner);
    // Escape and the title bar's close button count as Cancel here.
    if (Form.exec() != QDialog::Accepted)
        return false;
    ALogin = Form.CurrentLogin();
    return true;
}
