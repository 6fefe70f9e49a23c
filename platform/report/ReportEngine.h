#pragma once
// Fills a layout from the report's data sets into pages.
//
// Each design page starts a new page with its title (on its first page only),
// then its page header; data bands follow in their order from top to bottom,
// a detail band walking its data set from First for each record of its
// master, a footer after the records of its data band; the summary closes the
// design page, and every page ends with its page footer at the bottom. A band
// that does not fit moves on to a new page; one that does not fit on an empty
// page is drawn cut. Memos that stretch make their band taller. When a memo
// shows TotalPages#, the pages are counted in a first pass.
#include <QStringList>

class TfrxReport;
class TfrxPreparedReport;
class TfrxScriptRunner;
struct TfrxLayout;

namespace TfrxEngine {

// False when OnProgress cancelled. Errors of the data sets' events reach the
// caller; failing expressions show their raw text and join Warnings. Script
// (optional) runs the layout's events as the pages are made; it changes
// Layout, which it is bound to.
bool Prepare(TfrxReport &Report, const TfrxLayout &Layout, TfrxPreparedReport &Result,
             QStringList &Warnings, TfrxScriptRunner *Script = nullptr);

} // namespace TfrxEngine
