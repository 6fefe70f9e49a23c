/*
 * Threads draw ascending indexes from one shared counter, so a slow item holds up only its own
 * thread. A failure lowers a shared limit that stops further drawing. Its exception waits until
 * every helper is joined.
 */
#include "data/Class_ListFiles.h"

#include "core/SignalStack.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace ListFiles {

int ThreadCount(int Threads)
{
    if (Threads > 0)
        return Threads;
    // hardware_concurrency may return 0 when the number is unknown; that counts as 1.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

void ForEachIndex(qsizetype Count, int Threads, const std::function<void(qsizetype)> &Work,
                  qsizetype *FirstFailed)
{
    std::atomic<qsizetype> Next{0};
    // The lowest index that raised so far; no index above it starts any more.
    std::atomic<qsizetype> Failed{Count};
    std::exception_ptr Error;
    std::mutex ErrorLock;

    const auto Run = [&] {
        for (;;) {
            const qsizetype I = Next.fetch_add(1);
            if (I >= Count || I > Failed.load())
                return;
            try {
                Work(I);
            } catch (...) {
                std::lock_guard Lock(ErrorLock);
                // If 5 fails and then 3, which was already running, 3 replaces it; the lock keeps
                // index and exception paired.
                if (I < Failed.load()) {
                    Failed.store(I);
                    Error = std::current_exception();
                }
            }
        }
    };
    // The caller is one of the threads: 8 threads for 3 items give 2 helpers, and Count 0 gives
    // -1, so none.
    const qsizetype Helpers = std::min<qsizetype>(ThreadCount(Threads), Count) - 1;
    std::vector<std::thread> Pool;
    try {
        for (qsizetype I = 0; I < Helpers; ++I)
            Pool.push_back(StartProgramThread("ListFiles.Reader", Run));
    } catch (const std::system_error &) {
        // No more threads to be had: those running and this one do the work.
    }
    Run();
    // The helpers use this call's locals by reference, so they must end before it does.
    for (std::thread &Thread : Pool)
        Thread.join();
    if (FirstFailed)
        *FirstFailed = Failed.load();
    if (Error)
        std::rethrow_exception(Error);
}

} // namespace ListFiles
