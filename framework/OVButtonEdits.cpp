/*
 * Runs a click on the button as one chain: load the remembered settings, ask the before-handler,
 * show the dialog, ask the after-handler, then write the text back and save the settings. The
 * chain works on a copy of the text, so a refusal or a cancel at any step leaves the field as it
 * was. The path edit plugs into it by overriding the dialog step and the two settings steps, and
 * its button icon decides in all three whether the folder or the file dialog is meant.
 */
#include "framework/OVButtonEdits.h"

#include "core/Extension_Functions.h"
#include "core/File_Functions.h"
#include "core/IniFiles32.h"
#include "framework/Dialog_SelectFolder.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

// --- TOVButtonEdit
// --------------------------------------------------------------------------------

TOVButtonEdit::TOVButtonEdit(QWidget *Parent)
    : QWidget(Parent), FButton(new QToolButton(this)), FEdit(new QLineEdit(this))
{
    resize(ScaleByDPI(this, 100), ScaleByDPI(this, 23));
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(FEdit);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ScaleByDPI(this, 1));
    layout->addWidget(FEdit, 1);
    layout->addWidget(FButton);
    FEdit->setObjectName(QStringLiteral("Edit"));
    FEdit->installEventFilter(this);
    FButton->setObjectName(QStringLiteral("Button"));
    FButton->setFixedWidth(ScaleByDPI(this, 24));
    // Tab reaches the button, but a click does not take the focus away from the field.
    FButton->setFocusPolicy(Qt::TabFocus);
    setTabOrder(FEdit, FButton);
    // textChanged also fires when SetText changes the text, so OnChange reports changes made by
    // code as well as typing.
    connect(FEdit, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
    connect(FButton, &QToolButton::clicked, this, &TOVButtonEdit::ButtonClick);
    // The qualified name makes plain that no override in a descendant can run here, as the
    // descendant is not built yet.
    TOVButtonEdit::SetButtonIcon(FButtonIcon);
}

TOVButtonEdit::~TOVButtonEdit() = default;

QString TOVButtonEdit::Text() const
{
    return FEdit->text();
}

void TOVButtonEdit::SetText(const QString &Value)
{
    FEdit->setText(Value);
}

bool TOVButtonEdit::ReadOnly() const
{
    return FEdit->isReadOnly();
}

void TOVButtonEdit::SetReadOnly(bool Value)
{
    FEdit->setReadOnly(Value);
    FButton->setVisible(!Value);
    QPalette p = FEdit->palette();
    // The colour comes from this widget's own palette, not from the field's, which this method
    // alters; that is how switching back finds the normal Base colour again.
    p.setColor(QPalette::Base, palette().color(Value ? QPalette::Window : QPalette::Base));
    FEdit->setPalette(p);
}

void TOVButtonEdit::SetButtonIcon(TOVButtonEditIcon Value)
{
    FButtonIcon = Value;
    TOVButtonEditIconHelper::LoadGlyph(Value, FButton, false);
}

// With a parent "Form1" and the name "PathEdit1" the section is "Form1.PathEdit1". Edits that give
// the same section share their remembered settings.
QString TOVButtonEdit::DefaultSection() const
{
    if (!parentWidget())
        return objectName();
    return TIniFile32Common::Merge({parentWidget()->objectName(), objectName()},
                                   QStringLiteral("."));
}

void TOVButtonEdit::SettingsLoad(TIniFile32 &, const QString &) {}

void TOVButtonEdit::SettingsSave(TIniFile32 &, const QString &) {}

void TOVButtonEdit::ButtonClick()
{
    SettingsLoad(OVDataModuleIni(), DefaultSection());
    QString text = Text();
    // The order matters: || stops at the first false, so no dialog opens after a refusal by
    // OnBeforeDialog, and OnAfterDialog is not asked after a cancel.
    if (!DoBeforeDialog(text) || !ExecuteDialog(text) || !DoAfterDialog(text))
        return;
    SetText(text);
    SettingsSave(OVDataModuleIni(), DefaultSection());
}

// Without a handler the answer is yes. EditReturnPressed calls this too, so a handler must also
// cope with typed text that no dialog has checked.
bool TOVButtonEdit::DoAfterDialog(QString &Text)
{
    bool action = true;
    if (OnAfterDialog)
        OnAfterDialog(this, Text, action);
    return action;
}

bool TOVButtonEdit::DoBeforeDialog(QString &Text)
{
    bool action = true;
    if (OnBeforeDialog)
        OnBeforeDialog(this, Text, action);
    return action;
}

bool TOVButtonEdit::ExecuteDialog(QString &)
{
    return false;
}

// On refusal the typed text stays in the field. No settings are loaded or saved on this path.
void TOVButtonEdit::EditReturnPressed()
{
    QString text = Text();
    if (DoAfterDialog(text))
        SetText(text);
}

