#pragma once
// The tables of the suite's media database. Every table but `Setting` and
// `Ini` has a key column named after the table followed by "_Id" and a name
// column followed by "_Name"; the row classes build their column names so.
#include <QString>
#include <QtGlobal>

enum class TBasoranTableType : quint8
{
    tblNone,
    tblFile,
    tblArtist,
    tblAlbum,
    tblMood,
    tblTemp,
    tblRate,
    tblStyle,
    tblType,
    tblCountry,
    tblSex,
    tblFade,
    tblComposer,
    tblTextAuthor,
    tblInfo,
    tblPartition,
    tblUser,
    tblProducer
};

// The SQL name; empty for tblNone. Raises "Unknown Table type " with the
// enumerator's name for a value outside the enumeration.
QString BasoranTableName(TBasoranTableType ATable);
// The language text of "Data_" and the table's name; tblNone has none and
// raises like a value outside the enumeration.
QString BasoranTableCaption(TBasoranTableType ATable);
// "tblFile" and so on; the ordinal for a value outside the enumeration.
QString BasoranTableEnumName(TBasoranTableType ATable);
