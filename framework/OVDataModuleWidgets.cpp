// The glyph loaders of the button-edit kinds.
#include "framework/OVDataModule.h"
#include "framework/Res_Functions.h"

#include <QAbstractButton>

namespace TOVButtonEditIconHelper {

// Both loaders accept a null Button and then do nothing to it.
void LoadGlyph(TOVButtonEditIcon self, QAbstractButton *Button, bool FromShell)
{
    if (FromShell)
        LoadShellGlyph(self, Button);
    else
        LoadPngGlyph(self, Button);
}

void LoadPngGlyph(TOVButtonEditIcon self, QAbstractButton *Button)
{
    // An unknown name arrives here as a null pixmap, so the button keeps its present icon.
    const QPixmap png = TOVDataModule::GetPng_16(ImageName(self));
    if (Button && !png.isNull())
        Button->setIcon(QIcon(png));
}

void LoadShellGlyph(TOVButtonEditIcon self, QAbstractButton *Button)
{
    QPixmap bitmap;
    // Button is tested first, so without one no icon is loaded.
    if (Button && LoadShellIcon(bitmap, ShellIconIndex(self), 16, 16))
        Button->setIcon(QIcon(bitmap));
}

} // namespace TOVButtonEditIconHelper
