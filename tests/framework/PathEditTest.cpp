/*
 * Drives the button edit, the path edit and the folder dialog through their real widgets, with
 * simulated clicks and key presses, and checks the results on screen, on disk and in the settings.
 * The folder tests share a fixture that builds a small folder tree in a temporary directory. The
 * path edit's state is saved to shared settings under the object names of the form and the edit,
 * then loaded into a second edit with the same names. File system changes reach the tree late, so
 * tests that depend on them wait for a condition instead of checking at once.
 */
#include "core/Extension_Functions.h"
#include "core/IniFiles32.h"
#include "framework/Dialog_SelectFolder.h"
#include "framework/OVButtonEdits.h"

#include "DpiTestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace {

// A button click calls OnBeforeDialog once and leaves the text alone, while Enter passes the typed
// text to OnAfterDialog, which may alter it through its reference parameters.
TEST(ButtonEdit, WithoutADialogTheButtonChangesNothingButEnterRunsTheAfterCheck)
{
    QWidget form;
    auto *edit = new TOVButtonEdit(&form);
    edit->SetText("kept");
    int before = 0;
    edit->OnBeforeDialog = [&](QObject *, QString &, bool &) { ++before; };
    edit->OnAfterDialog = [](QObject *, QString &Text, bool &Action) {
        // The comparison sees the text as typed, before the next line trims it, so "  typed  " is
        // accepted and comes back as "typed".
        Action = Text != "refused";
        Text = Text.trimmed();
    };
    edit->Button()->click();
    EXPECT_EQ(edit->Text(), "kept");
    EXPECT_EQ(before, 1);

    edit->SetText("  typed  ");
    QTest::keyClick(edit->Edit(), Qt::Key_Return);
    EXPECT_EQ(edit->Text(), "typed");
    edit->SetText("refused");
    QTest::keyClick(edit->Edit(), Qt::Key_Return);
    EXPECT_EQ(edit->Text(), "refused");
}

// The form is never shown, so isVisible() would be false for every widget in it;
// isVisibleTo(&form) asks whether the button would appear if the form did.
TEST(ButtonEdit, ReadOnlyHidesTheButtonAndGreysTheField)
{
    QWidget form;
    auto *edit = new TOVButtonEdit(&form);
    int changes = 0;
    // The sender must be the whole compound edit, not the line edit inside it.
    edit->OnChange = [&](QObject *Sender) {
        EXPECT_EQ(Sender, edit);
        ++changes;
    };
    edit->SetReadOnly(true);
    EXPECT_FALSE(edit->Button()->isVisibleTo(&form));
    EXPECT_EQ(edit->Edit()->palette().color(QPalette::Base),
              form.palette().color(QPalette::Window));
    edit->SetReadOnly(false);
    EXPECT_TRUE(edit->Button()->isVisibleTo(&form));
    EXPECT_EQ(edit->Edit()->palette().color(QPalette::Base), form.palette().color(QPalette::Base));
    edit->SetText("x");
    // Only SetText counts as a change: switching read-only on and off before it must not call
    // OnChange.
    EXPECT_EQ(changes, 1);
}

