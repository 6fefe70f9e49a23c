/*
 * Carries out the state changes behind progress reporting, where a worker and the main thread
 * share atomics and a locked name, and lets the display base react to cancelling and to completed
 * counts.
 */
#include "core/Class_ProcessDisplay.h"

void TProcessDisplayParams::Clear()
{
    *this = TProcessDisplayParams();
}

void TProcessDisplayState::Clear()
{
    SetMax(0);
    SetPos(0);
    SetName(QString());
    ResetCancel();
    Stop();
}

TProcessDisplayParams TProcessDisplayState::Params() const
{
    // Each field is read on its own, so a snapshot taken during a run can mix older and newer
    // values.
    TProcessDisplayParams result;
    result.Max = Max();
    result.Name = Name();
    result.Pos = Pos();
    result.IsCanceled = IsCanceled();
    result.IsFinished = IsFinished();
    return result;
}

int32_t TProcessDisplayState::Inc(int32_t Step)
{
    // Atomic signed addition wraps; the new value is computed the same way, so a
    // runaway position never overflows into undefined behaviour.
    const int32_t old = FPos.fetch_add(Step, std::memory_order_relaxed);
    return static_cast<int32_t>(static_cast<uint32_t>(old) + static_cast<uint32_t>(Step));
}

QString TProcessDisplayState::Name() const
{
    const std::lock_guard lock(FNameLock);
    return FName;
}

void TProcessDisplayState::SetName(const QString &Value)
{
    const std::lock_guard lock(FNameLock);
    FName = Value;
}

void TProcessDisplayState::Start()
{
    // The resets precede the release store, so a reader that sees the run as unfinished also sees
    // them.
    ResetCancel();
    SetPos(0);
    FIsFinished.store(false, std::memory_order_release);
}

void TProcessDisplayBase::ProcessCancel()
{
    if (FParams.Cancel())
        CancelRequested();
}

void TProcessDisplayBase::ProcessInc(int AProcessIncPos)
{
    // Only an exact hit redraws: with Max 100, a step from 98 to 103 does not.
    if (FParams.Inc(AProcessIncPos) == FParams.Max())
        ProcessUpdate();
}
