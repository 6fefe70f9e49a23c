#pragma once
// A panel that lays its controls out in a grid of rows and columns, each sized
// absolutely (pixels), by percentage of the free space, or automatically. Its
// absolute sizes are designed at 96 DPI and rescaled by FixGridPanelDPI; the
// panel's "Tag" remembers the DPI they were last scaled for (0 means 96).
#include <QList>
#include <QWidget>

class QGridLayout;

enum class TSizeStyle
{
    ssAbsolute,
    ssPercent,
    ssAuto
};

struct TCellItem
{
    TSizeStyle SizeStyle = TSizeStyle::ssPercent;
    double Value = 50;
    bool operator==(const TCellItem &) const = default;
};

class TGridPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TGridPanel(QWidget *Parent = nullptr);

    const QList<TCellItem> &ColumnCollection() const { return FColumns; }
    const QList<TCellItem> &RowCollection() const { return FRows; }
    void SetColumnCollection(const QList<TCellItem> &Columns);
    void SetRowCollection(const QList<TCellItem> &Rows);

    // Places Control in the cell (Column, Row).
    void AddControl(QWidget *Control, int Column, int Row);
    QGridLayout *Grid() const { return FGrid; }

    // Rescales the absolute sizes from the DPI in the tag to PixelsPerInch.
    void ScaleToPixelsPerInch(int PixelsPerInch);
    // Lays the controls out again from the collections.
    void Realign();

private:
    QGridLayout *FGrid;
    QList<TCellItem> FColumns;
    QList<TCellItem> FRows;
};
