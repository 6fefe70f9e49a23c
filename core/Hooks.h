#pragma once
// Services that every layer calls but that only the application framework can
// provide: the text lookup of the language manager and the error sink of the
// error reporting. Core declares them here; the framework installs the real
// ones at start-up. Until then a key answers itself and an error is written to
// stderr, so lower layers work (and are tested) on their own.
#include <QString>
#include <QVariantList>

#include <exception>

namespace Hooks {

using TTextLookup = QString (*)(const QString &key);
using TTextFormat = QString (*)(const QString &format, const QVariantList &args);
using TErrorDetails = void (*)(const QString &detail);
using TErrorThrow = void (*)(std::exception_ptr error);
using TThreadNaming = void (*)(const QString &name);
using TErrorActive = bool (*)();

// Installing nullptr restores the built-in behaviour.
void SetTextLookup(TTextLookup lookup);
// The lookup installed now, so that who replaces it for a while can put it back.
TTextLookup TextLookup();
void SetTextFormat(TTextFormat format);
void SetErrorSink(TErrorDetails details, TErrorThrow raise);
// The crash reporting's naming of worker threads and of timer threads, and
// whether it is switched on (timers report their errors only while it is).
void SetThreadNaming(TThreadNaming threadName, TThreadNaming timerName);
void SetErrorActive(TErrorActive active);

// The language text of a key; the key itself while no language is loaded.
QString GetVar(const QString &key);
// The language text of a key used as a format with the given arguments
// (Format of core/Format_Functions.h unless a formatter is installed).
// The formatting error of a format that does not fit the arguments reaches the caller.
QString GetVarFormat(const QString &key, const QVariantList &args);

// Adds one detail line to the next error report of the calling thread.
void ExceptionDetails(const QString &detail);
// Hands an exception to the error reporting; never throws.
void ExceptionThrow(std::exception_ptr error) noexcept;
// Names the calling worker thread for error reports; an empty name clears it.
void ExceptionThreadName(const QString &name);
// Names the calling timer thread for error reports; an empty name clears it.
void ExceptionTimerName(const QString &name);
// Whether the error reporting is switched on; true until the framework decides.
bool ExceptionIsActive();

} // namespace Hooks
