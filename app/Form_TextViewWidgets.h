#pragma once
// The text viewer: a text from a file or a caller, at a font size the user
// picks on a track bar, optionally saved back to its file and optionally with
// a "next" button that hands control back to the caller.
#include "app/Form_TextView.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QGroupBox;
class QKeyEvent;
class QPushButton;
class QSlider;
class QTextEdit;

class TTextViewForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Common.TextViewForm";
    using TNotifyEvent = std::function<void(QObject *Sender)>;
    using TKeyEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;

    explicit TTextViewForm(QWidget *AOwner);
    ~TTextViewForm() override;

    // The text of a file (a missing one shows empty). Modal: runs until closed
    // and answers null; otherwise shows a stay-on-top window that frees itself
    // on closing and answers it.
    static TTextViewForm *Execute(QWidget *AOwner, const QString &AFileName,
                                  const TNotifyEvent &AOnNextClick, const TKeyEvent &AOnKeyDown,
                                  bool AllowSave, bool Modal);
    // The text of lines handed in; never saved.
    static TTextViewForm *Execute(QWidget *AOwner, const QStringList &AText,
                                  const TNotifyEvent &AOnNextClick, const TKeyEvent &AOnKeyDown,
                                  bool Modal);

    void SetRichFont(int FontSize);
    int FontSize() const;
    const TTextViewFile &File() const { return FFile; }

    void Button_OkClick();
    void Button_CancelClick();
    // Writes the box's text back to the file it came from; nothing without one.
    void Button_SaveClick();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    static TTextViewForm *Open(QWidget *AOwner, const TNotifyEvent &AOnNextClick,
                               const TKeyEvent &AOnKeyDown);
    static TTextViewForm *Run(TTextViewForm *Form, bool Modal);
    void CreateControls();
    // Ctrl+Enter and Esc press the buttons; other keys go to the caller first.
    // Answers whether the key was used up.
    bool PreviewKey(QKeyEvent *Event);
    void ShowText(const QString &Text);
    void WriteState();

    TTextViewFile FFile;
    TKeyEvent FOnKeyDown;
    TNotifyEvent FOnNextClick;
    bool FStateWritten = false;
    const QEvent *FPreviewed = nullptr;

public:
    QTextEdit *RichEdit = nullptr;
    QGroupBox *Group_Font = nullptr;
    QSlider *TrackBar_FontSize = nullptr;
    QWidget *Panel_Buttons = nullptr;
    QPushButton *Button_Ok = nullptr;
    QPushButton *Button_Cancel = nullptr;
    QPushButton *Button_Save = nullptr;
};
