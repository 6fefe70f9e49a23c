#pragma once
// The progress window over a preparation or an export that runs on the main
// thread: between bands and pages it shows how far the work is, serves the
// window's events (at most every 50 ms) and answers whether Cancel was
// pressed. The window is application-modal while it shows, so the other
// windows refuse their commands meanwhile.
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;
class TFormProcessDisplay;
class TfrxReport;

class TfrxProgress
{
public:
    // Without Show nothing is shown and nothing cancels.
    TfrxProgress(QWidget *Owner, const QString &Title, bool Show = true);
    ~TfrxProgress();
    TfrxProgress(const TfrxProgress &) = delete;
    TfrxProgress &operator=(const TfrxProgress &) = delete;

    // Done of Total (Total 0: unknown) with a status text; false once cancelled.
    bool Step(int Done, int Total, const QString &Status);
    bool Cancelled() const;
    TFormProcessDisplay *Window() const { return FWindow.get(); }

    // Prepares Report under a progress window with Cancel; false when the
    // preparation failed (its errors are shown) or was cancelled.
    static bool Prepare(QWidget *Owner, TfrxReport &Report, bool ShowErrors = true);
    // The template's preview picture of the prepared report under a progress
    // window; false when there is no page, on Cancel, or on an error (shown).
    static bool SavePreviewPicture(QWidget *Owner, TfrxReport &Report, const QString &FileName);

private:
    std::unique_ptr<TFormProcessDisplay> FWindow;
    QElapsedTimer FSinceEvents;
};
