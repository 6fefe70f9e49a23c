/*
 * Keeps the column and row definitions in two lists and carries them over into a QGridLayout. The
 * setters and ScaleToPixelsPerInch change the lists and then call Realign, which gives the layout
 * a stretch factor and a minimum size for each item.
 */
#include "framework/GridPanel.h"

#include "framework/VCL_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QGridLayout>

namespace {

// Percentages become stretch factors in tenths of a percent.
int StretchOf(const TCellItem &item)
{
    // The layout takes whole numbers, so 33.3 percent becomes 333. Other styles get 0 and leave
    // the free space to the percentage cells.
    return item.SizeStyle == TSizeStyle::ssPercent ? qRound(item.Value * 10) : 0;
}

int MinimumOf(const TCellItem &item)
{
    return item.SizeStyle == TSizeStyle::ssAbsolute ? static_cast<int>(item.Value) : 0;
}

// Fractions are cut off: 25 pixels taken from 96 to 120 DPI give 31.25, stored as 31.
void ScaleAbsolute(QList<TCellItem> &items, double factor)
{
    for (TCellItem &item : items)
        if (item.SizeStyle == TSizeStyle::ssAbsolute)
            item.Value = static_cast<int>(factor * item.Value);
}

} // namespace

TGridPanel::TGridPanel(QWidget *Parent) : QWidget(Parent), FGrid(new QGridLayout(this))
{
    FGrid->setContentsMargins(0, 0, 0, 0);
    FGrid->setSpacing(0);
}

void TGridPanel::SetColumnCollection(const QList<TCellItem> &Columns)
{
    FColumns = Columns;
    Realign();
}

void TGridPanel::SetRowCollection(const QList<TCellItem> &Rows)
{
    FRows = Rows;
    Realign();
}

void TGridPanel::AddControl(QWidget *Control, int Column, int Row)
{
    FGrid->addWidget(Control, Row, Column);
}

void TGridPanel::ScaleToPixelsPerInch(int PixelsPerInch)
{
    if (ControlTag(this) == 0)
        SetControlTag(this, DefaultPixelsPerInch);
    const int from = ControlTag(this);
    // The tag holds the DPI of the last scaling, so a repeated call with the same value does not
    // enlarge the sizes twice.
    if (PixelsPerInch == from)
        return;
    const double factor = static_cast<double>(PixelsPerInch) / from;
    ScaleAbsolute(FColumns, factor);
    ScaleAbsolute(FRows, factor);
    SetControlTag(this, PixelsPerInch);
    Realign();
}

void TGridPanel::Realign()
{
    for (int i = 0; i < FColumns.size(); ++i) {
        FGrid->setColumnStretch(i, StretchOf(FColumns[i]));
        FGrid->setColumnMinimumWidth(i, MinimumOf(FColumns[i]));
    }
    for (int i = 0; i < FRows.size(); ++i) {
        FGrid->setRowStretch(i, StretchOf(FRows[i]));
        FGrid->setRowMinimumHeight(i, MinimumOf(FRows[i]));
    }
    FGrid->invalidate();
    FGrid->activate();
}
