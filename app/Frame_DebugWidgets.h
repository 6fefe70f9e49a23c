#pragma once
// The debug page of the settings window: the switches of the error reporting
// and the debug log, the error log shown or mailed, and test errors raised on
// request (Ctrl+Shift+E on a switch) to check that reports arrive.
#include <QWidget>

#include <memory>

class QCheckBox;
class QPushButton;
class TIniFile32;
class TThreadTimer;

class TFrameDebug : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ErrTimerInterval = 100;

    explicit TFrameDebug(QWidget *Parent = nullptr);
    ~TFrameDebug() override;

    // The user settings file keeps the switches (Section plays no part: they stay where
    // every version keeps them).
    void SettingsLoad(const TIniFile32 &Ini, const QString &Section);
    void SettingsSave(TIniFile32 &Ini, const QString &Section) const;
    // Switches the error reporting and its debug levels as the boxes say.
    void SettingsApply();

    // Applies, then raises a test error from the box's place: Check_Debug at
    // once on the main thread, Check_Debug_Timers on the page's timer thread,
    // Check_Debug_Threads on a worker.
    void RaiseTestError(QCheckBox *Box);
    TThreadTimer *ErrTimer() const { return FErrTimer.get(); }

    void ShowLog();
    void SendLogFile();

    QCheckBox *Check_Debug = nullptr;
    QCheckBox *Check_Debug_Timers = nullptr;
    QCheckBox *Check_Debug_Threads = nullptr;
    QCheckBox *Check_Debug_Load = nullptr;
    QPushButton *Button_ShowLog = nullptr;
    QPushButton *Button_SendLogFile = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void UpdateEnabled();

    std::unique_ptr<TThreadTimer> FErrTimer;
};

// The text of the test errors.
inline constexpr char TestErrorMessage[] = "Test Error Message";
