/*
 * Fills a combo box from a property list and translates between its rows and the list's objects. A
 * rebuild writes a kind and a key into the item data of each row, and Entry turns these back into
 * an object, so drawing, selection and ID lookup go through it. With ID data, FHash maps IDs to
 * rows for selection by ID, while selection by object compares the pointers that Entry answers row
 * by row. FHash, FDataAll and FDataNone belong to the rows of the last rebuild and are replaced
 * together with them. The delegate asks the box for the object and text of a row while painting.
 */
#include "framework/DataComboBox.h"

#include "framework/ComboHelper.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Qt::UserRole is also the role that currentData() and itemData() read by default, so without an
// explicit role they answer the kind, not the key.
constexpr int KindRole = Qt::UserRole;
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int MaxDropDownItems = 30;
constexpr TColor NoneFontColor = 0x808080;

TDataID IDOf(const TBasicProp *Prop)
{
    // A null pointer or a property without an identifier fails the cast and gives an empty ID.
    const auto *id = dynamic_cast<const TBasicIDProp *>(Prop);
    return id ? id->ID() : TDataID();
}

// Draws an entry: its colour box or picture, then its caption in its font colour, on
// the box's colour blended evenly with the highlight while selected or hot.
class TDataComboDelegate : public QStyledItemDelegate
{
public:
    explicit TDataComboDelegate(TDataComboBox *Combo) : QStyledItemDelegate(Combo), FCombo(Combo) {}

    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(Option, Index);
        size.setHeight(qMax(size.height(), ScaleByDPI(FCombo, 16)));
        return size;
    }

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override
    {
        const QRect r = Option.rect;
        const TBasicProp *entry = FCombo->Entry(Index.row());
        const int m = ScaleByDPI(FCombo, 4);
        const QImage *image = entry ? entry->GetImage() : nullptr;
        const auto *colorProp = dynamic_cast<const TColorProp *>(entry);
        const bool colorBox = colorProp && colorProp->GetColor() != clNone;
        int b = 0;
        // In a row 20 pixels high with m = 4 the colour box is 16 wide, x is 20 and the text
        // starts 24 pixels from the left edge. A non-null picture takes precedence over the colour
        // box, here and in the drawing below, and its height then sets the offset.
        if (colorBox)
            b = r.height() - m;
        if (image && !image->isNull())
            b = image->height();
        const int x = b > 0 ? b + m : 0;

        QColor brush = Option.palette.color(QPalette::Base);
        if (Option.state &
            (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver)) {
            const QColor h = Option.palette.color(QPalette::Highlight);
            // Each channel is the mean of the two colours: 255 and 0 give 127.
            brush = QColor((h.red() + brush.red()) / 2, (h.green() + brush.green()) / 2,
                           (h.blue() + brush.blue()) / 2);
        }
        // The view uses the same painter for its other rows, so the pen set here must be undone
        // before returning.
        Painter->save();
        Painter->fillRect(r, brush);
        Painter->setPen(entry ? ColorToQColor(entry->GetFontColor())
                              : Option.palette.color(QPalette::Text));
        const int textY = r.top() + (r.height() - Painter->fontMetrics().height()) / 2;
        Painter->drawText(
            QRect(r.left() + x + m, textY, r.width() - x - m, Painter->fontMetrics().height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCombo->EntryText(Index.row()));
        if (image && !image->isNull())
            Painter->drawImage(r.left(), r.top() + (r.height() - image->height()) / 2, *image);
        else if (colorBox)
            DrawColorBox(*Painter, r.left() + m / 2, r.top() + (r.height() - b) / 2, b, b,
                         colorProp->GetColor());
        Painter->restore();
    }

private:
    TDataComboBox *FCombo;
};

} // namespace

TDataComboBox::TDataComboBox(QWidget *Parent) : QComboBox(Parent)
{
    // setItemDelegate does not take ownership; the delegate is deleted as a child object of the
    // box.
    setItemDelegate(new TDataComboDelegate(this));
}

TDataComboBox::~TDataComboBox() = default;

