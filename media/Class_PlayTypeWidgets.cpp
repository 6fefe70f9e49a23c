#include "media/Class_PlayTypeWidgets.h"

#include "framework/VCL_FunctionsWidgets.h"

#include <QPixmap>

namespace {

TImageList BuildImages()
{
    TImageList Images(16, 16, true);
    for (int Ordinal = 0; Ordinal < PlayTypeCount; ++Ordinal)
        Images.Add(
            CreateColorBoxBitmap(16, 16, GetPlayTypeColor(static_cast<TPlayType>(Ordinal), true)));
    return Images;
}

} // namespace

const TImageList &TPlayTypeProps::CreateImages()
{
    // Pictures need the GUI application, so the list is made on first use
    // (by the main thread) rather than when the program is loaded; the static
    // makes it exactly once.
    static const TImageList Images = BuildImages();
    return Images;
}

QPixmap TPlayTypeProp::PlayTypeImage() const
{
    return PlayTypeImageList().Image(static_cast<int>(PlayType));
}
