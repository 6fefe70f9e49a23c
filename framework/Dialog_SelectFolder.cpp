/*
 * Lets the user pick a folder in a tree over QFileSystemModel. The tree's current row holds the
 * choice: Folder() reads it, ReflectSelection() copies it to the path field and the OK button, and
 * typed text gets there through SetFolder(). Two helpers share state with this flow. FLostFolder
 * remembers a selection whose row the model takes out, so that RestoreLostFolder() can select it
 * again, and FKeepSelectionInView lets late model changes scroll back to the selection until the
 * user takes over. Both finish in zero-delay timers, after the model is done with its current
 * change.
 */
#include "framework/Dialog_SelectFolder.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "framework/FormStyles.h"
#include "framework/Lang.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString DialogName = QStringLiteral("DialogSelectFolder");

// Cuts one trailing slash, so "/data/" becomes "/data" and can be compared or given a new slash.
// The root "/" has size 1 and stays whole, as cutting it would leave an empty path.
QString WithoutSlash(const QString &Folder)
{
    return Folder.size() > 1 && Folder.endsWith(u'/') ? Folder.chopped(1) : Folder;
}

} // namespace

// The parent is the owner's top-level window, while FOwner keeps the control itself for centring
// and for the settings section. FOwner is a plain pointer, so the control has to exist whenever
// Execute() or DefaultSection() runs.
TDialogSelectFolder::TDialogSelectFolder(QWidget *AOwner)
    : QDialog(AOwner ? AOwner->window() : nullptr), FOwner(AOwner),
      FModel(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("Dialog_SelectFolder"));
    CreateLanguage(this, QStringLiteral("Dialog.SelectFolder"));
    setWindowTitle(QStringLiteral("Выбор каталога"));
    setMinimumWidth(ScaleByDPI(this, 350));
    resize(ScaleByDPI(this, 334), ScaleByDPI(this, 361));

    Label_Title = new QLabel(this);
    Label_Title->setObjectName(QStringLiteral("Label_Title"));
    Edit_Folder = new QLineEdit(this);
    Edit_Folder->setObjectName(QStringLiteral("Edit_Folder"));
    Edit_Folder->installEventFilter(this);

    // Files are left out of the model altogether, so each row is a folder; hidden folders are
    // listed too.
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    FModel->setRootPath(QStringLiteral("/"));
    // The model is read-only by default and would then refuse the in-place renames that
    // RenameSelected() starts.
    FModel->setReadOnly(false);
    // Ahead of the tree's own handlers, which move the selection off a row going out.
    connect(FModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &TDialogSelectFolder::RowsAboutToBeRemoved);
    // Closes the span opened in RowsAboutToBeRemoved(). Current-row changes inside it come from
    // the removal and must not clear FLostFolder.
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, [this] { FRemovingRows = false; });
    connect(FModel, &QAbstractItemModel::rowsInserted, this, &TDialogSelectFolder::RowsInserted);
    Tree_Folder = new QTreeView(this);
    Tree_Folder->setObjectName(QStringLiteral("Tree_Folder"));
    Tree_Folder->setModel(FModel);
    // Column 0 holds the name; the model's other columns are of no use for choosing a folder.
    for (int column = 1; column < FModel->columnCount(); ++column)
        Tree_Folder->hideColumn(column);
    Tree_Folder->header()->hide();
    Tree_Folder->setIndentation(19);
    Tree_Folder->setRootIsDecorated(true);
    // The view starts no edit by itself. Renaming goes through RenameSelected(), where FAllowEdit
    // is checked.
    Tree_Folder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree_Folder->installEventFilter(this);
    // Has to come after setModel(), which gives the view a new selection model; a connection to
    // the earlier one would stay silent.
    connect(Tree_Folder->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // A choice made while no refresh is taking rows out is the user's.
        if (!FRemovingRows)
            FLostFolder.clear();
        ReflectSelection();
    });
    // A rename can leave the same row current, so currentChanged stays silent and the path field
    // would go on showing the old name.
    connect(FModel, &QFileSystemModel::fileRenamed, this, [this] { ReflectSelection(); });
    // Folders read in or sorted late move the selected row.
    connect(FModel, &QAbstractItemModel::rowsInserted, this,
            &TDialogSelectFolder::ScrollToSelectionLater);
    connect(FModel, &QAbstractItemModel::layoutChanged, this,
            &TDialogSelectFolder::ScrollToSelectionLater);
    // Mouse and wheel events of a scroll area arrive at its viewport and key events at the tree
    // itself, so both need the filter.
    Tree_Folder->viewport()->installEventFilter(this);
    // actionTriggered comes from the user working the bar, not from setValue(), so the dialog's
    // own scrollTo() calls do not switch the tracking off.
    for (QScrollBar *bar : {Tree_Folder->verticalScrollBar(), Tree_Folder->horizontalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this] { FKeepSelectionInView = false; });

    Check_Recurse = new QCheckBox(QStringLiteral("С подкаталогами"), this);
    Check_Recurse->setObjectName(QStringLiteral("Check_Recurse"));
    Check_DoubleClick = new QCheckBox(QStringLiteral("Выбор по двойному клику"), this);
    Check_DoubleClick->setObjectName(QStringLiteral("Check_DoubleClick"));
    Check_DoubleClick->hide();

    Panel_Buttons = new QWidget(this);
    Panel_Buttons->setObjectName(QStringLiteral("Panel_Buttons"));
    auto *buttons = new QHBoxLayout(Panel_Buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    Button_CreateFolder = new QPushButton(QStringLiteral("Создать"), Panel_Buttons);
    Button_CreateFolder->setObjectName(QStringLiteral("Button_CreateFolder"));
    Button_Ok = new QPushButton(QStringLiteral("OK"), Panel_Buttons);
    Button_Ok->setObjectName(QStringLiteral("Button_Ok"));
    // Buttons in a QDialog are auto-default, and a plain Enter would press one of them. With this
    // off for the three buttons, Enter is left to the path field and Ctrl+Enter to
    // Button_OkClick().
    Button_Ok->setAutoDefault(false);
    Button_Cancel = new QPushButton(QStringLiteral("Отмена"), Panel_Buttons);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    Button_Cancel->setAutoDefault(false);
    Button_CreateFolder->setAutoDefault(false);
    buttons->addWidget(Button_CreateFolder);
    buttons->addStretch(1);
    buttons->addWidget(Button_Ok);
    buttons->addWidget(Button_Cancel);
    connect(Button_CreateFolder, &QPushButton::clicked, this,
            [this] { Button_CreateFolderClick(); });
    connect(Button_Ok, &QPushButton::clicked, this, [this] { Button_OkClick(); });
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    for (QWidget *control :
         {static_cast<QWidget *>(Label_Title), static_cast<QWidget *>(Edit_Folder),
          static_cast<QWidget *>(Tree_Folder), static_cast<QWidget *>(Check_Recurse),
          static_cast<QWidget *>(Check_DoubleClick), Panel_Buttons})
        layout->addWidget(control, control == Tree_Folder ? 1 : 0);
    TranslateFormIfPossible(this);
    UpdateLayout();
    ReflectSelection();
}

