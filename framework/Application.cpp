#include "framework/Application.h"

#include "framework/AppEvents.h"
#include "framework/ToolImages.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Every window's title bar and the about box show the program's own icon.
    setWindowIcon(ProgramIcon());
}

bool TApplication::notify(QObject *Receiver, QEvent *Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        TApplicationEvents::HandleException(Receiver, std::current_exception());
    }
    return false;
}
