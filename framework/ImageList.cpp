/*
 * Stores pictures stretched to one common size, without keeping their proportions, and hands them
 * out by the index that Add returned.
 */
#include "framework/ImageList.h"

int TImageList::Add(const QPixmap &Image)
{
    if (Image.width() == FWidth && Image.height() == FHeight)
        FImages.append(Image);
    else
        FImages.append(
            Image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return Count() - 1;
}

QPixmap TImageList::Image(int Index) const
{
    if (Index < 0 || Index >= Count())
        return QPixmap();
    return FImages[Index];
}
