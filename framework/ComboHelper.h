#pragma once
// Additions to the combo box: preparing its selection and drop-down size,
// selecting an item by an "index,text" identifier, and a plain modern drawing
// of its items.
#include <QList>
#include <QPixmap>
#include <QStyledItemDelegate>

class QComboBox;

namespace TComboHelper {
// Nothing for an empty combo box; else the item min(AItemIndex, last) and a drop-down of
// at most MaxDropDownItems.
void Prepare(QComboBox *Combo, int AItemIndex, int MaxDropDownItems);
// The item index in decimal, "," and the item's text; only the index without text.
QString ItemID(const QComboBox *Combo);
// Selects the item whose text equals the text after the first "," (ignoring case), keeping
// the present item when it matches; without a match the present item (or the first) stays.
void SetItemID(QComboBox *Combo, const QString &Value);
// Items drawn by TModernComboDelegate, at most 20 in the drop-down.
void EnableModernDraw(QComboBox *Combo);
} // namespace TComboHelper

// Draws an item with a margin, an optional picture (Images[Index] for items from
// StartImageIndex on) and a light highlight.
class TModernComboDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TModernComboDelegate(QObject *Parent = nullptr, const QList<QPixmap> &Images = {},
                                  int StartImageIndex = 0);

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override;

private:
    QList<QPixmap> FImages;
    int FStartImageIndex;
};
