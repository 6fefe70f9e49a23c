/*
 * Runs ffmpeg, sox and ffprobe as child processes to make audio files and read their properties
 * back. The two generators look a name up in one shared temporary folder and start their tool only
 * when no such file exists, so a name must stand for one fixed set of arguments: reusing it with
 * others returns the earlier file. Since those files are shared, a test that wants to change one
 * takes a copy, which lands in a numbered subfolder.
 */
#include "tests/audio/AudioTestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace audiotest {

namespace {

QTemporaryDir &SharedFolder()
{
    static QTemporaryDir Folder;
    return Folder;
}

// Up to ten significant digits with a decimal point whatever the locale, as the ffmpeg filter
// strings need: 1.5 becomes "1.5".
QString Number(double Value)
{
    return QString::number(Value, 'g', 10);
}

} // namespace

// Makes no test expectation of its own, so a caller can check for a failing exit code. A crash
// also gives -1.
int RunCode(const QString &Program, const QStringList &Arguments, QByteArray *Output)
{
    QProcess Process;
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start(Program, Arguments);
    if (!Process.waitForStarted(10000))
        return -1;
    Process.waitForFinished(120000);
    if (Output)
        *Output = Process.readAll();
    return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
}

QByteArray Run(const QString &Program, const QStringList &Arguments)
{
    QProcess Process;
    Process.start(Program, Arguments);
    const bool Started = Process.waitForStarted(10000);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so need
    // a void function.
    EXPECT_TRUE(Started) << Program.toStdString();
    if (!Started)
        return QByteArray();
    Process.waitForFinished(120000);
    EXPECT_EQ(Process.exitCode(), 0)
        << (Program + QLatin1Char(' ') + Arguments.join(QLatin1Char(' '))).toStdString() << "\n"
        << Process.readAllStandardError().toStdString();
    return Process.readAllStandardOutput();
}

QStringList Tone(double Seconds, int SampleRate, int Channels)
{
    return {"-f",
            "lavfi",
            "-i",
            QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2")
                .arg(SampleRate)
                .arg(Number(Seconds)),
            "-ac",
            QString::number(Channels)};
}

QStringList Noise(double Seconds, int SampleRate, int Channels)
{
    // The fixed seed gives the same noise on each run.
    return {"-f",
            "lavfi",
            "-i",
            QStringLiteral("anoisesrc=d=%1:c=pink:r=%2:a=0.3:seed=1")
                .arg(Number(Seconds))
                .arg(SampleRate),
            "-ac",
            QString::number(Channels)};
}

QString Ffmpeg(const QString &Name, const QStringList &Input, const QStringList &Options)
{
    const QString Path = SharedFolder().filePath(Name);
    // ffmpeg applies options to the file that follows them, so the input arguments must precede
    // the output options and the path comes last.
    if (!QFileInfo::exists(Path))
        Run(QStringLiteral("ffmpeg"),
            QStringList{"-nostdin", "-v", "error", "-y"} + Input + Options + QStringList{Path});
    return Path;
}

QString Sox(const QString &Name, const QStringList &Arguments, const QStringList &Effects)
{
    const QString Path = SharedFolder().filePath(Name);
    if (!QFileInfo::exists(Path))
        Run(QStringLiteral("sox"), Arguments + QStringList{Path} + Effects);
    return Path;
}

QString NewPath(const QString &Name)
{
    static int Count = 0;
    const QString Folder = SharedFolder().filePath(QStringLiteral("case%1").arg(++Count));
    QDir().mkpath(Folder);
    return Folder + QLatin1Char('/') + Name;
}

QString CopyOf(const QString &File)
{
    // QFile::copy refuses to overwrite, so the copy needs a fresh folder.
    const QString Path = NewPath(QFileInfo(File).fileName());
    EXPECT_TRUE(QFile::copy(File, Path)) << File.toStdString();
    return Path;
}

TProbe Probe(const QString &File)
{
    const QByteArray Json =
        Run(QStringLiteral("ffprobe"),
            {"-v", "error", "-select_streams", "a:0", "-show_entries",
             "stream=sample_rate,channels,bit_rate,duration:format=duration,bit_rate", "-of",
             "json", File});
    const QJsonObject Root = QJsonDocument::fromJson(Json).object();
    // Without an audio stream this is an empty object, and the stream fields below become 0.
    const QJsonObject Stream = Root.value("streams").toArray().at(0).toObject();
    const QJsonObject Format = Root.value("format").toObject();
    TProbe Result;
    // Some containers store no duration for the stream; the one of the whole file then takes its
    // place.
    const QString Duration = Stream.value("duration").toString();
    Result.Duration =
        (Duration.isEmpty() ? Format.value("duration").toString() : Duration).toDouble();
    // ffprobe writes the sample rate and bit rates as JSON strings but the channel count as a
    // number, hence the different conversions.
    Result.SampleRate = Stream.value("sample_rate").toString().toInt();
    Result.Channels = Stream.value("channels").toInt();
    Result.StreamBitRate = Stream.value("bit_rate").toString().toLongLong();
    Result.FormatBitRate = Format.value("bit_rate").toString().toLongLong();
    return Result;
}

} // namespace audiotest
