#pragma once
// The modal dialog behind every message and input box. It lays itself out
// around the message: an optional picture on the left, the word-wrapped
// message, an optional text or number field, optional check boxes and a row of
// buttons. Escape presses the last button; the title-bar close button only
// works when a button was pressed, there is a Cancel button or there is one
// button, and then answers Cancel.
#include "framework/MessageBox_Functions.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TOVSpinEdit;

class TDialogMessage : public QDialog
{
    Q_OBJECT
public:
    // Layout metrics at 96 DPI.
    static constexpr int Margin = 25;
    static constexpr int ButtonRowHeight = 26;
    static constexpr int ButtonGap = 10;
    static constexpr int BottomRowHeight = Margin + 25;

    explicit TDialogMessage(QWidget *AOwner);
    ~TDialogMessage() override;

    int ShowMessage(const QString &Title, const QString &MsgText, const TMessageBoxButtons &Buttons,
                    TMessageBoxIcon DialogIcon, const TCheckBoxes &ACheckBox);
    int ShowMessageTimer(const QString &Title, const QString &MsgText,
                         const TMessageBoxButtons &Buttons, TMessageBoxIcon DialogIcon,
                         int TimerModalResult, int ReactionTime, const TCheckBoxes &ACheckBox);
    int ShowStringInput(const QString &Title, const QString &Question, QString &InText,
                        const TMessageBoxButtons &Buttons, TMessageBoxIcon DialogIcon,
                        const TCheckBoxes &ACheckBox);
    int ShowSpinEditInput(const QString &Title, const QString &Question, double &Value,
                          double MinValue, double MaxValue, double Increment,
                          const TMessageBoxButtons &Buttons, const TCheckBoxes &ACheckBox);

    // The width of the picture column: the picture plus twice the margin.
    int GetImageWidth() const;
    const QList<QPushButton *> &ButtonList() const { return FButtonList; }
    QPushButton *DefaultButton() const { return FDefaultButton; }

protected:
    void showEvent(QShowEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

public slots:
    void done(int Result) override;

private:
    void Prepare(const QString &Title, const QString &MsgText, const TMessageBoxButtons &Buttons,
                 TMessageBoxIcon DialogIcon, const TCheckBoxes &ACheckBox);
    void CreateButtons(const TMessageBoxButtons &Buttons);
    void CreateCheckBoxes(const TCheckBoxes &ACheckBox);
    void SetImage(TMessageBoxIcon DialogIcon);
    void ArrangeControls();
    int ArrangeMessagePanel(int Width);
    void ButtonClicked(QPushButton *Button, int ID);
    void StartCountDown(int ReactionTime);
    void CountDown();
    int Scaled(int Value) const;

    QLabel *FMessageImage;
    QWidget *FPanelMessage;
    QLabel *FLabelMessage;
    QLineEdit *FEditString;
    QWidget *FPanelCheckBoxes;
    TOVSpinEdit *FEditSpin;
    QFrame *FPanelBottom;
    QWidget *FPanelButtons;
    QTimer *FTimer;

    qint64 FAutoOperateTime = 0;
    bool FCountDown = false;
    QList<QPushButton *> FButtonList;
    TCheckBoxes FCheckBoxes;
    int FChecksMaxWidth = 0;
    QPushButton *FDefaultButton = nullptr;
    QString FDefaultButtonCaption;
    bool FHasCancelButton = false;
    bool FIsButtonClicked = false;
    int FTimerModalResult = mrNone;
    QPointer<QWidget> FOwner;
};
