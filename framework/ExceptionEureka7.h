#pragma once
// The error reporting's only door to the crash-report component: its on/off
// state, per-thread naming, the dialog class registration and the compact call
// stack of an exception.
#include "framework/CrashReport.h"

#include <QString>

#include <exception>

class TException7
{
public:
    // The name under which the program's dialog class is registered.
    static const QString DialogClassName;

    // Reads the memory-debugging options (telling the user when they are on),
    // registers the program's dialog class and makes it the component's dialog.
    static bool Initialize();
    static void SetState(bool Active);
    static bool GetState();
    // Names the calling thread and switches the component on for it (off for
    // an empty name).
    static void SetThreadName(const QString &ThreadName);
    // The compact call stack of the exception, or of the calling thread's last
    // exception when the component has no record of it; empty while it is off.
    static QString GetCallStack(std::exception_ptr E);
    // The compact call stack of one record; empty for none.
    static QString GetCallStack(const TCrashRecordPtr &Record);

    // The compact form of the component's call-stack text: only frames of the
    // module ModuleName whose source file has the extension SourceExt, as
    // "source => class.routine => position"; free lines are kept.
    static QString CompactCallStack(const QString &StackText, const QString &ModuleName,
                                    const QString &SourceExt);
    // The extension of the program's own source files.
    static QString SourceExt() { return QStringLiteral(".cpp"); }
};
