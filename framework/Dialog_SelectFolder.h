#pragma once
// The folder dialog of the path edits: a folder tree over the file system,
// a path field, an optional "with subfolders" option and a button that makes
// a new folder. Only an absolute path of an existing folder can be chosen.
#include <QDialog>

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;
class TIniFile32;

class TDialogSelectFolder : public QDialog
{
    Q_OBJECT
public:
    // AOwner is the control the dialog belongs to.
    explicit TDialogSelectFolder(QWidget *AOwner);
    ~TDialogSelectFolder() override;

    bool AllowEdit() const { return FAllowEdit; }
    // Creating and renaming folders.
    void SetAllowEdit(bool Value);
    // The folder selected in the tree (empty when none).
    QString Folder() const;
    // The nearest existing folder of Value is selected; a single backslash or a path
    // without an existing folder leaves the tree where it was.
    void SetFolder(const QString &Value);
    bool Recurse() const;
    void SetRecurse(bool Value);
    bool ShowRecurse() const { return FShowRecurse; }
    void SetShowRecurse(bool Value);
    QString Title() const;
    void SetTitle(const QString &Value);

    // Modal; true after OK.
    bool Execute();
    bool HasSelection() const;
    // An absolute path of an existing folder.
    static bool IsSelectable(const QString &Path);

    // The owner's name and "DialogSelectFolder" joined with "."; the empty Section uses it.
    QString DefaultSection() const;
    void SettingsLoad(TIniFile32 &Ini, const QString &Section);
    void SettingsSave(TIniFile32 &Ini, const QString &Section);

    // Makes a new folder with a name no folder there has yet inside the selected one, selects
    // it and starts renaming it. False when nothing was made.
    bool Button_CreateFolderClick();
    // Takes the path field's folder, then closes with OK when the selection is selectable.
    void Button_OkClick();
    // Starts renaming the selected folder when editing is allowed.
    void RenameSelected();

    QLineEdit *Edit_Folder = nullptr;
    QTreeView *Tree_Folder = nullptr;
    QCheckBox *Check_Recurse = nullptr;
    QCheckBox *Check_DoubleClick = nullptr;
    QPushButton *Button_Ok = nullptr;
    QPushButton *Button_Cancel = nullptr;
    QPushButton *Button_CreateFolder = nullptr;
    QLabel *Label_Title = nullptr;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;

private:
    // The file system model refreshes a folder by taking rows out and putting them back
    // (after a rename, for one): the selection that goes with such a row returns to it.
    void RowsAboutToBeRemoved(const QModelIndex &Parent, int First, int Last);
    void RowsInserted(const QModelIndex &Parent, int First, int Last);
    void RestoreLostFolder();
    void ReflectSelection();
    void UpdateLayout();
    // The selected folder is kept in view from the moment the window is shown
    // and laid out while the folders above it are still being read in, until
    // the user moves in the tree.
    void KeepSelectionInView();
    void ScrollToSelectionLater();

    bool FAllowEdit = true;
    QWidget *FOwner;
    bool FShowRecurse = false;
    QFileSystemModel *FModel;
    QWidget *Panel_Buttons = nullptr;
    // The selected folder whose row a refresh took out, until it is back or the user chooses.
    QString FLostFolder;
    bool FRemovingRows = false;
    bool FKeepSelectionInView = false;
    bool FScrollPending = false;
};
