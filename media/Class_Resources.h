#pragma once
// The pictures that the cells of the media list views share, one image list
// per kind, each picture at the index the cells ask for. Made on first use
// (a picture needs the application object) and kept to the end of the process.
#include "framework/ImageList.h"

class TCommonResources
{
public:
    static const TCommonResources &Instance();

    // Play, pause.
    TImageList Images_Media_PlayStatus{16, 16, true};
    // Erase, then picture n for the mark of ordinal n.
    TImageList Images_Media_Mark{16, 16, true};
    // Trash, folder, reserve, auto-jingle, text, music, document, shield.
    TImageList Images_List_Type{16, 16, true};
    // Picture n for the tag state n + 1: a tag, a tag with a fade, a tag with an
    // intro, a tag with a fade and an intro.
    TImageList Images_Media_Tag{16, 16, true};
    // Level curve with trim marks, level curve, trim marks without a curve.
    TImageList Images_Media_Wave{16, 16, true};
    TImageList Images_Error{16, 16, true};
    TImageList Images_Hour_Mark{16, 16, true};

    // Indexes into the lists above.
    enum
    {
        imgPlay = 0,
        imgPause = 1
    };
    enum
    {
        imgListTrash,
        imgListFolder,
        imgListReserve,
        imgListAutoJingle,
        imgListText,
        imgListMusic,
        imgListDocument,
        imgListShield
    };
    enum
    {
        imgWaveAndTrim,
        imgWave,
        imgTrim
    };

private:
    TCommonResources();
};
