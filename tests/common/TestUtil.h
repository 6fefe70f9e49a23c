#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace testutil {

// Path of a file under tests/fixtures.
QString Fixture(const QString &relative);

// Whole content of a file as bytes (empty when missing).
QByteArray ReadBytes(const QString &path);

// Writes bytes to a file, creating folders; fails the test on error.
void WriteBytes(const QString &path, const QByteArray &bytes);

// Serves the calling thread's events for Ms milliseconds (where worker
// threads hand their events to the main thread).
void ServeEvents(int Ms);

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *FName;
    bool FWasSet;
    QByteArray FOld;
};

// Process-wide state that a library keeps by design (the language manager,
// caches): a test program registers, at static initialisation, how to put it
// back as a fresh process has it, and the shared test main runs every such
// reset before each test, so that no test depends on the ones before it.
class TResetBeforeEachTest
{
public:
    explicit TResetBeforeEachTest(std::function<void()> Reset);
    static void RunAll();
};

} // namespace testutil