// The tree and the model are child objects, deleted by the base destructors when members such as
// FLostFolder are already gone. A slot called at that point would work on destroyed members.
TDialogSelectFolder::~TDialogSelectFolder()
{
    // A name still being edited is committed while the tree goes, after this dialog's own
    // part is gone: the tree and the model no longer report to it.
    disconnect(FModel, nullptr, this, nullptr);
    disconnect(Tree_Folder->selectionModel(), nullptr, this, nullptr);
}

// Climbs from the current row to the root and looks for a step inside the removed range. With
// "/a/b/c" current and the row of "/a/b" going out, the second step matches and "/a/b/c" is
// remembered. The path has to be read here, while the rows still exist.
void TDialogSelectFolder::RowsAboutToBeRemoved(const QModelIndex &Parent, int First, int Last)
{
    // The constructor connects this slot before it creates the tree, so a removal can arrive while
    // there is no tree.
    if (!Tree_Folder)
        return;
    for (QModelIndex index = Tree_Folder->currentIndex(); index.isValid(); index = index.parent())
        if (index.parent() == Parent && index.row() >= First && index.row() <= Last) {
            FLostFolder = Folder();
            FRemovingRows = true;
            return;
        }
}

// Looks for the lost folder or one of its ancestors among the new rows, since a parent may come
// back first. For "/a/b/c" the new row "/a/b" matches; for "/a/bc" it does not, because the
// comparison adds a slash.
void TDialogSelectFolder::RowsInserted(const QModelIndex &Parent, int First, int Last)
{
    if (FLostFolder.isEmpty())
        return;
    for (int row = First; row <= Last; ++row) {
        const QString path = FModel->filePath(FModel->index(row, 0, Parent));
        if (path == FLostFolder || FLostFolder.startsWith(WithoutSlash(path) + u'/')) {
            // Looked up once the model has finished inserting.
            QTimer::singleShot(0, this, [this] { RestoreLostFolder(); });
            return;
        }
    }
}

