#include "common/TestUtil.h"
#include "common/TestWatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QThreadPool>
#include <QDir>
#include <QLocale>
#include <QProcessEnvironment>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#endif

namespace {

// Runs the registered resets before each test. Fails a test that leaves the
// current folder, the default locale or the environment changed, and puts
// them back, so that the next test finds the process as the test before did.
class TProcessStateGuard : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo &) override
    {
        testutil::TResetBeforeEachTest::RunAll();
        FFolder = QDir::currentPath();
        FLocale = QLocale();
        FEnvironment = QProcessEnvironment::systemEnvironment();
    }

    void OnTestEnd(const testing::TestInfo &) override
    {
        if (QDir::currentPath() != FFolder) {
            ADD_FAILURE() << "the test left the current folder at "
                          << QDir::currentPath().toStdString() << " (was " << FFolder.toStdString()
                          << ")";
            QDir::setCurrent(FFolder);
        }
        if (QLocale() != FLocale) {
            ADD_FAILURE() << "the test left the default locale at "
                          << QLocale().name().toStdString() << " (was "
                          << FLocale.name().toStdString() << ")";
            QLocale::setDefault(FLocale);
        }
        RestoreEnvironment();
    }

private:
    void RestoreEnvironment()
    {
        const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
        if (now == FEnvironment)
            return;
        for (const QString &name : now.keys())
            if (!FEnvironment.contains(name)) {
                ADD_FAILURE() << "the test left the variable " << name.toStdString() << " set";
                qunsetenv(name.toLocal8Bit().constData());
            }
        for (const QString &name : FEnvironment.keys())
            if (!now.contains(name) || now.value(name) != FEnvironment.value(name)) {
                ADD_FAILURE() << "the test left the variable " << name.toStdString() << " changed";
                qputenv(name.toLocal8Bit().constData(), FEnvironment.value(name).toLocal8Bit());
            }
    }

    QString FFolder;
    QLocale FLocale;
    QProcessEnvironment FEnvironment;
};

} // namespace

#if defined(__SANITIZE_THREAD__)
// Qt starts child processes with clone(CLONE_VM | CLONE_VFORK): until it
// executes its program the child runs in the parent's memory, where
// ThreadSanitizer's handling of the new process (meant for a copy of it)
// rewrites the parent's own records. From then on the checker no longer sees
// the starting thread's locks and reports races on data that every thread
// only touches under a mutex, or stops the program for starting threads after
// a fork. Such a start becomes an ordinary fork here, as the checker itself
// does with vfork(); the child still reports a failed start through Qt's pipe.
extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
{
    va_list args;
    va_start(args, arg);
    void *parentTid = va_arg(args, void *);
    void *tls = va_arg(args, void *);
    void *childTid = va_arg(args, void *);
    va_end(args);
    using TClone = int (*)(int (*)(void *), void *, int, void *, ...);
    static const auto real = reinterpret_cast<TClone>(dlsym(RTLD_NEXT, "clone"));
    constexpr int vforkLike = CLONE_VM | CLONE_VFORK;
    if ((flags & vforkLike) == vforkLike && (flags & CLONE_THREAD) == 0)
        flags &= ~vforkLike;
    return real(fn, stack, flags, arg, parentTid, tls, childTid);
}
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    testing::TestEventListeners &Listeners = testing::UnitTest::GetInstance()->listeners();
    Listeners.Append(testutil::TTestWatch::Install());
    Listeners.Append(new TProcessStateGuard);
    const int Result = RUN_ALL_TESTS();
    // Pool threads still winding down while the leak checker stops every
    // thread at exit can crash its tracer; let them end first.
    QThreadPool::globalInstance()->waitForDone(10000);
    return Result;
}
