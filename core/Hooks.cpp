/*
 * Holds function pointers that a higher layer may install and sends text lookup, formatting and
 * error reporting through them, with a built-in answer or no action where none is set. Each call
 * loads its pointer once and then tests and calls that copy, so a setter on another thread cannot
 * take it away in between.
 */
#include "core/Hooks.h"

#include "core/Exception.h"
#include "core/Format_Functions.h"

#include <QTextStream>

#include <atomic>

namespace Hooks {
namespace {

std::atomic<TTextLookup> gLookup{nullptr};
std::atomic<TTextFormat> gFormat{nullptr};
std::atomic<TErrorDetails> gDetails{nullptr};
std::atomic<TErrorThrow> gThrow{nullptr};
std::atomic<TThreadNaming> gThreadName{nullptr};
std::atomic<TThreadNaming> gTimerName{nullptr};
std::atomic<TErrorActive> gActive{nullptr};

// Rethrowing is how the type behind the pointer is found. The Exception handler stands first, so
// its class name and message win over a plain what(); a null pointer gives an empty text.
QString DescribeError(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const Exception &e) {
        return QStringLiteral("[%1] %2").arg(e.ClassName(), e.Message());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
    return QString();
}

} // namespace

void SetTextLookup(TTextLookup lookup)
{
    gLookup.store(lookup);
}
TTextLookup TextLookup()
{
    return gLookup.load();
}
void SetTextFormat(TTextFormat format)
{
    gFormat.store(format);
}

void SetErrorSink(TErrorDetails details, TErrorThrow raise)
{
    // The two are stored one after the other, so another thread may briefly see the new first with
    // the old second.
    gDetails.store(details);
    gThrow.store(raise);
}

void SetThreadNaming(TThreadNaming threadName, TThreadNaming timerName)
{
    gThreadName.store(threadName);
    gTimerName.store(timerName);
}

void SetErrorActive(TErrorActive active)
{
    gActive.store(active);
}

QString GetVar(const QString &key)
{
    const TTextLookup lookup = gLookup.load();
    return lookup ? lookup(key) : key;
}

QString GetVarFormat(const QString &key, const QVariantList &args)
{
    const TTextFormat format = gFormat.load();
    const QString text = GetVar(key);
    return format ? format(text, args) : Format(text, args);
}

void ExceptionDetails(const QString &detail)
{
    if (const TErrorDetails details = gDetails.load())
        details(detail);
    else
        QTextStream(stderr) << detail << Qt::endl;
}

void ExceptionThrow(std::exception_ptr error) noexcept
{
    try {
        // noexcept would end the program if an exception of the sink got out, hence the catch for
        // everything.
        if (const TErrorThrow raise = gThrow.load())
            raise(error);
        else
            QTextStream(stderr) << DescribeError(error) << Qt::endl;
    } catch (...) {
        // Reporting an error must never raise another one.
    }
}

void ExceptionThreadName(const QString &name)
{
    if (const TThreadNaming naming = gThreadName.load())
        naming(name);
}

void ExceptionTimerName(const QString &name)
{
    if (const TThreadNaming naming = gTimerName.load())
        naming(name);
}

bool ExceptionIsActive()
{
    const TErrorActive active = gActive.load();
    return active ? active() : true;
}

} // namespace Hooks
