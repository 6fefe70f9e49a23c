/*
 * Turns choices made in the settings window into plain data and back, without touching a control.
 * The ini readers use the values already in their target as fallbacks, so a caller puts the
 * defaults there first and reads afterwards. Mailing the log is one chain: SendLogByMail finds and
 * runs the command, and MailExitName turns the exit code into a name by way of MailExitResults and
 * MapiResultName. Nothing is remembered between calls apart from constant tables.
 */
#include "app/Form_Settings.h"

#include "core/Exe_Functions.h"
#include "core/OVCrypt.h"
#include "database/Class_DB_Types.h"
#include "media/Class_Media.h"

#include <QProcess>
#include <QStandardPaths>

#include <map>

void ApplyMediaReadMode(const TMediaReadChecks &Checks, TMediaReadMode &Load, TMediaReadMode &Play)
{
    // The Basoran fields are filled in one branch only, so with the lookup off they keep what
    // Clear gave them instead of the base name of an earlier call.
    Load.Clear();
    Load.Info_ReadTag = Checks.ReloadTag;
    Load.Info_ReadInfo = Checks.ReloadInfo;
    Load.Fade_ReadWaveForm = Checks.ReadWaveForm;
    Load.Basoran_Pro = Checks.FileLookup;
    if (Checks.FileLookup) {
        Load.Basoran_Name = Checks.BaseName;
        Load.Basoran_FullPathOnly = Checks.UseFullFileName;
        Load.Basoran_Title = true;
        Load.Basoran_Fade = true;
    }
    // Has to stay last: a field set on Load after this line would not reach Play.
    Play = Load;
}

// --- Debug switches -------------------------------------------------------------------

namespace {

// The debug keys live outside every named section, where earlier versions kept them.
const QString DebugSection;

} // namespace

void TDebugSettings::Read(const TIniFile32 &Ini)
{
    Load = Ini.BooleanRead(DebugSection, QStringLiteral("DebugLoad"), Load);
    // With the switch off the other three keep the values the struct came with, even where the
    // file says otherwise: DebugLoad 0 and Debug 1 leave a fresh Debug at false.
    if (!Load)
        return;
    Debug = Ini.BooleanRead(DebugSection, QStringLiteral("Debug"), Debug);
    Timers = Ini.BooleanRead(DebugSection, QStringLiteral("DebugTimers"), Timers);
    Threads = Ini.BooleanRead(DebugSection, QStringLiteral("DebugThreads"), Threads);
}

void TDebugSettings::Write(TIniFile32 &Ini) const
{
    Ini.BooleanWrite(DebugSection, QStringLiteral("DebugLoad"), Load);
    Ini.BooleanWrite(DebugSection, QStringLiteral("Debug"), Debug);
    Ini.BooleanWrite(DebugSection, QStringLiteral("DebugTimers"), Timers);
    Ini.BooleanWrite(DebugSection, QStringLiteral("DebugThreads"), Threads);
}

// --- MySQL login ----------------------------------------------------------------------

namespace {

constexpr qint32 DefaultPort = 3306;

// Seconds from 1 to an hour; anything else keeps Current.
unsigned TimeoutRead(const TIniFile32 &Ini, const QString &Section, const QString &Key,
                     unsigned Current)
{
    // The range is tested while the number is still signed, so -5 is refused instead of becoming a
    // huge unsigned value. 0 and 3601 give Current as well, 3600 is accepted.
    const qint32 Seconds = Ini.IntegerRead(Section, Key, qint32(Current));
    return Seconds >= 1 && Seconds <= 3600 ? unsigned(Seconds) : Current;
}

} // namespace

qint32 PortFromText(const QString &Text)
{
    bool Ok = false;
    const int Port = Text.trimmed().toInt(&Ok);
    // " 3307 " gives 3307 once trimmed. Empty text and "33x" leave Ok false, and "70000" parses
    // but is out of range, so all three give 3306.
    return Ok && Port > 0 && Port <= 65535 ? Port : DefaultPort;
}

void ReadDBLogin(const TIniFile32 &Ini, const QString &Section, TDBLogin &Login)
{
    Login.Host = Ini.StringRead(Section, QStringLiteral("MySQL.Host"), Login.Host);
    Login.Port = Ini.IntegerRead(Section, QStringLiteral("MySQL.Port"), Login.Port);
    Login.User = Ini.StringRead(Section, QStringLiteral("MySQL.User"), Login.User);
    // The file holds scrambled text and Login.Password plain text, so the current password cannot
    // serve as the fallback of StringRead as above; the key is looked for first.
    if (Ini.ValueExists(Section, QStringLiteral("MySQL.Password")))
        Login.Password = DecryptText(Ini.StringRead(Section, QStringLiteral("MySQL.Password")));
    // Kept by hand in the file: no window edits them.
    Login.ReadTimeout =
        TimeoutRead(Ini, Section, QStringLiteral("MySQL.ReadTimeout"), Login.ReadTimeout);
    Login.WriteTimeout =
        TimeoutRead(Ini, Section, QStringLiteral("MySQL.WriteTimeout"), Login.WriteTimeout);
}

