#include "framework/Application.h"

#include "framework/AppEvents.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *Receiver, QEvent *Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        TApplicationEvents::HandleException(Receiver, std::current_exception());
    }
    return false;
}
