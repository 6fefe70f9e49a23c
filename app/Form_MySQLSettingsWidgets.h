#pragma once
// The MySQL connection dialog: server, port, user and password of a login,
// with a button that tries them.
#include "database/Class_DB_Types.h"

#include <QDialog>

class QLineEdit;
// The wait cursor while it lives (a server that does not answer may take seconds).
struct TWaitCursor
{
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

class QPushButton;

class TFormMySQLSettings : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Tallyvox.MySQLSettings";

    explicit TFormMySQLSettings(QWidget *AOwner);

    // Shows the dialog over AOwner for ALogin, which gets the values back on OK.
    static bool Execute(QWidget *AOwner, TDBLogin &ALogin);

    void LoadFrom(const TDBLogin &Login);
    // The login as typed (what the dialog does not show stays as loaded); a
    // port that is not a number is 3306.
    TDBLogin CurrentLogin() const;
    // Connects with the typed values and shows the server's version; an error
    // goes to the error reporting.
    void TestClicked();

    QLineEdit *Edit_MySQL_Server = nullptr;
    QLineEdit *Edit_MySQL_Port = nullptr;
    QLineEdit *Edit_MySQL_User = nullptr;
    QLineEdit *Edit_MySQL_Password = nullptr;
    QPushButton *Button_Test = nullptr;
    QPushButton *Button_Ok = nullptr;
    QPushButton *Button_Cancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *Event) override;

private:
    TDBLogin FLoaded;
};
