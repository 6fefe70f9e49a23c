// The window half of the settings object: the font dialog and closing the
// main window for a restart.
#include "framework/Class_BasicSettings.h"

#include <QApplication>
#include <QFontDialog>
#include <QMainWindow>
#include <QWidget>

bool TBasicSettings::SelectFont(QWidget *AOwner)
{
    if (!AOwner)
        return false;
    bool Ok = false;
    const QFont Font = QFontDialog::getFont(&Ok, AOwner->font(), AOwner);
    if (Ok)
        AOwner->setFont(Font);
    return Ok;
}

void TBasicSettings::CloseMainWindow()
{
    for (QWidget *Window : QApplication::topLevelWidgets())
        if (auto *Main = qobject_cast<QMainWindow *>(Window); Main && Main->isVisible()) {
            Main->close();
            return;
        }
    // No main window yet (the profile manager runs alone): end the event loop.
    QCoreApplication::quit();
}
