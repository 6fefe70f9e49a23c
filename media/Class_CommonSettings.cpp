#include "media/Class_CommonSettings.h"

#include "audio/Audio_BassDll.h"
#include "core/Exe_Functions.h"
#include "core/File_Functions.h"
#include "core/IniFiles32.h"
#include "core/OVCrypt.h"
#include "media/Class_CommonData.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The program of a player command line: a path as it stands, a bare name
// from the PATH. Empty when it is no executable file.
QString FindPlayerProgram(const QString &Program)
{
    if (Program.isEmpty())
        return QString();
    const QString Path = TFileUtil::NativePath(Program);
    if (!Path.contains(u'/'))
        return QStandardPaths::findExecutable(Path);
    const QFileInfo Info(Path);
    return Info.isFile() && Info.isExecutable() ? Info.absoluteFilePath() : QString();
}

// The player's arguments for one file. The file name is always one argument
// of its own, whatever blanks, quotes or shell characters it holds: it takes
// the place of every "%1" (any case) or, without one, is the only argument.
QStringList PlayerArguments(const QStringList &Params, const QString &FileName)
{
    const auto HasPlaceholder = [](const QString &Param) {
        return Param.contains(QLatin1String("%1"), Qt::CaseInsensitive);
    };
    if (std::none_of(Params.begin(), Params.end(), HasPlaceholder))
        return {FileName};
    QStringList Result;
    for (QString Param : Params)
        Result.append(Param.replace(QLatin1String("%1"), FileName, Qt::CaseInsensitive));
    return Result;
}

} // namespace

TCommonSettings::TCommonSettings(const QStringList &Args)
    : TProfilerSettings(Args), UserAdmin(std::make_unique<TUserProp>())
{
    UserAdmin->SetID(QStringLiteral("Admin"));
    UserAdmin->AddAccess(TUserAccess::uaAdmin);
}

TCommonSettings::~TCommonSettings()
{
    if (TCommonData *Registry = CommonData())
        Registry->ForgetSettings(this);
}

const TUserProp &TCommonSettings::GetUser() const
{
    TUserPropList *Users = UserList();
    const TUserProp *User = Users ? Users->FindByID(UserID) : nullptr;
    return User ? *User : *UserAdmin;
}

bool TCommonSettings::HasAccess(TUserAccess UserAccess) const
{
    const TUserProp &User = GetUser();
    return User.IsAdmin() || User.Allow(UserAccess);
}

void TCommonSettings::SetUserID(const QString &AUserID)
{
    UserID = AUserID;
    SetUserName(AUserID);
}

bool TCommonSettings::Execute_MediaPlayer(const QString &FileName) const
{
    // The setting is split into the program and an argument list, and the
    // program is started with that list: no shell ever reads a command line,
    // so no file name can change what runs.
    QStringList Tokens;
    if (Exe_MediaPlayer.contains(u'%') || Exe_MediaPlayer.contains(u'"'))
        Tokens = CommandLineTokens(Exe_MediaPlayer);
    else
        Tokens = QStringList{Exe_MediaPlayer};
    const QString Program = FindPlayerProgram(Tokens.value(0));
    if (Program.isEmpty())
        return false;
    const QStringList Arguments = PlayerArguments(Tokens.mid(1), TStringTypeHelper::Trim(FileName));
    return QProcess::startDetached(Program, Arguments);
}

QString TCommonSettings::LoginFileName() const
{
    return GetFolderAppData(QString()) + QStringLiteral("Login.ini");
}

void TCommonSettings::LoginSettingsLoad()
{
    const TIniFile32Common File(LoginFileName());
    Login_User = File.StringRead(Folder_Data, QStringLiteral("User"), UserID);
    Login_Password = DecryptText(File.StringRead(Folder_Data, QStringLiteral("Password")));
    Login_Auto = File.BooleanRead(Folder_Data, QStringLiteral("Auto"), false);
}

void TCommonSettings::LoginSettingsSave()
{
    TIniFile32Common File(LoginFileName());
    // It may hold the scrambled password of an automatic login.
    File.SetOwnerOnly(true);
    File.StringWrite(Folder_Data, QStringLiteral("User"), Login_User);
    // A password is kept only for an automatic login.
    File.StringWrite(Folder_Data, QStringLiteral("Password"),
                     Login_Auto ? EncryptText(Login_Password) : QString());
    File.BooleanWrite(Folder_Data, QStringLiteral("Auto"), Login_Auto);
    File.SaveToFile();
}

TMixerDevices &TCommonSettings::Devices_Play() const
{
    return IsBassLoaded() ? BassPlayDevices() : DirectSoundPlayDevices();
}

TMixerDevices &TCommonSettings::Devices_Record() const
{
    return DirectSoundCaptureDevices();
}

TMixerDevice *TCommonSettings::Device_Play(TMixerDeviceID DeviceID) const
{
    Q_UNUSED(DeviceID);
    const TMixerDevices &Devices = Devices_Play();
    return Devices.Count() > 0 ? Devices.Items(0) : nullptr;
}

double TCommonSettings::Device_VolumePercent(TMixerDeviceID DeviceID) const
{
    Q_UNUSED(DeviceID);
    return 1.0;
}

void TCommonSettings::InitFolderIni(const QString &DataFolder)
{
    TProfilerSettings::InitFolderIni(DataFolder);
    Folder_Logo = Folder_Data + QStringLiteral("Logo/");
    Ini_Users = Folder_Ini + QStringLiteral("Users.ini");
}

void TCommonSettings::InitExtra()
{
    TProfilerSettings::InitExtra();
    RegisterDataLists();
    LoadUserList();
}

void TCommonSettings::RegisterDataLists()
{
    TCommonData *Registry = CommonData();
    if (!Registry)
        return;
    Registry->SetSettings(this);
    Registry->InitData();
}

void TCommonSettings::LoadUserList()
{
    TCommonData *Registry = CommonData();
    if (Registry && Registry->IsRegistered(TDataType::dtUser))
        Registry->Load(TDataType::dtUser);
}

TUserPropList *TCommonSettings::UserList() const
{
    const TCommonData *Registry = CommonData();
    return Registry ? Registry->Users() : nullptr;
}
