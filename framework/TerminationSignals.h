#pragma once
// SIGTERM and SIGINT as a request to the main thread. The signal handler
// only writes the signal number into a pipe (all it may safely do); a socket
// notifier on the thread that made the object reads it and runs the handler
// there, where windows may be closed. One object at a time; the signals'
// earlier dispositions come back when it goes.
#include <QObject>

#include <functional>

class QSocketNotifier;

class TTerminationSignals : public QObject
{
    Q_OBJECT
public:
    // OnSignal gets the signal number; it runs for every signal that arrives.
    explicit TTerminationSignals(std::function<void(int Signal)> OnSignal,
                                 QObject *Parent = nullptr);
    ~TTerminationSignals() override;
    TTerminationSignals(const TTerminationSignals &) = delete;
    TTerminationSignals &operator=(const TTerminationSignals &) = delete;

private:
    void ReadSignals();

    std::function<void(int)> FOnSignal;
    QSocketNotifier *FNotifier = nullptr;
};
