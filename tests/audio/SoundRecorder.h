#pragma once
// Records a sink's monitor of the test sound server into a file with parec
// (stereo 16-bit at 44100 Hz) and measures what arrived.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace audiotest {

class TRecorder
{
public:
    static constexpr int Rate = 44100;
    static constexpr int FrameBytes = 4;

    TRecorder(const QString &Source, const QString &File) : FFile(File)
    {
        FProcess.start("parec", {"--device=" + Source, "--format=s16le", "--rate=44100",
                                 "--channels=2", "--raw", "--latency-msec=20", File});
        EXPECT_TRUE(FProcess.waitForStarted());
        // The server starts a new record stream with a delay of its own.
        for (int I = 0; I < 100 && Mark() < Rate * FrameBytes / 5; ++I)
            QThread::msleep(20);
    }
    ~TRecorder()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    TRecorder(const TRecorder &) = delete;
    TRecorder &operator=(const TRecorder &) = delete;

    // How far the recording got, in bytes of whole frames.
    qint64 Mark() const { return QFileInfo(FFile).size() / FrameBytes * FrameBytes; }
    // The mark Ms milliseconds of sound after Origin (negative: before it).
    static qint64 MarkAfter(qint64 Origin, double Ms)
    {
        return Origin + qint64(Ms * Rate / 1000) * FrameBytes;
    }
    static double MsBetween(qint64 From, qint64 To)
    {
        return double(To - From) / FrameBytes * 1000 / Rate;
    }
    // Peak of the recording between two marks, on the scale 0..32767.
    int Peak(qint64 From, qint64 To) const
    {
        QFile File(FFile);
        if (!File.open(QIODevice::ReadOnly) || !File.seek(From))
            return -1;
        const QByteArray Bytes = File.read(To - From);
        const auto *Samples = reinterpret_cast<const qint16 *>(Bytes.constData());
        int Result = 0;
        for (qsizetype I = 0; I < Bytes.size() / 2; ++I)
            Result = std::max(Result, std::abs(int(Samples[I])));
        return Result;
    }
    // Peak of what arrives during the next Ms milliseconds.
    int PeakOfNext(int Ms) const
    {
        const qint64 From = Mark();
        QThread::msleep(Ms);
        return Peak(From, Mark());
    }

private:
    QString FFile;
    QProcess FProcess;
};

} // namespace audiotest