TEST(PathEdit, FileDialogOffersTheKindsFilterOrItsOwnAndTheLastChosenIndex)
{
    QTemporaryDir temp;
    QWidget form;
    // The names of form and edit matter here: joined by a dot they make the settings section
    // "Form_Test.Edit_TextFile" that is read back below.
    form.setObjectName("Form_Test");
    auto *edit = new TOVPathEdit(&form);
    edit->setObjectName("Edit_TextFile");
    edit->SetButtonIcon(TOVButtonEditIcon::beiText);

    // Neither "gone" nor "deeper" exists, so the dialog has to start in the nearest existing
    // parent, the temporary directory itself.
    const QString missing = temp.path() + "/gone/deeper/notes.txt";
    TPathDialogOptions options = edit->FileDialogOptions(missing);
    EXPECT_EQ(QDir(options.Folder), QDir(temp.path()));
    EXPECT_EQ(options.NameFilters,
              TExtension::QtFilter(TOVButtonEditIconHelper::Filter(TOVButtonEditIcon::beiText))
                  .split(";;"));
    EXPECT_EQ(options.SelectedFilter, options.NameFilters.first());

    // The filter string alternates descriptions and patterns, so these four parts make two name
    // filters. A filter set this way takes the place of the one that belongs to the icon.
    edit->SetFilter("Logs|*.log|Texts|*.txt");
    options = edit->FileDialogOptions(missing);
    ASSERT_EQ(options.NameFilters.size(), 2);
    QString text;
    edit->FileDialogDone(options, temp.path() + "/a.txt", options.NameFilters[1], text);
    EXPECT_EQ(text, temp.path() + "/a.txt");
    // FilterIndex counts from 1 while the list counts from 0, so choosing NameFilters[1] gives 2.
    EXPECT_EQ(edit->FilterIndex(), 2);
    EXPECT_EQ(edit->FileDialogOptions(text).SelectedFilter, options.NameFilters[1]);

    // The index is remembered in the shared settings that have no file.
    edit->SettingsSave(OVDataModuleIni(), QString());
    EXPECT_TRUE(OVDataModuleIni().FileName().isEmpty());
    EXPECT_EQ(OVDataModuleIni().IntegerRead("Form_Test.Edit_TextFile", "FilterIndex", 0), 2);
    // This edit has the same parent and object name as the first, so it reads the same section. It
    // is a local declared after the form, so it is destroyed first and the form does not delete it
    // again.
    TOVPathEdit again(&form);
    again.setObjectName("Edit_TextFile");
    again.SetButtonIcon(TOVButtonEditIcon::beiText);
    again.SettingsLoad(OVDataModuleIni(), QString());
    EXPECT_EQ(again.FilterIndex(), 2);
}

// The name editor the tree shows while a folder is being renamed.
QLineEdit *OpenEditor(const QTreeView *Tree)
{
    // Hidden editors are skipped because Qt deletes a closed item editor later, so it can still be
    // among the children. The result is null when no name is being edited.
    for (QLineEdit *editor : Tree->findChildren<QLineEdit *>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Gives each test its own directory holding music/rock. Owner is declared last and so destroyed
// first, before Temp removes the directory.
class FolderDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Temp.isValid());
        // The tests compare paths as strings, so symbolic links in the temporary path are resolved
        // here once; otherwise the same folder could appear under two spellings.
        Root = QDir(Temp.path()).canonicalPath();
        ASSERT_TRUE(QDir(Root).mkpath("music/rock"));
    }

    QTemporaryDir Temp;
    QString Root;
    QWidget Owner;
};

// SetFolder climbs from a missing path to the deepest folder that exists: with live/1999 absent,
// music/rock is chosen. Input that leads to no folder, such as a lone backslash or an empty
// string, keeps the earlier choice.
TEST_F(FolderDialogTest, MissingFoldersSelectTheDeepestExistingParent)
{
    TDialogSelectFolder dialog(&Owner);
    EXPECT_FALSE(dialog.Button_Ok->isEnabled());
    dialog.SetFolder(Root + "/music/rock/live/1999");
    EXPECT_EQ(dialog.Folder(), Root + "/music/rock");
    EXPECT_EQ(dialog.Edit_Folder->text(), Root + "/music/rock");
    EXPECT_TRUE(dialog.Button_Ok->isEnabled());

    dialog.SetFolder("\\");
    EXPECT_EQ(dialog.Folder(), Root + "/music/rock");
    dialog.SetFolder("");
    EXPECT_EQ(dialog.Folder(), Root + "/music/rock");

    EXPECT_TRUE(TDialogSelectFolder::IsSelectable(Root));
    // A relative path is refused even though a folder of that name exists under Root.
    EXPECT_FALSE(TDialogSelectFolder::IsSelectable("music"));
    EXPECT_FALSE(TDialogSelectFolder::IsSelectable(Root + "/nothing"));
}

TEST_F(FolderDialogTest, NewFoldersGetUniqueNamesAndNeverRenameAnExistingOne)
{
    TDialogSelectFolder dialog(&Owner);
    dialog.SetFolder(Root + "/music");
    ASSERT_TRUE(dialog.Button_CreateFolderClick());
    EXPECT_EQ(dialog.Folder(), Root + "/music/New folder");
    EXPECT_TRUE(QDir(Root + "/music/New folder").exists());

    // Creating a folder also selects it, so the parent has to be chosen again; otherwise the
    // second folder would be created inside the first and need no number.
    dialog.SetFolder(Root + "/music");
    ASSERT_TRUE(dialog.Button_CreateFolderClick());
    EXPECT_EQ(dialog.Folder(), Root + "/music/New folder [1]");
    EXPECT_TRUE(QDir(Root + "/music/New folder").exists());

    dialog.SetAllowEdit(false);
    EXPECT_FALSE(dialog.Button_CreateFolder->isVisibleTo(&dialog));
    // Turning editing off hides the button and also makes the method itself refuse, so a direct
    // call creates nothing.
    EXPECT_FALSE(dialog.Button_CreateFolderClick());
}

