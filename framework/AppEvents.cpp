/*
 * Passes an exception nobody else handled down a fixed chain: a silent abort ends at once, then
 * the crash report may take it, then the registered event, and what remains is printed to stderr.
 */
#include "framework/AppEvents.h"

#include "framework/CrashReport.h"

#include <QTextStream>

#include <atomic>

namespace {

std::atomic<TExceptionEvent> gOnException{nullptr};

bool IsSilentAbort(std::exception_ptr E)
{
    try {
        std::rethrow_exception(E);
    } catch (const EAbort &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

void TApplicationEvents::SetOnException(TExceptionEvent Event)
{
    gOnException.store(Event);
}

TExceptionEvent TApplicationEvents::OnException()
{
    return gOnException.load();
}

void TApplicationEvents::HandleException(QObject *Sender, std::exception_ptr E) noexcept
{
    try {
        if (!E || IsSilentAbort(E) || TCrashReport::CatchException(E))
            return;
        if (const TExceptionEvent event = gOnException.load()) {
            event(Sender, E);
            return;
        }
        // Rethrown so that the catches below can print it. They also stop what the event itself
        // throws, which would otherwise end this noexcept function in std::terminate.
        std::rethrow_exception(E);
    } catch (const std::exception &e) {
        QTextStream(stderr) << "Unhandled exception: " << e.what() << Qt::endl;
    } catch (...) {
        QTextStream(stderr) << "Unhandled exception" << Qt::endl;
    }
}
