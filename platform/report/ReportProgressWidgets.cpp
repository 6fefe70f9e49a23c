/*
 * Runs long report work, either preparing or exporting a preview picture, behind an
 * application-modal window the user can cancel. The work stays on the calling thread and calls
 * back into Step, which updates the window, serves pending events and answers whether to go on.
 * The two static helpers hold the window in a local object, so its scope decides when it goes
 * away.
 */
#include "platform/report/ReportProgressWidgets.h"

#include "core/Exception.h"
#include "core/Hooks.h"
#include "framework/Form_ProcessDisplay.h"
#include "framework/MessageBox_Functions.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"

#include <QApplication>
#include <QGuiApplication>

namespace {

// How often the window's events are served while the work runs.
constexpr int EventIntervalMs = 50;

} // namespace

TfrxProgress::TfrxProgress(QWidget *Owner, const QString &Title, bool Show)
{
    // Without a window, Step answers true and Cancelled false, so callers need no check of their
    // own.
    if (!Show)
        return;
    FWindow = std::make_unique<TFormProcessDisplay>(Owner, Title, false, true);
    FWindow->setWindowModality(Qt::ApplicationModal);
    FWindow->ProcessStart();
    QCoreApplication::processEvents();
    FSinceEvents.start();
}

TfrxProgress::~TfrxProgress()
{
    if (FWindow)
        FWindow->ProcessStop();
}

bool TfrxProgress::Step(int Done, int Total, const QString &Status)
{
    if (!FWindow)
        return true;
    FWindow->ProcessMax(Total);
    FWindow->ProcessPosition(Done);
    FWindow->ProcessName(Status);
    // With steps 20 ms apart, events are served on the third, at 60 ms; a cancel click waits until
    // then.
    if (FSinceEvents.elapsed() >= EventIntervalMs) {
        QCoreApplication::processEvents();
        FSinceEvents.restart();
    }
    return !FWindow->ProcessIsCanceled();
}

bool TfrxProgress::Cancelled() const
{
    return FWindow && FWindow->ProcessIsCanceled();
}

bool TfrxProgress::Prepare(QWidget *Owner, TfrxReport &Report, bool ShowErrors)
{
    bool done = false;
    {
        // The inner block ends the modal window before the error box opens.
        TfrxProgress progress(Owner, Hooks::GetVar(QStringLiteral("Report.Progress.Preparing")));
        auto previous = Report.OnProgress;
        Report.OnProgress = [&progress](int Pages) {
            return progress.Step(
                0, 0, Hooks::GetVarFormat(QStringLiteral("Report.Progress.Page"), {Pages}));
        };
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        done = Report.PrepareReport();
        QGuiApplication::restoreOverrideCursor();
        // The lambda refers to progress, which ends with this block.
        Report.OnProgress = previous;
        // A cancel returns false without a message, even if preparing succeeded.
        if (progress.Cancelled())
            return false;
    }
    if (!done && ShowErrors)
        TMessageBox::Error(Owner, Report.Errors.join(u'\n'));
    return done;
}

bool TfrxProgress::SavePreviewPicture(QWidget *Owner, TfrxReport &Report, const QString &FileName)
{
    try {
        TfrxProgress progress(Owner,
                              Hooks::GetVarFormat(QStringLiteral("Report.Progress.Exporting"),
                                                  {QStringLiteral("JPEG")}));
        return TfrxExports::SavePreviewPicture(
            Report.PreviewPages(), FileName, [&progress](int Done, int Total) {
                return progress.Step(
                    Done, Total,
                    Hooks::GetVarFormat(QStringLiteral("Report.Progress.PageOf"), {Done, Total}));
            });
    } catch (const Exception &error) {
        // Unwinding has already destroyed progress here, so the box opens without the modal
        // window.
        TMessageBox::Error(Owner, error.Message());
        return false;
    }
}
