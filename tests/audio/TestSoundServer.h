#pragma once
// Where the test sound server listens: ctest starts one daemon per run
// (fixture "pulseaudio") and leaves its address in its state folder.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace audiotest {

inline QByteArray TestSoundServerAddress()
{
    const QByteArray FromEnvironment = qgetenv("TALLYVOX_PULSE_STATE");
    const QString State = FromEnvironment.isEmpty() ? QStringLiteral(TALLYVOX_PULSE_STATE)
                                                    : QString::fromLocal8Bit(FromEnvironment);
    QFile File(State + QStringLiteral("/server"));
    if (!File.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no test sound server: " << File.fileName().toStdString()
                      << " is missing. ctest starts it (fixture \"pulseaudio\"); by hand run"
                         " scripts/test-pulseaudio.sh start <folder> and set"
                         " TALLYVOX_PULSE_STATE=<folder>";
        return QByteArray();
    }
    return File.readAll().trimmed();
}

} // namespace audiotest