void TDataComboBox::AddEntry(TEntryKind Kind, const QVariant &Key, const TBasicProp *Prop)
{
    // addItem appends, so the count before it is the index of the new row.
    const int position = count();
    addItem(Prop->GetCaption());
    setItemData(position, static_cast<int>(Kind), KindRole);
    setItemData(position, Key, KeyRole);
    setItemData(position, ColorToQColor(Prop->GetFontColor()), Qt::ForegroundRole);
}

void TDataComboBox::UpdateData(int SelectIndex)
{
    // The position must be read before clear(), which drops it.
    if (SelectIndex == -1)
        SelectIndex = currentIndex();
    FHash.clear();
    // From here on, pointers that callers got earlier for the All and None entries are invalid.
    FDataAll.reset();
    FDataNone.reset();
    // clear() and the first addItem both move the current index; with signals blocked, listeners
    // do not react to a half-built box.
    const QSignalBlocker blocker(this);
    clear();
    if (IsIDData()) {
        if (FOptions.Contains(TDataComboBoxOption::dcoAll)) {
            FDataAll = FNewItem();
            FDataAll->Clear();
            FDataAll->AsIDProp()->SetID(AllID);
            // count() is the row the entry is about to take, so the insert must come before
            // AddEntry.
            FHash.insert(AllID, count());
            AddEntry(TEntryKind::All, QVariant(), FDataAll.get());
        }
        if (FOptions.Contains(TDataComboBoxOption::dcoNone)) {
            FDataNone = FNewItem();
            FDataNone->Clear();
            FDataNone->AsIDProp()->SetID(NoneID);
            FDataNone->AsIDProp()->ColorFont = NoneFontColor;
            AddEntry(TEntryKind::None, QVariant(), FDataNone.get());
        }
    }
    // Rows and list positions can differ: with All and None shown, list item 0 is in row 2, and
    // each item left out moves the later ones up by one. Go through Entry to get from a row to its
    // object.
    for (int i = 0; FDataList && i < FDataList->Count(); ++i) {
        const TBasicProp *item = FDataList->PropByIndex(i);
        if (!IsIDData()) {
            AddEntry(TEntryKind::Item, i, item);
            continue;
        }
        const TDataID id = IDOf(item);
        // An item whose ID another entry already shows (All included) cannot be told
        // apart from it: it is left out rather than breaking the window.
        if (!id.isEmpty() && FHash.contains(id))
            continue;
        if (!id.isEmpty())
            FHash.insert(id, count());
        // An item with an empty ID is keyed by its list position instead; FindItem tells the two
        // apart by the type of the variant.
        AddEntry(TEntryKind::Item, id.isEmpty() ? QVariant(i) : QVariant(id), item);
    }
    if (count() == 0) {
        setMaxVisibleItems(0);
        return;
    }
    TComboHelper::Prepare(this, qMax(SelectIndex, 0), MaxDropDownItems);
}

void TDataComboBox::UpdateData(TBasicProp *SelectData)
{
    UpdateData(-1);
    // The signal blocker ended with the rebuild, so this selection can emit change signals.
    if (SelectData)
        setCurrentIndex(qMax(PositionOf(SelectData), 0));
}

TBasicProp *TDataComboBox::FindItem(const QVariant &Key) const
{
    if (!FDataList)
        return nullptr;
    if (Key.typeId() == QMetaType::Int) {
        const int index = Key.toInt();
        return index >= 0 && index < FDataList->Count() ? FDataList->PropByIndex(index) : nullptr;
    }
    const TDataID id = Key.toString();
    if (IIDPropList *ids = FDataList->AsIDList()) {
        TBasicIDProp *found = ids->PropByID(id);
        // The answer counts only if its own ID equals the one asked for; otherwise the scan below
        // decides.
        if (found && found->ID() == id)
            return found;
    }
    for (int i = 0; i < FDataList->Count(); ++i) {
        TBasicProp *item = FDataList->PropByIndex(i);
        if (IDOf(item) == id)
            return item;
    }
    return nullptr;
}

