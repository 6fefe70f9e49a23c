// The settings window against the test MariaDB server: the list of media
// databases, the MySQL dialog's "Test", and a server that is not there.
#include "app/Form_MySQLSettingsWidgets.h"
#include "app/Form_Settings.h"
#include "app/Form_SettingsWidgets.h"
#include "core/Hooks.h"
#include "framework/DataComboBox.h"
#include "framework/Dialog_Message.h"
#include "platform/db/SqlText.h"

#include "AppTestUtil.h"
#include "database/DBTestServer.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

namespace {

// Fixture for the tests that need the server. It swaps the process-wide text lookup for its own,
// so the tests compare against fixed words whatever the interface language is.
class SettingsDatabase : public dbtest::TServerTest
{
protected:
    void SetUp() override
    {
        dbtest::TServerTest::SetUp();
        // The lookup in force is remembered before it is replaced. TearDown puts it back,
        // otherwise tests that run later in this process would see these texts.
        FLookupBefore = Hooks::TextLookup();
        Hooks::SetTextLookup(&Lookup);
    }
    void TearDown() override
    {
        Hooks::SetTextLookup(FLookupBefore);
        dbtest::TServerTest::TearDown();
    }
    // Only the success message has a text with a place for the version. Other keys come back as
    // themselves, which is why a test can look for "NotStartSqLServer" in a message box.
    static QString Lookup(const QString &Key)
    {
        return Key == u"MySQLConnectSuccess" ? QStringLiteral("Connected to %s") : Key;
    }

    // A media database of the suite (kind "basoran" in its table `Setting`).
    QString MakeMediaDatabase(const QString &Kind)
    {
        const QString Name = NewDatabase(Kind);
        Admin.ExecuteQuery("CREATE TABLE `:Table`.`Setting` (`DB_Type` varchar(32) NULL, "
                           "`DB_Version` varchar(16) NULL)",
                           Name);
        // A database name cannot be bound as a query parameter, so it is put into the text first.
        // :Kind is left standing there and is bound as a value below.
        Admin.Query().SetSQL(MariaDB::SubstituteName(
            "INSERT INTO `:Table`.`Setting` VALUES (:Kind, '3.0')", ":Table", Name));
        Admin.Query().ParamByName("Kind").SetAsString(Kind);
        Admin.Query().Execute();
        return Name;
    }

    // A port on which nothing listens.
    static int ClosedPort()
    {
        // Listening without a port number lets the system pick a free one. The server object
        // closes it again on return, so the caller gets a number that was valid a moment ago and
        // now refuses connections.
        QTcpServer Server;
        Server.listen(QHostAddress::LocalHost);
        return Server.serverPort();
    }

private:
    Hooks::TTextLookup FLookupBefore = nullptr;
};

TEST_F(SettingsDatabase, DropDownListsTheMediaDatabasesOfTheServerKeepingTheChoice)
{
    // The two databases have the same table and differ only in the DB_Type they hold, so the list
    // has to be filtered by that value and not by the table being there.
    const QString Media = MakeMediaDatabase("basoran");
    const QString Other = MakeMediaDatabase("sorvanto");
    TSettingsForm Form;
    Form.DBLogin() = dbtest::RootLogin();
    ASSERT_EQ(Form.Schemas().Count(), 0);
    Form.BasesDropDown();
    EXPECT_TRUE(Form.Schemas().HasID(Media));
    EXPECT_FALSE(Form.Schemas().HasID(Other));
    EXPECT_FALSE(Form.Schemas().HasID(DBName));
    Form.Combo_Bases->SetSelectedDataID(Media);
    // Reading the list again must not lose the entry chosen in it.
    Form.ReadBases();
    EXPECT_EQ(Form.Combo_Bases->SelectedDataID(), Media);
    Form.Combo_Bases->hidePopup();
}

TEST_F(SettingsDatabase, NoServerShowsNotStartSqLServerThenTheMySQLDialog)
{
    TSettingsForm Form;
    Form.DBLogin() = dbtest::RootLogin();
    Form.DBLogin().Port = ClosedPort();
    QString Shown;
    bool DialogOpened = false;
    // Both handlers must be waiting before their windows open, since a modal window blocks the
    // caller. The one for the MySQL dialog is set before the box is rejected, because the dialog
    // follows the box within the same BasesDropDown call.
    apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
        Shown = apptest::MessageText(Box);
        apptest::OnModal<TFormMySQLSettings>([&](TFormMySQLSettings &Dialog) {
            DialogOpened = true;
            EXPECT_EQ(Dialog.Edit_MySQL_Port->text().toInt(), Form.DBLogin().Port);
            Dialog.Edit_MySQL_Port->setText(QString::number(dbtest::ServerPort()));
            Dialog.Button_Ok->click();
        });
        Box.reject();
    });
    Form.BasesDropDown();
    EXPECT_TRUE(Shown.startsWith("NotStartSqLServer\n\n")) << Shown.toStdString();
    // Something must follow the heading and the blank line, so a box with the bare heading fails
    // here.
    EXPECT_GT(Shown.size(), QStringLiteral("NotStartSqLServer\n\n").size());
    EXPECT_TRUE(DialogOpened);
    // The dialog's OK went into the window's login.
    EXPECT_EQ(Form.DBLogin().Port, dbtest::ServerPort());
    // Accepting a working port does not fill the list within the same call.
    EXPECT_EQ(Form.Schemas().Count(), 0);
}

