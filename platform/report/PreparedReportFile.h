#pragma once
// The preview's saved prepared reports (".fp3"): an XML file of the pages
// with their styles and pictures, so a report prepared once is shown,
// printed and exported again without its data.
//
// <TallyvoxPreparedReport Version="2">
//   <Style .../>                       (one per style, in order)
//   <Image>PNG in Base64</Image>       (one per picture, in order)
//   <Page PaperWidth= PaperHeight= Landscape=>       (millimetres)
//     <Memo|Picture|Line|Shape|CheckBox Style= Image= Row= Left= Top= Width= Height= Text=/>
//   </Page>
//   <Outline Text= Level= Page= Top=/>  (the outline's entries, in order)
// </TallyvoxPreparedReport>
//
// Each element's attributes are the fields of its structure, one table of
// them per element in PreparedReportFile.cpp; the README lists them.
// Colours are "#AARRGGBB" (empty: none), switches "1" or "0", positions
// pixels at 96 dpi. Version 1 had no outline and kept of a style only its
// font, colours, gaps, frame sides, width and colour and picture placing:
// such files load with the defaults for the rest. A reader refuses a newer
// version and anything damaged.
#include "platform/report/PreparedReport.h"

#include <QString>

namespace TfrxPreparedReportFile {

constexpr int Version = 2;
// Larger files are refused unread.
constexpr qint64 MaxFileSize = qint64(1) << 30;

// Writes beside the file and renames it in; raises EFileError.
void Save(const TfrxPreparedReport &Report, const QString &FileName);
// Raises EReportError for a file that is no prepared report, is damaged or
// is newer; EFileError when it cannot be read. Report is left as it was then.
void Load(TfrxPreparedReport &Report, const QString &FileName);

} // namespace TfrxPreparedReportFile
