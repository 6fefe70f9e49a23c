/*
 * Finds the unit that draws a layout element by its type and walks data sets on behalf of such
 * units. Compile looks the type up in a fixed table and returns what that unit's function builds.
 * Walk visits the records and then returns the data set to where it stood. An object that
 * overrides neither Draw nor Flow yields nothing.
 */
#include "platform/report/ReportObject.h"

#include "platform/report/ReportChart.h"
#include "platform/report/ReportCrossTab.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportRichText.h"
#include "platform/report/UserDataSet.h"

#include <algorithm>
#include <iterator>

std::vector<TfrxDrawItem> TfrxObjectCode::Draw(IfrxObjectContext &, const QSizeF &)
{
    return {};
}

std::vector<std::vector<TfrxObjectStrip>> TfrxObjectCode::Flow(IfrxObjectContext &, double)
{
    return {};
}

namespace TfrxObjects {

namespace {

using TCompile = std::unique_ptr<TfrxObjectCode> (*)(const TfrxView &, IfrxObjectContext &);

const struct
{
    TfrxViewType Type;
    TCompile Compile;
} kKinds[] = {
    {TfrxViewType::vtChart, &TfrxChart::Compile},
    {TfrxViewType::vtCrossTab, &TfrxCrossTab::Compile},
    {TfrxViewType::vtRichText, &TfrxRichText::Compile},
};

} // namespace

std::unique_ptr<TfrxObjectCode> Compile(const TfrxView &View, IfrxObjectContext &Context)
{
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [&](const auto &entry) { return entry.Type == View.Type; });
    // An element without Source gets nullptr too, even when its kind is in the table.
    if (kind == std::end(kKinds) || !View.Source)
        return nullptr;
    return kind->Compile(View, Context);
}

void Walk(TfrxUserDataSet &DataSet, IfrxObjectContext &Context, const std::function<bool()> &Record)
{
    const int position = DataSet.RecNo();
    DataSet.First();
    while (!DataSet.Eof()) {
        Context.Step();
        if (!Record())
            break;
        DataSet.Next();
    }
    DataSet.First();
    // position is taken as the number of Next calls from the first record: 3 means First and three
    // times Next.
    for (int record = 0; record < position && !DataSet.Eof(); ++record) {
        Context.Step();
        DataSet.Next();
    }
}

} // namespace TfrxObjects
