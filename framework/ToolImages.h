#pragma once
// The tool and menu pictures drawn for this program (where the style offers
// none, or only a pale one) and the program's own icon, kept as Qt resources.
#include <QIcon>
#include <QString>

// The picture Name ("language", "add", "copy", "print", "export",
// "quick_export") at 16 and 32 pixels, so that it stays sharp at any
// screen scale; a null icon for another name.
QIcon ToolIcon(const QString &Name);
// The program's icon, for its windows' title bars and its about box.
QIcon ProgramIcon();
// The resource path of the program's icon as one PNG file.
QString ProgramIconFile();