TEST_F(SettingsDatabase, TestConnectsWithTheTypedValuesAndShowsTheServerVersion)
{
    const QString Version = TestDBLogin(dbtest::RootLogin());
    EXPECT_FALSE(Version.isEmpty());

    // The dialog is never shown here: LoadFrom fills its fields and TestClicked is called
    // directly.
    TDBLogin Login = dbtest::RootLogin();
    TFormMySQLSettings Dialog(nullptr);
    Dialog.LoadFrom(Login);
    QString Shown;
    apptest::OnModal<TDialogMessage>([&](TDialogMessage &Box) {
        Shown = apptest::MessageText(Box);
        Box.reject();
    });
    Dialog.TestClicked();
    EXPECT_EQ(Shown, "Connected to " + Version);

    // A wrong password raises the connection's error.
    Login.Password = QStringLiteral("wrong");
    EXPECT_THROW(TestDBLogin(Login), EMyError);
    // Starts again from the good login, so the closed port is the only thing wrong with it.
    Login = dbtest::RootLogin();
    Login.Port = ClosedPort();
    EXPECT_THROW(TestDBLogin(Login), Exception);
}

TEST(MySQLDialog, OkGivesTheFourValuesBackAndCancelNothing)
{
    TDBLogin Login;
    Login.Clear();
    apptest::OnModal<TFormMySQLSettings>([](TFormMySQLSettings &Dialog) {
        EXPECT_EQ(Dialog.Edit_MySQL_Server->text(), "localhost");
        EXPECT_EQ(Dialog.Edit_MySQL_Port->text(), "3306");
        EXPECT_EQ(Dialog.Edit_MySQL_Password->echoMode(), QLineEdit::Password);
        Dialog.Edit_MySQL_Server->setText("db.example");
        // Text that is no number gives 3306 after OK and does not keep the dialog open.
        Dialog.Edit_MySQL_Port->setText("not a port");
        Dialog.Edit_MySQL_User->setText("radio");
        Dialog.Edit_MySQL_Password->setText("pw");
        // Ctrl+Enter has to work as OK, since no button is clicked in this run.
        QTest::keyClick(&Dialog, Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_TRUE(TFormMySQLSettings::Execute(nullptr, Login));
    EXPECT_EQ(Login.Host, "db.example");
    EXPECT_EQ(Login.Port, 3306);
    EXPECT_EQ(Login.User, "radio");
    EXPECT_EQ(Login.Password, "pw");

    // The second run starts from the values accepted above, so "radio" must survive the edit that
    // is cancelled.
    apptest::OnModal<TFormMySQLSettings>([](TFormMySQLSettings &Dialog) {
        Dialog.Edit_MySQL_User->setText("changed");
        Dialog.Button_Cancel->click();
    });
    EXPECT_FALSE(TFormMySQLSettings::Execute(nullptr, Login));
    EXPECT_EQ(Login.User, "radio");
}

} // namespace
