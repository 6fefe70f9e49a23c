#pragma once
// Tests of what a window looks like at another DPI. The screen's DPI is fixed
// when the program starts, so such a test runs itself again in a child started
// at that DPI (offscreen, without high-DPI scaling, with the font DPI given);
// the child checks that it really runs at the DPI asked for.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

namespace dpitest {

inline constexpr const char *kDpiVariable = "TALLYVOX_TEST_DPI";

// The DPI the screen runs at.
inline int ScreenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 0;
}

// In a child started by RunAtDpi: whether the screen has the DPI asked for.
inline ::testing::AssertionResult RunsAtTheDpiAskedFor()
{
    const int wanted = qEnvironmentVariableIntValue(kDpiVariable);
    if (wanted == 0 || wanted == ScreenDpi())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "asked for " << wanted << " DPI, the screen has " << ScreenDpi();
}

// Runs the one test Name ("Suite.Test") of this program in a child at Dpi;
// with Tests, the filter Name that picks that many tests.
inline ::testing::AssertionResult RunAtDpi(const QString &Name, int Dpi, int Tests = 1)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    environment.insert(QStringLiteral("QT_FONT_DPI"), QString::number(Dpi));
    environment.insert(QLatin1String(kDpiVariable), QString::number(Dpi));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + Name});
    const bool finished = child.waitForFinished(120000 * Tests);
    const QByteArray output = child.readAll();
    const QByteArray passed =
        Tests == 1 ? QByteArray("[  PASSED  ] 1 test.")
                   : QByteArray("[  PASSED  ] ") + QByteArray::number(Tests) + " tests.";
    if (finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
        output.contains(passed))
        return ::testing::AssertionSuccess();
    if (!finished)
        child.kill();
    return ::testing::AssertionFailure() << Name.toStdString() << " at " << Dpi << " DPI:\n"
                                         << output.toStdString();
}

} // namespace dpitest
