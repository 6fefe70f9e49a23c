// The window halves of the settings layers: the refusal and not-found messages.
#include "core/Exe_Functions.h"
#include "core/Hooks.h"
#include "framework/MessageBox_Functions.h"
#include "media/Class_CommonSettings_Media.h"

namespace {

// Passes Allowed through unchanged so that callers can return it directly. The message needs both
// a refusal and an Owner; with a null Owner the refusal is silent.
bool ShowRefusal(bool Allowed, QWidget *Owner)
{
    if (!Allowed && Owner)
        TMessageBox::Error(Owner, Hooks::GetVar(QStringLiteral("WarningAccess")));
    return Allowed;
}

} // namespace

bool TCommonSettings::HasAccess(TUserAccess UserAccess, QWidget *Owner) const
{
    return ShowRefusal(HasAccess(UserAccess), Owner);
}

bool TCommonSettings::HasAdminAccess(QWidget *Owner) const
{
    return ShowRefusal(GetUser().IsAdmin(), Owner);
}

void TCommonSettingsMedia::StartBasoran(QWidget *AOwner) const
{
    const QString Program = FindBasoran();
    // An empty path skips RunProgram, so a program that is not found and one that fails to start
    // give the same warning.
    if (Program.isEmpty() || !RunProgram(Program))
        TMessageBox::Warning(AOwner, Hooks::GetVar(QStringLiteral("WarningBasoranNotFound")));
}
