#pragma once
// Cross-tab objects (TfrxDBCrossView): the records of a data set summed up in
// a table whose lines are the values of the row fields and whose columns are
// the values of the column fields, each cell the SUM, COUNT, MIN, MAX or AVG
// of a cell field, with row and column totals and the grand total. The table
// flows below its band as memos: past the page's bottom its lines go on to the
// next page under the repeated column headers, past the right edge its
// columns make further parts below, each with the row headers again.
#include "platform/report/ReportObject.h"

namespace TfrxCrossTab {

// Distinct row and column values kept; what lies beyond is left out with a warning.
inline constexpr int MaxRows = 5000;
inline constexpr int MaxColumns = 500;
// Records walked for one print of a cross-tab.
inline constexpr int MaxRecords = 1000000;

std::unique_ptr<TfrxObjectCode> Compile(const TfrxView &View, IfrxObjectContext &Context);

} // namespace TfrxCrossTab
