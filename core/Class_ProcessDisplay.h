#pragma once
// How a long operation reports its progress and learns about a cancel request.
// The work (usually on a worker thread) only writes numbers and a status text
// and polls the cancel flag; showing and hiding a window is the business of the
// implementation on the main thread. The interface lives in core so that every
// layer can report progress; the progress window implements it higher up.
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

// A snapshot of the progress state.
struct TProcessDisplayParams
{
    int32_t Max = 0;
    QString Name;
    int32_t Pos = 0;
    bool IsCanceled = false;
    bool IsFinished = true;

    // Max 0, no name, Pos 0, no cancel request, no work running.
    void Clear();

    bool operator==(const TProcessDisplayParams &) const = default;
};

class IProcessDisplay
{
public:
    virtual ~IProcessDisplay() = default;

    // Only sets the cancel flag; the work sees it and ends itself.
    virtual void ProcessCancel() = 0;
    virtual void ProcessInc(int AProcessIncPos) = 0;
    virtual bool ProcessIsCanceled() = 0;
    virtual bool ProcessIsFinished() = 0;
    virtual void ProcessMax(int AProcessMax) = 0;
    virtual void ProcessName(const QString &AProcessName) = 0;
    virtual TProcessDisplayParams ProcessParams() = 0;
    virtual void ProcessPosition(int AProcessPos) = 0;
    // Begins a run: clears the cancel request and the position, keeps Max and Name.
    virtual void ProcessStart() = 0;
    // Ends a run, also after an error or a cancel.
    virtual void ProcessStop() = 0;
    // Redraws from the state now.
    virtual void ProcessUpdate() = 0;
};

// The progress state shared by a worker that writes it and the main thread
// that reads it: the numbers and flags are atomics, the text sits behind a lock.
class TProcessDisplayState
{
public:
    TProcessDisplayState() = default;
    TProcessDisplayState(const TProcessDisplayState &) = delete;
    TProcessDisplayState &operator=(const TProcessDisplayState &) = delete;

    void Clear();
    TProcessDisplayParams Params() const;

    int32_t Max() const { return FMax.load(std::memory_order_relaxed); }
    void SetMax(int32_t Value) { FMax.store(Value, std::memory_order_relaxed); }
    int32_t Pos() const { return FPos.load(std::memory_order_relaxed); }
    void SetPos(int32_t Value) { FPos.store(Value, std::memory_order_relaxed); }
    // Adds Step (wrapping like the 32-bit integer it is) and answers the new position.
    int32_t Inc(int32_t Step);

    QString Name() const;
    void SetName(const QString &Value);

    bool IsCanceled() const { return FIsCanceled.load(std::memory_order_acquire); }
    // Answers true only for the call that raised the flag.
    bool Cancel() { return !FIsCanceled.exchange(true, std::memory_order_acq_rel); }
    void ResetCancel() { FIsCanceled.store(false, std::memory_order_release); }

    bool IsFinished() const { return FIsFinished.load(std::memory_order_acquire); }
    void Start();
    void Stop() { FIsFinished.store(true, std::memory_order_release); }

private:
    std::atomic<int32_t> FMax{0};
    std::atomic<int32_t> FPos{0};
    std::atomic<bool> FIsCanceled{false};
    std::atomic<bool> FIsFinished{true};
    mutable std::mutex FNameLock;
    QString FName;
};

// The contract on a shared state, without a window: what every implementation
// does with the state. A window derives from it and adds its drawing in the
// overrides of ProcessStart, ProcessStop, ProcessUpdate and in CancelRequested.
class TProcessDisplayBase : public IProcessDisplay
{
public:
    void ProcessCancel() override;
    // Reaching Max exactly asks for a redraw at once.
    void ProcessInc(int AProcessIncPos) override;
    bool ProcessIsCanceled() override { return FParams.IsCanceled(); }
    bool ProcessIsFinished() override { return FParams.IsFinished(); }
    void ProcessMax(int AProcessMax) override { FParams.SetMax(AProcessMax); }
    void ProcessName(const QString &AProcessName) override { FParams.SetName(AProcessName); }
    TProcessDisplayParams ProcessParams() override { return FParams.Params(); }
    void ProcessPosition(int AProcessPos) override { FParams.SetPos(AProcessPos); }
    void ProcessStart() override { FParams.Start(); }
    void ProcessStop() override { FParams.Stop(); }
    void ProcessUpdate() override {}

protected:
    // Runs once per cancel request, right after the flag was raised.
    virtual void CancelRequested() {}

    TProcessDisplayState FParams;
};
