// The window half of the access check: the refusal message.
#include "core/Hooks.h"
#include "framework/MessageBox_Functions.h"
#include "media/Class_CommonSettings.h"

bool TCommonSettings::HasAccess(TUserAccess UserAccess, QWidget *Owner) const
{
    const bool Result = HasAccess(UserAccess);
    if (!Result)
        TMessageBox::Error(Owner, Hooks::GetVar(QStringLiteral("WarningAccess")));
    return Result;
}
