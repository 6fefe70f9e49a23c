/*
 * Stores metadata texts by name; each method holds the lock for its whole access, and GetParam
 * returns a copy that stays valid after the lock is released.
 */
#include "audio/Audio_MixerInterface.h"

QString TMixerMeta::GetParam(const QString &ParamName) const
{
    const std::lock_guard Guard(FLock);
    return FValues.value(ParamName);
}

void TMixerMeta::SetParam(const QString &ParamName, const QString &Value)
{
    const std::lock_guard Guard(FLock);
    FValues.insert(ParamName, Value);
}

void TMixerMeta::Clear()
{
    const std::lock_guard Guard(FLock);
    FValues.clear();
}

int TMixerMeta::Count() const
{
    const std::lock_guard Guard(FLock);
    return static_cast<int>(FValues.size());
}
