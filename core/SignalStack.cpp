#include "core/SignalStack.h"

#include <algorithm>
#include <atomic>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The crash report walks the stack and resolves symbols from the handler.
constexpr std::size_t kWantedSize = 64 * 1024;

std::atomic<TThreadStartObserver> gObserver{nullptr};

std::size_t PageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

} // namespace

std::size_t TSignalStack::UsableSize()
{
    const long minimum = sysconf(_SC_MINSIGSTKSZ);
    const std::size_t wanted = std::max<std::size_t>(kWantedSize, minimum > 0 ? 4 * minimum : 0);
    const std::size_t page = PageSize();
    return (wanted + page - 1) / page * page;
}

TSignalStack::TSignalStack()
{
    const std::size_t page = PageSize();
    const std::size_t usable = UsableSize();
    // One page below the stack stays inaccessible: a handler that runs out of
    // room faults there instead of writing over whatever lies beneath.
    FMappingSize = usable + page;
    void *mapping = mmap(nullptr, FMappingSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    FMapping = mapping;
    mprotect(FMapping, page, PROT_NONE);
    FUsable = static_cast<char *>(FMapping) + page;
    stack_t stack{};
    stack.ss_sp = FUsable;
    stack.ss_size = usable;
    FInstalled = sigaltstack(&stack, &FPrevious) == 0;
}

TSignalStack::~TSignalStack()
{
    if (FInstalled) {
        stack_t current{};
        // Only a stack that is still ours is replaced; a thread that installed
        // another one since keeps it.
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == FUsable) {
            stack_t previous = FPrevious;
            if (previous.ss_flags & SS_DISABLE) {
                previous.ss_sp = nullptr;
                previous.ss_size = 0;
                previous.ss_flags = SS_DISABLE;
            } else {
                previous.ss_flags = 0;
            }
            sigaltstack(&previous, nullptr);
        }
    }
    if (FMapping)
        munmap(FMapping, FMappingSize);
}

std::thread StartProgramThread(const char *Name, std::function<void()> Body)
{
    return std::thread([Name, Body = std::move(Body)] {
        const TSignalStack Stack;
        if (const TThreadStartObserver Observer = gObserver.load())
            Observer(Name, Stack);
        Body();
    });
}

void SetThreadStartObserver(TThreadStartObserver Observer)
{
    gObserver.store(Observer);
}
