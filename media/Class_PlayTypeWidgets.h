#pragma once
// The widget half of the play types: the process-wide image list of the
// play-type colour boxes that list views draw.
#include "framework/ImageList.h"
#include "media/Class_PlayType.h"

// The list built by TPlayTypeProps::CreateImages: eight 16x16 rounded boxes,
// image n in the light colour of ordinal n.
inline const TImageList &PlayTypeImageList()
{
    return TPlayTypeProps::CreateImages();
}
