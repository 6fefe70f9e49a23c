#pragma once
// An alternate signal stack for the calling thread, for as long as the object
// lives. A thread whose own stack has overflowed can only run a signal handler
// on such a stack, so every thread the program starts holds one from its first
// line to its last: the crash handlers of the error reporting then still write
// their report (the handlers themselves live in the framework).
#include <csignal>
#include <cstddef>
#include <functional>
#include <thread>

class TSignalStack
{
public:
    // Installs a fresh stack for the calling thread; a thread that cannot get
    // one (out of memory) runs on without it.
    TSignalStack();
    // Puts back the stack the thread had before (the sanitizers keep one of
    // their own per thread and free it themselves) and frees this one.
    ~TSignalStack();
    TSignalStack(const TSignalStack &) = delete;
    TSignalStack &operator=(const TSignalStack &) = delete;

    bool IsInstalled() const { return FInstalled; }
    // The usable part of the stack (null when none was installed).
    const void *Base() const { return FInstalled ? FUsable : nullptr; }
    // Bytes a handler may use: enough for the crash report's stack walk.
    static std::size_t UsableSize();

private:
    void *FMapping = nullptr;
    std::size_t FMappingSize = 0;
    void *FUsable = nullptr;
    stack_t FPrevious{};
    bool FInstalled = false;
};

// Starts a thread of the program: Body runs with a signal stack of its own
// from its first line to its last. Every thread the program starts is
// started here, so that none can overflow its stack without a crash report.
std::thread StartProgramThread(const char *Name, std::function<void()> Body);

// Told on every thread started above, before its body runs, which thread it
// is and which stack it holds: how a test lists the program's threads.
using TThreadStartObserver = void (*)(const char *Name, const TSignalStack &Stack);
void SetThreadStartObserver(TThreadStartObserver Observer);
