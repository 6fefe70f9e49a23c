/*
 * Looks up the names of the media tables in one constant array indexed by the enumerator's
 * ordinal. The SQL name and the enumerator name come straight from an entry, while the caption is
 * a language text whose key is built from the SQL name. Values outside the array raise, except in
 * the enumerator name, which the error message itself relies on.
 */
#include "database/Class_Basoran_Table.h"

#include "core/Exception.h"
#include "core/Hooks.h"

namespace {

struct TTableEntry
{
    const char *EnumName;
    const char *SqlName;
};

// Entries stand in the order of TBasoranTableType, since the ordinal is the index; an enumerator
// added in the middle needs its entry at the same place.
constexpr TTableEntry Tables[] = {{"tblNone", ""},
                                  {"tblFile", "File"},
                                  {"tblArtist", "Artist"},
                                  {"tblAlbum", "Album"},
                                  {"tblMood", "Mood"},
                                  {"tblTemp", "Temp"},
                                  {"tblRate", "Rate"},
                                  {"tblStyle", "Style"},
                                  {"tblType", "Type"},
                                  {"tblCountry", "Country"},
                                  {"tblSex", "Sex"},
                                  {"tblFade", "Fade"},
                                  {"tblComposer", "Composer"},
                                  {"tblTextAuthor", "TextAuthor"},
                                  {"tblInfo", "Info"},
                                  {"tblPartition", "Partition"},
                                  {"tblUser", "User"},
                                  {"tblProducer", "Producer"}};

constexpr int TableCount = int(std::size(Tables));

bool IsKnown(TBasoranTableType ATable)
{
    // The enumeration is unsigned, so the upper bound is enough: tblProducer is 17 and passes, 18
    // does not.
    return int(ATable) < TableCount;
}

[[noreturn]] void RaiseUnknown(TBasoranTableType ATable)
{
    throw Exception(QStringLiteral("Unknown Table type ") + BasoranTableEnumName(ATable));
}

} // namespace

QString BasoranTableEnumName(TBasoranTableType ATable)
{
    if (!IsKnown(ATable))
        return QString::number(int(ATable));
    return QString::fromLatin1(Tables[int(ATable)].EnumName);
}

QString BasoranTableName(TBasoranTableType ATable)
{
    if (!IsKnown(ATable))
        RaiseUnknown(ATable);
    return QString::fromLatin1(Tables[int(ATable)].SqlName);
}

QString BasoranTableCaption(TBasoranTableType ATable)
{
    if (!IsKnown(ATable) || ATable == TBasoranTableType::tblNone)
        RaiseUnknown(ATable);
    return Hooks::GetVar(QStringLiteral("Data_") + BasoranTableName(ATable));
}
