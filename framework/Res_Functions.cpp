/*
 * Finds icons for files and for fixed icon numbers and draws them into pixmaps. Files go through
 * ExtractIconHandle and numbers through ShellIcon; both answer a failure with a null icon, which
 * the bool loaders turn into false. IconToBitmap draws for LoadIconToBitmap and LoadShellIcon,
 * while LoadIconToPicture asks the icon for its pixmap directly.
 */
#include "framework/Res_Functions.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>

#include <array>

namespace {

struct TShellIcon
{
    int Index;
    const char *ThemeName;
    QAbstractFileIconProvider::IconType Fallback;
};

const std::array<TShellIcon, 8> ShellIcons = {{
    {1, "text-x-generic", QAbstractFileIconProvider::File},
    {3, "folder", QAbstractFileIconProvider::Folder},
    {24, "application-x-executable", QAbstractFileIconProvider::File},
    {54, "audio-x-mpegurl", QAbstractFileIconProvider::File},
    {73, "text-x-generic", QAbstractFileIconProvider::File},
    {115, "video-x-generic", QAbstractFileIconProvider::File},
    {116, "audio-x-generic", QAbstractFileIconProvider::File},
    {117, "image-x-generic", QAbstractFileIconProvider::File},
}};

// Comparing QFileInfo objects instead of strings lets another spelling of the same path, such as a
// relative one, match.
bool IsProgramFile(const QString &fileName)
{
    const QString program = QCoreApplication::applicationFilePath();
    return !program.isEmpty() && QFileInfo(fileName) == QFileInfo(program);
}

} // namespace

QIcon ExtractIconHandle(const QString &FileName, int IconIndex, int Width, int Height)
{
    Q_UNUSED(IconIndex);
    Q_UNUSED(Width);
    Q_UNUSED(Height);
    if (IsProgramFile(FileName))
        return QApplication::windowIcon();
    const QFileInfo info(FileName);
    if (!info.exists())
        return QIcon();
    return QFileIconProvider().icon(info);
}

// Bitmap is assigned only at the end, so a null icon leaves the caller's old picture in place.
bool IconToBitmap(QPixmap &Bitmap, const QIcon &IconHandle, int Width, int Height)
{
    if (IconHandle.isNull())
        return false;
    QPixmap result(Width, Height);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    IconHandle.paint(&painter, QRect(0, 0, Width, Height));
    painter.end();
    Bitmap = result;
    return true;
}

bool LoadIconToBitmap(QPixmap &Bitmap, const QString &FileName, int IconIndex, int Width,
                      int Height)
{
    return IconToBitmap(Bitmap, ExtractIconHandle(FileName, IconIndex, Width, Height), Width,
                        Height);
}

// Icon is untouched on failure; LoadIconToPicture relies on this to find its fresh icon still
// null.
bool LoadIconFromFile(QIcon &Icon, const QString &FileName, int IconIndex, int Width, int Height)
{
    const QIcon found = ExtractIconHandle(FileName, IconIndex, Width, Height);
    if (found.isNull())
        return false;
    Icon = found;
    return true;
}

bool LoadIconToPicture(QPixmap &Picture, const QString &FileName, int IconIndex, int Width,
                       int Height)
{
    QIcon icon;
    const bool found = LoadIconFromFile(icon, FileName, IconIndex, Width, Height);
    Picture = icon.isNull() ? QPixmap() : icon.pixmap(Width, Height);
    return found;
}

// For 3 the theme's "folder" is tried first, then the Folder icon of the fallback provider; 54
// without a theme icon becomes the plain File icon. A number outside the table, such as 2, gives a
// null icon.
QIcon ShellIcon(int IconIndex)
{
    for (const TShellIcon &shell : ShellIcons) {
        if (shell.Index != IconIndex)
            continue;
        const QIcon themed = QIcon::fromTheme(QLatin1String(shell.ThemeName));
        return themed.isNull() ? QFileIconProvider().icon(shell.Fallback) : themed;
    }
    return QIcon();
}

bool LoadShellIcon(QPixmap &Bitmap, int IconIndex, int Width, int Height)
{
    return IconToBitmap(Bitmap, ShellIcon(IconIndex), Width, Height);
}
