/*
 * Wraps a TFormProcessDisplay behind IBasoranProgress, so that code which knows only the interface
 * can drive the window. Calls go straight to the form on the calling thread, except the title,
 * which goes through TThreadUtil::Synchronize. The wrapper owns the form, so the window lives
 * exactly as long as the object the factory function returns.
 */
#include "database/Class_Basoran_ConnectionWidgets.h"

#include "core/Thread_Functions.h"
#include "framework/Form_ProcessDisplay.h"

namespace {

class TBasoranProgressWindow : public IBasoranProgress
{
public:
    // The form's flag has the opposite sense: AShowProgressBar true is handed on as false.
    TBasoranProgressWindow(const QString &AProcessName, bool AShowProgressBar)
        : FWindow(
              std::make_unique<TFormProcessDisplay>(nullptr, AProcessName, !AShowProgressBar, true))
    {}
    ~TBasoranProgressWindow() override = default;

    void ProcessCancel() override { FWindow->ProcessCancel(); }
    void ProcessInc(int AProcessIncPos) override { FWindow->ProcessInc(AProcessIncPos); }
    bool ProcessIsCanceled() override { return FWindow->ProcessIsCanceled(); }
    bool ProcessIsFinished() override { return FWindow->ProcessIsFinished(); }
    void ProcessMax(int AProcessMax) override { FWindow->ProcessMax(AProcessMax); }
    void ProcessName(const QString &AProcessName) override { FWindow->ProcessName(AProcessName); }
    TProcessDisplayParams ProcessParams() override { return FWindow->ProcessParams(); }
    void ProcessPosition(int AProcessPos) override { FWindow->ProcessPosition(AProcessPos); }
    void ProcessStart() override { FWindow->ProcessStart(); }
    void ProcessStop() override { FWindow->ProcessStop(); }
    void ProcessUpdate() override { FWindow->ProcessUpdate(); }
    // The title belongs to the window's thread.
    void ProcessTitle(const QString &ATitle) override
    {
        // The lambda holds a plain pointer and its own copy of the title, so the window must still
        // exist when the lambda runs.
        TFormProcessDisplay *Window = FWindow.get();
        TThreadUtil::Synchronize([Window, ATitle] { Window->ProcessTitle(ATitle); });
    }

private:
    std::unique_ptr<TFormProcessDisplay> FWindow;
};

} // namespace

std::unique_ptr<IBasoranProgress> NewBasoranProgressWindow(const QString &AProcessName,
                                                           bool AShowProgressBar)
{
    return std::make_unique<TBasoranProgressWindow>(AProcessName, AShowProgressBar);
}
