#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testutil {

// Path of a file under tests/fixtures.
QString Fixture(const QString &relative);

// Whole content of a file as bytes (empty when missing).
QByteArray ReadBytes(const QString &path);

// Writes bytes to a file, creating folders; fails the test on error.
void WriteBytes(const QString &path, const QByteArray &bytes);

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

} // namespace testutil
