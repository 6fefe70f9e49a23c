// The editor tabs of the tag set: one tab per format, with a check box that
// says whether the file carries the tag and an edit box per value.
#include "framework/GridPanel.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "tags/Class_TagData.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int RowHeight = 25;
constexpr int SeparatorHeight = 10;
constexpr int LabelWidth = 100;
constexpr int GridColumns = 4;

// QTabWidget keeps its pages inside an inner stack, so the search climbs past the direct parent.
// The answer is null when Tab is null or not yet in a tab widget.
QTabWidget *PageControlOf(QWidget *Tab)
{
    for (QWidget *Parent = Tab ? Tab->parentWidget() : nullptr; Parent;
         Parent = Parent->parentWidget())
        if (auto *Pages = qobject_cast<QTabWidget *>(Parent))
            return Pages;
    return nullptr;
}

void SetupGrid(TGridPanel &Grid, int ValueCount)
{
    const TCellItem Label{TSizeStyle::ssAbsolute, LabelWidth};
    const TCellItem Half{TSizeStyle::ssPercent, 50};
    Grid.SetColumnCollection({Label, Half, Label, Half});
    // Row 0 holds the check box, row 1 the line, and the values follow two to a row. 15 values
    // give 10 rows, with the last value in row 9; an even count leaves one spare row. Even a count
    // of zero gives the row 1 that is set below.
    QList<TCellItem> Rows(ValueCount / 2 + 3, TCellItem{TSizeStyle::ssAbsolute, RowHeight});
    Rows[1].Value = SeparatorHeight;
    Grid.SetRowCollection(Rows);
    Grid.Grid()->setContentsMargins(4, 4, 4, 4);
    Grid.Grid()->setHorizontalSpacing(4);
    Grid.Grid()->setVerticalSpacing(2);
}

} // namespace

// Needs a TGridPanel and otherwise leaves the tag as it was. The controls become children of the
// grid, which deletes them, while the tag keeps guarded pointers. The values must be added before,
// as rows and boxes are made from them here.
void TTag::CreateEditors(QWidget *ATab, QWidget *AGridPanel)
{
    auto *Grid = qobject_cast<TGridPanel *>(AGridPanel);
    if (!Grid)
        return;
    DisconnectEditors();
    FEditors = std::make_unique<TEditors>();
    FEditors->Tab = ATab;
    FEditors->GridPanel = Grid;
    const QString IniName = TTagTypeHelper::ToString(FTagType);
    SetupGrid(*Grid, TagValues.Count());

    auto *Check = new QCheckBox(TTagTypeHelper::ToCaption(FTagType), Grid);
    Check->setObjectName(QStringLiteral("Check_") + IniName);
    Check->setEnabled(!ReadOnly);
    // The clicked signal comes from the user's clicks but not from setChecked, so ToEditors
    // refreshes the state itself. The connection ends with Check, while the lambda holds this tag,
    // so it must be cut before the tag goes.
    QObject::connect(Check, &QCheckBox::clicked, Check, [this] { UpdateEditorState(); });
    Grid->Grid()->addWidget(Check, 0, 0, 1, GridColumns);
    FEditors->CheckBox = Check;

    auto *Bevel = new QFrame(Grid);
    Bevel->setObjectName(QStringLiteral("Bevel_") + IniName);
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    Grid->Grid()->addWidget(Bevel, 1, 0, 1, GridColumns);
    FEditors->Bevel = Bevel;

    for (int I = 0; I < TagValues.Count(); ++I) {
        TTagValue Value = TagValues.At(I);
        const QString Name = TTagValueTypeHelper::ToString(Value.ValueType());
        auto *Label = new QLabel(TTagValueTypeHelper::ToCaption(Value.ValueType()), Grid);
        Label->setObjectName(QStringLiteral("Label_") + Name);
        Label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Label->setContentsMargins(5, 0, 1, 0);
        auto *Edit = new QLineEdit(Grid);
        Edit->setObjectName(QStringLiteral("Edit_") + Name);
        Edit->setEnabled(!ReadOnly);
        Label->setBuddy(Edit);
        // Value 0 lands in row 2, columns 0 and 1; value 1 in the same row, columns 2 and 3; value
        // 14 in row 9, columns 0 and 1.
        const int Row = 2 + I / 2;
        const int Column = (I % 2) * 2;
        Grid->Grid()->addWidget(Label, Row, Column);
        Grid->Grid()->addWidget(Edit, Row, Column + 1);
        Value.SetEditors(Edit, Label);
    }
    // The new check box is unticked, so this hides the value boxes even when ATab is null, where
    // ToEditors returns early.
    UpdateEditorState();
    FixFlickering(Grid);
    ToEditors();
}