TEST_F(FolderDialogTest, ANewFolderIsRenamedInPlaceAndTheSelectionFollowsIt)
{
    TDialogSelectFolder dialog(&Owner);
    dialog.show();
    // The editor is looked up by visibility, which needs a dialog that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QString live = Root + "/music/Live";
    // The model rescans a folder after a rename, taking the renamed row out and back in.
    const QAbstractItemModel *model = dialog.Tree_Folder->model();
    int rescans = 0;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &dialog,
                     [&](const QModelIndex &Parent, int First, int Last) {
                         // One signal can report several rows at once, so the whole range is
                         // searched for the new name.
                         for (int row = First; row <= Last; ++row)
                             if (model->index(row, 0, Parent).data().toString() == "Live")
                                 ++rescans;
                     });
    dialog.SetFolder(Root + "/music");
    ASSERT_TRUE(dialog.Button_CreateFolderClick());
    // Creating the folder opens its name editor straight away, without a further key press.
    QLineEdit *editor = OpenEditor(dialog.Tree_Folder);
    ASSERT_NE(editor, nullptr);
    editor->setText("Live");
    QTest::keyClick(editor, Qt::Key_Return);

    // The tree commits the name once the key has been handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(live).exists(); }));
    EXPECT_FALSE(QDir(Root + "/music/New folder").exists());
    // Once the rescan is over the renamed folder is still the one chosen.
    (void)QTest::qWaitFor([&] { return rescans > 0 && dialog.Folder() == live; }, 5000);
    // The wait above ignores its result, so after five seconds without success these checks still
    // run and report the folder actually chosen.
    EXPECT_EQ(dialog.Folder(), live);
    EXPECT_EQ(dialog.Edit_Folder->text(), live);
    EXPECT_TRUE(dialog.Button_Ok->isEnabled());

    // A name another folder bears is refused: that folder is not replaced.
    ASSERT_TRUE(QDir(Root).mkpath("music/Taken"));
    QTest::keyClick(dialog.Tree_Folder, Qt::Key_F2);
    editor = OpenEditor(dialog.Tree_Folder);
    ASSERT_NE(editor, nullptr);
    editor->setText("Taken");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the queued commit
    EXPECT_TRUE(QDir(live).exists());
    EXPECT_TRUE(QDir(Root + "/music/Taken").exists());
    // The refused name must leave the selection on Live as well as both folders on disk.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Folder() == live; }));

    // F2 renames only while editing is allowed.
    dialog.SetAllowEdit(false);
    QTest::keyClick(dialog.Tree_Folder, Qt::Key_F2);
    EXPECT_EQ(OpenEditor(dialog.Tree_Folder), nullptr);
    dialog.SetAllowEdit(true);
    QTest::keyClick(dialog.Tree_Folder, Qt::Key_F2);
    EXPECT_NE(OpenEditor(dialog.Tree_Folder), nullptr);
}

// The dialog is held by a unique_ptr so that it can be destroyed while the editor is open. The
// editor is a child of the tree and goes with it, so its pointer must not be used after the reset.
TEST_F(FolderDialogTest, ClosingTheDialogWhileANameIsEditedIsSafe)
{
    auto dialog = std::make_unique<TDialogSelectFolder>(&Owner);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->SetFolder(Root + "/music");
    ASSERT_TRUE(dialog->Button_CreateFolderClick());
    QLineEdit *editor = OpenEditor(dialog->Tree_Folder);
    ASSERT_NE(editor, nullptr);
    editor->setText("Unfinished");
    dialog.reset();
    // Whichever name it ends with, the new folder is still there.
    EXPECT_TRUE(QDir(Root + "/music/Unfinished").exists() ||
                QDir(Root + "/music/New folder").exists());
}

