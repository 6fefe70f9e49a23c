#include "common/TestUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QProcessEnvironment>

#include <utility>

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

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new TProcessStateGuard);
    return RUN_ALL_TESTS();
}
