#pragma once
// The widget half of the report settings: the columns of the list view that
// shows them and the text of each cell.
#include "reports/Class_TallyvoxSettings.h"

class TOVListView;
class TOVCellParams;

class TTallyvoxSettingsColumns
{
public:
    // Rebuilds the list view's column set (number, title, type, start, stop,
    // and the folder, hidden at first) and shows it.
    static void Update(TOVListView &ListView);
    // The text of the cell of row ARow and column tag ATag; a row outside the
    // list leaves the cell as it is.
    static void OnCellData(const TTallyvoxSettingsList &DataList, int ARow, int ACol, int ATag,
                           TOVCellParams &Params);
};
