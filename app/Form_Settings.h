#pragma once
// The work of the settings window apart from its controls: the media read
// mode its options make, the debug switches it keeps, the login of its MySQL
// dialog and sending the error log by mail.
#include "core/IniFiles32.h"

#include <QString>
#include <QStringList>

struct TDBLogin;
struct TMediaReadMode;

// --- Media read mode ------------------------------------------------------------------
// What the options of the settings window ask of reading loaded files.
struct TMediaReadChecks
{
    bool ReloadTag = false;
    bool ReloadInfo = false;
    bool ReadWaveForm = false;
    bool FileLookup = false;
    // The database the lookup asks; used only while the lookup is on.
    QString BaseName;
    bool UseFullFileName = false;
};

// Load starts from the defaults and takes the checks; Play becomes a copy of it.
void ApplyMediaReadMode(const TMediaReadChecks &Checks, TMediaReadMode &Load, TMediaReadMode &Play);

// --- Debug switches -------------------------------------------------------------------
// The debug page's switches, kept in the user settings file's section with
// the empty name.
struct TDebugSettings
{
    // Restore the other three at the next start.
    bool Load = false;
    bool Debug = false;
    bool Timers = false;
    bool Threads = false;

    // "DebugLoad" always; the other three only when it is set.
    void Read(const TIniFile32 &Ini);
    void Write(TIniFile32 &Ini) const;
};

// --- MySQL login ----------------------------------------------------------------------
// The port of a login typed as text: 3306 unless it is a whole number from 1 to 65535.
qint32 PortFromText(const QString &Text);
// Reads the login from section "Settings" of the main settings file
// ("MySQL.Host", "MySQL.Port", "MySQL.User", the scrambled "MySQL.Password",
// and the seconds "MySQL.ReadTimeout" and "MySQL.WriteTimeout", which only
// this reads); missing keys keep the login's values.
void ReadDBLogin(const TIniFile32 &Ini, const QString &Section, TDBLogin &Login);
void WriteDBLogin(TIniFile32 &Ini, const QString &Section, const TDBLogin &Login);
// Connects to the server without a database and answers its version; raises
// the connection's error.
QString TestDBLogin(const TDBLogin &Login);

// --- Sending the error log ------------------------------------------------------------
// The arguments of the desktop's mail command for one message to Address with
// the file attached.
QStringList DebugMailArguments(const QString &Subject, const QString &LogFile,
                               const QString &Address);
// The name of a mail-program result (1 "MAPI_USER_ABORT" ... 26
// "MAPI_E_NOT_SUPPORTED", -1 "MAPI_NOT_FOUND"); empty for other codes.
QString MapiResultName(int Code);
// What the mail command's exit code means, as the name shown after
// "ErroMAPI": empty when the message was handed over (0), "MAPI not found!"
// when there is no mail command or no mail program (3), else the name of
// the matching mail-program result.
QString MailExitName(int ExitCode, bool CommandFound);
// Hands one message with the log attached to the desktop's mail program
// through "xdg-email" found on PATH, and waits for it serving events. Answers
// MailExitName of the outcome.
QString SendLogByMail(const QString &Subject, const QString &LogFile, const QString &Address);