TBasicProp *TDataComboBox::Entry(int Index) const
{
    if (Index < 0 || Index >= count())
        return nullptr;
    switch (static_cast<TEntryKind>(itemData(Index, KindRole).toInt())) {
    case TEntryKind::All:
        return FDataAll.get();
    case TEntryKind::None:
        return FDataNone.get();
    case TEntryKind::Item:
        break;
    }
    return FindItem(itemData(Index, KeyRole));
}

QString TDataComboBox::EntryText(int Index) const
{
    const TBasicProp *entry = Entry(Index);
    const QString caption = entry ? entry->GetCaption() : itemText(Index);
    if (FOptions.Contains(TDataComboBoxOption::dcoLineNumbers))
        return QString::number(Index + 1) + QStringLiteral(": ") + caption;
    return caption;
}

int TDataComboBox::PositionOf(const TBasicProp *Value) const
{
    if (!Value)
        return -1;
    // Addresses are compared, so a different object with the same ID is not found.
    for (int i = 0; i < count(); ++i)
        if (Entry(i) == Value)
            return i;
    return -1;
}

bool TDataComboBox::TextDiffersFromSelection() const
{
    return isEditable() && currentIndex() >= 0 && currentText() != itemText(currentIndex());
}

TBasicProp *TDataComboBox::SelectedData() const
{
    return TextDiffersFromSelection() ? nullptr : Entry(currentIndex());
}

void TDataComboBox::SetSelectedData(TBasicProp *Value)
{
    const int position = PositionOf(Value);
    if (position >= 0)
        setCurrentIndex(position);
    else {
        // Going through -1 makes the index change even when row 0 is already current, so listeners
        // are told about the fallback.
        setCurrentIndex(-1);
        if (count() > 0)
            setCurrentIndex(0);
    }
    ClearTextSelection();
}

QString TDataComboBox::SelectedDataID() const
{
    if (!IsIDData())
        return QString();
    if (const TBasicProp *selected = SelectedData())
        return IDOf(selected);
    if (!isEditable())
        return QString();
    // The typed text differs from the current row but may equal the caption of another: with row 1
    // current and the caption of row 3 typed, the ID of row 3 is answered. The first match wins.
    for (int i = 0; i < count(); ++i)
        if (const TBasicProp *entry = Entry(i); entry && entry->GetCaption() == currentText())
            return IDOf(entry);
    return QString();
}

void TDataComboBox::SetSelectedDataID(const QString &ID)
{
    if (ID.isEmpty() && FDataNone) {
        SetSelectedData(FDataNone.get());
        return;
    }
    // The default item is asked for only when the ID leads to no object; a null value ends in the
    // first-row fallback of SetSelectedData.
    TBasicProp *value = FHash.contains(ID) ? Entry(FHash.value(ID)) : nullptr;
    if (!value && FAutoSelectDefault && FDefault)
        value = FDefault();
    SetSelectedData(value);
}

bool TDataComboBox::IsAllSelected() const
{
    // Without the check of FDataAll, a box with neither an All entry nor a selection would compare
    // null with null and answer true.
    return FDataAll && SelectedData() == FDataAll.get();
}

bool TDataComboBox::IsNoneSelected() const
{
    return FDataNone && SelectedData() == FDataNone.get();
}

bool TDataComboBox::IsDataSelected() const
{
    return HasSelection() && !IsAllSelected() && !IsNoneSelected();
}

void TDataComboBox::SelectFirst()
{
    if (count() > 0)
        setCurrentIndex(0);
}

void TDataComboBox::SetText(const QString &AText)
{
    setEditText(AText);
    ClearTextSelection();
}

void TDataComboBox::ClearTextSelection()
{
    // The zero timer runs after the current event is handled, so it also clears a highlight set
    // later in that event. With this as context, the call is dropped if the box is destroyed
    // first; a box that is not editable has no line edit.
    QTimer::singleShot(0, this, [this] {
        if (QLineEdit *edit = lineEdit())
            edit->deselect();
    });
}