void TDialogSelectFolder::RestoreLostFolder()
{
    const QString folder = FLostFolder;
    // Another queued call may have restored the folder already, or the user may have chosen
    // another one; both leave FLostFolder empty. A folder missing on disk keeps its entry, so a
    // later insertion can try again.
    if (folder.isEmpty() || !TFileUtil::FolderExists(folder))
        return;
    const QModelIndex index = FModel->index(folder);
    if (!index.isValid())
        return;
    FLostFolder.clear();
    Tree_Folder->setCurrentIndex(index);
    Tree_Folder->scrollTo(index);
}

void TDialogSelectFolder::SetAllowEdit(bool Value)
{
    FAllowEdit = Value;
    UpdateLayout();
}

QString TDialogSelectFolder::Folder() const
{
    const QModelIndex current = Tree_Folder->currentIndex();
    return current.isValid() ? FModel->filePath(current) : QString();
}

// The selection moves only when an existing folder is found and the model has an index for it. If
// "/data" exists and "/data/missing" does not, the latter selects "/data".
void TDialogSelectFolder::SetFolder(const QString &Value)
{
    const QString value = Value == u"\\" ? QString() : Value;
    const QString folder = value.isEmpty() ? QString() : TFileUtil::GetExistingFolder(value);
    if (!folder.isEmpty() && TFileUtil::FolderExists(folder)) {
        const QModelIndex index = FModel->index(WithoutSlash(folder));
        if (index.isValid()) {
            Tree_Folder->setCurrentIndex(index);
            Tree_Folder->scrollTo(index);
            // Before the dialog is shown this is left to showEvent(), which starts the same
            // tracking.
            if (isVisible())
                KeepSelectionInView();
        }
    }
    // Runs even when nothing was selected, so text that led nowhere is replaced by the path of the
    // current row.
    ReflectSelection();
}

bool TDialogSelectFolder::Recurse() const
{
    return Check_Recurse->isChecked();
}

void TDialogSelectFolder::SetRecurse(bool Value)
{
    Check_Recurse->setChecked(Value);
}

void TDialogSelectFolder::SetShowRecurse(bool Value)
{
    FShowRecurse = Value;
    UpdateLayout();
}

QString TDialogSelectFolder::Title() const
{
    return Label_Title->text();
}

void TDialogSelectFolder::SetTitle(const QString &Value)
{
    Label_Title->setText(Value);
    UpdateLayout();
}

// The layout gives no room to hidden widgets, so an empty title or a switched-off option leaves no
// gap.
void TDialogSelectFolder::UpdateLayout()
{
    Check_Recurse->setVisible(FShowRecurse);
    Label_Title->setVisible(!Label_Title->text().isEmpty());
    Button_CreateFolder->setVisible(FAllowEdit);
}

// A relative path is refused because its meaning would depend on the working directory. A link to
// a folder passes, since isDir() follows links.
bool TDialogSelectFolder::IsSelectable(const QString &Path)
{
    return !Path.isEmpty() && QDir::isAbsolutePath(Path) && QFileInfo(Path).isDir();
}

bool TDialogSelectFolder::HasSelection() const
{
    return Tree_Folder->currentIndex().isValid();
}

// Replaces whatever stands in the path field, including half-typed text. Without a current row the
// path is empty and OK is disabled.
void TDialogSelectFolder::ReflectSelection()
{
    const QString path = Folder();
    Edit_Folder->setText(path);
    Button_Ok->setEnabled(IsSelectable(path));
}

bool TDialogSelectFolder::Execute()
{
    // Throws away text typed but not taken over during an earlier run, so the field and the tree
    // agree at the start.
    Edit_Folder->setText(Folder());
    UpdateLayout();
    CenterFormOnOwner(this, FOwner);
    return ShowModalNormalized(this) == QDialog::Accepted;
}

// Owners without an object name share the plain "DialogSelectFolder" section; naming the control
// gives it settings of its own.
QString TDialogSelectFolder::DefaultSection() const
{
    return FOwner && !FOwner->objectName().isEmpty()
               ? TIniFile32Common::Merge({FOwner->objectName(), DialogName}, QStringLiteral("."))
               : DialogName;
}

void TDialogSelectFolder::SettingsLoad(TIniFile32 &Ini, const QString &Section)
{
    const QString section = Section.isEmpty() ? DefaultSection() : Section;
    // Just the size is stored, as Execute() centres the dialog on its owner anyway.
    Ini.StateRead(section, this, {TStateOption::soSize});
    SetRecurse(Ini.BooleanRead(section, QStringLiteral("Recurse"), false));
    // An empty stored folder leaves the current selection alone.
    SetFolder(Ini.StringRead(section, QStringLiteral("Folder")));
    Ini.CheckRead(section, QStringLiteral("DoubleClick"), Check_DoubleClick);
}

