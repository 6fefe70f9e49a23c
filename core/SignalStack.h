#pragma once
// An alternate signal stack for the calling thread, for as long as the object
// lives. A thread whose own stack has overflowed can only run a signal handler
// on such a stack, so every thread the program starts holds one from its first
// line to its last: the crash handlers of the error reporting then still write
// their report (the handlers themselves live in the framework).
#include <csignal>
#include <cstddef>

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
