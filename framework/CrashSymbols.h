#pragma once
// The crash-report component's text of a call stack. Every frame is one line
// of fields separated by "|":
//   |address|offset in module|thread id|kind|module|unit|source
//   file|namespace|class|routine|line[lines into routine]|
// so that the field numbers, counted from 0 before the first "|", are: module 5,
// source file 7, class 9, routine 10, position 11. The stack begins with a free
// line naming the thread. Frames whose module has no debug information keep
// their address and module; their source and position are empty.
#include "framework/CrashReport.h"

#include <QString>
#include <QStringList>

// One resolved frame.
struct TCrashFrame
{
    quintptr Address = 0;
    quintptr ModuleOffset = 0;
    QString Module;     // file name of the module, without its folder
    QString SourceFile; // file name of the source, without its folder
    QString Namespace;
    QString Class;
    QString Routine;
    int Line = 0;
    int LinesIntoRoutine = 0;
};

class TCrashSymbols
{
public:
    // Resolves one return address of a stack (the address of the call is the
    // one before it, so Caller looks one byte back).
    static TCrashFrame Resolve(void *Address, bool Caller);
    // The default text of a record's call stack.
    static QString FormatStack(const TCrashRecord &Record);
    // The line of one frame.
    static QString FormatFrame(const TCrashFrame &Frame, long ThreadId);
    // Splits a demangled routine name into namespace, class and routine. A
    // nested routine (a lambda or local class) becomes "outer$nested".
    static void SplitRoutineName(const QString &Demangled, QString &Namespace, QString &Class,
                                 QString &Routine);
};