void TDialogSelectFolder::SettingsSave(TIniFile32 &Ini, const QString &Section)
{
    const QString section = Section.isEmpty() ? DefaultSection() : Section;
    Ini.StateWrite(section, this, {TStateOption::soSize});
    Ini.BooleanWrite(section, QStringLiteral("Recurse"), Recurse());
    Ini.StringWrite(section, QStringLiteral("Folder"), Folder());
    Ini.CheckWrite(section, QStringLiteral("DoubleClick"), Check_DoubleClick);
}

bool TDialogSelectFolder::Button_CreateFolderClick()
{
    const QString parent = Folder();
    if (!FAllowEdit || !TFileUtil::FolderExists(parent))
        return false;
    // A name that is taken gets a number: an existing folder is never renamed.
    const QString path = TFileUtil::GetNonExistingFolder(
        QDir(parent).filePath(Hooks::GetVar(QStringLiteral("New folder"))));
    // Making the folder through the model returns its index at once, ready to be selected and
    // edited. WithoutSlash() matters here: QFileInfo::fileName() is empty for a path that ends in
    // a slash.
    const QModelIndex index =
        FModel->mkdir(FModel->index(parent), QFileInfo(WithoutSlash(path)).fileName());
    // The folder could not be made, for example for lack of rights; the selection has not been
    // touched yet.
    if (!index.isValid())
        return false;
    Tree_Folder->setCurrentIndex(index);
    Tree_Folder->scrollTo(index);
    ReflectSelection();
    RenameSelected();
    return true;
}

void TDialogSelectFolder::RenameSelected()
{
    if (!FAllowEdit || !HasSelection())
        return;
    FocusControlIfPossible(Tree_Folder);
    Tree_Folder->edit(Tree_Folder->currentIndex());
}

// Typed text counts only if that very folder exists; otherwise the tree's selection decides. The
// check is repeated before accept() because Ctrl+Enter gets here even with OK disabled, and the
// folder may have vanished since it was selected.
void TDialogSelectFolder::Button_OkClick()
{
    const QString typed = Edit_Folder->text();
    if (!typed.isEmpty() && TFileUtil::FolderExists(typed))
        SetFolder(typed);
    if (HasSelection() && IsSelectable(Folder()))
        accept();
}

void TDialogSelectFolder::keyPressEvent(QKeyEvent *Event)
{
    const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, which is masked out so that Ctrl works with
    // both Enter keys.
    if (enter && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        Button_OkClick();
        return;
    }
    if (Event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TDialogSelectFolder::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Scrolling before the window is shown scrolls a tree that has no size yet.
    KeepSelectionInView();
}

void TDialogSelectFolder::hideEvent(QHideEvent *Event)
{
    // A scroll already queued checks this flag and then does nothing.
    FKeepSelectionInView = false;
    QDialog::hideEvent(Event);
}

void TDialogSelectFolder::KeepSelectionInView()
{
    FKeepSelectionInView = true;
    ScrollToSelectionLater();
}

void TDialogSelectFolder::ScrollToSelectionLater()
{
    // A folder being read in can send many signals in a row; FScrollPending folds them into one
    // queued scroll.
    if (!FKeepSelectionInView || FScrollPending)
        return;
    FScrollPending = true;
    // Once the window, the tree and the model's current batch are laid out; in
    // the middle, so that the folders around it show too.
    QTimer::singleShot(0, this, [this] {
        // Cleared before scrolling, so that a change caused by scrollTo() itself can queue the
        // next one. The conditions are tested again below because the user may have moved or
        // closed the dialog meanwhile.
        FScrollPending = false;
        const QModelIndex current = Tree_Folder->currentIndex();
        if (FKeepSelectionInView && isVisible() && current.isValid())
            Tree_Folder->scrollTo(current, QAbstractItemView::PositionAtCenter);
    });
}

bool TDialogSelectFolder::eventFilter(QObject *Watched, QEvent *Event)
{
    const QEvent::Type type = Event->type();
    if (Watched == Tree_Folder->viewport() || Watched == Tree_Folder) {
        // The user moves in the tree: from now on it stays where the user puts it.
        if (type == QEvent::MouseButtonPress || type == QEvent::Wheel || type == QEvent::KeyPress)
            FKeepSelectionInView = false;
    }
    if (type != QEvent::KeyPress)
        return QDialog::eventFilter(Watched, Event);
    const auto *key = static_cast<QKeyEvent *>(Event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Returning true keeps the key from travelling on to the dialog. Ctrl+Enter fails this test
    // and reaches keyPressEvent().
    if (Watched == Edit_Folder && enter && key->modifiers() == Qt::NoModifier) {
        SetFolder(Edit_Folder->text());
        return true;
    }
    if (Watched == Tree_Folder && key->key() == Qt::Key_F2) {
        RenameSelected();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}
