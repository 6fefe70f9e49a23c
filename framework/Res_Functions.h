#pragma once
// Icons of files and of the desktop for the program's buttons and windows. The
// desktop icons keep the numbers the program's kinds were given (3 a folder,
// 1 a file, 116 audio, 115 video, 117 an image, 24 a program, 73 a text, 54 a
// playlist) and are taken from the icon theme, else from the style.
#include <QIcon>
#include <QPixmap>
#include <QString>

// The icon of a file (the program's own file gives the application's icon); IconIndex
// picks among several sizes of nothing here and is kept for the callers. Null when none.
QIcon ExtractIconHandle(const QString &FileName, int IconIndex, int Width, int Height);
// The icon drawn at its own size into Bitmap, transparent around it.
bool IconToBitmap(QPixmap &Bitmap, const QIcon &IconHandle, int Width, int Height);
bool LoadIconToBitmap(QPixmap &Bitmap, const QString &FileName, int IconIndex, int Width,
                      int Height);
bool LoadIconFromFile(QIcon &Icon, const QString &FileName, int IconIndex, int Width, int Height);
// Picture takes the icon, also a null one when nothing was found.
bool LoadIconToPicture(QPixmap &Picture, const QString &FileName, int IconIndex, int Width,
                       int Height);
// A desktop icon by its number; false for an unknown number.
QIcon ShellIcon(int IconIndex);
bool LoadShellIcon(QPixmap &Bitmap, int IconIndex, int Width, int Height);
