#pragma once
// Records a sink's monitor of the test sound server into a file with parec
// (stereo 16-bit at 44100 Hz) and measures what arrived.
//
// parec writes behind the sink by however long it is not scheduled, so the
// file's size at some moment says little about which part of the recording
// that moment is. The sink plays on the machine's clock, though: every look
// at the size bounds where the recording began, the least lagging look bounds
// it best, and a moment maps to its place in the recording from there.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>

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
    qint64 Mark() const
    {
        const qint64 Result = QFileInfo(FFile).size() / FrameBytes * FrameBytes;
        // A look before the first bytes says nothing about where they begin.
        if (Result > 0)
            FStartMs = std::min(FStartMs, ClockMs() - MsBetween(0, Result));
        return Result;
    }
    // The place in the recording of the sound the sink plays at this moment,
    // even where parec has not written it yet.
    qint64 Now() const
    {
        Mark();
        return MarkAfter(0, ClockMs() - FStartMs);
    }
    // Waits until the recording holds everything before To; false if parec
    // fell more than a few seconds behind.
    bool WaitFor(qint64 To) const
    {
        for (int I = 0; I < 500 && Mark() < To; ++I)
            QThread::msleep(10);
        return Mark() >= To;
    }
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
    // Peak of what the sink played from the place From until this moment,
    // once the recording holds all of it.
    int PeakSince(qint64 From) const
    {
        const qint64 To = Now();
        EXPECT_TRUE(WaitFor(To)) << "the recording fell behind by "
                                 << MsBetween(Mark(), To) << " ms";
        return Peak(From, To);
    }
    // Peak of what the sink plays during the next Ms milliseconds.
    int PeakOfNext(int Ms) const
    {
        const qint64 From = Now();
        QThread::msleep(Ms);
        return PeakSince(From);
    }

private:
    static double ClockMs()
    {
        return std::chrono::duration<double, std::milli>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    QString FFile;
    // When, on ClockMs(), the recording began.
    mutable double FStartMs = std::numeric_limits<double>::max();
    QProcess FProcess;
};

} // namespace audiotest
