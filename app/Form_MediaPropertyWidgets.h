#pragma once
// The media property dialog: the media property page with OK and Cancel. It
// edits a copy of the caller's item; OK hands the copy back in memory, and
// only the page's tag buttons write to the audio file.
#include "app/Frame_MediaPropertyWidgets.h"

#include <QDialog>

class QPushButton;
class TTallyvoxForm;

class TFormMediaProperty : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Common.Form.MediaProperty";
    // The user settings file's section of the dialog's place and size; the
    // page's settings go below it.
    static constexpr const char *StateSection = "FormMediaProperty";
    // At 96 DPI.
    static constexpr int DefaultWidth = 600;
    static constexpr int DefaultHeight = 600;

    explicit TFormMediaProperty(QWidget *AOwner);
    ~TFormMediaProperty() override;

    // Shows AMedia modally over AOwner; answers whether OK was chosen. Unless
    // read-only, OK gives AMedia every change of the copy, and Cancel after
    // AStartPlay only the level curve read meanwhile.
    bool Execute(QWidget *AOwner, TMedia &AMedia, bool AReadOnly, bool AStartPlay,
                 TMediaPropertyPages AVisiblePages);
    // The same on a dialog made for the call.
    static bool CreateExecute(QWidget *AOwner, TMedia &AMedia, bool AReadOnly, bool AStartPlay,
                              TMediaPropertyPages AVisiblePages);

    // The size the dialog takes where the work area is large enough: the
    // default size, or more where the page's captions need it.
    QSize UncappedSize() const;

    void UpdateForm();
    void OnDataUpdate(TDataType DataType);
    void Button_OkClick();

    TFrameMediaProperty *FrameMediaProperty = nullptr;
    QWidget *Panel_Buttons = nullptr;
    QPushButton *Button_Ok = nullptr;
    QPushButton *Button_Cancel = nullptr;

    void done(int Result) override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void CreateControls();
    void OnChangeMedia();
    void WriteSettings();

    // The language's caption, shown while the item names no file.
    QString FDefaultCaption;
};

// Gives the main window its media property dialog: Enter and a double click
// on a loaded item open it, editable, not playing, with every tab.
void BindMediaPropertyDialog(TTallyvoxForm &MainForm);
