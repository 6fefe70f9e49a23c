#pragma once
// The progress window: a small modeless window with a status text, a busy
// picture, a progress bar and an optional Cancel button, implementing the
// progress contract. The worker only writes the shared state and polls the
// cancel flag; a 100 ms timer on the main thread copies the state into the
// window, so the screen is redrawn at most ten times a second however often
// the worker steps. Showing, hiding and forced redraws are handed to the main
// thread (the caller waits). There is no taskbar progress on this desktop.
#include "core/Class_ProcessDisplay.h"
#include "core/Thread_Functions.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QFrame;
class TBusyIndicator;

class TFormProcessDisplay : public QDialog, public TProcessDisplayBase
{
    Q_OBJECT
public:
    static constexpr int UpdateIntervalMs = 100;

    // Not shown yet. The window can cancel when it shows Cancel or has a callback.
    TFormProcessDisplay(QWidget *AOwner, const QString &ATitle, bool AHideProgressBar,
                        bool AShowCancel, const TNotifyEvent &ACancelCallBack = {});
    ~TFormProcessDisplay() override;

    void ProcessStart() override;
    void ProcessStop() override;
    void ProcessUpdate() override;

    void ProcessTitle(const QString &ATitle);
    void ResetCancel();
    // The title, or the text of "OperationInProgress" without one.
    QString GetTitle() const;
    bool CanCancel() const { return FShowCancel || static_cast<bool>(FCancelCallBack); }

    QProgressBar *Progress() const { return FProgress; }
    QPushButton *CancelButton() const { return FButtonCancel; }
    QLabel *StatusLabel() const { return FStatusLabel; }
    bool IsUpdating() const;

protected:
    void CancelRequested() override;
    void closeEvent(QCloseEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    void changeEvent(QEvent *Event) override;

public slots:
    void reject() override;

private:
    void UpdateDisplay();
    void AdjustWindowSize();
    void ShowStarted();
    void RetranslateTexts();

    TBusyIndicator *FImage;
    QLabel *FStatusLabel;
    QProgressBar *FProgress;
    QFrame *FPanelButtons;
    QFrame *FButtonLine;
    QPushButton *FButtonCancel;
    QTimer *FTimer;

    TNotifyEvent FCancelCallBack;
    QPointer<QWidget> FOwner;
    bool FHideProgressBar;
    bool FShowCancel;
    QString FTitle;
};
