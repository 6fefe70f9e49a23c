#pragma once
// The settings layer of the media model: users and rights, the logo folder,
// the external media player and the login file. No user logs in to this
// program, so the built-in administrator is the current user and every right
// is granted.
#include "audio/Audio_MixerDevice.h"
#include "framework/Class_ProfilerSettings.h"
#include "framework/Class_UserProp.h"

#include <QThread>

#include <memory>

class QWidget;

class TCommonSettings : public TProfilerSettings
{
public:
    explicit TCommonSettings(const QStringList &Args = ProcessArguments());
    ~TCommonSettings() override;

    // The command line of an external media player: a program, or a program
    // and its arguments where "%1" stands for the file (see Execute_MediaPlayer).
    QString Exe_MediaPlayer;
    QString Folder_Logo;
    QString Ini_Users;
    bool Login_Auto = false;
    // In plain text while in memory; scrambled in "Login.ini".
    QString Login_Password;
    QString Login_User;
    // The built-in administrator, with the right uaAdmin and the ID "Admin".
    std::unique_ptr<TUserProp> UserAdmin;
    // The current user's ID; empty in this program.
    QString UserID;

    // The user of the user list whose ID is UserID, else the administrator.
    const TUserProp &GetUser() const;
    // True when the current user is an administrator or holds the right.
    bool HasAccess(TUserAccess UserAccess) const;
    // The same; a refusal shows "WarningAccess" over Owner when one is given.
    bool HasAccess(TUserAccess UserAccess, QWidget *Owner) const;
    // Whether the current user is an administrator; a refusal shows
    // "WarningAccess" over Owner when one is given.
    bool HasAdminAccess(QWidget *Owner) const;
    // Makes AUserID the current user, whose name picks the user's settings
    // files of the data folder.
    void SetUserID(const QString &AUserID);

    // Opens FileName in the external media player without waiting for it.
    // False when the player program is not found or does not start.
    bool Execute_MediaPlayer(const QString &FileName) const;

    // "Login.ini" of the program's per-user folder, section named by the data
    // folder: "User", "Password" (scrambled; kept only while "Auto" is true)
    // and "Auto". A file that cannot be read gives the defaults.
    QString LoginFileName() const;

    void InitFolderIni(const QString &DataFolder) override;
    void InitExtra() override;

    // The playback devices: BASS's while the BASS library is loaded, else the
    // sound server's.
    virtual TMixerDevices &Devices_Play() const;
    // The sound server's capture devices.
    virtual TMixerDevices &Devices_Record() const;
    // The first playback device, whatever the role: this program keeps no
    // device per role. Null when the list is empty.
    virtual TMixerDevice *Device_Play(TMixerDeviceID DeviceID) const;

    // Options that the suite's other programs answer otherwise.
    virtual double Device_VolumePercent(TMixerDeviceID DeviceID) const;
    virtual void LoginSettingsLoad();
    virtual void LoginSettingsSave();
    virtual int Mode_Player_BufferMs() const { return 1000; }
    virtual QThread::Priority Mode_Player_Proirity() const { return QThread::NormalPriority; }
    virtual QString Mode_Play_DirectShowTypes() const { return QString(); }
    virtual bool Mode_UserAccess() const { return false; }
    virtual bool Mode_UseRecycleBin() const { return true; }

protected:
    // Registers the data lists with the process's data registry, which then
    // takes its file names from this object. Nothing without a registry.
    virtual void RegisterDataLists();
    // Loads the user list (data type dtUser) through the data registry.
    virtual void LoadUserList();
    // The data registry's user list; none without a registry.
    virtual TUserPropList *UserList() const;
};