void WriteDBLogin(TIniFile32 &Ini, const QString &Section, const TDBLogin &Login)
{
    Ini.StringWrite(Section, QStringLiteral("MySQL.Host"), Login.Host);
    Ini.IntegerWrite(Section, QStringLiteral("MySQL.Port"), Login.Port);
    Ini.StringWrite(Section, QStringLiteral("MySQL.User"), Login.User);
    // ReadDBLogin undoes this with DecryptText, so the two calls have to change together or stored
    // passwords become unreadable.
    Ini.StringWrite(Section, QStringLiteral("MySQL.Password"), EncryptText(Login.Password));
}

QString TestDBLogin(const TDBLogin &Login)
{
    // A local connection, gone when the version is returned or when an error leaves the function.
    TDBConnection Connection;
    Connection.DBLogin = Login;
    Connection.Connect(QString());
    return Connection.Info_SQL_Version();
}

// --- Sending the error log ------------------------------------------------------------

QStringList DebugMailArguments(const QString &Subject, const QString &LogFile,
                               const QString &Address)
{
    return {QStringLiteral("--subject"), Subject, QStringLiteral("--attach"), LogFile, Address};
}

QString MapiResultName(int Code)
{
    static const std::map<int, const char *> Names = {
        {1, "MAPI_USER_ABORT"},
        {2, "MAPI_E_FAILURE"},
        {3, "MAPI_E_LOGON_FAILURE"},
        {4, "MAPI_E_DISK_FULL"},
        {5, "MAPI_E_INSUFFICIENT_MEMORY"},
        {6, "MAPI_E_ACCESS_DENIED"},
        {8, "MAPI_E_TOO_MANY_SESSIONS"},
        {9, "MAPI_E_TOO_MANY_FILES"},
        {10, "MAPI_E_TOO_MANY_RECIPIENTS"},
        {11, "MAPI_E_ATTACHMENT_NOT_FOUND"},
        {12, "MAPI_E_ATTACHMENT_OPEN_FAILURE"},
        {13, "MAPI_E_ATTACHMENT_WRITE_FAILURE"},
        {14, "MAPI_E_UNKNOWN_RECIPIENT"},
        {15, "MAPI_E_BAD_RECIPTYPE"},
        {16, "MAPI_E_NO_MESSAGES"},
        {17, "MAPI_E_INVALID_MESSAGE"},
        {18, "MAPI_E_TEXT_TOO_LARGE"},
        {19, "MAPI_E_INVALID_SESSION"},
        {20, "MAPI_E_TYPE_NOT_SUPPORTED"},
        {21, "MAPI_E_AMBIGUOUS_RECIPIENT"},
        {22, "MAPI_E_MESSAGE_IN_USE"},
        {23, "MAPI_E_NETWORK_FAILURE"},
        {24, "MAPI_E_INVALID_EDITFIELDS"},
        {25, "MAPI_E_INVALID_RECIPS"},
        {26, "MAPI_E_NOT_SUPPORTED"},
        {-1, "MAPI_NOT_FOUND"},
    };
    // 0 and 7 have no entry and give the empty string, as an unknown code does.
    const auto Found = Names.find(Code);
    return Found == Names.end() ? QString() : QString::fromLatin1(Found->second);
}

namespace {

constexpr int MapiFailure = 2;

// The exit codes of xdg-email and the mail-program results they stand for:
// 1 a syntax error, 2 a missing file, 3 no mail program, 4 the action failed,
// 5 no permission on the file.
const std::map<int, int> MailExitResults = {{1, MapiFailure}, {2, 11}, {4, MapiFailure}, {5, 6}};

} // namespace

QString MailExitName(int ExitCode, bool CommandFound)
{
    // CommandFound is tested before the code, because SendLogByMail passes 0 along with false and
    // that would otherwise read as success.
    if (!CommandFound || ExitCode == 3)
        return QStringLiteral("MAPI not found!");
    if (ExitCode == 0)
        return QString();
    // A crash or an exit code of a newer version is a plain failure.
    const auto Found = MailExitResults.find(ExitCode);
    // Two steps: exit code 2 becomes 11 and so "MAPI_E_ATTACHMENT_NOT_FOUND"; exit code 9 is not
    // in the map and becomes 2, "MAPI_E_FAILURE".
    return MapiResultName(Found == MailExitResults.end() ? MapiFailure : Found->second);
}

QString SendLogByMail(const QString &Subject, const QString &LogFile, const QString &Address)
{
    const QString Command = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (Command.isEmpty())
        return MailExitName(0, false);
    QProcess Process;
    // The child finds end of file on its input at once and cannot wait for text from this process.
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.start(Command, DebugMailArguments(Subject, LogFile, Address));
    // -1 sets no time limit, so false means that the start itself failed; it is reported like a
    // missing command.
    if (!Process.waitForStarted(-1))
        return MailExitName(0, false);
    return MailExitName(WaitForProcess(Process), true);
}
