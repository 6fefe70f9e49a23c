/*
 * Gives tests their fixture paths, whole-file reads and writes, an event loop that runs for a set
 * time, and scoped environment changes. It also holds the process-wide list of resets, filled by
 * constructors and run in order of registration by RunAll.
 */
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <vector>

namespace testutil {

QString Fixture(const QString &relative)
{
    return QStringLiteral(TALLYVOX_FIXTURES) + QLatin1Char('/') + relative;
}

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ASSERT_TRUE returns from this function only, which must therefore return void; the caller
    // carries on after a failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void ServeEvents(int Ms)
{
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < Ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

ScopedEnv::ScopedEnv(const char *name, const QByteArray &value)
    : FName(name), FWasSet(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name))
{
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (FWasSet)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}

namespace {

std::vector<std::function<void()>> &Resets()
{
    // Built on first use, because registrations run during static initialisation, whose order
    // across source files is unspecified.
    static std::vector<std::function<void()>> resets;
    return resets;
}

} // namespace

TResetBeforeEachTest::TResetBeforeEachTest(std::function<void()> Reset)
{
    Resets().push_back(std::move(Reset));
}

void TResetBeforeEachTest::RunAll()
{
    for (const auto &reset : Resets())
        reset();
}

} // namespace testutil
