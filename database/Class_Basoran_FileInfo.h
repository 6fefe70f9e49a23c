#pragma once
// What reading a file row from its audio file takes in: technical data, tags,
// the fade of the tags, the level curve and trim marks; whether values that
// are already there are replaced; and, when files are added to the media
// database, how duplicates and subfolders are treated.
#include "core/Sets.h"

#include <QtGlobal>

enum class TBasoranFileInfoType : quint8
{
    bfiInfo,
    bfiTagRead,
    bfiTag,
    bfiTagFade,
    bfiWaveForm,
    bfiTrimFade,
    bfiReload,
    bfiDuplicates,
    bfiRecurse,
    bfiSubPartitions
};

using TBasoranFileInfoTypes = TSet<TBasoranFileInfoType, 16>;
