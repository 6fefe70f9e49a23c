#pragma once
// A text field with a picture button at its right edge that opens a dialog
// for the field's value, and its descendant for paths (a file-open dialog or
// the folder dialog). What the dialogs last showed (filter, folder, size) is
// remembered in the shared settings without a file, for as long as the
// program runs.
#include "core/Type_Functions.h"
#include "framework/OVDataModule.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;
class TDialogSelectFolder;
class TIniFile32;

// The handler may change the text and answers through Action whether to go on.
using TOVButtonEditEvent = std::function<void(QObject *Sender, QString &Text, bool &Action)>;

class TOVButtonEdit : public QWidget
{
    Q_OBJECT
    // The settings file stores a button edit's text through this property.
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    explicit TOVButtonEdit(QWidget *Parent = nullptr);
    ~TOVButtonEdit() override;

    QString Text() const;
    void SetText(const QString &Value);
    bool ReadOnly() const;
    // Read-only hides the button and greys the field.
    void SetReadOnly(bool Value);
    TOVButtonEditIcon ButtonIcon() const { return FButtonIcon; }
    virtual void SetButtonIcon(TOVButtonEditIcon Value);
    const QString &DialogTitle() const { return FDialogTitle; }
    void SetDialogTitle(const QString &Value) { FDialogTitle = Value; }

    QLineEdit *Edit() const { return FEdit; }
    QToolButton *Button() const { return FButton; }

    // Runs the dialog sequence, as a click on the button does.
    void ButtonClick();
    // The parent's and the own name joined with "."; the own name without a parent.
    QString DefaultSection() const;

    virtual void SettingsLoad(TIniFile32 &Ini, const QString &Section);
    virtual void SettingsSave(TIniFile32 &Ini, const QString &Section);

    TOVButtonEditEvent OnAfterDialog;
    TOVButtonEditEvent OnBeforeDialog;
    TNotifyEvent OnChange;

protected:
    virtual bool DoAfterDialog(QString &Text);
    virtual bool DoBeforeDialog(QString &Text);
    // Shows the dialog; false when cancelled. A plain button edit has no dialog.
    virtual bool ExecuteDialog(QString &Text);

    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void EditReturnPressed();

    QToolButton *FButton;
    TOVButtonEditIcon FButtonIcon = TOVButtonEditIcon::beiFolder;
    QString FDialogTitle;
    QLineEdit *FEdit;
};

// What the file dialog of a path edit is opened with.
struct TPathDialogOptions
{
    QString Title;
    QString Folder;
    QString FileName;
    // Qt filters ("Caption (*.a *.b)") and the one selected.
    QStringList NameFilters;
    QString SelectedFilter;
};

class TOVPathEdit : public TOVButtonEdit
{
    Q_OBJECT
public:
    explicit TOVPathEdit(QWidget *Parent = nullptr);
    ~TOVPathEdit() override;

    // The file dialog's filter ("caption|masks|..."); empty: the one of the button's kind.
    const QString &Filter() const { return FFilter; }
    void SetFilter(const QString &Value) { FFilter = Value; }
    // The filter chosen last, counted from 1 (0 is the first too).
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int Value) { FFilterIndex = Value; }

    // The file dialog's settings for Text.
    TPathDialogOptions FileDialogOptions(const QString &Text) const;
    // Takes back the dialog's choice: the chosen file and the index of its filter.
    void FileDialogDone(const TPathDialogOptions &Options, const QString &ChosenFile,
                        const QString &ChosenFilter, QString &Text);
    // The folder dialog, made on first use.
    TDialogSelectFolder *FolderDialog();

    void SettingsLoad(TIniFile32 &Ini, const QString &Section) override;
    void SettingsSave(TIniFile32 &Ini, const QString &Section) override;

protected:
    bool ExecuteDialog(QString &Text) override;

private:
    bool ExecuteFileDialog(QString &Text);
    bool ExecuteFolderDialog(QString &Text);

    QString FFilter;
    int FFilterIndex = 0;
    QPointer<TDialogSelectFolder> FFolderDialog;
};
