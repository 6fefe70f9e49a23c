/*
 * Carries signals from the handler to a callback through a pipe shared by the whole process. The
 * constructor opens the pipe, attaches the notifier and only then installs the handlers; the
 * destructor goes in reverse, so the handler is not left installed on a closed pipe.
 */
#include "framework/TerminationSignals.h"

#include "core/Exception.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// Both ends are -1 while no object exists; the constructor tests this to refuse a second one.
int gPipe[2] = {-1, -1};
struct sigaction gPrevious[std::size(kSignals)];

void OnSignal(int Signal)
{
    // The interrupted code may be about to read errno, which write can change.
    const int SavedErrno = errno;
    const unsigned char Byte = static_cast<unsigned char>(Signal);
    // A full pipe already holds a request; dropping this one loses nothing.
    [[maybe_unused]] const ssize_t Written = write(gPipe[1], &Byte, 1);
    errno = SavedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals(std::function<void(int Signal)> OnSignal,
                                         QObject *Parent)
    : QObject(Parent), FOnSignal(std::move(OnSignal))
{
    if (gPipe[0] >= 0)
        throw Exception(QStringLiteral("The termination signals are handled already"));
    // Non-blocking mode keeps the handler from hanging on a full pipe and ends the loop in
    // ReadSignals once the pipe is empty.
    if (pipe2(gPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        gPipe[0] = gPipe[1] = -1;
        throw Exception(QStringLiteral("No pipe for the termination signals"));
    }
    FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::ReadSignals);
    for (size_t Index = 0; Index < std::size(kSignals); ++Index) {
        struct sigaction Action
        {
        };
        Action.sa_handler = &::OnSignal;
        Action.sa_flags = SA_RESTART;
        sigemptyset(&Action.sa_mask);
        sigaction(kSignals[Index], &Action, &gPrevious[Index]);
    }
}

TTerminationSignals::~TTerminationSignals()
{
    for (size_t Index = 0; Index < std::size(kSignals); ++Index)
        sigaction(kSignals[Index], &gPrevious[Index], nullptr);
    delete FNotifier;
    close(gPipe[0]);
    close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

// One activation drains all waiting bytes, even without a callback.
void TTerminationSignals::ReadSignals()
{
    unsigned char Byte = 0;
    while (read(gPipe[0], &Byte, 1) == 1)
        if (FOnSignal)
            FOnSignal(Byte);
}
