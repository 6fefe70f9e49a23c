#pragma once
// The crash-report component: what the error reporting asks of a crash
// reporter, built on the platform's own means. It keeps
// - a global on/off state and, per thread, a name and an on/off state;
// - a record per thrown exception: the call stack at the throw, taken while
//   the component is on for the throwing thread;
// - the registered dialog classes and the options that pick one;
// - handlers of fatal signals and of std::terminate that append a report to
//   the crash log before the process ends (see CrashHandlers.h).
// Call stacks are read with glibc's backtrace() and resolved to routines and
// source lines through the DWARF debug information with elfutils' libdw.
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

// The call stack of one thrown exception, innermost frame first.
struct TCrashRecord
{
    const void *Object = nullptr; // the thrown object
    long ThreadId = 0;
    QString ThreadName; // the component's name of the throwing thread
    std::vector<void *> Frames;
};
using TCrashRecordPtr = std::shared_ptr<const TCrashRecord>;

// The component's options, kept with the program.
struct TCrashOptions
{
    bool MemoryManagerDebug = false;
    bool LeakExceptions = false;
    bool Leaks = false;
    // The name of the registered dialog class that shows caught exceptions.
    QString DialogType;
};

// A dialog class: shown for an exception the component caught, with the
// component's record of it (null when there is none).
using TCrashDialogShow =
    std::function<void(std::exception_ptr Error, const TCrashRecordPtr &Record)>;

class TCrashReport
{
public:
    static void SetState(bool Active);
    static bool GetState();
    // On for the calling thread: globally on and not switched off for it.
    static bool IsActiveForThread();
    // Names the calling thread; a name switches the component on for it, an
    // empty one off.
    static void SetThreadName(const QString &Name);
    static QString ThreadName();
    // The calling thread's name as UTF-8 in a fixed buffer, for the signal
    // handler (cut at 63 bytes).
    static const char *ThreadNameUtf8();

    static TCrashOptions &Options();
    static void RegisterDialogClass(const QString &ClassName, const TCrashDialogShow &Show);
    // When the component is on for the calling thread and the dialog class of
    // the options is registered, shows the exception through it and answers
    // true; otherwise false (the exception is not caught).
    static bool CatchException(std::exception_ptr Error);

    // The record of the thrown object, newest first; null when there is none.
    static TCrashRecordPtr RecordOf(const void *Object);
    // The newest record taken on the calling thread.
    static TCrashRecordPtr LastThreadRecord();
    // The thrown object behind an exception pointer (null for none).
    static const void *ObjectOf(std::exception_ptr Error);

    // Called by the throw hook with the return address into the routine that
    // threw: the record's stack starts there.
    static void RecordThrow(void *Object, const void *ThrowSite = nullptr);
};
