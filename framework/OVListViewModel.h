#pragma once
// The parts behind a list view: a model that holds nothing but the row count
// and the header of the list columns, and the delegate that paints a cell by
// asking the list view's owner for it. Used by the list view only.
#include "core/Type_Functions.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QStyledItemDelegate>

class TOVListView;

class TOVListModel : public QAbstractTableModel
{
public:
    explicit TOVListModel(TOVListView *View);

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    // Cells have no data of their own: the delegate asks the owner while painting.
    QVariant data(const QModelIndex &Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

    // Rows appended or cut from the end: the view keeps its selection.
    void GrowTo(int Count);
    void ShrinkTo(int Count);
    // Rows cleared and refilled: selection and focus go.
    void ResetTo(int Count);
    // The list columns changed: the model's columns follow (at least one, so that rows
    // can be selected in a list without columns).
    void ColumnsChanged(int Count);

private:
    TOVListView *FView;
    int FRowCount = 0;
    int FColumnCount = 1;
};

class TOVListViewDelegate : public QStyledItemDelegate
{
public:
    explicit TOVListViewDelegate(TOVListView *View);

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override;
    // The row height, measured without asking the owner for any cell.
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;

private:
    TOVListView *FView;
};

// The styles of a font, and a font given exactly those styles.
TFontStyles StyleOfFont(const QFont &Font);
void SetFontStyles(QFont &Font, TFontStyles Styles);
