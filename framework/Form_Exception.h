#pragma once
// The error window: one error report with its message, the full report on
// request, and buttons to copy it, open the debug settings or end the program.
// Windows stay on top; from the fourth open one on each new window is modal.
// Windows live on the main thread only; Execute may be called from any thread.
#include "framework/CrashReport.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class TFormSmartException : public QDialog
{
    Q_OBJECT

public:
    // Hands the opening of a window to the main thread and returns at once.
    static void Execute(QWidget *AOwner, const QString &ExceptionMessage,
                        const QString &DetailsData, bool ShowDetails);
    // Open error windows; readable from any thread.
    static int OpenWindowCount();
    // The open error windows, oldest first (main thread).
    static QList<TFormSmartException *> OpenWindows();

    explicit TFormSmartException(QWidget *AOwner);
    ~TFormSmartException() override;

    bool Details = false;

    // Shows the short view or the details view and sizes and places the window.
    void UpdateLayout();
    bool IsThreadException() const { return FThreadException; }
    bool IsTimerException() const { return FTimerException; }
    // The report as handed over, line breaks included (what Copy copies).
    QString DetailsData() const { return FDetailsData; }

private:
    static void Open(QWidget *AOwner, const QString &ExceptionMessage, const QString &DetailsData,
                     bool ShowDetails);
    void BuildControls();
    QWidget *BuildDebugPanel();
    QWidget *BuildActionPanel();
    void Fill(const QString &ExceptionMessage, const QString &DetailsData, bool ShowDetails);
    bool IsDebugPanelUseful() const;
    QSize ContentSize() const;
    void CopyReport();
    void ToggleDetails();
    void OpenDebugSettings();

    QPointer<QWidget> FOwner;
    bool FThreadException = false;
    bool FTimerException = false;
    QString FDetailsData;

    QLabel *FImage = nullptr;
    QLabel *FLabelError = nullptr;
    QPlainTextEdit *FMemoDetails = nullptr;
    QWidget *FPanelDebug = nullptr;
    QLabel *FLabelDebug = nullptr;
    QWidget *FPanelAction = nullptr;
};

// The dialog class the program registers with the crash-report component: an
// exception the component catches is reported through the error handler, with
// the component's call stack of it.
class TSmartExceptionDialog
{
public:
    static void Show(std::exception_ptr Error, const TCrashRecordPtr &Record);
};
