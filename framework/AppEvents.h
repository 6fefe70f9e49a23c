#pragma once
// The application's exception event and its standard exception handling: where
// an exception goes that nobody else handled (one that escaped an event
// handler, or one a worker hands over). A silent abort is ignored; while the
// crash-report component is on for the thread it catches the exception;
// otherwise the exception event gets it.
#include "core/Exception.h"

#include <exception>

class QObject;

// A silent abort: the standard exception handling ignores it.
TALLYVOX_DECLARE_EXCEPTION(EAbort, Exception)

using TExceptionEvent = void (*)(QObject *Sender, std::exception_ptr E);

class TApplicationEvents
{
public:
    static void SetOnException(TExceptionEvent Event);
    static TExceptionEvent OnException();
    // The standard exception handling; never raises.
    static void HandleException(QObject *Sender, std::exception_ptr E) noexcept;
};