TEST_F(FolderDialogTest, CtrlEnterClosesOnlyOnASelectableFolder)
{
    TDialogSelectFolder dialog(&Owner);
    dialog.show();
    // No folder has been chosen yet, so Ctrl+Enter must leave the dialog open.
    QTest::keyClick(&dialog, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(dialog.isVisible());

    dialog.Edit_Folder->setText(Root + "/music");
    // Return in the edit turns the typed path into the chosen folder, which the next Ctrl+Enter
    // then accepts.
    QTest::keyClick(dialog.Edit_Folder, Qt::Key_Return);
    EXPECT_EQ(dialog.Folder(), Root + "/music");
    QTest::keyClick(&dialog, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(FolderDialogTest, PathEditRemembersItsFolderDialogInMemory)
{
    // The settings object is shared with the file filter test, and a different form name keeps the
    // two sections apart.
    Owner.setObjectName("Form_Backup");
    auto *edit = new TOVPathEdit(&Owner);
    edit->setObjectName("Edit_Folder");
    edit->FolderDialog()->SetFolder(Root + "/music");
    edit->FolderDialog()->SetRecurse(true);
    edit->SettingsSave(OVDataModuleIni(), QString());
    EXPECT_EQ(OVDataModuleIni().StringRead("Form_Backup.Edit_Folder", "Folder"), Root + "/music");

    // The same object name under the same owner leads to the same section, so folder and recurse
    // flag must both arrive in this edit's own dialog.
    auto *other = new TOVPathEdit(&Owner);
    other->setObjectName("Edit_Folder");
    other->SettingsLoad(OVDataModuleIni(), QString());
    EXPECT_EQ(other->FolderDialog()->Folder(), Root + "/music");
    EXPECT_TRUE(other->FolderDialog()->Recurse());
}

// Whether the selected folder's row lies inside the tree's viewport, top to bottom.
::testing::AssertionResult SelectionInView(const TDialogSelectFolder &Dialog)
{
    const QRect row = Dialog.Tree_Folder->visualRect(Dialog.Tree_Folder->currentIndex());
    const QRect viewport = Dialog.Tree_Folder->viewport()->rect();
    // The validity check is needed: an empty rectangle has top 0 and bottom -1, which would pass
    // both comparisons although no row is laid out.
    if (row.isValid() && row.top() >= viewport.top() && row.bottom() <= viewport.bottom())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row at " << row.top() << ".." << row.bottom()
                                         << ", viewport " << viewport.height() << " high";
}

TEST_F(FolderDialogTest, TheSelectedFolderIsInViewOnceShownUntilTheUserMoves)
{
    ASSERT_TRUE(dpitest::RunsAtTheDpiAskedFor());
    // Enough folders before the selected one to fill the tree several times over.
    const QString many = Root + "/many";
    // Two-digit padding gives "Folder 00" to "Folder 59", so sorting by name follows the numbers
    // and Folder 55 lies far down the list.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(QDir(many).mkpath(QStringLiteral("Folder %1").arg(i, 2, 10, QChar(u'0'))));
    const QString selected = many + "/Folder 55/Inner";
    ASSERT_TRUE(QDir().mkpath(selected));

    TDialogSelectFolder dialog(&Owner);
    dialog.SetFolder(selected);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The folders above the selected one are read in after the window is shown.
    const auto *model = qobject_cast<const QFileSystemModel *>(dialog.Tree_Folder->model());
    ASSERT_NE(model, nullptr);
    // The count covers direct children only, so Inner, which lies inside Folder 55, does not add
    // to the 60.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(many)) == 60; }, 10000));
    // The rows are in the model by now; this pause leaves time for the tree to lay them out and
    // scroll.
    QTest::qWait(200);
    EXPECT_EQ(dialog.Folder(), selected);
    EXPECT_TRUE(SelectionInView(dialog));

    // Once the user has scrolled, folders that turn up later move nothing.
    QScrollBar *bar = dialog.Tree_Folder->verticalScrollBar();
    // triggerAction moves the bar as a user action and emits actionTriggered, which a plain
    // setValue would not do.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    // This name sorts just after "Folder 00", above the selected folder, so its arrival shifts the
    // selected row down and would tempt the tree to scroll back to it.
    ASSERT_TRUE(QDir(many).mkpath("Folder 00 new"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(many)) == 61; }, 10000));
    QTest::qWait(200);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(FolderDialogTest, TheSelectedFolderIsInViewAt96And144Dpi)
{
    // The test above is named in a string, so renaming it means changing the string too; the
    // compiler will not notice a mismatch.
    for (const int dpi : {96, 144})
        EXPECT_TRUE(dpitest::RunAtDpi(
            QStringLiteral("FolderDialogTest.TheSelectedFolderIsInViewOnceShownUntilTheUserMoves"),
            dpi));
}

} // namespace
