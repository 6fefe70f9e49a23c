#pragma once
// Audio files for the header-reader tests, made by ffmpeg and sox in a
// temporary folder that lives as long as the test program, and ffprobe's
// view of them as the independent check.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace audiotest {

// Runs a program and answers its standard output; the test fails when it
// cannot start or ends with an error.
QByteArray Run(const QString &Program, const QStringList &Arguments);
// The exit code of a program run (-1 when it could not start); its standard
// output and error go to Output.
int RunCode(const QString &Program, const QStringList &Arguments, QByteArray *Output = nullptr);

// A file of the shared folder, made by ffmpeg from the given input
// arguments and output options on first use. Name tells the container.
QString Ffmpeg(const QString &Name, const QStringList &Input, const QStringList &Options);
// Input arguments of ffmpeg: Seconds of a tone or of pink noise.
QStringList Tone(double Seconds, int SampleRate, int Channels);
QStringList Noise(double Seconds, int SampleRate, int Channels);
// A file of the shared folder made by sox from its arguments (before the
// output name) and effects (after it), on first use.
QString Sox(const QString &Name, const QStringList &Arguments, const QStringList &Effects);

// A path for a new file in a folder of its own for the calling test.
QString NewPath(const QString &Name);
// A copy of a file in a folder of its own.
QString CopyOf(const QString &File);

// What ffprobe says of the first audio stream of a file.
struct TProbe
{
    double Duration = 0;
    int SampleRate = 0;
    int Channels = 0;
    // bit/s; 0 when ffprobe gives none.
    qint64 StreamBitRate = 0;
    qint64 FormatBitRate = 0;
};
TProbe Probe(const QString &File);

} // namespace audiotest
