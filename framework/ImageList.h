#pragma once
// A list of pictures of one size that controls draw by index: the cell images
// of the list views and their header arrows. A PNG list holds pictures meant
// to be drawn scaled to the place they fill; any other list draws at its size.
#include <QList>
#include <QPixmap>

class TImageList
{
public:
    TImageList(int Width, int Height, bool Png = false) : FWidth(Width), FHeight(Height), FPng(Png)
    {}

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool IsPng() const { return FPng; }
    int Count() const { return static_cast<int>(FImages.size()); }

    // Adds the picture scaled to the list's size; returns its index.
    int Add(const QPixmap &Image);
    // The picture at Index; a null picture outside the list.
    QPixmap Image(int Index) const;
    void Clear() { FImages.clear(); }

private:
    int FWidth;
    int FHeight;
    bool FPng;
    QList<QPixmap> FImages;
};
