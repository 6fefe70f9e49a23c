/*
 * Fills a list view with the report settings, one row for each. Update creates the columns from a
 * table and uses the table index as the column tag; OnCellData later picks the cell text by that
 * tag. The two must therefore agree on what each tag means.
 */
#include "reports/Class_TallyvoxSettingsWidgets.h"

#include "core/FormatSettings.h"
#include "core/Hooks.h"
#include "core/Type_Functions.h"
#include "framework/OVListView.h"

#include <array>
#include <cmath>

namespace {

struct TColumnInfo
{
    const char *CaptionKey;
    int Width;
    TAlignment Alignment;
    bool Visible;
};

// By tag. The start and stop columns are wide enough for a date with its
// time in the list's font.
constexpr std::array<TColumnInfo, 6> Columns{{
    {"Column_Number", 30, TAlignment::taRightJustify, true},
    {"Column_Title", 200, TAlignment::taLeftJustify, true},
    {"Column_Type", 100, TAlignment::taLeftJustify, true},
    {"Column_File_StartTime", 140, TAlignment::taLeftJustify, true},
    {"Column_File_StopTime", 140, TAlignment::taLeftJustify, true},
    {"Column_Folder", 200, TAlignment::taLeftJustify, false},
}};

// The day, and the time of day when it is used.
QString DayText(TDateTime Date, TDateTime Time, bool UseTime)
{
    QString Text = TDateTimeTypeHelper::ToDateString(Date);
    // Only the fraction of Time is formatted, so a day part in the field does not matter. A stop
    // without a time shows just its day, although StopDateTime counts it to the last millisecond.
    if (UseTime)
        Text += u' ' + FormatDateTime(QStringLiteral("hh:nn:ss"), Time - std::trunc(Time),
                                      StorageFormatSettings());
    return Text;
}

} // namespace

void TTallyvoxSettingsColumns::Update(TOVListView &ListView)
{
    // The old columns go first, so a repeated call does not add a second set.
    ListView.ClearOVColumns();
    for (std::size_t Tag = 0; Tag < Columns.size(); ++Tag) {
        const TColumnInfo &Column = Columns[Tag];
        ListView.CreateColumn(static_cast<int>(Tag), Column.Width, Column.Alignment, Column.Visible,
                              Hooks::GetVar(QLatin1String(Column.CaptionKey)));
    }
    ListView.UpdateColumns();
}

void TTallyvoxSettingsColumns::OnCellData(const TTallyvoxSettingsList &DataList, int ARow, int ACol,
                                          int ATag, TOVCellParams &Params)
{
    Q_UNUSED(ACol);
    const TTallyvoxSettings *Settings = DataList.ByIndex(ARow);
    if (!Settings)
        return;
    // The cases follow the order of Columns: moving an entry there without moving its case puts
    // texts under the wrong heading.
    switch (ATag) {
    case 0:
        // Rows count from 0, so row 0 shows 1.
        Params.Text = QString::number(ARow + 1);
        break;
    case 1:
        Params.Text = Settings->Title;
        break;
    case 2:
        Params.Text = ReportTypeCaption(Settings->ReportType);
        break;
    case 3:
        Params.Text = DayText(Settings->StartDate, Settings->StartTime, Settings->UseStartTime);
        break;
    case 4:
        Params.Text = DayText(Settings->StopDate, Settings->StopTime, Settings->UseStopTime);
        break;
    case 5:
        Params.Text = Settings->SourceFolder;
        break;
    default:
        break;
    }
}
