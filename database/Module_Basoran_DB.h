#pragma once
// The scripts of the suite's media database: the one that creates a new
// database (layout 3.1) and the two that brought older databases to layouts
// 3.0 and 3.1. The upgrade scripts are kept as the suite's record of those
// layouts; this program never runs them.
#include <QStringList>

class TModuleBasoranDB
{
public:
    TModuleBasoranDB();

    // The lines of each script. The creation script turns the foreign-key
    // checks off while it runs and sets the connection to utf8 (3-byte).
    QStringList Create_DB;
    QStringList Patch_3_0;
    QStringList Patch_3_1;
};

// The one module of the process, made at first use and kept until the end.
TModuleBasoranDB &ModuleBasoranDB();
