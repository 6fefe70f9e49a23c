#pragma once
// The program's application object: an exception that escapes an event
// handler goes to the application's standard exception handling (AppEvents.h)
// instead of unwinding through Qt; its windows carry the program's icon.
#include <QApplication>

class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *Receiver, QEvent *Event) override;
};