QWidget *TTag::Tab() const
{
    return FEditors ? qobject_cast<QWidget *>(FEditors->Tab.data()) : nullptr;
}

void TTag::ForgetEditors()
{
    DisconnectEditors();
    FEditors.reset();
    for (int I = 0; I < TagValues.Count(); ++I)
        TagValues.At(I).SetEditors(nullptr, nullptr);
}

// Follows the tick in the check box, not TagExists, which a click leaves alone until FromEditors.
// Hidden boxes keep their text, so ticking again brings it back.
void TTag::UpdateEditorState()
{
    auto *Check = qobject_cast<QCheckBox *>(CheckBox());
    if (!Check)
        return;
    const bool Checked = Check->isChecked();
    if (QTabWidget *Pages = PageControlOf(Tab())) {
        const int Index = Pages->indexOf(Tab());
        const QString Caption = TTagTypeHelper::ToCaption(FTagType);
        Pages->setTabText(Index, Checked ? Caption + QStringLiteral(" *") : Caption);
    }
    if (auto *Bevel = qobject_cast<QWidget *>(FEditors->Bevel.data()))
        Bevel->setVisible(Checked);
    for (int I = 0; I < TagValues.Count(); ++I) {
        const TTagValue Value = TagValues.At(I);
        for (QObject *Control : {Value.Edit(), Value.Label()})
            if (auto *Widget = qobject_cast<QWidget *>(Control))
                Widget->setVisible(Checked);
    }
}

void TTag::ToEditors()
{
    auto *Check = qobject_cast<QCheckBox *>(CheckBox());
    if (!Tab() || !Check)
        return;
    Check->setChecked(TagExists);
    for (int I = 0; I < TagValues.Count(); ++I) {
        const TTagValue Value = TagValues.At(I);
        if (auto *Edit = qobject_cast<QLineEdit *>(Value.Edit())) {
            Edit->setText(Value.Text());
            // setText leaves the cursor at the end, which would show the tail of a long text.
            Edit->setCursorPosition(0);
        }
    }
    UpdateEditorState();
}

// Texts are taken over even when the box is unticked; TagExists alone records the tick. SetText
// trims them, so " Rock " is stored as "Rock".
void TTag::FromEditors()
{
    auto *Check = qobject_cast<QCheckBox *>(CheckBox());
    if (!Tab() || !Check)
        return;
    TagExists = Check->isChecked();
    for (int I = 0; I < TagValues.Count(); ++I) {
        TTagValue Value = TagValues.At(I);
        if (auto *Edit = qobject_cast<QLineEdit *>(Value.Edit()))
            Value.SetText(Edit->text());
    }
}

// --- TTagData -------------------------------------------------------------------

void TTagData::CreatePageControl(QTabWidget *APageControl)
{
    if (!APageControl)
        return;
    MakeTags();
    for (TTag *Tag : std::as_const(*this).Tags())
        Tag->ForgetEditors();
    // removeTab takes the page out without deleting it, and the next page moves to index 0.
    while (APageControl->count() > 0) {
        QWidget *Page = APageControl->widget(0);
        APageControl->removeTab(0);
        delete Page;
    }
    for (TTag *Tag : std::as_const(*this).Tags()) {
        const QString IniName = TTagTypeHelper::ToString(Tag->TagType());
        auto *Tab = new QWidget;
        Tab->setObjectName(QStringLiteral("Tab_") + IniName);
        auto *Layout = new QVBoxLayout(Tab);
        Layout->setContentsMargins(0, 0, 0, 0);
        auto *Grid = new TGridPanel(Tab);
        Grid->setObjectName(QStringLiteral("Grid_") + IniName);
        Layout->addWidget(Grid);
        Layout->addStretch();
        APageControl->addTab(Tab, TTagTypeHelper::ToCaption(Tag->TagType()));
        // Runs after addTab, because UpdateEditorState finds the tab widget through the parents of
        // Tab to mark the caption.
        Tag->CreateEditors(Tab, Grid);
    }
}

// A tag without a tab in a tab widget is passed over. A hidden tab keeps its page and index, so a
// later call can show it again.
void TTagData::ToEditors(const QString &FileName)
{
    for (TTag *Tag : std::as_const(*this).Tags()) {
        QWidget *Tab = Tag->Tab();
        QTabWidget *Pages = PageControlOf(Tab);
        if (!Pages)
            continue;
        const bool Visible = Tag->IsVisible(FileName);
        Pages->setTabVisible(Pages->indexOf(Tab), Visible);
        if (Visible)
            Tag->ToEditors();
    }
}

void TTagData::FromEditors()
{
    for (TTag *Tag : std::as_const(*this).Tags())
        Tag->FromEditors();
}