bool TOVButtonEdit::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FEdit && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        // A typed path passes the same check as a chosen one; the key goes on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            EditReturnPressed();
    }
    // The filter runs before the field handles the key, so slots on the field's own returnPressed
    // already see the text OnAfterDialog left.
    return QWidget::eventFilter(Watched, Event);
}

// --- TOVPathEdit
// ----------------------------------------------------------------------------------

TOVPathEdit::TOVPathEdit(QWidget *Parent) : TOVButtonEdit(Parent) {}

TOVPathEdit::~TOVPathEdit()
{
    // The QPointer is null if the dialog was never made or is already destroyed, and delete then
    // does nothing.
    delete FFolderDialog.data();
}

bool TOVPathEdit::ExecuteDialog(QString &Text)
{
    // beiFolder is also the initial icon, so a new path edit picks folders until SetButtonIcon
    // gives it another kind.
    return ButtonIcon() == TOVButtonEditIcon::beiFolder ? ExecuteFolderDialog(Text)
                                                        : ExecuteFileDialog(Text);
}

TPathDialogOptions TOVPathEdit::FileDialogOptions(const QString &Text) const
{
    TPathDialogOptions options;
    options.Title = DialogTitle();
    options.Folder = TFileUtil::GetExistingFolder(TFileUtil::GetFolder(Text));
    options.FileName = Text;
    const QString filter =
        FFilter.isEmpty() ? TOVButtonEditIconHelper::Filter(ButtonIcon()) : FFilter;
    options.NameFilters = TExtension::QtFilter(filter).split(QStringLiteral(";;"));
    // From counting from 1 to counting from 0: 0 and 1 both give 0, and 3 gives 2. An index past
    // the end, say one remembered for a longer filter list, leaves SelectedFilter empty and the
    // dialog keeps its own choice.
    const int index = qMax(FFilterIndex, 1) - 1;
    if (index < options.NameFilters.size())
        options.SelectedFilter = options.NameFilters[index];
    return options;
}

void TOVPathEdit::FileDialogDone(const TPathDialogOptions &Options, const QString &ChosenFile,
                                 const QString &ChosenFilter, QString &Text)
{
    Text = ChosenFile;
    // The reverse of the step in FileDialogOptions: the third filter is found at 2 and stored as
    // 3. An unknown filter keeps the old index.
    const qsizetype index = Options.NameFilters.indexOf(ChosenFilter);
    if (index >= 0)
        FFilterIndex = int(index) + 1;
}

bool TOVPathEdit::ExecuteFileDialog(QString &Text)
{
    // The same options open the dialog and go to FileDialogDone, so the chosen filter is looked up
    // in the list that was shown.
    const TPathDialogOptions options = FileDialogOptions(Text);
    QFileDialog dialog(this, options.Title, options.Folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(options.NameFilters);
    if (!options.SelectedFilter.isEmpty())
        dialog.selectNameFilter(options.SelectedFilter);
    if (!options.FileName.isEmpty())
        dialog.selectFile(options.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileDialogDone(options, dialog.selectedFiles().first(), dialog.selectedNameFilter(), Text);
    return true;
}

TDialogSelectFolder *TOVPathEdit::FolderDialog()
{
    if (!FFolderDialog)
        FFolderDialog = new TDialogSelectFolder(this);
    return FFolderDialog;
}

bool TOVPathEdit::ExecuteFolderDialog(QString &Text)
{
    SettingsLoad(OVDataModuleIni(), DefaultSection());
    TDialogSelectFolder *dialog = FolderDialog();
    dialog->SetTitle(DialogTitle());
    dialog->SetFolder(Text);
    const bool chosen = dialog->Execute();
    if (chosen)
        Text = dialog->Folder();
    // Saved after a cancel too, whereas the filter index of the file dialog is saved by
    // ButtonClick after an accepted choice.
    SettingsSave(OVDataModuleIni(), DefaultSection());
    return chosen;
}

void TOVPathEdit::SettingsLoad(TIniFile32 &Ini, const QString &Section)
{
    const QString section = Section.isEmpty() ? DefaultSection() : Section;
    // For the folder kind this creates the dialog if there is none yet, even when nothing is going
    // to be shown.
    if (ButtonIcon() == TOVButtonEditIcon::beiFolder)
        FolderDialog()->SettingsLoad(Ini, section);
    else
        FFilterIndex = Ini.IntegerRead(section, QStringLiteral("FilterIndex"), FFilterIndex);
}

void TOVPathEdit::SettingsSave(TIniFile32 &Ini, const QString &Section)
{
    const QString section = Section.isEmpty() ? DefaultSection() : Section;
    if (ButtonIcon() == TOVButtonEditIcon::beiFolder)
        FolderDialog()->SettingsSave(Ini, section);
    else
        Ini.IntegerWrite(section, QStringLiteral("FilterIndex"), FFilterIndex);
}
