/*
 * Turns a data type into its enumerator's name through a table indexed by the ordinal.
 */
#include "media/Class_DataType.h"

#include <array>

namespace {
// The order must match TDataType. A missing entry would still compile and leave a null pointer at
// the end.
constexpr std::array<const char *, DataTypeCount> Names = {"dtUser",
                                                           "dtFade",
                                                           "dtReports",
                                                           "dtDefaultReports",
                                                           "dtPlaylist",
                                                           "dtPlaylistSettings",
                                                           "dtTallyvoxSettings",
                                                           "dtMyFirm"};
} // namespace

QString DataTypeName(TDataType DataType)
{
    // A negative value becomes a huge unsigned index and fails the same range check, so -1 gives
    // "-1" and 8 gives "8".
    const auto Index = static_cast<size_t>(DataType);
    if (Index >= Names.size())
        return QString::number(static_cast<int>(DataType));
    return QLatin1String(Names[Index]);
}
