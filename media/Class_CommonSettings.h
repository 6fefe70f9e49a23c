#pragma once
// The settings layer of the media model: the logo folder, the user list and
// the built-in administrator. No user logs in to this program, so the
// administrator is the current user and every right is granted.
#include "framework/Class_ProfilerSettings.h"
#include "framework/Class_UserProp.h"

#include <memory>

class QWidget;

class TCommonSettings : public TProfilerSettings
{
public:
    explicit TCommonSettings(const QStringList &Args = ProcessArguments());
    ~TCommonSettings() override;

    QString Folder_Logo;
    QString Ini_Users;

    // The built-in administrator, who acts in this program.
    const TUserProp &CurrentUser() const { return *FAdmin; }

    // True when the current user is an administrator or holds the right.
    bool HasAccess(TUserAccess UserAccess) const;
    // The same; a refusal shows "WarningAccess" over Owner.
    bool HasAccess(TUserAccess UserAccess, QWidget *Owner) const;

    void InitFolderIni(const QString &DataFolder) override;
    void InitExtra() override;

protected:
    // Registers the data lists of the global data object with the data
    // registry. Empty until the data registry exists.
    virtual void RegisterDataLists();
    // Loads the user list (data type dtUser) through the data registry.
    // Empty until the data registry exists.
    virtual void LoadUserList();

private:
    std::unique_ptr<TUserProp> FAdmin;
};
