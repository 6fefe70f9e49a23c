#pragma once
// The kinds of data list the program keeps, in the order they are loaded at
// start. The users come first: rights are checked against them.
#include <QString>

enum class TDataType
{
    dtUser,
    dtFade,
    dtReports,
    dtDefaultReports,
    dtPlaylist,
    dtPlaylistSettings,
    dtTallyvoxSettings,
    dtMyFirm
};

inline constexpr int DataTypeCount = 8;

// The enumerator's name ("dtUser"), as messages and the debug log show it;
// the ordinal as a number for a value outside the enumeration.
QString DataTypeName(TDataType DataType);
