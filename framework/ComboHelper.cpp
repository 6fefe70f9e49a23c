/*
 * Stores and restores the selection of combo boxes and draws their rows. ItemID writes index and
 * text, while SetItemID goes by the text alone, so a stored choice survives a new order of the
 * items. EnableModernDraw installs the delegate whose paint method draws each row.
 */
#include "framework/ComboHelper.h"

#include "core/Color_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QComboBox>
#include <QPainter>

#include <algorithm>

namespace TComboHelper {

void Prepare(QComboBox *Combo, int AItemIndex, int MaxDropDownItems)
{
    const int count = Combo->count();
    if (count == 0)
        return;
    // Only the upper end is limited: with 5 items, 9 becomes 4, while -1 passes through and clears
    // the selection.
    Combo->setCurrentIndex(std::min(AItemIndex, count - 1));
    Combo->setMaxVisibleItems(std::min(MaxDropDownItems, count));
}

QString ItemID(const QComboBox *Combo)
{
    const int index = Combo->currentIndex();
    const QString text = index >= 0 ? Combo->itemText(index) : QString();
    // Gives "2,Blue" for a chosen row, and the bare "-1" when nothing is selected.
    return text.isEmpty() ? QString::number(index) : QString::number(index) + u',' + text;
}

void SetItemID(QComboBox *Combo, const QString &Value)
{
    const qsizetype comma = Value.indexOf(u',');
    // Cut at the first comma only, so "3,Red, dark" keeps the whole text "Red, dark".
    const QString text = comma < 0 ? QString() : Value.mid(comma + 1);
    const int count = Combo->count();
    int c = Combo->currentIndex();
    if (c < 0 && count > 0)
        c = 0;
    int found = -1;
    if (!text.isEmpty()) {
        // The current row is tried first, so that among rows of equal text the selection does not
        // jump to an earlier one.
        if (c >= 0 && c < count && Combo->itemText(c).compare(text, Qt::CaseInsensitive) == 0)
            found = c;
        for (int i = 0; i < count && found < 0; ++i)
            if (Combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
                found = i;
    }
    if (found >= 0) {
        const bool changes = Combo->currentIndex() != found;
        Combo->setCurrentIndex(found);
        // setCurrentIndex signals only a real change, so an unchanged row is announced by hand.
        if (!changes)
            emit Combo->currentIndexChanged(found); // the change event runs on every match
        return;
    }
    // Without a match the row falls back to the current or first one, and listeners are not told.
    const QSignalBlocker quiet(Combo);
    Combo->setCurrentIndex(c);
}

void EnableModernDraw(QComboBox *Combo)
{
    // The combo is the delegate's parent and deletes it.
    Combo->setItemDelegate(new TModernComboDelegate(Combo));
    Combo->setMaxVisibleItems(20);
}

} // namespace TComboHelper

TModernComboDelegate::TModernComboDelegate(QObject *Parent, const QList<QPixmap> &Images,
                                           int StartImageIndex)
    : QStyledItemDelegate(Parent), FImages(Images), FStartImageIndex(StartImageIndex)
{}

void TModernComboDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                                 const QModelIndex &Index) const
{
    const QWidget *widget = Option.widget;
    const QRect rect = Option.rect;
    const bool hot =
        Option.state & (QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    Painter->save();
    Painter->fillRect(rect, hot ? ColorToQColor(ColorUtil().Lighter(ColorToRGB(clHighlight), 70))
                                : Option.palette.color(QPalette::Base));
    const int m = ScaleByDPI(widget, 4);
    int s = 0;
    // With a row height of 24, a scaled margin of 4 and images 16 wide, s is min(20, 16) = 16 and
    // the text starts 20 from the left. Without images s stays 0.
    if (!FImages.isEmpty())
        s = std::min(rect.height() - m, ScaleByDPI(widget, FImages.front().width()));
    Painter->setPen(ColorToQColor(clWindowText));
    Painter->setFont(Option.font);
    const int textHeight = Option.fontMetrics.height();
    const QRect textRect(rect.left() + m + s, rect.top() + (rect.height() - textHeight) / 2,
                         rect.width() - m - s, textHeight);
    Painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      Index.data(Qt::DisplayRole).toString());
    const int row = Index.row();
    // The row number is the image index itself; FStartImageIndex only leaves out the rows before
    // it. Rows without an image keep the same text indent.
    if (s > 0 && row >= FStartImageIndex && row < FImages.size())
        Painter->drawPixmap(QRect(rect.left() + m / 2, rect.top() + (rect.height() - s) / 2, s, s),
                            FImages[row]);
    Painter->restore();
}
