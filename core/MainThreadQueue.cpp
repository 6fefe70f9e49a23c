#include "core/MainThreadQueue.h"

#include "core/Sys_Functions.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <deque>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>

namespace MainThreadQueue {
namespace {

class TQueue
{
public:
    static TQueue &Instance()
    {
        static TQueue queue;
        return queue;
    }

    void Post(std::function<void()> work)
    {
        bool wake;
        bool ready;
        {
            std::lock_guard lock(FLock);
            FItems.push_back(std::move(work));
            wake = !FWakePending;
            FWakePending = true;
            ready = FReady;
        }
        if (!wake)
            return;
        if (ready) {
            const quint64 one = 1;
            [[maybe_unused]] const ssize_t written = write(FEvent, &one, sizeof(one));
        } else {
            // Only until the main thread has readied its wake-up.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { MainThreadQueue::Serve(); },
                Qt::QueuedConnection);
        }
    }

    void Serve()
    {
        Prepare();
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(FLock);
                if (FItems.empty()) {
                    FWakePending = false;
                    return;
                }
                work = std::move(FItems.front());
                FItems.pop_front();
            }
            work();
        }
    }

    // Main thread only.
    void Prepare()
    {
        if (FNotifier || FEvent < 0 || !QCoreApplication::instance())
            return;
        FNotifier =
            new QSocketNotifier(FEvent, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(FNotifier, &QSocketNotifier::activated, FNotifier, [this] {
            quint64 count = 0;
            [[maybe_unused]] const ssize_t read = ::read(FEvent, &count, sizeof(count));
            Serve();
        });
        QObject::connect(FNotifier, &QObject::destroyed, [this] {
            std::lock_guard lock(FLock);
            FReady = false;
        });
        std::lock_guard lock(FLock);
        FReady = true;
    }

private:
    TQueue() : FEvent(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

    std::mutex FLock;
    std::deque<std::function<void()>> FItems;
    bool FWakePending = false;
    bool FReady = false;
    const int FEvent;
    // Owned by the application object; main thread only.
    QPointer<QSocketNotifier> FNotifier;
};

} // namespace

void Post(std::function<void()> work)
{
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    if (TSysUtil::IsMainThread())
        TQueue::Instance().Prepare();
    TQueue::Instance().Post(std::move(work));
}

void Serve()
{
    if (TSysUtil::IsMainThread())
        TQueue::Instance().Serve();
}

void Prepare()
{
    if (TSysUtil::IsMainThread())
        TQueue::Instance().Prepare();
}

} // namespace MainThreadQueue

namespace {
// Ready before any other thread can hand work over.
void PrepareAtStart() { MainThreadQueue::Prepare(); }
} // namespace
Q_COREAPP_STARTUP_FUNCTION(PrepareAtStart)
